#pragma once
// Unknown coupon numbers tried in the coupon charge. The charge says whether a number exists, so
// past a few unknown numbers within ten minutes, by one user or by all together (a user id proves
// nothing, so whoever counts through changes it), charging stops for a while. Kept in the
// database: a restart does not clear them.
#include "Db.h"

class CouponTries
{
public:
    explicit CouponTries(Db &db) : m_db(db) {}

    bool allowed(long long user); // false: too many unknown numbers lately
    void countUnknown(long long user);

private:
    Db &m_db;
};
