#include "service/Transfer.h"

#include "service/NetworkQueueShared.h"

#include "Platform/core/OneShotBody.h"

#include <QNetworkReply>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// The errors the access manager gives to a complete answer because of its HTTP status (400 and
// above). Every other error means the exchange itself broke: no connection, a time-out, an answer
// cut off or stalled part-way, a garbled transfer.
bool isStatusError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
    case QNetworkReply::UnknownContentError:
        return true;
    default:
        return false;
    }
}

QNetworkReply *start(QNetworkRequest request, const QByteArray &verb, const QByteArray &body)
{
    // Each exchange on a connection of its own, so a closed connection is never an idle one
    // that the server timed out, but a failure of this request.
    request.setRawHeader("Connection", "close");
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    auto *device = new OneShotBody(body);
    QNetworkReply *reply = NetworkQueueShared::accessManager()->sendCustomRequest(request, verb, device);
    device->setParent(reply);
    return reply;
}

void whenFinished(QNetworkReply *reply, QObject *receiver, Transfer::Done done)
{
    QObject::connect(reply, &QNetworkReply::finished, receiver, [reply, done = std::move(done)] {
        TransferResult result;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        result.answered = Transfer::isAnswer(status.isValid() ? status.toInt() : 0, reply->error());
        result.status = result.answered ? status.toInt() : 0;
        result.body = reply->readAll();
        result.text = Transfer::decodeAnswer(result.body, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
        result.error = reply->errorString();
        result.reply = reply;
        done(result);
        reply->deleteLater();
    });
}

} // namespace

bool Transfer::isAnswer(int status, QNetworkReply::NetworkError error)
{
    if (status <= 0)
        return false;
    return error == QNetworkReply::NoError || (status >= 400 && isStatusError(error));
}

void Transfer::get(const QNetworkRequest &request, QObject *receiver, Done done)
{
    whenFinished(start(request, "GET", {}), receiver, std::move(done));
}

void Transfer::post(const QNetworkRequest &request, const QByteArray &body, QObject *receiver, Done done)
{
    whenFinished(start(request, "POST", body), receiver, std::move(done));
}

QString Transfer::decodeAnswer(const QByteArray &body, const QByteArray &contentType)
{
    static const QRegularExpression charsetPattern(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    const auto match = charsetPattern.match(QString::fromLatin1(contentType));
    if (match.hasMatch()) {
        QStringDecoder decoder(match.captured(1).toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromLatin1(body);
}
