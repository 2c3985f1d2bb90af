// The movie detail screen against the stand-in server, driven as a user would: opened from a
// row of the home tab inside the tab shell's navigation.
#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "core/base/AppConfig.h"
#include "core/cart/ShopCarStore.h"
#include "core/base/Values.h"
#include "screens/movies/WatchSelectViewController.h"
#include "common/AppEnvironment.h"
#include "common/FixedNow.h"
#include "common/WidgetTest.h"
#include "screens/movies/DescViewController.h"
#include "screens/movies/HomePageController.h"
#include "Platform/ui/AlertView.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/ui/PagingScrollView.h"
#include "Platform/ui/PhotoBrowser.h"
#include "Platform/ui/PullTableView.h"
#include "Platform/core/ShareService.h"
#include "Platform/ui/ShareSheet.h"
#include "Platform/ui/TabBarController.h"
#include "service/NetworkHelper.h"
#include "service/RequestMaker.h"
#include "ui/widgets/LinkWebView.h"
#include "ui/widgets/SliderScrollView.h"
#include "ui/widgets/WidgetImages.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <sqlite3.h>

// Drives DescViewController on a hand-built tab shell against a demo server started with its own
// database. It covers loading the detail, switching between its three pages, faults, the cart
// count, sharing, the photo browser and the buy buttons.
class TestDescView : public QObject
{
    Q_OBJECT

    AppEnvironment env;
    // The shared AppDelegate; tests set its city and login state directly.
    AppDelegate *app = AppDelegate::getAppDelegate();

    // The window owns the shell; the QPointers below go null when cleanup destroys it.
    std::unique_ptr<QWidget> window;
    QPointer<TabBarController> tabs;
    QPointer<NavigationController> navigation;
    QPointer<HomePageController> home;

    // The home tab and an empty cart tab in a tab shell, as the app has them.
    void openShell()
    {
        // Home sits in tab 0 and an empty cart in tab 1, so the cart button's switch can be
        // checked as index 1.
        window = WidgetTest::phoneWindow();
        tabs = new TabBarController(window.get());
        tabs->setGeometry(window->rect());
        home = new HomePageController;
        navigation = new NavigationController(home);
        navigation->setNavigationBarHidden(true);
        auto *cart = new NavigationController(new ViewController);
        cart->setNavigationBarHidden(true);
        tabs->setViewControllers({navigation, cart});
        window->show();
    }

    // The detail of a movie pushed straight on the home tab's navigation.
    DescViewController *openDetail(const QString &programeid)
    {
        openShell();
        HomePageModel model;
        model.programeid = programeid;
        model.name = QStringLiteral("影片") + programeid;
        model.hotImgTag = programeid;   // the demo movies 1 and 2 are tagged 1 and 2
        // The registry is expected to give a DescViewController; the cast would return null for
        // any other screen.
        auto *detail = qobject_cast<DescViewController *>(ScreenRegistry::shared().detailScreen(model));
        // The bottom bar is hidden as it is for a row tap, where
        // rowTapOpensTheDetailInTheCurrentCity checks that the tab bar is hidden.
        detail->setHidesBottomBarWhenPushed(true);
        // Pushed without animation so the detail is on top at once.
        navigation->pushViewController(detail, false);
        return detail;
    }

    DescViewController *topDetail() const
    {
        // Null once the navigation is gone or when the top screen is not a detail.
        return navigation ? qobject_cast<DescViewController *>(navigation->topViewController()) : nullptr;
    }

    // What the server answers for a movie's detail in a city, asked on the side.
    QVariant serverDetail(const QString &pid, const QString &cityId)
    {
        // The server is asked directly through RequestMaker with "wifi", which gives expected
        // values that do not depend on the screen.
        return env.ask(RequestMaker::sharedInstance().getProgrameAction_SelectDetail(QStringLiteral("wifi"), pid, cityId));
    }

