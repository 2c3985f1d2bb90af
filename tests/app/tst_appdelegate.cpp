/*
 * Drives the application delegate through launch, restoring a stored login, file permissions, city
 * defaults, parsing and requesting the splash list, and routing opened URLs. For each, it checks
 * the state left in the delegate, the user defaults and the platform singletons. The environment
 * is started once, and env.reset() runs before every test function and data row. The delegate
 * pointer and the defaults reference are shared singletons held as fields, so whatever one test
 * sets on them stays visible unless something resets it. The launch tests take the delegate's
 * window into a unique_ptr, so the window is deleted when each test returns.
 */
#include "core/account/AccountModel.h"
#include "screens/account/LoginViewController.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/RootViewController.h"
#include "screens/app/ScreenRegistry.h"
#include "core/base/AppConfig.h"
#include "core/cart/ShopCarStore.h"
#include "common/AppEnvironment.h"
#include "common/DevServer.h"
#include "common/WidgetTest.h"
#include "screens/movies/HomePageController.h"
#include "Platform/ui/AlipayClient.h"
#include "Platform/core/CloudBackend.h"
#include "Platform/core/CredentialStore.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/core/QQLogin.h"
#include "Platform/core/Reachability.h"
#include "Platform/core/ShareService.h"
#include "Platform/core/UserDefaults.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

class TestAppDelegate : public QObject
{
    Q_OBJECT

    AppEnvironment env;
    // One process-wide delegate is shared by every test, so fields such as isUserLogin or
    // loddingImages keep whatever value the last test left.
    AppDelegate *app = AppDelegate::getAppDelegate();
    UserDefaults &defaults = UserDefaults::standardUserDefaults();

    // A malformed literal gives an empty document, whose toVariant() is a null QVariant.
    static QVariant json(const char *text) { return QJsonDocument::fromJson(text).toVariant(); }

private slots:
    // If this fails, QtTest skips every remaining test function.
    void initTestCase() { QVERIFY(env.start()); }

    void init() { env.reset(); }

    void startUpOrderAndReachability_data()
    {
        // A row set to false stores neither isStart nor islodding, so the root shows the
        // introduction. A row set to true gives the four tabs.
        QTest::addColumn<bool>("laterLaunch");
        QTest::newRow("first launch: the introduction") << false;
        QTest::newRow("later launch without splash pictures: the tabs") << true;
    }

    void startUpOrderAndReachability()
    {
        QFETCH(bool, laterLaunch);
        // Both the name and the id are stored before launch. As cityDefaults shows, a name without
        // a usable id falls back to the placeholder.
        defaults.setObject(QString::fromUtf8("杭州市"), "currentCity");
        defaults.setObject("12", "currentCityId");
        if (laterLaunch) {
            defaults.setBool(true, "isStart");
            defaults.setObject("1", "islodding");
        }
        QVERIFY(app->didFinishLaunching());
        // Owning the window deletes it, together with the root controller parented to it, when the
        // test returns.
        std::unique_ptr<QWidget> window(app->window.data());
        const AppConfig &config = AppConfig::instance();

        // The window first, then the launch defaults and the outside libraries' keys, the splash
        // list asked for, and the shell, which reads all of them as it loads.
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->objectName(), "window");
        QCOMPARE(window->size(), config.screenSize());
        QCOMPARE(app->currCity, QString::fromUtf8("杭州市"));
        QCOMPARE(ShareService::shared().appKey(), config.value("share_app_key"));
        QCOMPARE(QQLogin::shared().appId(), config.value("qq_app_id"));
        QVERIFY(QQLogin::shared().isQQInstalled());  // the bundled setting
        QVERIFY(QQLogin::shared().hasPrompt());      // the social logins ask with a dialog
        QCOMPARE(CloudBackend::applicationId(), config.value("cloud_app_id"));
        RootViewController *root = app->rootViewController();
        QVERIFY(root && root->isViewLoaded() && root->parentWidget() == window.get());
        // For example, laterLaunch=false expects a non-null _scView and 0 view controllers, and
        // true expects a null _scView and 4 controllers.
        QCOMPARE(root->_scView.isNull(), laterLaunch);
        QCOMPARE(root->viewControllers().size(), laterLaunch ? 4 : 0);
        if (laterLaunch) {
            // The home tab shows the city the launch defaults read before the shell was made.
            auto *home = root->findChild<HomePageController *>();
            QVERIFY(home);
            // Selecting tab 0 and loading its view make the home controller build its buttons
            // before the label is read.
            root->setSelectedIndex(0);
            home->loadViewIfNeeded();
            QCOMPARE(home->_homeBtnLeft->text(), QString::fromUtf8("杭州市"));
        }
        // The splash-list request is asynchronous, so the event loop has to run until the flag is
        // set or the default timeout expires.
        QTRY_VERIFY(app->loddingListDone);
        QVERIFY(env.server.actions().contains("LoadingPicAction_listOnlinePic"));

