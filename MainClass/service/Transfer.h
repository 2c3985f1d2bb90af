#pragma once
// The HTTP exchange under NetworkHelper and FormPostRequest (the service's own; screens use
// those two). It decides, in one place, what counts as an answer.
#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <functional>

class QNetworkReply;
class QObject;

struct TransferResult
{
    bool answered = false;    // the server answered (any HTTP status); false: no answer at all
    QString text;             // the body decoded by its declared charset
    QByteArray body;
    int status = 0;           // the HTTP status, 0 without an answer
    QString error;            // the transfer's error text
    QNetworkReply *reply = nullptr;   // the finished transfer, valid during the call
};

namespace Transfer {

using Done = std::function<void(const TransferResult &result)>;

// Starts the exchange on the app's access manager; done runs once on the main loop when it ends,
// unless receiver is gone by then.
void get(const QNetworkRequest &request, QObject *receiver, Done done);
void post(const QNetworkRequest &request, const QByteArray &body, QObject *receiver, Done done);

// Text decoded by the charset the answer declares, ISO-8859-1 when none is declared.
QString decodeAnswer(const QByteArray &body, const QByteArray &contentType);

} // namespace Transfer
