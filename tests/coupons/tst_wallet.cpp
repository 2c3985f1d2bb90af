#include "common/AppEnvironment.h"
#include "common/WidgetTest.h"
#include "core/base/Values.h"
#include "screens/account/MyController.h"
#include "screens/app/ScreenRegistry.h"
#include "screens/coupons/MyFavors.h"
#include "screens/coupons/MyFavorsCells.h"
#include "screens/coupons/PlusFavors.h"
#include "Platform/core/UserDefaults.h"
#include "Platform/ui/ActivityIndicatorView.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/ui/ProgressHUD.h"
#include "service/NetworkQueueShared.h"

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTest>

namespace {
// The action names under which the server records and faults requests; requestsOf, lastRequestOf,
// injectFault and endedExchanges take them.
const QString kListAction = QStringLiteral("EpkBatchForApkAction_getEvcnInformationByUserId");
const QString kChargeAction = QStringLiteral("EpkBatchForApkAction_evcnRecharge");

// Every message the app logs while it lives.
QStringList logged;
// The handler in place before keepMessage; messages are passed on to it so they still reach the
// usual output.
QtMessageHandler previousHandler = nullptr;
void keepMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // logged grows over the whole run and is emptied only in init.
    logged.append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

// The two-second messages go at once (they lie over the screen and take its taps).
void dismissToasts(QWidget *screen)
{
    // Deleted rather than waited out: WidgetTest::tap fails when a toast lies over the widget it
    // is to tap.
    qDeleteAll(screen->findChildren<ProgressHUD *>(QStringLiteral("allTextDialog")));
}

// True while any HUD other than a text-only toast is visible, that is, while a progress HUD is
// still up.
bool progressShown(QWidget *screen)
{
    for (auto *hud : screen->findChildren<ProgressHUD *>()) {
        if (hud->objectName() != QLatin1String("allTextDialog") && hud->isVisible())
            return true;
    }
    return false;
}
} // namespace

// The coupon wallet and charging a coupon, against the stand-in server.
class TestWallet : public QObject
{
    Q_OBJECT

    AppEnvironment env;
    // The window owns every screen of a test; resetting it in cleanup destroys them.
    std::unique_ptr<QWidget> window;
    NavigationController *navigation = nullptr;

    // Null when the registry cannot push the wallet screen or the top screen is not a MyFavors.
    MyFavors *openWallet()
    {
        window = WidgetTest::phoneWindow();
        auto *home = new ViewController;
        navigation = WidgetTest::navigationIn(window.get(), home);
        if (!ScreenRegistry::push(home, ScreenRegistry::shared().couponWalletScreen))
            return nullptr;
        return qobject_cast<MyFavors *>(navigation->topViewController());
    }

    // The wallet as the user reaches it: the user centre's coupon row.
    MyFavors *openWalletFromUserCentre()
    {
        window = WidgetTest::phoneWindow();
        auto *centre = new MyController;
        navigation = WidgetTest::navigationIn(window.get(), centre);
        // Found by object name; null when the user centre has no such row, which the caller's
        // QVERIFY turns into a failure.
        auto *row = centre->findChild<QPushButton *>("myFavorBtn");
        if (!row)
            return nullptr;
        WidgetTest::tap(row);
        return qobject_cast<MyFavors *>(navigation->topViewController());
    }

    // Both posts of an opening (load and appearance) answered: their ends, not their arrival at
    // the server, which comes before the answers are taken.
    static void waitForLists(MyFavors *wallet, AppEnvironment &env, int posts = 2)
    {
        // The ends are awaited first; the server's count must then match exactly, so no extra list
        // post was sent.
        QTRY_COMPARE(env.endedExchanges(kListAction), posts);
        QCOMPARE(env.server.requestsOf(kListAction).size(), posts);
        // The spinner stops only after the answers have been taken in.
        QTRY_VERIFY(!wallet->LoadingActivity->isAnimating());
    }

    PlusFavors *openCharge(MyFavors *wallet)
    {
        // Null when the plus button does not bring a PlusFavors to the top.
        WidgetTest::tap(wallet->plusBtn);
        return qobject_cast<PlusFavors *>(navigation->topViewController());
    }

