/*
 * Exercises the user centre (MyController) and the account settings screen (ChangePwdController)
 * with Qt Test. Each test logs in through AppEnvironment or creates an account, pushes the screen
 * onto a new window and drives it through child widgets found by object name. The push, tap and
 * type helpers report a missing widget by its name. cleanup drops the window, restores the network
 * timeout and clears the two ScreenRegistry factories that one test replaces. The checks cover the
 * requests that reach the server, the user record in AppDelegate, stored defaults and what each
 * screen shows, across avatar upload, nickname and password changes and both log-outs.
 */
#include "core/account/AccountModel.h"
#include "screens/account/ChangePwdController.h"
#include "screens/account/LoginViewController.h"
#include "screens/account/MyController.h"
#include "screens/account/SmsCountdown.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "core/base/AppConfig.h"
#include "core/base/CommandModel.h"
#include "common/AppEnvironment.h"
#include "common/WidgetTest.h"
#include "screens/movies/HomePageController.h"
#include "Platform/ui/ActionSheet.h"
#include "Platform/ui/AlertView.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/ImagePicker.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/ui/ProgressHUD.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/ui/SystemBrowser.h"
#include "Platform/core/UserDefaults.h"
#include "service/NetworkHelper.h"
#include "AccountTestSupport.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using AccountTest::hudText;

// The user centre and the account settings against the stand-in server.
class TestUserCentre : public QObject
{
    Q_OBJECT

    AppEnvironment env;
    AppDelegate *app = AppDelegate::getAppDelegate();
    std::unique_ptr<QWidget> window;
    QPointer<NavigationController> nav;
    QPointer<ViewController> root;

    // Pushes the screen onto a new window with its navigation stack and returns it with its own
    // type.
    template <typename T>
    T *push(T *screen)
    {
        return AccountTest::pushOnNewWindow(window, nav, root, screen);
    }

