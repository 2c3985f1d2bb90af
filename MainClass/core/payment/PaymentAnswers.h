#pragma once
// What the payment screen reads out of its answers, apart from the screen: the order creation,
// the UnionPay receiver and the zero-price settlement, and the order's state read back from the
// orders lists. Amounts are whole cents.
#include "core/base/CommandModel.h"
#include "core/base/Money.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace PaymentAnswers {

// One showing of an order as the creation request carries it: "[castdetail, city, card]".
QString castDetailEntry(const CommandModel &item);

// The answer to OrderAction_addOrder: an array whose first element is an object.
struct Creation
{
    enum class Kind {
        Created,        // errCode 0, an order id and an order number (each digits)
        CloseShowing,   // errCode -3: the user may force the order
        Refused,        // any other errCode (msg says why)
        Unreadable,     // not an array holding an object, or errCode 0 without a usable order
    };
    Kind kind = Kind::Unreadable;
    QString orderId;                  // "%@" of orderId
    QString orderNum;                 // "%@" of orderNum
    QString msg;                      // the server's text, empty when it gave none
    std::optional<Money::Cents> priceCents; // what the server charges for the order, when it says
};
// The one-showing answer reads errCode as an integer, the cart answer as the text "0" first;
// both end up the same for the answers a server gives.
Creation readCreation(const QVariant &answer, bool errCodeAsText);

// The UnionPay receiver's raw text (the {"key": text} of a payment call).
struct Receiver
{
    enum class Kind {
        Transaction,   // a JSON object with a transaction number
        TimeOver,      // exactly "timeover": the order ran out or was cancelled
        NoTransaction, // anything else: a refusal (msg) or text that cannot be read
    };
    Kind kind = Kind::NoTransaction;
    QString tn;
    QString msg;
};
Receiver readReceiver(const QVariant &answer);
// The receiver's answer for the debug log, its transaction number masked.
QString loggableReceiver(const QVariant &answer);

// The zero-price settlement's raw text.
enum class ZeroPrice {
    Settled,   // a JSON object whose "code" is 0
    Refused,   // a JSON object whose "code" is another integer
    Unknown,   // no JSON object, or no readable "code": the server's state must be read back
};
ZeroPrice readZeroPrice(const QVariant &answer);

// Where an order stands in one orders list answer (OrderAction_selectOrderByStatus).
struct Listed
{
    bool readable = false;   // the list answer could be read and was a success
    bool found = false;      // the order is in it
    bool timeover = false;   // an unpaid order that ran out
    QVariant order;          // the order as listed, when found
};
Listed findOrder(const QVariant &listAnswer, const QString &orderId);

} // namespace PaymentAnswers
