/*
 * Runs the login screen through Qt Test against the server kept by AppEnvironment, working its
 * buttons and text fields the way a user would and reading its public members and the app delegate
 * afterwards. The tests cover phone login, QQ and Sina Weibo login, input checks, network
 * failures, what reaches the debug log, and log-out. init resets the environment, the QQ and share
 * services, and a listener that counts "UpDateMyView" notifications into upDates. Each test then
 * builds a fresh window and navigation stack through openLogin or logOutFrom. Tests swap
 * ScreenRegistry factories for recorders that return named plain screens. cleanup puts the
 * registry copy taken in initTestCase back and restores the network time-out.
 */
#include "core/account/AccountModel.h"
#include "screens/account/LoginViewController.h"
#include "screens/account/MyController.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "core/base/Values.h"
#include "common/AppEnvironment.h"
#include "common/WidgetTest.h"
#include "AccountTestSupport.h"
#include "screens/movies/HomePageController.h"
#include "Platform/ui/AlertView.h"
#include "Platform/core/CredentialStore.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/core/QQLogin.h"
#include "Platform/core/Reachability.h"
#include "Platform/core/ShareService.h"
#include "Platform/ui/SocialLoginDialogs.h"
#include "Platform/core/UserDefaults.h"
#include "service/NetworkHelper.h"
#include "service/RequestMaker.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Needed so QQAuthOutcome can be a data column (addColumn<QQAuthOutcome>) and be read back with
// QFETCH in qqAuthorisationOutcomes.
Q_DECLARE_METATYPE(QQAuthOutcome)

namespace {

// Taken from the environment so the tests and the server agree on the good account; phoneLogin
// treats any other password as a wrong one.
const QString kDemoPhone = AppEnvironment::kDemoPhone;
const QString kDemoPassword = AppEnvironment::kDemoPassword;

using AccountTest::LogCapture;
using WidgetTest::toastTexts;

// Gives the label only while the HUD exists and is showing, and an empty string otherwise. A
// comparison with QString() therefore passes both when no HUD was made and when it was hidden.
QString hudText(LoginViewController *login)
{
    return login->_baseProgRessHUD && login->_baseProgRessHUD->isShowing() ? login->_baseProgRessHUD->labelText()
                                                                           : QString();
}

} // namespace

// The login screen against the stand-in server, driven by its outlets.
class TestLogin : public QObject
{
    Q_OBJECT

    AppEnvironment env;
    // Process-wide singletons: their state outlives a single test, so anything a test changes must
    // be undone in init or cleanup.
    AppDelegate *app = AppDelegate::getAppDelegate();
    ScreenRegistry &screens = ScreenRegistry::shared();
    // The login factory as registered at start-up, checked once in initTestCase; registered is a
    // whole copy of the registry that cleanup assigns back, undoing each test's replaced
    // factories.
    std::function<ViewController *()> registeredLogin;
    ScreenRegistry registered;

    // Owns the widget tree; resetting it destroys every screen of the previous test.
    std::unique_ptr<QWidget> window;
    // QPointers turn null when their object is deleted, which phoneLogin uses to see that a popped
    // login screen is really gone.
    QPointer<NavigationController> nav;
    QPointer<ViewController> opener;
    QPointer<LoginViewController> login;
    // Parent object of the "UpDateMyView" observer, recreated in init and dropped in cleanup.
    std::unique_ptr<QObject> listener;
    // Number of "UpDateMyView" notifications since init; tests wait on it to know an answer has
    // been handled.
    int upDates = 0;
    // One entry (openID, isSina) per call of the recorded bind screen factory.
    QList<QPair<QString, bool>> bindAsks;

    // A screen with a navigation controller, the login screen pushed over it as openers do.
    LoginViewController *openLogin()
    {
        // Assigning a new window destroys the one a previous call made.
        window = WidgetTest::phoneWindow();
        opener = new ViewController;
        opener->setObjectName("opener");
        nav = WidgetTest::navigationIn(window.get(), opener);
        // The login screen comes from the registry's factory, the same way the app's own screens
        // open it.
        login = qobject_cast<LoginViewController *>(screens.loginScreen());
        login->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(login, false);
        // QTRY macros end the enclosing function with a plain return on failure, which does not
        // compile in a function returning a pointer; the lambda gives them a void scope, and a
        // failure is still recorded for the test.
        [this] { QTRY_VERIFY(login->isViewLoaded() && login->isVisible()); }();
        return login;
    }

    // keyClicks adds to what is already in a field, so this relies on a freshly opened screen with
    // empty fields.
    void typeLogin(const QString &phone, const QString &password)
    {
        QTest::keyClicks(login->findChild<QLineEdit *>("tfUserText"), phone);
        QTest::keyClicks(login->findChild<QLineEdit *>("tfUserPass"), password);
    }

