#include "core/account/AccountModel.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/RootViewController.h"
#include "screens/app/ScreenRegistry.h"
#include "core/base/CommandModel.h"
#include "core/base/Values.h"
#include "core/cart/PaymentOpening.h"
#include "common/AppEnvironment.h"
#include "common/FixedNow.h"
#include "common/WidgetTest.h"
#include "screens/payment/OrderController.h"
#include "core/payment/OrderModel.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/ui/ProgressHUD.h"
#include "Platform/ui/TableView.h"
#include "Platform/core/UserDefaults.h"
#include "service/NetworkHelper.h"

#include <QLabel>
#include <QPushButton>

// The orders tab against the stand-in server, logged in as the demo account (one paid order with
// a coupon spent on it, one unpaid order, both of one showing on the card "客厅" in 北京市).
class TestOrders : public QObject
{
    Q_OBJECT

    const QString kPhone = AppEnvironment::kDemoPhone;
    const QString kPassword = AppEnvironment::kDemoPassword;
    const QString kListAction = QStringLiteral("OrderAction_selectOrderByStatus");

    AppEnvironment env;
    AppDelegate *app = AppDelegate::getAppDelegate();
    std::unique_ptr<QWidget> window;
    QPointer<NavigationController> nav;
    QPointer<OrderController> orders;

    // What the payment screen was opened with.
    int paymentCalls = 0;
    PaymentOpening opened;

    void logIn() { QVERIFY(env.logIn()); }

    OrderController *open()
    {
        window = WidgetTest::phoneWindow(519);
        orders = new OrderController;
        nav = WidgetTest::navigationIn(window.get(), orders);
        return orders;
    }

    // The tab is shown again: another screen comes over it and goes.
    void reappear()
    {
        nav->pushViewController(new ViewController, false);
        nav->popViewController(false);
    }

    void waitForBothLists()
    {
        QTRY_VERIFY_WITH_TIMEOUT(orders->mArrayDataOne.size() == 1 && orders->mArrayDataTwo.size() == 1, 10000);
        QTRY_VERIFY(!orders->_baseProgRessHUD);
    }

    QList<ProgressHUD *> toasts() const { return orders->findChildren<ProgressHUD *>(QStringLiteral("allTextDialog")); }

    QWidget *header(int section) const { return orders->tableViewOne->headerViewForSection(section); }
    QString headerText(int section, const char *name) const
    {
        QWidget *view = header(section);
        if (!view)
            return QStringLiteral("(no header)");
        if (auto *label = view->findChild<QLabel *>(QLatin1String(name)))
            return label->text();
        return view->findChild<QPushButton *>(QLatin1String(name))->text();
    }
    QString rowText(int section, int row, const char *name) const
    {
        QWidget *cell = orders->tableViewOne->cellForRowAtIndexPath({section, row});
        return cell ? cell->findChild<QLabel *>(QLatin1String(name))->text() : QStringLiteral("(no row)");
    }
    bool rowShows(int section, int row, const char *name) const
    {
        return !orders->tableViewOne->cellForRowAtIndexPath({section, row})->findChild<QLabel *>(QLatin1String(name))->isHidden();
    }

    static QString money(const char *format, const QVariant &amount)
    {
        return QString::asprintf(format, Values::doubleValue(amount));
    }

    // An unpaid-list answer of one order of the price (left out when invalid) with one showing,
    // and an order without showings.
    static QVariant unpaidAnswer(const QVariant &price, const QVariant &evcnPrice = QVariant::fromValue(nullptr),
                                 const QVariant &payPrice = QVariant::fromValue(nullptr))
    {
        QVariantMap item{{"orderdetailid", 31}, {"programeid", "7"}, {"name", "样片"}, {"cityName", "北京市"}, {"cityId", 1},
                         {"smartCard", QVariantMap{{"id", 1}, {"discribe", "客厅"}}}, {"movieImgUrl", "http://127.0.0.1:1/none.png"},
                         {"castdate", "2030-01-02"}, {"castnum", "19:30"}, {"channelNumber", "802"}, {"channel", "院线二台"},
                         {"odprice", 20}, {"price", "20.00"}};
        QVariantMap order{{"orderid", 9}, {"ordernum", "N9"}, {"evcnPrice", evcnPrice},
                          {"payPrice", payPrice}, {"orderDetails", QVariantList{item}}};
        if (price.isValid())
            order.insert("price", price);
        QVariantMap empty{{"orderid", 10}, {"ordernum", "N10"}, {"price", 5}, {"orderDetails", QVariantList{}}};
        return QVariantList{QVariantMap{{"errCode", 0}, {"orders", QVariantList{order, empty}}}};
    }

