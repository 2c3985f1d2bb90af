// The road a new user walks, in the tab shell against one stand-in server: the home tab, a
// movie's detail, the login its buy button asks for, the showing chooser, the cart, the payment
// screen with the Alipay stand-in's own dialog, the result page, and the order on the orders tab.
#include "screens/app/AppDelegate.h"
#include "screens/app/RootViewController.h"
#include "core/base/Values.h"
#include "screens/cart/ShopCarController.h"
#include "screens/movies/WatchSelectViewController.h"
#include "common/AppEnvironment.h"
#include "core/cart/ShopCar.h"
#include "common/WidgetTest.h"
#include "screens/movies/DescViewController.h"
#include "screens/movies/HomePageController.h"
#include "screens/account/LoginViewController.h"
#include "screens/account/MyController.h"
#include "screens/payment/OrderController.h"
#include "screens/payment/PayOkViewController.h"
#include "screens/payment/PaymentViewController.h"
#include "Platform/ui/PullTableView.h"
#include "Platform/core/UserDefaults.h"
#include "ui/widgets/SliderScrollView.h"

#include <QLineEdit>
#include <QPushButton>

class TestPurchaseRoad : public QObject
{
    Q_OBJECT

    AppEnvironment env;
    AppDelegate *app = AppDelegate::getAppDelegate();
    std::unique_ptr<QWidget> window;
    QPointer<RootViewController> root;

    template <typename T> T *top(int index) const { return WidgetTest::topOfTab<T>(root, index); }

    void tapTab(int index)
    {
        auto *button = root->findChild<QAbstractButton *>(QStringLiteral("tabBarButton%1").arg(index));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(root->selectedIndex(), index);
    }

    void tapFirstMovie()
    {
        HomePageController *home = top<HomePageController>(0);
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(!home->_arrayData.isEmpty(), 10000);
        home->scrollView->sliderViewDidIndex(1);   // the catalogue page
        STEP(WidgetTest::tap(home->_homeTableView->cellForRowAtIndexPath({1, 0})));
        QTRY_VERIFY(top<DescViewController>(0));
    }

    // A tap as a user makes it: once the HUD, which takes the touches, has gone.
    void tapOption(WatchSelectViewController *chooser, const QString &name)
    {
        QTRY_VERIFY(!chooser->_baseProgRessHUD);
        for (int section = 1; section <= 3; ++section)
            chooser->tabView->cellForRowAtIndexPath(IndexPath(section, 0));
        auto *button = chooser->tabView->findChild<QPushButton *>(name);
        QVERIFY2(button, qPrintable(name));
        WidgetTest::tap(button);
    }

private slots:
    void initTestCase() { QVERIFY(env.start()); }

    void init()
    {
        env.reset();
    }

    void cleanup() { window.reset(); }

