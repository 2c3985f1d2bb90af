/*
 * Turns start and stop calls into position reports from one of three sources, chosen from
 * process-wide settings: a fixed coordinate, an NMEA file replayed in simulation mode, or Qt's
 * default positioning source. Each start and each stop bumps a run counter, so a deferred delivery
 * from an earlier run is dropped. The positioning source is made on the first start that needs one
 * and kept after that. Its signals feed report(), which applies the distance filter before
 * emitting, and fail(), which emits the error text.
 */
#include "Platform/core/LocationService.h"

#include <QFile>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>
#include <QTimer>

namespace {
LocationService::Settings &current()
{
    static LocationService::Settings settings;
    return settings;
}
} // namespace

void LocationService::configure(const Settings &settings)
{
    current() = settings;
}

LocationService::Settings LocationService::settings()
{
    return current();
}

bool LocationService::locationServicesEnabled()
{
    return current().enabled;
}

QGeoCoordinate LocationService::parseCoordinate(const QString &text)
{
    const QStringList parts = text.split(u',');
    // Exactly one comma is required, so "1,2,3" and "1" both give an invalid coordinate.
    if (parts.size() != 2)
        return {};
    bool okLat = false, okLon = false;
    const double lat = parts[0].trimmed().toDouble(&okLat);
    const double lon = parts[1].trimmed().toDouble(&okLon);
    if (!okLat || !okLon)
        return {};
    const QGeoCoordinate coordinate(lat, lon);
    // Numbers out of range are rejected here. Example: "91,0" parses but is not valid.
    return coordinate.isValid() ? coordinate : QGeoCoordinate();
}

LocationService::LocationService(QObject *parent) : QObject(parent) {}

LocationService::~LocationService() = default;

QGeoPositionInfoSource *LocationService::makeSource(QString *error)
{
    const Settings settings = current();
    if (!settings.nmeaLogFile.isEmpty()) {
        auto *file = new QFile(settings.nmeaLogFile);
        if (!file->open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the NMEA log %1").arg(settings.nmeaLogFile);
            delete file;
            return nullptr;
        }
        auto *nmea = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, this);
        // The file becomes the source's child, so it goes when the NMEA source does.
        file->setParent(nmea);
        nmea->setDevice(file);
        return nmea;
    }
    QGeoPositionInfoSource *system = QGeoPositionInfoSource::createDefaultSource(this);
    if (!system)
        *error = QStringLiteral("no positioning on this system");
    return system;
}

void LocationService::startUpdatingLocation()
{
    // A second start while updating does nothing. With services disabled nothing is reported, not
    // even a failure.
    if (m_updating || !locationServicesEnabled())
        return;
    m_updating = true;
    const int run = ++m_run;
    const Settings settings = current();
    if (!settings.fixedCoordinate.isEmpty()) {
        const QGeoCoordinate fixed = parseCoordinate(settings.fixedCoordinate);
        // Delivered from the main loop, as a real fix would be.
        QTimer::singleShot(0, this, [this, run, fixed] {
            // Example: a start takes run 1 and a stop before this timer fires makes m_run 2, so 1
            // != 2 and the fix is dropped.
            if (run != m_run || !m_updating)
                return;
            if (fixed.isValid())
                report(fixed);
            else
                fail(QStringLiteral("the fixed coordinates are not \"latitude,longitude\""));
        });
        return;
    }
    // A source made earlier is reused. A change to nmeaLogFile after that has no effect, though a
    // fixed coordinate set later still wins, because it is checked first.
    if (!m_source) {
        QString error;
        m_source = makeSource(&error);
        if (!m_source) {
            QTimer::singleShot(0, this, [this, run, error] {
                if (run == m_run && m_updating)
                    fail(error);
            });
            return;
        }
        connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo &info) {
            if (m_updating && info.coordinate().isValid())
                report(info.coordinate());
        });
        connect(m_source, &QGeoPositionInfoSource::errorOccurred, this, [this](QGeoPositionInfoSource::Error error) {
            if (m_updating && error != QGeoPositionInfoSource::NoError)
                fail(QStringLiteral("positioning error %1").arg(int(error)));
        });
    }
    // Applied at every start, so an accuracy set between runs takes effect on the next start.
    switch (m_accuracy) {
    case Accuracy::Best:
    case Accuracy::NearestTenMeters:
        m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
        break;
    case Accuracy::HundredMeters:
    case Accuracy::Kilometer:
        m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::NonSatellitePositioningMethods);
        break;
    }
    m_source->startUpdates();
}

void LocationService::stopUpdatingLocation()
{
    if (!m_updating)
        return;
    m_updating = false;
    // Makes any deferred delivery from the run just ended stale.
    ++m_run;
    if (m_source)
        m_source->stopUpdates();
}

void LocationService::report(const QGeoCoordinate &coordinate)
{
    // The first fix is always reported, and a filter of 0 reports every fix. A dropped fix leaves
    // m_last unchanged. Example: with a 50 m filter, steps of 30 m are dropped once and then
    // reported at 60 m.
    if (m_last.isValid() && m_distanceFilter > 0 && m_last.distanceTo(coordinate) < m_distanceFilter)
        return;
    m_last = coordinate;
    emit didUpdateLocations({coordinate});
}

void LocationService::fail(const QString &error)
{
    emit didFailWithError(error);
}
