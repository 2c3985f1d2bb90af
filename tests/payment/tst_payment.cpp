// The payment screen against the stand-in server and the scripted payment stand-ins, logged in as
// the demo account (cards: 1 "客厅" in 北京市 (1), 2 "卧室" in 广州市 (101)). Orders made by one
// test are removed before the next, so showings never collide across tests.
#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "core/base/AppConfig.h"
#include "core/cart/ShopCar.h"
#include "core/cart/ShopCarStore.h"
#include "core/base/Values.h"
#include "core/cart/PaymentOpening.h"
#include "Platform/ui/PopoverList.h"
#include "screens/cart/ShopCarController.h"
#include "common/AppEnvironment.h"
#include "common/FixedNow.h"
#include "common/WidgetTest.h"
#include "core/payment/OrderDetailModel.h"
#include "core/payment/OrderModel.h"
#include "screens/payment/PayOkCell.h"
#include "screens/payment/PayOkViewController.h"
#include "screens/payment/PaymentViewController.h"
#include "Platform/ui/AlertView.h"
#include "Platform/ui/AlipayClient.h"
#include "Platform/core/HostApplication.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/core/ShareService.h"
#include "Platform/ui/UnionPayClient.h"
#include "service/FormPostRequest.h"
#include "service/NetworkHelper.h"
#include "service/NetworkQueueShared.h"
#include "service/RequestMaker.h"

#include <QApplication>
#include <QGuiApplication>
#include <QStyleHints>
#include <QImage>
#include <QWindow>
#include <functional>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QUrlQuery>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <sqlite3.h>

namespace {

enum Way { Bank = PaymentRoad::PayBank, Ali = PaymentRoad::PayAli };

using WidgetTest::alertNamed;

// What the screen says: its progress HUD's text and the text HUDs that show.
QStringList messages(CommandController *screen)
{
    QStringList texts;
    if (screen->_baseProgRessHUD)
        texts << screen->_baseProgRessHUD->labelText();
    return texts + WidgetTest::toastTexts(screen);
}

} // namespace

class TestPayment : public QObject
{
    Q_OBJECT

    AppEnvironment env;
    AppDelegate *app = AppDelegate::getAppDelegate();
    QString serverDb;

    std::unique_ptr<QWidget> window;
    QPointer<NavigationController> nav;

    // ------------------------------------------------------------------------------------------
    // The server, on the side (its database keeps amounts in cents)

    QVariant ask(NetworkRequestPtr request, bool paymentCall = false) { return env.ask(request, paymentCall); }

    void sql(const QString &statement)
    {
        sqlite3 *handle = nullptr;
        QCOMPARE(sqlite3_open(serverDb.toUtf8().constData(), &handle), SQLITE_OK);
        sqlite3_busy_timeout(handle, 5000);
        char *error = nullptr;
        const int rc = sqlite3_exec(handle, statement.toUtf8().constData(), nullptr, nullptr, &error);
        const QString text = error ? QString::fromUtf8(error) : QString();
        sqlite3_free(error);
        sqlite3_close(handle);
        QVERIFY2(rc == SQLITE_OK, qPrintable(text));
    }

    // The first column of the query's first row on the server's database; -1 when there is none.
    qint64 scalar(const QString &query)
    {
        sqlite3 *handle = nullptr;
        sqlite3_stmt *statement = nullptr;
        qint64 value = -1;
        if (sqlite3_open(serverDb.toUtf8().constData(), &handle) == SQLITE_OK) {
            sqlite3_busy_timeout(handle, 5000);
            if (sqlite3_prepare_v2(handle, query.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK
                && sqlite3_step(statement) == SQLITE_ROW)
                value = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
        sqlite3_close(handle);
        return value;
    }

    // A request the server holds back still writes when its delay is over: the test waits for
    // that before the next one clears the orders.
    void waitForHeldBackWrite(const QString &action)
    {
        if (action == QLatin1String("OrderAction_addOrder"))
            QTRY_VERIFY_WITH_TIMEOUT(scalar(QStringLiteral("SELECT COUNT(*) FROM orders WHERE id > 2")) > 0, 15000);
        else if (action == QLatin1String("servlet/PurchaseReceiver"))
            QTRY_VERIFY_WITH_TIMEOUT(scalar(QStringLiteral("SELECT COUNT(*) FROM unionpay_tn")) > 0, 15000);
    }

    // A showing still to come as the chooser hands it over: movie, city, card, days from today,
    // and a start time (the day's first when none is given).
    QSharedPointer<CommandModel> showing(int movie, int city, int card, int day, const QString &time = {})
    {
        const RequestMaker &maker = RequestMaker::sharedInstance();
        const QString pid = QString::number(movie), cityId = QString::number(city);
        const QString date = FixedNow::day(day);
        const QStringList times = Values::value(ask(maker.getCastDetailAction_getCastNums("wifi", date, pid, cityId)), "castNums").toStringList();
        const QString chosen = time.isEmpty() ? times.value(0) : time;
        if (!times.contains(chosen))
            return {};
        const QVariant detail = ask(maker.getCastDetailAction_getChannelAndCastTime("wifi", date, pid, cityId, chosen));
        auto item = QSharedPointer<CommandModel>::create();
        item->command1 = pid;
        item->command2 = date;
        item->command3 = chosen;
        item->command4 = QString::number(card);
        item->command5 = Values::text(detail, "price");
        item->command8 = Values::text(detail, "channel");
        item->command9 = QStringLiteral("影片") + pid;
        item->command10 = Values::text(detail, "castdetailId");
        item->command11 = cityId;
        item->imageUrl = QUrl(env.server.root() + QStringLiteral("pics/poster_%1.png").arg(pid));
        item->hotImgTag = QStringLiteral("1");
        item->userName = AppEnvironment::kDemoCartKey;
        return item;
    }

    // The order's place on the server: "paid", "unpaid" or "" (cancelled or unknown).
    QString orderState(const QString &orderId)
    {
        for (const QString &status : {QStringLiteral("1"), QStringLiteral("0")}) {
            const QVariant answer = ask(RequestMaker::sharedInstance().getOrderAction_selectOrderByStatus("wifi", "1", status));
            for (const QVariant &order : OrderModel::readListAnswer(answer).orders)
                if (Values::text(order, "orderid") == orderId)
                    return status == QLatin1String("1") ? QStringLiteral("paid") : QStringLiteral("unpaid");
        }
        return {};
    }

    QList<QJsonObject> received(const QString &action) { return env.server.requestsOf(action); }

    // ------------------------------------------------------------------------------------------
    // The screen

    void logIn()
    {
        QVERIFY(env.logIn());
        app->currCardName = QStringLiteral("卧室");
    }

    // A window with a navigation whose root is a plain screen (or the one given).
    void openWindow(ViewController *root = nullptr)
    {
        window = WidgetTest::phoneWindow();
        nav = WidgetTest::navigationIn(window.get(), root ? root : new CommandController);
    }

    PaymentViewController *open(const PaymentOpening &opening)
    {
        openWindow();
        auto *screen = qobject_cast<PaymentViewController *>(ScreenRegistry::shared().paymentScreen(opening));
        nav->pushViewController(screen, false);
        return screen;
    }

    PaymentViewController *openOne(const QSharedPointer<CommandModel> &item)
    {
        PaymentOpening opening;
        opening.amountDue = Money::read(item->command5);
        opening.model = item;
        opening.items = {item};
        return open(opening);
    }

    // An order made on the side, as the orders tab then hands it over.
    PaymentViewController *openUnpaid(const QSharedPointer<CommandModel> &item, QString *createdId = nullptr,
                                      const std::function<void(const QString &)> &beforeOpening = {})
    {
        const QVariant created = ask(RequestMaker::sharedInstance().getOrderAction_addOrder(
            "wifi", item->command5, {QStringLiteral("[%1, %2, %3]").arg(item->command10, item->command11, item->command4)}, "1", "1", false));
        const QVariant first = created.toList().value(0);
        const QString id = Values::text(first, "orderId");
        if (createdId)
            *createdId = id;
        if (beforeOpening)
            beforeOpening(id);
        const PaymentOpening opening = unpaidOpening(id, Values::text(first, "orderNum"));
        env.server.clearRequests();
        return open(opening);
    }

    // An unpaid order as the orders tab hands it over, read from the server's list.
    PaymentOpening unpaidOpening(const QString &id, const QString &orderNum)
    {
        app->arrayOrders.clear();
        PaymentOpening opening;
        const QVariant unpaid = ask(RequestMaker::sharedInstance().getOrderAction_selectOrderByStatus("wifi", "1", "0"));
        for (const QVariant &order : OrderModel::readListAnswer(unpaid).orders)
            if (Values::text(order, "orderid") == id) {
                for (const QVariant &detail : OrderModel::details(order))
                    app->arrayOrders.append(OrderDetailModel::commandModel(detail));
                opening.amountDue = OrderModel::amountDue(order);
                opening.carriesCoupon = OrderModel::carriesCoupon(order);
            }
        opening.isOrder = true;
        opening.orderId = id;
        opening.orderNum = orderNum;
        opening.items = app->arrayOrders;
        return opening;
    }

    // A second phone-sized window with a navigation of its own, shown.
    static NavigationController *secondNavigation(QWidget &host)
    {
        host.resize(320, 568);
        auto *navigation = new NavigationController(new CommandController, &host);
        navigation->setGeometry(0, 0, 320, 568);
        host.show();
        return navigation;
    }

    void chooseWay(PaymentViewController *screen, int way)
    {
        auto *cell = qobject_cast<PaySelectCell *>(screen->tableView->cellForRowAtIndexPath(IndexPath(1, 1)));
        QVERIFY(cell);
        STEP(WidgetTest::tap(way == Bank ? cell->BankPay : cell->AliPay));
        QCOMPARE(cell->iOption, way);
    }

    // The pay button, then "是（继续）" on the high-definition question.
    void pay(PaymentViewController *screen)
    {
        QTRY_VERIFY(!screen->_baseProgRessHUD);
        QTest::mouseClick(screen->goPayBtn, Qt::LeftButton);
        AlertView *alert = alertNamed(QStringLiteral("highDefinitionAlert"));
        QVERIFY(alert);
        QCOMPARE(alert->title(), QStringLiteral("您家中是否是高清机顶盒"));
        QCOMPARE(alert->buttonTitleAtIndex(0), QStringLiteral("否"));
        QCOMPARE(alert->buttonTitleAtIndex(1), QStringLiteral("是（继续）"));
        QTest::mouseClick(alert->buttonAtIndex(1), Qt::LeftButton);
    }

    void script(int way, bool success, bool cancel = false)
    {
        if (way == Ali)
            AlipayClient::scriptNextOutcome(success ? AlipayClient::Outcome::Pay
                                                    : cancel ? AlipayClient::Outcome::Cancel : AlipayClient::Outcome::Fail);
        else
            UnionPayClient::scriptNextOutcome(success ? UnionPayClient::Outcome::Success
                                                      : cancel ? UnionPayClient::Outcome::Cancel : UnionPayClient::Outcome::Fail);
    }

    PayOkViewController *resultPage() const
    {
        return nav ? qobject_cast<PayOkViewController *>(nav->topViewController()) : nullptr;
    }

    QStringList rowTexts(PayOkViewController *page, int row)
    {
        auto *cell = qobject_cast<PayOkCell *>(page->tableView->cellForRowAtIndexPath(IndexPath(0, row)));
        if (!cell)
            return {};
        return {cell->_labelName->text(), cell->_labelDate->text(), cell->_labelTv->text()};
    }

    // The order paid by the way, up to the payment service's sheet.
    void upToTheSheet(PaymentViewController *screen, int way)
    {
        QTRY_VERIFY(!screen->orderId.isEmpty());
        STEP(chooseWay(screen, way));
        STEP(pay(screen));
        QTRY_VERIFY_WITH_TIMEOUT(alertNamed(sheetName(way)), 10000);
    }

    // The order paid by the way after all, on the success page.
    void paidAfterAll(PaymentViewController *screen, int way)
    {
        QTRY_VERIFY(!screen->_baseProgRessHUD);
        STEP(chooseWay(screen, way));
        script(way, true);
        STEP(pay(screen));
        QTRY_VERIFY_WITH_TIMEOUT(resultPage(), 10000);
        QVERIFY(resultPage()->isSuccess);
    }

    // A row per way to pay, in the column "way".
    static void bothWays()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("Alipay") << int(Ali);
        QTest::newRow("UnionPay") << int(Bank);
    }

    static QString sheetName(int way) { return way == Ali ? QStringLiteral("AlipayPaymentSheet") : QStringLiteral("UnionPayPaymentSheet"); }

    static QString payAction(int way) { return way == Ali ? QStringLiteral("PayAction_alipay") : QStringLiteral("servlet/PurchaseReceiver"); }

    // The cart tab with the rows, every row ticked, its buy button pressed.
    PaymentViewController *buyCart(const QList<QSharedPointer<CommandModel>> &rows)
    {
        ShopCarStore store;
        store.open();
        if (!store.tableExists())
            store.createTable();
        for (const auto &row : rows)
            store.insert(*row);
        auto *cart = new ShopCarController;
        openWindow(cart);
        QTest::mouseClick(cart->btnClickAll, Qt::LeftButton);
        if (ShopCar::shared().arrayShopCarSelect().size() != rows.size())
            return nullptr;
        QTest::mouseClick(cart->btnBuy, Qt::LeftButton);
        return qobject_cast<PaymentViewController *>(nav->topViewController());
    }

    QList<QSharedPointer<CommandModel>> storedRows()
    {
        ShopCarStore store;
        store.open();
        return store.load(AppEnvironment::kDemoCartKey);
    }

    // A day (from 2 on) on which the movie shows in the city at both 19:30 and 21:00.
    int dayWithCloseShowings(int movie, int city)
    {
        for (int day = 2; day <= 6; ++day) {
            const QString date = FixedNow::day(day);
            const QStringList times = Values::value(ask(RequestMaker::sharedInstance().getCastDetailAction_getCastNums(
                                                        "wifi", date, QString::number(movie), QString::number(city))),
                                                    "castNums")
                                          .toStringList();
            if (times.contains(QStringLiteral("19:30")) && times.contains(QStringLiteral("21:00")))
                return day;
        }
        return -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(env.start(false));
        serverDb = env.filePath(QStringLiteral("server.db"));
        QVERIFY(env.server.start({QStringLiteral("--demo"), QStringLiteral("--db"), serverDb}));
        AppConfig::instance().setValue(QStringLiteral("base_url"), env.server.baseUrl());
        QVERIFY(ScreenRegistry::shared().paymentScreen);
    }

    void init()
    {
        env.reset();
        // Only the demo's own two orders stay.
        STEP(sql(QStringLiteral("DELETE FROM unionpay_tn; DELETE FROM order_details WHERE order_id > 2; DELETE FROM orders WHERE id > 2;")));
        STEP(logIn());
    }

    void cleanup()
    {
        WidgetTest::dismissAlerts();
        window.reset();
        NetworkHelper::timeOutMs = 30000;
        PaymentViewController::spendTimeOutSeconds = 30;
        PaymentViewController::cancelTimeOutSeconds = FormPostRequest::defaultTimeOutSeconds;
        app->lisenUPPayResult = nullptr;
    }

    // ------------------------------------------------------------------------------------------

    void oneShowingPaid_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<bool>("qqLogin");
        QTest::newRow("Alipay") << int(Ali) << false;
        QTest::newRow("UnionPay") << int(Bank) << false;
        QTest::newRow("Alipay after a QQ login") << int(Ali) << true;
    }

