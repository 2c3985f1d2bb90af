/*
 * Widget tests drive a shown CommandController against a local DevServer that AppEnvironment
 * starts once, checking its HUDs, toasts, status tip, network state and time helpers. init resets
 * the environment and builds a fresh 320 by 568 screen for each test. cleanup deletes that screen
 * and resets the Clock, so a faked time cannot leak into later tests. Timed behaviour is checked
 * with single-shot timers owned by a local QObject, which cancels them if the test ends early.
 * QTRY_ macros spin the event loop until a condition holds or a timeout passes.
 */
#include "screens/app/AppDelegate.h"
#include "core/base/AppConfig.h"
#include "core/base/Clock.h"
#include "ui/CommandController.h"
#include "core/base/CommandFileManager.h"
#include "common/AppEnvironment.h"
#include "common/DevServer.h"
#include "common/WidgetTest.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/ui/ProgressHUD.h"
#include "Platform/core/Reachability.h"
#include "Platform/ui/StatusTip.h"
#include "service/RequestMaker.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

namespace {

// The QPointer turns null when the HUD is deleted, so a removed HUD reads as not showing; a live
// one must both report itself showing and be visible.
bool showing(const QPointer<ProgressHUD> &hud)
{
    return hud && hud->isShowing() && hud->isVisible();
}

} // namespace

// The base screen's tools: HUDs, toast, status tip, network state, time helpers.
class TestCommandController : public QObject
{
    Q_OBJECT

    AppEnvironment env;
    DevServer &server = env.server;
    CommandController *screen = nullptr;

private slots:
    // If the server cannot start, this check fails and Qt Test skips the remaining tests.
    void initTestCase() { QVERIFY(env.start()); }

    void init()
    {
        env.reset();
        screen = new CommandController;
        screen->resize(320, 568);
        screen->show();
        // The screen is shown and then loaded, so each test starts from the loaded view whose
        // colours, line label and network state loadSetsThemeAndLine checks.
        screen->loadViewIfNeeded();
    }

    void cleanup()
    {
        delete screen;
        screen = nullptr;
        Clock::reset();
    }

    void loadSetsThemeAndLine()
    {
        // After loading, the network state is wifi and online, the city is empty, and no progress
        // HUD exists yet.
        QCOMPARE(screen->_netWorkState, "wifi");
        QVERIFY(screen->_isNetWork);
        QCOMPARE(screen->_currCity, "");
        QCOMPARE(screen->backGroundColor, QColor("#ececec"));
        QCOMPARE(screen->cellBackGroundColor, QColor("#dbdbdb"));
        QCOMPARE(screen->blueColor, QColor("#0091a8"));
        QCOMPARE(screen->textTittleColor, QColor("#303030"));
        auto *line = screen->findChild<QLabel *>("line");
        QVERIFY(line && line == screen->line);
        // The line label sits at y 69 and spans the full 320 width.
        QCOMPARE(line->geometry().topLeft(), QPoint(0, 69));
        QCOMPARE(line->width(), 320);
        QVERIFY(!screen->findChild<ProgressHUD *>());
    }

    void secondHudKeepsItsOwnTime_data()
    {
        QTest::addColumn<int>("seconds");   // of the second HUD; 0: no time limit
        QTest::newRow("second with its own time") << 2;
        QTest::newRow("second without a time limit") << 0;
    }

    // A second HUD replaces the first and keeps its own time: the close timer of the first does
    // not end it. Timers fire in the order of their times however late the machine runs them:
    // the look at one and a half seconds comes after the first one's timer, before the second's.
    void secondHudKeepsItsOwnTime()
    {
        QFETCH(int, seconds);
        // A one-second HUD whose close timer is still pending when the second HUD replaces it.
        QPointer<ProgressHUD> first = screen->showProgressHUD("正在发送验证码...", 1);
        QVERIFY(showing(first));
        QCOMPARE(first->labelText(), "正在发送验证码...");
        // With seconds 0 the overload without a time limit is used, so the second HUD must stay
        // up.
        QPointer<ProgressHUD> second = seconds ? screen->showProgressHUD("成功", seconds) : screen->showProgressHUD("成功");
        // The first HUD stops showing as soon as the second is shown, and _baseProgRessHUD points
        // at the second.
        QVERIFY(!showing(first));
        QVERIFY(showing(second));
        QCOMPARE(screen->_baseProgRessHUD.data(), second.data());
        // A toast stands on its own and does not touch the progress HUD.
        screen->showAllTextDialog("网络不给力，请稍候重试");
        screen->showAllTextDialog("再来一个");
        // Toasts are separate ProgressHUD children named allTextDialog; two in a row both stay, so
        // each call makes its own widget.
        QCOMPARE(screen->findChildren<ProgressHUD *>("allTextDialog").size(), 2);
        WidgetTest::saveScreenshot(screen->window(), "basescreen_hud_and_toast");

        QObject context;
        bool looked = false, shownAtLook = false;
        QTimer::singleShot(1500, &context, [&] {
            looked = true;
            shownAtLook = showing(second);
        });
        QTRY_VERIFY_WITH_TIMEOUT(looked, 5000);
        QVERIFY(shownAtLook);
        if (seconds) {
            // With a limit the second HUD must close by itself, and the screen then drops its
            // pointer to it.
            QTRY_VERIFY_WITH_TIMEOUT(!showing(second), 4000);
            QVERIFY(!screen->_baseProgRessHUD);
        } else {
            QVERIFY(showing(second));
        }
        // Toasts end on their own; all of them are gone within 4 more seconds.
        QTRY_VERIFY_WITH_TIMEOUT(screen->findChildren<ProgressHUD *>("allTextDialog").isEmpty(), 4000);
    }

