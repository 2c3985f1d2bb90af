// The current-city panel on the home tab, the card-city picker and the older city screen,
// against the stand-in server's provinces and cities, driven as a user would.
#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "core/base/AppConfig.h"
#include "screens/cities/CityCells.h"
#include "screens/cities/CityViewController.h"
#include "screens/cities/CitysListViewController.h"
#include "screens/cities/CitysViewController.h"
#include "common/AppEnvironment.h"
#include "common/WidgetTest.h"
#include "screens/movies/HomePageController.h"
#include "ui/widgets/WidgetImages.h"
#include "Platform/ui/ActionSheet.h"
#include "Platform/ui/ActivityIndicatorView.h"
#include "Platform/ui/Animations.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/core/UserDefaults.h"
#include "service/NetworkHelper.h"
#include "service/RequestMaker.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include <memory>

// The slots share one observer that records the three city notifications in arrival order, so each
// slot can assert exactly which ones were posted and how often.
class TestCityPanel : public QObject
{
    Q_OBJECT

    AppEnvironment env;
    AppDelegate *app = AppDelegate::getAppDelegate();
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    std::unique_ptr<QWidget> window;
    QPointer<HomePageController> home;
    // listener is both the observer and the context of the province request. cleanup removes it,
    // so each init registers it afresh and every post is recorded once.
    QObject listener;
    QStringList posted;   // "localCity", "newCardCity", "ZhiNengKaCity" as they come

    // The home tab, with its provinces loaded.
    void openHome(int screenHeight = 568)
    {
        AppConfig::instance().setValue(QStringLiteral("screen"), QStringLiteral("320x%1").arg(screenHeight));
        window = WidgetTest::phoneWindow(screenHeight);
        home = WidgetTest::fill(window.get(), new HomePageController(window.get()));
        home->loadViewIfNeeded();
        QTRY_VERIFY_WITH_TIMEOUT(!home->_cityListArray.isEmpty(), 10000);
    }

    // Clicking the left button toggles the panel, so calling this on an open panel closes it. The
    // function returns null when there is no panel, or when the panel did not end at x 0.
    CitysListViewController *openPanel()
    {
        home->_homeBtnLeft->click();
        auto *panel = qobject_cast<CitysListViewController *>(home->cityListViewController.data());
        if (panel && panel->x() != 0)
            return nullptr;
        return panel;
    }

    // Reads the panel without clicking, for slots that must not toggle it.
    CitysListViewController *panel() const { return qobject_cast<CitysListViewController *>(home->cityListViewController.data()); }

    // arrayWithCity is in the same order as section 1's rows. For example, row("广东省") is that
    // province's row index. The result is -1 when the name is absent.
    int row(const QString &province) const
    {
        for (int i = 0; i < app->arrayWithCity.size(); ++i) {
            if (app->arrayWithCity.at(i)->name == province)
                return i;
        }
        return -1;
    }

    // QVERIFY here returns only from this helper. The failure is recorded, but the calling slot
    // keeps running.
    static void tap(TableView *table, const IndexPath &ip)
    {
        QWidget *cell = table->cellForRowAtIndexPath(ip);
        QVERIFY(cell);
        WidgetTest::tap(cell, QPoint(5, 5));
    }

    // Names may sit in a QLineEdit or a QLabel. The edit is tried first, and an empty string means
    // neither was found.
    static QString text(QWidget *cell, const QString &name)
    {
        if (auto *field = cell->findChild<QLineEdit *>(name))
            return field->text();
        if (auto *label = cell->findChild<QLabel *>(name))
            return label->text();
        return {};
    }

    // The delegate's province list as the home tab would have loaded it.
    void loadProvinces()
    {
        bool done = false;
        NetworkHelper::send(RequestMaker::sharedInstance().getCityActionListPro(QStringLiteral("wifi")), &listener,
                            [this, &done](const QVariant &answer) {
                                // Entries are appended, not replaced, so calling this twice in one
                                // slot would list every province twice.
                                for (const CityListModel &p : CityListModel::listFrom(answer.toMap().value("list")))
                                    app->arrayWithCity.append(QSharedPointer<CityListModel>::create(p));
                                done = true;
                            });
        QTRY_VERIFY(done);
    }

    // A bare host for screens that are pushed rather than shown in the panel. The navigation bar
    // is hidden, so a pushed screen gets the full height.
    struct Opener
    {
        QWidget window;
        ViewController *root = new ViewController;
        NavigationController *navigation = new NavigationController(root, &window);
        explicit Opener(int height = 568)
        {
            window.resize(320, height);
            navigation->setGeometry(0, 0, 320, height);
            navigation->setNavigationBarHidden(true);
            window.show();
        }
    };

