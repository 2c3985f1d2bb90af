/*
 * Drives the activities tab of the tab shell against the demo server that AppEnvironment runs. The
 * tests check the list request, the order and marks of the rows, and how the tab empties and asks
 * again when left and revisited. They also cover the picture page a tap opens, the login button
 * and how network faults leave the list. Each test calls launchIn to store a city and build the
 * shell in a phone window, then usually showTab to select tab 3 and wait for one new request and
 * the expected rows. init resets the environment before every test and cleanup puts back the
 * time-out and destroys the window.
 */
#include "screens/account/LoginViewController.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/RootViewController.h"
#include "core/cities/CityStore.h"
#include "common/AppEnvironment.h"
#include "common/WidgetTest.h"
#include "screens/movies/ActivityDetailViewController.h"
#include "core/movies/ActivityModel.h"
#include "screens/movies/ActivityTableViewCell.h"
#include "screens/movies/ActivityViewController.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/ui/ProgressHUD.h"
#include "Platform/ui/TableView.h"
#include "Platform/ui/ZoomImageView.h"
#include "service/NetworkHelper.h"
#include "ui/widgets/WidgetImages.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

// The activities tab in the tab shell, against the stand-in server. Its demo city 广州市 (101)
// sends its activities in no order with the keys 9, 10 (as text) and 3; the other cities
// send 30, 20 and 10.
class TestActivities : public QObject
{
    Q_OBJECT

    static constexpr int kTab = 3;
    // Requests are counted and read back by this action name, so a wrong name would make every
    // wait in showTab time out.
    const QString kListAction = QStringLiteral("ActivityAction_getActivitiesByCityId");

    AppEnvironment env;
    // The window owns the whole shell, so resetting it in cleanup tears everything down; root is a
    // QPointer and goes null with it instead of dangling.
    std::unique_ptr<QWidget> window;
    QPointer<RootViewController> root;

    // Looked up again on each call because pushes (the zoom page, the login page) change which
    // controller is on top of tab 3.
    ActivityViewController *tab() const { return WidgetTest::topOfTab<ActivityViewController>(root, kTab); }

    void launchIn(const QString &cityName, const QString &cityId)
    {
        // The city has to be stored before launch. A failing QVERIFY in this helper returns from
        // the helper only, not from the test.
        QVERIFY(CityStore::keepCurrentCity(cityName, cityId));
        AppEnvironment::laterLaunch();
        window = WidgetTest::phoneWindow();
        root = AppEnvironment::launchShell(window.get());
        // The shell must have four tabs, with the activities tab at index kTab = 3.
        QVERIFY(root->viewControllers().size() == 4);
        QVERIFY(qobject_cast<NavigationController *>(root->viewControllers().at(kTab))->topViewController()
                    ->inherits("ActivityViewController"));
    }

    // The tab comes on screen and its answer is taken.
    void showTab(int expectedRows)
    {
        // Counting first lets the wait below require exactly one new request from this visit
        // rather than accept an earlier one.
        const int asked = int(env.server.requestsOf(kListAction).size());
        root->setSelectedIndex(kTab);
        QTRY_COMPARE(env.server.requestsOf(kListAction).size(), asked + 1);
        // Reaching the expected row count is taken as the answer having been shown.
        QTRY_COMPARE(tab()->activityTableView->numberOfRowsInSection(0), expectedRows);
    }

    QLabel *rowLabel(int row, const char *name) const
    {
        // cellForRowAtIndexPath can give null for a row without a cell; then null is returned, and
        // also when no child label has that object name. shownNames uses the label directly, so it
        // needs every row to carry an activityLabel.
        QWidget *cell = tab()->activityTableView->cellForRowAtIndexPath({0, row});
        return cell ? cell->findChild<QLabel *>(QLatin1String(name)) : nullptr;
    }

    QStringList shownNames() const
    {
        QStringList names;
        for (int row = 0; row < tab()->activityTableView->numberOfRowsInSection(0); ++row)
            names << rowLabel(row, "activityLabel")->text();
        return names;
    }

