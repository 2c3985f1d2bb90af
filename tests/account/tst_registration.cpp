/*
 * Drives the registration screen with Qt Test against the server held in AppEnvironment. Each test
 * opens a new window in which the login screen's register button pushes RegViewController. The
 * test then fills the form, taps its buttons and checks the HUD texts, the stored credentials and
 * which requests reached the server. openRegistration must run before fill or askCode, because
 * both use the reg pointer it sets; init resets the environment before each test and cleanup drops
 * the window after it. Separate tests run SmsCountdown on its own with shortened timings and
 * classify scanned symbols with ScannedCode.
 */
#include "core/account/AccountModel.h"
#include "screens/account/AccountFormController.h"
#include "screens/account/BindViewController.h"
#include "screens/account/LoginViewController.h"
#include "screens/account/RegViewController.h"
#include "core/account/ScannedCode.h"
#include "screens/account/SmsCountdown.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "core/cities/CityListModel.h"
#include "common/AppEnvironment.h"
#include "common/CodePictures.h"
#include "common/WidgetTest.h"
#include "Platform/ui/AlertView.h"
#include "Platform/ui/CodeReader.h"
#include "Platform/core/CredentialStore.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/core/UserDefaults.h"
#include "AccountTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Registers ScannedCode::Kind as a metatype so scannedCodes_data can declare a column of that type
// and scannedCodes can read it with QFETCH.
Q_DECLARE_METATYPE(ScannedCode::Kind)

using AccountTest::hudText;

// Registration, its SMS-code countdown and what a scanned code does on the form.
class TestRegistration : public QObject
{
    Q_OBJECT

    AppEnvironment env;
    // The shared delegate; the tests read its login flag, city fields and user record, and some
    // set currCityID or the city array directly before opening a screen.
    AppDelegate *app = AppDelegate::getAppDelegate();
    // Owns the current test's top-level window. Resetting it destroys every screen inside, which
    // is why the screen pointers below are QPointer and turn null instead of dangling.
    std::unique_ptr<QWidget> window;
    QPointer<NavigationController> nav;
    QPointer<ViewController> root;
    // Set by openRegistration from the top of the navigation stack; it stays null until then and
    // becomes null again once the window is gone.
    QPointer<RegViewController> reg;

    // The first screen, the login screen over it, and registration opened by its button.
    void openRegistration()
    {
        // Builds a new window with a navigation stack, keeps the window, navigation and root
        // screen in the members, pushes the login screen and returns it so its register button can
        // be clicked.
        auto *login = AccountTest::pushOnNewWindow(window, nav, root, new LoginViewController);
        QTest::mouseClick(login->btnReg, Qt::LeftButton);
        // The push does not complete within the click, so the test waits until a registration
        // screen is on top before taking the pointer.
        QTRY_VERIFY(qobject_cast<RegViewController *>(nav->topViewController()));
        reg = qobject_cast<RegViewController *>(nav->topViewController());
        // Registration is expected to hide the bottom bar while it is shown.
        QVERIFY(reg->hidesBottomBarWhenPushed());
        QTRY_VERIFY(reg->isVisible());
    }

    // Sets the four fields with setText and uses each argument exactly as given, including empty
    // strings, so that the data rows can leave any field blank.
    void fill(const QString &phone, const QString &code, const QString &password, const QString &again)
    {
        reg->userPhone->setText(phone);
        reg->userVeriCode->setText(code);
        reg->userPass->setText(password);
        reg->userPassRE->setText(again);
    }

