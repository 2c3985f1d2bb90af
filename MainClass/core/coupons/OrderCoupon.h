#pragma once
// The coupon put on one order: the amount due (whole cents; the order's opening amount, then the
// server's price), the coupon accepted for it and what rests to pay. The coupon's value is always
// taken off the amount due, never off an amount already reduced, so dropping or changing the
// coupon cannot make the order cheaper than it is; the rest never goes below zero.
#include "core/coupons/EvcnModel.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class OrderCoupon
{
public:
    explicit OrderCoupon(std::optional<qint64> amountDue = {}) : m_due(amountDue) {}

    void setAmountDue(std::optional<qint64> cents) { m_due = cents; }
    std::optional<qint64> amountDue() const { return m_due; }
    // What rests to pay after the coupon (the amount due without one).
    std::optional<qint64> rest() const;

    // Checks the coupon against the order's cities; a usable one replaces any coupon before it.
    // A coupon whose value does not read as money above zero is Unreadable: the server would
    // take its own value off the order, not the one shown.
    EvcnModel::Verdict accept(const EvcnModel &coupon, const QStringList &showingCityIds);
    // No coupon on the order any more.
    void drop();
    const QString &evcnId() const { return m_evcnId; }
    // The part of the amount due the coupon pays, as the server books it on the order.
    qint64 share() const;
    bool hasCoupon() const { return !m_evcnId.isEmpty(); }
    // "1" when a rest remains to pay after the coupon, "0" when the coupon covers the order.
    QString zeroStatus() const;

    // The spend answer: the coupon spent, refused for the order (the order is given up), a
    // verdict on the coupon itself (it stays unspent), or nothing readable.
    enum class Spend { Spent, Refused, CouponVerdict, Unknown };
    struct SpendOutcome
    {
        Spend kind = Spend::Unknown;
        QString text;                  // what the user is told
        std::optional<qint64> rest;    // a spent coupon: what the server says rests, when it says
    };
    static SpendOutcome spendOutcome(const QVariant &answer);

    // The check of one coupon number (the coupon list asked for that number): its record, or
    // none with the verdict. Refused, none listed: NotUnused; a record of another number than
    // the one asked: Unreadable.
    struct Checked
    {
        std::optional<EvcnModel> coupon;
        EvcnModel::Verdict verdict = EvcnModel::Verdict::NotUnused;
    };
    static Checked readCheck(const QVariant &answer, const QString &askedId);

private:
    std::optional<qint64> m_due;
    QString m_evcnId;
    qint64 m_value = 0;
};