    // The account record in the screen's debug line: no card number, no login key.
    void accountLineMasksSecrets()
    {
        static QStringList lines;
        lines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("corvina.payment.debug=true"));
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            lines.append(text);
        });
        auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
        const auto item = showing(5, 1, 1, 2);
        QVERIFY(item);
        openOne(item);
        const QStringList account = lines.filter("model  =");
        QCOMPARE(account.size(), 1);
        QVERIFY2(!account.first().contains("8757003012345678"), qPrintable(account.first()));
        QVERIFY(account.first().contains("smartCardID"));
    }

    void oneShowingPaid()
    {
        QFETCH(int, way);
        QFETCH(bool, qqLogin);
        app->isQQLogin = qqLogin;
        // Items of an earlier unpaid-order payment are still about.
        auto earlier = QSharedPointer<CommandModel>::create();
        earlier->command9 = QStringLiteral("早先的订单");
        app->arrayOrders = {earlier};

        const auto item = showing(5, 1, 2, 2);
        QVERIFY(item);
        PaymentViewController *screen = openOne(item);
        QTRY_VERIFY(!screen->orderId.isEmpty());

        const QList<QJsonObject> creations = received("OrderAction_addOrder");
        QCOMPARE(creations.size(), 1);
        const QJsonObject info = creations.first()["info"].toObject();
        QVERIFY(creations.first()["suffix"].toBool());
        QCOMPARE(info["castdetail1"].toString(), QStringLiteral("[%1, 1, 2]").arg(item->command10));
        QCOMPARE(info["num"].toString(), QStringLiteral("1"));
        QCOMPARE(info["userId"].toString(), QStringLiteral("1"));
        QVERIFY(!info.contains("createStatus"));
        const QString amount = Money::yuan(*Money::read(item->command5));
        QCOMPARE(screen->priceLabel->text(), QStringLiteral("¥ ") + amount);
        QCOMPARE(orderState(screen->orderId), QStringLiteral("unpaid"));

        // The row of the showing.
        auto *row = qobject_cast<PayDescCellTableViewCell *>(screen->tableView->cellForRowAtIndexPath(IndexPath(0, 0)));
        QVERIFY(row);
        QCOMPARE(row->cellName->text(), item->command9);
        QCOMPARE(row->cellDate->text(), QStringLiteral("观看时间 : %1 %2").arg(item->command2, item->command3));
        QCOMPARE(row->cellTv->text(), QStringLiteral("观看频道 : %1(viza)").arg(item->command8));
        QVERIFY(!row->hotImgView->image().isNull());
        STEP(chooseWay(screen, way));
        WidgetTest::saveScreenshot(window.get(), way == Ali ? "payment-screen" : "payment-screen-unionpay");

        script(way, true);
        STEP(pay(screen));
        QVERIFY(!app->isContentAliPay);   // taken by the request just sent
        QTRY_VERIFY_WITH_TIMEOUT(resultPage(), 10000);
        PayOkViewController *page = resultPage();
        QVERIFY(page->isSuccess);
        QVERIFY(!page->shareView->isHidden());
        QCOMPARE(page->tableView->numberOfRowsInSection(0), 1);
        QCOMPARE(rowTexts(page, 0), (QStringList{item->command9, QStringLiteral("观看时间: %1 (%2)").arg(item->command2, item->command3),
                                                 QStringLiteral("观看频道: %1 (卧室)").arg(item->command8)}));
        QTRY_VERIFY(page->isVisible());
        WidgetTest::saveScreenshot(window.get(), way == Ali ? "payment-success" : "payment-success-unionpay");

        const QList<QJsonObject> payments = received(payAction(way));
        QCOMPARE(payments.size(), 1);
        QVERIFY(!payments.first()["suffix"].toBool());
        if (way == Bank)
            QCOMPARE(payments.first()["info"].toObject()["totalFee"].toString(), amount);
        QCOMPARE(orderState(screen->orderId), QStringLiteral("paid"));
        QVERIFY(!app->isBuyPayOk);
        QVERIFY(!app->isOrderBuy);
        QVERIFY(received("EpkBatchForApkAction_orderCancelForEvcn").isEmpty());
    }

    void paymentEndsWithoutSuccess_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("cancelsOrder");
        QTest::newRow("Alipay cancelled (6001)") << int(Ali) << true << false;
        QTest::newRow("Alipay failed (4000)") << int(Ali) << false << true;
        QTest::newRow("UnionPay cancel") << int(Bank) << true << true;
        QTest::newRow("UnionPay fail") << int(Bank) << false << true;
    }

    void paymentEndsWithoutSuccess()
    {
        QFETCH(int, way);
        QFETCH(bool, cancel);
        QFETCH(bool, cancelsOrder);
        const auto item = showing(6, 101, 2, 3);
        QVERIFY(item);
        PaymentViewController *screen = openOne(item);
        QTRY_VERIFY(!screen->orderId.isEmpty());
        STEP(chooseWay(screen, way));
        script(way, false, cancel);
        STEP(pay(screen));
        QTRY_COMPARE_WITH_TIMEOUT(received(payAction(way)).size(), 1, 5000);

        if (!cancelsOrder) {
            // Nothing happens: the order stays open and can be paid on the same screen.
            QTRY_VERIFY(!screen->_baseProgRessHUD);
            QVERIFY(env.settle());
            QCOMPARE(nav->topViewController(), screen);
            QVERIFY(received("EpkBatchForApkAction_orderCancelForEvcn").isEmpty());
            QCOMPARE(orderState(screen->orderId), QStringLiteral("unpaid"));
            script(way, true);
            STEP(pay(screen));
            QTRY_VERIFY_WITH_TIMEOUT(resultPage() && resultPage()->isSuccess, 10000);
            QCOMPARE(orderState(screen->orderId), QStringLiteral("paid"));
            return;
        }

        QTRY_VERIFY_WITH_TIMEOUT(resultPage(), 10000);
        PayOkViewController *page = resultPage();
        QVERIFY(!page->isSuccess);
        QCOMPARE(page->payLabel->text(), QStringLiteral("订单支付失败！"));
        QCOMPARE(page->payButton->text(), QStringLiteral("订单已关闭，返回"));
        QVERIFY(page->shareView->isHidden());
        QVERIFY(!app->isBuyPayOk);
        QTRY_COMPARE(received("EpkBatchForApkAction_orderCancelForEvcn").size(), 1);
        QCOMPARE(received("EpkBatchForApkAction_orderCancelForEvcn").first()["fields"].toObject()["orderId"].toString(), screen->orderId);
        QCOMPARE(orderState(screen->orderId), QString());
        QTRY_VERIFY(page->isVisible());
        if (way == Ali)
            WidgetTest::saveScreenshot(window.get(), "payment-failure");
        // The order is closed: its main button leads back where the purchase began, not to the
        // payment screen of the closed order.
        QTest::mouseClick(page->payButton, Qt::LeftButton);
        QTRY_COMPARE(nav->viewControllers().size(), 1);
    }

    void cartPaidAndItsRowsGone()
    {
        const auto first = showing(5, 1, 1, 3);
        const auto second = showing(9, 101, 2, 4);
        QVERIFY(first && second);
        PaymentViewController *screen = buyCart({first, second});
        QVERIFY(screen);
        QVERIFY(screen->isShopCar);
        const auto ordered = screen->shopCarOfArray;
        QCOMPARE(ordered.size(), 2);
        QTRY_VERIFY(!screen->orderId.isEmpty());

        const QJsonObject info = received("OrderAction_addOrder").value(0)["info"].toObject();
        QCOMPARE(info["num"].toString(), QStringLiteral("2"));
        for (int i = 0; i < 2; ++i) {
            const CommandModel &row = *ordered.at(i);
            QCOMPARE(info[QStringLiteral("castdetail%1").arg(i + 1)].toString(),
                     QStringLiteral("[%1, %2, %3]").arg(row.command10, row.command11, row.command4));
        }
        // The created order's rows leave the cart.
        QTRY_VERIFY(storedRows().isEmpty());
        QVERIFY(ShopCar::shared().arrayShopCar().isEmpty());
        QVERIFY(ShopCar::shared().arrayShopCarSelect().isEmpty());
        const qint64 total = *Money::read(first->command5) + *Money::read(second->command5);
        QCOMPARE(screen->strShopPrice, Money::yuan(total));

        STEP(chooseWay(screen, Bank));
        script(Bank, true);
        STEP(pay(screen));
        QTRY_VERIFY_WITH_TIMEOUT(resultPage(), 10000);
        QCOMPARE(received("servlet/PurchaseReceiver").value(0)["info"].toObject()["totalFee"].toString(), Money::yuan(total));
        PayOkViewController *page = resultPage();
        QVERIFY(page->isSuccess && page->isShopCar);
        // The page lists the rows bought, handed over by the payment screen, each with the card it
        // was chosen for (the last chooser's card is 卧室).
        QCOMPARE(page->tableView->numberOfRowsInSection(0), 2);
        const QStringList cardNames{QStringLiteral("客厅"), QStringLiteral("卧室")};
        for (int i = 0; i < 2; ++i)
            QCOMPARE(rowTexts(page, i), (QStringList{ordered[i]->command9,
                                                     QStringLiteral("观看时间: %1 (%2)").arg(ordered[i]->command2, ordered[i]->command3),
                                                     QStringLiteral("观看频道: %1 (%2)").arg(ordered[i]->command8, cardNames[i])}));
        QTRY_VERIFY(page->isVisible());
        WidgetTest::saveScreenshot(window.get(), "payment-success-cart");
        QCOMPARE(orderState(screen->orderId), QStringLiteral("paid"));

        QVariant posted;
        QObject observer;
        NotificationCenter::defaultCenter().addObserver(&observer, "payresult", [&](const Notification &n) { posted = n.object; });
        QTest::mouseClick(page->payButton, Qt::LeftButton);
        QCOMPARE(posted, QVariant(QVariantMap{{"payresult", "paysuccess"}}));
        QTRY_VERIFY(qobject_cast<ShopCarController *>(nav->topViewController()));
    }

    void closeShowing_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("继续购买: created again, forced") << true;
        QTest::newRow("不购买: back at once") << false;
    }

    void closeShowing()
    {
        QFETCH(bool, goOn);
        const int day = dayWithCloseShowings(5, 101);
        QVERIFY(day > 0);
        const auto early = showing(5, 101, 2, day, QStringLiteral("19:30"));
        const auto late = showing(5, 101, 2, day, QStringLiteral("21:00"));
        QVERIFY(early && late);
        PaymentViewController *screen = buyCart({early, late});
        QVERIFY(screen);
        QTRY_VERIFY(alertNamed(QStringLiteral("forceAlert")));
        AlertView *alert = alertNamed(QStringLiteral("forceAlert"));
        QCOMPARE(alert->message(), QStringLiteral("您的订单中已有时间相近的影片，是否继续?"));
        QCOMPARE(alert->buttonTitleAtIndex(0), QStringLiteral("不购买"));
        QCOMPARE(alert->buttonTitleAtIndex(1), QStringLiteral("继续购买"));
        QVERIFY(screen->orderId.isEmpty());
        QCOMPARE(storedRows().size(), 2);

        QTest::mouseClick(alert->buttonAtIndex(goOn ? 1 : 0), Qt::LeftButton);
        if (!goOn) {
            QVERIFY(qobject_cast<ShopCarController *>(nav->topViewController()));
            QVERIFY(env.settle());
            QCOMPARE(received("OrderAction_addOrder").size(), 1);
            QCOMPARE(storedRows().size(), 2);
            return;
        }
        QTRY_VERIFY(!screen->orderId.isEmpty());
        const QList<QJsonObject> creations = received("OrderAction_addOrder");
        QCOMPARE(creations.size(), 2);
        const QJsonObject firstInfo = creations[0]["info"].toObject(), forcedInfo = creations[1]["info"].toObject();
        QCOMPARE(forcedInfo["createStatus"].toString(), QStringLiteral("1"));
        for (const char *key : {"num", "price", "userId", "castdetail1", "castdetail2"})
            QCOMPARE(forcedInfo[key], firstInfo[key]);
        QTRY_VERIFY(storedRows().isEmpty());
        QCOMPARE(orderState(screen->orderId), QStringLiteral("unpaid"));
    }

    void zeroPriceOrder_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("settledBefore");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::newRow("settled by the server") << "" << false << true << "";
        QTest::newRow("not JSON, order still unpaid") << "nonjson" << false << false << "订单尚未支付，请重试";
        QTest::newRow("HTTP 500, order still unpaid") << "http500" << false << false << "订单尚未支付，请重试";
        QTest::newRow("not JSON, the server holds it paid") << "nonjson" << true << true << "";
        QTest::newRow("dropped") << "drop" << false << false << "订单尚未支付，请重试";
        QTest::newRow("time-out") << "timeout" << false << false << "订单尚未支付，请重试";
    }

    void zeroPriceOrder()
    {
        QFETCH(QString, fault);
        QFETCH(bool, settledBefore);
        QFETCH(bool, success);
        QFETCH(QString, message);
        // Movie 16 is free.
        const auto item = showing(16, 1, 2, 2);
        QVERIFY(item);
        QCOMPARE(Money::read(item->command5).value_or(-1), 0);
        PaymentViewController *screen = openOne(item);
        QTRY_VERIFY(!screen->orderId.isEmpty());
        QCOMPARE(screen->priceLabel->text(), QStringLiteral("¥ 0.00"));
        // Nothing to pay: no coupon goes on the order, and none is offered.
        QVERIFY(!screen->paycheckincell->isEnabled());
        QVERIFY(received("EpkBatchForApkAction_getEvcnInformationByUserId").isEmpty());
        if (settledBefore)
            QCOMPARE(Values::text(Values::fromJson(Values::text(ask(RequestMaker::sharedInstance().empowerPayZero("wifi", screen->orderId, "1"), true),
                                                                 "key").toUtf8()), "code"),
                     QStringLiteral("0"));
        const bool timeOut = fault == QLatin1String("timeout");
        if (timeOut) {
            // The server settles it only after the app has given up and read the state back.
            NetworkHelper::timeOutMs = 400;
            QVERIFY(env.server.injectFault("OrderAction_empowerPayZero", "delay", 2500, 1));
        } else if (!fault.isEmpty()) {
            QVERIFY(env.server.injectFault("OrderAction_empowerPayZero", fault, 0, -1));
        }
        env.server.clearRequests();

        // No way to pay is needed for nothing to pay.
        STEP(pay(screen));
        QTRY_VERIFY_WITH_TIMEOUT(resultPage() || messages(screen).contains(message), 10000);
        QVERIFY(AlertView::visibleAlerts().isEmpty());   // no payment dialog
        QCOMPARE(received("PayAction_alipay").size() + received("servlet/PurchaseReceiver").size(), 0);
        const QList<QJsonObject> settlements = received("OrderAction_empowerPayZero");
        QVERIFY(!settlements.isEmpty());
        QVERIFY(!settlements.first()["suffix"].toBool());
        QCOMPARE(settlements.first()["info"].toObject()["orderId"].toString(), screen->orderId);
        if (success) {
            QVERIFY(resultPage()->isSuccess);
            QCOMPARE(rowTexts(resultPage(), 0).value(0), item->command9);
            QCOMPARE(orderState(screen->orderId), QStringLiteral("paid"));
        } else {
            QCOMPARE(nav->topViewController(), screen);
            QVERIFY(!received("OrderAction_selectOrderByStatus").isEmpty());
            if (!timeOut)
                QCOMPARE(orderState(screen->orderId), QStringLiteral("unpaid"));
        }
        QVERIFY(!app->isBuyPayOk);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->_baseProgRessHUD, 5000);
        if (timeOut)
            QTRY_COMPARE_WITH_TIMEOUT(orderState(screen->orderId), QStringLiteral("paid"), 5000);
    }

    void unpaidOrder_data()
    {
        QTest::addColumn<bool>("ranOut");
        QTest::newRow("paid by Alipay") << false;
        QTest::newRow("ran out: timeover") << true;
    }

    void unpaidOrder()
    {
        QFETCH(bool, ranOut);
        const auto item = showing(8, 1, 2, 3);
        QVERIFY(item);
        QString id;
        const QString castdetail = item->command10;
        PaymentViewController *screen = openUnpaid(item, &id);
        QVERIFY(!id.isEmpty());
        QCOMPARE(screen->tableView->tag(), int(PaymentViewController::kTableOrder));
        QCOMPARE(screen->tableView->numberOfRowsInSection(0), 1);
        QVERIFY(received("OrderAction_addOrder").isEmpty());   // the order exists
        if (ranOut)
            STEP(sql(QStringLiteral("UPDATE showings SET cast_date = '%1' WHERE id = %2")
                         .arg(FixedNow::day(-1), castdetail)));

        STEP(chooseWay(screen, ranOut ? Bank : Ali));
        script(ranOut ? Bank : Ali, true);
        STEP(pay(screen));
        // No "请稍候" for an unpaid order.
        QVERIFY(!messages(screen).contains(QStringLiteral("请稍候")));
        if (ranOut) {
            // Read back, the order is run out: nothing more is paid on it.
            QTRY_COMPARE(messages(screen), QStringList{QStringLiteral("该订单已过期")});
            QCOMPARE(received("servlet/PurchaseReceiver").value(0)["info"].toObject()["indentId"].toString(), id);
            QVERIFY(env.settle());
            QVERIFY(received("unionpay/settle").isEmpty());
            QVERIFY(received("EpkBatchForApkAction_orderCancelForEvcn").isEmpty());
            QCOMPARE(nav->topViewController(), screen);
            QVERIFY(!screen->goPayBtn->isEnabled());
            QCOMPARE(screen->payPriceLabel->text(), QStringLiteral("该订单已过期"));
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(resultPage(), 10000);
        PayOkViewController *page = resultPage();
        QVERIFY(page->isSuccess);
        QVERIFY(app->isOrderBuy);
        // An order's item: its channel without a card name.
        QCOMPARE(rowTexts(page, 0), (QStringList{app->arrayOrders.first()->command9,
                                                 QStringLiteral("观看时间: %1 (%2)").arg(item->command2, item->command3),
                                                 QStringLiteral("观看频道: %1").arg(item->command8)}));
        QCOMPARE(orderState(id), QStringLiteral("paid"));
    }

    void payButtonChecks_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("hud");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("asked");   // the high-definition question comes
        QTest::newRow("no way chosen") << "" << "请选择支付方式..." << "" << false;
        QTest::newRow("way forgotten by a reload") << "reload" << "请选择支付方式..." << "" << false;
        QTest::newRow("coupon typed, not confirmed") << "coupon" << "" << "请输入正确的电子券号" << false;
        QTest::newRow("not a high-definition box") << "no" << "" << "" << true;
        QTest::newRow("paid before the order exists") << "early" << "请求错误，请重新选择..." << "" << true;
        QTest::newRow("unpaid order without a price") << "noprice" << "请求错误，请重新选择..." << "" << true;
    }

    void payButtonChecks()
    {
        QFETCH(QString, setup);
        QFETCH(QString, hud);
        QFETCH(QString, label);
        QFETCH(bool, asked);
        PaymentViewController *screen = nullptr;
        if (setup == QLatin1String("noprice")) {
            // A null price is no price of zero.
            auto item = QSharedPointer<CommandModel>::create();
            item->command9 = QStringLiteral("样片");
            app->arrayOrders = {item};
            PaymentOpening opening;
            opening.isOrder = true;
            opening.orderId = QStringLiteral("2");
            screen = open(opening);
        } else {
            if (setup == QLatin1String("early"))
                QVERIFY(env.server.injectFault("OrderAction_addOrder", "delay", 1500, 1));
            const auto item = showing(9, 1, 2, 4);
            QVERIFY(item);
            screen = openOne(item);
            if (setup != QLatin1String("early"))
                QTRY_VERIFY(!screen->orderId.isEmpty());
        }
        if (!setup.isEmpty())
            STEP(chooseWay(screen, Ali));
        if (setup == QLatin1String("reload"))
            screen->tableView->reloadData();
        if (setup == QLatin1String("coupon"))
            screen->paycheckincell->_inputNum->setText(QStringLiteral("880000000001"));
        env.server.clearRequests();
        app->isContentAliPay = false;

        QTest::mouseClick(screen->goPayBtn, Qt::LeftButton);
        AlertView *alert = alertNamed(QStringLiteral("highDefinitionAlert"));
        QCOMPARE(bool(alert), asked);
        if (alert)
            QTest::mouseClick(alert->buttonAtIndex(setup == QLatin1String("no") ? 0 : 1), Qt::LeftButton);
        QCOMPARE(messages(screen).value(0), hud);
        QCOMPARE(screen->payPriceLabel->text(), label);
        QVERIFY(env.settle());
        QCOMPARE(received("PayAction_alipay").size(), 0);
        QVERIFY(!app->isContentAliPay);
        if (setup == QLatin1String("early"))
            waitForHeldBackWrite(QStringLiteral("OrderAction_addOrder"));
    }

    void faults_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("way");
        const QString create = QStringLiteral("OrderAction_addOrder"), trade = QStringLiteral("PayAction_alipay"),
                      receiver = QStringLiteral("servlet/PurchaseReceiver");
        for (const QString &kind : {QStringLiteral("http500"), QStringLiteral("nonjson"), QStringLiteral("drop"), QStringLiteral("timeout")}) {
            QTest::addRow("cart creation %s", qPrintable(kind)) << create << kind << int(Bank);
            QTest::addRow("Alipay trade %s", qPrintable(kind)) << trade << kind << int(Ali);
            QTest::addRow("UnionPay receiver %s", qPrintable(kind)) << receiver << kind << int(Bank);
        }
    }

    void faults()
    {
        QFETCH(QString, action);
        QFETCH(QString, kind);
        QFETCH(int, way);
        const bool timeOut = kind == QLatin1String("timeout");
        if (timeOut)
            NetworkHelper::timeOutMs = 400;
        const auto injected = [&] {
            return timeOut ? env.server.injectFault(action, "delay", 1500, 1) : env.server.injectFault(action, kind, 0, -1);
        };
        PaymentViewController *screen = nullptr;
        if (action == QLatin1String("OrderAction_addOrder")) {
            QVERIFY(injected());
            const auto first = showing(10, 1, 1, 5);
            const auto second = showing(13, 1, 2, 5);
            QVERIFY(first && second);
            screen = buyCart({first, second});
            QVERIFY(screen);
            // No order found on the server either: a new try is offered, not made.
            QTRY_VERIFY_WITH_TIMEOUT(alertNamed(QStringLiteral("createAgainAlert")), 5000);
            QCOMPARE(alertNamed(QStringLiteral("createAgainAlert"))->message(), PaymentViewController::creationFailedText());
            QVERIFY(screen->orderId.isEmpty());
            QCOMPARE(received(action).size(), 1);
            // No order the app knows of: the cart keeps its rows.
            QCOMPARE(storedRows().size(), 2);
        } else {
            const auto item = showing(10, 1, 2, 5);
            QVERIFY(item);
            screen = openOne(item);
            QTRY_VERIFY(!screen->orderId.isEmpty());
            QVERIFY(injected());
            STEP(chooseWay(screen, way));
            script(way, true);
            STEP(pay(screen));
            QTRY_VERIFY_WITH_TIMEOUT(!received(action).isEmpty(), 5000);
            QTRY_VERIFY_WITH_TIMEOUT(!messages(screen).contains(QStringLiteral("请稍候")), 5000);
            // Every failure says so.
            QTRY_VERIFY(!messages(screen).isEmpty());
            // The order stays as the server has it: open, not cancelled, no payment started.
            QVERIFY(env.settle());
            QVERIFY(received("unionpay/settle").isEmpty());
            QVERIFY(received("alipay/notify").isEmpty());
            QVERIFY(received("EpkBatchForApkAction_orderCancelForEvcn").isEmpty());
            QCOMPARE(nav->topViewController(), screen);
            QCOMPARE(orderState(screen->orderId), QStringLiteral("unpaid"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!screen->_baseProgRessHUD, 5000);
        env.server.clearFaults();
        if (timeOut)
            waitForHeldBackWrite(action);
    }

    // A UnionPay result reaches the screen that started the payment, whichever screen installed
    // the result block last, and none once that screen is gone.
    void unionPayResultGoesToItsScreen()
    {
        const auto first = showing(12, 1, 2, 2);
        const auto second = showing(12, 1, 2, 5);
        QVERIFY(first && second);
        PaymentViewController *payer = openOne(first);
        STEP(upToTheSheet(payer, Bank));
        QPointer<AlertView> sheet = alertNamed(sheetName(Bank));

        // Another payment screen opens meanwhile; its creation answer installs its block.
        QWidget other;
        NavigationController *otherNav = secondNavigation(other);
        PaymentOpening opening;
        opening.amountDue = Money::read(second->command5);
        opening.model = second;
        opening.items = {second};
        QPointer<PaymentViewController> later = qobject_cast<PaymentViewController *>(ScreenRegistry::shared().paymentScreen(opening));
        otherNav->pushViewController(later, false);
        QTRY_VERIFY(!later->orderId.isEmpty());

        QTest::mouseClick(sheet->buttonAtIndex(1), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(resultPage(), 10000);
        QVERIFY(resultPage()->isSuccess);
        QCOMPARE(otherNav->topViewController(), later.data());
        QCOMPARE(orderState(payer->orderId), QStringLiteral("paid"));

        // The later screen starts a payment and is gone before the result comes back.
        STEP(upToTheSheet(later, Bank));
        const QString laterOrder = later->orderId;
        otherNav->popViewController(false);
        QTRY_VERIFY(!later);
        env.server.clearRequests();
        HostApplication::openURL(QUrl(QStringLiteral("velmoro1.0://uppayresult?code=fail&tn=1")));
        QVERIFY(env.settle());
        QVERIFY(received("EpkBatchForApkAction_orderCancelForEvcn").isEmpty());
        QCOMPARE(orderState(laterOrder), QStringLiteral("unpaid"));
    }

    // A UnionPay result that comes back for an attempt that is over (its screen left) cancels
    // nothing: neither another order paid under its open sheet meanwhile, nor the same order's
    // next attempt; the screen holding that order only looks whether it is paid.
    void lateUnionPayResultCancelsNothing_data()
    {
        QTest::addColumn<bool>("sameOrder");
        QTest::newRow("another order's sheet open") << false;
        QTest::newRow("the same order's next sheet open") << true;
    }

    void lateUnionPayResultCancelsNothing()
    {
        QFETCH(bool, sameOrder);
        const auto item = showing(13, 1, 2, 4);
        const auto other = showing(13, 1, 2, 5);
        QVERIFY(item && other);
        QString first;
        QPointer<PaymentViewController> screen = openUnpaid(item, &first);
        STEP(upToTheSheet(screen, Bank));
        // 支付失败, and the service is slow to tell it; the user leaves the screen meanwhile.
        QVERIFY(env.server.injectFault("services/unionpay/pay", "delay", 6000, 1));
        ShareService::shared().lastOpenedURL.clear();
        QTest::mouseClick(alertNamed(sheetName(Bank))->buttonAtIndex(2), Qt::LeftButton);
        nav->popViewController(false);
        QTRY_VERIFY(!screen);

        // Then pays again: the same order from the orders tab, or another showing at once.
        PaymentViewController *payer = nullptr;
        if (sameOrder) {
            payer = qobject_cast<PaymentViewController *>(ScreenRegistry::shared().paymentScreen(unpaidOpening(first, QString())));
            nav->pushViewController(payer, false);
        } else {
            payer = openOne(other);
        }
        STEP(upToTheSheet(payer, Bank));
        QPointer<AlertView> sheet = alertNamed(sheetName(Bank));
        QVERIFY2(ShareService::shared().lastOpenedURL.isEmpty(), "the held result came back before the second sheet was up");
        QTRY_VERIFY(!payer->_baseProgRessHUD);
        // The app's requests in; the payment service's held answer stays out.
        QVERIFY(Waits::exchangesEnded(NetworkQueueShared::accessManager()));
        env.server.clearRequests();

        // The first attempt's "fail" comes back under the open sheet.
        QTRY_COMPARE_WITH_TIMEOUT(QUrlQuery(ShareService::shared().lastOpenedURL).queryItemValue("code"), QStringLiteral("fail"), 15000);
        if (sameOrder)
            QTRY_COMPARE(received("OrderAction_selectOrderByStatus").size(), 1);
        QVERIFY(env.settle());
        QVERIFY(received("EpkBatchForApkAction_orderCancelForEvcn").isEmpty());
        QCOMPARE(nav->topViewController(), payer);
        QVERIFY(sheet && sheet->isVisible());
        QVERIFY(payer->road()->underWay());
        QVERIFY(messages(payer).isEmpty());
        WidgetTest::saveScreenshot(window.get(), "payment-late-result-other-sheet");
        QCOMPARE(orderState(first), QStringLiteral("unpaid"));
        QCOMPARE(orderState(payer->orderId), QStringLiteral("unpaid"));

        // The open sheet pays its own order.
        QTest::mouseClick(sheet->buttonAtIndex(1), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(resultPage(), 10000);
        QVERIFY(resultPage()->isSuccess);
        QCOMPARE(orderState(payer->orderId), QStringLiteral("paid"));
        QVERIFY(received("EpkBatchForApkAction_orderCancelForEvcn").isEmpty());
        if (!sameOrder)
            QCOMPARE(orderState(first), QStringLiteral("unpaid"));
    }

    // The bank's settlement lands while the app reads the order back after a failure the service
    // reported: the order the server books paid is shown paid, never closed. Held between the
    // two lists, or while the cancel is on its way (the cancel refused: the order is read back).
    void resultReadBackWhileItTurnsPaid_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<int>("times");
        QTest::newRow("between the unpaid and the paid list") << "OrderAction_selectOrderByStatus" << 2;
        QTest::newRow("while the cancel is on its way") << "EpkBatchForApkAction_orderCancelForEvcn" << 1;
    }

    void resultReadBackWhileItTurnsPaid()
    {
        QFETCH(QString, held);
        QFETCH(int, times);
        const auto item = showing(14, 1, 2, 3);
        QVERIFY(item);
        PaymentViewController *screen = openOne(item);
        STEP(upToTheSheet(screen, Bank));
        // The merchant's answer to the bank goes missing: the service reports a failure.
        QVERIFY(env.server.injectFault("unionpay/settle", "drop", 0, -1));
        QVERIFY(env.server.injectFault(held, "delay", 1500, times));
        env.server.clearRequests();
        QTest::mouseClick(alertNamed(sheetName(Bank))->buttonAtIndex(1), Qt::LeftButton);
        // The last held request is on the server: the settlement is booked before it answers.
        QTRY_COMPARE_WITH_TIMEOUT(received(held).size(), times, 10000);
        STEP(sql(QStringLiteral("UPDATE orders SET status = 1, pay_way = 'unionpay' WHERE id = %1").arg(screen->orderId)));
        QTRY_VERIFY_WITH_TIMEOUT(resultPage(), 10000);
        QVERIFY(resultPage()->isSuccess);
        QCOMPARE(orderState(screen->orderId), QStringLiteral("paid"));
        env.server.clearFaults();
    }

    // A payment service that fails before its sheet comes up started nothing: the order stays
    // unpaid, to be paid later.
    void paymentThatNeverStarted_data()
    {
        bothWays();
    }

    void paymentThatNeverStarted()
    {
        QFETCH(int, way);
        const auto item = showing(14, 1, 2, 4);
        QVERIFY(item);
        PaymentViewController *screen = openOne(item);
        QTRY_VERIFY(!screen->orderId.isEmpty());
        QVERIFY(env.server.injectFault(way == Ali ? "services/alipay/trade" : "services/unionpay/trade", "http500", 0, 1));
        STEP(chooseWay(screen, way));
        STEP(pay(screen));
        QTRY_VERIFY_WITH_TIMEOUT(messages(screen).contains(PaymentRoad::notStartedText()), 10000);
        QVERIFY(env.settle());
        QVERIFY(received("EpkBatchForApkAction_orderCancelForEvcn").isEmpty());
        QCOMPARE(nav->topViewController(), screen);
        QVERIFY(!screen->road()->underWay());
        QCOMPARE(orderState(screen->orderId), QStringLiteral("unpaid"));
        WidgetTest::saveScreenshot(window.get(), "payment-never-started");
        STEP(paidAfterAll(screen, way));
    }

    // A coupon refused for itself at the spend, or a number the server does not know, leaves the
    // field empty for another: the next 确认支付 is not stopped by the old number.
    void droppedCouponLeavesTheField_data()
    {
        QTest::addColumn<bool>("atTheSpend");
        QTest::newRow("used before the spend: 电子券已被使用") << true;
        QTest::newRow("charged, unknown: 电子券不存在") << false;
    }

    void droppedCouponLeavesTheField()
    {
        QFETCH(bool, atTheSpend);
        const auto item = showing(3, 2, 2, 3);
        QVERIFY(item);
        PaymentViewController *screen = openOne(item);
        QLineEdit *field = screen->paycheckincell->_inputNum;
        // (The wallet's coupon unspent again afterwards.)
        auto restore = qScopeGuard([this] { sql(QStringLiteral("UPDATE evcns SET use_status = 0 WHERE id = '880000000001'")); });
        if (atTheSpend) {
            STEP(walletCoupon(screen, "880000000001"));
            STEP(sql(QStringLiteral("UPDATE evcns SET use_status = 1 WHERE id = '880000000001'")));
            STEP(chooseWay(screen, Ali));
            STEP(pay(screen));
            QTRY_COMPARE(screen->payPriceLabel->text(), QStringLiteral("电子券已被使用"));
        } else {
            QTRY_VERIFY(!screen->orderId.isEmpty());
            QTRY_VERIFY(!screen->_baseProgRessHUD);
            field->setText(QStringLiteral("880000000999"));
            QTest::mouseClick(screen->paycheckincell->_inputConfirm, Qt::LeftButton);
            QTRY_COMPARE(screen->payPriceLabel->text(), QStringLiteral("电子券不存在"));
        }
        QCOMPARE(field->text(), QString());
        QVERIFY(screen->PreEvnc.isEmpty());
        QCOMPARE(screen->priceLabel->text(), QStringLiteral("¥ ") + Money::yuan(*Money::read(item->command5)));
        STEP(paidAfterAll(screen, Ali));
    }

    // An unpaid order with a coupon already on it: what it still owes is shown and charged.
    void unpaidOrderChargesTheAmountDue_data()
    {
        bothWays();
    }

    void unpaidOrderChargesTheAmountDue()
    {
        QFETCH(int, way);
        const auto item = showing(8, 101, 2, 4);
        QVERIFY(item);
        const qint64 price = *Money::read(item->command5);
        QVERIFY(price > 200);
        QString id;
        PaymentViewController *screen = openUnpaid(item, &id, [this](const QString &orderId) {
            sql(QStringLiteral("UPDATE orders SET evcn_price = 200 WHERE id = %1").arg(orderId));
        });
        const QString due = Money::yuan(price - 200);
        QCOMPARE(screen->priceLabel->text(), QStringLiteral("¥ ") + due);
        // The coupon on it is the order's one coupon: no entry for another, no list asked.
        QVERIFY(!screen->paycheckincell->isEnabled());
        QVERIFY(received("EpkBatchForApkAction_getEvcnInformationByUserId").isEmpty());
        STEP(chooseWay(screen, way));
        script(way, true);
        STEP(pay(screen));
        QTRY_VERIFY_WITH_TIMEOUT(resultPage(), 10000);
        QVERIFY(resultPage()->isSuccess);
        if (way == Bank)
            QCOMPARE(received("servlet/PurchaseReceiver").value(0)["info"].toObject()["totalFee"].toString(), due);
        else
            QCOMPARE(received("alipay/notify").value(0)["fields"].toObject()["total_fee"].toString(), due);
        QCOMPARE(orderState(id), QStringLiteral("paid"));
    }

    // Typing a coupon number brings the way to pay up to the top and clears the last verdict.
    void couponFieldTakesTheKeyboard()
    {
        const auto item = showing(10, 1, 2, 5);
        QVERIFY(item);
        PaymentViewController *screen = openOne(item);
        screen->payPriceLabel->setText(QStringLiteral("电子券输入不正确..."));
        screen->tableView->resize(screen->tableView->width(), 120);   // as over a keyboard
        QCOMPARE(screen->tableView->contentOffset().y(), 0);
        QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(screen->paycheckincell->_inputNum, &focus);
        QVERIFY(screen->payPriceLabel->text().isEmpty());
        QTRY_VERIFY(screen->tableView->contentOffset().y() > 0);
    }

    // While a payment is on its way a second tap on the pay button or the way to pay does nothing.
    void oneAttemptAtATime_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<bool>("unpaidOrder");
        QTest::newRow("Alipay, one showing") << int(Ali) << false;
        QTest::newRow("UnionPay, one showing") << int(Bank) << false;
        QTest::newRow("Alipay, unpaid order") << int(Ali) << true;
        QTest::newRow("UnionPay, unpaid order") << int(Bank) << true;
    }

    void oneAttemptAtATime()
    {
        QFETCH(int, way);
        QFETCH(bool, unpaidOrder);
        const auto item = showing(10, 1, 2, 5);
        QVERIFY(item);
        PaymentViewController *screen = unpaidOrder ? openUnpaid(item) : openOne(item);
        QTRY_VERIFY(!screen->orderId.isEmpty());
        STEP(chooseWay(screen, way));
        script(way, true);
        QVERIFY(env.server.injectFault(payAction(way), "delay", 1500, 1));
        STEP(pay(screen));
        QTRY_COMPARE(received(payAction(way)).size(), 1);
        // The slow answer is not in: the pay button and the other way to pay do nothing.
        QTest::mouseClick(screen->goPayBtn, Qt::LeftButton);
        QVERIFY(!alertNamed(QStringLiteral("highDefinitionAlert")));
        auto *cell = screen->arraySelectPay.last().data();
        QTest::mouseClick(way == Ali ? cell->BankPay : cell->AliPay, Qt::LeftButton);
        QCOMPARE(cell->iOption, way);
        screen->clickBtnPayment();

        QTRY_VERIFY_WITH_TIMEOUT(resultPage(), 10000);
        QVERIFY(resultPage()->isSuccess);
        QVERIFY(env.settle());
        QCOMPARE(received(payAction(way)).size(), 1);
        QCOMPARE(received(way == Ali ? "alipay/notify" : "unionpay/settle").size(), 1);
        QCOMPARE(nav->viewControllers().size(), 3);   // one result page
    }

    // A quick double tap on "是（继续）": its second tap must not act on the payment dialog that
    // has come up under the finger meanwhile.
    void doubleTapActsOnOneDialog_data()
    {
        bothWays();
    }

    void doubleTapActsOnOneDialog()
    {
        QFETCH(int, way);
        const auto item = showing(12, 101, 2, 3);
        QVERIFY(item);
        PaymentViewController *screen = openOne(item);
        QTRY_VERIFY(!screen->orderId.isEmpty());
        STEP(chooseWay(screen, way));
        QTRY_VERIFY(!screen->_baseProgRessHUD);
        QTest::mouseClick(screen->goPayBtn, Qt::LeftButton);
        AlertView *alert = alertNamed(QStringLiteral("highDefinitionAlert"));
        QVERIFY(alert);
        QWindow *handle = window->windowHandle();
        const QPoint at = alert->buttonAtIndex(1)->mapTo(window.get(), alert->buttonAtIndex(1)->rect().center());
        // Two taps as quick as fingers make them; the second as soon as the payment dialog shows.
        const auto tap = [&] {
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QTest::lastMouseTimestamp += 1;
                qt_handleMouseEvent(handle, at, window->mapToGlobal(at), type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                    Qt::LeftButton, type, Qt::NoModifier, QTest::lastMouseTimestamp);
            }
        };
        tap();
        QTRY_VERIFY_WITH_TIMEOUT(alertNamed(sheetName(way)), 10000);
        QPointer<AlertView> sheet = alertNamed(sheetName(way));
        // No choice of the payment dialog lies under the finger.
        QPushButton *under = qobject_cast<QPushButton *>(window->childAt(at));
        QVERIFY2(!under || !sheet->isAncestorOf(under), qPrintable(under ? under->text() : QString()));
        tap();
        // A second tap a little later, no longer a double tap.
        QTest::lastMouseTimestamp += QGuiApplication::styleHints()->mouseDoubleClickInterval();
        tap();
        QVERIFY(env.settle());   // what the taps started, if anything, has ended
        QVERIFY(sheet && sheet->isVisible());
        QVERIFY(received("EpkBatchForApkAction_orderCancelForEvcn").isEmpty());
        QCOMPARE(nav->topViewController(), screen);
        // A tap of its own still works.
        QTest::mouseClick(sheet->buttonAtIndex(1), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(resultPage(), 10000);
        QVERIFY(resultPage()->isSuccess);
        QTest::lastMouseTimestamp += QGuiApplication::styleHints()->mouseDoubleClickInterval();
    }

    // A trade that is not this order's, or not for what it owes, is refused unsigned; refusals
    // say why.
    void refusals_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("way");
        QTest::addColumn<QString>("message");
        QTest::newRow("trade for another order") << "UPDATE orders SET order_num = order_num || '9' WHERE id = %1" << int(Ali)
                                                 << "支付信息与订单不符，未支付";
        QTest::newRow("trade for another amount") << "UPDATE orders SET price = 1 WHERE id = %1" << int(Ali)
                                                  << "支付信息与订单不符，未支付";
        QTest::newRow("receiver refused") << "UPDATE orders SET price = 1 WHERE id = %1" << int(Bank) << "支付金额与订单不符";
        QTest::newRow("zero price refused") << "UPDATE orders SET price = 500 WHERE id = %1" << int(0) << "订单金额不为零，不能免费支付";
    }

    void refusals()
    {
        QFETCH(QString, change);
        QFETCH(int, way);
        QFETCH(QString, message);
        const auto item = showing(way ? 13 : 16, 1, 2, 4);
        QVERIFY(item);
        PaymentViewController *screen = openOne(item);
        QTRY_VERIFY(!screen->orderId.isEmpty());
        STEP(sql(change.arg(screen->orderId)));
        if (way)
            STEP(chooseWay(screen, way));
        if (way)
            script(way, true);
        STEP(pay(screen));
        QTRY_VERIFY_WITH_TIMEOUT(messages(screen).contains(message), 5000);
        QVERIFY(env.settle());
        QVERIFY(AlertView::visibleAlerts().isEmpty());   // nothing handed to a payment service
        QVERIFY(received("alipay/notify").isEmpty());
        QVERIFY(received("unionpay/settle").isEmpty());
        QCOMPARE(nav->topViewController(), screen);
        QVERIFY(!screen->road()->underWay());
        AlipayClient::clearScript();
        UnionPayClient::clearScript();
    }

    // A payment request the server refuses for the order's state reads the order back: one paid
    // meanwhile (held at Alipay and booked by the next trade, or paid elsewhere) shows the success
    // page; one cancelled ends payable no more, saying why.
    void refusedPaymentReadsTheOrderBack_data()
    {
        QTest::addColumn<int>("way");   // 0: nothing to pay
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");   // "": the success page
        const QString paid = QStringLiteral("UPDATE orders SET status = 1 WHERE id = %1");
        const QString cancelled = QStringLiteral("UPDATE orders SET status = 2 WHERE id = %1");
        QTest::newRow("Alipay: a held charge booked by the next trade") << int(Ali) << "held" << "";
        QTest::newRow("Alipay: paid") << int(Ali) << paid << "";
        QTest::newRow("UnionPay: paid") << int(Bank) << paid << "";
        QTest::newRow("zero price: paid") << 0 << paid << "";
        QTest::newRow("Alipay: cancelled") << int(Ali) << cancelled << "订单已过期或已取消";
        QTest::newRow("UnionPay: cancelled") << int(Bank) << cancelled << "该订单已过期";
        QTest::newRow("zero price: cancelled") << 0 << cancelled << "订单已过期或已取消";
    }

    void refusedPaymentReadsTheOrderBack()
    {
        QFETCH(int, way);
        QFETCH(QString, setup);
        QFETCH(QString, message);
        const auto item = showing(way ? 13 : 16, 1, 2, 3);
        QVERIFY(item);
        QString id;
        PaymentViewController *screen = openUnpaid(item, &id);
        if (setup == QLatin1String("held")) {
            // Alipay charges, its notification is lost and the orders cannot be read: the app
            // cannot tell.
            QVERIFY(env.server.injectFault("alipay/notify", "drop", 0, -1));
            QVERIFY(env.server.injectFault("OrderAction_selectOrderByStatus", "http500", 0, -1));
            STEP(upToTheSheet(screen, Ali));
            QTest::mouseClick(alertNamed(sheetName(Ali))->buttonAtIndex(1), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(messages(screen).contains(PaymentRoad::unknownStateText()), 10000);
            QTRY_VERIFY(!screen->road()->underWay());
            QTRY_VERIFY_WITH_TIMEOUT(!screen->_baseProgRessHUD, 5000);
            env.server.clearFaults();
        } else {
            STEP(sql(setup.arg(id)));
        }
        if (way)
            STEP(chooseWay(screen, way));
        STEP(pay(screen));
        if (message.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(resultPage(), 10000);
            QVERIFY(resultPage()->isSuccess);
            QCOMPARE(orderState(id), QStringLiteral("paid"));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(messages(screen).contains(message), 10000);
            QVERIFY(env.settle());
            QCOMPARE(nav->topViewController(), screen);
            QVERIFY(!screen->road()->underWay());
            QVERIFY(!screen->goPayBtn->isEnabled());
            QVERIFY(!screen->paycheckincell->isEnabled());
            QCOMPARE(screen->payPriceLabel->text(), message);
            WidgetTest::saveScreenshot(window.get(), "payment-order-closed");
        }
        QVERIFY(AlertView::visibleAlerts().isEmpty());   // nothing handed to a payment service
        QVERIFY(!received("OrderAction_selectOrderByStatus").isEmpty());
        QVERIFY(received("EpkBatchForApkAction_orderCancelForEvcn").isEmpty());
    }

    // The user gives the payment up (支付失败 on the sheet) and the cancel's answer never comes:
    // "请稍候" while it is out, then the failure page, the order closed as far as the user is
    // told; the server cancels it later, or (the cancel lost) lists it unpaid still.
    void cancelWithoutAnswer_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<bool>("lands");
        QTest::newRow("Alipay, the cancel lands late") << int(Ali) << true;
        QTest::newRow("UnionPay, the cancel lands late") << int(Bank) << true;
        QTest::newRow("UnionPay, the cancel lost") << int(Bank) << false;
    }

    void cancelWithoutAnswer()
    {
        QFETCH(int, way);
        QFETCH(bool, lands);
        const auto item = showing(14, 1, 2, 5);
        QVERIFY(item);
        QString id;
        PaymentViewController *screen = openUnpaid(item, &id);
        STEP(upToTheSheet(screen, way));
        PaymentViewController::cancelTimeOutSeconds = 1;
        const QString cancel = QStringLiteral("EpkBatchForApkAction_orderCancelForEvcn");
        QVERIFY(lands ? env.server.injectFault(cancel, "delay", 2500, 1) : env.server.injectFault(cancel, "drop", 0, -1));
        QTest::mouseClick(alertNamed(sheetName(way))->buttonAtIndex(2), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!received(cancel).isEmpty(), 10000);
        if (lands) {
            // While it is out the screen says so and takes no payment.
            QCOMPARE(messages(screen), QStringList{QStringLiteral("请稍候")});
            QVERIFY(!screen->goPayBtn->isEnabled());
        }
        QTRY_VERIFY_WITH_TIMEOUT(resultPage(), 10000);
        QVERIFY(!resultPage()->isSuccess);
        QVERIFY(screen->road()->closed());
        if (lands) {
            QTRY_COMPARE_WITH_TIMEOUT(orderState(id), QString(), 10000);
        } else {
            QVERIFY(env.settle());
            QCOMPARE(orderState(id), QStringLiteral("unpaid"));
        }
        env.server.clearFaults();
    }

    // The payment went through but its acknowledgement was lost: the service reports a failure,
    // the server holds the order paid, and the app says so.
    void lostResultReadBack_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<bool>("serverPaid");
        QTest::newRow("Alipay, paid") << int(Ali) << true;
        QTest::newRow("UnionPay, paid") << int(Bank) << true;
        QTest::newRow("Alipay, not paid") << int(Ali) << false;
        QTest::newRow("UnionPay, not paid") << int(Bank) << false;
    }

    void lostResultReadBack()
    {
        QFETCH(int, way);
        QFETCH(bool, serverPaid);
        const auto item = showing(14, 101, 2, 3);
        QVERIFY(item);
        PaymentViewController *screen = openOne(item);
        STEP(upToTheSheet(screen, way));
        // The answer goes missing: Alipay's to the app (it charges before it tells the merchant),
        // the merchant's to UnionPay; the server holds what it holds.
        const QString lost = way == Ali ? QStringLiteral("services/alipay/pay") : QStringLiteral("unionpay/settle");
        QVERIFY(env.server.injectFault(lost, "drop", 0, -1));
        if (serverPaid)
            STEP(sql(QStringLiteral("UPDATE orders SET status = 1 WHERE id = %1").arg(screen->orderId)));
        QTest::mouseClick(alertNamed(sheetName(way))->buttonAtIndex(1), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(resultPage(), 15000);
        QCOMPARE(resultPage()->isSuccess, serverPaid);
        QTRY_COMPARE(received("EpkBatchForApkAction_orderCancelForEvcn").size(), serverPaid ? 0 : 1);
        QCOMPARE(orderState(screen->orderId), serverPaid ? QStringLiteral("paid") : QString());
        env.server.clearFaults();
    }

    // The creation answer is lost after the server made the order: the app takes that order and
    // makes no second one; the cart's rows go with it.
    void creationAnswerLost()
    {
        const auto first = showing(5, 1, 1, 3);
        const auto second = showing(9, 101, 2, 4);
        QVERIFY(first && second);
        const QVariant made = ask(RequestMaker::sharedInstance().getOrderAction_addOrder(
            "wifi", Money::yuan(*Money::read(first->command5) + *Money::read(second->command5)),
            {QStringLiteral("[%1, %2, %3]").arg(first->command10, first->command11, first->command4),
             QStringLiteral("[%1, %2, %3]").arg(second->command10, second->command11, second->command4)},
            "1", "2", false));
        const QString madeId = Values::text(made.toList().value(0), "orderId");
        QVERIFY(!madeId.isEmpty());
        QVERIFY(env.server.injectFault("OrderAction_addOrder", "drop", 0, 1));
        env.server.clearRequests();
        PaymentViewController *screen = buyCart({first, second});
        QVERIFY(screen);
        QTRY_COMPARE_WITH_TIMEOUT(screen->orderId, madeId, 5000);
        QCOMPARE(received("OrderAction_addOrder").size(), 1);
        QTRY_VERIFY(storedRows().isEmpty());
        STEP(chooseWay(screen, Bank));
        script(Bank, true);
        STEP(pay(screen));
        QTRY_VERIFY_WITH_TIMEOUT(resultPage(), 10000);
        QVERIFY(resultPage()->isSuccess);
        QCOMPARE(orderState(madeId), QStringLiteral("paid"));
    }

    // ------------------------------------------------------------------------------------------
    // Coupons on an order

    // A new number in the coupon row: charged into the account, checked, taken off the amount.
    void applyCoupon(PaymentViewController *screen, const QString &number)
    {
        QTRY_VERIFY(!screen->orderId.isEmpty());
        QTRY_VERIFY(!screen->_baseProgRessHUD);
        screen->paycheckincell->_inputNum->setText(number);
        QTest::mouseClick(screen->paycheckincell->_inputConfirm, Qt::LeftButton);
        // The check's waiting display goes with its answer (a charge's answer starts the check).
        QTRY_VERIFY(!screen->_baseProgRessHUD);
        QCOMPARE(screen->payPriceLabel->text(), QStringLiteral("该票可以使用，请享受您的影院时光"));
        QCOMPARE(screen->PreEvnc, number);
    }

    QString spentOn(const QString &number)
    {
        return QString::number(scalar(QStringLiteral("SELECT COALESCE(used_order_id, 0) FROM evcns WHERE id = '%1'").arg(number)));
    }

    void orderPaidWhollyByCoupon()
    {
        const auto item = showing(5, 1, 2, 2);
        QVERIFY(item);
        PaymentViewController *screen = openOne(item);
        STEP(applyCoupon(screen, "880000000105"));   // 100 yuan: more than the showing
        QCOMPARE(screen->priceLabel->text(), QStringLiteral("¥ 0.00"));
        WidgetTest::saveScreenshot(window.get(), "payment-coupon-covers");
        STEP(pay(screen));
        QTRY_VERIFY_WITH_TIMEOUT(resultPage(), 10000);
        QVERIFY(resultPage()->isSuccess);
        const QJsonObject spend = env.server.lastRequestOf("EpkBatchForApkAction_getProgrameInformation");
        QCOMPARE(spend["fields"].toObject()["zeroStatus"].toString(), QStringLiteral("0"));
        QCOMPARE(orderState(screen->orderId), QStringLiteral("paid"));
        QCOMPARE(spentOn("880000000105"), screen->orderId);
        QVERIFY(received("PayAction_alipay").isEmpty() && received("PayAction_payZero").isEmpty());

        // The same coupon on a second order: charging it again is refused, the amount stays.
        const auto other = showing(5, 1, 2, 3);
        QVERIFY(other);
        PaymentViewController *second = openOne(other);
        QTRY_VERIFY(!second->orderId.isEmpty());
        const QString amount = second->priceLabel->text();
        second->paycheckincell->_inputNum->setText("880000000105");
        QTest::mouseClick(second->paycheckincell->_inputConfirm, Qt::LeftButton);
        QTRY_COMPARE(second->payPriceLabel->text(), QStringLiteral("电子券已被使用"));
        QVERIFY(second->PreEvnc.isEmpty());
        QCOMPARE(second->priceLabel->text(), amount);
    }

    void couponAndTheRestByAlipay()
    {
        const auto item = showing(3, 2, 2, 2);
        QVERIFY(item);
        const qint64 due = *Money::read(item->command5);
        QVERIFY2(due > 1000, "the showing costs more than the coupon");
        PaymentViewController *screen = openOne(item);
        STEP(applyCoupon(screen, "880000000101"));   // 10 yuan
        QCOMPARE(screen->priceLabel->text(), QStringLiteral("¥ ") + Money::yuan(due - 1000));
        // The same coupon confirmed again is taken off the amount due, not off the reduced one.
        screen->isChargeIn = false;
        STEP(applyCoupon(screen, "880000000101"));
        QCOMPARE(screen->priceLabel->text(), QStringLiteral("¥ ") + Money::yuan(due - 1000));
        WidgetTest::saveScreenshot(window.get(), "payment-coupon");
        STEP(chooseWay(screen, Ali));
        script(Ali, true);
        STEP(pay(screen));
        QTRY_VERIFY_WITH_TIMEOUT(resultPage(), 10000);
        QVERIFY(resultPage()->isSuccess);
        QCOMPARE(env.server.lastRequestOf("EpkBatchForApkAction_getProgrameInformation")["fields"].toObject()["zeroStatus"].toString(),
                 QStringLiteral("1"));
        QCOMPARE(orderState(screen->orderId), QStringLiteral("paid"));
        QCOMPARE(spentOn("880000000101"), screen->orderId);
    }

    // A spend the server refuses on an order that carries no coupon gives the order up: it is
    // cancelled, and the failure page follows the server's confirmation.
    void refusedSpendCancelsTheOrder()
    {
        const auto item = showing(5, 1, 2, 2);
        QVERIFY(item);
        PaymentViewController *screen = openOne(item);
        STEP(applyCoupon(screen, "880000000102"));
        // Meanwhile the coupon no longer serves the order's city: the server refuses it.
        STEP(sql(QStringLiteral("UPDATE evcns SET city_ids = '7' WHERE id = '880000000102'")));
        // (Every city again afterwards, as the coupon beside it.)
        auto restore = qScopeGuard([this] {
            sql(QStringLiteral("UPDATE evcns SET city_ids = (SELECT city_ids FROM evcns WHERE id = '880000000101') WHERE id = '880000000102'"));
        });
        STEP(chooseWay(screen, Ali));
        STEP(pay(screen));
        QTRY_VERIFY_WITH_TIMEOUT(resultPage(), 10000);
        QVERIFY(!resultPage()->isSuccess);
        QCOMPARE(received("EpkBatchForApkAction_orderCancelForEvcn").size(), 1);
        QTRY_VERIFY(WidgetTest::toastTexts(screen).contains(QStringLiteral("电子券支付失败!订单已取消")));
        QCOMPARE(orderState(screen->orderId), QString());
        QVERIFY(received("PayAction_alipay").isEmpty());
        QCOMPARE(spentOn("880000000102"), QStringLiteral("0"));
    }

    void couponPostFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("HTTP 500") << "http500" << QStringLiteral("网络不稳定，请稍后再试。");
        QTest::newRow("not JSON") << "nonjson" << QStringLiteral("请求出错");
        QTest::newRow("dropped connection") << "drop" << QStringLiteral("网络不稳定，请稍后再试。");
    }

    void couponPostFaults()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        const auto item = showing(5, 1, 2, 2);
        QVERIFY(item);
        PaymentViewController *screen = openOne(item);
        QTRY_VERIFY(!screen->orderId.isEmpty());
        QTRY_VERIFY(!screen->_baseProgRessHUD);
        const QString amount = screen->priceLabel->text();
        QVERIFY(env.server.injectFault("EpkBatchForApkAction_evcnRecharge", fault, 0, 1));
        screen->paycheckincell->_inputNum->setText("880000000104");
        QTest::mouseClick(screen->paycheckincell->_inputConfirm, Qt::LeftButton);
        QTRY_VERIFY(WidgetTest::toastTexts(screen).contains(message) || screen->payPriceLabel->text() == message);
        QTRY_VERIFY(!screen->_baseProgRessHUD);
        // Nothing says the coupon is gone: the number stays, the amount too.
        QCOMPARE(screen->paycheckincell->_inputNum->text(), QStringLiteral("880000000104"));
        QCOMPARE(screen->priceLabel->text(), amount);
        QVERIFY(screen->PreEvnc.isEmpty());
    }

    // A spend without a usable answer: the order is read back before anything else.
    void spendWithoutAnswer_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("HTTP 500") << "http500";
        QTest::newRow("not JSON") << "nonjson";
        QTest::newRow("dropped connection") << "drop";
    }

    void spendWithoutAnswer()
    {
        QFETCH(QString, fault);
        const auto item = showing(3, 2, 2, 3);
        QVERIFY(item);
        PaymentViewController *screen = openOne(item);
        screen->isChargeIn = false;   // a coupon of the wallet, as picked from the list
        STEP(applyCoupon(screen, "880000000001"));
        const QString reduced = screen->priceLabel->text();
        QVERIFY(env.server.injectFault("EpkBatchForApkAction_getProgrameInformation", fault, 0, 1));
        STEP(chooseWay(screen, Ali));
        STEP(pay(screen));
        QTRY_VERIFY(WidgetTest::toastTexts(screen).contains(QStringLiteral("电子券未使用，请重试"))
                    || (screen->_baseProgRessHUD && screen->_baseProgRessHUD->labelText() == QStringLiteral("电子券未使用，请重试")));
        QVERIFY(!received("OrderAction_selectOrderByStatus").isEmpty());
        QVERIFY(!screen->road()->underWay());
        QCOMPARE(screen->PreEvnc, QStringLiteral("880000000001"));
        QCOMPARE(screen->priceLabel->text(), reduced);
        QCOMPARE(orderState(screen->orderId), QStringLiteral("unpaid"));
        QVERIFY(received("PayAction_alipay").isEmpty());
    }


    void walletCouponFromTheList()
    {
        const auto item = showing(5, 1, 2, 2);
        QVERIFY(item);
        PaymentViewController *screen = openOne(item);
        QTRY_VERIFY(screen->paycheckincell->_myEvncs->isVisible());
        QTRY_VERIFY(!screen->orderId.isEmpty());
        QTRY_VERIFY(!screen->_baseProgRessHUD);
        STEP(WidgetTest::tap(screen->paycheckincell->_myEvncs));
        QVERIFY(screen->popoverList);
        QCOMPARE(screen->popoverList->title(), QStringLiteral("电子券列表"));
        // Unspent coupons within their validity only: the run-out 880000000004 is left out.
        QStringList listed;
        for (const QVariant &row : std::as_const(screen->arrayEvnc))
            listed << Values::text(row, "evcnId");
        QVERIFY2(listed.contains("880000000002") && !listed.contains("880000000004"), qPrintable(listed.join(',')));
        const int row = int(listed.indexOf("880000000002"));
        WidgetTest::saveScreenshot(window.get(), "payment-coupon-list");
        STEP(WidgetTest::tap(screen->popoverList->tableView()->cellForRowAtIndexPath(IndexPath(0, row))));
        QTRY_VERIFY(!screen->popoverList);
        QCOMPARE(screen->paycheckincell->_inputNum->text(), QStringLiteral("880000000002"));
        QVERIFY(!screen->isChargeIn);
        QTest::mouseClick(screen->paycheckincell->_inputConfirm, Qt::LeftButton);
        QTRY_COMPARE(screen->payPriceLabel->text(), QStringLiteral("该票可以使用，请享受您的影院时光"));
        QCOMPARE(screen->priceLabel->text(), QStringLiteral("¥ 0.00"));
        QVERIFY(received("EpkBatchForApkAction_evcnRecharge").isEmpty());
    }

    // ------------------------------------------------------------------------------------------
    // The amount and the coupon held once, one attempt per order

    // A coupon of the demo account's wallet, unspent (whatever tests before did with it), to be
    // picked as from the list.
    void walletCoupon(PaymentViewController *screen, const QString &number)
    {
        sql(QStringLiteral("UPDATE evcns SET user_id = 1, use_status = 0, used_order_id = NULL, used_time = NULL WHERE id = '%1'")
                .arg(number));
        screen->isChargeIn = false;
        applyCoupon(screen, number);
    }

    // The red of the coupon status line's refusals, in a picture of the label.
    static bool showsRed(QLabel *label)
    {
        const QImage picture = label->grab().toImage();
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 90 && c.blue() < 90)
                    return true;
            }
        return false;
    }

    // The coupon's verdict reads in the text colour when it may be used, in red when not.
    void couponVerdictColours()
    {
        const auto item = showing(3, 2, 2, 2);
        QVERIFY(item);
        PaymentViewController *screen = openOne(item);
        STEP(walletCoupon(screen, "880000000101"));
        QVERIFY(!showsRed(screen->payPriceLabel));
        screen->paycheckincell->_inputNum->setText("880000000004");   // run out
        QTest::mouseClick(screen->paycheckincell->_inputConfirm, Qt::LeftButton);
        QTRY_COMPARE(screen->payPriceLabel->text(), QStringLiteral("电子券已作废或已过期"));
        QVERIFY(showsRed(screen->payPriceLabel));
    }

    // 确定 on the coupon already accepted checks it again and charges nothing; a number refused
    // at its charge empties the field and takes the accepted coupon off with it. Either way the
    // amount shown is what is paid.
    void couponConfirmedAgain_data()
    {
        QTest::addColumn<QString>("number");   // typed after 880000000101 was accepted
        QTest::addColumn<bool>("kept");
        QTest::newRow("the accepted number again") << "880000000101" << true;
        QTest::newRow("another number, already used") << "880000000001" << false;
    }

    void couponConfirmedAgain()
    {
        QFETCH(QString, number);
        QFETCH(bool, kept);
        const auto item = showing(3, 2, 2, 4);
        QVERIFY(item);
        const qint64 due = *Money::read(item->command5);
        PaymentViewController *screen = openOne(item);
        STEP(walletCoupon(screen, "880000000101"));
        QLineEdit *field = screen->paycheckincell->_inputNum;
        env.server.clearRequests();
        field->setText(number);
        QTest::mouseClick(screen->paycheckincell->_inputConfirm, Qt::LeftButton);
        QTRY_VERIFY(!received(kept ? "EpkBatchForApkAction_getEvcnInformationByUserId" : "EpkBatchForApkAction_evcnRecharge").isEmpty());
        QVERIFY(env.settle());
        QTRY_VERIFY(!screen->_baseProgRessHUD);
        QCOMPARE(received("EpkBatchForApkAction_evcnRecharge").size(), kept ? 0 : 1);
        const qint64 shown = kept ? due - 1000 : due;
        QCOMPARE(screen->priceLabel->text(), QStringLiteral("¥ ") + Money::yuan(shown));
        QCOMPARE(field->text(), kept ? number : QString());
        QCOMPARE(screen->PreEvnc, kept ? number : QString());

        STEP(chooseWay(screen, Bank));
        script(Bank, true);
        STEP(pay(screen));
        QTRY_VERIFY_WITH_TIMEOUT(resultPage(), 10000);
        QVERIFY(resultPage()->isSuccess);
        QCOMPARE(received("servlet/PurchaseReceiver").value(0)["info"].toObject()["totalFee"].toString(), Money::yuan(shown));
        QCOMPARE(spentOn("880000000101"), kept ? screen->orderId : QStringLiteral("0"));
    }

    // A coupon row closed from the start (a coupon on the order already, nothing to pay) looks
    // closed: greyed, nothing inviting input.
    void closedCouponRowLooksClosed_data()
    {
        QTest::addColumn<bool>("carriesCoupon");
        QTest::newRow("a coupon on the order") << true;
        QTest::newRow("nothing to pay") << false;
    }

    void closedCouponRowLooksClosed()
    {
        QFETCH(bool, carriesCoupon);
        const auto item = showing(carriesCoupon ? 8 : 16, 101, 2, 5);
        QVERIFY(item);
        PaymentViewController *screen = openUnpaid(item, nullptr, [this, carriesCoupon](const QString &orderId) {
            if (carriesCoupon)
                sql(QStringLiteral("UPDATE orders SET evcn_price = 200 WHERE id = %1").arg(orderId));
        });
        QTRY_VERIFY(screen->isVisible());
        PayCheckinCellTableViewCell *row = screen->paycheckincell;
        QVERIFY(!row->isEnabled());
        QCOMPARE(row->_inputNum->placeholderText(), QString());
        const QImage field = row->_mytextbg->grab().toImage();
        QVERIFY(field.pixelColor(field.width() / 2, field.height() / 2) != QColor(Qt::white));
        QCOMPARE(screen->payPriceLabel->text(), carriesCoupon ? PaymentRoad::restToPayText() : QString());
        WidgetTest::saveScreenshot(window.get(), carriesCoupon ? "payment-coupon-row-closed" : "payment-coupon-row-free");
    }

    // Once the coupon is spent on the order it stays on it: after a cancelled sheet the row is
    // closed, the label keeps the rest, and the rest is what is paid.
    void spentCouponStaysOnTheOrder()
    {
        const auto item = showing(3, 2, 2, 2);
        QVERIFY(item);
        const qint64 rest = *Money::read(item->command5) - 1000;
        PaymentViewController *screen = openOne(item);
        STEP(walletCoupon(screen, "880000000101"));
        STEP(chooseWay(screen, Ali));
        script(Ali, false, true);
        STEP(pay(screen));
        QTRY_COMPARE(received("PayAction_alipay").size(), 1);
        QTRY_VERIFY(!screen->road()->underWay());
        QCOMPARE(spentOn("880000000101"), screen->orderId);

        // Emptying the field and confirming takes nothing off the order.
        QLineEdit *field = screen->paycheckincell->_inputNum;
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::mouseClick(screen->paycheckincell->_inputConfirm, Qt::LeftButton);
        QCOMPARE(field->text(), QStringLiteral("880000000101"));
        QCOMPARE(screen->priceLabel->text(), QStringLiteral("¥ ") + Money::yuan(rest));
        QCOMPARE(screen->PreEvnc, QStringLiteral("880000000101"));
        WidgetTest::saveScreenshot(window.get(), "payment-coupon-spent");

        STEP(chooseWay(screen, Ali));
        script(Ali, true);
        QTest::mouseClick(screen->goPayBtn, Qt::LeftButton);
        QVERIFY(alertNamed(QStringLiteral("highDefinitionAlert")));
        QTest::mouseClick(alertNamed(QStringLiteral("highDefinitionAlert"))->buttonAtIndex(1), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(resultPage(), 10000);
        QVERIFY(resultPage()->isSuccess);
        QCOMPARE(received("alipay/notify").value(0)["fields"].toObject()["total_fee"].toString(), Money::yuan(rest));
        QCOMPARE(orderState(screen->orderId), QStringLiteral("paid"));
    }

    // The creation answer comes after the coupon was accepted: the coupon stays off the price.
    void creationAfterTheCoupon()
    {
        const auto item = showing(3, 2, 2, 3);
        QVERIFY(item);
        const qint64 rest = *Money::read(item->command5) - 1000;
        QVERIFY(env.server.injectFault("OrderAction_addOrder", "delay", 3000, 1));
        PaymentViewController *screen = openOne(item);
        QTRY_COMPARE(received("OrderAction_addOrder").size(), 1);
        sql(QStringLiteral("UPDATE evcns SET user_id = 1, use_status = 0, used_order_id = NULL, used_time = NULL WHERE id = '880000000101'"));
        screen->isChargeIn = false;
        screen->paycheckincell->_inputNum->setText("880000000101");
        QTest::mouseClick(screen->paycheckincell->_inputConfirm, Qt::LeftButton);
        QTRY_COMPARE(screen->payPriceLabel->text(), QStringLiteral("该票可以使用，请享受您的影院时光"));
        QVERIFY(screen->orderId.isEmpty());   // the creation is still held back
        QTRY_VERIFY_WITH_TIMEOUT(!screen->orderId.isEmpty(), 10000);
        QCOMPARE(screen->priceLabel->text(), QStringLiteral("¥ ") + Money::yuan(rest));
        QCOMPARE(screen->strShopPrice, Money::yuan(rest));
        STEP(chooseWay(screen, Ali));
        script(Ali, true);
        STEP(pay(screen));
        QTRY_VERIFY_WITH_TIMEOUT(resultPage(), 10000);
        QVERIFY(resultPage()->isSuccess);
        QCOMPARE(received("alipay/notify").value(0)["fields"].toObject()["total_fee"].toString(), Money::yuan(rest));
    }

    // The spend lands after the app gave up on it and found the coupon not spent: the next try,
    // refused, reads the order back and goes on from what the server holds. An order that carries
    // the landed coupon is never cancelled: its rest is shown, with the coupon row closed, and is
    // paid with the user's next tap.
    void spendSlowerThanItsTimeOut_data()
    {
        QTest::addColumn<QString>("coupon");
        QTest::addColumn<QString>("next");   // the coupon tried next; "" the same one
        QTest::addColumn<int>("way");
        QTest::newRow("with a rest, the same coupon again") << "880000000101" << "" << int(Ali);
        QTest::newRow("with a rest, another coupon next") << "880000000101" << "880000000102" << int(Bank);
        QTest::newRow("without a rest") << "880000000103" << "" << 0;
    }

    void spendSlowerThanItsTimeOut()
    {
        QFETCH(QString, coupon);
        QFETCH(QString, next);
        QFETCH(int, way);
        const auto item = showing(3, 2, 2, 4);
        QVERIFY(item);
        const qint64 rest = *Money::read(item->command5) - 1000;
        PaymentViewController *screen = openOne(item);
        STEP(walletCoupon(screen, coupon));
        PaymentViewController::spendTimeOutSeconds = 1;
        QVERIFY(env.server.injectFault("EpkBatchForApkAction_getProgrameInformation", "delay", 2500, 1));
        if (way)
            STEP(chooseWay(screen, way));
        STEP(pay(screen));
        QTRY_VERIFY_WITH_TIMEOUT(messages(screen).contains(QStringLiteral("电子券未使用，请重试")), 5000);
        QTRY_VERIFY(!screen->road()->underWay());
        QTRY_COMPARE_WITH_TIMEOUT(spentOn(coupon), screen->orderId, 10000);   // the held spend lands
        QTRY_VERIFY(!screen->_baseProgRessHUD);
        if (!next.isEmpty())
            STEP(walletCoupon(screen, next));

        if (way) {
            STEP(chooseWay(screen, way));
            script(way, true);
            env.server.clearRequests();
            STEP(pay(screen));
            QTRY_COMPARE_WITH_TIMEOUT(screen->payPriceLabel->text(), PaymentRoad::restToPayText(), 10000);
            QCOMPARE(screen->priceLabel->text(), QStringLiteral("¥ ") + Money::yuan(rest));
            QVERIFY(!screen->paycheckincell->isEnabled());
            QCOMPARE(screen->paycheckincell->_inputNum->text(), next.isEmpty() ? coupon : QString());
            QVERIFY(received(payAction(way)).isEmpty());
            WidgetTest::saveScreenshot(window.get(), "payment-rest-after-refusal");
            // The spend's reload of the table forgot the way: it is chosen again.
            STEP(chooseWay(screen, way));
        }
        STEP(pay(screen));
        QTRY_VERIFY_WITH_TIMEOUT(resultPage(), 10000);
        QVERIFY(resultPage()->isSuccess);
        QCOMPARE(orderState(screen->orderId), QStringLiteral("paid"));
        QVERIFY(received("EpkBatchForApkAction_orderCancelForEvcn").isEmpty());
        QCOMPARE(spentOn(coupon), screen->orderId);
        if (!next.isEmpty())
            QCOMPARE(spentOn(next), QStringLiteral("0"));
        if (way == Bank)
            QCOMPARE(received("servlet/PurchaseReceiver").value(0)["info"].toObject()["totalFee"].toString(), Money::yuan(rest));
    }

    // The same order paid from a second screen while the first screen's payment is held back:
    // the second is told to wait, the first, left, starts no sheet of its own once its trade
    // answers; one sheet for the order.
    void oneSheetForAnOrder_data()
    {
        QTest::addColumn<QString>("held");
        QTest::newRow("the trade request held back") << "PayAction_alipay";
        QTest::newRow("the payment service held back") << "services/alipay/trade";
    }

    void oneSheetForAnOrder()
    {
        QFETCH(QString, held);
        struct SheetCounter : QObject
        {
            int shown = 0;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Show && qobject_cast<AlertView *>(watched)
                    && watched->objectName() == QLatin1String("AlipayPaymentSheet"))
                    ++shown;
                return false;
            }
        } sheets;
        qApp->installEventFilter(&sheets);

        const auto item = showing(10, 1, 2, 3);
        QVERIFY(item);
        QPointer<PaymentViewController> first = openOne(item);
        QTRY_VERIFY(!first->orderId.isEmpty());
        const QString id = first->orderId;
        STEP(chooseWay(first, Ali));
        QVERIFY(env.server.injectFault(held, "delay", 2500, 1));
        STEP(pay(first));
        if (held == QLatin1String("PayAction_alipay"))
            QTRY_COMPARE(received(held).size(), 1);
        else
            QTRY_COMPARE(env.endedExchanges("PayAction_alipay"), 1);
        // The user leaves the screen; it stays in its stack.
        nav->pushViewController(new CommandController, false);
        QTRY_VERIFY(!first->isVisible());

        // The orders tab opens the same order.
        QWidget other;
        NavigationController *otherNav = secondNavigation(other);
        QPointer<PaymentViewController> second =
            qobject_cast<PaymentViewController *>(ScreenRegistry::shared().paymentScreen(unpaidOpening(id, first->orderNum)));
        otherNav->pushViewController(second, false);
        STEP(chooseWay(second, Ali));
        QTest::mouseClick(second->goPayBtn, Qt::LeftButton);
        QVERIFY(!alertNamed(QStringLiteral("highDefinitionAlert")));
        QCOMPARE(messages(second), QStringList{PaymentRoad::orderBusyText()});
        WidgetTest::saveScreenshot(&other, "payment-order-busy");

        if (held == QLatin1String("PayAction_alipay")) {
            // The first screen's trade answers while it is not on show: no sheet, its attempt ends.
            QTRY_VERIFY_WITH_TIMEOUT(!first->road()->underWay(), 10000);
            QCOMPARE(sheets.shown, 0);
            QTRY_VERIFY(!second->_baseProgRessHUD);
            STEP(chooseWay(second, Ali));
            STEP(pay(second));
        }
        QTRY_VERIFY_WITH_TIMEOUT(alertNamed(QStringLiteral("AlipayPaymentSheet")), 10000);
        QTest::mouseClick(alertNamed(QStringLiteral("AlipayPaymentSheet"))->buttonAtIndex(1), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(orderState(id), QStringLiteral("paid"), 10000);
        QTRY_VERIFY(!first->road()->underWay() && !second->road()->underWay());
        QVERIFY(env.settle());
        QCOMPARE(sheets.shown, 1);
        QVERIFY(!PaymentRoad::attemptOpen(id));
    }

};

QTEST_MAIN(TestPayment)
#include "tst_payment.moc"