    // The city buttons of an expanded row that are not wholly above the table's bottom edge and
    // below its top.
    static QStringList hiddenButtons(TableView *table, QWidget *row)
    {
        QStringList hidden;
        const QRect shown = table->viewport()->rect();
        for (QPushButton *button : row->findChildren<QPushButton *>()) {
            if (!button->objectName().startsWith(QLatin1String("cityButton")))
                continue;
            const int top = button->mapTo(table->viewport(), QPoint(0, 0)).y();
            if (top < shown.top() || top + button->height() - 1 > shown.bottom())
                hidden << button->text();
        }
        return hidden;
    }

private slots:
    void initTestCase() { QVERIFY(env.start()); }

    void init()
    {
        env.reset();
        // posted is cleared before observing starts, so nothing from an earlier slot stays in it.
        posted.clear();
        for (const QString name : {"localCity", "newCardCity", "ZhiNengKaCity"})
            NotificationCenter::defaultCenter().addObserver(&listener, name, [this](const Notification &n) { posted.append(n.name); });
    }

    // Restores the network limit and the 320x568 screen that some slots change.
    void cleanup()
    {
        NotificationCenter::defaultCenter().removeObserver(&listener);
        window.reset();
        NetworkHelper::timeOutMs = 30000;
        AppConfig::instance().setValue(QStringLiteral("screen"), QStringLiteral("320x568"));
    }

    void panelListsProvincesAndExpandsOne()
    {
        openHome();
        // The one delayed answer lets the waiting row be seen before the cities arrive.
        QVERIFY(env.server.injectFault("ProCityAction_listCity", "delay", 400, 1));
        CitysListViewController *list = openPanel();
        QVERIFY(list);
        // The panel sits below a 70-point bar: 70 + 498 = 568.
        QCOMPARE(list->geometry(), QRect(0, 70, 320, 498));
        QCOMPARE(list->parentWidget(), window.get());
        ExtensibleTableView *table = list->cityListTableView;
        // The table is one point narrower than its 220-wide background.
        QCOMPARE(table->geometry(), QRect(0, 0, 219, 498));
        QCOMPARE(list->backgroundView->geometry(), QRect(0, 0, 220, 498));

        QCOMPARE(text(table->headerViewForSection(0), "headCellView"), QString::fromUtf8("定位城市"));
        QCOMPARE(text(table->headerViewForSection(1), "headCellView"), QString::fromUtf8("选择城市"));
        QCOMPARE(table->rectForHeaderInSection(1).height(), 49);
        // Nothing located yet: the GPS row says so.
        QCOMPARE(text(table->cellForRowAtIndexPath({0, 0}), "gpsFailedLabel"), QString::fromUtf8("GPS定位城市失败，请选择城市"));
        // Section 1 holds the 10 provinces from the server.
        QCOMPARE(table->numberOfRowsInSection(1), 10);
        // The expand button for names ending in 省 or 区.
        for (const auto &[name, expands] : {std::pair{"北京市", false}, {"广东省", true}, {"内蒙古自治区", true}}) {
            auto *cell = qobject_cast<CityRowCell *>(table->cellForRowAtIndexPath({1, row(name)}));
            QVERIFY(cell);
            QCOMPARE(cell->provinceLabel->text(), QString::fromUtf8(name));
            QCOMPARE(cell->expandButton->isVisibleTo(cell), expands);
        }

        const int guangdong = row("广东省");
        // Tapping a folded province starts the city request. Its state goes to 0 at once, before
        // any answer.
        tap(table, {1, guangdong});
        // Its cities are on their way: a turning indicator in an 80-point row.
        QCOMPARE(list->loadCityStatue, 0);
        QCOMPARE(table->rectForRowAtIndexPath({1, guangdong}).height(), 80);
        auto *waiting = qobject_cast<CityListWaitCell *>(table->cellForRowAtIndexPath({1, guangdong}));
        QVERIFY(waiting);
        QVERIFY(waiting->expandWait->isAnimating());
        // Every city request sent so far must carry province_id 11, so only Guangdong was asked
        // for.
        QTRY_VERIFY(env.server.actions().contains("ProCityAction_listCity"));
        for (const QJsonValue request : env.server.requests()) {
            if (request.toObject()["action"].toString() == "ProCityAction_listCity")
                QCOMPARE(request.toObject()["info"].toObject()["province_id"].toString(), QStringLiteral("11"));
        }

        // loadCityStatue is 1 once cities are in. Other slots show -1 for nothing expanded.
        QTRY_COMPARE(list->loadCityStatue, 1);
        QCOMPARE(list->cityListArray, (QStringList{"广州市", "深圳市", "珠海市"}));
        QCOMPARE(list->cityIdArray, (QStringList{"101", "102", "103"}));
        QWidget *expanded = table->cellForRowAtIndexPath({1, guangdong});
        QVERIFY(qobject_cast<CitysListTableViewCell *>(expanded));
        // 3 cities in 2 columns need 2 rows: 49 + 2 * 40 = 129.
        QCOMPARE(table->rectForRowAtIndexPath({1, guangdong}).height(), 49 + 2 * 40);
        QCOMPARE(text(expanded, "provinceLabel"), QString::fromUtf8("广东省"));
        const auto *arrow = expanded->findChild<QPushButton *>("expandButton");
        QVERIFY(arrow && arrow->isVisibleTo(expanded));
        // Two columns; the third city alone on the left of the second row.
        const QList<QRect> frames{{0, 49, 110, 40}, {110, 49, 110, 40}, {0, 89, 110, 40}};
        for (int i = 0; i < 3; ++i) {
            auto *button = expanded->findChild<QPushButton *>(QStringLiteral("cityButton%1").arg(i));
            QVERIFY(button);
            QCOMPARE(button->geometry(), frames[i]);
            QCOMPARE(button->text(), list->cityListArray[i]);
            QCOMPARE(button->property("backgroundImage").toString(), QStringLiteral("btnGround.png"));
        }
        // The one-point line is the last row of the 129-point cell, at y 128.
        QCOMPARE(expanded->findChild<QWidget *>("cityLine")->geometry(), QRect(0, 128, 220, 1));
        WidgetTest::saveScreenshot(window.get(), "city-panel");
    }