    void tap(QWidget *screen, const QString &name)
    {
        // Finds any button by object name and requires it to exist and be visible before clicking,
        // so a renamed or hidden widget is reported by its name.
        auto *button = screen->findChild<QAbstractButton *>(name);
        QVERIFY2(button && button->isVisible(), qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void type(QWidget *screen, const QString &name, const QString &text)
    {
        // Finds the field by object name and sets its text directly.
        auto *field = screen->findChild<QLineEdit *>(name);
        QVERIFY2(field, qPrintable(name));
        field->setText(text);   // Chinese text cannot be typed key by key
    }

    static QColor centreColour(const QPixmap &picture)
    {
        // Samples the middle pixel, the part of the picture that any square or round cut keeps.
        return picture.toImage().pixelColor(picture.width() / 2, picture.height() / 2);
    }

    // Picks a picture of one colour for the avatar through the action sheet's album button.
    void chooseAvatar(MyController *centre, const QColor &colour)
    {
        // The picture is wider than it is high (300 by 200), so the avatar written later can be
        // checked for its 200 by 200 square cut.
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(colour);
        ImagePicker::scriptNextPicture(picture);
        QTest::mouseClick(centre->btnHeadView, Qt::LeftButton);
        // The sheet must offer the camera, the album and a cancel button; index 1 is the album,
        // which delivers the scripted picture.
        QTRY_COMPARE(ActionSheet::visibleSheets(centre).size(), 1);
        ActionSheet *sheet = ActionSheet::visibleSheets(centre).first();
        QCOMPARE(sheet->title(), "选择");
        QCOMPARE(sheet->buttonTitleAtIndex(0), "拍照");
        QCOMPARE(sheet->buttonTitleAtIndex(1), "从相册选择");
        QCOMPARE(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
        sheet->clickButtonAtIndex(1);
    }

private slots:
    void initTestCase() { QVERIFY(env.start()); }
    void init() { env.reset(); }
    void cleanup()
    {
        window.reset();
        // Sets the helper's request timeout back to 30000 ms after each test.
        NetworkHelper::timeOutMs = 30000;
        // The factories set in rowsOpenTheirScreens capture a local list by reference, so they
        // must not outlive that test.
        ScreenRegistry::shared().cardListScreen = nullptr;
        ScreenRegistry::shared().couponWalletScreen = nullptr;
    }

    void showsTheAccount_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::newRow("demo account") << true;
        QTest::newRow("new account, null nickname") << false;
    }

    // The home tab's account button opens the user centre once a user name is stored; it shows
    // the nickname (a null one as nothing) and the phone number.
    void showsTheAccount()
    {
        QFETCH(bool, demo);
        // The second row uses a new account, whose nickname is null.
        const QString phone = demo ? AppEnvironment::kDemoPhone : "13700000001";
        QVERIFY(demo ? env.logIn() : AccountTest::logInNewAccount(env, phone, "newpass123"));
        window = WidgetTest::phoneWindow();
        auto *home = new HomePageController;
        nav = WidgetTest::navigationIn(window.get(), home);
        // The account button is created later than the home screen, so the test waits for it
        // before clicking.
        QTRY_VERIFY(home->_homeBtnRight);
        QTest::mouseClick(home->_homeBtnRight, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<MyController *>(nav->topViewController()));
        auto *centre = qobject_cast<MyController *>(nav->topViewController());
        QVERIFY(centre->hidesBottomBarWhenPushed());
        QTRY_VERIFY(centre->isVisible());
        // The user centre's table has five rows in its first section.
        QCOMPARE(centre->myTableView->numberOfRowsInSection(0), 5);
        // A null nickname shows as empty text; the demo account shows its user name.
        QCOMPARE(centre->accountNameLabel->text(), demo ? AppEnvironment::kDemoUser : QString());
        QCOMPARE(centre->accountLabel->text(), phone);
        QVERIFY(centre->btnHeadView && centre->btnHeadView->isVisible());
        // The picture shows the screen once it came in and its pictures did.
        QVERIFY(Waits::animationsEnded(nav));
        QVERIFY(env.settle());
        if (demo)
            WidgetTest::saveScreenshot(window.get(), "user-centre");
    }

    void rowsOpenTheirScreens()
    {
        QVERIFY(env.logIn());
        QStringList opened;
        // Each factory records which screen it built and returns a plain screen, so the test only
        // checks that the row asked for the right one.
        ScreenRegistry::shared().cardListScreen = [&opened] { opened << "cards"; return new ViewController; };
        ScreenRegistry::shared().couponWalletScreen = [&opened] { opened << "coupons"; return new ViewController; };
        QList<QUrl> browsed;
        // Collects the URLs instead of opening a browser; the opener returns true as if the launch
        // had worked.
        SystemBrowser::setOpener([&browsed](const QUrl &url) { browsed << url; return true; });
        auto *centre = push(new MyController);

        for (const QString row : {"STBViewBtn", "myFavorBtn"}) {
            tap(centre, row);
            // Three screens means root, the user centre and the one the row opened; the pop
            // without animation brings back the user centre for the next row.
            QTRY_COMPARE(nav->viewControllers().size(), 3);
            QVERIFY(nav->topViewController()->hidesBottomBarWhenPushed());
            nav->popToViewController(centre, false);
        }
        QCOMPARE(opened, (QStringList{"cards", "coupons"}));

        tap(centre, "webUrlCellBtn");
        // The web row opens exactly the share_site_url from AppConfig.
        QCOMPARE(browsed, QList<QUrl>{QUrl(AppConfig::instance().value("share_site_url"))});

        tap(centre, "accountSettingsBtn");
        QTRY_VERIFY(qobject_cast<ChangePwdController *>(nav->topViewController()));
        QVERIFY(nav->topViewController()->hidesBottomBarWhenPushed());
        // Back on the settings screen returns to the user centre, and back there returns to root.
        tap(nav->topViewController(), "btnBack");
        QTRY_COMPARE(nav->topViewController(), centre);
        tap(centre, "btnBack");
        QTRY_COMPARE(nav->topViewController(), root.data());
    }

    void switchesOnlyTell_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("onText");
        // Each row names a switch and the text its first tap shows.
        QTest::newRow("QQ") << "qqSwitch" << "开启QQ登录";
        QTest::newRow("Sina Weibo") << "sinaSwitch" << "开启新浪登录";
    }

    void switchesOnlyTell()
    {
        QFETCH(QString, name);
        QFETCH(QString, onText);
        QVERIFY(env.logIn());
        auto *centre = push(new MyController);
        // A copy of the record, compared at the end to prove that the switches change nothing.
        const QVariantMap record = app->userModel;
        // The same switch is tapped twice: the first alert carries the row's own text, the second
        // the phone-login hint. Each alert has a single OK button and closes when it is clicked.
        for (const QString &expected : {onText, QStringLiteral("请使用手机号登录，初始密码与手机号相同")}) {
            tap(centre, name);
            QTRY_COMPARE(AlertView::visibleAlerts(centre).size(), 1);
            AlertView *alert = AlertView::visibleAlerts(centre).first();
            QCOMPARE(alert->title(), "提示");
            QCOMPARE(alert->message(), expected);
            QCOMPARE(alert->numberOfButtons(), 1);
            QCOMPARE(alert->buttonTitleAtIndex(0), "OK");
            alert->clickButtonAtIndex(0);
            QTRY_VERIFY(AlertView::visibleAlerts(centre).isEmpty());
        }
        // The record is unchanged, the user is still logged in and no request was sent.
        QCOMPARE(app->userModel, record);
        QVERIFY(app->isUserLogin);
        QVERIFY(env.server.requests().isEmpty());
    }

    // A picture from the album becomes the avatar: its square cut written as Documents/100.jpg,
    // posted to UserAction_saveUpload, shown at once, and still shown when the user centre is
    // shown again (the record takes the answer's address), not the picture before it.
    void avatarFromAPictureFile()
    {
        QVERIFY(AccountTest::logInNewAccount(env, "13700000002", "newpass123"));
        auto *centre = push(new MyController);

        chooseAvatar(centre, Qt::blue);
        QTRY_COMPARE(hudText(centre), "头像更新成功");
        // Choosing the picture sends exactly one request, the upload.
        QCOMPARE(env.server.actions(), QStringList{"UserAction_saveUpload"});
        QImage written(MyController::avatarPath());
        // The file written for the 300 by 200 picture is 200 by 200, its square cut.
        QCOMPARE(written.size(), QSize(200, 200));
        QVERIFY(centreColour(centre->headImage()).blue() > 200);
        const QString firstUrl = Values::text(AccountModel::user(app->userModel), "imageUrl");
        // The record takes the address from the upload's answer.
        QVERIFY(firstUrl.contains("avatar_"));

        QTRY_VERIFY(hudText(centre).isEmpty());   // the HUD takes the touches while it shows
        chooseAvatar(centre, Qt::red);
        // A second upload gives the record a new address.
        QTRY_VERIFY(Values::text(AccountModel::user(app->userModel), "imageUrl") != firstUrl);
        // This notification makes the user centre show the picture again; the test then waits for
        // downloads to finish before sampling it.
        NotificationCenter::defaultCenter().postNotification("UpDateMyView");
        QTRY_COMPARE(ImageLoader::shared().pendingDownloads(), 0);
        QTRY_VERIFY(centreColour(centre->headImage()).red() > 200);
        // The middle must show no trace of the first, blue picture.
        QVERIFY(centreColour(centre->headImage()).blue() < 60);

        // A user centre opened later shows the new picture from the server.
        auto *later = new MyController;
        nav->pushViewController(later, false);
        QTRY_VERIFY(later->isVisible());
        QTRY_VERIFY(centreColour(later->headImage()).red() > 200);
        WidgetTest::saveScreenshot(window.get(), "user-centre-avatar");
        // Uploading keeps the stored user name of the account.
        QVERIFY(UserDefaults::standardUserDefaults().stringForKey("username") == "13700000002");
    }

    // The longest nickname the server takes ends in "…" inside the row; a picture wider than high
    // shows its middle in the round.
    void longNicknameAndWidePicture()
    {
        const QString phone = "13700000009";
        QVERIFY(AccountTest::logInNewAccount(env, phone, "newpass123"));
        // Twenty copies of one wide character, written through the server and then read back by a
        // refresh login so that the record carries it.
        const QString nickname(20, QChar(u'影'));
        const RequestMaker &maker = RequestMaker::sharedInstance();
        QVERIFY(Values::errCodeIsZero(env.ask(maker.updateUserName("wifi", AccountModel::userId(app->userModel), nickname))));
        // The refresh login must succeed, so the user centre opens with the long name in the
        // record.
        QCOMPARE(AccountModel::takeLoginAnswer(AccountModel::LoginAnswer::RefreshLogin,
                                               env.ask(maker.getUserAction_login("wifi", phone, "newpass123"))),
                 AccountModel::Outcome::Success);
        auto *centre = push(new MyController);
        QLabel *name = centre->accountNameLabel;
        // The label ends with U+2026 and its text fits within the label's width.
        QVERIFY2(name->text().endsWith(QChar(0x2026)), qPrintable(name->text()));
        QVERIFY(name->fontMetrics().horizontalAdvance(name->text()) <= name->width());

        // Three 100-pixel bands of red, green and blue; the square cut of a 300 by 100 picture is
        // the green middle band.
        QImage bands(300, 100, QImage::Format_RGB32);
        for (int x = 0; x < 300; ++x)
            for (int y = 0; y < 100; ++y)
                bands.setPixelColor(x, y, x < 100 ? Qt::red : x < 200 ? Qt::green : Qt::blue);
        // Hands the picture straight to the screen, without the picker or the sheet.
        centre->didFinishPickingImage(bands);
        QTRY_COMPARE(hudText(centre), "头像更新成功");
        // Renders the round button icon at 80 by 80; pixel 40,40 is its centre.
        const auto round = [centre] { return centre->btnHeadView->icon().pixmap(QSize(80, 80)).toImage(); };
        QTRY_VERIFY(round().pixelColor(40, 40).green() > 200);
        QVERIFY(round().pixelColor(40, 40).red() < 60);
        WidgetTest::saveScreenshot(window.get(), "user-centre-long-name");
    }

    // DevServer adds one row per fault, with a fault column.
    void avatarUploadFaults_data() { DevServer::addFaultRows(); }

    void avatarUploadFaults()
    {
        QFETCH(QString, fault);
        // An account of the row's own: the server takes a held upload in the end, the row's
        // picture then stays with an account no other row uses.
        const int row = QStringList{"http500", "nonjson", "drop", "delay", "trickle"}.indexOf(fault);
        QVERIFY(AccountTest::logInNewAccount(env, QStringLiteral("1370000002%1").arg(row), "newpass123"));
        QVERIFY(env.server.injectFault("UserAction_saveUpload", fault, 12000, -1));
        auto *centre = push(new MyController);
        const QPixmap before = centre->headImage();
        chooseAvatar(centre, Qt::green);
        // Waits up to 15 s, so that slow faults still reach the failure HUD.
        QTRY_VERIFY_WITH_TIMEOUT(hudText(centre) == "更新头像失败", 15000);
        // A failed upload keeps the old avatar and leaves the record with no image address.
        QCOMPARE(centre->headImage().toImage(), before.toImage());
        QCOMPARE(Values::text(AccountModel::user(app->userModel), "imageUrl"), QString());
    }

    void avatarFile_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("noise");
        QTest::addColumn<int>("quality");
        // A small flat picture is written at quality 100; a large noisy one at quality 20.
        QTest::newRow("small flat picture: full quality") << 200 << false << 100;
        QTest::newRow("large noisy picture: quality 0.2") << 600 << true << 20;
    }

