#include "service/Transfer.h"

#include "core/base/Logging.h"
#include "service/NetworkQueueShared.h"

#include "Platform/core/OneShotBody.h"

#include <QCoreApplication>
#include <QDebug>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>

#include <memory>
#include <utility>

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
    // Connections are kept alive between exchanges, and retired while idle before the server
    // closes them on its side, so that a request rarely meets a connection closing under it.
    request.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute, Transfer::kIdleConnectionSeconds);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    auto *device = new OneShotBody(body);
    QNetworkReply *reply = NetworkQueueShared::accessManager()->sendCustomRequest(request, verb, device);
    device->setParent(reply);
    // The access manager starts an exchange with a body at the next turn of the event loop; a
    // screen that asks and then builds its views would hold its requests back until it is done.
    // The start goes to the transfer thread now: nothing of the answer comes before the loop turns.
    QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
    return reply;
}

using Start = std::function<QNetworkReply *()>;

// The silence time-out does not end an answer that keeps trickling in: the deadline does, as a
// time-out would. It counts from when the request has gone out (its body too: a slow upload is
// not the answer's time), or from the answer's first line, whichever comes first.
void armDeadline(QNetworkReply *reply)
{
    const int silence = reply->request().transferTimeout();
    const int ms = Transfer::kDeadlineFactor * (silence > 0 ? silence : int(QNetworkRequest::DefaultTransferTimeoutConstant));
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    deadline->setInterval(ms);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, ms] {
        qCDebug(lcService).noquote() << "answer not complete" << ms << "ms after the request: ended";
        reply->abort();
    });
    auto started = std::make_shared<bool>(false);
    const auto begin = [deadline, started] {
        if (!std::exchange(*started, true))
            deadline->start();
    };
    if (reply->request().header(QNetworkRequest::ContentLengthHeader).toLongLong() > 0) {
        QObject::connect(reply, &QNetworkReply::uploadProgress, deadline, [begin](qint64 sent, qint64 total) {
            if (total > 0 && sent >= total)
                begin();
        });
    } else {
        QObject::connect(reply, &QNetworkReply::requestSent, deadline, begin);
    }
    QObject::connect(reply, &QNetworkReply::metaDataChanged, deadline, begin);
}

void whenFinished(QNetworkReply *reply, QObject *receiver, Transfer::Done done, Start again = {})
{
    armDeadline(reply);
    // An answer past the limit is no answer the app can use: it is cut off as it comes, before
    // it fills the memory.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > Transfer::maxAnswerBytes || total > Transfer::maxAnswerBytes) {
            if (reply->property("overLimit").toBool())
                return;
            qCDebug(lcService).noquote() << "answer refused: over" << Transfer::maxAnswerBytes << "bytes";
            reply->setProperty("overLimit", true);
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, receiver, [reply, receiver, done = std::move(done), again = std::move(again)] {
        TransferResult result;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A read whose connection closed before any answer (a kept-alive connection the server
        // had just dropped) goes out once more, on a connection of its own.
        const bool closedBeforeAnswer = reply->error() == QNetworkReply::ContentReSendError
                                        || reply->error() == QNetworkReply::RemoteHostClosedError;
        if (again && !status.isValid() && closedBeforeAnswer) {
            reply->deleteLater();
            qCDebug(lcService).noquote() << "connection closed before the answer; asked once more";
            whenFinished(again(), receiver, done);
            return;
        }
        const bool overLimit = reply->property("overLimit").toBool();
        result.answered = !overLimit && Transfer::isAnswer(status.isValid() ? status.toInt() : 0, reply->error());
        result.status = result.answered ? status.toInt() : 0;
        // A transfer that was aborted (a time-out, the limit) has closed its reply: nothing to read.
        if (!overLimit && reply->isOpen())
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

void Transfer::get(const QNetworkRequest &request, QObject *receiver, Done done, Resend resend)
{
    Start again;
    if (resend == Resend::Once)
        again = [request] { return start(request, "GET", {}); };
    whenFinished(start(request, "GET", {}), receiver, std::move(done), std::move(again));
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
    // No charset the app knows: JSON is UTF-8, and many servers leave the charset out. Bytes that
    // are no UTF-8 were meant as Latin-1, so a server that sends those still reads as before.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    return utf8.hasError() ? QString::fromLatin1(body) : text;
}