    QString handedAmount() const { return opened.amountDue ? OrderModel::yuanText(*opened.amountDue) : QStringLiteral("none"); }

private slots:
    void initTestCase() { QVERIFY(env.start()); }

    void init()
    {
        env.reset();
        paymentCalls = 0;
        opened = PaymentOpening();
        ScreenRegistry::shared().paymentScreen = [this](const PaymentOpening &opening) -> ViewController * {
            ++paymentCalls;
            opened = opening;
            auto *screen = new ViewController;
            screen->setObjectName(QStringLiteral("paymentRecorder"));
            return screen;
        };
    }

    void cleanup()
    {
        window.reset();
        ScreenRegistry &screens = ScreenRegistry::shared();
        screens.paymentScreen = nullptr;
        screens.loginScreen = nullptr;
        screens.userCentre = nullptr;
        NetworkHelper::timeOutMs = 30000;
    }

    void paidAndUnpaidLists()
    {
        logIn();
        open();
        QVERIFY(orders->_baseProgRessHUD);
        QCOMPARE(orders->_baseProgRessHUD->labelText(), QStringLiteral("请稍候"));
        waitForBothLists();

        // Both lists asked for the demo user. They travel on two connections at once, so the
        // server may log them in either order.
        const QJsonArray asked = env.server.requests();
        QCOMPARE(asked.size(), 2);
        QStringList statuses;
        for (const QJsonValue &request : asked) {
            QCOMPARE(request["action"].toString(), kListAction);
            QCOMPARE(request["info"]["userId"].toString(), QStringLiteral("1"));
            statuses << request["info"]["status"].toString();
        }
        statuses.sort();
        QCOMPARE(statuses, (QStringList{"0", "1"}));
        QCOMPARE(orders->userID, QStringLiteral("1"));
        QVERIFY(orders->TiShiLable->isHidden());

        // The paid list is shown: its order's header, and its row with the coupon's two lines.
        const QVariant paid = orders->mArrayDataOne.first();
        const QVariant paidItem = Values::value(paid, "orderDetails").toList().first();
        QCOMPARE(orders->tableViewOne->tag(), int(OrderController::kPaidList));
        QVERIFY(!orders->sccessLabel->isHidden());
        QVERIFY(orders->noPayLabel->isHidden());
        QCOMPARE(orders->tableViewOne->numberOfSections(), 1);
        QCOMPARE(orders->tableViewOne->numberOfRowsInSection(0), 1);
        QCOMPARE(orders->tableViewOne->rectForHeaderInSection(0).height(), 40);
        QCOMPARE(headerText(0, "_label1"), QStringLiteral("订单号 : ") + Values::text(paid, "ordernum"));
        QCOMPARE(headerText(0, "priceButton"), money("¥%.2f", Values::value(paid, "price")));
        QVERIFY(header(0)->findChild<QPushButton *>("priceButton")->icon().isNull());
        QCOMPARE(rowText(0, 0, "name"), Values::text(paidItem, "name"));
        QCOMPARE(rowText(0, 0, "city"), QStringLiteral("观看城市 : 北京市"));
        QCOMPARE(rowText(0, 0, "tv"), QStringLiteral("观看客厅 : 客厅"));
        QCOMPARE(rowText(0, 0, "date"), QStringLiteral("观看时间 : %1 %2").arg(FixedNow::day(1),
                                                                           Values::text(paidItem, "castnum")));
        QCOMPARE(rowText(0, 0, "showTv"), QStringLiteral("观看频道 : ") + Values::text(paidItem, "channelNumber"));
        QCOMPARE(rowText(0, 0, "showTvName"), QStringLiteral("频道名称 : ") + Values::text(paidItem, "channel"));
        QCOMPARE(rowText(0, 0, "price"), money("点播费用 : %.2f元", Values::value(paidItem, "odprice")));
        QCOMPARE(rowText(0, 0, "eprice"), QStringLiteral("优惠价格 : 5.00元"));
        QCOMPARE(rowText(0, 0, "pprice"), money("实际支付 : %.2f元", Values::value(paid, "payPrice")));
        QVERIFY(rowShows(0, 0, "eprice") && rowShows(0, 0, "pprice"));
        QCOMPARE(orders->tableViewOne->rectForRowAtIndexPath({0, 0}).height(), 200);
        WidgetTest::saveScreenshot(window.get(), "orders-paid");

        // The unpaid list: a price to tap, no coupon, the shorter row.
        QTest::mouseClick(orders->unpaidButton, Qt::LeftButton);
        const QVariant unpaid = orders->mArrayDataTwo.first();
        const QVariant unpaidItem = Values::value(unpaid, "orderDetails").toList().first();
        QCOMPARE(orders->tableViewOne->tag(), int(OrderController::kUnpaidList));
        QVERIFY(orders->sccessLabel->isHidden());
        QVERIFY(!orders->noPayLabel->isHidden());
        QCOMPARE(headerText(0, "_label1"), QStringLiteral("订单号 : ") + Values::text(unpaid, "ordernum"));
        QCOMPARE(headerText(0, "priceButton"), money("¥%.2f", Values::value(unpaid, "price")));
        QVERIFY(!header(0)->findChild<QPushButton *>("priceButton")->icon().isNull());
        QCOMPARE(rowText(0, 0, "name"), Values::text(unpaidItem, "name"));
        QCOMPARE(rowText(0, 0, "tv"), QStringLiteral("观看客厅 : 客厅"));
        QCOMPARE(rowText(0, 0, "date"), QStringLiteral("观看时间 : %1 %2").arg(FixedNow::day(2),
                                                                           Values::text(unpaidItem, "castnum")));
        QCOMPARE(rowText(0, 0, "preferentialPrice"), QStringLiteral("优惠价格 : 0.00元"));
        QCOMPARE(rowText(0, 0, "payPrice"), money("实际支付 : %.2f元", Values::value(unpaid, "price")));
        QCOMPARE(orders->tableViewOne->rectForRowAtIndexPath({0, 0}).height(), 158);
        WidgetTest::saveScreenshot(window.get(), "orders-unpaid");

        // Which list is shown survives the next appearance, which fetches both again.
        reappear();
        QTRY_COMPARE(env.server.actions().count(kListAction), 4);
        waitForBothLists();
        QCOMPARE(orders->tableViewOne->tag(), int(OrderController::kUnpaidList));
        QTest::mouseClick(orders->paidButton, Qt::LeftButton);
        QCOMPARE(orders->tableViewOne->tag(), int(OrderController::kPaidList));
        QCOMPARE(headerText(0, "_label1"), QStringLiteral("订单号 : ") + Values::text(paid, "ordernum"));
    }

