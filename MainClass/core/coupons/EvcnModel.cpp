/*
 * Reads a coupon from the server's dictionary: each reading looks up its key in the stored map,
 * and checkFor joins the status, expiry and city readings into one verdict.
 */
#include "core/coupons/EvcnModel.h"

#include "core/base/Values.h"
#include "core/base/Money.h"

QList<EvcnModel> EvcnModel::listFrom(const QVariant &evcnList)
{
    QList<EvcnModel> coupons;
    if (!Values::isList(evcnList))
        return coupons;
    const QVariantList items = evcnList.toList();
    for (const QVariant &item : items) {
        // Elements that are not dictionaries are dropped, so the result can be shorter than the
        // list.
        if (Values::isMap(item))
            coupons.append(EvcnModel(item.toMap()));
    }
    return coupons;
}

QString EvcnModel::text(const QString &key) const
{
    return Values::shownText(m_record.value(key));
}

qint64 EvcnModel::pervalCents() const
{
    // A value that cannot be read takes nothing off.
    return Money::read(m_record.value(QStringLiteral("epkPerval"))).value_or(0);
}

int EvcnModel::useStatus() const
{
    return Values::intValue(m_record.value(QStringLiteral("useStatus")));
}

int EvcnModel::overTimeTag() const
{
    return Values::intValue(m_record.value(QStringLiteral("overTimeTag")));
}

QStringList EvcnModel::cityIds() const
{
    // Splitting keeps empty parts: a missing or empty "cityIdList" gives one empty id, which
    // matches no real city.
    return cityIdList().split(QLatin1Char(','));
}

bool EvcnModel::checkTicketWithString(const QString &cityId, const QStringList &cityArray)
{
    return cityArray.contains(cityId);
}

EvcnModel::Verdict EvcnModel::checkFor(const QStringList &showingCityIds) const
{
    // The checks run in this order, so a used coupon that has also run out is NotUnused; with no
    // showing cities the city loop passes.
    if (!isUnused())
        return Verdict::NotUnused;
    if (isExpired())
        return Verdict::Expired;
    const QStringList ids = cityIds();
    for (const QString &city : showingCityIds) {
        if (!checkTicketWithString(city, ids))
            return Verdict::WrongCity;
    }
    return Verdict::Usable;
}
