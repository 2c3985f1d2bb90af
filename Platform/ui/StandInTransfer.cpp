/*
 * Sends url-encoded form posts and plain GETs through one QNetworkAccessManager, owned by an
 * application-held singleton. Each finished reply is turned into an Answer and handed to the
 * caller's callback. answered reflects only whether an HTTP status arrived, so a connection error
 * or a timeout gives answered false with status 0 and whatever body was read.
 */
#include "Platform/ui/StandInTransfer.h"

#include "Platform/core/ApplicationOwned.h"
#include "Platform/core/HostApplication.h"
#include "Platform/core/OneShotBody.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// The service waits for the merchant (8 s at most) before it answers.
constexpr int kTransferTimeoutMs = 20000;

void whenFinished(QNetworkReply *reply, StandInTransfer::Done done)
{
    // The reply is the connection's context, so the connection goes when the reply is deleted;
    // deleteLater only takes effect after this slot returns, so reading the reply below is still
    // valid.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        reply->deleteLater();
        StandInTransfer::Answer answer;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        answer.answered = status.isValid();
        answer.status = status.toInt();
        answer.body = reply->readAll();
        if (done)
            done(answer);
    });
}

} // namespace

StandInTransfer::StandInTransfer() : m_manager(new QNetworkAccessManager(this)) {}

StandInTransfer &StandInTransfer::shared()
{
    // Created on first use and kept for the application's life.
    return applicationOwned<StandInTransfer>([] { return new StandInTransfer; });
}

QUrl StandInTransfer::serviceUrl(const QString &route)
{
    // The route is resolved as an absolute path, so any path in base_url is replaced and only its
    // scheme and authority are kept.
    return QUrl(HostApplication::setting(QStringLiteral("base_url"))).resolved(QUrl(QStringLiteral("/services/") + route));
}

QByteArray StandInTransfer::formBody(const Fields &fields)
{
    QByteArray body;
    // A separator goes before every pair but the first; an empty list gives an empty body.
    for (const auto &[key, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

void StandInTransfer::postForm(const QUrl &url, const Fields &fields, Done done)
{
    QNetworkRequest request(url);
    const QByteArray body = formBody(fields);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // The length is given up front because the body is streamed from a device instead of handed
    // over as a byte array.
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setRawHeader("Connection", "close");
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // With no upload buffering, the access manager reads the body from the device as it sends it,
    // instead of copying it in first.
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setTransferTimeout(kTransferTimeoutMs);
    auto *device = new OneShotBody(body);
    QNetworkReply *reply = shared().m_manager->post(request, device);
    // The body device must live as long as the upload; as the reply's child it is deleted with the
    // reply.
    device->setParent(reply);
    whenFinished(reply, std::move(done));
}

void StandInTransfer::get(const QUrl &url, Done done)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    // The same timeout applies to GETs, but there is no body and no header changes.
    whenFinished(shared().m_manager->get(request), std::move(done));
}
