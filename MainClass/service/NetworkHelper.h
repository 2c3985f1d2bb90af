#pragma once
// Sends one builder request as an HTTP GET and hands the answer back. It deletes itself once the
// answer or the failure has been delivered.
//
// Two ways to hear the answer:
//  - the listener protocol (the screens' road): setWithRequest(request, listener, queue, code);
//    the listener (a QObject that is an OnCompleteProtocol) gets requestUserCallBack(answer, code)
//    or requestOnComplete(nil, "网络连接失败...", code, reply) on a failure;
//  - per-request context: send(request, context, onAnswer, onFailure), for code that needs to
//    know which of its requests this was (a page number, a run of requests).
// Either way the sender holds the listener or context weakly: once it is destroyed, nothing is
// delivered. An answer is a dictionary or array, a {"key": text} dictionary for a payment call,
// or an invalid QVariant (nil) when the text is not JSON.
#include "service/NetworkRequest.h"

#include <QObject>
#include <QPointer>
#include <functional>

class NetworkQueueShared;
class QNetworkReply;

class NetworkHelper : public QObject
{
    Q_OBJECT
public:
    using Answered = std::function<void(const QVariant &answer)>;
    using Failed = std::function<void(const QString &text, QNetworkReply *reply)>;

    static NetworkHelper *setWithRequest(NetworkRequestPtr request, QObject *onCompleteListener,
                                         NetworkQueueShared *networkQueue, int requestCode);

    // Sends the request now. onAnswer or onFailure runs later on the main loop, while context
    // exists (context must not be null).
    static void send(NetworkRequestPtr request, QObject *context, Answered onAnswer, Failed onFailure = {});
    // The same, the answer coming with its HTTP status, for a screen that tells a server error
    // from the answer it carries.
    using AnsweredWithStatus = std::function<void(const QVariant &answer, int httpStatus)>;
    static void sendWithStatus(NetworkRequestPtr request, QObject *context, AnsweredWithStatus onAnswer, Failed onFailure = {});

    void startURLInBackground();

    // The answer's text (Transfer::decodeAnswer).
    static QString decodeAnswer(const QByteArray &body, const QByteArray &contentType);
    static QString encodeURL(const QString &text);
    static QString decodeURL(const QString &text);

    // 30 seconds; tests shorten it.
    static inline int timeOutMs = 30000;

    int requestCode() const { return m_requestCode; }
    bool isPaymentCall() const { return m_paymentCall; }

private:
    NetworkHelper(NetworkRequestPtr request, QObject *listener, NetworkQueueShared *queue, int code);

    NetworkRequestPtr m_request;
    QPointer<QObject> m_listener;
    Answered m_answered;
    Failed m_failed;
    NetworkQueueShared *m_networkQueue = nullptr;
    int m_requestCode = 0;
    int m_status = 0;   // of the answer being delivered
    bool m_paymentCall = false;
};