    // Asks for a code on the form: the countdown runs at once with its grey cover.
    void askCode(const QString &phone)
    {
        reg->userPhone->setText(phone);
        QTest::mouseClick(reg->btnYanZhengMa, Qt::LeftButton);
        // The HUD text is compared right after the click, so the screen must show it before the
        // request gets an answer.
        QCOMPARE(hudText(reg), "正在获取");
        // The countdown, the disabled button and the grey cover must all appear at the moment of
        // the click, before the server has answered.
        QVERIFY(reg->countdown->isRunning());
        QVERIFY(!reg->btnYanZhengMa->isEnabled());
        QVERIFY(reg->btnYanZhengMa->findChild<QWidget *>("greyCover"));
        // Returns only after the kCheckCode request has ended, so callers see the screen as it
        // stands after the server's answer; codeButton relies on this to tell a countdown that
        // carries on from one that a refusal has stopped.
        QTRY_VERIFY(!reg->isSending(RegViewController::kCheckCode));
    }

private slots:
    // Starts the environment once for the whole run; a failure here stops every test.
    void initTestCase() { QVERIFY(env.start()); }
    // Resets the environment before each test function and before each data row.
    void init() { env.reset(); }
    // Destroys the window after each test, and with it every screen the test pushed.
    void cleanup() { window.reset(); }

    // A new user registers with the code the server sent and is logged in at once; the form
    // goes back to the first screen.
    void registerAndBeLoggedIn()
    {
        const QString phone = "13600000001";
        // Captures log output from this point on, so the checks at the end see every line written
        // during the registration.
        AccountTest::LogCapture log;
        openRegistration();
        WidgetTest::saveScreenshot(window.get(), "registration");
        askCode(phone);
        // The HUD confirms the code was sent; the code is read next, after the server has issued
        // it.
        QTRY_COMPARE(hudText(reg), "验证码已发送，请查看短信");
        // Uses the code the server issued for this phone, so the registration carries a matching
        // code.
        fill(phone, AccountTest::lastCode(env, phone), "regpass123", "regpass123");
        WidgetTest::saveScreenshot(window.get(), "registration-filled");
        // Tapped as a user taps it: once the HUD, which takes the touches while it shows, has gone.
        QTRY_VERIFY(hudText(reg).isEmpty());
        STEP(WidgetTest::tap(reg->clickReg));
        QTRY_VERIFY(app->isUserLogin);
        QCOMPARE(hudText(reg), "注册成功");
        // The add request that the server recorded must carry, inside its info object, the city id
        // the app holds at that moment.
        QCOMPARE(env.server.lastRequestOf("UserAction_add")["info"].toObject()["cityId"].toString(), app->currCityID);
        // After success the user record, the stored user name, the password in CredentialStore and
        // the userlogin default all reflect the new account.
        QCOMPARE(Values::text(AccountModel::user(app->userModel), "phone"), phone);
        QCOMPARE(AccountModel::storedUserName(), phone);
        QCOMPARE(CredentialStore::shared().password(phone), "regpass123");
        QVERIFY(UserDefaults::standardUserDefaults().boolForKey("userlogin"));
        QVERIFY(!reg->countdown->isRunning());   // success ends the countdown
        // Once registration succeeds the navigation pops back to the first screen.
        QTRY_COMPARE(nav->topViewController(), root.data());
        // A separate login with the new password proves the server stored the account, not only
        // the app.
        QVERIFY(AccountTest::login(env, phone, "regpass123"));
        // Neither the password nor the SMS code is ever written to the log.
        QVERIFY(log.wrote("urlString --------", "UserAction_add"));
        QVERIFY(!log.all().contains("regpass123"));
        // The code is searched for inside quotes so that digits elsewhere in the log, such as the
        // phone number, cannot match it by chance.
        QVERIFY(!log.all().contains("\"" + AccountTest::lastCode(env, phone) + "\""));
    }