    // Looks the button up by object name; a missing or hidden button fails the test with that name
    // as the message.
    void tap(const QString &name)
    {
        auto *button = login->findChild<QPushButton *>(name);
        QVERIFY2(button && button->isVisible(), qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The "info" object of the last request the server logged for that action; QJsonObject gives
    // an empty object when the key is absent, so a field read from it is an empty string.
    QJsonObject lastInfo(const QString &action) { return env.server.lastRequestOf(action).value("info").toObject(); }

    // Binds a social id to a new account of that phone on the server, as the bind screen would.
    void bindOnServer(bool sina, const QString &id, const QString &phone)
    {
        // Two exchanges: a verification code is asked for the phone, then an account is added
        // through the social route with the code the server recorded for that phone.
        RequestMaker &maker = RequestMaker::sharedInstance();
        // Sends one request, waits for any answer and requires it to be a success; context is the
        // receiver for the callback and lives only while ask runs.
        const auto ask = [](const NetworkRequestPtr &request) {
            QVariant answer;
            QObject context;
            NetworkHelper::send(request, &context, [&](const QVariant &a) { answer = a; });
            // A failure here only leaves the lambda, which is why socialLoginBound checks
            // currentTestFailed after this helper returns.
            QTRY_VERIFY(answer.isValid());
            QVERIFY2(AccountModel::isSuccess(answer), qPrintable(Values::describe(answer)));
        };
        ask(maker.getVeriCodeByPhone("", phone));
        // value(0) yields an empty string when no code was recorded, and the following request
        // then fails its success check.
        const QString code = env.server.smsCodes(phone).value(0);
        ask(sina ? maker.getUserAction_addBySina("", phone, id, code) : maker.getUserAction_addByQQ("", phone, id, code));
        // Cleared so the later lastInfo checks see only requests made by the login screen.
        env.server.clearRequests();
    }

    // The screens the login opens, as recorders.
    void recordBindScreen()
    {
        // Replaces the real bind screen with a recorder: it stores the arguments and returns a
        // plain screen named "bindRecorder", so the push can be checked by objectName.
        screens.bindScreen = [this](const QString &openID, bool isSina) -> ViewController * {
            bindAsks.append({openID, isSina});
            auto *bind = new ViewController;
            bind->setObjectName("bindRecorder");
            return bind;
        };
    }

private slots:
    void initTestCase()
    {
        // The environment must start before any factory or singleton is read.
        QVERIFY(env.start());
        registeredLogin = screens.loginScreen;
        QVERIFY(registeredLogin);
        // Snapshot taken after start-up, so cleanup restores the registry exactly as the app
        // registered it.
        registered = screens;
    }

    void init()
    {
        // Resets the environment first, then clears the scripted QQ and share outcomes and their
        // prompts, so an outcome scripted by one test cannot answer in the next.
        env.reset();
        QQLogin::shared().reset();
        QQLogin::shared().setPrompt({});
        ShareService::shared().userInfoScript.reset();
        ShareService::shared().setUserInfoPrompt({});
        upDates = 0;
        bindAsks.clear();
        listener = std::make_unique<QObject>();
        // The observer only counts; tests compare the count rather than the notification's
        // content.
        NotificationCenter::defaultCenter().addObserver(listener.get(), "UpDateMyView", [this](const Notification &) { ++upDates; });
    }

    void cleanup()
    {
        // The window goes first, so its screens are destroyed before the registry their factories
        // came from is swapped back.
        window.reset();
        listener.reset();
        screens = registered;
        // Restored because failures lowers the time-out to 400 ms.
        NetworkHelper::timeOutMs = 30000;
        QQLogin::shared().setPrompt({});
        ShareService::shared().setUserInfoPrompt({});
    }

    // The home tab's account button opens this screen with a hidden bottom bar; the demo account
    // logs in and the user centre comes over the login screen.
    void accountButtonOpensLoginAndLoginOpensUserCentre()
    {
        window = WidgetTest::phoneWindow();
        auto *home = new HomePageController;
        nav = WidgetTest::navigationIn(window.get(), home);
        // Waits until the home screen has set its account button before clicking it.
        QTRY_VERIFY(home->_homeBtnRight);
        QTest::mouseClick(home->_homeBtnRight, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<LoginViewController *>(nav->topViewController()));
        login = qobject_cast<LoginViewController *>(nav->topViewController());
        QVERIFY(login->hidesBottomBarWhenPushed());
        QTRY_VERIFY(login->isVisible());
        // Waits for the push animation to end so the screenshot shows the screen in its final
        // place.
        QVERIFY(Waits::animationsEnded(nav));   // the screen in place for its picture
        WidgetTest::saveScreenshot(window.get(), "login");

        typeLogin(kDemoPhone, kDemoPassword);
        WidgetTest::saveScreenshot(window.get(), "login-filled");
        tap("btnLogin");
        QTRY_VERIFY(qobject_cast<MyController *>(nav->topViewController()));
        // The user centre is pushed over the login screen rather than replacing it: home, login,
        // centre.
        QCOMPARE(nav->viewControllers(), (QList<ViewController *>{home, login.data(), nav->topViewController()}));
        QVERIFY(app->isUserLogin);
    }

    void inputChecks_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("refusal");  // empty: sent
        // Row order follows the check order: an empty phone is refused first even with a valid
        // password.
        QTest::newRow("empty phone comes first") << "" << "demo1234abc" << "请输入手机号";
        // Only exactly 11 characters pass; 10 and 12 both get the same refusal.
        QTest::newRow("phone of 10") << "1380013800" << "demo1234abc" << "请输入11位手机号码";
        QTest::newRow("phone of 12") << "138001380001" << "demo1234abc" << "请输入11位手机号码";
        QTest::newRow("no password") << "13800138000" << "" << "请输入密码";
        // Password length 8 to 16 inclusive is accepted; 7 and 17 are refused.
        QTest::newRow("password of 7") << "13800138000" << "abcdefg" << "请输入8-16位密码";
        QTest::newRow("password of 17") << "13800138000" << "abcdefghijklmnopq" << "请输入8-16位密码";
        QTest::newRow("password of 8 is sent") << "13800138000" << "abcdefgh" << "";
        QTest::newRow("password of 16 is sent") << "13800138000" << "abcdefghijklmnop" << "";
        // Only the length of the phone is checked, not its characters, so 11 letters are sent.
        QTest::newRow("11 letters are sent") << "abcdefghijk" << "demo1234abc" << "";
    }

    void inputChecks()
    {
        QFETCH(QString, phone);
        QFETCH(QString, password);
        QFETCH(QString, refusal);
        openLogin();
        typeLogin(phone, password);
        tap("btnLogin");
        if (!refusal.isEmpty()) {
            QCOMPARE(toastTexts(login), QStringList{refusal});
            // A refused input creates no HUD at all, not merely a hidden one.
            QVERIFY(!login->_baseProgRessHUD);  // nothing sent, nothing to wait for
            return;
        }
        // The waiting HUD appears at once after the tap, before any answer.
        QCOMPARE(hudText(login), QStringLiteral("请稍候"));
        // QTRY because the request leaves asynchronously; the phone must reach the server exactly
        // as typed.
        QTRY_COMPARE(lastInfo("UserAction_login")["phone"].toString(), phone);
        // The server's request log masks the password: it was sent, and a good one logs in below.
        QCOMPARE(lastInfo("UserAction_login")["pwd"].toString(), QStringLiteral("***"));
        QVERIFY(toastTexts(login).isEmpty());
        // The notification follows any handled answer, whether or not the password was right; the
        // wrong-password row of phoneLogin shows the same.
        QTRY_COMPARE(upDates, 1);
    }

    void phoneLogin_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("withUserCentre");
        QTest::newRow("good password: back to the opener") << kDemoPassword << false;
        QTest::newRow("good password: the user centre once it exists") << kDemoPassword << true;
        QTest::newRow("wrong password") << "wrong1234pw" << false;
    }