    QString hudText() const
    {
        // While no HUD exists the text is empty, which failuresLeaveAnEmptyList polls to wait for
        // the HUD to appear.
        return tab()->_baseProgRessHUD ? tab()->_baseProgRessHUD->labelText() : QString();
    }

private slots:
    void initTestCase()
    {
        // The server is started once for the whole test case; init only resets it between tests.
        QVERIFY(env.start());
    }

    void init()
    {
        env.reset();
    }

    void cleanup()
    {
        // The time-out is lowered to 300 ms by the fault test, so it is put back here to keep
        // later tests on the default.
        NetworkHelper::timeOutMs = 30000;
        window.reset();
    }

    // Rows list the names in the order expected on screen. The demo city's keys 9, "10" and 3,
    // ordered as numbers with the largest first, give 10, 9, 3; the names are in that order.
    void listsTheCitysActivitiesSorted_data()
    {
        QTest::addColumn<QString>("cityName");
        QTest::addColumn<QString>("cityId");
        QTest::addColumn<QStringList>("names");
        // A sort of the keys as text would put 9 before 10.
        QTest::newRow("demo city, keys 10 / 9 / 3") << "广州市" << "101"
                                                     << QStringList{"  广州市周末影院狂欢夜", "  广州市新片首映会", "  广州市暑期观影季"};
        // Keys 30, 20 and 10 come out in that order, which gives the same pattern of names for
        // Beijing.
        QTest::newRow("another city") << "北京市" << "1"
                                      << QStringList{"  北京市周末影院狂欢夜", "  北京市新片首映会", "  北京市暑期观影季"};
    }

    void listsTheCitysActivitiesSorted()
    {
        QFETCH(QString, cityName);
        QFETCH(QString, cityId);
        QFETCH(QStringList, names);
        STEP(launchIn(cityName, cityId));
        STEP(showTab(3));
        // The list request must carry the launched city's id in info.cityId.
        QCOMPARE(env.server.lastRequestOf(kListAction).value("info").toObject().value("cityId").toString(), cityId);
        QCOMPARE(shownNames(), names);
        // With rows present, the empty-list notice stays hidden.
        QVERIFY(tab()->notificationLabel->isHidden());
        // Only the ended one is marked, dark.
        QCOMPARE(rowLabel(0, "remarkLabel")->text(), QString());
        // The last row after sorting is the ended one: only it shows 已结束, on a #4b4b4b Window
        // colour, and row 0 shows nothing.
        QCOMPARE(rowLabel(2, "remarkLabel")->text(), QStringLiteral("已结束"));
        QCOMPARE(rowLabel(2, "remarkLabel")->palette().color(QPalette::Window), QColor("#4b4b4b"));
        QCOMPARE(tab()->activityTableView->cellForRowAtIndexPath({0, 0})->height(), ActivityTableViewCell::kRowHeight);
        // Only the demo city waits for the pictures and takes a screenshot.
        if (cityId == "101") {
            for (int row = 0; row < 3; ++row) {
                auto *cell = qobject_cast<ActivityTableViewCell *>(tab()->activityTableView->cellForRowAtIndexPath({0, row}));
                // An empty pending URL means the image loader has finished with that cell, so the
                // screenshot shows the pictures and not placeholders.
                QTRY_VERIFY(ImageLoader::shared().pendingURL(cell->activityImage).isEmpty());
            }
            WidgetTest::saveScreenshot(window.get(), "activities-tab");
        }
    }

    void leavingEmptiesAndComingBackAsksAgain()
    {
        STEP(launchIn("北京市", "1"));
        STEP(showTab(3));
        // Leaving the tab clears both the model array and the table, so a later visit cannot show
        // stale rows.
        root->setSelectedIndex(0);
        QCOMPARE(tab()->activityArray.size(), 0);
        QCOMPARE(tab()->activityTableView->numberOfRowsInSection(0), 0);
        // Another city meanwhile: the tab comes back with its list.
        QVERIFY(CityStore::chooseCurrentCity("广州市", "101"));
        STEP(showTab(3));
        QCOMPARE(shownNames().first(), QStringLiteral("  广州市周末影院狂欢夜"));
    }

