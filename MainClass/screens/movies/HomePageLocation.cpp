// The home tab's city by location: once per run, one position from the location service, its
#include "core/base/NotificationNames.h"
// city from the reverse geocoder, the city's id from the service, then "changeCity".
//
// The GPS city and its id are kept together ("locationCity" / "locationCityId") once the id is
// known; a city whose id could not be found is kept as none ("0"), so the pickers offer it as a
// failed location and it never becomes the current city. "changeCity" is posted only after the
// id lookup has answered or failed, so the handler never pairs the new name with an old id.
#include "core/base/Logging.h"
#include "screens/movies/HomePageController.h"

#include "screens/app/AppDelegate.h"
#include "core/base/AppConfig.h"
#include "core/base/Values.h"
#include "core/cities/CityListModel.h"
#include "core/cities/CityStore.h"
#include "Platform/ui/AlertView.h"
#include "Platform/core/LocationService.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/core/ReverseGeocoder.h"
#include "service/FormPostRequest.h"

#include <QDebug>
#include <QPushButton>

namespace {

// Where positions come from and whether location services are on: settings of the app.
void applyLocationSettings()
{
    const AppConfig &config = AppConfig::instance();
    LocationService::Settings settings;
    const QString enabled = config.value(QStringLiteral("location_services"), QStringLiteral("on")).trimmed().toLower();
    settings.enabled = !(enabled == QLatin1String("off") || enabled == QLatin1String("no")
                         || enabled == QLatin1String("false") || enabled == QLatin1String("0"));
    settings.fixedCoordinate = config.value(QStringLiteral("location_coordinate")).trimmed();
    settings.nmeaLogFile = config.value(QStringLiteral("location_nmea_log")).trimmed();
    LocationService::configure(settings);
}

// The reverse geocoder's address: its own setting, else the service's host.
QUrl geocoderAddress()
{
    const QString configured = AppConfig::instance().value(QStringLiteral("geocoder_url")).trimmed();
    if (!configured.isEmpty())
        return QUrl(configured);
    QUrl service(AppConfig::instance().baseUrl());
    service.setPath(QStringLiteral("/"));
    service.setQuery(QString());
    return service;
}

} // namespace

void HomePageController::refreshLocalCity()
{
    applyLocationSettings();
    if (!LocationService::locationServicesEnabled())
        return;
    if (!locationManager) {
        locationManager = new LocationService(this);
        locationManager->setObjectName(QStringLiteral("locationManager"));
        connect(locationManager, &LocationService::didUpdateLocations, this,
                &HomePageController::locationManager_didUpdateLocations);
    }
    locationManager->setDistanceFilter(1.0);
    locationManager->setDesiredAccuracy(LocationService::Accuracy::Best);
    locationManager->startUpdatingLocation();
}

void HomePageController::locationManager_didUpdateLocations(const QList<QGeoCoordinate> &locations)
{
    // One run, one lookup.
    if (locationManager)
        locationManager->stopUpdatingLocation();
    if (locations.isEmpty())
        return;
    auto *geocoder = new ReverseGeocoder(geocoderAddress(), this);
    geocoder->reverseGeocodeLocation(locations.last(), [this, geocoder](const QList<Placemark> &placemarks, const QString &) {
        geocoder->deleteLater();
        for (const Placemark &placemark : placemarks) {
            const QString city = placemark.administrativeArea.endsWith(QStringLiteral("市")) ? placemark.administrativeArea
                                                                                              : placemark.locality;
            qCDebug(lcMovies).noquote() << QStringLiteral("local city %1").arg(placemark.locality);
            // A place without a usable city name gives no GPS city.
            if (!CityStore::isCityName(city))
                continue;
            _currCity = city;
            lookUpCityId(city);
        }
    });
}

void HomePageController::lookUpCityId(const QString &cityName)
{
    FormPostRequest *post = FormPostRequest::requestWithURL(QUrl(AppConfig::instance().baseUrl() + QStringLiteral("OrderAction_getCityIdByName")));
    post->setPostValue(cityName, QStringLiteral("cityName"));
    post->setDelegate(this);
    post->setTimeOutSeconds(cityIdTimeOutSeconds);
    post->bulidFormBody();
    qCDebug(lcMovies).noquote() << QStringLiteral("formdata = %1").arg(QString::fromUtf8(post->postBody()));
    post->setCompletionBlock([this, post, cityName] {
        const int status = post->responseStatusCode();
        const QVariant answer = status >= 200 && status < 300 ? Values::fromJson(post->responseString().toUtf8()) : QVariant();
        qCDebug(lcMovies).noquote() << QStringLiteral("local cityId %1").arg(Values::describe(Values::value(answer, QStringLiteral("cityId"))));
        takeCityId(cityName, answer);
    });
    post->setFailedBlock([this, cityName] { takeCityId(cityName, QVariant()); });
    post->startAsynchronous();
}

void HomePageController::takeCityId(const QString &cityName, const QVariant &answer)
{
    // Only an answer with errCode 0 and a city id (a whole positive number) names the city;
    // anything else (an error, a broken answer or id, no answer) leaves it unknown ("0").
    const QString cityId = cityIdOfLookup(answer);
    _currCity = cityName;
    _currCityId = cityId;
    CityStore::storeLocatedCity(cityName, cityId);
    // A first launch stores the located city as the current one, name and id together, so the
    // screens that read the stored city (the showing chooser) ask for its showings.
    CityStore::storeFirstCurrentCity(cityName, cityId);
    NotificationCenter::defaultCenter().postNotification(NotificationNames::kChangeCity);
}

void HomePageController::changeCity()
{
    // The first notification of a run is the one handled, however often the tab registered.
    if (isShow)
        return;
    isShow = true;
    const QString gpsCity = _currCity;
    const QString gpsCityId = _currCityId;
    if (gpsCity.isEmpty() || !CityStore::isCityId(gpsCityId))
        return;
    AppDelegate *app = AppDelegate::getAppDelegate();
    const QString current = app->currCity;
    if (current == QStringLiteral("请选择")) {
        // No city chosen yet: the GPS city is taken without a question (for this run).
        app->currCity = gpsCity;
        app->currCityID = gpsCityId;
        if (_homeBtnLeft)
            _homeBtnLeft->setText(gpsCity);
        return;
    }
    // 北京 and 北京市 are the same city.
    if (current.contains(gpsCity) || gpsCity.contains(current))
        return;
    auto *alert = new AlertView(QStringLiteral("城市更改"), QStringLiteral("是否切换为%1？").arg(gpsCity),
                                QStringLiteral("确定"), {QStringLiteral("取消")}, this);
    QPointer<HomePageController> self(this);
    alert->setClickHandler([self, gpsCity, gpsCityId](AlertView *alert, int index) {
        // "确定" is the left button.
        if (!self || index != alert->cancelButtonIndex())
            return;
        CityStore::keepCurrentCity(gpsCity, gpsCityId);
        if (self->_homeBtnLeft)
            self->_homeBtnLeft->setText(gpsCity);
    });
    alert->show();
}
