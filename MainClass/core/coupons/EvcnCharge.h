#pragma once
// Reading the server's answers to the coupon posts: the verdict of a charge, and an answer as
// it may go to the log (coupon numbers masked).
#include <QByteArray>
#include <QString>
#include <QVariant>

namespace EvcnCharge {

struct Verdict
{
    int msgStatus = 0;          // -1 .. 3; anything else as the server sent it
    bool readable = false;      // the answer held a "msgStatus"
    QString message;            // the text to show; none for a status without one
    bool clearsNumber = false;  // the typed number goes (spent, void or run out: no retry helps)
};

// The verdict of a charge answer (a parsed JSON value). An answer without "msgStatus", or one that
// is no JSON object, is "请求出错" and keeps the number: nothing says the coupon is gone.
Verdict verdictOf(const QVariant &answer);

// The answer text for the log: a JSON answer with every "evcnId" masked, anything else only its
// length.
QString loggedAnswer(const QByteArray &text);

} // namespace EvcnCharge
