/*
 * Drives the tab shell through each launch path: the introduction on first launch, the splash
 * pages built from the splash list, and the ways that end in the four tabs, such as a timeout, a
 * failed post, a skip mark or a capped list. RootViewController::msPerSecond is a static shared by
 * every test; initTestCase scales it to 100 ms per splash "second", and tests that change it put
 * it back. The "isStart" default picks between introduction and splash. Each test starts from
 * env.reset() and ends with the window destroyed.
 */
#include "screens/app/AppDelegate.h"
#include "screens/app/RootViewController.h"
#include "common/AppEnvironment.h"
#include "common/WidgetTest.h"
#include "screens/movies/HomePageController.h"
#include "core/base/Values.h"
#include "Platform/ui/ActivityIndicatorView.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/ui/PagingScrollView.h"
#include "Platform/core/UserDefaults.h"
#include "Platform/web/WebView.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>

// The tab shell: introduction, splash pages, tabs.
class TestRootView : public QObject
{
    Q_OBJECT

    AppEnvironment env;
    // One delegate for the whole process; its splash-list fields carry over between tests unless
    // env.reset() clears them.
    AppDelegate *app = AppDelegate::getAppDelegate();
    std::unique_ptr<QWidget> window;
    // A QPointer reads null once the controller is deleted, so hasTabs() stays false instead of
    // touching a freed object.
    QPointer<RootViewController> root;

    RootViewController *launch()
    {
        window = WidgetTest::phoneWindow();
        return root = AppEnvironment::launchShell(window.get());
    }

    // The end state of every launch path: a live shell with exactly four tab controllers and the
    // tab bar shown.
    bool hasTabs() const { return root && root->viewControllers().size() == 4 && !root->isTabBarHidden(); }

private slots:
    void initTestCase()
    {
        QVERIFY(env.start());
        // A splash time of "3" then lasts 3 × 100 = 300 ms.
        RootViewController::msPerSecond = 100;
    }

    void init()
    {
        env.reset();
    }

    void cleanup() { window.reset(); }

    void firstLaunchShowsIntroduction()
    {
        launch();
        QVERIFY(root->_scView);
        QVERIFY(root->isTabBarHidden());
        QVERIFY(UserDefaults::standardUserDefaults().boolForKey("isStart"));
        // 960 wide is three introduction pages of 320 each.
        QCOMPARE(root->_scView->contentSize(), QSize(960, 568));
        for (int i = 0; i < 3; ++i)
            QVERIFY(root->findChild<QWidget *>(QStringLiteral("introPage%1").arg(i)));
        WidgetTest::saveScreenshot(window.get(), "shell-introduction");
        // A tap on the introduction leaves it; the test then expects the tabs and the introduction
        // view gone.
        QTest::mouseClick(root->_scView->viewport(), Qt::LeftButton, {}, QPoint(160, 300));
        QTRY_VERIFY(hasTabs());
        QVERIFY(!root->_scView);
        QStringList titles;
        for (ViewController *tab : root->viewControllers())
            titles << tab->tabBarItem()->title();
        QCOMPARE(titles, (QStringList{"首页", "购物车", "订单", "活动"}));
        auto *nav = qobject_cast<NavigationController *>(root->viewControllers().first());
        QVERIFY(nav && nav->isNavigationBarHidden());
        QTRY_VERIFY(root->findChild<HomePageController *>());
        WidgetTest::saveScreenshot(window.get(), "shell-tabs");
    }

