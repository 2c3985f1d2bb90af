#pragma once
#include <QString>
#include <QVariant>

class QNetworkReply;

// What a screen hears about its builder requests. A listener is a QObject that also derives from
// this interface; the sender holds it weakly and drops an answer for a listener that is gone.
class OnCompleteProtocol
{
public:
    virtual ~OnCompleteProtocol() = default;
    // A request got no answer (no connection, time-out): (nil, failure text, code, the transfer).
    virtual void requestOnComplete(const QVariant &, const QString &, int, QNetworkReply *) {}
    // An answer: a dictionary or array, a {"key": text} dictionary for a payment call, or an
    // invalid QVariant (nil) when the text is not JSON.
    virtual void requestUserCallBack(const QVariant &, int) {}
};
