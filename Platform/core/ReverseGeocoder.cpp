/*
 * Builds a Nominatim reverse query from a coordinate, sends it through the application-wide access
 * manager and parses the JSON answer into at most one placemark. Each geocoder tracks its single
 * reply in m_reply. A new request or a cancel clears m_reply and then aborts the old reply. The
 * finished handler compares its reply against m_reply, so an aborted reply never reaches its
 * completion. Parsing is a static function that works on any body.
 */
#include "Platform/core/ReverseGeocoder.h"

#include "Platform/core/ApplicationOwned.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

namespace {
QNetworkAccessManager &accessManager()
{
    return applicationOwned<QNetworkAccessManager>([] { return new QNetworkAccessManager; });
}

// Returns the first key whose trimmed value is non-empty, or an empty string when none is. A value
// that is not a string reads as empty and is skipped.
QString firstOf(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QString value = object.value(QLatin1String(key)).toString().trimmed();
        if (!value.isEmpty())
            return value;
    }
    return {};
}
} // namespace

ReverseGeocoder::ReverseGeocoder(const QUrl &serviceAddress, QObject *parent) : QObject(parent), m_service(serviceAddress)
{
    if (!m_service.path().endsWith(u'/'))
        m_service.setPath(m_service.path() + u'/');
}

ReverseGeocoder::~ReverseGeocoder()
{
    cancelGeocode();
}

QUrl ReverseGeocoder::requestUrl(const QGeoCoordinate &location) const
{
    QUrl url = m_service.resolved(QUrl(QStringLiteral("reverse")));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("json"));
    // Seven fixed decimals, about a centimetre, and never an exponent.
    query.addQueryItem(QStringLiteral("lat"), QString::number(location.latitude(), 'f', 7));
    query.addQueryItem(QStringLiteral("lon"), QString::number(location.longitude(), 'f', 7));
    url.setQuery(query);
    return url;
}

void ReverseGeocoder::reverseGeocodeLocation(const QGeoCoordinate &location, Completion completion)
{
    // One request at a time: a pending request is aborted and its completion never runs.
    cancelGeocode();
    QNetworkRequest request(requestUrl(location));
    request.setTransferTimeout(timeOutMs);
    // The service asks its users to name themselves; names in Chinese where it has them.
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("corvina/1.0"));
    request.setRawHeader("Accept-Language", "zh-CN,zh");
    QNetworkReply *reply = accessManager().get(request);
    m_reply = reply;
    // The completion is moved into the lambda, so it lives as long as the connection.
    connect(reply, &QNetworkReply::finished, this, [this, reply, location, completion = std::move(completion)] {
        // Queued before the cancelled check, so an aborted reply is freed too.
        reply->deleteLater();
        // cancelGeocode clears m_reply before abort emits finished, and a newer request replaces
        // m_reply. In both cases the replies differ here.
        if (m_reply != reply)
            return;   // cancelled
        m_reply = nullptr;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        QList<Placemark> placemarks;
        QString error;
        // No HTTP status means the transfer failed before any answer arrived.
        if (!status.isValid())
            error = reply->errorString();
        else if (status.toInt() != 200)
            error = QStringLiteral("HTTP %1").arg(status.toInt());
        else
            placemarks = placemarksFromAnswer(reply->readAll(), &error);
        // Uses the requested coordinate when the answer had no usable lat and lon.
        for (Placemark &placemark : placemarks) {
            if (!placemark.location.isValid())
                placemark.location = location;
        }
        if (completion)
            completion(placemarks, error);
    });
}

bool ReverseGeocoder::isGeocoding() const
{
    return !m_reply.isNull();
}

void ReverseGeocoder::cancelGeocode()
{
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        reply->abort();
    }
}

QList<Placemark> ReverseGeocoder::placemarksFromAnswer(const QByteArray &body, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // Both invalid JSON and a top-level array end up here.
    if (!document.isObject()) {
        if (error)
            *error = QStringLiteral("not a geocoding answer");
        return {};
    }
    const QJsonObject answer = document.object();
    // The service's error member becomes the text; an object value converts to an empty string.
    if (answer.contains(QLatin1String("error"))) {
        if (error)
            *error = answer.value(QLatin1String("error")).toVariant().toString();
        return {};
    }
    const QJsonObject address = answer.value(QLatin1String("address")).toObject();
    Placemark placemark;
    placemark.name = answer.value(QLatin1String("display_name")).toString();
    placemark.locality = firstOf(address, {"city", "town", "village", "municipality"});
    placemark.administrativeArea = firstOf(address, {"state", "province", "region"});
    placemark.country = address.value(QLatin1String("country")).toString();
    placemark.countryCode = address.value(QLatin1String("country_code")).toString();
    bool okLat = false, okLon = false;
    // Going through QVariant accepts lat either as a string such as "39.9042" or as a JSON number.
    const double lat = answer.value(QLatin1String("lat")).toVariant().toString().toDouble(&okLat);
    const double lon = answer.value(QLatin1String("lon")).toVariant().toString().toDouble(&okLon);
    if (okLat && okLon)
        placemark.location = QGeoCoordinate(lat, lon);
    // A place with neither a locality nor an administrative area counts as no place, even when it
    // has a display_name.
    if (placemark.locality.isEmpty() && placemark.administrativeArea.isEmpty()) {
        if (error)
            *error = QStringLiteral("no place at that position");
        return {};
    }
    // Cleared on success, so text left in the caller's variable does not survive.
    if (error)
        error->clear();
    return {placemark};
}