    // With answerMs 0 no delay is injected, so the cities can come in while the list is still
    // scrolling.
    void expandedProvinceComesIntoView_data()
    {
        QTest::addColumn<bool>("cardPicker");
        QTest::addColumn<QString>("province");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("answerMs");   // the cities' answer held that long; 0: while the list still scrolls
        QTest::newRow("panel, 广东省 at the bottom, 480") << false << "广东省" << 480 << 300;
        QTest::newRow("card picker, 广东省 at the bottom, 480") << true << "广东省" << 480 << 300;
        QTest::newRow("card picker, the last province, 480") << true << "内蒙古自治区" << 480 << 300;
        QTest::newRow("card picker, the last province, 568, answered at once") << true << "内蒙古自治区" << 568 << 0;
    }

    // A province tapped at the bottom of the list brings its cities into view once they are in,
    // and its row keeps its arrow, turned up.
    void expandedProvinceComesIntoView()
    {
        QFETCH(bool, cardPicker);
        QFETCH(QString, province);
        QFETCH(int, height);
        QFETCH(int, answerMs);
        // The list scrolls as on a phone, in steps over time.
        const bool animations = Animations::enabled();
        Animations::setEnabled(true);
        const auto restore = qScopeGuard([animations] { Animations::setEnabled(animations); });
        AppConfig::instance().setValue(QStringLiteral("screen"), QStringLiteral("320x%1").arg(height));
        std::unique_ptr<Opener> opener;
        CityListController *list = nullptr;
        // pushFrom needs provinces, since it returns null without them, so loadProvinces runs
        // first.
        if (cardPicker) {
            opener = std::make_unique<Opener>(height);
            loadProvinces();
            list = CitysViewController::pushFrom(opener->root);
            QVERIFY(list);
            QTRY_COMPARE(opener->navigation->topViewController(), static_cast<ViewController *>(list));
        } else {
            openHome(height);
            home->_homeBtnLeft->click();
            list = panel();
            QVERIFY(list);
            // The panel slides in, so the slot waits until it reaches x 0.
            QTRY_COMPARE(list->x(), 0);
        }
        ExtensibleTableView *table = list->cityListTableView;
        // The table must end at the window's bottom for the bottom-scrolled row to be the last one
        // seen.
        QCOMPARE(table->mapTo(table->window(), QPoint(0, table->height())).y(), height);
        const IndexPath at(1, row(province));
        // The province is placed at the bottom edge without animation, so its cities start off
        // screen.
        table->scrollToRowAtIndexPath(at, TableView::ScrollPosition::Bottom, false);
        if (answerMs > 0)
            QVERIFY(env.server.injectFault("ProCityAction_listCity", "delay", answerMs, 1));
        tap(table, at);
        QTRY_COMPARE(list->loadCityStatue, 1);
        QWidget *expanded = table->cellForRowAtIndexPath(at);
        QVERIFY(expanded);
        QVERIFY(!list->cityListArray.isEmpty());
        // This is a QTRY because bringing the buttons into view is animated.
        QTRY_COMPARE(hiddenButtons(table, expanded), QStringList());
        WidgetTest::saveScreenshot(table->window(), QStringLiteral("city-expanded-%1-%2").arg(cardPicker ? "picker" : "panel").arg(at.row));

        auto *arrow = expanded->findChild<QPushButton *>(QStringLiteral("expandButton"));
        QVERIFY(arrow && arrow->isVisibleTo(expanded));
        // The icons are compared as 16-pixel images.
        QCOMPARE(arrow->icon().pixmap(16).toImage(), QIcon(WidgetImages::imageNamed(QStringLiteral("up.png"))).pixmap(16).toImage());
        // Folded again, the row points down.
        QVERIFY(WidgetTest::scrollerAtRest(table->viewport()));
        tap(table, at);
        auto *folded = table->cellForRowAtIndexPath(at)->findChild<QPushButton *>(QStringLiteral("expandButton"));
        QVERIFY(folded && folded->isVisibleTo(folded->parentWidget()));
        QCOMPARE(folded->icon().pixmap(16).toImage(), QIcon(WidgetImages::imageNamed(QStringLiteral("down.png"))).pixmap(16).toImage());
    }

