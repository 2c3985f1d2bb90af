#pragma once
// Names the place of a position: asks a reverse-geocoding service that speaks Nominatim's HTTP
// API (GET <address>reverse?format=json&lat=..&lon=..) and turns its answer into placemarks.
//
// One request at a time. The completion runs once, on the main loop, with the placemarks (empty
// when the service found nothing) and an error text (empty on success); it does not run once
// the geocoder is gone or the request was cancelled.
#include <QGeoCoordinate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkReply;

struct Placemark
{
    QString name;                // the whole address as one line
    QString locality;            // the city (or town or village)
    QString administrativeArea;  // the province, state or municipality
    QString country;
    QString countryCode;
    QGeoCoordinate location;
};

class ReverseGeocoder : public QObject
{
    Q_OBJECT
public:
    using Completion = std::function<void(const QList<Placemark> &placemarks, const QString &error)>;

    // serviceAddress: the service's root, e.g. "https://nominatim.example.org/".
    explicit ReverseGeocoder(const QUrl &serviceAddress, QObject *parent = nullptr);
    ~ReverseGeocoder() override;

    void reverseGeocodeLocation(const QGeoCoordinate &location, Completion completion);
    void cancelGeocode();
    bool isGeocoding() const;

    // The request's address for a position.
    QUrl requestUrl(const QGeoCoordinate &location) const;
    // Placemarks of an answer body; error tells why there are none.
    static QList<Placemark> placemarksFromAnswer(const QByteArray &body, QString *error);

    static inline int timeOutMs = 10000;

private:
    QUrl m_service;
    QPointer<QNetworkReply> m_reply;
};