    void payingAnUnpaidOrder()
    {
        logIn();
        open();
        waitForBothLists();

        // The paid list's price pays nothing.
        STEP(WidgetTest::tap(header(0)->findChild<QPushButton *>("priceButton")));
        QCOMPARE(paymentCalls, 0);

        QTest::mouseClick(orders->unpaidButton, Qt::LeftButton);
        const QVariant unpaid = orders->mArrayDataTwo.first();
        const QVariantList items = Values::value(unpaid, "orderDetails").toList();
        STEP(WidgetTest::tap(header(0)->findChild<QPushButton *>("priceButton")));

        QCOMPARE(paymentCalls, 1);
        QVERIFY(opened.isOrder);
        QVERIFY(!opened.isShopCar);
        QVERIFY(!opened.model);
        QCOMPARE(opened.orderId, Values::text(unpaid, "orderid"));
        QCOMPARE(opened.orderNum, Values::text(unpaid, "ordernum"));
        QCOMPARE(handedAmount(), money("%.2f", Values::value(unpaid, "payPrice")));
        QVERIFY(app->isOrderBuy);

        QCOMPARE(app->arrayOrders.size(), items.size());
        const QVariant item = items.first();
        const CommandModel &model = *app->arrayOrders.first();
        QCOMPARE(model.command1, Values::text(item, "programeid"));
        QCOMPARE(model.command2, Values::text(item, "castdate"));
        QCOMPARE(model.command3, Values::text(item, "castnum"));
        QCOMPARE(model.command4, QStringLiteral("1"));
        QCOMPARE(model.command5, Values::text(item, "price"));
        QCOMPARE(model.command8, Values::text(item, "channel"));
        QCOMPARE(model.command9, Values::text(item, "name"));
        QCOMPARE(model.command10, Values::text(item, "orderdetailid"));
        QCOMPARE(model.command11, QStringLiteral("1"));
        QCOMPARE(model.imageUrlText(), Values::text(item, "movieImgUrl"));

        QTRY_COMPARE(nav->topViewController()->objectName(), QStringLiteral("paymentRecorder"));
        QVERIFY(nav->topViewController()->hidesBottomBarWhenPushed());

        // A second payment of the order hands its items afresh, not twice.
        nav->popViewController(false);
        QTRY_COMPARE(nav->topViewController(), orders.data());
        waitForBothLists();
        STEP(WidgetTest::tap(header(0)->findChild<QPushButton *>("priceButton")));
        QCOMPARE(paymentCalls, 2);
        QCOMPARE(app->arrayOrders.size(), items.size());
    }