    // The first row uses the demo phone, which is already registered, with a valid code; the
    // second uses a new phone with a code that does not match the one issued.
    void refusedByTheServer_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("goodCode");
        QTest::addColumn<QString>("shown");
        QTest::newRow("phone taken") << AppEnvironment::kDemoPhone << true << "该手机号已注册";
        QTest::newRow("wrong code") << "13600000002" << false << "验证码错误或已过期";
    }

    void refusedByTheServer()
    {
        QFETCH(QString, phone);
        QFETCH(bool, goodCode);
        QFETCH(QString, shown);
        openRegistration();
        askCode(phone);
        // A fixed code is sent when the row asks for a wrong one; otherwise the code the server
        // issued for the phone is sent.
        const QString code = goodCode ? AccountTest::lastCode(env, phone) : QStringLiteral("999999");
        fill(phone, code, "regpass123", "regpass123");
        QTRY_VERIFY(hudText(reg).isEmpty());
        STEP(WidgetTest::tap(reg->clickReg));
        // A refusal shows the server's reason, keeps the user logged out with no stored name, and
        // leaves every field and the screen as they were, so the user can correct the form and
        // send it again.
        QTRY_COMPARE(hudText(reg), shown);
        QVERIFY(!app->isUserLogin);
        QVERIFY(AccountModel::storedUserName().isEmpty());
        QCOMPARE(reg->userPhone->text(), phone);
        QCOMPARE(reg->userVeriCode->text(), code);
        QCOMPARE(reg->userPass->text(), "regpass123");
        QCOMPARE(nav->topViewController(), reg.data());
    }

    // Each row breaks a single rule while the other fields stay valid. The empty-code row also
    // uses short, mismatched passwords, which shows that the code check comes before the password
    // checks. The last row expects no refusal.
    void inputChecks_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("cityId");
        QTest::addColumn<QString>("refusal");
        const QString p = "13600000009";
        QTest::newRow("no phone") << "" << "1234" << "regpass123" << "regpass123" << "1" << "请输入手机号";
        QTest::newRow("phone of 10") << "1360000000" << "1234" << "regpass123" << "regpass123" << "1" << "请输入正确的手机号";
        QTest::newRow("no code, whatever the passwords") << p << "" << "x" << "y" << "1" << "请输入正确的密码和验证码";
        QTest::newRow("password of 7") << p << "1234" << "regpass" << "regpass" << "1" << "密码为8-16为字母加数字...";
        QTest::newRow("password with a hyphen") << p << "1234" << "reg-pass123" << "reg-pass123" << "1" << "密码为8-16为字母加数字...";
        QTest::newRow("passwords differ") << p << "1234" << "regpass123" << "regpass124" << "1" << "密码输入不一致...";
        QTest::newRow("no city id") << p << "1234" << "regpass123" << "regpass123" << "" << "未能获取城市编码，请重新选择城市";
        // Eleven letters pass the phone check, which looks only at the length, so the request is
        // sent.
        QTest::newRow("eleven letters are sent") << "abcdefghijk" << "1234" << "regpass123" << "regpass123" << "1" << "";
    }

    void inputChecks()
    {
        QFETCH(QString, phone);
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, again);
        QFETCH(QString, cityId);
        QFETCH(QString, refusal);
        openRegistration();
        // Taken from the row so that the no-city-id row can leave the city code empty.
        app->currCityID = cityId;
        fill(phone, code, password, again);
        // A direct click is enough here, because no request has been made and no HUD covers the
        // button.
        QTest::mouseClick(reg->clickReg, Qt::LeftButton);
        if (refusal.isEmpty()) {
            // With no refusal, the test only waits for the add request to reach the server.
            QTRY_VERIFY(env.server.actions().contains("UserAction_add"));
            return;
        }
        // A local refusal shows its HUD at once, inside the click.
        QCOMPARE(hudText(reg), refusal);
        // settle lets any pending work finish; after that, no request may have reached the server.
        QVERIFY(env.settle());
        QVERIFY(env.server.requests().isEmpty());
    }

    // The short phone is refused on the device. The good phone keeps counting after the answer.
    // Eleven letters are sent, but the server's refusal stops the countdown at once.
    void codeButton_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("counting");   // after the answer
        QTest::newRow("phone of 10") << "1360000000" << false << false;
        QTest::newRow("good phone: the countdown goes on") << "13600000003" << true << true;
        QTest::newRow("refused (eleven letters): ended at once") << "abcdefghijk" << true << false;
    }

    void codeButton()
    {
        QFETCH(QString, phone);
        QFETCH(bool, sent);
        QFETCH(bool, counting);
        openRegistration();
        if (!sent) {
            // A phone of the wrong length gets a HUD and no countdown, and nothing is sent.
            reg->userPhone->setText(phone);
            QTest::mouseClick(reg->btnYanZhengMa, Qt::LeftButton);
            QCOMPARE(hudText(reg), "请输入手机号...");
            QVERIFY(!reg->countdown->isRunning());
            return;
        }
        askCode(phone);
        // By now askCode has waited for the answer, so this state is the one that follows the
        // server's reply.
        QCOMPARE(reg->countdown->isRunning(), counting);
        QCOMPARE(reg->btnYanZhengMa->isEnabled(), !counting);
        QCOMPARE(reg->btnYanZhengMa->findChild<QWidget *>("greyCover") != nullptr, counting);
        if (!counting)
            QCOMPARE(reg->btnYanZhengMa->text(), "获取验证码");
    }

    // The panel slides in from the right and out again; a chosen city shows on the button.
    void cityPanel()
    {
        // With no cities loaded, the button shows a toast instead of opening the panel.
        app->arrayWithCity.clear();
        openRegistration();
        QTest::mouseClick(reg->localCityButton, Qt::LeftButton);
        QVERIFY(WidgetTest::toastTexts(reg).contains("网络不给力，请稍候重试"));
        QVERIFY(!reg->cityListViewController);
        // Destroys the window, so the second part starts from a new screen that reads the new city
        // array.
        window.reset();

        // A single province is enough for the panel to open.
        auto province = QSharedPointer<CityListModel>::create();
        province->id = "19";
        province->name = "广东省";
        app->arrayWithCity = {province};
        openRegistration();
        QCOMPARE(reg->localCityButton->text(), app->currCity);
        QTest::mouseClick(reg->localCityButton, Qt::LeftButton);
        QVERIFY(reg->cityListViewController);
        // The panel slides in to x 0 and sits at kFormTop, as a child of the registration screen.
        QTRY_COMPARE(reg->cityListViewController->x(), 0);
        QCOMPARE(reg->cityListViewController->y(), RegViewController::kFormTop);
        QCOMPARE(reg->cityListViewController->parentWidget(), reg.data());
        // Waits for the slide to end, so the screenshot shows the panel in its final place.
        QVERIFY(Waits::animationsEnded(reg));
        WidgetTest::saveScreenshot(window.get(), "registration-city-panel");
        // The panel lies over the button now; the toggle slides it out again.
        reg->selectCityClick();
        // The toggle slides the panel back out to x 320.
        QTRY_COMPARE(reg->cityListViewController->x(), 320);

        app->currCity = "广州市";
        // The localCity notification makes the button show the app's current city.
        NotificationCenter::defaultCenter().postNotification("localCity");
        QCOMPARE(reg->localCityButton->text(), "广州市");
    }

    // With a short lock: it counts, ends, starts again; a new start while it runs leaves one
    // pair of timers; ending early, or the screen going, leaves none.
    void countdown()
    {
        // Static timings shared by every SmsCountdown: 10 ms ticks and a 300 ms lock keep this
        // test under a second.
        SmsCountdown::tickMs = 10;
        SmsCountdown::lockMs = 300;
        QPushButton button(SmsCountdown::kRestingTitle);
        // Plays the part of the screen: deleting it must delete the countdown and its timers.
        auto owner = std::make_unique<QObject>();
        auto *countdown = new SmsCountdown(&button, true, owner.get());
        // Counts the countdown's active child timers, so an extra pair left by a repeated start
        // would show up as a count above two.
        const auto activeTimers = [countdown] {
            int n = 0;
            for (QTimer *t : countdown->findChildren<QTimer *>())
                n += t->isActive();
            return n;
        };

        countdown->start();
        // While counting, the button shows a number after its title and is disabled.
        QTRY_VERIFY(button.text().startsWith("获取验证码 5"));
        QVERIFY(!button.isEnabled());
        QTRY_COMPARE(button.text(), SmsCountdown::kRestingTitle);
        QVERIFY(button.isEnabled());
        // Once the lock ends, the title comes back, the button is enabled, btnNumber is back at 60
        // and no timer is left running.
        QCOMPARE(countdown->btnNumber, 60);
        QCOMPARE(activeTimers(), 0);

        countdown->start();
        // A second start while the first is running must replace the pair of timers rather than
        // add another: exactly two are active and the number has not moved yet.
        countdown->start();
        QCOMPARE(activeTimers(), 2);
        QCOMPARE(countdown->btnNumber, 60);

        // Ending early clears both timer members, re-enables the button and removes the grey
        // cover.
        countdown->finish();
        QCOMPARE(activeTimers(), 0);
        QVERIFY(!countdown->btnShopTimer && !countdown->endTimer);
        QVERIFY(button.isEnabled());
        QVERIFY(!button.findChild<QWidget *>("greyCover"));

        countdown->start();
        QPointer<QTimer> tick = countdown->btnShopTimer;
        QPointer<QTimer> end = countdown->endTimer;
        // The timers are children of the countdown, which belongs to owner, so deleting owner must
        // null both QPointers.
        owner.reset();   // the screen goes
        QVERIFY(!tick && !end);
    }

    void scanOnTheForm_data()
    {
        QTest::addColumn<bool>("bind");
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QString>("cardNumber");
        QTest::addColumn<QString>("clipboard");
        // An EAN-13 picture fills the card number on either form and leaves the clipboard alone. A
        // Wi-Fi QR code leaves the card number empty and puts its password on the clipboard.
        QTest::newRow("registration, EAN-13") << false << CodePictures::ean13("690123456789") << "6901234567892" << "before";
        QTest::newRow("binding, EAN-13") << true << CodePictures::ean13("690123456789") << "6901234567892" << "before";
        QTest::newRow("registration, Wi-Fi QR code") << false << CodePictures::qr("ssid:Home;pwd:open123") << "" << "open123";
    }

    // The scan button presents the reader with the form's own "取消" over it; the first symbol
    // fills the card number (or is shown) and the reader goes.
    void scanOnTheForm()
    {
        QFETCH(bool, bind);
        QFETCH(QImage, picture);
        QFETCH(QString, cardNumber);
        QFETCH(QString, clipboard);
        // The clipboard is set to a known value so that an unchanged clipboard can be told apart
        // from a changed one.
        QGuiApplication::clipboard()->setText("before");
        QPointer<AccountFormController> form;
        if (bind) {
            form = AccountTest::pushOnNewWindow(window, nav, root, new BindViewController);
        } else {
            openRegistration();
            form = reg.data();
        }
        // The reader will be given this picture the next time it looks.
        CodeReader::scriptNextPicture(picture);
        QTest::mouseClick(form->findChild<QPushButton *>("btnSaoMiao"), Qt::LeftButton);
        QPointer<CodeReader> first = bind ? qobject_cast<BindViewController *>(form)->reader : reg->reader;
        QVERIFY(first);
        // The clipboard and the card field are checked with QTRY because the reader reports its
        // symbol after the click.
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), clipboard);
        QTRY_COMPARE(form->findChild<QLineEdit *>("userCardID")->text(), cardNumber);
        // The reader must be hidden or deleted after its first symbol.
        QTRY_VERIFY(!first || !first->isVisible());

        // The form's "取消" closes a reader that has read nothing (what the first scan said put
        // away first, as the user would).
        WidgetTest::dismissAlerts();
        // A plain white picture holds no symbol, so the reader stays open until it is cancelled.
        QImage blank(200, 200, QImage::Format_Grayscale8);
        blank.fill(Qt::white);
        CodeReader::scriptNextPicture(blank);
        QTest::mouseClick(form->findChild<QPushButton *>("btnSaoMiao"), Qt::LeftButton);
        QPointer<QPushButton> cancel = bind ? qobject_cast<BindViewController *>(form)->clickDism : reg->clickDism;
        QPointer<CodeReader> reader = bind ? qobject_cast<BindViewController *>(form)->reader : reg->reader;
        QVERIFY(cancel && reader);
        QTRY_VERIFY(reader->isVisible());
        // The reader shows none of its own controls, so the form's cancel button is the only way
        // out.
        QVERIFY(!reader->showsControls());
        QCOMPARE(cancel->text(), "取消");
        // The cancel button is a 40-pixel strip across the full width, along the bottom of the
        // form.
        QCOMPARE(cancel->geometry(), QRect(0, form->height() - 40, form->width(), 40));
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY(!reader || !reader->isVisible());
    }

    void scannedCodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("type");
        QTest::addColumn<ScannedCode::Kind>("kind");
        QTest::addColumn<QString>("password");
        using K = ScannedCode::Kind;
        // Only http addresses count as web addresses; https ones are ignored. A Wi-Fi password is
        // the text after its first colon following the semicolon, so later colons are kept, as in
        // se:cret. A blank in it makes the whole code ignored.
        QTest::newRow("EAN-13: a card number") << "6901234567892" << "EAN-13" << K::CardNumber << "";
        QTest::newRow("web address") << "http://corvina.example.com/a" << "QR-Code" << K::WebAddress << "";
        QTest::newRow("https is not") << "https://example.com" << "QR-Code" << K::Ignored << "";
        QTest::newRow("Wi-Fi") << "ssid:Home;pwd:se:cret" << "QR-Code" << K::WifiPassword << "se:cret";
        QTest::newRow("Wi-Fi without ;") << "ssid:Home" << "QR-Code" << K::Ignored << "";
        QTest::newRow("Wi-Fi without : in the password part") << "ssid:Home;secret" << "QR-Code" << K::Ignored << "";
        QTest::newRow("Wi-Fi with a blank") << "ssid:Home;pwd:a b" << "QR-Code" << K::Ignored << "";
        QTest::newRow("other text") << "hello" << "QR-Code" << K::Ignored << "";
    }

    void scannedCodes()
    {
        QFETCH(QString, text);
        QFETCH(QString, type);
        QFETCH(ScannedCode::Kind, kind);
        QFETCH(QString, password);
        // Checks the pure classification first, then the same text as delivered to the screen.
        const ScannedCode code = ScannedCode::classify(text, type);
        QCOMPARE(code.kind, kind);
        QCOMPARE(code.password, password);

        QGuiApplication::clipboard()->setText("before");
        openRegistration();
        // Hands the symbol straight to the screen, so no reader is involved.
        reg->takeScannedSymbol(text, type);
        QCOMPARE(reg->userCardID->text(), kind == ScannedCode::Kind::CardNumber ? text : QString());
        const auto alerts = AlertView::visibleAlerts(reg);
        // Web addresses and Wi-Fi passwords each raise exactly one alert; other kinds raise none.
        QCOMPARE(alerts.size(), kind == ScannedCode::Kind::WebAddress || kind == ScannedCode::Kind::WifiPassword ? 1 : 0);
        if (kind == ScannedCode::Kind::WebAddress)
            QCOMPARE(alerts.first()->message(), "It will use the browser to this URL。");
        if (kind == ScannedCode::Kind::WifiPassword)
            QCOMPARE(alerts.first()->title(), text);
        // Only a Wi-Fi password changes the clipboard; every other kind leaves it as it was.
        QCOMPARE(QGuiApplication::clipboard()->text(), kind == ScannedCode::Kind::WifiPassword ? password : QStringLiteral("before"));
        // No kind of scanned code sends anything to the server.
        QVERIFY(env.server.requests().isEmpty());
    }
};

QTEST_MAIN(TestRegistration)
#include "tst_registration.moc"