    void logIn()
    {
        // Login is faked in-process: a user map with userId 1 and the demo user name.
        app->isUserLogin = true;
        app->userModel = {{QStringLiteral("user"), QVariantMap{{QStringLiteral("userId"), 1},
                                                               {QStringLiteral("userName"), AppEnvironment::kDemoUser}}}};
    }

private slots:
    void initTestCase()
    {
        // The environment starts without a server; one is then started by hand with demo data and
        // a known database file, so the test can edit the rows, and base_url points the app at it.
        QVERIFY(env.start(false));
        const QString db = env.filePath(QStringLiteral("server.db"));
        QVERIFY(env.server.start({QStringLiteral("--demo"), QStringLiteral("--db"), db}));
        AppConfig::instance().setValue(QStringLiteral("base_url"), env.server.baseUrl());
        env.reset();
        // Movie 1 gets four trailers, one more than the screen shows.
        sqlite3 *handle = nullptr;
        QCOMPARE(sqlite3_open(db.toUtf8().constData(), &handle), SQLITE_OK);
        // The busy time-out lets the update wait up to 5 seconds if the server holds the database
        // lock.
        sqlite3_busy_timeout(handle, 5000);
        const int rc = sqlite3_exec(handle, "UPDATE movies SET trailers = 'XNzAw0001,XNzAw0001b,XNzAw0001c,XNzAw0001d' WHERE id = 1",
                                    nullptr, nullptr, nullptr);
        // The handle is closed before rc is checked, because a failing QCOMPARE returns at once
        // and would otherwise leave it open.
        sqlite3_close(handle);
        QCOMPARE(rc, SQLITE_OK);
    }

    void init()
    {
        env.reset();
        // Resetting the share service stops one test's script and recorded share from leaking into
        // the next.
        ShareService::shared().reset();
    }

    void cleanup()
    {
        window.reset();
        // The login factory set by buyButtonsAskForALoginFirst is cleared here.
        ScreenRegistry::shared().loginScreen = nullptr;
        NetworkHelper::timeOutMs = 30000;
    }

