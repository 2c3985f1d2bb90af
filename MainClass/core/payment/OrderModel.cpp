#include "core/payment/OrderModel.h"

#include "core/base/Values.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace {

// Larger amounts than this many yuan are not money (and would not fit in cents).
constexpr double kMaxYuan = 1e13;

std::optional<qint64> centsOfText(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = decimal.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QString whole = m.captured(2);
    const QString fraction = m.captured(3);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    if (whole.size() > 13)
        return std::nullopt;
    qint64 cents = whole.isEmpty() ? 0 : whole.toLongLong() * 100;
    const QString padded = (fraction + QStringLiteral("000")).left(3);
    cents += padded.left(2).toLongLong();
    if (padded.at(2) >= u'5')
        ++cents;
    return m.captured(1) == QLatin1String("-") ? -cents : cents;
}

std::optional<qint64> centsOfNumber(double yuan)
{
    if (!std::isfinite(yuan) || std::fabs(yuan) >= kMaxYuan)
        return std::nullopt;
    // The shortest text that reads back as the same number ("0.285", not 0.28499999...).
    return centsOfText(QLocale::c().toString(yuan, 'f', QLocale::FloatingPointShortest));
}

} // namespace

OrderModel::ListAnswer OrderModel::readListAnswer(const QVariant &answer)
{
    ListAnswer read;
    if (!Values::isList(answer))
        return read;
    const QVariantList elements = answer.toList();
    if (elements.isEmpty() || !Values::isMap(elements.last()))
        return read;
    const QVariant object = elements.last();
    const QVariant orders = Values::value(object, QStringLiteral("orders"));
    const bool isList = Values::isList(orders);
    if (!isList && Values::isPresent(orders))
        return read;
    read.readable = true;
    read.success = Values::errCodeIsZero(object);
    if (read.success && isList)
        read.orders = orders.toList();
    return read;
}

QVariantList OrderModel::details(const QVariant &order)
{
    const QVariant items = Values::value(order, QStringLiteral("orderDetails"));
    return Values::isList(items) ? items.toList() : QVariantList();
}

std::optional<qint64> OrderModel::cents(const QVariant &amount)
{
    if (Values::isNumber(amount))
        return centsOfNumber(amount.toDouble());
    if (amount.metaType().id() == QMetaType::QString)
        return centsOfText(amount.toString());
    return std::nullopt;
}

qint64 OrderModel::shownCents(const QVariant &amount)
{
    if (const std::optional<qint64> exact = cents(amount))
        return *exact;
    return centsOfNumber(Values::doubleValue(amount)).value_or(0);
}

QString OrderModel::yuanText(qint64 cents)
{
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

bool OrderModel::carriesCoupon(const QVariant &order)
{
    return cents(Values::value(order, QStringLiteral("evcnPrice"))).value_or(0) > 0;
}

std::optional<qint64> OrderModel::amountDue(const QVariant &order)
{
    if (const std::optional<qint64> due = cents(Values::value(order, QStringLiteral("payPrice"))))
        return due;
    const std::optional<qint64> price = cents(Values::value(order, QStringLiteral("price")));
    if (!price)
        return std::nullopt;
    const QVariant discount = Values::value(order, QStringLiteral("evcnPrice"));
    if (!Values::isPresent(discount))
        return price;
    const std::optional<qint64> off = cents(discount);
    if (!off)
        return std::nullopt;
    return std::max<qint64>(0, *price - *off);
}
