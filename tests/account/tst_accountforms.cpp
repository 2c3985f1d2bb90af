/*
 * Drives the account forms through their widgets and a development server: password reset,
 * social-login binding, local input checks, the server's limit on verification codes, injected
 * network faults, and double presses. Each case puts its screen on a fresh window through pushed()
 * or openLogin(), fills line edits and presses buttons found by object name with set() and tap(),
 * then checks HUD and shown texts, countdowns, login state and the requests the server logged.
 * formWithRequest() maps a row's screen name to a filled form and the button that sends its
 * request, so faults() and pressedTwiceSendsOne() share one table of screens. init() resets the
 * server and both social-login scripts, and cleanup() destroys the window and puts back the
 * default network time-out that faults() lowers.
 */
#include "core/account/AccountModel.h"
#include "core/base/AppConfig.h"
#include "screens/account/BindViewController.h"
#include "screens/account/ChangePwdController.h"
#include "screens/account/FindPwdController.h"
#include "screens/account/LoginViewController.h"
#include "screens/account/RegViewController.h"
#include "screens/account/SmsCountdown.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "common/AppEnvironment.h"
#include "common/WidgetTest.h"
#include "Platform/core/CredentialStore.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/core/QQLogin.h"
#include "Platform/core/ShareService.h"
#include "Platform/core/UserDefaults.h"
#include "service/NetworkHelper.h"
#include "AccountTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using AccountTest::hudText;

// Password reset, social binding, and how every account form bears faults and double taps.
class TestAccountForms : public QObject
{
    Q_OBJECT

    AppEnvironment env;
    // The shared app delegate, read for login state (isUserLogin, isQQLogin, userModel) after
    // forms answer.
    AppDelegate *app = AppDelegate::getAppDelegate();
    std::unique_ptr<QWidget> window;
    QPointer<NavigationController> nav;
    QPointer<ViewController> root;
    QPointer<LoginViewController> login;
    // Counter for nicknames, so each nickname save asks for a name the account has not had.
    int names = 0;

    void openLogin()
    {
        // Keeps the login screen in login so cases can press its own buttons and compare its
        // findPwd pointer.
        login = AccountTest::pushOnNewWindow(window, nav, root, new LoginViewController);
    }

    template <typename T>
    T *top()
    {
        // QTRY_VERIFY returns from the function it sits in when it fails, which only compiles in a
        // void function; the lambda gives it one, so a failed wait marks the test failed and top()
        // still returns, possibly null.
        [this] { QTRY_VERIFY(qobject_cast<T *>(nav->topViewController()) && nav->topViewController()->isVisible()); }();
        return qobject_cast<T *>(nav->topViewController());
    }

    template <typename T>
    T *pushed(T *screen)
    {
        // Every push builds a new window, replacing and destroying the one of a previous push.
        return AccountTest::pushOnNewWindow(window, nav, root, screen);
    }

    void set(QWidget *screen, const QString &field, const QString &text)
    {
        // Fields are found by object name, so renaming a line edit in a form breaks the lookup
        // here and fails with that name.
        auto *edit = screen->findChild<QLineEdit *>(field);
        QVERIFY2(edit, qPrintable(field));
        edit->setText(text);
    }