    void rowTapOpensTheDetailInTheCurrentCity()
    {
        // The city is set before the shell is built; the detail request is then checked to carry
        // cityId 101.
        app->currCityID = QStringLiteral("101");
        openShell();
        // Waits up to 10 seconds for home to hold ten movies, the first with programeid 1.
        QTRY_VERIFY_WITH_TIMEOUT(home->_arrayData.size() == 10, 10000);
        const HomePageModel movie = home->_arrayData.at(0);
        QCOMPARE(movie.programeid, QStringLiteral("1"));
        home->scrollView->sliderViewDidIndex(1);   // the catalogue page
        // Row 0 of section 1 on that page is the first movie.
        STEP(WidgetTest::tap(home->_homeTableView->cellForRowAtIndexPath({1, 0})));
        QTRY_VERIFY(topDetail());
        DescViewController *detail = topDetail();
        QVERIFY(!tabs->isTabBarVisible());
        QCOMPARE(detail->tittleLabel->text(), movie.name);

        // The expected answer for movie 1 in city 101 comes from a separate request.
        const QVariant expected = serverDetail(QStringLiteral("1"), QStringLiteral("101"));
        QVERIFY(Values::errCodeIsZero(expected));
        QTRY_VERIFY_WITH_TIMEOUT(!detail->LabelName->text().isEmpty(), 10000);
        // The last request the server saw must be the screen's showDetail for pid 1 in city 101.
        const QJsonObject info = env.server.requests().last().toObject();
        QCOMPARE(info["action"].toString(), QStringLiteral("ProgrameAction_showDetail"));
        QCOMPARE(info["info"].toObject()["pid"].toString(), QStringLiteral("1"));
        QCOMPARE(info["info"].toObject()["cityId"].toString(), QStringLiteral("101"));
        // minPirce is read as a double and shown with two decimals between ￥ and 起; 25 gives
        // "￥25.00 起", as serverTextIsShownAsItIs checks.
        QCOMPARE(detail->LabelName->text(),
                 QStringLiteral("￥%1 起").arg(Values::doubleValue(Values::value(expected, "minPirce")), 0, 'f', 2));
        QVERIFY(WidgetTest::toastTexts(detail).isEmpty());   // no failure said

        // Badge of a new movie; the details rows from the answer, the summary as high as it needs.
        QCOMPARE(detail->hotTagView->property("imageName").toString(), QStringLiteral("新片.png"));
        QVERIFY(detail->hotTagView->isVisibleTo(detail));
        const QVariant programe = Values::value(expected, "programe");
        auto *director = detail->findChild<QLabel *>(QStringLiteral("directorLabel"));
        auto *summary = detail->findChild<QLabel *>(QStringLiteral("summaryLabel"));
        QVERIFY(director && summary);
        QCOMPARE(director->text(), Values::text(programe, "director"));
        QCOMPARE(detail->findChild<QLabel *>(QStringLiteral("actorLabel"))->text(), Values::text(programe, "actor"));
        QCOMPARE(summary->text(), Values::text(programe, "summarymedium"));
        QVERIFY(summary->height() > 20);   // wraps over several lines
        // QRect::bottom() is top + height − 1, so the cell's height ends exactly at the summary's
        // last pixel row.
        QCOMPARE(detail->cellSize.height(), summary->geometry().bottom() + 1);
        // The details page has four rows. Three photos are held, and all four trailers are kept
        // even though three are shown.
        QCOMPARE(detail->_tableView->numberOfRowsInSection(0), 4);
        QCOMPARE(detail->_arrayPhotoBrowser.size(), 3);
        QCOMPARE(detail->_arrayVideo.size(), 4);
        // No trailer view until the trailers show.
        QVERIFY(detail->findChildren<LinkWebView *>().isEmpty());
        WidgetTest::saveScreenshot(window.get(), "detail-details");

        QTest::mouseClick(detail->_btnIndex1, Qt::LeftButton);
        // The trailers button sets the table's tag to kTrailers.
        QCOMPARE(detail->_tableView->tag(), int(DescViewController::kTrailers));
        QVERIFY(detail->_tableView->cellForRowAtIndexPath({0, 3}));
        const auto trailers = detail->findChildren<LinkWebView *>();
        // One LinkWebView per shown trailer; the fourth trailer gets none.
        QCOMPARE(trailers.size(), 3);
        QStringList pages;
        for (const QPointer<LinkWebView> &view : std::as_const(detail->trailerViews))
            pages << QFileInfo(view->pageFile()).fileName();
        // Pages are named 123_0 to 123_2, and the third holds the third trailer id in quotes.
        QCOMPARE(pages, (QStringList{"123_0.html", "123_1.html", "123_2.html"}));
        QFile page(detail->trailerViews.at(2)->pageFile());
        QVERIFY(page.open(QIODevice::ReadOnly));
        QVERIFY(page.readAll().contains("\"XNzAw0001c\""));
        WidgetTest::saveScreenshot(window.get(), "detail-trailers");

        QTest::mouseClick(detail->_btnIndex2, Qt::LeftButton);
        // The comments page has three rows.
        QCOMPARE(detail->_tableView->numberOfRowsInSection(0), 3);
        WidgetTest::saveScreenshot(window.get(), "detail-comments");
        // Back on the trailers: the same three views, none made again.
        QTest::mouseClick(detail->_btnIndex1, Qt::LeftButton);
        QVERIFY(detail->_tableView->cellForRowAtIndexPath({0, 3}));
        // The same pointers as before mean that coming back to the trailers reused the views.
        QCOMPARE(detail->findChildren<LinkWebView *>(), trailers);
        QTest::mouseClick(detail->_btnIndex0, Qt::LeftButton);
        QCOMPARE(detail->_tableView->numberOfRowsInSection(0), 4);

        QTest::mouseClick(detail->_btnBack, Qt::LeftButton);
        // Back pops the detail, leaving home on top.
        QTRY_COMPARE(navigation->topViewController(), home.data());
    }