    static void charge(PlusFavors *screen, const QString &number)
    {
        // The text is set directly; only the confirm button goes through a real tap.
        screen->favorsNum->setText(number);
        WidgetTest::tap(screen->confirm);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(env.start());
        // Turns on the coupon code's debug lines, so the handler sees the logged answers the tests
        // check.
        QLoggingCategory::setFilterRules(QStringLiteral("corvina.coupons.debug=true"));
        previousHandler = qInstallMessageHandler(keepMessage);
    }

    void init()
    {
        env.reset();
        // Back to 10 seconds, since listFaults and chargeFaults lower these timeouts to 1.
        MyFavors::timeOutSeconds = 10;
        PlusFavors::timeOutSeconds = 10;
        logged.clear();
    }

    void cleanup()
    {
        window.reset();
    }

    void listsAndExpandedRows()
    {
        QVERIFY(env.logIn());
        MyFavors *wallet = openWalletFromUserCentre();
        QVERIFY(wallet);
        waitForLists(wallet, env);
        // Unspent (one of them run out, some charged by other cases) and used; useStatus decides.
        QVERIFY(wallet->arrayTicketUnused.size() >= 3);
        // Exactly one coupon is in the used list.
        QCOMPARE(wallet->arrayFavorUsed.size(), 1);
        QStringList unused;
        // Each row as "name price city", so a failure lists every row it found.
        for (const QVariantMap &row : std::as_const(wallet->arrayTicketUnused))
            unused.append(row.value("name").toString() + " " + row.value("price").toString() + " " + row.value("cityList").toString());
        QVERIFY2(unused.contains(QString::fromUtf8("二十元观影券 20 北京市")), qPrintable(unused.join(", ")));
        QVERIFY2(unused.contains(QString::fromUtf8("十五元观影券 15 全部城市")), qPrintable(unused.join(", ")));
        QCOMPARE(wallet->arrayFavorUsed.first().value("programeName").toString(), QString::fromUtf8("星河之歌"));
        // One table row per unspent coupon, and with rows TiShiLable stays hidden.
        QCOMPARE(wallet->tableView_->numberOfRowsInSection(0), int(wallet->arrayTicketUnused.size()));
        QVERIFY(!wallet->TiShiLable->isVisible());

        // Row 1 opens in place and shows where and when it applies.
        const IndexPath second = IndexPath::indexPathForRow(1, 0);
        // A tap swaps the row's cell for an UnusedCell, so the cell is fetched again after it.
        WidgetTest::tap(wallet->tableView_->cellForRowAtIndexPath(second));
        auto *expanded = qobject_cast<UnusedCell *>(wallet->tableView_->cellForRowAtIndexPath(second));
        QVERIFY(expanded);
        QCOMPARE(expanded->findChild<QLabel *>("cityValue")->text(), wallet->arrayTicketUnused.at(1).value("cityList").toString());
        QVERIFY(expanded->findChild<QLabel *>("timeValue")->text().contains(QString::fromUtf8(" 至 ")));
        // An open unspent row is its cell's height plus 50.
        QCOMPARE(wallet->tableView_->rectForRowAtIndexPath(second).height(), expanded->cellHeight + 50);
        WidgetTest::saveScreenshot(window.get(), "coupon-wallet-unused");

        // The used list keeps the expanded position: its row 0 opens by a tap, 92 high.
        WidgetTest::tap(wallet->usedBtn);
        // line2 showing and line1 hidden marks the used list as the current one.
        QVERIFY(wallet->line2->isVisible() && !wallet->line1->isVisible());
        QCOMPARE(wallet->tableView_->numberOfRowsInSection(0), 1);
        const IndexPath first = IndexPath::indexPathForRow(0, 0);
        WidgetTest::tap(wallet->tableView_->cellForRowAtIndexPath(first));
        auto *used = qobject_cast<UsedExpendCell *>(wallet->tableView_->cellForRowAtIndexPath(first));
        QVERIFY(used);
        QCOMPARE(wallet->tableView_->rectForRowAtIndexPath(first).height(), 92);
        QVERIFY(!used->findChild<QLabel *>("timeValue")->text().isEmpty());
        WidgetTest::saveScreenshot(window.get(), "coupon-wallet-used");
        // A second tap closes it.
        WidgetTest::tap(used);
        // Closed again, the row is back to a MyFavorsColl cell.
        QVERIFY(qobject_cast<MyFavorsColl *>(wallet->tableView_->cellForRowAtIndexPath(first)));
    }