    void tap(QWidget *screen, const QString &name)
    {
        auto *button = screen->findChild<QPushButton *>(name);
        // A hidden button fails the case instead of being clicked, so a test cannot press a
        // control the user could not see.
        QVERIFY2(button && button->isVisible(), qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // A screen of the table below, on a navigation, its form filled so that its request goes.
    AccountFormController *formWithRequest(const QString &screen, QString *button)
    {
        // Every form uses the same phone; the fault and double-press rows need a request to leave,
        // not a real account.
        const QString phone = "13500000009";
        if (screen == "registration") {
            // The full registration form, so pressing clickReg passes the local checks and sends
            // UserAction_add.
            auto *reg = pushed(new RegViewController);
            set(reg, "userPhone", phone); set(reg, "userVeriCode", "1234");
            set(reg, "userPass", "formpass123"); set(reg, "userPassRE", "formpass123");
            *button = "clickReg";
            return reg;
        }
        if (screen == "registration code") {
            // Only the phone is filled: the code button needs nothing more.
            auto *reg = pushed(new RegViewController);
            set(reg, "userPhone", phone);
            *button = "btnYanZhengMa";
            return reg;
        }
        if (screen == "reset") {
            auto *find = pushed(new FindPwdController);
            set(find, "userPhone", phone); set(find, "dataCode", "1234");
            set(find, "newPwd", "formpass123"); set(find, "newPwd2", "formpass123");
            *button = "btnFindPwd";
            return find;
        }
        if (screen == "reset code") {
            auto *find = pushed(new FindPwdController);
            set(find, "userPhone", phone);
            *button = "btnClick";
            return find;
        }
        if (screen == "bind" || screen == "bind code") {
            // openID is set before the push, so the bind screen has its social id from the start.
            auto *bind = new BindViewController;
            bind->openID = "qqFault1";
            pushed(bind);
            set(bind, "userPhone", phone); set(bind, "checkCodeField", "1234");
            *button = screen == "bind" ? "btnBind" : "getCheckCodeBtn";
            return bind;
        }
        // The account settings, logged in.
        if (!env.logIn())
            return nullptr;
        auto *settings = pushed(new ChangePwdController);
        if (screen == "nickname") {
            // Never the name the account has (a timed-out save may still have changed it).
            set(settings, "nicknameTextField", QStringLiteral("名字%1").arg(++names));
            *button = "userBtn";
        } else {
            // changeView() switches the settings to the phone-and-code part, where
            // getCheckCodeButton lives; any screen name but "nickname" lands here.
            settings->changeView();
            *button = "getCheckCodeButton";
        }
        return settings;
    }

private slots:
    void initTestCase() { QVERIFY(env.start()); }
    void init()
    {
        env.reset();
        // Scripted QQ and Sina outcomes would otherwise carry from bindSocialLogin into the next
        // case.
        QQLogin::shared().reset();
        ShareService::shared().userInfoScript.reset();
    }
    void cleanup()
    {
        window.reset();
        // Restores the 30000 ms time-out that faults() lowers to 400, so later cases are not cut
        // short.
        NetworkHelper::timeOutMs = 30000;
    }

    // The login screen's forgotten-password button; a code, the new password twice; the server's
    // message, the screen stays, nobody is logged in, and the new password logs in.
    void resetPassword()
    {
        const QString phone = "13500000001";
        // The account exists with the old password, so the reset changes a real password that 410
        // can check is gone.
        QVERIFY(AccountTest::registerAccount(env, phone, "oldpass123").isValid());
        openLogin();
        // The forgotten-password button pushes a FindPwdController, and the login screen keeps a
        // pointer to it.
        QTest::mouseClick(login->btnWangJiMiMa, Qt::LeftButton);
        auto *find = top<FindPwdController>();
        QCOMPARE(login->findPwd.data(), find);
        WidgetTest::saveScreenshot(window.get(), "password-reset");
        set(find, "userPhone", phone);
        tap(find, "btnClick");
        // The countdown runs from the tap itself, before the server answers, while the HUD first
        // shows the sending text and then the sent text.
        QVERIFY(find->countdown->isRunning());
        QCOMPARE(hudText(find), "正在发送验证码...");
        QTRY_COMPARE(hudText(find), "验证码已发送");
        set(find, "dataCode", AccountTest::lastCode(env, phone));
        set(find, "newPwd", "newpass789");
        set(find, "newPwd2", "newpass789");
        // A successful reset stays on the reset screen and neither logs in nor stores a user name.
        tap(find, "btnFindPwd");
        QTRY_COMPARE(hudText(find), "成功");
        QCOMPARE(nav->topViewController(), find);
        QVERIFY(!app->isUserLogin);
        QVERIFY(AccountModel::storedUserName().isEmpty());
        // The new password logs in and the old one no longer does, so the server changed it.
        QVERIFY(AccountTest::login(env, phone, "newpass789"));
        QVERIFY(!AccountTest::login(env, phone, "oldpass123"));
        // Back leads to the login screen that pushed the reset screen.
        tap(find, "btnBack");
        QTRY_COMPARE(nav->topViewController(), login.data());
    }

    void resetChecks_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("again");
        // An empty refusal means the form passes its checks and the request goes to the server.
        QTest::addColumn<QString>("shown");   // a refusal; empty: sent
        // Ten digits instead of eleven; the code button and the confirm button refuse with
        // slightly different texts, both checked as they are.
        QTest::newRow("code, bad phone") << "btnClick" << "1350000000" << "" << "" << "请输入手机号或者您输入号码有误";
        QTest::newRow("confirm, bad phone") << "btnFindPwd" << "1350000000" << "newpass789" << "newpass789" << "请输入手机号或者您输入号码有误。";
        // Seven characters, one below the form's lower bound.
        QTest::newRow("password of 7") << "btnFindPwd" << "13500000002" << "short12" << "short12" << "密码为8-16为字母加数字...";
        QTest::newRow("passwords differ") << "btnFindPwd" << "13500000002" << "newpass789" << "newpass780" << "密码不一致";
        // No code is typed, yet the form sends the request and the server's refusal is what shows.
        QTest::newRow("an empty code is sent") << "btnFindPwd" << "13500000002" << "newpass789" << "newpass789" << "";
    }

    void resetChecks()
    {
        QFETCH(QString, button);
        QFETCH(QString, phone);
        QFETCH(QString, password);
        QFETCH(QString, again);
        QFETCH(QString, shown);
        auto *find = pushed(new FindPwdController);
        set(find, "userPhone", phone);
        set(find, "newPwd", password);
        set(find, "newPwd2", again);
        tap(find, button);
        if (shown.isEmpty()) {
            // Waits for the request to reach the server, then for its answer in the HUD.
            QTRY_VERIFY(env.server.actions().contains("UserAction_lostPwd"));
            QTRY_COMPARE(hudText(find), "该手机号和帐号不对应");
            return;
        }
        // A local refusal shows at once, starts no countdown, and after the server settles nothing
        // has reached it.
        QCOMPARE(hudText(find), shown);
        QVERIFY(!find->countdown->isRunning());
        QVERIFY(env.settle());
        QVERIFY(env.server.requests().isEmpty());
    }

    void bindSocialLogin_data()
    {
        QTest::addColumn<bool>("sina");
        QTest::newRow("QQ") << false;
        QTest::newRow("Sina Weibo") << true;
    }

    // A social login without a phone number opens the bind screen; a code and the bind log the
    // user in and the screens go back to the first one.
    void bindSocialLogin()
    {
        QFETCH(bool, sina);
        const QString id = sina ? "sinaNew42" : "qqNew42";
        const QString phone = sina ? "13500000003" : "13500000004";
        openLogin();
        // Sina answers through the share service's user-info script, QQ through the QQ login
        // script; both hand back an id with no phone, which leads to the bind screen.
        if (sina)
            ShareService::shared().userInfoScript = ShareService::UserInfoOutcome{true, {id, {}}};
        else
            QQLogin::shared().script = QQAuthOutcome::completed(id);
        QTest::mouseClick(sina ? login->btnSinaLogin : login->btnQQLogin, Qt::LeftButton);
        // Held in a QPointer because going back after the bind can destroy the screen, as 488
        // allows.
        QPointer<BindViewController> bind = top<BindViewController>();
        QCOMPARE(bind->openID, id);
        QCOMPARE(bind->isSina, sina);
        WidgetTest::saveScreenshot(window.get(), "bind");
        set(bind, "userPhone", phone);
        tap(bind, "getCheckCodeBtn");
        QVERIFY(bind->countdown->isRunning());
        QTRY_COMPARE(hudText(bind), "验证码已发送，请查看短信");
        set(bind, "checkCodeField", AccountTest::lastCode(env, phone));
        tap(bind, "btnBind");
        // The binding text shows as soon as the button is pressed, before the server answers.
        QCOMPARE(hudText(bind), "绑定中，请稍候");
        QTRY_VERIFY(app->isUserLogin);
        // isQQLogin is set only for a QQ binding, and the stored credentials are the ones in the
        // logged-in user's model.
        QCOMPARE(app->isQQLogin, !sina);
        QCOMPARE(Values::text(AccountModel::user(app->userModel), "phone"), phone);
        QCOMPARE(AccountModel::storedUserName(), Values::text(AccountModel::user(app->userModel), "userName"));
        QCOMPARE(AccountModel::storedPassword(), Values::text(AccountModel::user(app->userModel), "pwd"));
        // The countdown is stopped if the bind screen still exists.
        QVERIFY(!bind || !bind->countdown->isRunning());
        // After the bind the navigation returns to its first screen.
        QTRY_COMPARE(nav->topViewController(), root.data());
    }

    void bindChecks_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("code, no phone") << "getCheckCodeBtn" << "" << "" << "请输入手机号...";
        QTest::newRow("code, ten digits") << "getCheckCodeBtn" << "1350000000" << "" << "请输入正确的手机号...";
        QTest::newRow("bind, no phone") << "btnBind" << "" << "1234" << "请输入手机号码";
        QTest::newRow("bind, ten digits") << "btnBind" << "1350000000" << "1234" << "请输入正确的手机号码";
        QTest::newRow("bind, no code") << "btnBind" << "13500000005" << "" << "请输入验证码";
    }

