// The home tab finds the city it is in: a fixed position in a demo city, the reverse geocoder
// and the id lookup of the stand-in server, then the silent take-over or the switch question.
#include "screens/app/AppDelegate.h"
#include "core/base/AppConfig.h"
#include "screens/cities/CitysListViewController.h"
#include "common/AppEnvironment.h"
#include "common/WidgetTest.h"
#include "screens/movies/HomePageController.h"
#include "Platform/ui/AlertView.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/core/ReverseGeocoder.h"
#include "Platform/core/UserDefaults.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kGuangzhou = QStringLiteral("23.1291,113.2644");
const QString kBeijing = QStringLiteral("39.9042,116.4074");
} // namespace

// Each slot starts from a reset environment. cleanup destroys the window and restores the two
// time-outs that some slots shorten, so a lowered time-out never carries into the next slot.
class TestCityLocation : public QObject
{
    Q_OBJECT

    AppEnvironment env;
    // The delegate and the stored defaults are singletons shared by every slot. The slots read the
    // current city from the delegate and from these keys once the home tab has acted.
    AppDelegate *app = AppDelegate::getAppDelegate();
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    // The window owns the home controller, because the controller is created with the window as
    // its parent. home is a QPointer, so it reads null after window.reset() deletes both, rather
    // than dangling.
    std::unique_ptr<QWidget> window;
    QPointer<HomePageController> home;

    // Stores a name and id as a returning user's current city. It then has the delegate reload its
    // defaults, so currCity starts from them, as sameCityAsksNothing checks. Both keys must be
    // written before initDefault runs.
    void chooseCity(const QString &name, const QString &id)
    {
        defaults.setObject(name, "currentCity");
        defaults.setObject(id, "currentCityId");
        app->initDefault();
    }

    // Each call replaces any earlier window. Loading the view is the step that sets off the
    // location flow that the slots then wait on.
    void openHome()
    {
        window = WidgetTest::phoneWindow();
        home = WidgetTest::fill(window.get(), new HomePageController(window.get()));
        home->loadViewIfNeeded();
    }

    // Only alerts shown over this window count. The slots expect either none or exactly one.
    QList<AlertView *> alerts() const { return AlertView::visibleAlerts(window.get()); }

private slots:
    // If start fails here, Qt Test runs no slot at all.
    void initTestCase() { QVERIFY(env.start()); }

    void init() { env.reset(); }

    void cleanup()
    {
        window.reset();
        // Puts back 10 s and 10000 ms after slots that lower them to 1 s and 300 ms.
        HomePageController::cityIdTimeOutSeconds = 10;
        ReverseGeocoder::timeOutMs = 10000;
    }

    // There is no stored city, so the located city becomes current without any question. The id
    // lookup is held 400 ms, so the name and the id must still land together.
    void newUserTakesTheGpsCitySilently()
    {
        AppEnvironment::locateAt(kGuangzhou);
        // The id comes late: the switch must wait for it, not pair the name with no id.
        QVERIFY(env.server.injectFault("OrderAction_getCityIdByName", "delay", 400, 1));
        openHome();
        // isShow turning true marks the city as handled. The id answer is delayed, so waiting less
        // than 5 s could see only the name.
        QTRY_VERIFY_WITH_TIMEOUT(home->isShow, 5000);
        QCOMPARE(app->currCity, QString::fromUtf8("广州市"));
        QCOMPARE(app->currCityID, QStringLiteral("101"));
        QCOMPARE(home->_homeBtnLeft->text(), QString::fromUtf8("广州市"));
        QVERIFY(alerts().isEmpty());
        // Stored as the first current city, name and id together.
        QCOMPARE(defaults.stringForKey("currentCity"), QString::fromUtf8("广州市"));
        QCOMPARE(defaults.stringForKey("currentCityId"), QStringLiteral("101"));
        // The location keys keep the located pair apart from the current-city keys. For a new user
        // the two pairs match.
        QCOMPARE(defaults.stringForKey("locationCity"), QString::fromUtf8("广州市"));
        QCOMPARE(defaults.stringForKey("locationCityId"), QStringLiteral("101"));
        // The reverse request carries the latitude as text. It is compared as a double with the
        // 23.1291 held in kGuangzhou.
        const QJsonObject reverse = env.server.lastRequestOf("reverse");
        QCOMPARE(reverse["info"].toObject()["lat"].toString().toDouble(), 23.1291);
        // The id is asked for under fields/cityName, using the name the geocoder returned.
        QCOMPARE(env.server.lastRequestOf("OrderAction_getCityIdByName").value("fields").toObject()["cityName"].toString(),
                 QString::fromUtf8("广州市"));

        // The panel offers the GPS city at the top; choosing it keeps it.
        QTRY_VERIFY_WITH_TIMEOUT(!home->_cityListArray.isEmpty(), 10000);
        // The left home button opens the current-city panel, which home keeps in
        // cityListViewController.
        home->_homeBtnLeft->click();
        auto *panel = qobject_cast<CitysListViewController *>(home->cityListViewController.data());
        QVERIFY(panel);
        // Section 0 row 0 is the GPS row. In the GPS row, provinceLabel is a QLineEdit.
        QWidget *gpsRow = panel->cityListTableView->cellForRowAtIndexPath({0, 0});
        QCOMPARE(gpsRow->findChild<QLineEdit *>("provinceLabel")->text(), QString::fromUtf8("广州市"));
        WidgetTest::saveScreenshot(window.get(), "city-panel-gps");
        // Tapping the GPS city that is already current leaves the stored pair unchanged.
        WidgetTest::tap(gpsRow, QPoint(5, 5));
        QCOMPARE(defaults.stringForKey("currentCity"), QString::fromUtf8("广州市"));
        QCOMPARE(defaults.stringForKey("currentCityId"), QStringLiteral("101"));
    }