    void pickStoresNameAndIdTogether()
    {
        openHome();
        CitysListViewController *list = openPanel();
        QVERIFY(list);
        const int guangdong = row("广东省");
        tap(list->cityListTableView, {1, guangdong});
        QTRY_COMPARE(list->loadCityStatue, 1);
        WidgetTest::tap(list->cityListTableView->cellForRowAtIndexPath({1, guangdong})->findChild<QPushButton *>("cityButton1"));
        QCOMPARE(app->currCity, QString::fromUtf8("深圳市"));
        QCOMPARE(app->currCityID, QStringLiteral("102"));
        QCOMPARE(defaults.stringForKey("currentCity"), QString::fromUtf8("深圳市"));
        QCOMPARE(defaults.stringForKey("currentCityId"), QStringLiteral("102"));
        QCOMPARE(posted, QStringList{"localCity"});
        QCOMPARE(home->_homeBtnLeft->text(), QString::fromUtf8("深圳市"));
        // A choice sends the panel off to x -320.
        QCOMPARE(list->x(), -320);

        // Opened again: the province is still expanded, the chosen city highlighted.
        QCOMPARE(openPanel(), list);
        // selectBtnTag is the tapped button's index. After the collapse below it becomes 1000,
        // meaning no highlight.
        QCOMPARE(list->selectBtnTag, 1);
        QWidget *expanded = list->cityListTableView->cellForRowAtIndexPath({1, guangdong});
        QCOMPARE(expanded->findChild<QPushButton *>("cityButton1")->property("backgroundImage").toString(),
                 QStringLiteral("selectBtnGround.png"));
        QCOMPARE(expanded->findChild<QPushButton *>("cityButton0")->property("backgroundImage").toString(),
                 QStringLiteral("btnGround.png"));

        // Tapping the expanded province collapses it and clears the highlight; another province's
        // buttons then carry that province's own ids.
        tap(list->cityListTableView, {1, guangdong});
        QCOMPARE(list->loadCityStatue, -1);
        QCOMPARE(list->selectBtnTag, 1000);
        QCOMPARE(list->cityListTableView->rectForRowAtIndexPath({1, guangdong}).height(), 49);
        const int zhejiang = row("浙江省");
        tap(list->cityListTableView, {1, zhejiang});
        QTRY_COMPARE(list->loadCityStatue, 1);
        QCOMPARE(list->cityIdArray, (QStringList{"104", "105"}));
        WidgetTest::tap(list->cityListTableView->cellForRowAtIndexPath({1, zhejiang})->findChild<QPushButton *>("cityButton0"));
        QCOMPARE(app->currCity, QString::fromUtf8("杭州市"));
        QCOMPARE(app->currCityID, QStringLiteral("104"));

        // On the next start the city is still chosen.
        app->resetSharedState();
        app->initDefault();
        QCOMPARE(app->currCity, QString::fromUtf8("杭州市"));
        QCOMPARE(app->currCityID, QStringLiteral("104"));
    }

