/*
 * Drives the cart tab of the tab shell through its widgets, over rows written to the cart file
 * beforehand, and checks what the shared ShopCar, the store and the labels show. Each test starts
 * from init(), which resets the environment and logs in the user with id 1. openCart() then builds
 * a phone-sized window, launches the shell and selects tab 1, and cleanup() destroys that window
 * and clears the screen factories in ScreenRegistry. Rows are ticked by tapping cells, and the
 * selection is read back from ShopCar::shared().arrayShopCarSelect() through command3, which
 * showing() fills with the start time. Buying, the order and payment notifications, and a reload
 * by a second controller are checked against that same shared selection.
 */
#include "screens/app/AppDelegate.h"
#include "screens/app/RootViewController.h"
#include "screens/app/ScreenRegistry.h"
#include "core/cart/ShopCar.h"
#include "core/cart/ShopCarStore.h"
#include "core/cart/PaymentOpening.h"
#include "screens/cart/ShopCarCell.h"
#include "screens/cart/ShopCarController.h"
#include "common/AppEnvironment.h"
#include "common/FixedNow.h"
#include "common/WidgetTest.h"
#include "Platform/ui/AlertView.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/core/NotificationCenter.h"

#include <QLabel>
#include <QPushButton>

namespace {

// kUser goes into the login record built in init(); kKey is what showing() writes as each row's
// userName and what the stored rows are loaded back by in deleteAsksFirst.
const QString kUser = AppEnvironment::kDemoUser;
const QString kKey = AppEnvironment::kDemoCartKey;   // the rows of user 1

// A cart row of user 1: a showing of movie 5 at the time, tomorrow unless a date is given.
CommandModel showing(const QString &time, const QString &price, const QString &date = {})
{
    // Every field except date, time and price is fixed, so rows of one test differ only by those
    // and by command10, which is derived from the time: "10:00" gives "7" + "10" = "710".
    CommandModel m;
    m.userName = kKey;
    m.command9 = QStringLiteral("星河奇遇");
    m.command5 = price;
    m.command11 = QStringLiteral("1");
    m.command1 = QStringLiteral("5");
    // An empty date means FixedNow::day(1); paymentResultDropsPastShowings passes
    // FixedNow::day(-1) to get a row that the payment result drops.
    m.command2 = date.isEmpty() ? FixedNow::day(1) : date;
    m.command3 = time;
    m.command4 = QStringLiteral("1");
    m.command8 = QStringLiteral("院线一台");
    m.setImageUrlText(QStringLiteral("http://127.0.0.1:1/pics/poster_5.png"));
    m.command10 = QStringLiteral("7") + time.left(2);
    m.hotImgTag = QStringLiteral("2");
    return m;
}

} // namespace

// The cart tab in the tab shell, over rows of the cart file. It sends no request.
class TestShopCar : public QObject
{
    Q_OBJECT

    AppEnvironment env;
    // The delegate whose userModel and isUserLogin each test sets to decide whose cart is shown.
    AppDelegate *app = AppDelegate::getAppDelegate();

    // window owns the widget tree; root and cart are QPointers, so they turn null instead of
    // dangling when cleanup() resets window.
    std::unique_ptr<QWidget> window;
    QPointer<RootViewController> root;
    QPointer<ShopCarController> cart;

    void addRows(const QList<CommandModel> &rows)
    {
        // The table is created only when missing, so a second addRows in the same test
        // (selectionFollowsAReloadedCart) appends to the rows already stored.
        ShopCarStore store;
        QVERIFY(store.open());
        if (!store.tableExists())
            QVERIFY(store.createTable());
        for (const CommandModel &row : rows)
            QVERIFY(store.insert(row));
    }

    // The shell straight to its tabs, then the cart tab.
    void openCart()
    {
        AppEnvironment::laterLaunch();
        window = WidgetTest::phoneWindow();
        root = AppEnvironment::launchShell(window.get());
        // The shell must reach four view controllers before tab 1 is looked up; QTRY_COMPARE polls
        // until then or fails on timeout.
        QTRY_COMPARE(root->viewControllers().size(), 4);
        // topOfTab fetches the ShopCarController on top of tab 1; selecting the tab afterwards is
        // what puts it on screen, which the visibility check requires.
        cart = WidgetTest::topOfTab<ShopCarController>(root, 1);
        QVERIFY(cart);
        root->setSelectedIndex(1);
        QVERIFY(cart->isVisible());
    }