    void avatarFile()
    {
        QFETCH(int, side);
        QFETCH(bool, noise);
        QFETCH(int, quality);
        QImage picture(side, side, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        if (noise) {
            // A fixed linear congruential sequence gives the same noise, and so the same JPEG
            // bytes, on every run.
            quint32 seed = 7;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    picture.setPixel(x, y, seed = seed * 1664525u + 1013904223u);
        }
        QByteArray expected;
        QBuffer buffer(&expected);
        buffer.open(QIODevice::WriteOnly);
        // The expected bytes come from QImage::save at the row's quality, so avatarJpeg must
        // choose that quality and match byte for byte.
        picture.save(&buffer, "JPG", quality);
        QCOMPARE(MyController::avatarJpeg(picture), expected);
        // The upload URL ends with a doubled slash before the action.
        QVERIFY(MyController::uploadUrl().toString().endsWith("/epg//UserAction_saveUpload"));
    }

    // The log-out leaves the record in memory and puts a login screen in the user centre's place;
    // a login there opens the user centre again, showing the account.
    void logOutFromUserCentre()
    {
        QVERIFY(env.logIn());
        QPointer<MyController> centre = push(new MyController);
        tap(centre, "logoutBtn");
        QVERIFY(!app->isUserLogin);
        // This log-out keeps the record in memory but clears the login flag and the stored user
        // name.
        QVERIFY(!app->userModel.isEmpty());
        QVERIFY(!UserDefaults::standardUserDefaults().boolForKey("userlogin"));
        QVERIFY(UserDefaults::standardUserDefaults().stringForKey("username").isNull());
        auto *login = qobject_cast<LoginViewController *>(nav->topViewController());
        QVERIFY(login);
        // The stack becomes root and the login screen, and the user centre is deleted soon after.
        QCOMPARE(nav->viewControllers(), (QList<ViewController *>{root.data(), login}));
        QTRY_VERIFY(!centre);
        QVERIFY(env.settle());
        // Logging out sends nothing to the server.
        QVERIFY(env.server.requests().isEmpty());

        QTRY_VERIFY(login->isVisible());
        // Typed key by key, as a user types.
        QTest::keyClicks(login->tfUserText, AppEnvironment::kDemoPhone);
        QTest::keyClicks(login->tfUserPass, AppEnvironment::kDemoPassword);
        QTest::mouseClick(login->btnLogin, Qt::LeftButton);
        QTRY_VERIFY(app->isUserLogin);
        // A login from this screen brings the user centre back with the account's phone.
        QTRY_VERIFY(qobject_cast<MyController *>(nav->topViewController()));
        QCOMPARE(qobject_cast<MyController *>(nav->topViewController())->accountLabel->text(), AppEnvironment::kDemoPhone);
    }

    void nicknameOnly_data()
    {
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("shown");   // empty: the screen pops without a request
        // The unchanged name pops without a request; empty or eleven characters are refused on the
        // device; ten characters are saved.
        QTest::newRow("unchanged") << AppEnvironment::kDemoUser << "";
        QTest::newRow("empty") << "" << "昵称不能为空";
        QTest::newRow("eleven characters") << "一二三四五六七八九十壹" << "请输入1-10位昵称";
        QTest::newRow("ten characters are saved") << "一二三四五六七八九十" << "修改昵称成功";
    }

    void nicknameOnly()
    {
        QFETCH(QString, nickname);
        QFETCH(QString, shown);
        QVERIFY(env.logIn());
        auto *centre = push(new MyController);
        auto *settings = new ChangePwdController;
        nav->pushViewController(settings, false);
        QTRY_VERIFY(settings->isVisible());
        QCOMPARE(settings->nicknameTextField->text(), AppEnvironment::kDemoUser);
        QCOMPARE(settings->userPhone->text(), AppEnvironment::kDemoPhone);
        WidgetTest::saveScreenshot(window.get(), "account-settings");
        // The card count before saving, so the test can check that a nickname change keeps the
        // cards in the record.
        const int cards = AccountModel::cards(app->userModel).size();
        type(settings, "nicknameTextField", nickname);
        tap(settings, "userBtn");
        if (shown.isEmpty()) {
            QTRY_COMPARE(nav->topViewController(), centre);
            QVERIFY(env.server.requests().isEmpty());
            return;
        }
        // Rows with a refusal show their HUD at once and send nothing.
        if (shown != "修改昵称成功") {
            QCOMPARE(hudText(settings), shown);
            QVERIFY(env.server.requests().isEmpty());
            return;
        }
        // The record, the screen on top and the user centre's label all take the new name.
        QTRY_COMPARE(Values::text(AccountModel::user(app->userModel), "userName"), nickname);
        QCOMPARE(AccountModel::cards(app->userModel).size(), cards);
        QTRY_COMPARE(nav->topViewController(), centre);
        QCOMPARE(centre->accountNameLabel->text(), nickname);
        // Said over the user centre, for its full time.
        const auto said = [this] {
            for (auto *hud : nav->findChildren<ProgressHUD *>())
                if (hud->isShowing() && hud->isVisible() && hud->labelText() == "修改昵称成功")
                    return true;
            return false;
        };
        QVERIFY(said());
        WidgetTest::saveScreenshot(window.get(), "nickname-saved");
        // The HUD must be gone within 4 s.
        QTRY_VERIFY_WITH_TIMEOUT(!said(), 4000);
        // The demo account gets its name back.
        env.ask(RequestMaker::sharedInstance().updateUserName("wifi", "1", AppEnvironment::kDemoUser));
    }

    void passwordChecks_data()
    {
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("refusal");
        // Each row breaks one rule; the last row has an eleven-character nickname, which this form
        // accepts, so everything is sent.
        const QString p = AppEnvironment::kDemoPhone;
        QTest::newRow("empty nickname") << "" << p << "9876" << "newpass123" << "newpass123" << "昵称不能为空";
        QTest::newRow("nickname of 12") << "一二三四五六七八九十壹贰" << p << "9876" << "newpass123" << "newpass123" << "昵称长度不能超过11位";
        QTest::newRow("no phone") << "名字" << "" << "9876" << "newpass123" << "newpass123" << "请输入手机号码";
        QTest::newRow("phone of 10") << "名字" << "1380013800" << "1234" << "newpass123" << "newpass123" << "请输入正确的手机号码";
        // The code must be exactly four characters: three and five are both refused.
        QTest::newRow("code of 3") << "名字" << p << "123" << "newpass123" << "newpass123" << "请输入4位有效验证码";
        QTest::newRow("code of 5") << "名字" << p << "12345" << "newpass123" << "newpass123" << "请输入4位有效验证码";
        QTest::newRow("no password") << "名字" << p << "9876" << "" << "newpass123" << "请输入新密码";
        QTest::newRow("no repeat") << "名字" << p << "9876" << "newpass123" << "" << "请重新输入新密码";
        QTest::newRow("different") << "名字" << p << "9876" << "newpass123" << "newpass124" << "密码不一致";
        // The password rule of registration and login.
        QTest::newRow("password of 7") << "名字" << p << "9876" << "short12" << "short12" << "密码为8-16为字母加数字...";
        // The password rule of registration applies here, so a blank is refused with the same
        // text.
        QTest::newRow("password with a blank") << "名字" << p << "9876" << "new pass123" << "new pass123" << "密码为8-16为字母加数字...";
        QTest::newRow("nickname of 11 passes") << "一二三四五六七八九十壹" << p << "9876" << "newpass123" << "newpass123" << "";
    }

    void passwordChecks()
    {
        QFETCH(QString, nickname);
        QFETCH(QString, phone);
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, again);
        QFETCH(QString, refusal);
        QVERIFY(env.logIn());
        auto *settings = push(new ChangePwdController);
        // The password part is hidden until this button is tapped.
        tap(settings, "changePassWordBtn");
        QVERIFY(settings->changePasswordView->isVisible());
        WidgetTest::saveScreenshot(window.get(), "account-settings-password");
        type(settings, "nicknameTextField", nickname);
        type(settings, "userPhone", phone);
        type(settings, "checkCodeTextField", code);
        // userOldPwd and userNewPwd take the new password and its repeat, matching the row's
        // password and again columns.
        type(settings, "userOldPwd", password);
        type(settings, "userNewPwd", again);
        tap(settings, "userBtn");
        if (!refusal.isEmpty()) {
            // A local refusal shows its HUD at once and nothing reaches the server.
            QCOMPARE(hudText(settings), refusal);
            QVERIFY(env.settle());
            QVERIFY(env.server.requests().isEmpty());
            return;
        }
        // Sent (the code is wrong: the server refuses, the user stays logged in).
        QTRY_VERIFY(env.server.actions().contains("UserAction_lostPwd"));
        QVERIFY(env.server.actions().contains("UserAction_updateUserNameById"));
        QTRY_VERIFY(!settings->isSending(ChangePwdController::kPassword) && !settings->isSending(ChangePwdController::kNickname));
        QVERIFY(app->isUserLogin);
        // Puts the demo account's name back for the tests that follow.
        env.ask(RequestMaker::sharedInstance().updateUserName("wifi", "1", AppEnvironment::kDemoUser));
    }