    void rowsThatChooseAtOnce_data()
    {
        QTest::addColumn<QString>("locatedCity");   // "locationCity" as the lookup left it
        QTest::addColumn<QString>("locatedId");
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("province");      // the row tapped in section 1
        QTest::addColumn<QString>("city");          // the current city after the tap
        QTest::addColumn<QString>("cityId");
        // 北京市 has no expand button, so its row chooses the city without loading any cities.
        QTest::newRow("municipality") << "0" << "0" << 1 << "北京市" << "北京市" << "1";
        QTest::newRow("located GPS city") << "广州市" << "101" << 0 << "" << "广州市" << "101";
        QTest::newRow("failed location") << "0" << "0" << 0 << "" << "请选择" << "1";
        // A located name with id 0 counts as a failed location, so the result is 请选择.
        QTest::newRow("GPS city whose id was not found") << "广州市" << "0" << 0 << "" << "请选择" << "1";
    }

    void rowsThatChooseAtOnce()
    {
        QFETCH(QString, locatedCity);
        QFETCH(QString, locatedId);
        QFETCH(int, section);
        QFETCH(QString, province);
        QFETCH(QString, city);
        QFETCH(QString, cityId);
        openHome();
        defaults.setObject(locatedCity, "locationCity");
        defaults.setObject(locatedId, "locationCityId");
        CitysListViewController *list = openPanel();
        QVERIFY(list);
        QWidget *gpsRow = list->cityListTableView->cellForRowAtIndexPath({0, 0});
        // Only a GPS tap that yields a real city is a located row. Its row then shows the name and
        // has no expand button.
        const bool located = city != QString::fromUtf8("请选择") && section == 0;
        if (section == 0) {
            QCOMPARE(text(gpsRow, located ? "provinceLabel" : "gpsFailedLabel"),
                     located ? locatedCity : QString::fromUtf8("GPS定位城市失败，请选择城市"));
            if (located)
                QVERIFY(!gpsRow->findChild<QPushButton *>("expandButton")->isVisibleTo(gpsRow));
        }
        // Section 0 always has one row. In section 1 the row is looked up by name.
        tap(list->cityListTableView, {section, section == 0 ? 0 : row(province)});
        QCOMPARE(list->x(), -320);
        QCOMPARE(list->loadCityStatue, -1);   // nothing expanded
        QCOMPARE(app->currCity, city);
        QCOMPARE(app->currCityID, cityId);
        const bool chosen = city != QString::fromUtf8("请选择");
        // When the result is 请选择, nothing is posted and neither key is stored.
        QCOMPARE(posted, chosen ? QStringList{"localCity"} : QStringList{});
        QCOMPARE(defaults.stringForKey("currentCity"), chosen ? city : QString());
        QCOMPARE(defaults.stringForKey("currentCityId"), chosen ? cityId : QString());
    }

    void staleCityAnswerIsDropped_data()
    {
        QTest::addColumn<QString>("second");   // the province tapped while the first answer is late
        QTest::addColumn<QStringList>("cities");
        QTest::newRow("another province expanded") << "浙江省" << QStringList{"杭州市", "宁波市"};
        QTest::newRow("the same province collapsed") << "广东省" << QStringList{};
    }

    void staleCityAnswerIsDropped()
    {
        QFETCH(QString, second);
        QFETCH(QStringList, cities);
        openHome();
        CitysListViewController *list = openPanel();
        QVERIFY(list);
        // The ended count is taken before the taps, so the wait below counts only the exchanges
        // they cause.
        const int ended = env.endedExchanges("ProCityAction_listCity");
        // Only the first city request is delayed. A second request is answered at once and arrives
        // before the late one.
        QVERIFY(env.server.injectFault("ProCityAction_listCity", "delay", 600, 1));
        tap(list->cityListTableView, {1, row("广东省")});
        tap(list->cityListTableView, {1, row(second)});
        // The late answer in, and the other province's (a collapse asks for nothing).
        QTRY_COMPARE_WITH_TIMEOUT(env.endedExchanges("ProCityAction_listCity"), ended + (cities.isEmpty() ? 1 : 2), 15000);
        QCOMPARE(list->cityListArray, cities);
        QCOMPARE(list->loadCityStatue, cities.isEmpty() ? -1 : 1);
        // An index path is current only while a province is expanded.
        QCOMPARE(list->cityListTableView->currentIndexPath().isValid(), !cities.isEmpty());
    }

    void cityListFailuresKeepThePanelUsable_data()
    {
        DevServer::addFaultRows();
    }