    void notLoggedIn()
    {
        MyFavors *wallet = openWallet();
        QVERIFY(wallet);
        // Without a login the wallet shows a toast and its hint, stops its spinner and sends no
        // list post.
        QCOMPARE(WidgetTest::lastToast(wallet), QString::fromUtf8("请登录..."));
        QVERIFY(wallet->TiShiLable->isVisible());
        QVERIFY(!wallet->LoadingActivity->isAnimating());
        QVERIFY(env.server.requestsOf(kListAction).isEmpty());
    }

    void listFaults_data()
    {
        // One row per fault kind, in the column "fault".
        DevServer::addFaultRows();
    }

    void listFaults()
    {
        QFETCH(QString, fault);
        QVERIFY(env.logIn());
        // A 1-second timeout against a 2500 ms fault: a delay or a trickle outlasts the timeout,
        // and the other kinds fail on their own, so every row ends in the network toast. The 8000
        // ms waits cover the timeout and the hold.
        MyFavors::timeOutSeconds = 1;
        QVERIFY(env.server.injectFault(kListAction, fault, 2500));
        MyFavors *wallet = openWallet();
        QTRY_VERIFY_WITH_TIMEOUT(WidgetTest::toastTexts(wallet).contains(QString::fromUtf8("网络不稳定，请稍后再试。")), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(!wallet->LoadingActivity->isAnimating(), 8000);
        QVERIFY(wallet->arrayTicketUnused.isEmpty());
        QVERIFY(!progressShown(wallet));

        // Back from the charge screen the list comes again, and fills.
        QVERIFY(env.server.clearFaults());
        // Toasts go before the tap on plus, which they would cover.
        dismissToasts(wallet);
        PlusFavors *plus = openCharge(wallet);
        QVERIFY(plus);
        // Coming back from the charge screen loads the list again, now with no fault, so it fills.
        WidgetTest::tap(plus->btnBack);
        QTRY_VERIFY(wallet->arrayTicketUnused.size() >= 3);
    }

    void charging_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("kept");
        // kept tells whether the number stays in the field after the answer; only an unknown
        // number keeps it.
        QTest::newRow("chargeable") << "880000000101" << QString::fromUtf8("电子券充入成功") << false;
        QTest::newRow("unknown") << "880000000999" << QString::fromUtf8("电子券不存在") << true;
        QTest::newRow("already in a wallet") << "880000000001" << QString::fromUtf8("电子券已被使用") << false;
        QTest::newRow("expired") << "880000000198" << QString::fromUtf8("电子券已作废或已过期") << false;
    }

    void charging()
    {
        QFETCH(QString, number);
        QFETCH(QString, message);
        QFETCH(bool, kept);
        QVERIFY(env.logIn());
        MyFavors *wallet = openWallet();
        waitForLists(wallet, env);
        const qsizetype before = wallet->arrayTicketUnused.size();
        PlusFavors *plus = openCharge(wallet);
        QVERIFY(plus);
        // Log lines carrying "=====" are counted before the charge; the charge answer must add at
        // least one.
        const qsizetype answersLogged = logged.filter(QStringLiteral("=====")).size();
        charge(plus, number);
        QTRY_COMPARE(WidgetTest::lastToast(plus), message);
        QVERIFY(logged.filter(QStringLiteral("=====")).size() > answersLogged);   // the answer's line
        QVERIFY(!progressShown(plus));
        QCOMPARE(plus->favorsNum->text(), kept ? number : QString());
        const QJsonObject sent = env.server.lastRequestOf(kChargeAction);
        QVERIFY(!sent.isEmpty());

        // Back in the wallet the list is loaded again: a charged coupon is among the unspent ones.
        dismissToasts(plus);
        WidgetTest::tap(plus->btnBack);
        // Three list posts: the two of opening plus the one on return.
        waitForLists(wallet, env, 3);
        // Only a successful charge adds one to the unspent list; every other answer leaves it as
        // it was.
        QCOMPARE(wallet->arrayTicketUnused.size(), before + (kept || message != QString::fromUtf8("电子券充入成功") ? 0 : 1));

        // No coupon number reaches the log.
        for (const QString &line : std::as_const(logged))
            QVERIFY2(!line.contains(QStringLiteral("8800000")), qPrintable(line));
    }