    void tapRow(int row)
    {
        QWidget *cell = cart->_tableView->cellForRowAtIndexPath(IndexPath(0, row));
        // A row that is not laid out gives a null cell, which fails the test here instead of
        // crashing inside tap().
        QVERIFY(cell);
        WidgetTest::tap(cell, cell->rect().center() + QPoint(60, 0));
    }

    // Lists the command3 time of each ticked row in arrayShopCarSelect order, so comparisons check
    // tick order as well as membership.
    QStringList tickedTimes()
    {
        QStringList times;
        for (const auto &item : std::as_const(ShopCar::shared().arrayShopCarSelect()))
            times << item->command3;
        return times;
    }

    // The whole text of the total label, including its leading space and currency sign.
    QString total() { return cart->_labelAllPrice->text(); }

private slots:
    void initTestCase() { QVERIFY(env.start()); }

    void init()
    {
        env.reset();
        // The record carries userId 1, an empty card list and kUser as its name; tests that need
        // nobody logged in clear it afterwards.
        app->userModel = {{QStringLiteral("user"), QVariantMap{{QStringLiteral("userId"), 1}, {QStringLiteral("userName"), kUser}}},
                          {QStringLiteral("cards"), QVariantList()}};
        app->isUserLogin = true;
    }

    void cleanup()
    {
        // Destroying the window deletes the controllers, which nulls root and cart.
        window.reset();
        // The factories set in buy() capture that test's locals by reference; clearing them keeps
        // a later test from calling into a finished stack frame.
        ScreenRegistry::shared().paymentScreen = nullptr;
        ScreenRegistry::shared().loginScreen = nullptr;
    }

    void emptyCart()
    {
        openCart();
        QVERIFY(cart->TiShiLabel->isVisible());
        QVERIFY(cart->TiShiImg->isVisible());
        QVERIFY(!cart->allCountView->isVisible());
        QCOMPARE(cart->_tableView->numberOfRowsInSection(0), 0);
        WidgetTest::saveScreenshot(window.get(), "cart-empty");
    }

    // Logged out the cart tab is empty; after a login elsewhere it shows the user's rows as soon
    // as it comes on screen again.
    void showsTheRowsOfWhoeverLoggedIn()
    {
        // Clearing the record leaves the cart without a user, so the two rows stored under kKey do
        // not show.
        app->userModel.clear();
        app->isUserLogin = false;
        addRows({showing("10:00", "12"), showing("19:30", "20")});
        openCart();
        QCOMPARE(cart->_tableView->numberOfRowsInSection(0), 0);
        // Leaving the tab and coming back is the only trigger for the reload; nothing is called on
        // cart in between.
        root->setSelectedIndex(0);

        app->userModel = {{QStringLiteral("user"), QVariantMap{{QStringLiteral("userId"), 1}, {QStringLiteral("userName"), kUser}}}};
        app->isUserLogin = true;
        root->setSelectedIndex(1);
        // Both stored rows now appear and allCountView replaces the empty-cart hint.
        QCOMPARE(cart->_tableView->numberOfRowsInSection(0), 2);
        QVERIFY(cart->allCountView->isVisible());
        QVERIFY(!cart->TiShiLabel->isVisible());
    }

