#pragma once
#include "service/NetworkRequest.h"

#include <QObject>
#include <QPointer>

class NetworkQueueShared;
class QNetworkReply;

// Sends one builder request as an HTTP GET and hands the answer to the listener with its code.
// It deletes itself once the answer or the failure has been delivered.
class NetworkHelper : public QObject
{
    Q_OBJECT
public:
    static NetworkHelper *setWithRequest(NetworkRequestPtr request, QObject *onCompleteListener,
                                         NetworkQueueShared *networkQueue, int requestCode);

    void startURLInBackground();

    // Text decoded by the charset the answer declares, ISO-8859-1 when none is declared.
    static QString decodeAnswer(const QByteArray &body, const QByteArray &contentType);
    static QString encodeURL(const QString &text);
    static QString decodeURL(const QString &text);

    // 30 seconds; tests shorten it.
    static inline int timeOutMs = 30000;

    int requestCode() const { return m_requestCode; }
    bool isPaymentCall() const { return m_paymentCall; }

private:
    NetworkHelper(NetworkRequestPtr request, QObject *listener, NetworkQueueShared *queue, int code);
    void finsh(QNetworkReply *reply);
    void fail(QNetworkReply *reply);

    NetworkRequestPtr m_request;
    QPointer<QObject> m_listener;
    NetworkQueueShared *m_networkQueue = nullptr;
    int m_requestCode = 0;
    bool m_paymentCall = false;
};
