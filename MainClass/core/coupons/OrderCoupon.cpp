/*
 * Keeps one order's coupon against its amount due: accept checks and stores a coupon, rest and
 * share derive what the user and the coupon pay, and the static readers turn the spend and check
 * answers into outcomes.
 */
#include "core/coupons/OrderCoupon.h"

#include "core/base/Money.h"
#include "core/base/Values.h"

std::optional<qint64> OrderCoupon::rest() const
{
    if (!m_due)
        return std::nullopt;
    // Example: 3000 due and a 5000 coupon give 0, not -2000.
    return qMax<qint64>(0, *m_due - m_value);
}

EvcnModel::Verdict OrderCoupon::accept(const EvcnModel &coupon, const QStringList &showingCityIds)
{
    const qint64 value = coupon.pervalCents();
    // This runs before the coupon's own checks, so a coupon without a money value is Unreadable
    // even when it is also spent.
    if (value <= 0 || coupon.evcnId().isEmpty())
        return EvcnModel::Verdict::Unreadable;
    const EvcnModel::Verdict verdict = coupon.checkFor(showingCityIds);
    // Any other verdict leaves the coupon accepted before in place.
    if (verdict == EvcnModel::Verdict::Usable) {
        m_evcnId = coupon.evcnId();
        m_value = value;
    }
    return verdict;
}

void OrderCoupon::drop()
{
    m_evcnId.clear();
    m_value = 0;
}

qint64 OrderCoupon::share() const
{
    // Without an amount due, the coupon's whole value counts.
    return m_due ? qMin(m_value, *m_due) : m_value;
}

QString OrderCoupon::zeroStatus() const
{
    // An unknown amount due reads as no rest, so it gives "0".
    return rest().value_or(0) > 0 ? QStringLiteral("1") : QStringLiteral("0");
}

OrderCoupon::SpendOutcome OrderCoupon::spendOutcome(const QVariant &answer)
{
    const QVariant errCode = Values::value(answer, QStringLiteral("errCode"));
    // The code is compared as text: a number 0 counts as "0", null or missing do not.
    if (!Values::isPresent(errCode) || Values::describe(errCode) != QLatin1String("0"))
        return {Spend::Refused, QStringLiteral("电子券支付失败!"), {}};
    const QVariant status = Values::value(answer, QStringLiteral("msgStatus"));
    if (Values::isNull(status))
        return {};
    switch (Values::intValue(status)) {
    case 0: return {Spend::CouponVerdict, QStringLiteral("电子券已过期"), {}};
    case 1: return {Spend::CouponVerdict, QStringLiteral("电子券已被使用"), {}};
    case 2: return {Spend::CouponVerdict, QStringLiteral("电子券不存在"), {}};
    // A rest that does not read as money leaves the outcome's rest empty.
    case 3: return {Spend::Spent, {}, Money::read(Values::value(answer, QStringLiteral("rest")))};
    default: return {};
    }
}

OrderCoupon::Checked OrderCoupon::readCheck(const QVariant &answer, const QString &askedId)
{
    const QVariant errCode = Values::value(answer, QStringLiteral("errCode"));
    // A missing errCode is not a refusal; only a present non-zero one is.
    if (Values::isPresent(errCode) && !Values::errCodeIsZero(answer))
        return {};
    const QList<EvcnModel> found = EvcnModel::listFrom(Values::value(answer, QStringLiteral("evcnList")));
    if (found.isEmpty())
        return {};
    // Only the first listed record is looked at.
    if (found.first().evcnId() != askedId)
        return {std::nullopt, EvcnModel::Verdict::Unreadable};
    return {found.first(), EvcnModel::Verdict::Usable};
}