    void anEarlierVisitsAnswerIsDropped()
    {
        STEP(launchIn("北京市", "1"));
        // The first visit's answer comes after the tab left and came back in another city.
        QVERIFY(env.server.injectFault(kListAction, "delay", 800, 1));
        root->setSelectedIndex(kTab);
        // The first request must be sent before the tab is left, or there would be no earlier
        // answer to drop.
        QTRY_COMPARE(env.server.requestsOf(kListAction).size(), 1);
        root->setSelectedIndex(0);
        QVERIFY(CityStore::chooseCurrentCity("广州市", "101"));
        STEP(showTab(3));
        // Both exchanges must have ended, so the late Beijing answer has arrived; the first name
        // still being Guangzhou's shows it was not applied.
        QTRY_COMPARE(env.endedExchanges(kListAction), 2);
        QCOMPARE(shownNames().first(), QStringLiteral("  广州市周末影院狂欢夜"));
    }

    void emptyListShowsTheNotice()
    {
        // The server has no activities for city 999, so the notice shows and the table keeps zero
        // rows.
        STEP(launchIn("无活动城市", "999"));
        root->setSelectedIndex(kTab);
        QTRY_VERIFY(tab()->notificationLabel->isVisible());
        QCOMPARE(tab()->activityTableView->numberOfRowsInSection(0), 0);
    }

