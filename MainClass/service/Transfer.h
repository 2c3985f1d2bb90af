#pragma once
// The HTTP exchange under NetworkHelper and FormPostRequest (the service's own; screens use
// those two). It decides, in one place, what counts as an answer: a complete HTTP answer,
// whatever its status. A transfer that breaks (no connection, a time-out, an answer cut off or
// stalled after its headers, or one still coming in at its deadline) is a failure, even when a
// status had arrived. A request that changes the server's state reaches it at most once: a
// connection lost before the answer is not followed by a re-send. A read is sent once more when
// its connection closed before any answer.
#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <functional>

class QObject;

struct TransferResult
{
    bool answered = false;    // a complete answer (any HTTP status); false: the exchange failed
    QString text;             // the body as text (decodeAnswer)
    QByteArray body;
    int status = 0;           // the HTTP status, 0 when the exchange failed
    QString error;            // the transfer's error text
    QNetworkReply *reply = nullptr;   // the finished transfer, valid during the call
};

namespace Transfer {

using Done = std::function<void(const TransferResult &result)>;

// Whether a request may go out again when its connection closed before any answer: never for one
// that changes the server's state; once for a read.
enum class Resend { Never, Once };

// Connections stay open this long while idle: below the server's keep-alive time-out (5 s).
constexpr int kIdleConnectionSeconds = 3;

// Besides its silence time-out (the request's transfer time-out), an exchange has a deadline for
// its whole answer, this many times the silence time-out: one that trickles in ends there, as a
// time-out ends.
constexpr int kDeadlineFactor = 3;

// Starts the exchange on the app's access manager; done runs once on the main loop when it ends,
// unless receiver is gone by then.
void get(const QNetworkRequest &request, QObject *receiver, Done done, Resend resend = Resend::Never);
void post(const QNetworkRequest &request, const QByteArray &body, QObject *receiver, Done done);

// The largest answer taken (4 MiB; tests lower it): a longer one ends the exchange as a failure.
inline qint64 maxAnswerBytes = 4 * 1024 * 1024;

// Whether an exchange that ended with this status (0: none) and this error is an answer.
bool isAnswer(int status, QNetworkReply::NetworkError error);

// Text decoded by the charset the answer declares; with none (or one the app does not know) as
// UTF-8, or as ISO-8859-1 when the bytes are not UTF-8.
QString decodeAnswer(const QByteArray &body, const QByteArray &contentType);

} // namespace Transfer