    void ticksSelectAllAndTotal()
    {
        // Prices give distinct totals: 12.5 + 30 = 42.50, and adding 7.25 gives 49.75.
        addRows({showing("10:00", "12.5"), showing("14:30", "30"), showing("19:30", "7.25")});
        openCart();
        QVERIFY(!cart->TiShiLabel->isVisible());
        QVERIFY(cart->allCountView->isVisible());
        QCOMPARE(cart->_tableView->numberOfRowsInSection(0), 3);
        QCOMPARE(cart->_tableView->rectForRowAtIndexPath(IndexPath(0, 0)).height(), 120);
        QCOMPARE(cart->_tableView->rectForRowAtIndexPath(IndexPath(0, 1)).height(), 120);
        // The last row is expected to be taller (165) than the others (120).
        QCOMPARE(cart->_tableView->rectForRowAtIndexPath(IndexPath(0, 2)).height(), 165);
        // Nothing is ticked yet, so the total starts at 0.00 and delete is disabled.
        QCOMPARE(total(), QStringLiteral(" 合计：￥0.00"));
        QVERIFY(!cart->deleteShopCar->isEnabled());

        auto *cell = qobject_cast<ShopCarCell *>(cart->_tableView->cellForRowAtIndexPath(IndexPath(0, 0)));
        QVERIFY(cell);
        QCOMPARE(cell->cellRtTitle->text(), QStringLiteral("星河奇遇"));
        QCOMPARE(cell->cellRtDate->text(), QStringLiteral("观看频道 : 院线一台"));
        // Only the ending, two spaces and the start time, is pinned down; the text before it is
        // not checked.
        QVERIFY(cell->cellRtDescTV->text().endsWith(QStringLiteral("  10:00")));
        // The stored price "12.5" is shown with two decimals as ¥12.50.
        QCOMPARE(cell->cellRtPrice->text(), QStringLiteral("¥12.50"));

        // Rows ticked one by one; the last one turns select-all on.
        tapRow(0);
        // Ticking rows 0 and 1 gives 12.50 + 30 = 42.50 and enables delete, but select-all stays
        // off because row 2 is unticked.
        tapRow(1);
        QCOMPARE(tickedTimes(), (QStringList{"10:00", "14:30"}));
        QCOMPARE(total(), QStringLiteral(" 合计：￥42.50"));
        QVERIFY(cart->deleteShopCar->isEnabled());
        QVERIFY(!cart->isAllSelected());
        // The cell's check button carries the ticked state as the dynamic property "ticked".
        QVERIFY(qobject_cast<ShopCarCell *>(cart->_tableView->cellForRowAtIndexPath(IndexPath(0, 1)))
                    ->cellBtnCheck->property("ticked").toBool());
        WidgetTest::saveScreenshot(window.get(), "cart-ticked");
        // Ticking the last unticked row switches select-all on by itself and raises the total to
        // 49.75.
        tapRow(2);
        QVERIFY(cart->isAllSelected());
        QCOMPARE(tickedTimes(), (QStringList{"10:00", "14:30", "19:30"}));
        QCOMPARE(total(), QStringLiteral(" 合计：￥49.75"));
        // Unticking one turns it off again.
        tapRow(1);
        // Row 1 (14:30) leaves the selection; the other two keep their order.
        QVERIFY(!cart->isAllSelected());
        QCOMPARE(tickedTimes(), (QStringList{"10:00", "19:30"}));

        // Select-all on ticks every row in list order; off unticks them all.
        QTest::mouseClick(cart->btnClickAll, Qt::LeftButton);
        // From a partial selection one click ticks all three and rebuilds the selection in list
        // order, not tick order.
        QVERIFY(cart->isAllSelected());
        QCOMPARE(tickedTimes(), (QStringList{"10:00", "14:30", "19:30"}));
        // A second click empties the selection, disables delete and resets the total.
        QTest::mouseClick(cart->btnClickAll, Qt::LeftButton);
        QVERIFY(!cart->isAllSelected());
        QVERIFY(ShopCar::shared().arrayShopCarSelect().isEmpty());
        QVERIFY(!cart->deleteShopCar->isEnabled());
        QCOMPARE(total(), QStringLiteral(" 合计：￥0.00"));
    }

    void deleteAsksFirst_data()
    {
        // button is the index of the alert button to press; left lists the start times expected to
        // remain.
        QTest::addColumn<int>("button");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("确定 deletes the ticked rows") << 0 << QStringList{"14:30"};
        QTest::newRow("取消 keeps them") << 1 << QStringList{"10:00", "14:30", "19:30"};
    }

    void deleteAsksFirst()
    {
        QFETCH(int, button);
        QFETCH(QStringList, left);
        addRows({showing("10:00", "12.5"), showing("14:30", "30"), showing("19:30", "7.25")});
        openCart();
        // Rows 0 and 2 (10:00 and 19:30) are ticked, so confirming leaves only 14:30.
        tapRow(0);
        tapRow(2);
        QTest::mouseClick(cart->deleteShopCar, Qt::LeftButton);
        // Exactly one alert must be visible over the cart; its title, message and both button
        // titles are checked before one is pressed.
        const auto alerts = AlertView::visibleAlerts(cart);
        QCOMPARE(alerts.size(), 1);
        AlertView *alert = alerts.first();
        QCOMPARE(alert->title(), QStringLiteral("提示"));
        QCOMPARE(alert->message(), QStringLiteral("确定要删除吗？"));
        QCOMPARE(alert->buttonTitleAtIndex(0), QStringLiteral("确定"));
        QCOMPARE(alert->buttonTitleAtIndex(1), QStringLiteral("取消"));
        QTest::mouseClick(alert->buttonAtIndex(button), Qt::LeftButton);

        // The stored rows are read back by kKey straight from the file, so the check does not rest
        // on the controller's own list.
        ShopCarStore store;
        store.open();
        QStringList stored;
        for (const auto &row : store.load(kKey))
            stored << row->command3;
        QCOMPARE(stored, left);
        QCOMPARE(cart->_tableView->numberOfRowsInSection(0), left.size());
        // Confirming empties the selection and disables delete; cancelling keeps both ticks and
        // leaves delete enabled.
        QCOMPARE(ShopCar::shared().arrayShopCarSelect().isEmpty(), button == 0);
        QCOMPARE(cart->deleteShopCar->isEnabled(), button != 0);
    }