    void phoneLogin()
    {
        QFETCH(QString, password);
        QFETCH(bool, withUserCentre);
        // Only the demo password counts as good; the third row sends a wrong one.
        const bool good = password == kDemoPassword;
        // With no factory the login pops back to the opener; with one, the returned screen is
        // pushed over the login.
        screens.userCentre = nullptr;
        if (withUserCentre) {
            screens.userCentre = [] {
                auto *centre = new ViewController;
                centre->setObjectName("userCentre");
                return centre;
            };
        }
        LogCapture log;
        openLogin();
        typeLogin(kDemoPhone, password);
        tap("btnLogin");
        // Waiting for the notification ensures the answer has been handled before any account
        // state is read.
        QTRY_COMPARE(upDates, 1);

        UserDefaults &defaults = UserDefaults::standardUserDefaults();
        QCOMPARE(app->isUserLogin, good);
        QCOMPARE(defaults.boolForKey("userlogin"), good);
        if (good) {
            // The server's demo account has user id "1" and two cards.
            QCOMPARE(AccountModel::userId(app->userModel), "1");
            QCOMPARE(AccountModel::cards(app->userModel).size(), 2);
            QCOMPARE(defaults.stringForKey("username"), kDemoPhone);
            QCOMPARE(CredentialStore::shared().password(kDemoPhone), kDemoPassword);
            // "登录成功" over whichever screen comes, not under it.
            QPointer<ProgressHUD> said = nav->findChild<ProgressHUD *>("closingMessage");
            QVERIFY(said && said->isShowing());
            QCOMPARE(said->labelText(), "登录成功");
            // Being the last child of the navigation controller puts the HUD on top of whichever
            // screen was just pushed.
            QCOMPARE(nav->children().last(), said.data());
            if (withUserCentre) {
                QCOMPARE(nav->topViewController()->objectName(), "userCentre");
                // opener, login and the user centre: the login stays in the stack, still hiding
                // the bottom bar.
                QCOMPARE(nav->viewControllers().size(), 3);
                QVERIFY(login->hidesBottomBarWhenPushed());
            } else {
                QTRY_COMPARE(nav->topViewController(), opener.data());
                // The QPointer being null proves the popped login screen was deleted, not just
                // hidden.
                QTRY_VERIFY(!login);  // popped and gone
            }
        } else {
            QCOMPARE(hudText(login), "用户名或密码错误");
            QCOMPARE(nav->topViewController(), login.data());
            QVERIFY(app->userModel.isEmpty());
            QVERIFY(defaults.stringForKey("username").isNull());
        }
        // The password goes to the credential store only: never into a log line or the defaults.
        QVERIFY(!defaults.objectForKey("userpass").isValid());
        QFile stored(env.filePath("Library/Preferences/defaults.json"));
        // If the defaults file was never written there is nothing to search, and the check is
        // skipped.
        if (stored.open(QIODevice::ReadOnly))
            QVERIFY(!stored.readAll().contains(password.toUtf8()));
        // The request URL is logged under this prefix, so the log was captured and the password
        // check below is meaningful.
        QVERIFY(LogCapture::wrote("urlString --------", "UserAction_login.action"));
        QVERIFY(!LogCapture::all().contains(password));
    }

