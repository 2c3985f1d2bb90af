#include "CouponTries.h"

#include "Clock.h"

namespace {

constexpr long long kWindow = 600;     // seconds an unknown number counts
constexpr long long kPerUser = 5;      // unknown numbers of one user within the window
constexpr long long kAll = 20;         // of all users together

} // namespace

bool CouponTries::allowed(long long user)
{
    const long long since = Clock::nowSeconds() - kWindow;
    return m_db.scalarInt("SELECT COUNT(*) FROM coupon_misses WHERE user_id = ? AND at > ?", {user, since}).value_or(0) < kPerUser
           && m_db.scalarInt("SELECT COUNT(*) FROM coupon_misses WHERE at > ?", {since}).value_or(0) < kAll;
}

void CouponTries::countUnknown(long long user)
{
    const long long now = Clock::nowSeconds();
    m_db.run("DELETE FROM coupon_misses WHERE at <= ?", {now - kWindow});
    m_db.run("INSERT INTO coupon_misses(user_id, at) VALUES(?, ?)", {user, now});
}
