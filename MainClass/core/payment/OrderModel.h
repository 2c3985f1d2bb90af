#pragma once
// An order as the orders lists give it: the server's dictionary, used as it comes. Its keys:
// "orderid", "ordernum", "price" (the total), "evcnPrice" (the coupon discount), "payPrice" (what
// was paid, or is still to pay), the amounts in yuan as a number, numeric text or null, and
// "orderDetails", the order's items (OrderDetailModel).
//
// Amounts are read as money (core/base/Money.h): whole cents.
#include "core/base/Money.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>

class OrderModel
{
public:
    OrderModel() = delete;

    // The answer of one orders list: a JSON array whose last element is an object with "errCode"
    // and "orders". Anything else (no JSON, no array, no object in it, "orders" neither an array
    // nor absent nor null) cannot be read.
    struct ListAnswer
    {
        bool readable = false;
        bool success = false;    // errCode present, not null, 0
        QVariantList orders;     // empty unless readable and successful
    };
    static ListAnswer readListAnswer(const QVariant &answer);

    // The order's items; none when "orderDetails" is not an array.
    static QVariantList details(const QVariant &order);

    // The cents shown for an amount: the money it reads as, 0 when it reads as none.
    static Money::Cents shownCents(const QVariant &amount);
    // What an unpaid order still owes: its "payPrice"; without one, "price" less "evcnPrice" (a
    // null discount is none). None when neither can be read.
    static std::optional<Money::Cents> amountDue(const QVariant &order);
    // The coupon's share of the order ("evcnPrice"); 0 when none is on it.
    static Money::Cents couponShare(const QVariant &order);
    // True when a coupon is on the order already ("evcnPrice" above zero): the server takes one.
    static bool carriesCoupon(const QVariant &order);
    // Money's yuan text, for the orders tab's lines.
    static QString yuanText(Money::Cents cents) { return Money::yuan(cents); }
};