    void bindChecks()
    {
        QFETCH(QString, button);
        QFETCH(QString, phone);
        QFETCH(QString, code);
        QFETCH(QString, shown);
        auto *bind = pushed(new BindViewController);
        set(bind, "userPhone", phone);
        set(bind, "checkCodeField", code);
        tap(bind, button);
        // Each row is refused by the form itself, so no request reaches the server.
        QCOMPARE(hudText(bind), shown);
        QVERIFY(env.settle());
        QVERIFY(env.server.requests().isEmpty());
    }

    // A refused bind shows the server's message, and the user is not logged in.
    void bindRefused()
    {
        auto *bind = new BindViewController;
        // The id is set before the push, as on every bind screen here.
        bind->openID = "qqRefused1";
        pushed(bind);
        set(bind, "userPhone", "13500000006");
        set(bind, "checkCodeField", "999999");
        tap(bind, "btnBind");
        // The server's refusal is shown, nobody is logged in, and the wrong code stays in its
        // field for correction.
        QTRY_COMPARE(hudText(bind), "验证码错误或已过期");
        QVERIFY(!app->isUserLogin);
        QCOMPARE(bind->findChild<QLineEdit *>("checkCodeField")->text(), "999999");
    }

    void cardFieldsAreHidden_data()
    {
        QTest::addColumn<bool>("bind");
        QTest::newRow("registration") << false;
        QTest::newRow("social binding") << true;
    }