        // The host monitor runs, and every change it reports becomes the delegate's status.
        QVERIFY(app->hostReach());
        QCOMPARE(app->remoteHoseStatus, quint32(Reachability::ReachableViaWiFi));
        // These comparisons are not polled, so each forced status has to reach remoteHoseStatus
        // before setForcedStatus returns.
        for (const auto status : {Reachability::NotReachable, Reachability::ReachableViaWWAN, Reachability::ReachableViaWiFi}) {
            Reachability::setForcedStatus(status);
            QCOMPARE(app->remoteHoseStatus, quint32(status));
        }
    }

    // The stored password comes from the credential store while the app starts; the automatic
    // login waits for it. One that cannot be read starts the app cleanly logged out, and the
    // account button offers the login with the stored phone number.
    void storedLoginAtStart_data()
    {
        // "slow" holds the read until it is answered. "silent" never answers and shortens the read
        // timeout. "none" marks the store unavailable. "empty" keeps no password.
        QTest::addColumn<QString>("store");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("keptForNextStart");
        QTest::newRow("read after the home tab is up") << "slow" << true << true;
        QTest::newRow("store does not answer in time") << "silent" << false << true;
        QTest::newRow("no credential store") << "none" << false << true;
        QTest::newRow("nothing kept") << "empty" << false << false;
    }

    void storedLoginAtStart()
    {
        QFETCH(QString, store);
        QFETCH(bool, loggedIn);
        QFETCH(bool, keptForNextStart);
        const QString phone = QStringLiteral("13800138000");
        // install takes the ownership, and the raw pointer is kept to steer the store afterwards.
        auto owned = std::make_unique<MemoryCredentialStore>();
        MemoryCredentialStore *keychain = owned.get();
        CredentialStore::install(std::move(owned));
        // With holdReads set, every read stays pending until answerHeldReads, so the state before
        // the password arrives can be checked.
        keychain->holdReads = true;
        keychain->available = store != "none";
        if (store != "empty")
            keychain->kept.insert(phone, "demo1234abc");
        // 300 ms lets the silent row time out quickly. 20000 ms keeps the slow row's read alive
        // while the home tab spends up to 10 s loading its lists.
        CredentialStore::readTimeOutMs = store == "silent" ? 300 : 20000;
        defaults.setBool(true, "isStart");
        defaults.setObject("1", "islodding");
        defaults.setBool(true, "userlogin");
        defaults.setObject(phone, "username");
        // A plain password is left in the defaults, and the launch is expected to remove it.
        defaults.setObject("plain-old-password", "userpass");
        int loginScreens = 0, userCentres = 0;
        QPointer<LoginViewController> login;
        ScreenRegistry &screens = ScreenRegistry::shared();
        // The factories count how often the account button asks for each screen. The user-centre
        // factory returns nullptr, so nothing is shown for it.
        screens.loginScreen = [&loginScreens, &login]() -> ViewController * {
            ++loginScreens;
            return login = new LoginViewController;
        };
        screens.userCentre = [&userCentres]() -> ViewController * { ++userCentres; return nullptr; };
        // The lambdas capture locals of this function, so the guard clears both factories on every
        // exit, including the early return of a failed check.
        auto forget = qScopeGuard([&screens] { screens.loginScreen = screens.userCentre = nullptr; });

        QVERIFY(app->didFinishLaunching());
        std::unique_ptr<QWidget> window(app->window.data());
        QVERIFY(!defaults.contains("userpass"));
        auto *home = app->rootViewController()->findChild<HomePageController *>();
        QVERIFY(home);
        home->loadViewIfNeeded();
        // The home tab is up and has its lists while the password is still on its way.
        QTRY_COMPARE_WITH_TIMEOUT(home->_arrayData.size(), 10, 10000);
        QVERIFY(!env.server.actions().contains("UserAction_login"));
        QCOMPARE(keychain->reads, 1);
        // In the silent row the read is never answered, so restoration can end only through the
        // 300 ms timeout.
        if (store != "silent")
            keychain->answerHeldReads();
        QTRY_VERIFY(!AccountModel::isRestoringStoredLogin());
        if (loggedIn) {
            QTRY_VERIFY(app->isUserLogin);
            QVERIFY(defaults.boolForKey("userlogin"));
        } else {
            QVERIFY(env.settle());
            QVERIFY(!app->isUserLogin);
        }
        // A slow or failing store deletes nothing: the next start tries again.
        QCOMPARE(defaults.boolForKey("userlogin"), keptForNextStart);
        QCOMPARE(defaults.contains("username"), keptForNextStart);
        QCOMPARE(keychain->kept.contains(phone), store != "empty");
        QCOMPARE(env.server.actions().count("UserAction_login"), loggedIn ? 1 : 0);
        // The account button opens the user centre only for a logged-in user.
        home->_homeBtnRight->click();
        // One click gives exactly one factory call. Logged in, it goes to the user centre;
        // otherwise, to the login screen.
        QCOMPARE(loginScreens, loggedIn ? 0 : 1);
        QCOMPARE(userCentres, loggedIn ? 1 : 0);
        if (!loggedIn) {
            QTRY_VERIFY(login && login->isVisible());
            // The phone field is prefilled only when the username was kept, so the empty row
            // expects it blank.
            QCOMPARE(login->tfUserText->text(), keptForNextStart ? phone : QString());
        }
        // The file name carries the row's store mode, for example start-stored-login-slow.
        WidgetTest::saveScreenshot(window.get(), QStringLiteral("start-stored-login-%1").arg(store));
    }

    void filesAreReadableByTheirOwnerOnly()
    {
        defaults.setObject(QString::fromUtf8("杭州市"), "currentCity");
        ShopCarStore cart;
        QVERIFY(cart.open());
        ImageView picture;
        const QUrl url(env.server.root() + "pics/poster_1.png");
        // Emptying both caches forces a fresh download, so the disk file checked below is written
        // by this test.
        ImageLoader::shared().clearMemory();
        ImageLoader::shared().clearDisk();
        ImageLoader::shared().setImageWithURL(&picture, url);
        const QString cached = ImageLoader::shared().diskPathForURL(url);
        QTRY_VERIFY(QFile::exists(cached));
        // The mask holds every group and other bit. Any one of them set on any listed path fails
        // the check.
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        const QDir data(env.path());
        for (const QString &path : {defaults.storageFile(), ShopCarStore::databasePath(), cached, data.filePath("Documents"),
                                    data.filePath("Library/Caches/images"), data.filePath("Library/Preferences")}) {
            QTRY_VERIFY2(QFile::exists(path), qPrintable(path));  // the preferences are written off the event loop
            QVERIFY2(!(QFile::permissions(path) & others), qPrintable(path));
        }
    }

    void cityDefaults_data()
    {
        QTest::addColumn<QVariant>("storedCity");
        QTest::addColumn<QVariant>("storedId");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("cityId");
        // Each fallback row expects the placeholder name together with id "1".
        QTest::newRow("nothing stored") << QVariant() << QVariant() << QString::fromUtf8("请选择") << "1";
        QTest::newRow("city and id") << QVariant(QString::fromUtf8("杭州市")) << QVariant("12") << QString::fromUtf8("杭州市") << "12";
        // A name kept without a usable id is no chosen city.
        QTest::newRow("city without id") << QVariant(QString::fromUtf8("杭州市")) << QVariant() << QString::fromUtf8("请选择") << "1";
        QTest::newRow("city with empty id") << QVariant(QString::fromUtf8("杭州市")) << QVariant("") << QString::fromUtf8("请选择") << "1";
        // An id of "0" is treated like a missing id.
        QTest::newRow("city with id 0") << QVariant(QString::fromUtf8("杭州市")) << QVariant("0") << QString::fromUtf8("请选择") << "1";
        QTest::newRow("id without city") << QVariant() << QVariant("12") << QString::fromUtf8("请选择") << "1";
    }

    void cityDefaults()
    {
        QFETCH(QVariant, storedCity);
        QFETCH(QVariant, storedId);
        QFETCH(QString, city);
        QFETCH(QString, cityId);
        defaults.setObject(storedCity, "currentCity");
        defaults.setObject(storedId, "currentCityId");
        // A logged-in state is set first, to show that initDefault clears the login and the splash
        // images whatever happens with the city.
        app->userModel = {{"user", QVariantMap{}}};
        app->isUserLogin = true;
        app->initDefault();
        QCOMPARE(app->currCity, city);
        QCOMPARE(app->currCityID, cityId);
        // Even on fallback, the id must be a non-null string.
        QVERIFY(!app->currCityID.isNull());
        QVERIFY(!app->isUserLogin);
        QVERIFY(app->loddingImages.isEmpty());
    }

    void splashAnswer_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QStringList>("images");
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<QString>("islodding");
        // islodding is expected to be "1" only when there is nothing to show (num 0 or an answer
        // that is not JSON). In every other row it is expected to be null.
        QTest::newRow("num 0") << json(R"({"errCode":0,"num":0,"pictures":[]})") << QStringList{} << QStringList{} << "1";
        QTest::newRow("not JSON") << QVariant() << QStringList{} << QStringList{} << "1";
        QTest::newRow("error code") << json(R"({"errCode":1,"num":2,"pictures":[{"picPath":"a"}]})") << QStringList{} << QStringList{} << QString();
        // Both the time 0 and the time "abc" fall back to "3".
        QTest::newRow("two pictures, bad times") << json(R"({"errCode":0,"num":2,"pictures":[
                {"picPath":"a","picDisplayTime":0,"picUrl":"u1"},{"picPath":"b","picDisplayTime":"abc","picUrl":"u2"}]})")
                                                 << QStringList{"a", "b"} << QStringList{"3", "3"} << QString();
        // A num given as the string "2" is still accepted, and the picture with no time gets "3".
        QTest::newRow("times kept, missing one defaults") << json(R"({"errCode":0,"num":"2","pictures":[
                {"picPath":"a","picDisplayTime":5},{"picPath":"b"}]})")
                                                           << QStringList{"a", "b"} << QStringList{"5", "3"} << QString();
        // When num says 3 but the list holds one picture, only that one picture is taken.
        QTest::newRow("fewer pictures than num") << json(R"({"errCode":0,"num":3,"pictures":[{"picPath":"a","picDisplayTime":"4"}]})")
                                                 << QStringList{"a"} << QStringList{"4"} << QString();
        // Each oversized time, whether an integer, a long numeric string or 1e300, ends up as
        // "10".
        QTest::newRow("absurd display times: at most 10 s") << json(R"({"errCode":0,"num":3,"pictures":[
                {"picPath":"a","picDisplayTime":99999999},{"picPath":"b","picDisplayTime":"9999999999999999999999"},
                {"picPath":"c","picDisplayTime":1e300}]})")
                                                            << QStringList{"a", "b", "c"} << QStringList{"10", "10", "10"} << QString();
        QVariantList many;
        for (int i = 0; i < 36409; ++i)
            many.append(QVariantMap{{"picPath", QString::number(i)}, {"picDisplayTime", 3}, {"picUrl", "u"}});
        QStringList firstTen, threes;
        for (int i = 0; i < 10; ++i) {
            firstTen << QString::number(i);
            threes << "3";
        }
        // A num of 99999999 over 36409 entries still yields only entries 0 through 9, each with
        // the time "3".
        QTest::newRow("36409 pictures: the first 10") << QVariant(QVariantMap{{"errCode", 0}, {"num", 99999999}, {"pictures", many}})
                                                     << firstTen << threes << QString();
        // A single object where a list is expected yields no pictures.
        QTest::newRow("pictures not a list") << json(R"({"errCode":0,"num":2,"pictures":{"picPath":"a"}})")
                                            << QStringList{} << QStringList{} << QString();
    }

    void splashAnswer()
    {
        QFETCH(QVariant, answer);
        QFETCH(QStringList, images);
        QFETCH(QStringList, times);
        QFETCH(QString, islodding);
        QSignalSpy finished(app, &AppDelegate::loddingListFinished);
        app->takeLoddingAnswer(answer);
        QCOMPARE(app->loddingImages, images);
        QCOMPARE(app->loddingTimes, times);
        // There is one URL per image even when a picture has no picUrl.
        QCOMPARE(app->loddingUrls.size(), images.size());
        QCOMPARE(defaults.stringForKey("islodding"), islodding);
        // Every answer, including the rejected ones, emits loddingListFinished exactly once.
        QCOMPARE(finished.size(), 1);
        QVERIFY(app->loddingListDone);
    }

    void splashPostAgainstServer()
    {
        DevServer &server = env.server;
        QSignalSpy finished(app, &AppDelegate::loddingListFinished);
        app->requestLoddingList();
        QVERIFY(finished.wait(5000));
        QCOMPARE(app->loddingImages.size(), 2);
        // Picture paths come back as absolute URLs on the local dev server.
        QVERIFY(app->loddingImages[0].startsWith("http://127.0.0.1:"));
        const QJsonObject seen = server.requests().last().toObject();
        QCOMPARE(seen["action"].toString(), "LoadingPicAction_listOnlinePic");
        QVERIFY(seen["fields"].toObject().contains("in fo"));
        // The user_id inside the JSON-encoded field is compared to an empty string, since no login
        // has happened in this test.
        QCOMPARE(QJsonDocument::fromJson(seen["fields"].toObject()["in fo"].toString().toUtf8()).object()["user_id"].toString(), "");

        // Clearing the images first makes sure the empty list after the dropped answer comes from
        // that failure and not from the earlier answer.
        app->initDefault();
        // With the answer dropped, finished is still emitted, and islodding ends up as "1".
        QVERIFY(server.injectFault("LoadingPicAction_listOnlinePic", "drop"));
        app->requestLoddingList();
        QVERIFY(finished.wait(5000));
        QVERIFY(app->loddingImages.isEmpty());
        QCOMPARE(defaults.stringForKey("islodding"), "1");
    }

    void urlRouting_data()
    {
        QTest::addColumn<bool>("qqMark");
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("payResult");
        QTest::addColumn<QString>("takenBy");
        const QUrl alipay("velmoraAlipay://safepay/?resultStatus=9000");
        // The result goes on with the transaction number it is for.
        const QUrl union_ok("velmoro1.0://uppayresult?code=success&tn=482019375520194837261");
        // takenBy is "qq" only when the QQ-login mark is set, and then neither Alipay nor the
        // share service sees the URL. Without the mark, the share service always sees it, and
        // Alipay only for its own result URL.
        QTest::newRow("alipay") << false << alipay << QString() << "alipay+share";
        QTest::newRow("alipay during QQ login") << true << alipay << QString() << "qq";
        QTest::newRow("unionpay success") << false << union_ok << "success 482019375520194837261" << "share";
        QTest::newRow("unionpay success during QQ login") << true << union_ok << "success 482019375520194837261" << "qq";
        // Success without a tn gives no callback, so heard stays null. Cancel and an unknown code
        // also have no tn, and only cancel calls back.
        QTest::newRow("unionpay success without data") << false << QUrl("velmoro1.0://uppayresult?code=success") << QString() << "share";
        QTest::newRow("unionpay cancel") << false << QUrl("velmoro1.0://uppayresult?code=cancel") << "cancel" << "share";
        QTest::newRow("unionpay other code") << false << QUrl("velmoro1.0://uppayresult?code=odd") << QString() << "share";
    }

    void urlRouting()
    {
        QFETCH(bool, qqMark);
        QFETCH(QUrl, url);
        QFETCH(QString, payResult);
        QFETCH(QString, takenBy);
        ShareService::shared().lastOpenedURL.clear();
        AlipayClient::shared().lastResultURL.clear();
        QQLogin::shared().lastOpenedURL.clear();
        QString heard;
        // The callback joins the code and the tn with a space, or uses the code alone when tn is
        // empty.
        app->lisenUPPayResult = [&](const QString &code, const QString &tn) { heard = tn.isEmpty() ? code : code + ' ' + tn; };
        app->isQQLogin = qqMark;
        app->openURL(url);
        QCOMPARE(heard, payResult);
        QCOMPARE(QQLogin::shared().lastOpenedURL == url, takenBy == "qq");
        QCOMPARE(AlipayClient::shared().lastResultURL == url, takenBy == "alipay+share");
        QCOMPARE(ShareService::shared().lastOpenedURL == url, takenBy != "qq");
    }

    void oneArgumentCallback()
    {
        const QUrl url("tencent736482917://qzapp/mqzone/0");
        QQLogin::shared().setAppId("736482917");
        QQLogin::shared().lastOpenedURL.clear();
        ShareService::shared().lastOpenedURL.clear();
        app->isQQLogin = true;
        // With the QQ mark set, the URL goes to QQLogin only.
        QVERIFY(app->handleOpenURL(url));
        QCOMPARE(QQLogin::shared().lastOpenedURL, url);
        QVERIFY(ShareService::shared().lastOpenedURL.isEmpty());
        app->isQQLogin = false;
        // With the mark cleared, the same URL goes to the share service. The return value is not
        // checked here.
        app->handleOpenURL(url);
        QCOMPARE(ShareService::shared().lastOpenedURL, url);
    }
};

// Creates the application object that widget tests need, then runs every private slot in
// declaration order.
QTEST_MAIN(TestAppDelegate)
#include "tst_appdelegate.moc"
