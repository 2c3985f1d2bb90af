#include "service/NetworkHelper.h"

#include "base/AppConfig.h"
#include "base/StringUtils.h"
#include "base/Values.h"
#include "service/NetworkQueueShared.h"
#include "service/OnCompleteProtocol.h"
#include "service/PaymentCall.h"

#include <QDebug>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

NetworkHelper::NetworkHelper(NetworkRequestPtr request, QObject *listener, NetworkQueueShared *queue, int code)
    : m_request(std::move(request)), m_listener(listener), m_networkQueue(queue), m_requestCode(code)
{
}

NetworkHelper *NetworkHelper::setWithRequest(NetworkRequestPtr request, QObject *listener,
                                             NetworkQueueShared *networkQueue, int requestCode)
{
    return new NetworkHelper(std::move(request), listener, networkQueue, requestCode);
}

void NetworkHelper::startURLInBackground()
{
    if (!m_request) {
        deleteLater();
        return;
    }
    // The payment-call mark belongs to the one request sent while it is set: this one takes it,
    // so no other request loses its ".action" or its parsed answer.
    m_paymentCall = PaymentCall::takeMark();

    const QString base = AppConfig::instance().baseUrl();
    const QByteArray wire = m_request->encodedUrl(base, m_paymentCall);
    qDebug().noquote() << "urlString --------" << m_request->loggedUrlString(base, m_paymentCall);
    qDebug().noquote() << "url = = =" << QString::fromLatin1(StringUtils::escapeUrl(m_request->loggedUrlString(base, m_paymentCall)));

    QNetworkRequest request(QUrl::fromEncoded(wire, QUrl::StrictMode));
    request.setTransferTimeout(timeOutMs);
    request.setRawHeader("Connection", "close");
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply *reply = NetworkQueueShared::accessManager()->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // Any HTTP answer, whatever its status, is a completion; no answer at all is a failure.
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            finsh(reply);
        else
            fail(reply);
        reply->deleteLater();
        deleteLater();
    });
}

QString NetworkHelper::decodeAnswer(const QByteArray &body, const QByteArray &contentType)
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

void NetworkHelper::finsh(QNetworkReply *reply)
{
    auto *listener = dynamic_cast<OnCompleteProtocol *>(m_listener.data());
    if (!listener)
        return;  // the screen that asked is gone
    const QString text = decodeAnswer(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
    if (m_paymentCall)
        listener->requestUserCallBack(QVariantMap{{QStringLiteral("key"), text}}, m_requestCode);
    else
        listener->requestUserCallBack(Values::fromJson(text.toUtf8()), m_requestCode);
}

void NetworkHelper::fail(QNetworkReply *reply)
{
    qDebug().noquote() << "request failed:" << reply->errorString();
    if (auto *listener = dynamic_cast<OnCompleteProtocol *>(m_listener.data()))
        listener->requestOnComplete(QVariant(), QStringLiteral("网络连接失败..."), m_requestCode, reply);
}

QString NetworkHelper::encodeURL(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString NetworkHelper::decodeURL(const QString &text)
{
    QString plus = text;
    plus.replace(u'+', u' ');
    return QUrl::fromPercentEncoding(plus.toUtf8());
}