    void splashPagesThenTabs()
    {
        UserDefaults::standardUserDefaults().setBool(true, "isStart");
        launch();
        // The shell waits for this launch's splash list, showing the launch picture with the
        // turning indicator.
        QVERIFY(!root->scrollView);
        QVERIFY(!hasTabs());
        QVERIFY(root->launchView && root->launchView->isVisible());
        auto *indicator = root->launchView->findChild<ActivityIndicatorView *>();
        QVERIFY(indicator && indicator->isVisible() && indicator->isAnimating());
        QCOMPARE(indicator->size(), QSize(32, 32));
        const QImage before = indicator->grab().toImage();
        QTRY_VERIFY(indicator->grab().toImage() != before);
        WidgetTest::saveScreenshot(window.get(), "shell-launch");
        QElapsedTimer clock;
        clock.start();
        // The splash list is requested here, after the clock starts, so the elapsed time covers
        // only the two pages.
        app->requestLoddingList();
        QTRY_VERIFY(root->scrollView);
        QTRY_VERIFY(!root->launchView);
        QCOMPARE(root->imagesArray.size(), 2);
        QCOMPARE(root->timeArray, (QStringList{"3", "4"}));
        WidgetTest::saveScreenshot(window.get(), "shell-splash");
        QTRY_VERIFY_WITH_TIMEOUT(hasTabs(), 5000);
        // 3 and then 4 "seconds" of 100 ms each.
        QVERIFY2(clock.elapsed() >= 650, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!root->scrollView);
    }

    void draggingStopsTheTimer()
    {
        UserDefaults::standardUserDefaults().setBool(true, "isStart");
        launch();
        app->requestLoddingList();
        QTRY_VERIFY(root->scrollView);
        // Starting a drag stops the page timer.
        emit root->scrollView->willBeginDragging();
        QVERIFY(!root->handletimer->isActive());
        // An offset of 320 is the second page, whose time is "4", so the restarted timer runs 4 ×
        // 100 = 400 ms.
        root->scrollView->setContentOffset(QPoint(320, 0), false);
        emit root->scrollView->didEndDecelerating();
        // The last page stays its own time, then the tabs come.
        QVERIFY(root->handletimer->isActive());
        QCOMPARE(root->handletimer->interval(), 4 * RootViewController::msPerSecond);
        QTRY_VERIFY_WITH_TIMEOUT(hasTabs(), 3000);
    }

    void linkPageAndBack()
    {
        UserDefaults::standardUserDefaults().setBool(true, "isStart");
        // At 1000 ms per second the first page's 3 s cannot run out while the web page loads.
        RootViewController::msPerSecond = 1000;
        launch();
        app->requestLoddingList();
        QTRY_VERIFY(root->scrollView);
        // A tap opens the link page over the splash page and stops the timer; the back button
        // closes it and starts the timer again.
        root->tapClick();
        QVERIFY(root->picView);
        QVERIFY(!root->handletimer->isActive());
        QVERIFY(root->picWebView);
        QTRY_COMPARE(root->picWebView->url().adjusted(QUrl::StripTrailingSlash), QUrl(root->urlArray.first()).adjusted(QUrl::StripTrailingSlash));
        root->findChild<QPushButton *>("backButton")->click();
        QTRY_VERIFY(!root->picView);
        QVERIFY(root->handletimer->isActive());
        RootViewController::msPerSecond = 100;
    }

    void splashPagesAreBounded()
    {
        UserDefaults::standardUserDefaults().setBool(true, "isStart");
        // The scope guard restores 100 even when a check fails part way.
        RootViewController::msPerSecond = 10;
        auto restore = qScopeGuard([] { RootViewController::msPerSecond = 100; });
        // An answer with a huge number of pages, each with a huge display time, to check that both
        // are capped.
        QByteArray answer = R"({"errCode":0,"num":99999999,"pictures":[)";
        for (int i = 0; i < 36409; ++i)
            answer += (i ? "," : "") + QStringLiteral(R"({"picPath":"%1pics/splash_1.png","picDisplayTime":99999999,"picUrl":""})")
                                           .arg(env.server.root()).toUtf8();
        answer += "]}";
        // The answer is handed in before launch, so the shell builds its pages straight away,
        // without a post.
        app->takeLoddingAnswer(Values::fromJson(answer));
        launch();
        QVERIFY(root->scrollView);
        QCOMPARE(root->imagesArray.size(), AppDelegate::kMaxSplashPages);
        QCOMPARE(root->scrollView->findChildren<ImageView *>(QRegularExpression("^splashPage")).size(), AppDelegate::kMaxSplashPages);
        // The first page's timer uses the capped time, not the time in the answer.
        QCOMPARE(root->handletimer->interval(), AppDelegate::kMaxSplashSeconds * RootViewController::msPerSecond);
        // Each page its bounded time, then the tabs.
        QTRY_VERIFY_WITH_TIMEOUT(hasTabs(), 10000);
    }

