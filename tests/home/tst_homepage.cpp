#include "core/account/AccountModel.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "core/base/Clock.h"
#include "common/AppEnvironment.h"
#include "common/FixedNow.h"
#include "common/WidgetTest.h"
#include "screens/movies/HomePageCell.h"
#include "screens/movies/HomePageController.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/ui/Animations.h"
#include "Platform/ui/PagingScrollView.h"
#include "Platform/ui/ProgressHUD.h"
#include "Platform/ui/PullTableView.h"
#include "Platform/ui/StatusTip.h"
#include "ui/widgets/LQCycleScrollView.h"
#include "ui/widgets/PageScrollView.h"
#include "ui/widgets/SliderScrollView.h"
#include "ui/widgets/WidgetImages.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QScroller>
#include <QTimer>

// The home tab against the stand-in server, driven as a user would.
class TestHomePage : public QObject
{
    Q_OBJECT

    AppEnvironment env;
    AppDelegate *app = AppDelegate::getAppDelegate();

    std::unique_ptr<QWidget> window;
    QPointer<HomePageController> home;

    HomePageController *open()
    {
        window = WidgetTest::phoneWindow(519);
        home = WidgetTest::fill(window.get(), new HomePageController(window.get()));
        home->loadViewIfNeeded();
        return home;
    }

    void waitForFirstPage()
    {
        QTRY_VERIFY_WITH_TIMEOUT(home->_arrayData.size() == 10, 10000);
        QTRY_VERIFY(!home->_arrayImage.isEmpty());
    }

    int count(const QString &action)
    {
        return int(env.server.actions().count(action));
    }

private slots:
    void initTestCase() { QVERIFY(env.start()); }

    void init() { env.reset(); }

    void cleanup()
    {
        window.reset();
        ScreenRegistry::shared().detailScreen = nullptr;
    }

    void startUpRequestsInOrder()
    {
        AccountModel::storeLogin(AppEnvironment::kDemoPhone, AppEnvironment::kDemoPassword);
        // The province answer comes late: the movie list and the promotions do not wait for it.
        QVERIFY(env.server.injectFault("ProCityAction_listPro", "delay", 3000));
        open();
        QVERIFY(home->_baseProgRessHUD);
        QTRY_COMPARE(env.server.actions().size(), 5);
        const QStringList seen = env.server.actions();
        QCOMPARE(QSet<QString>(seen.begin(), seen.end()),
                 (QSet<QString>{"ProCityAction_listPro", "ProgrameAction_selectHot", "UserAction_login",
                                "ProgrameAction_selectMovie", "ProgrameAction_selectPromImgs"}));
        QCOMPARE(env.server.lastRequestOf("ProgrameAction_selectMovie")["info"].toObject()["pageNum"].toString(), QStringLiteral("1"));
        QVERIFY(home->_cityListArray.isEmpty());   // all of them out before the province answer
        waitForFirstPage();
        QTRY_VERIFY(app->isUserLogin);
        QVERIFY(home->_tipWindow);  // the login's message in the status tip
        QTRY_VERIFY_WITH_TIMEOUT(!home->_cityListArray.isEmpty(), 6000);
        QCOMPARE(env.server.actions().size(), 5);   // the province answer asks nothing more

        QCOMPARE(home->_intCountAll, 64);
        QVERIFY(!home->_cityListArray.isEmpty());
        QCOMPARE(app->arrayWithCity.size(), home->_cityListArray.size());
        QTRY_VERIFY(home->_homeScrollViewHot);
        QCOMPARE(home->_arrayHot.size(), 6);
        QCOMPARE(app->userModel["user"].toMap()["userId"].toLongLong(), 1);
        QTRY_VERIFY(!home->_baseProgRessHUD);
        QCOMPARE(home->_homeTableView->numberOfRowsInSection(1), 10);
        WidgetTest::saveScreenshot(window.get(), "home-hot-page");
        home->scrollView->sliderViewDidIndex(1);
        QVERIFY(WidgetTest::scrollerAtRest(home->scrollView->scrollView()->viewport()));
        WidgetTest::saveScreenshot(window.get(), "home-catalogue");
    }