    void buyAShowingFromTheHomeTabToTheOrdersTab()
    {
        // A later launch: no introduction, no splash pages.
        AppEnvironment::laterLaunch();
        // The phone is in Beijing; no city has been chosen yet.
        AppEnvironment::locateAt(QStringLiteral("39.9042,116.4074"));
        window = WidgetTest::phoneWindow();
        root = AppEnvironment::launchShell(window.get());
        QTRY_COMPARE(root->viewControllers().size(), 4);
        UserDefaults &defaults = UserDefaults::standardUserDefaults();

        // The home tab takes the located city over as the current one.
        QTRY_COMPARE_WITH_TIMEOUT(defaults.stringForKey(QStringLiteral("currentCityId")), QStringLiteral("1"), 10000);

        // Home tab, a movie, its buy button: nobody is logged in yet.
        STEP(tapFirstMovie());
        QTest::mouseClick(top<DescViewController>(0)->btnAddShopCar, Qt::LeftButton);
        QTRY_VERIFY(top<LoginViewController>(0));
        LoginViewController *login = top<LoginViewController>(0);
        QTRY_VERIFY(login->isVisible());
        QTest::keyClicks(login->findChild<QLineEdit *>("tfUserText"), AppEnvironment::kDemoPhone);
        QTest::keyClicks(login->findChild<QLineEdit *>("tfUserPass"), AppEnvironment::kDemoPassword);
        QTest::mouseClick(login->findChild<QPushButton *>("btnLogin"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(app->isUserLogin, 10000);
        // The phone login shows the user centre; its back button leads to the home tab, and the
        // user opens the movie again.
        QTRY_VERIFY(top<MyController>(0));
        QTest::mouseClick(top<MyController>(0)->findChild<QPushButton *>(QStringLiteral("btnBack")), Qt::LeftButton);
        QTRY_VERIFY(top<HomePageController>(0));
        STEP(tapFirstMovie());
        QTRY_VERIFY(top<DescViewController>(0));

        // Back on the movie; into the cart: the last date of the current city, its first showing.
        DescViewController *detail = top<DescViewController>(0);
        QTRY_VERIFY(!detail->_baseProgRessHUD);
        QTest::mouseClick(detail->btnAddShopCar, Qt::LeftButton);
        QTRY_VERIFY(detail->findChild<WatchSelectViewController *>());
        WatchSelectViewController *chooser = detail->findChild<WatchSelectViewController *>();
        QTRY_COMPARE(chooser->x(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!chooser->_arrayDate().isEmpty(), 10000);
        STEP(tapOption(chooser, QStringLiteral("dateBtn%1").arg(chooser->_arrayDate().size() - 1)));
        QTRY_VERIFY_WITH_TIMEOUT(!chooser->_arrayTime().isEmpty(), 10000);
        STEP(tapOption(chooser, QStringLiteral("timeBtn0")));
        QTRY_VERIFY_WITH_TIMEOUT(!chooser->price().isEmpty(), 10000);
        WidgetTest::saveScreenshot(window.get(), "road-chooser");
        QTRY_VERIFY(!chooser->_baseProgRessHUD);
        QTest::mouseClick(chooser->ensureBtn, Qt::LeftButton);
        QTRY_COMPARE(chooser->x(), 320);
        QCOMPARE(ShopCar::shared().arrayShopCar().size(), 1);
        const QString castdetail = chooser->strCastdetailId();

        // The cart tab: tick the row, buy.
        STEP(tapTab(1));
        ShopCarController *cart = top<ShopCarController>(1);
        QVERIFY(cart);
        QTRY_COMPARE(cart->_tableView->numberOfRowsInSection(0), 1);
        QTest::mouseClick(cart->btnClickAll, Qt::LeftButton);
        QTest::mouseClick(cart->btnBuy, Qt::LeftButton);
        QTRY_VERIFY(top<PaymentViewController>(1));
        PaymentViewController *payment = top<PaymentViewController>(1);
        QTRY_VERIFY(!root->isTabBarVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!payment->orderId.isEmpty(), 10000);
        QTRY_VERIFY(ShopCar::shared().arrayShopCar().isEmpty());   // the ordered row left the cart

        // Alipay, the high-definition question, the stand-in's own dialog.
        auto *ways = qobject_cast<PaySelectCell *>(payment->tableView->cellForRowAtIndexPath(IndexPath(1, 1)));
        QVERIFY(ways);
        STEP(WidgetTest::tap(ways->AliPay));
        WidgetTest::saveScreenshot(window.get(), "road-payment");
        QTest::mouseClick(payment->goPayBtn, Qt::LeftButton);
        QVERIFY(WidgetTest::alertNamed(QStringLiteral("highDefinitionAlert")));
        QTest::mouseClick(WidgetTest::alertNamed(QStringLiteral("highDefinitionAlert"))->buttonAtIndex(1), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(WidgetTest::alertNamed(QStringLiteral("AlipayPaymentSheet")), 10000);
        WidgetTest::saveScreenshot(window.get(), "road-alipay");
        QTest::mouseClick(WidgetTest::alertNamed(QStringLiteral("AlipayPaymentSheet"))->buttonAtIndex(1), Qt::LeftButton);

        QTRY_VERIFY_WITH_TIMEOUT(top<PayOkViewController>(1), 10000);
        PayOkViewController *page = top<PayOkViewController>(1);
        QVERIFY(page->isSuccess);
        QCOMPARE(page->tableView->numberOfRowsInSection(0), 1);
        QTRY_VERIFY(page->isVisible());
        WidgetTest::saveScreenshot(window.get(), "road-result");
        const QString orderId = payment->orderId;
        QTest::mouseClick(page->payButton, Qt::LeftButton);
        QTRY_VERIFY(top<ShopCarController>(1));
        QTRY_VERIFY(root->isTabBarVisible());

        // The orders tab lists it among the paid ones.
        STEP(tapTab(2));
        OrderController *orders = top<OrderController>(2);
        QVERIFY(orders);
        QTRY_VERIFY_WITH_TIMEOUT(!orders->mArrayDataOne.isEmpty() && !orders->_baseProgRessHUD, 10000);
        QStringList paid;
        for (const QVariant &order : std::as_const(orders->mArrayDataOne))
            paid << Values::text(order, "orderid");
        QVERIFY2(paid.contains(orderId), qPrintable(paid.join(',')));
        for (const QVariant &order : std::as_const(orders->mArrayDataTwo))
            QVERIFY(Values::text(order, "orderid") != orderId);
        WidgetTest::saveScreenshot(window.get(), "road-orders");
        QCOMPARE(castdetail.isEmpty(), false);
    }
};

QTEST_MAIN(TestPurchaseRoad)
#include "tst_purchaseroad.moc"