    void priceHandedToPayment_data()
    {
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("handed");   // empty: the payment screen does not open
        QTest::addColumn<QVariant>("evcnPrice");
        QTest::addColumn<QVariant>("payPrice");
        const QVariant null = QVariant::fromValue(nullptr);
        QTest::newRow("number") << QVariant(20) << "¥20.00" << "20.00" << null << null;
        QTest::newRow("fraction") << QVariant(19.9) << "¥19.90" << "19.90" << null << null;
        QTest::newRow("numeric text") << QVariant("15.5") << "¥15.50" << "15.50" << null << null;
        QTest::newRow("zero") << QVariant(0) << "¥0.00" << "0.00" << null << null;
        QTest::newRow("null") << null << "¥0.00" << "" << null << null;
        QTest::newRow("missing") << QVariant() << "¥0.00" << "" << null << null;
        QTest::newRow("no number") << QVariant("abc") << "¥0.00" << "" << null << null;
        // A coupon already on the order: what is due, not the total.
        QTest::newRow("coupon on it: payPrice") << QVariant(5) << "¥5.00" << "3.00" << QVariant(2) << QVariant(3);
        QTest::newRow("coupon on it, no payPrice") << QVariant(5) << "¥5.00" << "3.00" << QVariant(2) << null;
    }

    void priceHandedToPayment()
    {
        QFETCH(QVariant, price);
        QFETCH(QString, shown);
        QFETCH(QString, handed);
        QFETCH(QVariant, evcnPrice);
        QFETCH(QVariant, payPrice);
        open();
        QTest::mouseClick(orders->unpaidButton, Qt::LeftButton);
        orders->requestUserCallBack(unpaidAnswer(price, evcnPrice, payPrice), OrderController::kUnpaidOrders);

        QCOMPARE(orders->tableViewOne->numberOfSections(), 2);
        QCOMPARE(headerText(0, "priceButton"), shown);
        QCOMPARE(rowText(0, 0, "preferentialPrice"), money("优惠价格 : %.2f元", evcnPrice));
        QCOMPARE(rowText(0, 0, "payPrice"), money("实际支付 : %.2f元", payPrice));
        // An order without showings has neither header nor rows.
        QCOMPARE(orders->tableViewOne->numberOfRowsInSection(1), 0);
        QCOMPARE(orders->tableViewOne->rectForHeaderInSection(1).height(), 0);
        QVERIFY(!header(1));

        auto earlier = QSharedPointer<CommandModel>::create();
        app->arrayOrders = {earlier};
        STEP(WidgetTest::tap(header(0)->findChild<QPushButton *>("priceButton")));
        if (handed.isEmpty()) {
            QCOMPARE(paymentCalls, 0);
            QCOMPARE(toasts().size(), 1);
            QCOMPARE(toasts().first()->labelText(), OrderController::cannotPayText());
            QCOMPARE(app->arrayOrders.size(), 1);
            QCOMPARE(app->arrayOrders.first(), earlier);
            QVERIFY(!app->isOrderBuy);
        } else {
            QCOMPARE(paymentCalls, 1);
            QCOMPARE(handedAmount(), handed);
            QCOMPARE(opened.orderId, QStringLiteral("9"));
            QCOMPARE(opened.orderNum, QStringLiteral("N9"));
            // The server takes one coupon an order: one that has it is offered no coupon entry.
            QCOMPARE(opened.carriesCoupon, evcnPrice.toDouble() > 0);
            QCOMPARE(app->arrayOrders.size(), 1);
            QCOMPARE(app->arrayOrders.first()->command10, QStringLiteral("31"));
        }
    }

