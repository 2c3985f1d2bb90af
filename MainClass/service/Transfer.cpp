#include "service/Transfer.h"

#include "service/NetworkQueueShared.h"

#include <QNetworkReply>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

void whenFinished(QNetworkReply *reply, QObject *receiver, Transfer::Done done)
{
    QObject::connect(reply, &QNetworkReply::finished, receiver, [reply, done = std::move(done)] {
        TransferResult result;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Any HTTP answer, whatever its status, is an answer; no answer at all is a failure.
        result.answered = status.isValid();
        result.status = status.toInt();
        result.body = reply->readAll();
        result.text = Transfer::decodeAnswer(result.body, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
        result.error = reply->errorString();
        result.reply = reply;
        done(result);
        reply->deleteLater();
    });
}

} // namespace

void Transfer::get(const QNetworkRequest &request, QObject *receiver, Done done)
{
    whenFinished(NetworkQueueShared::accessManager()->get(request), receiver, std::move(done));
}

void Transfer::post(const QNetworkRequest &request, const QByteArray &body, QObject *receiver, Done done)
{
    whenFinished(NetworkQueueShared::accessManager()->post(request, body), receiver, std::move(done));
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