    // A refusal whose msg is JSON null shows no text of its own, never "<null>".
    void nullMessageShowsNoText()
    {
        openLogin();
        typeLogin(kDemoPhone, kDemoPassword);
        // The answer is fed straight to the callback, so no server is involved; msg holds a null
        // QVariant as a parsed JSON null would.
        const QVariantMap refusal{{"errCode", -1}, {"msg", QVariant::fromValue(nullptr)}};
        login->requestUserCallBack(refusal, LoginViewController::kPhoneLogin);
        // A HUD is made for the refusal, but its label stays empty.
        QVERIFY(login->_baseProgRessHUD);
        QCOMPARE(hudText(login), QString());
        QVERIFY(!app->isUserLogin);
    }

    void yesWithoutAUserIsAFailedLogin_data()
    {
        QTest::addColumn<QVariant>("user");
        // Three shapes of a missing user id: no "user" key, a null user, and a user whose userId
        // is null.
        QTest::newRow("no user") << QVariant();
        QTest::newRow("user null") << QVariant::fromValue(nullptr);
        QTest::newRow("userId null") << QVariant(QVariantMap{{"userId", QVariant::fromValue(nullptr)}, {"userName", "nick"}});
    }

    // An answer that says yes without a readable user id logs nobody in, and its message ("登录成功")
    // is not shown: the user is told to try again. (The stand-in always names the user.)
    void yesWithoutAUserIsAFailedLogin()
    {
        QFETCH(QVariant, user);
        openLogin();
        typeLogin(kDemoPhone, kDemoPassword);
        QVariantMap answer{{"errCode", 0}, {"msg", QString::fromUtf8("登录成功")}, {"cards", QVariantList{}}};
        // The "no user" row leaves the key out entirely instead of inserting an invalid QVariant.
        if (user.isValid())
            answer.insert("user", user);
        // kPhoneLogin selects the phone branch of the callback, the same one a real phone login
        // answer takes.
        login->requestUserCallBack(answer, LoginViewController::kPhoneLogin);
        QVERIFY(toastTexts(login).contains(LoginViewController::kRetryText));
        QVERIFY(hudText(login) != QString::fromUtf8("登录成功"));
        QVERIFY(!app->isUserLogin);
        QVERIFY(app->userModel.isEmpty());
        QVERIFY(UserDefaults::standardUserDefaults().stringForKey("username").isNull());
        QCOMPARE(nav->topViewController(), login.data());
    }

    // The login answer in the debug log: neither the login key nor a card number.
    void loggedAnswerMasksCardNumbers()
    {
        LogCapture log;
        openLogin();
        // A refused QQ answer carrying a user key and a card number, so the test can see that the
        // dump of the answer leaves both out.
        const QVariantMap refused{{"errCode", -1},
                                  {"msg", "refused"},
                                  {"user", QVariantMap{{"userId", 9}, {"pwd", "0123456789abcdef0123456789abcdef"}}},
                                  {"cards", QVariantList{QVariantMap{{"id", 1}, {"smartCardID", "8610012345678901"}}}}};
        login->requestUserCallBack(refused, LoginViewController::kQQLogin);
        // The answer is still logged, so the absence of the two values below comes from masking
        // and not from an empty log.
        QVERIFY(LogCapture::all().contains("dict ="));
        QVERIFY(!LogCapture::all().contains("8610012345678901"));
        QVERIFY(!LogCapture::all().contains("0123456789abcdef0123456789abcdef"));
    }

    void socialLoginNotBound_data()
    {
        QTest::addColumn<bool>("sina");
        QTest::newRow("QQ") << false;
        QTest::newRow("Sina Weibo") << true;
    }