    // A swipe as a finger makes it: the press, moves and release go to what shows under the
    // finger where it went down. Then the scroll comes to rest.
    void swipe(QPoint from, QPoint to)
    {
        QWidget *under = window->childAt(from);
        QVERIFY(under);
        // Where the finger is comes from the window: what it went down on moves under it.
        const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(under->mapFrom(window.get(), at)), QPointF(window->mapToGlobal(at)), button, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(under, &event);
        };
        const int steps = 12;
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= steps; ++i) {
            QTest::qWait(16);
            send(QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton, Qt::LeftButton);
        }
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        // Every pager at rest, a snap to a page included.
        for (PagingScrollView *pager : window->findChildren<PagingScrollView *>())
            QTRY_COMPARE(QScroller::scroller(pager->viewport())->state(), QScroller::Inactive);
    }

    // A swipe on the hot pictures pages the hot pictures, one at a time, and stops at the ends;
    // the tab's pages change from the segment buttons and from swipes outside the pictures.
    void hotPicturesSwipe_data()
    {
        QTest::addColumn<QList<int>>("swipes");   // horizontal distances in points, one swipe each
        QTest::addColumn<int>("hotPage");
        QTest::newRow("a long swipe") << QList<int>{-250} << 1;
        QTest::newRow("a short swipe") << QList<int>{-90} << 1;
        QTest::newRow("back") << QList<int>{-250, -250, 250} << 1;
        QTest::newRow("past the last picture") << QList<int>{-250, -250, -250, -250, -250, -250, -250} << 5;
        QTest::newRow("past the first picture") << QList<int>{250} << 0;
    }

    void hotPicturesSwipe()
    {
        QFETCH(QList<int>, swipes);
        QFETCH(int, hotPage);
        open();
        waitForFirstPage();
        QTRY_VERIFY(home->_homeScrollViewHot);
        QTRY_COMPARE(home->_arrayHot.size(), 6);
        PagingScrollView *pages = home->scrollView->scrollView();
        const QPoint middle = home->_homeScrollViewHot->mapTo(window.get(), home->_homeScrollViewHot->rect().center());
        for (int dx : swipes) {
            const QPoint from = middle - QPoint(dx / 2, 0);
            STEP(swipe(from, from + QPoint(dx, 0)));
            QCOMPARE(pages->contentOffset().x(), 0);
        }
        QCOMPARE(home->_homeScrollViewHot->index(), hotPage);
        QCOMPARE(home->_homeScrollViewHot->scrollView()->contentOffset().x(), hotPage * home->_homeScrollViewHot->width());

        // The segment button shows the catalogue; a swipe on its promotion pictures pages them,
        // a swipe on its list goes back to the hot pictures.
        {
            // As the app runs it: the segment's scroll animated, the hot pictures under its start.
            Animations::setEnabled(true);
            const auto restore = qScopeGuard([] { Animations::setEnabled(false); });
            home->scrollView->sliderViewDidIndex(1);
            QTRY_COMPARE(pages->contentOffset().x(), pages->width());
        }
        QTRY_VERIFY(!home->_homeTableView->findChildren<LQCycleScrollView *>().isEmpty());
        LQCycleScrollView *carousel = home->_homeTableView->findChildren<LQCycleScrollView *>().first();
        QTRY_VERIFY(carousel->totalPage() > 1);
        const int shown = carousel->curPage();
        const QPoint promotion = carousel->mapTo(window.get(), carousel->rect().center());
        STEP(swipe(promotion + QPoint(120, 0), promotion - QPoint(120, 0)));
        QCOMPARE(pages->contentOffset().x(), pages->width());
        QCOMPARE(carousel->curPage(), carousel->validPageValue(shown + 1));
        const QRect list = home->_homeTableView->rect();
        const QPoint row = home->_homeTableView->mapTo(window.get(), QPoint(list.center().x(), 300));
        STEP(swipe(row - QPoint(100, 0), row + QPoint(100, 0)));
        QCOMPARE(pages->contentOffset().x(), 0);
    }

    void noStoredLoginSendsNoLogin()
    {
        open();
        waitForFirstPage();
        QCOMPARE(count("UserAction_login"), 0);
        QVERIFY(!app->isUserLogin);
    }

    void pagingToTheLastPageAndRefresh()
    {
        open();
        waitForFirstPage();
        PullTableView *list = home->_homeTableView;
        // Load-more three times: pages 1 to 4.
        for (int expected : {20, 30, 40}) {
            list->triggerLoadMore();
            QVERIFY(!list->pullTableIsLoadingMore());
            QTRY_COMPARE(home->_arrayData.size(), expected);
        }
        QCOMPARE(home->_pageNum, 5);
        // A refresh shows page 1 alone and the next load-more asks for page 2.
        list->triggerRefresh();
        QTRY_COMPARE(home->_arrayData.size(), 10);
        QCOMPARE(home->_pageNum, 2);
        QTRY_VERIFY(!list->pullTableIsRefreshing());
        list->triggerLoadMore();
        QTRY_COMPARE(home->_arrayData.size(), 20);
        QCOMPARE(env.server.requests().last().toObject()["info"].toObject()["pageNum"].toString(), QStringLiteral("2"));
        // On to the last page; then a pull-up asks nothing more.
        while (home->_arrayData.size() < 64) {
            const int before = int(home->_arrayData.size());
            list->triggerLoadMore();
            QTRY_VERIFY(home->_arrayData.size() > before);
        }
        QCOMPARE(home->_arrayData.size(), 64);
        const int asked = count("ProgrameAction_selectMovie");
        list->triggerLoadMore();
        QVERIFY(env.settle());
        QCOMPARE(count("ProgrameAction_selectMovie"), asked);
        QVERIFY(!list->pullTableIsLoadingMore());
    }

    void refreshDropsAnOlderPageAnswer()
    {
        open();
        waitForFirstPage();
        // A load-more whose answer comes after a refresh's must not append to the new list.
        const int asked = count("ProgrameAction_selectMovie");
        const int ended = env.endedExchanges("ProgrameAction_selectMovie");
        QVERIFY(env.server.injectFault("ProgrameAction_selectMovie", "delay", 600, 1));
        home->_homeTableView->triggerLoadMore();
        QTRY_COMPARE(count("ProgrameAction_selectMovie"), asked + 1);
        home->_homeTableView->triggerRefresh();
        QTRY_COMPARE_WITH_TIMEOUT(env.endedExchanges("ProgrameAction_selectMovie"), ended + 2, 15000);
        QCOMPARE(home->_arrayData.size(), 10);
        QCOMPARE(home->_pageNum, 2);
    }

    void refreshWithoutNetwork()
    {
        open();
        waitForFirstPage();
        app->remoteHoseStatus = 0;
        const int asked = count("ProgrameAction_selectMovie");
        home->_homeTableView->triggerRefresh();
        QVERIFY(home->findChild<ProgressHUD *>("allTextDialog"));
        QVERIFY(env.settle());
        QCOMPARE(count("ProgrameAction_selectMovie"), asked);
        QTRY_VERIFY_WITH_TIMEOUT(!home->_homeTableView->pullTableIsRefreshing(), 2000);
    }

    void failedAnswersLeaveNoHud_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("dropped") << "drop";
        QTest::newRow("not JSON") << "nonjson";
        QTest::newRow("HTTP 500") << "http500";
    }

    void failedAnswersLeaveNoHud()
    {
        QFETCH(QString, kind);
        QVERIFY(env.server.injectFault("ProCityAction_listPro", kind));
        QVERIFY(env.server.injectFault("ProgrameAction_selectHot", kind));
        open();
        QVERIFY(home->_baseProgRessHUD);
        // A province answer that is no success still leads to the list (its "msg" shows for 2 s).
        QTRY_VERIFY_WITH_TIMEOUT(!home->_baseProgRessHUD, 5000);
        // Whatever came of the province list, the movie list follows.
        QTRY_COMPARE(home->_arrayData.size(), 10);
        QVERIFY(home->_cityListArray.isEmpty());
    }

    // Every start-up list that failed or came back unreadable is asked again by a pull-to-refresh;
    // a list that came is not.
    void refreshAsksAgainForFailedLists_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("dropped") << "drop";
        QTest::newRow("not JSON") << "nonjson";
        QTest::newRow("HTTP 500") << "http500";
    }

    void refreshAsksAgainForFailedLists()
    {
        QFETCH(QString, kind);
        const QStringList lists{"ProCityAction_listPro", "ProgrameAction_selectHot", "ProgrameAction_selectPromImgs"};
        for (const QString &action : lists)
            QVERIFY(env.server.injectFault(action, kind));
        // A dropped read is asked once more by the transport.
        const int tries = kind == "drop" ? 2 : 1;
        open();
        QTRY_COMPARE_WITH_TIMEOUT(home->_arrayData.size(), 10, 5000);
        QTRY_COMPARE(count("ProgrameAction_selectPromImgs"), tries);
        QVERIFY(env.settle());   // every failed list in
        QVERIFY(home->_cityListArray.isEmpty() && home->_arrayHot.isEmpty() && home->_arrayImage.isEmpty());
        WidgetTest::saveScreenshot(window.get(), "home-start-lists-failed-" + kind);

        QVERIFY(env.server.clearFaults());
        // The refresh's page comes last: the lists asked again with it leave its HUD alone.
        QVERIFY(env.server.injectFault("ProgrameAction_selectMovie", "delay", 2500, 1));
        home->_homeTableView->triggerRefresh();
        QTRY_VERIFY(!home->_cityListArray.isEmpty());
        QTRY_COMPARE(home->_arrayHot.size(), 6);
        QTRY_VERIFY(!home->_arrayImage.isEmpty());
        QVERIFY(home->_baseProgRessHUD);
        QTRY_VERIFY(home->_homeScrollViewHot);
        QCOMPARE(app->arrayWithCity.size(), home->_cityListArray.size());
        QTRY_VERIFY(!home->_baseProgRessHUD);
        // The refreshed list is page 1 alone: the province list asked again leads to no page.
        QCOMPARE(home->_arrayData.size(), 10);
        QCOMPARE(count("ProgrameAction_selectMovie"), 2);
        for (const QString &action : lists)
            QCOMPARE(count(action), tries + 1);

        QTRY_VERIFY_WITH_TIMEOUT(!home->_homeTableView->pullTableIsRefreshing(), 2000);
        home->_homeTableView->triggerRefresh();
        QTRY_COMPARE(count("ProgrameAction_selectMovie"), 3);
        QVERIFY(env.settle());
        for (const QString &action : lists)
            QCOMPARE(count(action), tries + 1);
        QCOMPARE(home->_arrayHot.size(), 6);
    }

    // Overlapping refreshes: an answer of an older refresh neither closes the current one's HUD nor
    // lets a load-more of the old list go out before the new page 1 has come.
    void overlappingRefreshes()
    {
        open();
        waitForFirstPage();
        PullTableView *list = home->_homeTableView;
        for (int expected : {20, 30}) {
            list->triggerLoadMore();
            QTRY_COMPARE(home->_arrayData.size(), expected);
        }
        QTRY_VERIFY(!home->_baseProgRessHUD);
        const int asked = count("ProgrameAction_selectMovie");
        const int ended = env.endedExchanges("ProgrameAction_selectMovie");
        // The first refresh's page 1 comes while the second refresh waits for its own.
        QVERIFY(env.server.injectFault("ProgrameAction_selectMovie", "delay", 1300, 1));
        list->triggerRefresh();
        QTRY_COMPARE(count("ProgrameAction_selectMovie"), asked + 1);
        QTRY_VERIFY_WITH_TIMEOUT(!list->pullTableIsRefreshing(), 2000);
        QVERIFY(env.server.injectFault("ProgrameAction_selectMovie", "delay", 1200, 1));
        list->triggerRefresh();
        QTRY_COMPARE(count("ProgrameAction_selectMovie"), asked + 2);
        QTRY_COMPARE_WITH_TIMEOUT(env.endedExchanges("ProgrameAction_selectMovie"), ended + 1, 15000);
        QVERIFY(home->_baseProgRessHUD);
        list->triggerLoadMore();
        QVERIFY(env.settle());   // the held page in too: a page asked now would be in the log
        QCOMPARE(count("ProgrameAction_selectMovie"), asked + 2);
        QTRY_VERIFY_WITH_TIMEOUT(!home->_baseProgRessHUD, 5000);
        QCOMPARE(home->_arrayData.size(), 10);
        QCOMPARE(home->_pageNum, 2);
        list->triggerLoadMore();
        QTRY_COMPARE(home->_arrayData.size(), 20);
        QCOMPARE(env.server.requests().last().toObject()["info"].toObject()["pageNum"].toString(), QStringLiteral("2"));
    }

    void cityButtonBeforeProvinces()
    {
        QVERIFY(env.server.injectFault("ProCityAction_listPro", "delay", 1000));
        open();
        home->_homeBtnLeft->click();
        QVERIFY(home->findChild<ProgressHUD *>("allTextDialog"));
        QCOMPARE(home->_homeBtnLeft->text(), QString::fromUtf8("请选择"));
    }

    // While a refresh is on its way the title bar stays usable: "我的" opens the login.
    void titleBarUsableWhileRefreshing()
    {
        window = WidgetTest::phoneWindow(519);
        home = new HomePageController;
        NavigationController *nav = WidgetTest::navigationIn(window.get(), home);
        waitForFirstPage();
        QTRY_VERIFY(!home->_baseProgRessHUD);
        QVERIFY(env.server.injectFault("ProgrameAction_selectMovie", "delay", 3000, 1));
        home->pullTableViewDidTriggerRefresh(home->_homeTableView);
        QVERIFY(home->_baseProgRessHUD && home->_baseProgRessHUD->isShowing());
        ScreenRegistry &screens = ScreenRegistry::shared();
        const auto restore = qScopeGuard([&screens, saved = screens.loginScreen] { screens.loginScreen = saved; });
        screens.loginScreen = [] {
            auto *screen = new ViewController;
            screen->setObjectName(QStringLiteral("loginRecorder"));
            return screen;
        };
        STEP(WidgetTest::tap(home->_homeBtnRight));
        QTRY_COMPARE(nav->topViewController()->objectName(), QStringLiteral("loginRecorder"));
    }

    void automaticRefreshAfter31Minutes()
    {
        QDateTime now = FixedNow::moment();
        Clock::setNow([&now] { return now; });
        open();
        waitForFirstPage();
        const int asked = count("ProgrameAction_selectMovie");
        now = now.addSecs(30 * 60);
        home->sliderSettled();
        QVERIFY(env.settle());
        QCOMPARE(count("ProgrameAction_selectMovie"), asked);
        now = now.addSecs(60);
        home->sliderSettled();
        QTRY_COMPARE(count("ProgrameAction_selectMovie"), asked + 1);
        QCOMPARE(env.server.requests().last().toObject()["info"].toObject()["pageNum"].toString(), QStringLiteral("1"));
        QCOMPARE(home->_homeTableView->contentInset().bottom(), 50);
        // The next 31 minutes count from the refresh.
        now = now.addSecs(30 * 60);
        home->sliderSettled();
        QVERIFY(env.settle());
        QCOMPARE(count("ProgrameAction_selectMovie"), asked + 1);
    }

    void carouselStartsOnSettle()
    {
        open();
        waitForFirstPage();
        QVERIFY(!home->imageTimer);
        home->sliderSettled();
        QVERIFY(home->imageTimer && home->imageTimer->isActive());
        QCOMPARE(home->pageController->numberOfPages(), int(home->arrayImg.size()));
        QCOMPARE(home->_homeScrollView->totalPage(), int(home->arrayImg.size()));
        const int page = home->_homeScrollView->curPage();
        home->rollImage();
        QTRY_COMPARE(home->_homeScrollView->curPage(), page % int(home->arrayImg.size()) + 1);
        // A second settle starts no second timer.
        QTimer *timer = home->imageTimer;
        home->sliderSettled();
        QCOMPARE(home->imageTimer.data(), timer);
    }

    void rowTapWithoutNetworkShowsState()
    {
        // In a navigation controller, where a row tap can open the detail screen.
        int detailsAsked = 0;
        ScreenRegistry::shared().detailScreen = [&detailsAsked](const HomePageModel &) {
            ++detailsAsked;
            return nullptr;
        };
        window = WidgetTest::phoneWindow();
        home = new HomePageController;
        WidgetTest::fill(window.get(), new NavigationController(home, window.get()));
        waitForFirstPage();
        home->didSelectRow(home->_homeTableView, IndexPath(1, 0));
        QCOMPARE(detailsAsked, 1);

        home->checkNetWork(0);
        home->hideProgressHUD();
        QVERIFY(!home->_baseProgRessHUD);
        home->didSelectRow(home->_homeTableView, IndexPath(1, 0));
        QVERIFY(home->_baseProgRessHUD);
        QCOMPARE(home->_baseProgRessHUD->labelText(), QString::fromUtf8("网络连接失败"));
        QCOMPARE(detailsAsked, 1);
    }

    void titleButtonsKeepNoFocusFrame()
    {
        open();
        waitForFirstPage();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        for (QPushButton *button : {home->_btnIndex1, home->_btnIndex0, home->_homeBtnRight, home->_homeBtnLeft}) {
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY2(window->focusWidget() != button, qPrintable(button->objectName()));
        }
        WidgetTest::saveScreenshot(window.get(), "home-title-clicked");
    }

    void rowsMadeAgainShowTheirOwnPoster()
    {
        open();
        waitForFirstPage();
        PullTableView *list = home->_homeTableView;
        for (int expected : {20, 30, 40}) {
            list->triggerLoadMore();
            QTRY_COMPARE(home->_arrayData.size(), expected);
        }
        home->scrollView->sliderViewDidIndex(1);
        // The poster of a movie's row: its own picture, scaled down to what the row draws.
        const auto showsItsPoster = [this, list](int row) {
            auto *cell = qobject_cast<HomePageCell *>(list->cellForRowAtIndexPath(IndexPath(1, row)));
            const QImage shown = cell ? cell->cellImageView()->image().toImage() : QImage();
            const QPixmap whole =
                ImageLoader::shared().cachedImage(WidgetImages::urlFromText(home->_arrayData.at(row).movieImgUrl));
            return !whole.isNull() && shown.size() == QSize(82, 109)
                && shown == whole.toImage().scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        };
        QList<QPointer<QWidget>> firstRows;
        for (QWidget *cell : list->visibleCells())
            firstRows.append(cell);
        QVERIFY(firstRows.size() >= 3);
        for (int row = 0; row < 3; ++row)
            QTRY_VERIFY2(showsItsPoster(row), qPrintable(QString::number(row)));

        // Far down, the first rows are gone; back at the top, new rows show each its own poster at once.
        list->setContentOffset(QPoint(0, list->contentSize().height()));
        QTRY_VERIFY(std::all_of(firstRows.begin(), firstRows.end(), [](const QPointer<QWidget> &row) { return row.isNull(); }));
        const int last = int(home->_arrayData.size()) - 1;
        QTRY_VERIFY(showsItsPoster(last));
        list->setContentOffset(QPoint(0, 0));
        for (int row = 0; row < 3; ++row)
            QVERIFY2(showsItsPoster(row), qPrintable(QString::number(row)));
        WidgetTest::saveScreenshot(window.get(), "home-list-scrolled-back");
    }
};

QTEST_MAIN(TestHomePage)
#include "tst_homepage.moc"