    void deletingEveryRowShowsTheEmptyCart()
    {
        addRows({showing("10:00", "12.5")});
        openCart();
        tapRow(0);
        QTest::mouseClick(cart->deleteShopCar, Qt::LeftButton);
        // Button 0 confirms; with the only row gone the shared list is empty and the empty-cart
        // hint returns.
        AlertView::visibleAlerts(cart).first()->clickButtonAtIndex(0);
        QVERIFY(ShopCar::shared().arrayShopCar().isEmpty());
        QVERIFY(cart->TiShiLabel->isVisible());
        QVERIFY(!cart->allCountView->isVisible());
    }

    void buy_data()
    {
        // loggedIn is applied just before the buy click, ticked lists the rows to tap, and opened
        // is the objectName of the screen expected on top of the navigation stack.
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<QString>("opened");   // "" for none
        QTest::newRow("nothing ticked") << true << QList<int>{} << "";
        QTest::newRow("logged in") << true << QList<int>{0, 1} << "payment";
        QTest::newRow("nobody logged in") << false << QList<int>{0} << "login";
    }

    void buy()
    {
        QFETCH(bool, loggedIn);
        QFETCH(QList<int>, ticked);
        QFETCH(QString, opened);
        QList<PaymentOpening> payments;
        int logins = 0;
        // Both factories record their calls and return a bare ViewController named after the
        // screen, so the test can tell which one was pushed without building the real screens.
        ScreenRegistry::shared().paymentScreen = [&payments](const PaymentOpening &opening) -> ViewController * {
            payments.append(opening);
            auto *screen = new ViewController;
            screen->setObjectName(QStringLiteral("payment"));
            return screen;
        };
        ScreenRegistry::shared().loginScreen = [&logins]() -> ViewController * {
            ++logins;
            auto *screen = new ViewController;
            screen->setObjectName(QStringLiteral("login"));
            return screen;
        };
        addRows({showing("10:00", "12.5"), showing("14:30", "30")});
        openCart();
        for (int row : ticked)
            tapRow(row);
        // The login flag changes only after the cart has loaded, so it is the buy button's own
        // check that sees it.
        app->isUserLogin = loggedIn;
        QTest::mouseClick(cart->btnBuy, Qt::LeftButton);

        NavigationController *nav = cart->navigationController();
        if (opened.isEmpty()) {
            // With no selection the HUD shows the prompt, nothing is pushed (the stack still holds
            // only the cart) and neither factory runs.
            QCOMPARE(cart->_baseProgRessHUD->labelText(), QStringLiteral("请选择商品..."));
            QCOMPARE(nav->viewControllers().size(), 1);
            QVERIFY(payments.isEmpty() && logins == 0);
            return;
        }
        QCOMPARE(nav->topViewController()->objectName(), opened);
        // Pushing either screen hides the tab bar.
        QVERIFY(!root->isTabBarVisible());
        if (opened == "payment") {
            QCOMPARE(payments.size(), 1);
            QVERIFY(payments.first().isShopCar);
            // amountDue is the ticked sum times 100: (12.5 + 30) × 100 = 4250.
            QCOMPARE(payments.first().amountDue, std::optional<qint64>(4250));
            // The opening carries the same items as the selection, and the selection still holds
            // both rows after the push.
            QCOMPARE(payments.first().items, ShopCar::shared().arrayShopCarSelect());
            QCOMPARE(ShopCar::shared().arrayShopCarSelect().size(), 2);
        } else {
            QCOMPARE(logins, 1);
            QVERIFY(payments.isEmpty());
        }
    }

