/*
 * Turns a NetworkRequest into its wire URL, sends it as a GET through Transfer and delivers the
 * answer or failure to callbacks while the listener lives. setWithRequest wires the callbacks to
 * the listener's OnCompleteProtocol but does not send; its caller must call startURLInBackground.
 * send and sendWithStatus set their callbacks and send at once. Every path ends with the helper
 * deleting itself.
 */
#include "service/NetworkHelper.h"

#include "core/base/Logging.h"
#include "core/base/AppConfig.h"
#include "core/base/Values.h"
#include "service/OnCompleteProtocol.h"
#include "service/PaymentCall.h"
#include "service/Transfer.h"

#include <QDebug>
#include <QNetworkRequest>
#include <QUrl>

NetworkHelper::NetworkHelper(NetworkRequestPtr request, QObject *listener, NetworkQueueShared *queue, int code)
    : m_request(std::move(request)), m_listener(listener), m_networkQueue(queue), m_requestCode(code)
{
}

NetworkHelper *NetworkHelper::setWithRequest(NetworkRequestPtr request, QObject *listener,
                                             NetworkQueueShared *networkQueue, int requestCode)
{
    auto *helper = new NetworkHelper(std::move(request), listener, networkQueue, requestCode);
    // The protocol is asked for at delivery, of a listener that is still there.
    helper->m_answered = [helper](const QVariant &answer) {
        if (auto *listener = dynamic_cast<OnCompleteProtocol *>(helper->m_listener.data()))
            listener->requestUserCallBack(answer, helper->m_requestCode);
    };
    helper->m_failed = [helper](const QString &text, QNetworkReply *reply) {
        if (auto *listener = dynamic_cast<OnCompleteProtocol *>(helper->m_listener.data()))
            listener->requestOnComplete(QVariant(), text, helper->m_requestCode, reply);
    };
    return helper;
}

void NetworkHelper::send(NetworkRequestPtr request, QObject *context, Answered onAnswer, Failed onFailure)
{
    auto *helper = new NetworkHelper(std::move(request), context, nullptr, 0);
    helper->m_answered = std::move(onAnswer);
    helper->m_failed = std::move(onFailure);
    helper->startURLInBackground();
}

void NetworkHelper::sendWithStatus(NetworkRequestPtr request, QObject *context, AnsweredWithStatus onAnswer, Failed onFailure)
{
    auto *helper = new NetworkHelper(std::move(request), context, nullptr, 0);
    // m_status is set just before m_answered runs, so the status read here belongs to this answer.
    helper->m_answered = [helper, onAnswer = std::move(onAnswer)](const QVariant &answer) { onAnswer(answer, helper->m_status); };
    helper->m_failed = std::move(onFailure);
    helper->startURLInBackground();
}

void NetworkHelper::startURLInBackground()
{
    // The payment-call mark belongs to the one request sent while it is set: this one takes it,
    // even when there is nothing to send, so no other request loses its ".action" or its parsed
    // answer.
    m_paymentCall = PaymentCall::takeMark();
    // With no request nothing is sent and no callback runs.
    if (!m_request) {
        deleteLater();
        return;
    }

    const QString base = AppConfig::instance().baseUrl();
    const QByteArray wire = m_request->encodedUrl(base, m_paymentCall);
    qCDebug(lcService).noquote() << "urlString --------" << m_request->loggedUrlString(base, m_paymentCall);
    qCDebug(lcService).noquote() << "url = = =" << QString::fromLatin1(m_request->loggedEncodedUrl(base, m_paymentCall));

    QNetworkRequest request(QUrl::fromEncoded(wire, QUrl::StrictMode));
    request.setTransferTimeout(timeOutMs);
    // Only a read-only request that is not a payment call is resent once after a failure.
    const bool read = !m_paymentCall && m_request->serverInterfaceModel().onlyReads();
    Transfer::get(request, this, [this](const TransferResult &result) {
        deleteLater();
        if (!result.answered)
            qCDebug(lcService).noquote() << "request failed:" << result.error;
        // The QPointer turns null when the listener or context is destroyed.
        if (!m_listener)
            return;  // the one that asked is gone
        if (!result.answered) {
            if (m_failed)
                m_failed(QStringLiteral("网络连接失败..."), result.reply);
        } else if (m_answered) {
            m_status = result.status;
            // A payment call's raw text is wrapped as {"key": text}. Any other answer is parsed as
            // JSON.
            m_answered(m_paymentCall ? QVariant(QVariantMap{{QStringLiteral("key"), result.text}})
                                     : Values::fromJson(result.text.toUtf8()));
        }
    }, read ? Transfer::Resend::Once : Transfer::Resend::Never);
}

QString NetworkHelper::decodeAnswer(const QByteArray &body, const QByteArray &contentType)
{
    return Transfer::decodeAnswer(body, contentType);
}

QString NetworkHelper::encodeURL(const QString &text)
{
    // For example, "a b&" becomes "a%20b%26".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString NetworkHelper::decodeURL(const QString &text)
{
    // Plus signs are turned into spaces before percent-decoding. For example, "a+b%21" gives "a
    // b!".
    QString plus = text;
    plus.replace(u'+', u' ');
    return QUrl::fromPercentEncoding(plus.toUtf8());
}