    void tapOpensTheZoomView()
    {
        STEP(launchIn("广州市", "101"));
        STEP(showTab(3));
        // The first activity is kept so the detail page's detailDict can be compared with the row
        // that was tapped.
        const QVariant first = tab()->activityArray.first();
        QWidget *cell = tab()->activityTableView->cellForRowAtIndexPath({0, 0});
        // The click goes to the viewport, at the cell's centre mapped into viewport coordinates,
        // because that is where the table takes mouse events.
        QTest::mouseClick(tab()->activityTableView->viewport(), Qt::LeftButton, {},
                          cell->mapTo(tab()->activityTableView->viewport(), cell->rect().center()));
        auto *navigation = qobject_cast<NavigationController *>(root->viewControllers().at(kTab));
        QTRY_VERIFY(qobject_cast<ActivityDetailViewController *>(navigation->topViewController()));
        auto *page = qobject_cast<ActivityDetailViewController *>(navigation->topViewController());
        QCOMPARE(page->detailDict, first);
        ZoomImageView *zoom = page->findChild<ZoomImageView *>("zoomScrollView");
        QVERIFY(zoom);
        // 70 + 498 = 568, so the zoom view runs from y = 70 to the foot of the 320-wide window
        // while the tab bar is hidden.
        QCOMPARE(zoom->geometry(), QRect(0, 70, 320, 498));
        QVERIFY(!root->isTabBarVisible());
        // The large picture arrives in place of the placeholder.
        const QPixmap placeholder = zoom->imageView()->image();
        // The placeholder's cacheKey is taken first; a different key means a new pixmap was set.
        QTRY_VERIFY(zoom->imageView()->image().cacheKey() != placeholder.cacheKey());
        WidgetTest::saveScreenshot(window.get(), "activity-zoom");

        // The wheel zooms, a drag moves the zoomed picture.
        QWheelEvent wheel(QPointF(160, 200), zoom->mapToGlobal(QPointF(160, 200)), QPoint(), QPoint(0, 240), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(zoom, &wheel);
        QVERIFY(zoom->zoomScale() > 1.5);
        const QPointF before = zoom->contentOffset();
        // The drag goes from (200, 300) to (150, 250), 50 left and 50 up, and the content offset
        // grows by (50, 50): the content follows the finger.
        WidgetTest::drag(zoom, QPoint(200, 300), QPoint(150, 250), 5, 0);
        QCOMPARE(zoom->contentOffset(), before + QPointF(50, 50));

        QTest::mouseClick(page->findChild<QPushButton *>("backButton"), Qt::LeftButton);
        // The back button pops the page, leaving the activities list on top again.
        QTRY_VERIFY(navigation->topViewController() == tab());
    }

    void accountButtonOpensLogin()
    {
        STEP(launchIn("北京市", "1"));
        STEP(showTab(3));
        QTest::mouseClick(tab()->loginButton, Qt::LeftButton);
        auto *navigation = qobject_cast<NavigationController *>(root->viewControllers().at(kTab));
        QTRY_VERIFY(qobject_cast<LoginViewController *>(navigation->topViewController()));
    }

    void rowsShowPlainTextAndKeepThePlaceholder()
    {
        STEP(launchIn("北京市", "1"));
        STEP(showTab(3));
        // Markup in a name and a picture that cannot be had.
        QSignalSpy failed(&ImageLoader::shared(), &ImageLoader::imageFailed);
        // The array is replaced directly and reloaded, bypassing the server: a name with markup,
        // status "2" as text and a picture URL with spaces pointing at local port 1.
        tab()->activityArray = {QVariantMap{{"actName", "<b>夜场</b>"}, {"actStatus", "2"},
                                            {"actSimpleImgUrl", "  http://127.0.0.1:1/act.png "}}};
        tab()->activityTableView->reloadData();
        auto *cell = qobject_cast<ActivityTableViewCell *>(tab()->activityTableView->cellForRowAtIndexPath({0, 0}));
        QVERIFY(cell);
        // The name gets two leading spaces and the markup stays literal because the label uses
        // Qt::PlainText.
        QCOMPARE(cell->activityLabel->text(), QStringLiteral("  <b>夜场</b>"));
        QCOMPARE(cell->activityLabel->textFormat(), Qt::PlainText);
        QCOMPARE(cell->remarkLabel->text(), QStringLiteral("已结束"));
        QTRY_COMPARE(failed.size(), 1);
        // The second argument of imageFailed is the URL, which arrives trimmed of its spaces.
        QCOMPARE(failed.first().at(1).toUrl(), QUrl("http://127.0.0.1:1/act.png"));
        // After the failure the cell shows load_fail.jpg.
        QCOMPARE(cell->activityImage->image().toImage(), WidgetImages::imageNamed("load_fail.jpg").toImage());
    }

    // DevServer::addFaultRows supplies the fault column read below.
    void failuresLeaveAnEmptyList_data() { DevServer::addFaultRows(); }

    void failuresLeaveAnEmptyList()
    {
        QFETCH(QString, fault);
        STEP(launchIn("北京市", "1"));
        STEP(showTab(3));
        // Leaving first means the next selection makes a new request, and that request is the one
        // the fault hits.
        root->setSelectedIndex(0);
        if (fault == "delay" || fault == "trickle") {
            NetworkHelper::timeOutMs = 300;
            // Past the time-out; or a byte within it each time, past the deadline.
            QVERIFY(env.server.injectFault(kListAction, fault, fault == "delay" ? 2000 : 100, 1));
        } else {
            // Other faults use the injector's default parameters.
            QVERIFY(env.server.injectFault(kListAction, fault));
        }
        root->setSelectedIndex(kTab);
        QTRY_VERIFY(!hudText().isEmpty());
        // The HUD text must differ from 请稍候, so some other message has replaced it.
        QVERIFY(hudText() != QStringLiteral("请稍候"));
        QCOMPARE(tab()->activityTableView->numberOfRowsInSection(0), 0);
        QVERIFY(tab()->notificationLabel->isHidden());
        // The HUD goes away in the end; its pointer becomes null.
        QTRY_VERIFY(!tab()->_baseProgRessHUD);
    }
};

// QTEST_MAIN creates the QApplication the widgets need.
QTEST_MAIN(TestActivities)
#include "tst_activities.moc"