    void linkPageOpensOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        // Only http and https links open the link page; the other schemes, a relative path and an
        // empty link do not.
        QTest::newRow("http") << env.server.root() + "pages/splash_1.html" << true;
        QTest::newRow("https") << "https://127.0.0.1:1/page.html" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
        QTest::newRow("other app") << "tel:10086" << false;
        QTest::newRow("no scheme") << "pages/splash_1.html" << false;
        QTest::newRow("empty") << "" << false;
    }

    void linkPageOpensOnlyWebAddresses()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        UserDefaults::standardUserDefaults().setBool(true, "isStart");
        RootViewController::msPerSecond = 1000;
        auto restore = qScopeGuard([] { RootViewController::msPerSecond = 100; });
        // The delegate's list is filled in by hand and marked done, so launch uses this one link.
        app->loddingImages = {env.server.root() + "pics/splash_1.png"};
        app->loddingTimes = {"3"};
        app->loddingUrls = {link};
        app->loddingListDone = true;
        launch();
        QVERIFY(root->scrollView);
        root->tapClick();
        QCOMPARE(!root->picView.isNull(), opens);
        QCOMPARE(!root->picWebView.isNull(), opens);
        // A link that opens nothing leaves the splash page running.
        QCOMPARE(root->handletimer->isActive(), !opens);
    }

    void emptyOrFailedListGoesToTabs_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("skipMark");
        QTest::newRow("skip mark from the last launch") << QString() << true;
        QTest::newRow("post fails now") << "drop" << false;
        // A byte now and then, never the whole answer: the launch ends at the post's deadline.
        QTest::newRow("post trickles") << "trickle" << false;
    }

    void emptyOrFailedListGoesToTabs()
    {
        QFETCH(QString, fault);
        QFETCH(bool, skipMark);
        UserDefaults &defaults = UserDefaults::standardUserDefaults();
        defaults.setBool(true, "isStart");
        // A "1" left by the last launch skips the splash list at once and is reset to "0".
        if (skipMark)
            defaults.setObject("1", "islodding");
        if (!fault.isEmpty())
            QVERIFY(env.server.injectFault("LoadingPicAction_listOnlinePic", fault, 200));
        // One second, so a trickling answer ends the launch quickly; the guard restores the
        // default timeout.
        AppDelegate::loddingTimeOutSeconds = 1;
        const auto restore = qScopeGuard([] { AppDelegate::loddingTimeOutSeconds = FormPostRequest::defaultTimeOutSeconds; });
        launch();
        if (skipMark) {
            QVERIFY(hasTabs());
            QCOMPARE(defaults.stringForKey("islodding"), QStringLiteral("0"));
        } else {
            // When the post fails or times out, the launch picture shows until the tabs come, and
            // "islodding" is set to "1".
            app->requestLoddingList();
            QVERIFY(root->launchView);
            QTRY_VERIFY_WITH_TIMEOUT(hasTabs(), 8000);
            QVERIFY(!root->launchView);
            QCOMPARE(defaults.stringForKey("islodding"), QStringLiteral("1"));
        }
        // No splash pages in any of these cases.
        QVERIFY(!root->scrollView);
    }

    void backDescViewSelectsHome()
    {
        UserDefaults::standardUserDefaults().setBool(true, "isStart");
        UserDefaults::standardUserDefaults().setObject("1", "islodding");
        launch();
        QVERIFY(hasTabs());
        // Another tab is selected first, so the notification's switch back to tab 0 can be seen.
        root->setSelectedIndex(2);
        QTRY_VERIFY(root->appearState() == ViewController::AppearState::Appeared);
        NotificationCenter::defaultCenter().postNotification("BackDescView");
        QCOMPARE(root->selectedIndex(), 0);
    }
};

int main(int argc, char *argv[])
{
    // Web views need shared GL contexts set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // A widget application, so web views and screenshots can run; qExec runs each private slot
    // with init and cleanup around it.
    QApplication app(argc, argv);
    TestRootView test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_rootview.moc"