    // Neither form sends a smart card, so none of its card fields shows: a card typed there
    // would be lost without a word. The scan button stays, and the bind screen's card city
    // still follows the card-city picker's choice.
    void cardFieldsAreHidden()
    {
        QFETCH(bool, bind);
        AccountFormController *form = bind ? static_cast<AccountFormController *>(pushed(new BindViewController))
                                           : pushed(new RegViewController);
        // The bind form has four card widgets to hide, the registration form one.
        const QStringList cardFields = bind ? QStringList{"userCardID", "cityID", "btnCarIDCity", "discribe"}
                                            : QStringList{"userCardID"};
        for (const QString &name : cardFields) {
            auto *field = form->findChild<QWidget *>(name);
            QVERIFY2(field && !field->isVisible(), qPrintable(name));
        }
        // No visible label may name the card, so hiding the field leaves no orphan caption behind.
        for (QLabel *label : form->findChildren<QLabel *>())
            QVERIFY2(!label->isVisible() || !label->text().contains("机顶盒卡"), qPrintable(label->text()));
        // The scan button must stay visible while the card fields are hidden.
        QVERIFY(form->findChild<QPushButton *>("btnSaoMiao")->isVisible());
        WidgetTest::saveScreenshot(window.get(), bind ? "bind-form" : "registration-form");
        if (!bind)
            return;
        // The picker's choice goes through user defaults under OtherCity and the newCardCity
        // notification; the bind form's cityID follows it.
        UserDefaults::standardUserDefaults().setObject(QStringLiteral("广州市"), "OtherCity");
        NotificationCenter::defaultCenter().postNotification("newCardCity");
        QCOMPARE(qobject_cast<BindViewController *>(form)->cityID->text(), "广州市");
    }

    // The settings' code request for a phone that is not the account's: the server refuses it
    // (errCode -1, HTTP 200) and the screen says why; no countdown.
    void settingsCodeForAnotherPhone()
    {
        QVERIFY(env.logIn());
        auto *settings = pushed(new ChangePwdController);
        // This button opens the phone-and-code part, as changeView() does in formWithRequest.
        tap(settings, "changePassWordBtn");
        set(settings, "userPhone", "13511112222");
        tap(settings, "getCheckCodeButton");
        QTRY_COMPARE(hudText(settings), "该手机号和帐号不对应");
        // A refused request leaves no countdown, so the user can ask again at once.
        QVERIFY(!settings->countdown->isRunning());
    }

