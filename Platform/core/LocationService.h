#pragma once
// The device's position, reported as the screens ask for it: start, hear the positions, stop.
//
// Where positions come from is set once by the app from its settings (configure): fixed
// coordinates, else an NMEA log replayed, else the system's positioning (geoclue2 on Linux, when
// it runs). With location services off, or no source at all, no position ever comes: that is a
// normal case, not an error. Reports arrive on the main loop.
#include <QGeoCoordinate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QGeoPositionInfo;
class QGeoPositionInfoSource;

class LocationService : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        bool enabled = true;
        QString fixedCoordinate;   // "latitude,longitude" in degrees, e.g. "23.1291,113.2644"
        QString nmeaLogFile;       // a file of NMEA sentences, replayed at the pace they were recorded
    };
    static void configure(const Settings &settings);
    static Settings settings();
    static bool locationServicesEnabled();
    // "lat,lon" (blanks allowed) to a coordinate; invalid for anything else or out of range.
    static QGeoCoordinate parseCoordinate(const QString &text);

    enum class Accuracy { Best, NearestTenMeters, HundredMeters, Kilometer };

    explicit LocationService(QObject *parent = nullptr);
    ~LocationService() override;

    // A new position is reported only when it lies at least this far (metres) from the last one.
    double distanceFilter() const { return m_distanceFilter; }
    void setDistanceFilter(double metres) { m_distanceFilter = metres; }
    Accuracy desiredAccuracy() const { return m_accuracy; }
    void setDesiredAccuracy(Accuracy accuracy) { m_accuracy = accuracy; }

    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return m_updating; }
    // The last position reported; invalid before the first.
    QGeoCoordinate location() const { return m_last; }

signals:
    void didUpdateLocations(const QList<QGeoCoordinate> &locations);
    void didFailWithError(const QString &error);

private:
    void report(const QGeoCoordinate &coordinate);
    void fail(const QString &error);
    QGeoPositionInfoSource *makeSource(QString *error);

    QPointer<QGeoPositionInfoSource> m_source;
    QGeoCoordinate m_last;
    double m_distanceFilter = 0;
    Accuracy m_accuracy = Accuracy::Best;
    bool m_updating = false;
    int m_run = 0;   // a stop ends the run; a fix of an older run is not reported
};