    // errCode -2: the bind screen is asked for with the social id and the platform; QQ shows the
    // message first, Sina Weibo shows nothing; no "UpDateMyView".
    void socialLoginNotBound()
    {
        QFETCH(bool, sina);
        // Distinct ids per platform, so the log check at the end cannot be passed by the other
        // platform's value.
        const QString id = sina ? "sinaUid7741" : "qqToken7741";
        recordBindScreen();
        LogCapture log;
        openLogin();
        // The outcome is scripted before the tap, so authorisation answers with this id without a
        // dialog.
        if (sina)
            ShareService::shared().userInfoScript = ShareService::UserInfoOutcome{true, {id, "nick"}};
        else
            QQLogin::shared().script = QQAuthOutcome::completed(id);
        tap(sina ? "btnSinaLogin" : "btnQQLogin");

        QTRY_COMPARE(bindAsks.size(), 1);
        QCOMPARE(bindAsks.first(), qMakePair(id, sina));
        QCOMPARE(nav->topViewController()->objectName(), "bindRecorder");
        // The id travels under the platform's own key, sinaId or qqId, in the login request.
        QCOMPARE(lastInfo(sina ? "UserAction_loginBySina" : "UserAction_loginByQQ")[sina ? "sinaId" : "qqId"].toString(), id);
        QCOMPARE(app->openLoginID, id);
        QCOMPARE(app->isSinaBind, sina);
        QCOMPARE(app->isQQLogin, !sina);
        QVERIFY(!app->isUserLogin);
        // QQ shows the server's not-bound message in the HUD; Sina Weibo leaves it empty.
        QCOMPARE(hudText(login), sina ? QString() : QStringLiteral("该QQ帐号尚未绑定手机号"));
        QCOMPARE(upDates, 0);
        if (sina) {
            QCOMPARE(login->sinaUID, id);
        } else {
            QCOMPARE(login->accessToken, id);
            QCOMPARE(QQLogin::shared().lastPermissions, LoginViewController::kQQPermissions);
            // Exactly 13 permissions are asked for.
            QCOMPARE(QQLogin::shared().lastPermissions.size(), 13);
            QVERIFY(!QQLogin::shared().lastInSafari);
        }
        QVERIFY(LogCapture::wrote("urlString --------", sina ? "UserAction_loginBySina" : "UserAction_loginByQQ"));
        QVERIFY2(!LogCapture::all().contains(id), "the social id is masked in the log");
    }

    // The same QQ and Sina Weibo rows as socialLoginNotBound.
    void socialLoginBound_data() { socialLoginNotBound_data(); }

    // A bound social account logs in: the record, the server's userName and login key stored,
    // back to the first screen.
    void socialLoginBound()
    {
        QFETCH(bool, sina);
        const QString id = sina ? "sinaBound1" : "qqBound1";
        const QString phone = sina ? "13900000001" : "13900000002";
        // Binds first so the social id belongs to an account of this phone on the server.
        bindOnServer(sina, id, phone);
        // bindOnServer's waits fail only inside its lambda, so this test stops here when the
        // binding did not happen.
        if (QTest::currentTestFailed())
            return;
        LogCapture log;
        openLogin();
        if (sina)
            ShareService::shared().userInfoScript = ShareService::UserInfoOutcome{true, {id, {}}};
        else
            QQLogin::shared().script = QQAuthOutcome::completed(id);
        tap(sina ? "btnSinaLogin" : "btnQQLogin");

        QTRY_COMPARE(upDates, 1);
        QVERIFY(app->isUserLogin);
        QCOMPARE(Values::text(AccountModel::user(app->userModel), "phone"), phone);
        QCOMPARE(AccountModel::storedUserName(), phone);  // the server's userName of a bound new account
        const QString loginKey = Values::text(AccountModel::user(app->userModel), "pwd");
        // The user record's key is 32 characters long, and the same value is stored as the saved
        // password.
        QCOMPARE(loginKey.size(), 32);
        QCOMPARE(AccountModel::storedPassword(), loginKey);
        QCOMPARE(app->isQQLogin, !sina);
        // Back to the first screen, with no user centre pushed.
        QTRY_COMPARE(nav->topViewController(), opener.data());
        QVERIFY(LogCapture::all().contains("dict ="));
        QVERIFY(!LogCapture::all().contains(loginKey));
    }

    void qqAuthorisationOutcomes_data()
    {
        QTest::addColumn<QQAuthOutcome>("outcome");
        QTest::addColumn<QString>("hud");
        QTest::addColumn<bool>("alert");
        QTest::addColumn<bool>("qqMark");
        // An empty token shows a HUD and leaves the QQ mark set; a cancelled or offline
        // authorisation raises an alert and clears it.
        QTest::newRow("empty token") << QQAuthOutcome::completed("") << "登录不成功 没有获取accesstoken" << false << true;
        QTest::newRow("not completed") << QQAuthOutcome::notCompleted() << "" << true << false;
        QTest::newRow("no network") << QQAuthOutcome::noNetwork() << "" << true << false;
    }