    void trailerIdOfAnAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("id");
        // trailerId keeps the text after the last "id_" and drops every ".html": "id_X.htmlY.html"
        // gives "XY", and with no "id_" the whole address is kept.
        QTest::newRow("page address") << "http://v.example.com/v_show/id_XNjA0.html" << "XNjA0";
        QTest::newRow("the last id_ counts") << "http://h/id_a/id_XMz=.html" << "XMz=";
        QTest::newRow("no id_") << "XNjA0.html" << "XNjA0";
        QTest::newRow("every .html goes") << "id_X.htmlY.html" << "XY";
    }

    void trailerIdOfAnAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, id);
        QCOMPARE(DescViewController::trailerId(address), id);
    }

    void serverTextIsShownAsItIs()
    {
        DescViewController *detail = openDetail(QStringLiteral("1"));
        QTRY_VERIFY_WITH_TIMEOUT(!detail->LabelName->text().isEmpty(), 10000);
        const QString markup = QStringLiteral("<b>陈</b><img src=\"x\">");
        // The callback is fed an answer directly as kDetail, with markup in two fields and a null
        // actor, over the real one already shown.
        detail->requestUserCallBack(QVariantMap{{"errCode", 0},
                                                {"minPirce", 25},
                                                {"programe", QVariantMap{{"director", markup},
                                                                         {"actor", QVariant::fromValue(nullptr)},
                                                                         {"summarymedium", markup}}}},
                                    DescViewController::kDetail);
        // The integer 25 still comes out with two decimals.
        QCOMPARE(detail->LabelName->text(), QStringLiteral("￥25.00 起"));
        auto *director = detail->findChild<QLabel *>(QStringLiteral("directorLabel"));
        QVERIFY(director);
        QCOMPARE(director->text(), markup);
        // A null actor shows as empty text.
        QCOMPARE(detail->findChild<QLabel *>(QStringLiteral("actorLabel"))->text(), QString());
        const auto labels = detail->findChildren<QLabel *>();
        // Every label with text must be plain text, so markup such as <img> is never rendered; the
        // object name labels any failure.
        for (QLabel *label : labels)
            QVERIFY2(label->text().isEmpty() || label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
    }

    void badgeOfTheMovie_data()
    {
        QTest::addColumn<QString>("pid");
        QTest::addColumn<QString>("badge");
        QTest::newRow("new") << "1" << "新片.png";
        QTest::newRow("hot: the detail's own picture") << "2" << "新播.png";
        // Movie 3 has no badge, so the view stays hidden.
        QTest::newRow("none") << "3" << "";
    }

    void badgeOfTheMovie()
    {
        QFETCH(QString, pid);
        QFETCH(QString, badge);
        DescViewController *detail = openDetail(pid);
        QTRY_VERIFY_WITH_TIMEOUT(!detail->LabelName->text().isEmpty(), 10000);
        QCOMPARE(detail->hotTagView->property("imageName").toString(), badge);
        QCOMPARE(detail->hotTagView->isVisibleTo(detail), !badge.isEmpty());
        if (!badge.isEmpty())
            QCOMPARE(detail->hotTagView->image().toImage(), WidgetImages::imageNamed(badge).toImage());
    }

    void detailFaultsLeaveTheScreenUsable_data()
    {
        QTest::addColumn<QString>("pid");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("HTTP 500") << "1" << "http500" << "server error";
        QTest::newRow("not JSON") << "1" << "nonjson" << "网络不给力，请稍候重试";
        QTest::newRow("dropped") << "1" << "drop" << "网络连接失败...";
        QTest::newRow("time-out") << "1" << "delay" << "网络连接失败...";
        // Pid 999 needs no fault: the server's answer for it carries errCode -1.
        QTest::newRow("errCode -1") << "999" << "" << "影片不存在";
    }

    void detailFaultsLeaveTheScreenUsable()
    {
        QFETCH(QString, pid);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        if (fault == "delay") {
            // The 2000 delay outlasts the 300 ms time-out, so the request times out.
            NetworkHelper::timeOutMs = 300;
            QVERIFY(env.server.injectFault("ProgrameAction_showDetail", fault, 2000));
        } else if (!fault.isEmpty()) {
            QVERIFY(env.server.injectFault("ProgrameAction_showDetail", fault));
        }
        DescViewController *detail = openDetail(pid);
        // Waits up to 10 seconds for the last toast to show the row's message.
        QTRY_COMPARE_WITH_TIMEOUT(WidgetTest::lastToast(detail), message, 10000);
        // Said once, on screen, over a screen that shows no movie it did not get.
        QCOMPARE(WidgetTest::toastTexts(detail).size(), 1);
        // Nothing from the failed answer is shown: no price, no photos and no badge.
        QVERIFY(detail->LabelName->text().isEmpty());
        QVERIFY(detail->_arrayPhotoBrowser.isEmpty());
        QVERIFY(!detail->hotTagView->isVisibleTo(detail));
        WidgetTest::saveScreenshot(window.get(), "detail-failed-" + QString(QTest::currentDataTag()).replace(' ', '-'));
        // Still a screen to leave.
        QTest::mouseClick(detail->_btnBack, Qt::LeftButton);
        QTRY_COMPARE(navigation->topViewController(), home.data());
    }

    void cartCountFollowsTheChooser()
    {
        logIn();
        DescViewController *detail = openDetail(QStringLiteral("1"));
        QCOMPARE(detail->numShopCar->text(), QStringLiteral("0"));

        // A cart row is written straight to the store under AppEnvironment::kDemoCartKey.
        CommandModel row;
        row.command1 = QStringLiteral("1");
        row.command2 = FixedNow::day(1);
        row.command3 = QStringLiteral("19:30");
        row.command4 = QStringLiteral("1");
        row.command5 = QStringLiteral("20");
        row.command9 = QStringLiteral("影片1");
        row.command10 = QStringLiteral("7");
        row.command11 = QStringLiteral("1");
        row.userName = AppEnvironment::kDemoCartKey;
        ShopCarStore store;
        QVERIFY(store.open());
        // The table is created if the store does not have it yet.
        QVERIFY(store.tableExists() || store.createTable());
        QVERIFY(store.insert(row));
        // Inserting alone leaves the label unchanged; only the changeNumShopCar notification makes
        // the screen count again.
        QCOMPARE(detail->numShopCar->text(), QStringLiteral("0"));
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("changeNumShopCar"));
        QCOMPARE(detail->numShopCar->text(), QStringLiteral("1"));
        // Changing only the time to 21:45 gives a second row, so the count becomes 2.
        row.command3 = QStringLiteral("21:45");
        QVERIFY(store.insert(row));
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("changeNumShopCar"));
        QCOMPARE(detail->numShopCar->text(), QStringLiteral("2"));
        WidgetTest::saveScreenshot(window.get(), "detail-cart-count");

        // The cart button selects the cart tab; the detail stays where it was.
        QTest::mouseClick(detail->btnShopCar, Qt::LeftButton);
        // The cart tab is index 1 in openShell's shell.
        QCOMPARE(tabs->selectedIndex(), 1);
        QCOMPARE(navigation->topViewController(), detail);
    }

    void sharing_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("message");
        QTest::newRow("success") << int(ShareService::ResponseStateSuccess) << "分享成功！";
        QTest::newRow("failure") << int(ShareService::ResponseStateFail) << "分享失败！";
        QTest::newRow("cancelled") << int(ShareService::ResponseStateCancel) << "";
    }

    void sharing()
    {
        QFETCH(int, state);
        QFETCH(QString, message);
        DescViewController *detail = openDetail(QStringLiteral("1"));
        ShareService &share = ShareService::shared();
        // The scripted share gives the data row's outcome without any real sharing.
        share.script = ShareService::ScriptedShare{ShareService::ShareTypeQQSpace, ShareService::ResponseState(state), {}};
        QTest::mouseClick(detail->_btnShare, Qt::LeftButton);
        // The share's outcome comes on the next turn of the event loop, and its toast with it.
        QVERIFY(Waits::turn());
        // For a cancelled share the expected text is empty, so no message is shown.
        QCOMPARE(WidgetTest::lastToast(detail), message);

        // The exact list of share types, in this order, also serves as the one-key list.
        QCOMPARE(share.lastShareList, (QList<int>{22, 23, 6, 1}));
        QCOMPARE(share.lastShareOptions.title, QStringLiteral("分享"));
        QCOMPARE(share.lastShareOptions.oneKeyShareList, share.lastShareList);
        // share_site_url from the configuration ends the share text and is the link.
        const QString site = AppConfig::instance().value(QStringLiteral("share_site_url"));
        QVERIFY(!site.isEmpty());
        const ShareService::ShareContent &content = share.lastShareContent;
        const QString text = QStringLiteral("电视不想看了，手机玩儿腻了。现在起下载Corvina手机客户端，用手机遥控电视看院线大片！"
                                            "分分钟客厅变成私家电影院哦~#让快乐重返客厅#猛戳→_→ ") + site;
        QCOMPARE(content.content, text);
        QCOMPARE(content.defaultContent, text);
        QCOMPARE(content.description, text);
        QCOMPARE(content.title, QStringLiteral("CorvinaTV通"));
        QCOMPARE(content.url, site);
        QVERIFY(content.mediaType == ShareService::MediaType::News);
        // The share carries a 120 × 120 PNG image.
        QVERIFY(QImage::fromData(content.image, "PNG").size() == QSize(120, 120));
        // The WeChat timeline unit repeats the text, title and link but carries no image.
        const ShareService::ShareUnit moments = content.units.value(ShareService::ShareTypeWeixiTimeline);
        QCOMPARE(moments.content, text);
        QCOMPARE(moments.title, content.title);
        QCOMPARE(moments.url, site);
        QVERIFY(moments.image.isEmpty());
    }

    void sharingThroughTheSheet()
    {
        // With the sheet installed, the share button opens an alert instead of running the script.
        ShareSheet::install();
        DescViewController *detail = openDetail(QStringLiteral("1"));
        QTest::mouseClick(detail->_btnShare, Qt::LeftButton);
        QList<AlertView *> alerts = AlertView::visibleAlerts(detail);
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first()->objectName(), QStringLiteral("shareSheet"));
        QStringList names;
        // Button 0 is left out of the compared titles.
        for (int i = 1; i < alerts.first()->numberOfButtons(); ++i)
            names << alerts.first()->buttonTitleAtIndex(i);
        QCOMPARE(names, (QStringList{"微信好友", "微信朋友圈", "QQ空间", "新浪微博"}));
        WidgetTest::saveScreenshot(window.get(), "detail-share-sheet");
        QTest::mouseClick(alerts.first()->buttonAtIndex(2), Qt::LeftButton);   // WeChat moments
        QTRY_COMPARE(AlertView::visibleAlerts(detail).size(), 1);
        AlertView *confirm = AlertView::visibleAlerts(detail).first();
        QCOMPARE(confirm->objectName(), QStringLiteral("shareConfirm"));
        QCOMPARE(confirm->title(), QStringLiteral("微信朋友圈"));
        QTest::mouseClick(confirm->buttonAtIndex(1), Qt::LeftButton);          // sent
        QTRY_COMPARE(WidgetTest::lastToast(detail), QStringLiteral("分享成功！"));
        // Removes the sheet presenter so later share tests run scripted again.
        ShareService::shared().setSheetPresenter({});
    }

    void bannerOpensThePhotoBrowser()
    {
        DescViewController *detail = openDetail(QStringLiteral("1"));
        // Before the detail has come there are no pictures to show.
        QTest::mouseClick(detail->_btnIconImage, Qt::LeftButton);
        // Before the detail arrives, a tap on the banner presents nothing.
        QVERIFY(!detail->presentedViewController());
        QTRY_COMPARE_WITH_TIMEOUT(detail->_arrayPhotoBrowser.size(), 3, 10000);
        QTest::mouseClick(detail->_btnIconImage, Qt::LeftButton);
        auto *browser = qobject_cast<PhotoBrowser *>(detail->presentedViewController());
        QVERIFY(browser);
        QCOMPARE(browser->numberOfPhotos(), 3);
        QCOMPARE(browser->indicator()->text(), QStringLiteral("1 / 3"));
        // A 240-pixel drag from right to left turns to the second photo.
        WidgetTest::drag(browser->pager()->viewport(), QPoint(280, 200), QPoint(40, 200));
        QTRY_COMPARE(browser->indicator()->text(), QStringLiteral("2 / 3"));
        WidgetTest::saveScreenshot(window.get(), "detail-photo-browser");
        QTest::mouseClick(browser->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!detail->presentedViewController());
        QCOMPARE(navigation->topViewController(), detail);
    }

    void buyButtonsAskForALoginFirst()
    {
        QPointer<ViewController> login;
        // The factory records the screen it makes, so the test can see whether a login was asked
        // for.
        ScreenRegistry::shared().loginScreen = [&login] { return login = new ViewController; };
        DescViewController *detail = openDetail(QStringLiteral("1"));
        QTest::mouseClick(detail->btnAddShopCar, Qt::LeftButton);
        QVERIFY(login);
        QCOMPARE(navigation->topViewController(), login.data());
        // The login screen is pushed with the bottom bar hidden.
        QVERIFY(login->hidesBottomBarWhenPushed());
        navigation->popViewController(false);

        // Logged in, no login screen comes.
        logIn();
        // Cleared so any new login screen would set it again.
        login = nullptr;
        QTest::mouseClick(detail->btnOrderNow, Qt::LeftButton);
        QVERIFY(!login);
    }

    // A chooser opened before the detail's answer takes the poster and price once it comes.
    void chooserOpenedBeforeTheAnswer()
    {
        logIn();
        // The next showDetail answer is held back, so the chooser opens before it arrives.
        QVERIFY(env.server.injectFault("ProgrameAction_showDetail", "delay", 800, 1));
        DescViewController *detail = openDetail(QStringLiteral("1"));
        QTest::mouseClick(detail->btnAddShopCar, Qt::LeftButton);
        QPointer<WatchSelectViewController> chooser = detail->findChild<WatchSelectViewController *>();
        QVERIFY(chooser);
        // The chooser is a child of the detail and has no picture yet, since no answer has come.
        QVERIFY(chooser->imageUrl.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!detail->LabelName->text().isEmpty(), 5000);
        QVERIFY(!detail->imageUrl.isEmpty());
        // Once the answer is shown, the chooser has the detail's picture and price.
        QCOMPARE(chooser->imageUrl, detail->imageUrl);
        QCOMPARE(chooser->moviePrice, detail->LabelName->text());
    }

    // One chooser per screen, made by the first buy press and retitled by each later one.
    void buyButtonsSlideInOneChooser()
    {
        logIn();
        DescViewController *detail = openDetail(QStringLiteral("1"));
        // The " 起" ending means the price from the answer is shown.
        QTRY_VERIFY(detail->LabelName->text().endsWith(QStringLiteral(" 起")));
        QVERIFY(!detail->findChild<WatchSelectViewController *>());

        QTest::mouseClick(detail->btnOrderNow, Qt::LeftButton);
        const auto choosers = detail->findChildren<WatchSelectViewController *>();
        QCOMPARE(choosers.size(), 1);
        QPointer<WatchSelectViewController> chooser = choosers.first();
        // The order button titles the chooser kOrderTitle and gives it the detail, the movie and
        // the price.
        QCOMPARE(chooser->ensureBtn->text(), WatchSelectViewController::kOrderTitle);
        QCOMPARE(chooser->uithis.data(), detail);
        QCOMPARE(chooser->model.programeid, QStringLiteral("1"));
        QCOMPARE(chooser->moviePrice, detail->LabelName->text());
        // The chooser slides in to x = 0.
        QTRY_COMPARE(chooser->x(), 0);
        WidgetTest::saveScreenshot(window.get(), "detail-chooser");

        chooser->hiddenView();
        // hiddenView slides it back to x = 320, the width of the window.
        QTRY_COMPARE(chooser->x(), 320);
        QTest::mouseClick(detail->btnAddShopCar, Qt::LeftButton);
        QCOMPARE(detail->findChildren<WatchSelectViewController *>().size(), 1);
        // The add button reuses the same chooser, retitles it kAddTitle and slides it in again.
        QCOMPARE(chooser->ensureBtn->text(), WatchSelectViewController::kAddTitle);
        QTRY_COMPARE(chooser->x(), 0);
    }
};

// QTEST_MAIN creates the QApplication the widgets need.
QTEST_MAIN(TestDescView)
#include "tst_descview.moc"