    void paidRowsWithAndWithoutDiscount_data()
    {
        QTest::addColumn<QVariant>("evcnPrice");
        QTest::addColumn<QVariant>("payPrice");
        QTest::addColumn<bool>("tall");
        const QVariant null = QVariant::fromValue(nullptr);
        QTest::newRow("no discount, nothing paid") << QVariant(0) << QVariant(0) << false;
        QTest::newRow("null amounts") << null << null << false;
        QTest::newRow("zero texts") << QVariant("0.00") << QVariant("0") << false;
        QTest::newRow("discount") << QVariant(5) << QVariant(15) << true;
        QTest::newRow("paid in full") << QVariant(0) << QVariant("20") << true;
    }

    void paidRowsWithAndWithoutDiscount()
    {
        QFETCH(QVariant, evcnPrice);
        QFETCH(QVariant, payPrice);
        QFETCH(bool, tall);
        open();
        const QVariantMap item{{"name", "样片"}, {"odprice", 20}};
        const QVariantMap order{{"orderid", 1}, {"ordernum", "N1"}, {"price", 20}, {"evcnPrice", evcnPrice},
                                {"payPrice", payPrice}, {"orderDetails", QVariantList{item, item}}};
        orders->requestUserCallBack(QVariantList{QVariantMap{{"errCode", 0}, {"orders", QVariantList{order}}}},
                                    OrderController::kPaidOrders);
        QCOMPARE(orders->tableViewOne->numberOfRowsInSection(0), 2);
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(orders->tableViewOne->rectForRowAtIndexPath({0, row}).height(), tall ? 200 : 158);
            QCOMPARE(rowShows(0, row, "eprice"), tall);
            QCOMPARE(rowShows(0, row, "pprice"), tall);
            QCOMPARE(orders->tableViewOne->cellForRowAtIndexPath({0, row})->findChild<QWidget *>("_line")->y(), tall ? 199 : 157);
        }
        if (tall)
            QCOMPARE(rowText(0, 1, "pprice"), QStringLiteral("实际支付 : %1元").arg(money("%.2f", payPrice)));
    }

    void loggedOut_data()
    {
        QTest::addColumn<bool>("storedLogin");
        QTest::newRow("nothing stored") << false;
        QTest::newRow("stored login, not logged in") << true;
    }

    void loggedOut()
    {
        QFETCH(bool, storedLogin);
        if (storedLogin)
            AccountModel::storeLogin(kPhone, kPassword);
        open();
        orders->mArrayDataOne = {QVariantMap{{"orderDetails", QVariantList{QVariantMap{}}}}};
        orders->TiShiLable->hide();
        reappear();

        // Logged out with a stored login, the paid list stays on show, so no notice lies over it.
        QCOMPARE(orders->TiShiLable->isHidden(), storedLogin);
        if (storedLogin) {
            // Logged out with a stored login: the lists stay, nothing is asked, no word.
            QVERIFY(!orders->_baseProgRessHUD);
            QCOMPARE(orders->mArrayDataOne.size(), 1);
        } else {
            QVERIFY(orders->_baseProgRessHUD);
            QCOMPARE(orders->_baseProgRessHUD->labelText(), QStringLiteral("请登录..."));
            QVERIFY(orders->mArrayDataOne.isEmpty());
            QCOMPARE(orders->tableViewOne->numberOfSections(), 0);
            WidgetTest::saveScreenshot(window.get(), "orders-logged-out");
            QTRY_VERIFY_WITH_TIMEOUT(!orders->_baseProgRessHUD, 4000);
        }
        QVERIFY(env.settle());
        QCOMPARE(env.server.actions().count(kListAction), 0);

        // The list buttons still switch, without fetching.
        QTest::mouseClick(orders->unpaidButton, Qt::LeftButton);
        QCOMPARE(orders->tableViewOne->tag(), int(OrderController::kUnpaidList));
        QVERIFY(!orders->noPayLabel->isHidden());
        QVERIFY(!orders->TiShiLable->isHidden());
    }

    void accountButton_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("userCentre");
        QTest::addColumn<QString>("opens");   // empty: nothing opens
        QTest::newRow("no stored name") << "none" << true << "loginRecorder";
        QTest::newRow("stored name, not logged in") << "stored" << true << "loginRecorder";
        QTest::newRow("logged in") << "logged in" << true << "centreRecorder";
        QTest::newRow("logged in, no stored name") << "logged in, no name" << true << "centreRecorder";
        QTest::newRow("logged in, no user centre yet") << "logged in" << false << "";
        QTest::newRow("logged in, the orders on their way") << "logged in, waiting" << true << "centreRecorder";
    }

    // The user centre opens for a logged-in user with an account record, whatever is stored;
    // anyone else gets the login screen.
    void accountButton()
    {
        QFETCH(QString, account);
        QFETCH(bool, userCentre);
        QFETCH(QString, opens);
        const auto recorder = [](const char *name) {
            return [name]() -> ViewController * {
                auto *screen = new ViewController;
                screen->setObjectName(QLatin1String(name));
                return screen;
            };
        };
        ScreenRegistry::shared().loginScreen = recorder("loginRecorder");
        if (userCentre)
            ScreenRegistry::shared().userCentre = recorder("centreRecorder");
        if (account == "stored")
            UserDefaults::standardUserDefaults().setObject(kPhone, QStringLiteral("username"));
        if (account.startsWith("logged in"))
            logIn();
        if (account == "logged in, no name")   // as after a binding to an account without a nickname
            UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("username"));
        if (account == "logged in, waiting")
            QVERIFY(env.server.injectFault(kListAction, "delay", 3000, 2));
        open();
        if (account == "logged in, waiting")   // the title bar stays usable under "请稍候"
            QTRY_VERIFY(orders->_baseProgRessHUD && orders->_baseProgRessHUD->isShowing());
        STEP(WidgetTest::tap(orders->loginButton));
        if (opens.isEmpty()) {
            QCOMPARE(nav->viewControllers().size(), 1);
        } else {
            QTRY_COMPARE(nav->topViewController()->objectName(), opens);
            QVERIFY(nav->topViewController()->hidesBottomBarWhenPushed());
        }
    }

    void faultsKeepTheListsAndTellWhy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("HTTP 500") << "http500" << OrderController::loadFailedText();
        QTest::newRow("not JSON") << "nonjson" << OrderController::loadFailedText();
        QTest::newRow("dropped") << "drop" << OrderController::networkFailedText();
        QTest::newRow("time-out") << "delay" << OrderController::networkFailedText();
    }

    void faultsKeepTheListsAndTellWhy()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        logIn();
        open();
        waitForBothLists();

        if (kind == "delay")
            NetworkHelper::timeOutMs = 300;
        QVERIFY(env.server.injectFault(kListAction, kind, 1500));
        reappear();
        QVERIFY(orders->_baseProgRessHUD);
        QTRY_VERIFY_WITH_TIMEOUT(!orders->_baseProgRessHUD, 5000);
        // Said once, by the page: no toast lies over its notice.
        QTRY_COMPARE(orders->TiShiLable->text(), message);
        // Nothing is taken for "no orders": both lists stay as they were.
        QVERIFY(env.settle());
        QVERIFY(toasts().isEmpty());
        QCOMPARE(orders->mArrayDataOne.size(), 1);
        QCOMPARE(orders->mArrayDataTwo.size(), 1);
        QCOMPARE(orders->tableViewOne->numberOfSections(), 1);
        // The page says the list failed, in a strip over the orders it still shows.
        QVERIFY(!orders->TiShiLable->isHidden());
        QCOMPARE(orders->TiShiLable->text(), message);
        QVERIFY(orders->TiShiLable->geometry().bottom() < orders->tableViewOne->geometry().top());
        WidgetTest::saveScreenshot(window.get(), "orders-failed-over-orders");

        // The tab is usable: once the server answers again, the next appearance fetches both.
        NetworkHelper::timeOutMs = 30000;
        QVERIFY(env.server.clearFaults());
        env.server.clearRequests();
        reappear();
        QTRY_COMPARE(env.server.actions().count(kListAction), 2);
        waitForBothLists();
        QVERIFY(orders->TiShiLable->isHidden());
        QTest::mouseClick(orders->unpaidButton, Qt::LeftButton);
        QCOMPARE(orders->tableViewOne->numberOfSections(), 1);
    }

    // Lists that failed on the first fetch leave no blank page: it says they failed until they
    // are asked for again.
    void failedListsSaySoUntilAskedAgain()
    {
        logIn();
        NetworkHelper::timeOutMs = 300;
        QVERIFY(env.server.injectFault(kListAction, "drop"));
        open();
        for (QPushButton *list : {orders->unpaidButton, orders->paidButton}) {
            QTest::mouseClick(list, Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(orders->TiShiLable->text(), OrderController::networkFailedText(), 10000);
            QVERIFY(!orders->TiShiLable->isHidden());
            QVERIFY(orders->mArrayDataOne.isEmpty() && orders->mArrayDataTwo.isEmpty());
        }
        WidgetTest::saveScreenshot(window.get(), "orders-failed");

        NetworkHelper::timeOutMs = 30000;
        QVERIFY(env.server.clearFaults());
        reappear();
        QVERIFY(orders->TiShiLable->isHidden());   // asked again: nothing said until the answers
        waitForBothLists();
        QVERIFY(orders->TiShiLable->isHidden());
    }

    void noticeFollowsTheListOnScreen_data()
    {
        QTest::addColumn<bool>("paidHasOrders");
        QTest::addColumn<bool>("unpaidAnswersLast");
        QTest::newRow("paid orders, no unpaid, paid answered last") << true << false;
        QTest::newRow("paid orders, no unpaid, unpaid answered last") << true << true;
        QTest::newRow("no paid, unpaid orders, paid answered last") << false << false;
        QTest::newRow("no paid, unpaid orders, unpaid answered last") << false << true;
    }

    // "暂无订单" shows exactly when the list on screen is empty, whichever answer came last.
    void noticeFollowsTheListOnScreen()
    {
        QFETCH(bool, paidHasOrders);
        QFETCH(bool, unpaidAnswersLast);
        logIn();
        open();
        waitForBothLists();
        const QVariantMap order{{"orderid", 1}, {"ordernum", "N1"}, {"price", 20},
                                {"orderDetails", QVariantList{QVariantMap{{"name", "样片"}}}}};
        const auto answer = [&order](bool withOrders) {
            return QVariant(QVariantList{QVariantMap{{"errCode", 0}, {"orders", withOrders ? QVariantList{order} : QVariantList{}}}});
        };
        const QVariant paid = answer(paidHasOrders), unpaid = answer(!paidHasOrders);
        if (unpaidAnswersLast) {
            orders->requestUserCallBack(paid, OrderController::kPaidOrders);
            orders->requestUserCallBack(unpaid, OrderController::kUnpaidOrders);
        } else {
            orders->requestUserCallBack(unpaid, OrderController::kUnpaidOrders);
            orders->requestUserCallBack(paid, OrderController::kPaidOrders);
        }
        QCOMPARE(orders->TiShiLable->isHidden(), paidHasOrders);
        QTest::mouseClick(orders->unpaidButton, Qt::LeftButton);
        QCOMPARE(orders->TiShiLable->isHidden(), !paidHasOrders);
        if (paidHasOrders)
            QCOMPARE(orders->TiShiLable->text(), QStringLiteral("暂无订单"));
        QTest::mouseClick(orders->paidButton, Qt::LeftButton);
        QCOMPARE(orders->TiShiLable->isHidden(), paidHasOrders);
    }

    void shownAsTheThirdTab()
    {
        logIn();
        AppEnvironment::laterLaunch();
        window = WidgetTest::phoneWindow();
        auto *root = AppEnvironment::launchShell(window.get());
        QTRY_COMPARE(root->viewControllers().size(), 4);

        auto *tab = qobject_cast<NavigationController *>(root->viewControllers().at(2));
        QVERIFY(tab);
        QCOMPARE(tab->tabBarItem()->title(), QStringLiteral("订单"));
        orders = qobject_cast<OrderController *>(tab->topViewController());
        QVERIFY(orders);

        QTest::mouseClick(root->tabBar()->buttonAt(2), Qt::LeftButton);
        QCOMPARE(root->selectedIndex(), 2);
        waitForBothLists();
        QTRY_COMPARE(ImageLoader::shared().pendingDownloads(), 0);   // the posters
        WidgetTest::saveScreenshot(window.get(), "orders-tab");
    }
};

QTEST_MAIN(TestOrders)
#include "tst_orders.moc"