    void qqAuthorisationOutcomes()
    {
        QFETCH(QQAuthOutcome, outcome);
        QFETCH(QString, hud);
        QFETCH(bool, alert);
        QFETCH(bool, qqMark);
        openLogin();
        QQLogin::shared().script = outcome;
        tap("btnQQLogin");
        // The mark is set at the tap, before authorisation answers; qqMark below is its value
        // afterwards.
        QVERIFY(app->isQQLogin);  // set at the tap
        if (alert) {
            QTRY_COMPARE(AlertView::visibleAlerts(login).size(), 1);
            AlertView *shown = AlertView::visibleAlerts(login).first();
            QCOMPARE(shown->title(), "结果");
            QCOMPARE(shown->message(), "登录失败");
            QCOMPARE(shown->numberOfButtons(), 1);
            QCOMPARE(shown->buttonTitleAtIndex(0), "好的");
        } else {
            QTRY_COMPARE(hudText(login), hud);
            // In the HUD row the screen's accessToken holds the same text as the HUD.
            QCOMPARE(login->accessToken, hud);
        }
        QCOMPARE(app->isQQLogin, qqMark);
        // Lets pending work finish before checking that no QQ login request reached the server.
        QVERIFY(env.settle());
        QVERIFY(!env.server.actions().contains("UserAction_loginByQQ"));
        QCOMPARE(upDates, 0);
    }