    void cityListFailuresKeepThePanelUsable()
    {
        QFETCH(QString, fault);
        openHome();
        // The fault and the 300 ms limit come after openHome, so the provinces load untouched.
        NetworkHelper::timeOutMs = 300;
        QVERIFY(env.server.injectFault("ProCityAction_listCity", fault, 1500));
        CitysListViewController *list = openPanel();
        QVERIFY(list);
        const int guangdong = row("广东省");
        tap(list->cityListTableView, {1, guangdong});
        QTRY_VERIFY(env.server.actions().contains("ProCityAction_listCity"));
        QVERIFY(env.settle());   // the answer or the time-out in
        // Still waiting, 80 points high; nothing chosen, nothing stored.
        QCOMPARE(list->loadCityStatue, 0);
        QVERIFY(list->cityListArray.isEmpty());
        QCOMPARE(list->cityListTableView->rectForRowAtIndexPath({1, guangdong}).height(), 80);
        QVERIFY(qobject_cast<CityListWaitCell *>(list->cityListTableView->cellForRowAtIndexPath({1, guangdong})));
        QVERIFY(!defaults.contains("currentCity"));
        QVERIFY(posted.isEmpty());
        // The rest of the panel still works.
        tap(list->cityListTableView, {1, row("上海市")});
        QCOMPARE(app->currCity, QString::fromUtf8("上海市"));
        QCOMPARE(app->currCityID, QStringLiteral("2"));
    }

    // A city answer that names a city wrongly is a failed answer: the row keeps waiting and
    // offers nothing. (The stand-in names its cities well: the answer is handed to the panel.)
    void cityAnswerWithABadCityIsAFailedAnswer()
    {
        openHome();
        // Dropping the request makes it fail, so the answers below reach the panel only through
        // direct calls.
        QVERIFY(env.server.injectFault("ProCityAction_listCity", "drop"));
        CitysListViewController *list = openPanel();
        QVERIFY(list);
        const int guangdong = row("广东省");
        const int ended = env.endedExchanges("ProCityAction_listCity");
        tap(list->cityListTableView, {1, guangdong});
        // The request failed (a read is asked once more first): the row waits on.
        QTRY_VERIFY(env.endedExchanges("ProCityAction_listCity") > ended);
        QVERIFY(env.settle());
        QCOMPARE(list->loadCityStatue, 0);
        // The bad entry's id is text, not a number like good's.
        const QVariantMap good{{"id", 101}, {"name", QString::fromUtf8("广州市")}};
        const QVariantMap bad{{"id", "7&x=1=2#"}, {"name", QString::fromUtf8("深圳市")}};
        // Calls the panel's callback with the city-list tag, as if the answer had arrived, with
        // errCode 0.
        list->requestUserCallBack(QVariantMap{{"errCode", 0}, {"list", QVariantList{good, bad}}}, CityListController::kCityList);
        // One bad entry is enough to reject the whole list, so nothing from it is kept.
        QCOMPARE(list->loadCityStatue, 0);
        QVERIFY(list->cityListArray.isEmpty());
        QVERIFY(qobject_cast<CityListWaitCell *>(list->cityListTableView->cellForRowAtIndexPath({1, guangdong})));
        // The same list without the bad city fills the row.
        list->requestUserCallBack(QVariantMap{{"errCode", 0}, {"list", QVariantList{good}}}, CityListController::kCityList);
        QCOMPARE(list->loadCityStatue, 1);
        QCOMPARE(list->cityIdArray, QStringList{"101"});
    }

