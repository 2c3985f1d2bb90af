/*
 * Reads payment answers into small result types and touches no screen state. readCreation and
 * findOrder take already-parsed arrays, while readReceiver, loggableReceiver and readZeroPrice
 * first parse the JSON text held under "key". findOrder goes through OrderModel::readListAnswer,
 * so it judges list answers the way the orders tab does.
 */
#include "core/payment/PaymentAnswers.h"

#include "core/base/Values.h"
#include "core/payment/OrderModel.h"

#include <QRegularExpression>

namespace {

// A "code" or "errCode" that is really an integer: a JSON number or a text of digits.
std::optional<qint64> strictInteger(const QVariant &v)
{
    // Booleans, maps, lists and absent values are refused before their text form is tested, so
    // none of them can pass as a code.
    if (!Values::isPresent(v) || Values::isMap(v) || Values::isList(v) || v.metaType().id() == QMetaType::Bool)
        return std::nullopt;
    // Surrounding spaces and one sign are allowed: " -2 " passes, while the texts "2.0" and "1e3"
    // do not, so they give Unknown.
    static const QRegularExpression digits(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    const QString text = Values::describe(v);
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return Values::integerValue(v);
}

} // namespace

QString PaymentAnswers::castDetailEntry(const CommandModel &item)
{
    return QStringLiteral("[%1, %2, %3]").arg(item.command10, item.command11, item.command4);
}

PaymentAnswers::Creation PaymentAnswers::readCreation(const QVariant &answer, bool errCodeAsText)
{
    Creation read;
    if (!Values::isList(answer))
        return read;
    const QVariant first = answer.toList().value(0);
    if (!Values::isMap(first))
        return read;

    read.msg = Values::shownText(first, QStringLiteral("msg"));
    const QVariant errCode = Values::value(first, QStringLiteral("errCode"));
    // In text mode only a value that describes exactly as "0" counts as success; "00" is not zero
    // here.
    const bool zero = errCodeAsText ? Values::describe(errCode) == QLatin1String("0") : Values::intValue(errCode) == 0;
    if (!zero) {
        // In both modes the kind is chosen by the integer value of errCode.
        read.kind = Values::intValue(errCode) == -3 ? Creation::Kind::CloseShowing : Creation::Kind::Refused;
        return read;
    }
    // Success without an order id and number that are numbers names no order: what the server
    // made is to be read back.
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    const QVariant orderId = Values::value(first, QStringLiteral("orderId"));
    const QVariant orderNum = Values::value(first, QStringLiteral("orderNum"));
    const auto usable = [](const QVariant &v) {
        // Digits only, with no sign, spaces or decimal point: -1, 12.5 or an empty text make the
        // answer Unreadable.
        return Values::isPresent(v) && !Values::isMap(v) && !Values::isList(v) && digits.match(Values::describe(v)).hasMatch();
    };
    if (!usable(orderId) || !usable(orderNum)) {
        read.msg.clear();   // a success text would say the opposite
        return read;
    }
    read.kind = Creation::Kind::Created;
    read.orderId = Values::describe(orderId);
    read.orderNum = Values::describe(orderNum);
    // A missing or unreadable price leaves priceCents empty and does not undo the creation.
    read.priceCents = Money::read(Values::value(first, QStringLiteral("price")));
    return read;
}

PaymentAnswers::Receiver PaymentAnswers::readReceiver(const QVariant &answer)
{
    Receiver read;
    const QString raw = Values::value(answer, QStringLiteral("key")).toString();
    // The raw text is compared before any JSON parsing, since "timeover" is not JSON.
    if (raw == QLatin1String("timeover")) {
        read.kind = Receiver::Kind::TimeOver;
        return read;
    }
    const QVariant object = Values::fromJson(raw.toUtf8());
    read.msg = Values::shownText(object, QStringLiteral("msg"));
    const QVariant tn = Values::value(object, QStringLiteral("tn"));
    // An empty transaction number counts as none: the kind stays NoTransaction, though msg is
    // still filled.
    if (Values::isPresent(tn) && !Values::isMap(tn) && !Values::isList(tn) && !Values::describe(tn).isEmpty()) {
        read.kind = Receiver::Kind::Transaction;
        read.tn = Values::describe(tn);
    }
    return read;
}

QString PaymentAnswers::loggableReceiver(const QVariant &answer)
{
    const QString raw = Values::value(answer, QStringLiteral("key")).toString();
    QVariant object = Values::fromJson(raw.toUtf8());
    // Text that is not a JSON object, or has no tn, has nothing to hide and is logged as the whole
    // answer.
    if (!Values::isMap(object) || !object.toMap().contains(QStringLiteral("tn")))
        return Values::describe(answer);
    QVariantMap masked = object.toMap();
    masked.insert(QStringLiteral("tn"), QStringLiteral("***"));
    // The masked object replaces the raw text under "key", so the log shows the parsed map rather
    // than the original string.
    return Values::describe(QVariantMap{{QStringLiteral("key"), masked}});
}

PaymentAnswers::ZeroPrice PaymentAnswers::readZeroPrice(const QVariant &answer)
{
    const QVariant object = Values::fromJson(Values::value(answer, QStringLiteral("key")).toString().toUtf8());
    if (!Values::isMap(object))
        return ZeroPrice::Unknown;
    const std::optional<qint64> code = strictInteger(Values::value(object, QStringLiteral("code")));
    if (!code)
        return ZeroPrice::Unknown;
    return *code == 0 ? ZeroPrice::Settled : ZeroPrice::Refused;
}

PaymentAnswers::Listed PaymentAnswers::findOrder(const QVariant &listAnswer, const QString &orderId)
{
    Listed listed;
    const OrderModel::ListAnswer read = OrderModel::readListAnswer(listAnswer);
    // A refused list counts as unreadable, so found = false says something about the order only
    // when readable is true.
    if (!read.readable || !read.success)
        return listed;
    listed.readable = true;
    for (const QVariant &order : read.orders) {
        // Order ids are compared as described text, and the first match wins if the list repeats
        // an id.
        if (Values::describe(Values::value(order, QStringLiteral("orderid"))) == orderId) {
            listed.found = true;
            listed.order = order;
            listed.timeover = Values::boolValue(Values::value(order, QStringLiteral("timeover")));
            break;
        }
    }
    return listed;
}