    void qqNotInstalledHidesItsButton_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::newRow("installed") << true;
        QTest::newRow("not installed") << false;
    }

    void qqNotInstalledHidesItsButton()
    {
        QFETCH(bool, installed);
        // Set before the screen opens, so the screen finds it when it is built.
        QQLogin::shared().setQQInstalled(installed);
        openLogin();
        // The QQ button, its icon and its login button follow the flag together; the Sina Weibo
        // button is always shown.
        QCOMPARE(login->findChild<QPushButton *>("qqButton")->isVisible(), installed);
        QCOMPARE(login->findChild<QLabel *>("qqIcon")->isVisible(), installed);
        QCOMPARE(login->findChild<QPushButton *>("btnQQLogin")->isVisible(), installed);
        QVERIFY(login->findChild<QPushButton *>("btnSinaLogin")->isVisible());
        if (!installed)
            WidgetTest::saveScreenshot(window.get(), "login-without-qq");
    }

    void socialButtonsWithoutNetwork()
    {
        // Forced before opening so the screen sees no network from its first load.
        Reachability::setForcedStatus(Reachability::NotReachable);
        openLogin();
        QVERIFY(!login->_isNetWork);
        // Each social button answers with the retry toast alone: no QQ permissions are asked for
        // and the QQ mark is not set.
        for (const QString button : {"btnQQLogin", "btnSinaLogin"}) {
            tap(button);
            QVERIFY(toastTexts(login).contains(LoginViewController::kRetryText));
        }
        QVERIFY(QQLogin::shared().lastPermissions.isEmpty());
        QVERIFY(!app->isQQLogin);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("shown");
        const QString retry = LoginViewController::kRetryText;
        // Every fault kind ends in the retry text except HTTP 500, which shows "server error".
        QTest::newRow("phone, dropped") << "btnLogin" << "UserAction_login" << "drop" << retry;
        QTest::newRow("phone, time-out") << "btnLogin" << "UserAction_login" << "delay" << retry;
        QTest::newRow("phone, trickled answer") << "btnLogin" << "UserAction_login" << "trickle" << retry;
        QTest::newRow("phone, not JSON") << "btnLogin" << "UserAction_login" << "nonjson" << retry;
        QTest::newRow("phone, HTTP 500") << "btnLogin" << "UserAction_login" << "http500" << "server error";
        QTest::newRow("QQ, dropped") << "btnQQLogin" << "UserAction_loginByQQ" << "drop" << retry;
        QTest::newRow("Sina, not JSON") << "btnSinaLogin" << "UserAction_loginBySina" << "nonjson" << retry;
    }

    // A request that fails hides the HUD, says so, and changes no account state.
    void failures()
    {
        QFETCH(QString, button);
        QFETCH(QString, action);
        QFETCH(QString, fault);
        QFETCH(QString, shown);
        // A short time-out keeps the delay and trickle rows fast; cleanup sets it back to 30000.
        NetworkHelper::timeOutMs = 400;
        // A delay past the time-out; a trickle of a byte within it each time, past the deadline.
        QVERIFY(env.server.injectFault(action, fault, fault == "trickle" ? 100 : 3000, -1));
        LogCapture log;
        openLogin();
        typeLogin(kDemoPhone, kDemoPassword);
        // Both social outcomes are scripted so the QQ and Sina rows reach their request whatever
        // the button.
        QQLogin::shared().script = QQAuthOutcome::completed("qqToken55");
        ShareService::shared().userInfoScript = ShareService::UserInfoOutcome{true, {"sinaUid55", {}}};
        tap(button);

        // The message may arrive as a toast or as the HUD label; 8000 ms leaves room for the 3000
        // ms delay.
        QTRY_VERIFY_WITH_TIMEOUT(toastTexts(login).contains(shown) || hudText(login) == shown, 8000);
        // No progress HUD is left waiting.
        QTRY_VERIFY(hudText(login) != "请稍候" && hudText(login) != "授权成功, 正在登录...");
        QVERIFY(!app->isUserLogin);
        QVERIFY(app->userModel.isEmpty());
        QVERIFY(!UserDefaults::standardUserDefaults().boolForKey("userlogin"));
        QCOMPARE(nav->topViewController(), login.data());
        QTRY_VERIFY(!login->_baseProgRessHUD || !login->_baseProgRessHUD->isShowing());
        // The request was logged, so the secret checks below search a log that reached the request
        // stage.
        QVERIFY(LogCapture::wrote("urlString --------", action));
        for (const QString &secret : {kDemoPassword, QStringLiteral("qqToken55"), QStringLiteral("sinaUid55")})
            QVERIFY2(!LogCapture::all().contains(secret), qPrintable(secret));
        WidgetTest::saveScreenshot(window.get(), "login-failure");
    }

    // From the home tab's account button to the user centre, and on to the account settings when
    // asked; then the log-out there.
    LoginViewController *logOutFrom(const QString &from)
    {
        // A fresh window with the home screen as the opener, so the account button opens from the
        // real first tab.
        window = WidgetTest::phoneWindow();
        opener = new HomePageController;
        nav = WidgetTest::navigationIn(window.get(), opener);
        auto *home = qobject_cast<HomePageController *>(opener.data());
        // Lambdas give the QTRY macros a void function to return from, as in openLogin.
        [home] { QTRY_VERIFY(home->_homeBtnRight); }();
        QTest::mouseClick(home->_homeBtnRight, Qt::LeftButton);
        [this] { QTRY_VERIFY(qobject_cast<MyController *>(nav->topViewController())); }();
        auto *centre = qobject_cast<MyController *>(nav->topViewController());
        // Returns null when the user centre never appeared; the caller's QVERIFY(login) then
        // fails.
        if (!centre)
            return nullptr;
        QPointer<ViewController> account = centre;
        if (from == "settings") {
            // The settings tag pushes the screen named "ChangePwdController", whose log-out button
            // is looked up instead.
            centre->pushClickAction(MyController::kSettingsTag);
            [this] { QTRY_COMPARE(nav->topViewController()->objectName(), "ChangePwdController"); }();
            account = nav->topViewController();
        }
        [account] { QTRY_VERIFY(account && account->isVisible()); }();
        // The two screens name their log-out buttons with different case, "logoutBTn" and
        // "logoutBtn".
        auto *logout = account->findChild<QPushButton *>(from == "settings" ? "logoutBTn" : "logoutBtn");
        WidgetTest::tap(logout);
        // qobject_cast gives null if anything other than a login screen ended on top.
        login = qobject_cast<LoginViewController *>(nav->topViewController());
        return login;
    }

    void afterLogOutTheLoginWorks_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("road");
        // Two starting points by five roads give ten rows.
        for (const QString from : {"user centre", "settings"}) {
            for (const QString road : {"back", "registration", "forgotten password", "Sina Weibo binding", "phone login"})
                QTest::newRow(qPrintable(from + ", " + road)) << from << road;
        }
    }

    // A log-out puts a login screen in place of the account's screens, over the tab's first
    // screen: its back button leads there, logged out, and its other roads open their screens as
    // from a login screen pushed by the account button.
    void afterLogOutTheLoginWorks()
    {
        QFETCH(QString, from);
        QFETCH(QString, road);
        // Builds a factory that returns a plain screen with the given name; name points to a
        // string literal, so it stays valid after the lambda is returned.
        const auto recorder = [](const char *name) {
            return [name]() -> ViewController * {
                auto *screen = new ViewController;
                screen->setObjectName(QLatin1String(name));
                return screen;
            };
        };
        screens.regScreen = recorder("regRecorder");
        screens.findPwdScreen = recorder("findPwdRecorder");
        recordBindScreen();

        // Logging in first is what makes the account button lead to the user centre.
        QVERIFY(env.logIn());
        STEP(logOutFrom(from));
        QVERIFY(login);
        QVERIFY(!app->isUserLogin);
        // The account screens are replaced: only the opener and the new login screen remain.
        QCOMPARE(nav->viewControllers(), (QList<ViewController *>{opener.data(), login.data()}));
        QVERIFY(login->hidesBottomBarWhenPushed() && nav->hidesBottomBar());
        QTRY_VERIFY(login->isVisible());
        QCOMPARE(login->tfUserText->text(), QString());   // the stored login is gone
        WidgetTest::saveScreenshot(window.get(), "login-after-log-out");

        if (road == "back") {
            // Back pops to the opener and shows the bottom bar again, still logged out.
            STEP(WidgetTest::tap(login->btnBack));
            QTRY_COMPARE(nav->viewControllers(), QList<ViewController *>{opener.data()});
            QVERIFY(!nav->hidesBottomBar());
            QVERIFY(!app->isUserLogin);
        } else if (road == "registration") {
            STEP(WidgetTest::tap(login->btnReg));
            QTRY_COMPARE(nav->topViewController()->objectName(), "regRecorder");
        } else if (road == "forgotten password") {
            STEP(WidgetTest::tap(login->btnWangJiMiMa));
            QTRY_COMPARE(nav->topViewController()->objectName(), "findPwdRecorder");
        } else if (road == "Sina Weibo binding") {
            // Scripted so the Sina Weibo road reaches the recorded bind screen without a dialog.
            ShareService::shared().userInfoScript = ShareService::UserInfoOutcome{true, {"sinaAfterLogOut1", {}}};
            STEP(WidgetTest::tap(login->btnSinaLogin));
            QTRY_COMPARE(bindAsks.size(), 1);
            QTRY_COMPARE(nav->topViewController()->objectName(), "bindRecorder");
        } else {
            typeLogin(kDemoPhone, kDemoPassword);
            STEP(WidgetTest::tap(login->btnLogin));
            QTRY_VERIFY(qobject_cast<MyController *>(nav->topViewController()));
            QVERIFY(app->isUserLogin);
            // opener, login and the user centre pushed over it.
            QCOMPARE(nav->viewControllers().size(), 3);
        }
    }

    // An automatic login sent before the log-out and answered after it changes nothing: the
    // user stays logged out and the login screen stays.
    void automaticLoginAnsweredAfterLogOut()
    {
        QVERIFY(env.logIn());
        // Count of login exchanges already ended, so the one still out can be recognised when it
        // ends.
        const int ended = env.endedExchanges("UserAction_login");
        // Delays the login answer so it arrives only after the log-out below.
        QVERIFY(env.server.injectFault("UserAction_login", "delay", 800, 1));
        STEP(logOutFrom("user centre"));
        QVERIFY(login);
        QVERIFY(!app->isUserLogin);
        // Unchanged right after the log-out: the home tab's automatic login is still waiting.
        QCOMPARE(env.endedExchanges("UserAction_login"), ended);   // the home tab's, still out
        // Waits up to 10 s for that delayed answer to end, then checks it changed nothing.
        QTRY_COMPARE_WITH_TIMEOUT(env.endedExchanges("UserAction_login"), ended + 1, 10000);
        QVERIFY(!app->isUserLogin);
        QCOMPARE(nav->topViewController(), login.data());
        QVERIFY(AccountModel::storedUserName().isEmpty());
    }

    // In the running app the stand-ins ask with a dialog, filled with an id of the data folder's
    // own: authorised as offered, it is a new social account that goes on to the binding, never
    // the demo account. What the user types there instead is sent.
    void standInDialogsOfferAnIdOfTheirOwn_data()
    {
        QTest::addColumn<bool>("sina");
        QTest::newRow("QQ") << false;
        QTest::newRow("Sina Weibo") << true;
    }

    void standInDialogsOfferAnIdOfTheirOwn()
    {
        QFETCH(bool, sina);
        // Installs the dialogs the running app uses, in place of the scripted outcomes.
        SocialLoginDialogs::install();
        recordBindScreen();
        openLogin();
        const QString name = sina ? "sinaLoginDialog" : "qqLoginDialog";
        const QString action = sina ? "UserAction_loginBySina" : "UserAction_loginByQQ";
        // Taps the button, waits for the dialog, reads the offered id, optionally types another,
        // and presses the second button. It renames the dialog "answered" so the next call cannot
        // find the old one by name.
        const auto ask = [&](const QString &typed) -> QString {
            tap(sina ? "btnSinaLogin" : "btnQQLogin");
            // If no dialog shows within qWaitFor's default wait, a marker is returned that fails
            // the comparisons below.
            if (!QTest::qWaitFor([&] { return window->findChild<AlertView *>(name) && window->findChild<AlertView *>(name)->isShowing(); }))
                return QStringLiteral("(no dialog)");
            auto *dialog = window->findChild<AlertView *>(name);
            auto *field = dialog->findChild<QLineEdit *>("alertTextField0");
            const QString offered = field->text();
            if (!typed.isEmpty())
                field->setText(typed);
            QTest::mouseClick(dialog->findChild<QPushButton *>("alertButton1"), Qt::LeftButton);
            dialog->setObjectName("answered");
            return offered;
        };

        const QString offered = ask({});
        QVERIFY(!offered.isEmpty());
        // The offered id must be neither of these two fixed ids, so authorising it never reaches
        // the demo account.
        QVERIFY(offered != "DEMOQQTOKEN0001" && offered != "5000000001");
        QCOMPARE(offered, sina ? SocialLoginDialogs::sinaUid() : SocialLoginDialogs::qqToken());
        QTRY_COMPARE(bindAsks.size(), 1);
        QCOMPARE(bindAsks.first(), qMakePair(offered, sina));
        QVERIFY(!app->isUserLogin);
        WidgetTest::saveScreenshot(window.get(), name);

        // The same id next time (the binding makes it the new account's), a typed one as typed.
        nav->popToViewController(login, false);
        // The same id is offered again, and the typed id is the one sent to the server.
        QCOMPARE(ask("typedId9"), offered);
        QTRY_COMPARE(lastInfo(action)[sina ? "sinaId" : "qqId"].toString(), "typedId9");
    }
};

// QTEST_MAIN makes the application object and runs every private slot as a test, calling init and
// cleanup around each one.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