    // A request that gets no answer takes the screen's progress HUD away.
    void failedRequestHidesTheHud()
    {
        // The server is told to drop this request, so no answer ever comes back.
        QVERIFY(server.injectFault("ProCityAction_listPro", "drop"));
        QPointer<ProgressHUD> hud = screen->showProgressHUD("正在获取");
        screen->getDataFromNetWork(RequestMaker::sharedInstance().getCityActionListPro(screen->_netWorkState), screen, 100);
        QVERIFY(showing(hud));
        // The long timeout leaves room for the unanswered request to fail before the HUD goes.
        QTRY_VERIFY_WITH_TIMEOUT(!showing(hud), 10000);
    }

    void checkNetWork_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("before");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("isNetWork");
        // Status 1 gives 3g and 2 gives wifi, both online; 0 gives the failure text, goes offline
        // and shows a HUD with that text.
        QTest::newRow("mobile data") << 1 << false << "3g" << true;
        QTest::newRow("Wi-Fi") << 2 << false << "wifi" << true;
        QTest::newRow("none") << 0 << true << "网络连接失败" << false;
        // Any other status, negative ones included, sets the state to 4g and leaves _isNetWork as
        // it was before the call.
        QTest::newRow("other status keeps YES") << 3 << true << "4g" << true;
        QTest::newRow("other status keeps NO") << 7 << false << "4g" << false;
        QTest::newRow("negative status") << -1 << true << "4g" << true;
    }

    void checkNetWork()
    {
        QFETCH(int, status);
        QFETCH(bool, before);
        QFETCH(QString, state);
        QFETCH(bool, isNetWork);
        screen->_isNetWork = before;
        screen->checkNetWork(status);
        QCOMPARE(screen->_netWorkState, state);
        QCOMPARE(screen->_isNetWork, isNetWork);
        QPointer<ProgressHUD> hud = screen->_baseProgRessHUD;
        // A HUD is up only for status 0, and that one closes by itself within 3 seconds.
        QCOMPARE(showing(hud), status == 0);
        if (status == 0) {
            QCOMPARE(hud->labelText(), "网络连接失败");
            QTRY_VERIFY_WITH_TIMEOUT(!showing(hud), 3000);
        }
    }

    // The reachability change notification makes the screen read its monitor again.
    void reachabilityChangeIsFollowed()
    {
        // Forcing the status picks what the monitor reports; the state is read right after
        // posting, so the screen must react while the notification is being posted.
        Reachability::setForcedStatus(Reachability::ReachableViaWWAN);
        NotificationCenter::defaultCenter().postNotification(Reachability::kReachabilityChangedNotification, QVariant());
        QCOMPARE(screen->_netWorkState, "3g");
        Reachability::setForcedStatus(Reachability::NotReachable);
        NotificationCenter::defaultCenter().postNotification(Reachability::kReachabilityChangedNotification, QVariant());
        QCOMPARE(screen->_netWorkState, "网络连接失败");
        QVERIFY(!screen->_isNetWork);
    }

    // A tip of 2 seconds followed a second later by another ends after the first one's 2 seconds.
    // Timers fire in the order of their times however late the machine runs them: a second in,
    // the second tip; two and a half seconds in (before the second tip's own time), a look.
    void statusTipEndsWithTheFirstRemoval()
    {
        screen->showStatusTip(true, "更新成功...", 2);
        // Held by a QPointer so that a deleted tip reads as null rather than dangling.
        QPointer<StatusTip> tip = screen->_tipWindow;
        QVERIFY(tip && tip->isVisible());
        QCOMPARE(tip->label()->text(), "更新成功...");
        QVERIFY(tip->progressView()->isVisible());
        WidgetTest::saveScreenshot(screen->window(), "basescreen_status_tip");
        QObject context;
        bool replaced = false, shownWhenReplaced = false, sameTip = false, progress = true, looked = false, goneAtLook = false;
        QString text;
        QTimer::singleShot(1000, &context, [&] {
            shownWhenReplaced = tip && tip->isVisible();
            // One second in, the same tip widget is reused with the new text and without its
            // progress view.
            screen->showStatusTip(false, "登录成功", 2);
            replaced = true;
            sameTip = screen->_tipWindow == tip;
            text = tip ? tip->label()->text() : QString();
            progress = tip && tip->progressView()->isVisible();
            // This look falls 2.5 seconds after the first tip: past its 2 seconds but before the
            // second tip's own time ends at 3.
            QTimer::singleShot(1500, &context, [&] {
                looked = true;
                goneAtLook = !screen->_tipWindow;
            });
        });
        QTRY_VERIFY_WITH_TIMEOUT(replaced, 5000);
        QVERIFY(shownWhenReplaced);
        QVERIFY(sameTip);
        QCOMPARE(text, "登录成功");
        QVERIFY(!progress);
        QTRY_VERIFY_WITH_TIMEOUT(looked, 5000);
        QVERIFY(goneAtLook);

        // The next tip is a new one.
        screen->showStatusTip(true, "再次", 2);
        // Once the old tip is gone, a new StatusTip is made rather than the old one being reused.
        QVERIFY(screen->_tipWindow && screen->_tipWindow != tip);
        QVERIFY(screen->_tipWindow->isVisible());
    }

    void intervalSinceNow_data()
    {
        QTest::addColumn<int>("secondsAgo");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("minutes");
        // Whole minutes between the stamp and the faked now, cut toward zero: 90 seconds gives 1,
        // 59 gives 0 and 1890 gives 31.
        QTest::newRow("90 seconds") << 90 << "" << "1";
        QTest::newRow("59 seconds") << 59 << "" << "0";
        QTest::newRow("31.5 minutes") << 1890 << "" << "31";
        QTest::newRow("30 minutes") << 1800 << "" << "30";
        // Text after a point is dropped, so the .123 fraction leaves the count at 2 minutes.
        QTest::newRow("text after a point is ignored") << 120 << ".123" << "2";
        // A stamp in the future gives a negative count cut toward zero: 30 seconds ahead prints as
        // -0 with its sign kept, and 150 seconds ahead as -2.
        QTest::newRow("30 seconds ahead") << -30 << "" << "-0";
        QTest::newRow("150 seconds ahead") << -150 << "" << "-2";
    }

    void intervalSinceNow()
    {
        QFETCH(int, secondsAgo);
        QFETCH(QString, suffix);
        QFETCH(QString, minutes);
        const QDateTime now(QDate(2015, 6, 1), QTime(20, 30, 0));
        // The fixed time makes both intervalSinceNow and timeStamp deterministic; cleanup puts the
        // real clock back.
        Clock::setNow([now] { return now; });
        // The stamp uses the yyyyMMddHHmmss format, the same one timeStamp returns.
        const QString stamp = now.addSecs(-secondsAgo).toString("yyyyMMddHHmmss");
        QCOMPARE(CommandController::intervalSinceNow(stamp + suffix), minutes);
        QCOMPARE(CommandController::timeStamp(), "20150601203000");
    }

    void unreadableStampCountsAsNow()
    {
        // A stamp that can't be read gives 0 minutes, as if it were now.
        QCOMPARE(CommandController::intervalSinceNow("abc"), "0");
    }

    void chineseTextToUrl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("plain address") << "http://127.0.0.1:8080/epg/pics/1.jpg?a=1&b=2" << QByteArray("http://127.0.0.1:8080/epg/pics/1.jpg?a=1&b=2");
        // Non-ASCII characters are percent-encoded as UTF-8 and the blank becomes %20, while a
        // plain address, query included, comes back unchanged.
        QTest::newRow("Chinese and a blank") << "http://h/图片 1.jpg" << QByteArray("http://h/%E5%9B%BE%E7%89%87%201.jpg");
    }

    void chineseTextToUrl()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, encoded);
        const QUrl url = CommandController::stringContent_ZH_To_URL(text);
        QVERIFY(url.isValid());
        QCOMPARE(url.toEncoded(), encoded);
    }
};

QTEST_MAIN(TestCommandController)
#include "tst_commandcontroller.moc"