    // Each row gives the alert button index to click and the city expected afterwards. Index 0
    // switches to 广州市 with id 101. Index 1 keeps the chosen 上海市 with id 2.
    void anotherCityAsksOnce_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("cityId");
        QTest::newRow("确定 switches") << 0 << "广州市" << "101";
        QTest::newRow("取消 keeps") << 1 << "上海市" << "2";
    }

    void anotherCityAsksOnce()
    {
        QFETCH(int, button);
        QFETCH(QString, city);
        QFETCH(QString, cityId);
        // This is a returning user on 上海市 with id 2 who is located in Guangzhou, which differs
        // from the stored city, so a question is due.
        chooseCity(QString::fromUtf8("上海市"), "2");
        AppEnvironment::locateAt(kGuangzhou);
        openHome();
        // The wait needs exactly one alert. Two would mean the question was asked twice.
        QTRY_COMPARE_WITH_TIMEOUT(alerts().size(), 1, 5000);
        AlertView *alert = alerts().first();
        QCOMPARE(alert->title(), QString::fromUtf8("城市更改"));
        QCOMPARE(alert->message(), QString::fromUtf8("是否切换为广州市？"));
        QCOMPARE(alert->buttonTitleAtIndex(0), QString::fromUtf8("确定"));
        QCOMPARE(alert->buttonTitleAtIndex(1), QString::fromUtf8("取消"));
        WidgetTest::saveScreenshot(window.get(), "city-switch-question");
        // After the click, the delegate, the button title and both stored keys must all agree on
        // the row's pair.
        QTest::mouseClick(alert->buttonAtIndex(button), Qt::LeftButton);
        QCOMPARE(app->currCity, city);
        QCOMPARE(app->currCityID, cityId);
        QCOMPARE(home->_homeBtnLeft->text(), city);
        QCOMPARE(defaults.stringForKey("currentCity"), city);
        QCOMPARE(defaults.stringForKey("currentCityId"), cityId);
        // Asked once a run: the question comes with the notification, or with a lookup it starts.
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("changeCity"));
        // settle lets anything the changeCity notification started run to its end before the slot
        // checks that no second alert appeared.
        QVERIFY(env.settle());
        QVERIFY(alerts().isEmpty());
    }

    // The stored name is either with or without 市. Both rows must match the located 北京市 without a
    // question.
    void sameCityAsksNothing_data()
    {
        QTest::addColumn<QString>("current");
        QTest::newRow("北京 and 北京市") << "北京";
        QTest::newRow("北京市 and 北京市") << "北京市";
    }

    void sameCityAsksNothing()
    {
        QFETCH(QString, current);
        // Both rows use id 1. Only the form of the name differs.
        chooseCity(current, "1");
        AppEnvironment::locateAt(kBeijing);
        openHome();
        QTRY_VERIFY_WITH_TIMEOUT(home->isShow, 5000);   // the city handled: a question would show now
        QVERIFY(alerts().isEmpty());
        QCOMPARE(app->currCity, current);
        // The located full name goes to locationCity, while the current city keeps the stored
        // form.
        QCOMPARE(defaults.stringForKey("locationCity"), QString::fromUtf8("北京市"));
    }

    // addFaultRows adds a fault column with one row per fault kind.
    void failedIdLookupIsAFailedLocation_data()
    {
        DevServer::addFaultRows();
    }

    void failedIdLookupIsAFailedLocation()
    {
        QFETCH(QString, fault);
        // Lowering the limit to 1 s lets the home tab give up on the faulted lookup well inside
        // the 5 s wait below.
        HomePageController::cityIdTimeOutSeconds = 1;
        QVERIFY(env.server.injectFault("OrderAction_getCityIdByName", fault, 2500));
        AppEnvironment::locateAt(kGuangzhou);
        openHome();
        QTRY_VERIFY_WITH_TIMEOUT(home->isShow, 5000);
        // An id of 0 on the home tab is how a failed lookup shows.
        QCOMPARE(home->_currCityId, QStringLiteral("0"));
        // Never the current city with id "0"; the pickers show a failed location.
        QCOMPARE(app->currCity, QString::fromUtf8("请选择"));
        QCOMPARE(app->currCityID, QStringLiteral("1"));
        // Both location keys hold 0, so the pickers render a failed location.
        QCOMPARE(defaults.stringForKey("locationCity"), QStringLiteral("0"));
        QCOMPARE(defaults.stringForKey("locationCityId"), QStringLiteral("0"));
        QVERIFY(!defaults.contains("currentCityId"));
        QVERIFY(alerts().isEmpty());
    }

    void noCityFromTheGeocoder_data()
    {
        DevServer::addFaultRows();
    }

    void noCityFromTheGeocoder()
    {
        QFETCH(QString, fault);
        // A 300 ms geocoder limit makes a slow or silent reverse answer end well before the waits
        // below.
        ReverseGeocoder::timeOutMs = 300;
        QVERIFY(env.server.injectFault("reverse", fault, 1500));
        AppEnvironment::locateAt(kGuangzhou);
        openHome();
        // The check below would pass trivially if the geocoder had never been asked, so the slot
        // first waits until the server has seen the reverse request.
        QTRY_VERIFY_WITH_TIMEOUT(env.server.actions().contains("reverse"), 5000);
        QVERIFY(env.settle());   // the geocoder answered or timed out, and whatever that started ended
        // Without a city name, no id lookup is sent.
        QVERIFY(!env.server.actions().contains("OrderAction_getCityIdByName"));
        // Unlike a failed id lookup, a geocoder failure leaves isShow false.
        QVERIFY(!home->isShow);
        QCOMPARE(defaults.stringForKey("locationCity"), QStringLiteral("0"));
        QCOMPARE(app->currCity, QString::fromUtf8("请选择"));
        QVERIFY(alerts().isEmpty());
    }

    // These are two ways of having no position at all: location services off, and a coordinate
    // that cannot be read.
    void noPositionIsNoError_data()
    {
        QTest::addColumn<QString>("services");
        QTest::addColumn<QString>("coordinate");
        QTest::newRow("location services off") << "off" << kGuangzhou;
        QTest::newRow("coordinates that are none") << "on" << "somewhere";
    }

    void noPositionIsNoError()
    {
        QFETCH(QString, services);
        QFETCH(QString, coordinate);
        // Both keys are set before openHome, so the home tab finds them when it loads.
        AppConfig::instance().setValue(QStringLiteral("location_services"), services);
        AppConfig::instance().setValue(QStringLiteral("location_coordinate"), coordinate);
        openHome();
        // The home tab's own content arriving serves as the sign that loading ran to its end.
        QTRY_VERIFY_WITH_TIMEOUT(!home->_arrayData.isEmpty(), 10000);
        // With no position, no reverse request is sent and no error is shown.
        QVERIFY(!env.server.actions().contains("reverse"));
        QVERIFY(alerts().isEmpty());
        QCOMPARE(defaults.stringForKey("locationCity"), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestCityLocation)
#include "tst_citylocation.moc"
