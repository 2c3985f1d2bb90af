#include "core/account/AccountModel.h"
#include "ui/RefreshLogin.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "ui/CommandController.h"
#include "core/cart/ShopCarStore.h"
#include "screens/movies/DetailTableViewCell.h"
#include "core/cart/PaymentOpening.h"
#include "screens/cart/ShopCarController.h"
#include "core/cart/ShopCarSelection.h"
#include "screens/movies/WatchSelectViewController.h"
#include "common/AppEnvironment.h"
#include "common/WidgetTest.h"
#include "core/payment/OrderModel.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/core/UserDefaults.h"

#include <QLabel>
#include <QPushButton>
#include <sqlite3.h>

namespace {

// A plain screen in the place of the movie detail screen.
class Host : public CommandController
{
public:
    Host() { setObjectName(QStringLiteral("host")); }
};

QString hudText(CommandController *screen)
{
    return screen->_baseProgRessHUD ? screen->_baseProgRessHUD->labelText() : QString();
}

} // namespace

// The showing chooser hosted in a plain screen, against the stand-in server, logged in as the
// demo account (cards: 1 "客厅" in 北京市 (1), 2 "卧室" in 广州市 (101)).
class TestWatchSelect : public QObject
{
    Q_OBJECT

    AppEnvironment env;
    AppDelegate *app = AppDelegate::getAppDelegate();
    UserDefaults &defaults = UserDefaults::standardUserDefaults();

    std::unique_ptr<QWidget> window;
    QPointer<NavigationController> nav;
    QPointer<Host> host;
    QPointer<WatchSelectViewController> chooser;

    void logIn()
    {
        AccountModel::storeLogin(AppEnvironment::kDemoPhone, AppEnvironment::kDemoPassword);
        CommandController screen;
        screen.loadViewIfNeeded();
        QVERIFY(RefreshLogin::start(&screen, 300, 400));
        QTRY_VERIFY(app->isUserLogin);
    }

    void setCurrentCity(const QString &id)
    {
        defaults.setObject(QStringLiteral("城市") + id, QStringLiteral("currentCity"));
        defaults.setObject(id, QStringLiteral("currentCityId"));
    }

    // What the detail screen's buy buttons do, in a plain host.
    void open(const QString &programeid, const QString &mode)
    {
        window = WidgetTest::phoneWindow();
        host = new Host;
        nav = WidgetTest::navigationIn(window.get(), host);

        HomePageModel movie;
        movie.programeid = programeid;
        movie.name = QStringLiteral("星河奇遇");
        movie.hotImgTag = QStringLiteral("1");
        chooser = new WatchSelectViewController;
        chooser->view();
        chooser->model = movie;
        chooser->imageUrl = QUrl(env.server.root() + QStringLiteral("pics/poster_") + programeid + QStringLiteral(".png"));
        chooser->moviePrice = QStringLiteral("￥10.00 起");
        chooser->uithis = host;
        chooser->setParent(host);
        chooser->setGeometry(320, 0, 320, chooser->height());
        chooser->show();
        chooser->ensureBtn->setText(mode);
        chooser->slideIn();
        QCOMPARE(chooser->pos(), QPoint(0, 0));
    }

    QPushButton *option(const QString &name)
    {
        for (int section = 1; section <= 3; ++section)
            chooser->tabView->cellForRowAtIndexPath(IndexPath(section, 0));
        return chooser->tabView->findChild<QPushButton *>(name);
    }

    // A tap as a user makes it: after the HUD, which takes the touches while it shows, has gone.
    void tap(const QString &name)
    {
        QTRY_VERIFY(!chooser->_baseProgRessHUD);
        QPushButton *button = option(name);
        QVERIFY2(button, qPrintable(name));
        WidgetTest::tap(button);
    }

    void confirm()
    {
        QTRY_VERIFY(!chooser->_baseProgRessHUD);
        QTest::mouseClick(chooser->ensureBtn, Qt::LeftButton);
    }

