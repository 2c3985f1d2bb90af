/*
 * Reads orders-list answers and order amounts. Every amount goes through Money::read as whole
 * cents, and amountDue falls back from payPrice to price less evcnPrice.
 */
#include "core/payment/OrderModel.h"

#include "core/base/Values.h"

#include <algorithm>

OrderModel::ListAnswer OrderModel::readListAnswer(const QVariant &answer)
{
    ListAnswer read;
    if (!Values::isList(answer))
        return read;
    const QVariantList elements = answer.toList();
    // Only the last element is looked at; an empty array, or one ending in a non-object, is
    // unreadable.
    if (elements.isEmpty() || !Values::isMap(elements.last()))
        return read;
    const QVariant object = elements.last();
    const QVariant orders = Values::value(object, QStringLiteral("orders"));
    const bool isList = Values::isList(orders);
    // A null or absent "orders" is still readable and simply lists nothing; a text or object there
    // is not readable.
    if (!isList && Values::isPresent(orders))
        return read;
    read.readable = true;
    read.success = Values::errCodeIsZero(object);
    // A refusal keeps readable true with no orders, so callers can tell a refusal from text they
    // cannot read.
    if (read.success && isList)
        read.orders = orders.toList();
    return read;
}

QVariantList OrderModel::details(const QVariant &order)
{
    const QVariant items = Values::value(order, QStringLiteral("orderDetails"));
    return Values::isList(items) ? items.toList() : QVariantList();
}

Money::Cents OrderModel::shownCents(const QVariant &amount)
{
    // An unreadable amount shows as 0 cents instead of failing the line.
    return Money::read(amount).value_or(0);
}

Money::Cents OrderModel::couponShare(const QVariant &order)
{
    return Money::read(Values::value(order, QStringLiteral("evcnPrice"))).value_or(0);
}

bool OrderModel::carriesCoupon(const QVariant &order)
{
    return couponShare(order) > 0;
}

std::optional<Money::Cents> OrderModel::amountDue(const QVariant &order)
{
    if (const std::optional<Money::Cents> due = Money::read(Values::value(order, QStringLiteral("payPrice"))))
        return due;
    const std::optional<Money::Cents> price = Money::read(Values::value(order, QStringLiteral("price")));
    if (!price)
        return std::nullopt;
    const QVariant discount = Values::value(order, QStringLiteral("evcnPrice"));
    // A null evcnPrice means no discount, but a present one that cannot be read makes the whole
    // amount unknown.
    if (!Values::isPresent(discount))
        return price;
    const std::optional<Money::Cents> off = Money::read(discount);
    if (!off)
        return std::nullopt;
    // Clamped at zero: a price of 10.00 with evcnPrice 15.00 gives 1000 - 1500 cents, so 0 is
    // owed.
    return std::max<Money::Cents>(0, *price - *off);
}