    // The whole road: an SMS code, a new nickname and a new password; "成功" logs out and the
    // login screen comes; the new password logs in.
    void changePassword()
    {
        const QString phone = "13700000003";
        QVERIFY(AccountTest::logInNewAccount(env, phone, "oldpass123"));
        // Selects a cart row, so that the emptied selection after the log-out means something.
        STEP(AccountTest::tickCartRow());
        auto *settings = push(new ChangePwdController);
        tap(settings, "changePassWordBtn");
        tap(settings, "getCheckCodeButton");
        QCOMPARE(hudText(settings), "正在发送验证码...");
        // The countdown starts once the code has been asked for, and the button stays disabled
        // while it runs.
        QTRY_VERIFY(settings->countdown->isRunning());
        QVERIFY(!settings->getCheckCodeButton->isEnabled());
        const QString code = AccountTest::lastCode(env, phone);
        // Registration codes are not checked for length, but this form expects a four-character
        // code.
        QCOMPARE(code.size(), 4);
        type(settings, "nicknameTextField", "新名字");
        type(settings, "checkCodeTextField", code);
        type(settings, "userOldPwd", "newpass456");
        type(settings, "userNewPwd", "newpass456");
        // Kept as a QPointer, because the settings screen and its countdown may be deleted when
        // the login screen replaces them.
        QPointer<SmsCountdown> countdown = settings->countdown;
        // Tapped as a user taps it: once the code's HUD, which takes the touches, has gone.
        QTRY_VERIFY_WITH_TIMEOUT(hudText(settings).isEmpty(), 8000);
        STEP(WidgetTest::tap(settings->userBtn));
        // Success logs out, empties the cart selection and the stored name, stops the countdown
        // and shows the login screen.
        QTRY_VERIFY(qobject_cast<LoginViewController *>(nav->topViewController()));
        QVERIFY(!app->isUserLogin);
        QVERIFY(ShopCar::shared().arrayShopCarSelect().isEmpty());
        QVERIFY(UserDefaults::standardUserDefaults().stringForKey("username").isNull());
        QVERIFY(!countdown || !countdown->isRunning());
        // Only the new password logs in; the old one is refused.
        QVERIFY(AccountTest::login(env, phone, "newpass456"));
        QVERIFY(!AccountTest::login(env, phone, "oldpass123"));
    }