    void emptyNumberSendsNothing()
    {
        QVERIFY(env.logIn());
        MyFavors *wallet = openWallet();
        waitForLists(wallet, env);
        PlusFavors *plus = openCharge(wallet);
        charge(plus, QString());
        QCOMPARE(WidgetTest::lastToast(plus), QString::fromUtf8("电子券输入不正确..."));
        // settle gives a late post time to arrive, so the check that none was sent means
        // something.
        QVERIFY(env.settle());
        QVERIFY(env.server.requestsOf(kChargeAction).isEmpty());
    }

    // Return pressed twice: one charge on its way at a time, as with the button.
    void returnPressedTwiceChargesOnce()
    {
        QVERIFY(env.logIn());
        MyFavors *wallet = openWallet();
        waitForLists(wallet, env);
        PlusFavors *plus = openCharge(wallet);
        QVERIFY(plus);
        plus->favorsNum->setText(QStringLiteral("880000000102"));
        // Two presses with no turn of the event loop between them; the second must find the first
        // charge still on its way.
        QTest::keyClick(plus->favorsNum, Qt::Key_Return);
        QTest::keyClick(plus->favorsNum, Qt::Key_Return);
        int onTheirWay = 0;
        // Counts the replies under the shared access manager whose URL names the charge action and
        // that have not finished: exactly one.
        for (QNetworkReply *reply : NetworkQueueShared::accessManager()->findChildren<QNetworkReply *>())
            onTheirWay += reply->url().toString().contains(kChargeAction) && !reply->isFinished();
        QCOMPARE(onTheirWay, 1);
        QTRY_COMPARE(WidgetTest::lastToast(plus), QString::fromUtf8("电子券充入成功"));
        // And the server received only one charge.
        QCOMPARE(env.server.requestsOf(kChargeAction).size(), 1);
    }

    void chargeFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        // An HTTP 500, a dropped connection and a time-out give the network message; an answer
        // that is not JSON gives the request-error text.
        QTest::newRow("HTTP 500") << "http500" << QString::fromUtf8("网络不稳定，请稍后再试。");
        QTest::newRow("not JSON") << "nonjson" << QString::fromUtf8("请求出错");
        QTest::newRow("dropped connection") << "drop" << QString::fromUtf8("网络不稳定，请稍后再试。");
        QTest::newRow("time-out") << "delay" << QString::fromUtf8("网络不稳定，请稍后再试。");
    }

    void chargeFaults()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QVERIFY(env.logIn());
        MyFavors *wallet = openWallet();
        waitForLists(wallet, env);
        PlusFavors *plus = openCharge(wallet);
        // Lowered after the charge screen opens and before the charge, so only the charge runs
        // against the 1-second timeout; a 2500 ms delay outlasts it.
        PlusFavors::timeOutSeconds = 1;
        QVERIFY(env.server.injectFault(kChargeAction, fault, 2500));
        charge(plus, "880000000102");
        QTRY_VERIFY_WITH_TIMEOUT(WidgetTest::toastTexts(plus).contains(message), 8000);
        QVERIFY(!progressShown(plus));
        // Nothing says the coupon is gone: the number stays for another try.
        QCOMPARE(plus->favorsNum->text(), "880000000102");
    }
};

// A main that creates a QApplication, since these tests show real widgets.
QTEST_MAIN(TestWallet)
#include "tst_wallet.moc"