    void touchBesideTheListSecondPressAndAccountButtonClose()
    {
        openHome();
        CitysListViewController *list = openPanel();
        QVERIFY(list);
        // x 270 lies right of the 220-wide list background, on the panel's empty part.
        QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(270, 200));
        QCOMPARE(list->x(), -320);
        QCOMPARE(openPanel(), list);
        home->_homeBtnLeft->click();
        QCOMPARE(list->x(), -320);
        // The account button sends it away too.
        QCOMPARE(openPanel(), list);
        home->logInBtnClick();
        QCOMPARE(list->x(), -320);
        QVERIFY(posted.isEmpty());
        // None of the three closings chooses a city, so the current city stays 请选择.
        QCOMPARE(app->currCity, QString::fromUtf8("请选择"));
    }

    void layoutsForScreenHeights_data()
    {
        QTest::addColumn<int>("screenHeight");
        QTest::addColumn<QString>("nib");
        QTest::addColumn<int>("panelHeight");
        // 568 uses the base layout. 480 and 667 both use the _4 layout, with a panel height of 410
        // = 480 - 70.
        QTest::newRow("568 points") << 568 << "CitysListViewController" << 498;
        QTest::newRow("480 points") << 480 << "CitysListViewController_4" << 410;
        QTest::newRow("667 points") << 667 << "CitysListViewController_4" << 410;
    }

    void layoutsForScreenHeights()
    {
        QFETCH(int, screenHeight);
        QFETCH(QString, nib);
        QFETCH(int, panelHeight);
        openHome(screenHeight);
        CitysListViewController *list = openPanel();
        QVERIFY(list);
        QCOMPARE(list->nibName(), nib);
        QCOMPARE(list->geometry(), QRect(0, 70, 320, panelHeight));
        QCOMPARE(list->cityListTableView->height(), panelHeight);
    }

    void registrationPanelLiesOnTheRight()
    {
        loadProvinces();
        QWidget screen;
        screen.resize(320, 568);
        // As the registration screen makes it.
        auto *list = qobject_cast<CitysListViewController *>(ScreenRegistry::shared().registrationCityPanel(app->arrayWithCity));
        QVERIFY(list);
        QVERIFY(list->isRegistView);
        list->setParent(&screen);
        list->setGeometry(0, 70, 320, 498);
        screen.show();
        list->loadViewIfNeeded();
        QCOMPARE(list->backgroundView->geometry(), QRect(100, 0, 220, 498));
        QCOMPARE(list->cityListTableView->geometry(), QRect(1, 0, 219, 498));
        // 天津市 chooses at once with id 3, and this panel leaves to x 320 rather than -320.
        tap(list->cityListTableView, {1, row("天津市")});
        QCOMPARE(list->x(), 320);
        QCOMPARE(app->currCityID, QStringLiteral("3"));
    }

    void cardCityPickerKeepsItsOwnCity()
    {
        Opener opener;
        // No provinces yet: nothing opens.
        QVERIFY(!CitysViewController::pushFrom(opener.root));
        QVERIFY(!ScreenRegistry::shared().cardCityPicker(app->arrayWithCity));
        defaults.setObject(QString::fromUtf8("北京市"), "currentCity");
        defaults.setObject("1", "currentCityId");
        app->initDefault();
        loadProvinces();
        // This copy is only checked for its type. The unique_ptr deletes it when the slot ends.
        std::unique_ptr<ViewController> made(ScreenRegistry::shared().cardCityPicker(app->arrayWithCity));
        QVERIFY(qobject_cast<CitysViewController *>(made.get()));
        QPointer<CitysViewController> picker = CitysViewController::pushFrom(opener.root);
        QVERIFY(picker);
        QTRY_COMPARE(opener.navigation->topViewController(), picker.data());
        ExtensibleTableView *table = picker->cityListTableView;
        QCOMPARE(text(table->headerViewForSection(1), "headCellView"), QString::fromUtf8("选择城市"));
        QVERIFY(qobject_cast<CitysHeadTableViewCell *>(table->headerViewForSection(1)));
        QVERIFY(qobject_cast<ProviceTableViewCell *>(table->cellForRowAtIndexPath({1, 0})));
        const int guangdong = row("广东省");
        // The answer waits: the tap runs the event loop, and an answer there already would be taken.
        QVERIFY(env.server.injectFault("ProCityAction_listCity", "delay", 1000, 1));
        tap(table, {1, guangdong});
        // The picker shows its own waiting cell while the delayed cities load.
        QVERIFY(qobject_cast<CitysWatiTableViewCell *>(table->cellForRowAtIndexPath({1, guangdong})));
        QTRY_COMPARE(picker->loadCityStatue, 1);
        QWidget *expanded = table->cellForRowAtIndexPath({1, guangdong});
        QVERIFY(qobject_cast<CitysTableViewCell *>(expanded));
        // The picker's columns are 160 wide across the full 320.
        QCOMPARE(expanded->findChild<QPushButton *>("cityButton1")->geometry(), QRect(160, 49, 160, 40));
        QCOMPARE(expanded->findChild<QWidget *>("cityLine")->geometry(), QRect(0, 128, 320, 1));
        WidgetTest::saveScreenshot(&opener.window, "card-city-picker");

        // The third city goes only to the OtherCity keys and posts newCardCity. The picker then
        // pops itself.
        WidgetTest::tap(expanded->findChild<QPushButton *>("cityButton2"));
        QCOMPARE(defaults.stringForKey("OtherCity"), QString::fromUtf8("珠海市"));
        QCOMPARE(defaults.stringForKey("OtherCityId"), QStringLiteral("103"));
        QCOMPARE(posted, QStringList{"newCardCity"});
        // The current city is not touched.
        QCOMPARE(app->currCity, QString::fromUtf8("北京市"));
        QCOMPARE(app->currCityID, QStringLiteral("1"));
        QCOMPARE(defaults.stringForKey("currentCity"), QString::fromUtf8("北京市"));
        QTRY_COMPARE(opener.navigation->topViewController(), opener.root);
    }

    void cardCityPickerLeavesWithoutAChoice_data()
    {
        QTest::addColumn<QString>("locatedCity");
        QTest::addColumn<QString>("locatedId");
        QTest::addColumn<QString>("how");   // "gps", "province", "back"
        QTest::addColumn<QString>("city");  // "OtherCity" afterwards; empty: nothing stored
        QTest::addColumn<QString>("cityId");
        QTest::newRow("failed location") << "0" << "0" << "gps" << "" << "";
        QTest::newRow("located GPS city") << "杭州市" << "104" << "gps" << "杭州市" << "104";
        QTest::newRow("municipality") << "0" << "0" << "province" << "上海市" << "2";
        QTest::newRow("back button") << "杭州市" << "104" << "back" << "" << "";
    }

    void cardCityPickerLeavesWithoutAChoice()
    {
        QFETCH(QString, locatedCity);
        QFETCH(QString, locatedId);
        QFETCH(QString, how);
        QFETCH(QString, city);
        QFETCH(QString, cityId);
        Opener opener;
        loadProvinces();
        defaults.setObject(locatedCity, "locationCity");
        defaults.setObject(locatedId, "locationCityId");
        // The located pair is stored before the picker is pushed, so its GPS row is built from it.
        QPointer<CitysViewController> picker = CitysViewController::pushFrom(opener.root);
        QVERIFY(picker);
        QTRY_COMPARE(opener.navigation->topViewController(), picker.data());
        QWidget *gpsRow = picker->cityListTableView->cellForRowAtIndexPath({0, 0});
        // gprsView is placed in the GPS row only when the location failed, shown by locatedCity 0.
        QCOMPARE(gpsRow->isAncestorOf(picker->gprsView), locatedCity == "0");
        if (how == "gps")
            tap(picker->cityListTableView, {0, 0});
        else if (how == "province")
            tap(picker->cityListTableView, {1, row(city)});
        else
            QTest::mouseClick(picker->backBtn, Qt::LeftButton);
        // Every way out pops the picker, whether or not a city was stored.
        QTRY_COMPARE(opener.navigation->topViewController(), opener.root);
        QCOMPARE(defaults.stringForKey("OtherCity"), city.isEmpty() ? QString() : city);
        QCOMPARE(defaults.stringForKey("OtherCityId"), cityId.isEmpty() ? QString() : cityId);
        QCOMPARE(posted, city.isEmpty() ? QStringList{} : QStringList{"newCardCity"});
        // The picker never writes the current city.
        QVERIFY(!defaults.contains("currentCity"));
    }

    void olderCityScreenChoosesInMemory()
    {
        Opener opener;
        loadProvinces();
        auto *screen = new CityViewController;
        screen->setCityListArray(app->arrayWithCity);
        opener.navigation->pushViewController(screen, false);
        // The older screen lists provinces in a single section with 40-point rows.
        QCOMPARE(screen->tableView->rectForRowAtIndexPath({0, 0}).height(), 40);
        auto *guangdongRow = qobject_cast<TableViewCell *>(screen->tableView->cellForRowAtIndexPath({0, row("广东省")}));
        QCOMPARE(guangdongRow->accessoryType(), TableViewCell::AccessoryType::DisclosureIndicator);
        tap(screen->tableView, {0, row("广东省")});
        QTRY_COMPARE(ActionSheet::visibleSheets(&opener.window).size(), 1);
        ActionSheet *sheet = ActionSheet::visibleSheets(&opener.window).first();
        QCOMPARE(sheet->title(), QString::fromUtf8("选择"));
        QCOMPARE(sheet->buttonTitleAtIndex(0), QString::fromUtf8("取消"));
        // 取消 is at index 0 and marked destructive, so index 2 holds 深圳市.
        QCOMPARE(sheet->destructiveButtonIndex(), 0);
        QCOMPARE(sheet->buttonTitleAtIndex(2), QString::fromUtf8("深圳市"));
        sheet->clickButtonAtIndex(2);
        QCOMPARE(app->currCity, QString::fromUtf8("深圳市"));
        QCOMPARE(app->currCityID, QStringLiteral("102"));
        QTRY_COMPARE(opener.navigation->topViewController(), opener.root);
        // The notification arrives after the pop, hence the wait. Unlike the panel, this choice is
        // not written to the stored defaults.
        QTRY_COMPARE(posted, QStringList{"ZhiNengKaCity"});
        // In memory only.
        QVERIFY(!defaults.contains("currentCity"));
    }
};

QTEST_MAIN(TestCityPanel)
#include "tst_citypanel.moc"