    int count(const QString &action) { return int(env.server.actions().count(action)); }

    QJsonObject lastInfo(const QString &action) { return env.server.lastRequestOf(action).value("info").toObject(); }

    // Dates of the current choice, the last date (its showings are all still to come), a showing.
    void chooseShowing(int showing)
    {
        QTRY_VERIFY(!chooser->_arrayDate.isEmpty());
        STEP(tap(QStringLiteral("dateBtn%1").arg(chooser->_arrayDate.size() - 1)));
        QTRY_VERIFY(chooser->_arrayTime.size() > showing);
        STEP(tap(QStringLiteral("timeBtn%1").arg(showing)));
        QTRY_VERIFY(!chooser->price.isEmpty());
    }

    QList<QSharedPointer<CommandModel>> cartRows()
    {
        ShopCarStore store;
        store.open();
        return store.load(AppEnvironment::kDemoUser);
    }

private slots:
    void initTestCase() { QVERIFY(env.start()); }

    void init()
    {
        env.reset();
    }

    void cleanup()
    {
        window.reset();
        ScreenRegistry::shared().paymentScreen = nullptr;
    }

    void twoShowingsIntoTheCart()
    {
        STEP(logIn());
        setCurrentCity("1");
        STEP(open("1", WatchSelectViewController::kAddTitle));
        QTRY_VERIFY(!chooser->_arrayDate.isEmpty());
        QCOMPARE(lastInfo("CastDetailAction_getCastDate")["cityId"].toString(), QStringLiteral("1"));
        QCOMPARE(chooser->selectCardId, QStringLiteral("1"));
        QCOMPARE(app->currCardName, QStringLiteral("客厅"));
        // Option buttons two to a line.
        const int dates = int(chooser->_arrayDate.size());
        QCOMPARE(chooser->tabView->rectForRowAtIndexPath(IndexPath(1, 0)).height(), (dates + 1) / 2 * 45);
        QCOMPARE(option("dateBtn1")->geometry(), QRect(120, 5, 90, 35));
        QCOMPARE(option("cardBtn1")->text(), QStringLiteral("卧室(广州市)"));

        STEP(tap("cardBtn0"));
        QTRY_COMPARE(count("CastDetailAction_getCastDate"), 2);
        STEP(chooseShowing(0));
        const QString firstPrice = chooser->price;
        const QString firstShowing = chooser->timeStr;
        QCOMPARE(option("timeBtn0")->styleSheet().contains("selectBtnGround.png"), true);
        WidgetTest::saveScreenshot(window.get(), "chooser");

        int closed = 0;
        QObject counter;
        NotificationCenter::defaultCenter().addObserver(&counter, "changeNumShopCar", [&](const Notification &) { ++closed; });
        STEP(confirm());
        QCOMPARE(hudText(chooser), QStringLiteral("成功添加到购物车"));
        QCOMPARE(app->arrayShopCar.size(), 1);
        QTRY_COMPARE(chooser->x(), 320);
        QCOMPARE(closed, 1);

        // The sheet keeps its choices: a second showing of the same date.
        chooser->slideIn();
        STEP(tap("timeBtn1"));
        QTRY_VERIFY(!chooser->price.isEmpty());
        const QString secondPrice = chooser->price;
        STEP(confirm());
        QCOMPARE(hudText(chooser), QStringLiteral("成功添加到购物车"));
        QTRY_COMPARE(chooser->x(), 320);
        QCOMPARE(closed, 2);

        const auto rows = cartRows();
        QCOMPARE(rows.size(), 2);
        const CommandModel &first = *rows.first();
        QCOMPARE(first.userName, AppEnvironment::kDemoUser);
        QCOMPARE(first.command9, QStringLiteral("星河奇遇"));
        QCOMPARE(first.command1, QStringLiteral("1"));
        QCOMPARE(first.command3, firstShowing);
        QCOMPARE(first.command4, QStringLiteral("1"));
        QCOMPARE(first.command5, firstPrice);
        QCOMPARE(*first.storedCityId, QStringLiteral("1"));
        QVERIFY(!first.command8.isEmpty());
        QVERIFY(!first.command10.isEmpty());
        QCOMPARE(first.hotImgTag, QStringLiteral("1"));
        QCOMPARE(first.imageUrlText(), chooser->imageUrl.toString());

        // The same showing for the same card again is refused.
        chooser->slideIn();
        STEP(confirm());
        QCOMPARE(WidgetTest::toastTexts(chooser), QStringList{QStringLiteral("您的购物车已有当前场次!")});
        QCOMPARE(cartRows().size(), 2);
        QCOMPARE(chooser->x(), 0);

        // The cart tab lists both with their total.
        auto *cart = new ShopCarController;
        auto *cartNav = new NavigationController(cart, window.get());
        cartNav->setGeometry(0, 0, 320, 519);
        cartNav->show();
        cartNav->raise();
        QCOMPARE(cart->_tableView->numberOfRowsInSection(0), 2);
        QTest::mouseClick(cart->btnClickAll, Qt::LeftButton);
        const qint64 cents = ShopCarSelection::priceCents(firstPrice) + ShopCarSelection::priceCents(secondPrice);
        QCOMPARE(cart->_labelAllPrice->text(), QStringLiteral(" 合计：￥") + OrderModel::yuanText(cents));
    }

