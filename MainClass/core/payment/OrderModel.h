#pragma once
// An order as the orders lists give it: the server's dictionary, used as it comes. Its keys:
// "orderid", "ordernum", "price" (the total), "evcnPrice" (the coupon discount), "payPrice" (what
// was paid, or is still to pay), the amounts in yuan as a number, numeric text or null, and
// "orderDetails", the order's items (OrderDetailModel).
//
// Amounts are read into whole cents, so that what is shown never carries a binary fraction.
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

    // Whole cents of an amount in yuan, rounded half away from zero: a number, or a text that is
    // nothing but a decimal number. None for null, missing, other text and amounts too large.
    static std::optional<qint64> cents(const QVariant &amount);
    // The cents shown for an amount: as above; otherwise a text's leading number, and 0 for null
    // or anything else.
    static qint64 shownCents(const QVariant &amount);
    // What an unpaid order still owes: its "payPrice"; without one, "price" less "evcnPrice" (a
    // null discount is none). None when neither can be read.
    static std::optional<qint64> amountDue(const QVariant &order);
    // True when a coupon is on the order already ("evcnPrice" above zero): the server takes one.
    static bool carriesCoupon(const QVariant &order);
    // Cents as yuan with two decimals: 1250 -> "12.50", -5 -> "-0.05".
    static QString yuanText(qint64 cents);
};