    void orderCreatedRemovesTickedRows_data()
    {
        // value is the creatOrder entry posted; left lists the times expected in memory and, by
        // count, in the file.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("creatsuccess") << "creatsuccess" << QStringList{"14:30"};
        QTest::newRow("another value") << "creatfail" << QStringList{"10:00", "14:30", "19:30"};
    }

    void orderCreatedRemovesTickedRows()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, left);
        addRows({showing("10:00", "12.5"), showing("14:30", "30"), showing("19:30", "7.25")});
        openCart();
        // Rows 2 and then 0 (19:30, 10:00) are ticked; a "creatsuccess" order removes exactly
        // those.
        tapRow(2);
        tapRow(0);
        // Any other value leaves all rows and the selection as they were.
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("creatOrder"),
                                                             QVariantMap{{QStringLiteral("creatOrder"), value}});
        QStringList inMemory;
        for (const auto &row : std::as_const(ShopCar::shared().arrayShopCar()))
            inMemory << row->command3;
        QCOMPARE(inMemory, left);
        ShopCarStore store;
        store.open();
        // The count in the file must match the in-memory list, so the removal reaches the store
        // too.
        QCOMPARE(store.load(kKey).size(), left.size());
        QCOMPARE(ShopCar::shared().arrayShopCarSelect().isEmpty(), value == "creatsuccess");
        QCOMPARE(cart->_tableView->numberOfRowsInSection(0), left.size());
    }

    void paymentResultDropsPastShowings()
    {
        // One row is a showing of FixedNow::day(-1), the other of the default day.
        const QString yesterday = FixedNow::day(-1);
        addRows({showing("10:00", "12.5", yesterday), showing("14:30", "30")});
        openCart();
        tapRow(1);
        // After "paysuccess" the past showing is gone, the ticked 14:30 row stays in the list, and
        // the selection is empty.
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("payresult"),
                                                             QVariantMap{{QStringLiteral("payresult"), QStringLiteral("paysuccess")}});
        QCOMPARE(ShopCar::shared().arrayShopCar().size(), 1);
        QCOMPARE(ShopCar::shared().arrayShopCar().first()->command3, QStringLiteral("14:30"));
        QVERIFY(ShopCar::shared().arrayShopCarSelect().isEmpty());
    }

    void selectionFollowsAReloadedCart()
    {
        // Three rows are stored; 14:30 and then 10:00 are ticked, so the selection order differs
        // from the list order.
        addRows({showing("10:00", "12.5"), showing("14:30", "30"), showing("21:45", "9")});
        openCart();
        tapRow(1);
        tapRow(0);
        // Another screen adds a row and reloads the cart: every row is a new object now.
        root->setSelectedIndex(0);
        // A fourth row goes into the file while the cart tab is off screen.
        addRows({showing("19:30", "7.25")});
        // A second controller loading its view reloads the shared ShopCar from the file, replacing
        // every row object behind the first controller.
        ShopCarController other;
        other.loadViewIfNeeded();
        QCOMPARE(ShopCar::shared().arrayShopCar().size(), 4);
        root->setSelectedIndex(1);

        // Back on the tab, the selection keeps its tick order and each entry is one of the new row
        // objects.
        QCOMPARE(tickedTimes(), (QStringList{"14:30", "10:00"}));
        for (const auto &item : std::as_const(ShopCar::shared().arrayShopCarSelect()))
            QVERIFY(ShopCar::shared().arrayShopCar().contains(item));
        // 12.50 + 30 = 42.50, the same total as before the reload.
        QCOMPARE(total(), QStringLiteral(" 合计：￥42.50"));
        QVERIFY(qobject_cast<ShopCarCell *>(cart->_tableView->cellForRowAtIndexPath(IndexPath(0, 0)))
                    ->cellBtnCheck->property("ticked").toBool());
        // Unticking a row of the new list works on the new objects.
        tapRow(0);
        // Unticking 10:00 leaves 14:30 ticked, so the total drops to 30.00.
        QCOMPARE(tickedTimes(), QStringList{"14:30"});
        QCOMPARE(total(), QStringLiteral(" 合计：￥30.00"));
        WidgetTest::saveScreenshot(window.get(), "cart-tab");
    }
};

QTEST_MAIN(TestShopCar)
#include "tst_shopcar.moc"