    void orderNowHandsOneItem_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::newRow("payment screen registered") << true;
        QTest::newRow("no payment screen") << false;
    }

    void orderNowHandsOneItem()
    {
        QFETCH(bool, registered);
        QList<PaymentOpening> openings;
        if (registered) {
            ScreenRegistry::shared().paymentScreen = [&openings](const PaymentOpening &opening) -> ViewController * {
                openings.append(opening);
                auto *screen = new CommandController;
                screen->setObjectName(QStringLiteral("paymentRecorder"));
                return screen;
            };
        }
        STEP(logIn());
        setCurrentCity("1");
        STEP(open("1", WatchSelectViewController::kOrderTitle));
        STEP(chooseShowing(0));
        STEP(confirm());
        QTRY_COMPARE(chooser->x(), 320);

        QVERIFY(cartRows().isEmpty());
        if (!registered) {
            QCOMPARE(nav->viewControllers().size(), 1);
            return;
        }
        QCOMPARE(openings.size(), 1);
        const PaymentOpening &opening = openings.first();
        QVERIFY(!opening.isShopCar);
        QCOMPARE(opening.strShopPrice, chooser->price);
        QVERIFY(opening.model);
        const CommandModel &item = *opening.model;
        QCOMPARE(item.command1, QStringLiteral("1"));
        QCOMPARE(item.command2, chooser->dateStr);
        QCOMPARE(item.command3, chooser->timeStr);
        QCOMPARE(item.command4, QStringLiteral("1"));
        QCOMPARE(item.command5, chooser->price);
        QCOMPARE(item.command8, chooser->strChannel);
        QCOMPARE(item.command10, chooser->strCastdetailId);
        QCOMPARE(item.command11, QStringLiteral("1"));
        QCOMPARE(item.imageUrl, chooser->imageUrl);
        QCOMPARE(nav->topViewController()->objectName(), QStringLiteral("paymentRecorder"));

        // Back on the host, the chooser appears again: cards and dates anew.
        const int asked = count("CastDetailAction_getCastDate");
        nav->popViewController(false);
        QTRY_COMPARE(count("CastDetailAction_getCastDate"), asked + 1);
    }

    void cardCityChangesTheDates()
    {
        // Movie 2 shows in 广州市 but not in 上海市 (2).
        STEP(logIn());
        setCurrentCity("2");
        STEP(open("2", WatchSelectViewController::kAddTitle));
        QTRY_COMPARE(count("CastDetailAction_getCastDate"), 1);
        QTRY_VERIFY(!chooser->_baseProgRessHUD);
        QVERIFY(chooser->_arrayDate.isEmpty());
        chooser->tabView->cellForRowAtIndexPath(IndexPath(1, 0));
        auto *row = chooser->tabView->findChild<DetailTableViewCell *>();
        QVERIFY(row);
        QCOMPARE(row->textLabel->text(), QStringLiteral("     暂时没有观看日期"));

        STEP(tap("cardBtn1"));
        QCOMPARE(chooser->cityId, QStringLiteral("101"));
        QTRY_VERIFY(!chooser->_arrayDate.isEmpty());
        QCOMPARE(lastInfo("CastDetailAction_getCastDate")["cityId"].toString(), QStringLiteral("101"));
        QCOMPARE(app->currCardName, QStringLiteral("卧室"));
        STEP(chooseShowing(0));
        QCOMPARE(lastInfo("CastDetailAction_getChannelAndCastTime")["cityId"].toString(), QStringLiteral("101"));

        // A touch on the sheet above its table closes it.
        QTRY_VERIFY(!chooser->_baseProgRessHUD);
        QTest::mouseClick(chooser, Qt::LeftButton, {}, QPoint(160, 30));
        QCOMPARE(chooser->x(), 320);
    }

    void lateAnswerDropped_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("another date") << "date";
        QTest::newRow("another showing") << "showing";
        QTest::newRow("another card") << "card";
    }

    void lateAnswerDropped()
    {
        QFETCH(QString, change);
        STEP(logIn());
        setCurrentCity("1");
        STEP(open("1", WatchSelectViewController::kAddTitle));
        QTRY_VERIFY(chooser->_arrayDate.size() >= 2);
        STEP(tap(QStringLiteral("dateBtn%1").arg(chooser->_arrayDate.size() - 1)));
        QTRY_VERIFY(chooser->_arrayTime.size() >= 2);

        // The price of the first showing comes after its HUD has gone (2 s) and the user went on.
        QVERIFY(env.server.injectFault("CastDetailAction_getChannelAndCastTime", "delay", 2800, 1));
        STEP(tap("timeBtn0"));
        QString kept;
        if (change == "date") {
            STEP(tap(QStringLiteral("dateBtn%1").arg(chooser->_arrayDate.size() - 2)));
        } else if (change == "showing") {
            STEP(tap("timeBtn1"));
            QTRY_VERIFY(!chooser->price.isEmpty());
            kept = chooser->strCastdetailId;
        } else {
            STEP(tap("cardBtn1"));
        }
        QTRY_COMPARE(count("CastDetailAction_getChannelAndCastTime"), change == "showing" ? 2 : 1);
        QTest::qWait(1500);   // the late answer has come by now (2.8 s after it was asked)
        if (change == "showing") {
            QCOMPARE(chooser->strCastdetailId, kept);
        } else {
            QVERIFY(chooser->price.isEmpty());
            QVERIFY(chooser->strCastdetailId.isEmpty());
        }
    }

    void noCurrentCityStored()
    {
        STEP(logIn());
        STEP(open("1", WatchSelectViewController::kAddTitle));
        QCOMPARE(WidgetTest::toastTexts(chooser), QStringList{QStringLiteral("请选择您的城市")});
        QCOMPARE(chooser->selectCardId, QStringLiteral("1"));
        QTest::qWait(200);
        QCOMPARE(count("CastDetailAction_getCastDate"), 0);
        STEP(confirm());
        QCOMPARE(hudText(chooser), QStringLiteral("请选择日期..."));

        // The card's city gives the dates.
        STEP(tap("cardBtn0"));
        QTRY_VERIFY(!chooser->_arrayDate.isEmpty());
        QCOMPARE(lastInfo("CastDetailAction_getCastDate")["cityId"].toString(), QStringLiteral("1"));
    }

    void confirmChecksInOrder_data()
    {
        QTest::addColumn<QStringList>("state");   // date, showing, card, price
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << QStringList{"", "", "", ""} << "请选择日期...";
        QTest::newRow("a price alone") << QStringList{"", "", "", "10"} << "请选择日期...";
        QTest::newRow("date") << QStringList{"2026-12-14", "", "1", "10"} << "请选择场次...";
        QTest::newRow("date and showing") << QStringList{"2026-12-14", "10:00", "", "10"} << "请选择客厅...";
        QTest::newRow("no price") << QStringList{"2026-12-14", "10:00", "1", ""} << "暂未获取到价格...";
        // Every choice but no options listed (nothing answered yet).
        QTest::newRow("no options") << QStringList{"2026-12-14", "10:00", "1", "10"} << "请选择观看时间";
    }

    void confirmChecksInOrder()
    {
        QFETCH(QStringList, state);
        QFETCH(QString, text);
        STEP(open("1", WatchSelectViewController::kAddTitle));
        chooser->dateStr = state[0];
        chooser->timeStr = state[1];
        chooser->selectCardId = state[2];
        chooser->price = state[3].isEmpty() ? QString() : state[3];
        STEP(confirm());
        QCOMPARE(hudText(chooser), text);
        QVERIFY(cartRows().isEmpty());
    }

    void answerFaults_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("kind");
        for (const QString action : {"CastDetailAction_getCastDate", "CastDetailAction_getChannelAndCastTime"}) {
            for (const QString kind : {"http500", "nonjson", "drop"})
                QTest::newRow(qPrintable(action.section('_', 1) + " " + kind)) << action << kind;
        }
    }

    void answerFaults()
    {
        QFETCH(QString, action);
        QFETCH(QString, kind);
        STEP(logIn());
        setCurrentCity("1");
        const bool dates = action == "CastDetailAction_getCastDate";
        if (dates)
            QVERIFY(env.server.injectFault(action, kind));
        STEP(open("1", WatchSelectViewController::kAddTitle));
        if (!dates) {
            QTRY_VERIFY(!chooser->_arrayDate.isEmpty());
            QVERIFY(env.server.injectFault(action, kind));
            STEP(tap(QStringLiteral("dateBtn%1").arg(chooser->_arrayDate.size() - 1)));
            QTRY_VERIFY(!chooser->_arrayTime.isEmpty());
            STEP(tap("timeBtn0"));
        }
        // The failure is said, and the HUD goes with it.
        QTRY_VERIFY(!WidgetTest::toastTexts(chooser).isEmpty());
        QTRY_VERIFY(!chooser->_baseProgRessHUD);
        QVERIFY(chooser->price.isEmpty());
        if (dates)
            QVERIFY(chooser->_arrayDate.isEmpty());
        STEP(confirm());
        QVERIFY(cartRows().isEmpty());
    }

    void failedInsertSaysSo()
    {
        // A cart file whose table Movie has other columns: the insert cannot be written.
        {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(ShopCarStore::databasePath().toUtf8().constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "CREATE TABLE Movie(x text)", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        STEP(logIn());
        setCurrentCity("1");
        STEP(open("1", WatchSelectViewController::kAddTitle));
        STEP(chooseShowing(0));
        int closed = 0;
        QObject counter;
        NotificationCenter::defaultCenter().addObserver(&counter, "changeNumShopCar", [&](const Notification &) { ++closed; });
        STEP(confirm());
        QCOMPARE(hudText(chooser), QStringLiteral("添加到购物车失败，请稍后重试"));
        QTest::qWait(700);
        QCOMPARE(chooser->x(), 0);
        QCOMPARE(closed, 0);
        QVERIFY(app->arrayShopCar.isEmpty());
    }
};

QTEST_MAIN(TestWatchSelect)
#include "tst_watchselect.moc"