    // The log-out from the settings: no record, the purchase selection emptied, and a login
    // screen in place of the account's screens.
    void logOutFromSettings()
    {
        QVERIFY(env.logIn());
        STEP(AccountTest::tickCartRow());
        QPointer<ChangePwdController> settings = push(new ChangePwdController);
        tap(settings, "logoutBTn");
        QVERIFY(!app->isUserLogin);
        // Unlike the user centre's log-out, this one empties the record and the whole cart.
        QVERIFY(app->userModel.isEmpty());
        QVERIFY(ShopCar::shared().arrayShopCar().isEmpty() && ShopCar::shared().arrayShopCarSelect().isEmpty());
        QVERIFY(qobject_cast<LoginViewController *>(nav->topViewController()));
        // Root and the login screen are all that remain, and the settings screen is deleted.
        QCOMPARE(nav->viewControllers().size(), 2);
        QTRY_VERIFY(!settings);
        QVERIFY(UserDefaults::standardUserDefaults().stringForKey("username").isNull());
    }

    // A nickname answer that comes after the log-out brings no record back.
    void nicknameAnswerAfterLogOut()
    {
        QVERIFY(env.logIn());
        // Counts the ended nickname exchanges first, so the wait below picks out the delayed one.
        const int ended = env.endedExchanges("UserAction_updateUserNameById");
        // Delays only the next nickname answer, so it arrives after the log-out.
        QVERIFY(env.server.injectFault("UserAction_updateUserNameById", "delay", 400, 1));
        auto *settings = push(new ChangePwdController);
        type(settings, "nicknameTextField", "迟到的名字");
        tap(settings, "userBtn");
        tap(settings, "logoutBTn");
        // Waits until the delayed exchange has ended; the late answer must not restore the record
        // or the login.
        QTRY_COMPARE(env.endedExchanges("UserAction_updateUserNameById"), ended + 1);
        QVERIFY(app->userModel.isEmpty());
        QVERIFY(!app->isUserLogin);
        // Puts the demo account's name back, since the server may have saved the late name.
        env.ask(RequestMaker::sharedInstance().updateUserName("wifi", "1", AppEnvironment::kDemoUser));
    }
};

QTEST_MAIN(TestUserCentre)
#include "tst_usercentre.moc"