    // Past the server's bound on codes (a bare server: the demo's public code has none), a code
    // request is refused with a message every code screen shows as it is.
    void codeAskedTooOften_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("counting"); // the countdown after the refusal, as each screen runs it
        QTest::newRow("registration") << "registration" << false;
        QTest::newRow("bind") << "bind" << false;
        QTest::newRow("reset") << "reset" << true;
        QTest::newRow("settings") << "settings" << true;
    }
    void codeAskedTooOften()
    {
        QFETCH(QString, screen);
        QFETCH(bool, counting);
        DevServer bare;
        // A server started with empty options, unlike the demo server, enforces the bound on
        // codes.
        QVERIFY(bare.start({}));
        AppConfig &config = AppConfig::instance();
        const QString demoServer = config.value(QStringLiteral("base_url"));
        config.setValue(QStringLiteral("base_url"), bare.baseUrl());
        // The guard restores the demo server's address on every exit, including a failed QVERIFY,
        // so later cases talk to the demo server again.
        const auto back = qScopeGuard([&] { config.setValue(QStringLiteral("base_url"), demoServer); });
        const RequestMaker &maker = RequestMaker::sharedInstance();
        const QString phone = "13500000010";
        // A code of the purpose the screen asks for was issued just now.
        env.ask(maker.getVeriCodeByPhone(QStringLiteral("wifi"), phone));
        if (screen == "reset" || screen == "settings") {
            // Reset and settings need an existing account: it is made with the first code, and
            // then a reset code is asked, giving two codes for that phone.
            const QVariant made = env.ask(maker.getAddUser(QStringLiteral("wifi"), phone, "formpass123", bare.smsCodes(phone).value(0), "1"));
            QCOMPARE(AccountModel::takeLoginAnswer(AccountModel::LoginAnswer::Registration, made, phone, "formpass123"),
                     AccountModel::Outcome::Success);
            QVERIFY(AccountModel::isSuccess(env.ask(maker.getLostPwdGetVeriCode(QStringLiteral("wifi"), phone))));
        }
        // The codes issued before the screen asks: 2 for reset and settings, 1 for the others.
        QCOMPARE(bare.smsCodes(phone).size(), screen == "reset" || screen == "settings" ? 2 : 1);

        AccountFormController *form = nullptr;
        QString button;
        if (screen == "registration") {
            form = pushed(new RegViewController);
            button = "btnYanZhengMa";
        } else if (screen == "bind") {
            auto *bind = new BindViewController;
            bind->openID = "qqRationed1";
            form = pushed(bind);
            button = "getCheckCodeBtn";
        } else if (screen == "reset") {
            form = pushed(new FindPwdController);
            button = "btnClick";
        } else {
            auto *settings = pushed(new ChangePwdController);
            settings->changeView();
            form = settings;
            button = "getCheckCodeButton";
        }
        set(form, "userPhone", phone);
        tap(form, button);
        // The server's refusal text must appear on the form unchanged.
        QTRY_VERIFY(AccountTest::shownTexts(form).contains("获取验证码过于频繁，请稍后再试"));
        // After the refusal, reset and settings leave their countdown running, registration and
        // bind do not.
        QCOMPARE(form->findChild<SmsCountdown *>()->isRunning(), counting);
        // The count is unchanged, so the refused request issued no code.
        QCOMPARE(bare.smsCodes(phone).size(), screen == "reset" || screen == "settings" ? 2 : 1);
    }

    void faults_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("shown");
        // The generic retry message each form shows when a request fails without a usable answer.
        const QString retry = AccountFormController::kRetryText;
        const QList<QPair<QString, QString>> requests{
            {"registration", "UserAction_add"},
            {"registration code", "UserAction_getVeriCodeByPhone"},
            {"reset", "UserAction_lostPwd"},
            {"reset code", "UserAction_lostPwdGetVeriCode"},
            {"bind", "UserAction_addByQQNew"},
            {"bind code", "UserAction_getVeriCodeByPhone"},
            {"nickname", "UserAction_updateUserNameById"},
            {"settings code", "UserAction_lostPwdGetVeriCode"},
        };
        // 8 requests times 4 faults gives 32 rows; only HTTP 500 expects a message other than the
        // retry text.
        for (const auto &[screen, action] : requests) {
            for (const QString fault : {"drop", "delay", "nonjson", "http500"}) {
                // An HTTP 500 shows the message it carries, except on the settings' code request,
                // where its errCode -1 would read as "not the account's phone".
                const QString refusal = screen == "settings code" ? retry : "server error";
                QTest::newRow(qPrintable(screen + ", " + fault)) << screen << action << fault
                                                                << (fault == "http500" ? refusal : retry);
            }
        }
    }

    // Each request bears a dropped connection, a time-out, a body that is no JSON and HTTP 500:
    // no progress HUD stays, a message shows, the form keeps what was typed, and a code request
    // that failed leaves the button usable at once.
    void faults()
    {
        QFETCH(QString, screen);
        QFETCH(QString, action);
        QFETCH(QString, fault);
        QFETCH(QString, shown);
        // With a 400 ms time-out, the 3000 passed with the delay fault below makes the delayed
        // request time out.
        NetworkHelper::timeOutMs = 400;
        QString button;
        AccountFormController *form = formWithRequest(screen, &button);
        QVERIFY(form);
        // Injected before the tap, so the request the button sends meets the fault.
        QVERIFY(env.server.injectFault(action, fault, 3000, -1));
        // Snapshot of every line edit by object name, compared after the failure to show the form
        // kept what was typed.
        QMap<QString, QString> typed;
        for (QLineEdit *field : form->findChildren<QLineEdit *>())
            typed.insert(field->objectName(), field->text());
        tap(form, button);
        // Up to 8 s: a timed-out request has to run its 400 ms time-out before the message can
        // show.
        QTRY_VERIFY_WITH_TIMEOUT(AccountTest::shownTexts(form).contains(shown), 8000);
        // The progress HUD is either gone or itself shows the failure message.
        QTRY_VERIFY(!form->_baseProgRessHUD || AccountTest::hudText(form) == shown);
        for (QLineEdit *field : form->findChildren<QLineEdit *>())
            QCOMPARE(field->text(), typed.value(field->objectName()));
        // An HTTP 500 on the reset code request is the one failure after which the countdown keeps
        // running; every other failure stops it.
        const bool refusalKeepsCounting = screen == "reset code" && fault == "http500";
        if (auto *countdown = form->findChild<SmsCountdown *>())
            QCOMPARE(countdown->isRunning(), refusalKeepsCounting);
        // Only the nickname and settings-code screens started logged in; no fault may log anyone
        // in.
        QVERIFY(!app->isUserLogin || screen == "nickname" || screen == "settings code");
    }

    void pressedTwiceSendsOne_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("action");
        QTest::newRow("registration") << "registration" << "UserAction_add";
        QTest::newRow("reset") << "reset" << "UserAction_lostPwd";
        QTest::newRow("bind") << "bind" << "UserAction_addByQQNew";
        QTest::newRow("nickname") << "nickname" << "UserAction_updateUserNameById";
        QTest::newRow("settings code") << "settings code" << "UserAction_lostPwdGetVeriCode";
    }

    void pressedTwiceSendsOne()
    {
        QFETCH(QString, screen);
        QFETCH(QString, action);
        QString button;
        QPointer<AccountFormController> form = formWithRequest(screen, &button);
        QVERIFY(form);
        // The first press's request is delayed once by 300, so it is still open when the second
        // press comes.
        QVERIFY(env.server.injectFault(action, "delay", 300, 1));
        auto *pressed = form->findChild<QPushButton *>(button);
        // A mouse click, then a direct click(), which reaches the button even if the first press
        // put a HUD over it.
        QTest::mouseClick(pressed, Qt::LeftButton);
        pressed->click();   // through any HUD the first press put up
        QTRY_VERIFY(!env.server.requestsOf(action).isEmpty());
        // Answered (a saved nickname closes the screen).
        QTRY_VERIFY(!form || std::ranges::none_of(QList<int>{10, 20, 100, 101, 200, 400}, [&form](int c) { return form->isSending(c); }));
        // The two presses reached the server as a single request.
        QCOMPARE(env.server.requestsOf(action).size(), 1);
    }
};

QTEST_MAIN(TestAccountForms)
#include "tst_accountforms.moc"
