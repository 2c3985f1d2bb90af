#include "core/movies/ActivityModel.h"

#include "core/base/Values.h"

#include <algorithm>
#include <cmath>

namespace ActivityModel {

QVariantList listFrom(const QVariant &answer)
{
    QVariantList activities;
    const QVariant list = Values::value(answer, QStringLiteral("activityList"));
    if (!Values::isList(list))
        return activities;
    for (const QVariant &activity : list.toList())
        if (Values::isMap(activity))
            activities.append(activity);
    sortBySortKey(activities);
    return activities;
}

void sortBySortKey(QVariantList &activities)
{
    // A key that reads as no number at all (text "nan") sorts as 0, so that the order stays strict.
    const auto key = [](const QVariant &activity) {
        const double sort = Values::doubleValue(Values::value(activity, QStringLiteral("actSort")));
        return std::isnan(sort) ? 0.0 : sort;
    };
    std::stable_sort(activities.begin(), activities.end(), [&key](const QVariant &a, const QVariant &b) { return key(a) > key(b); });
}

bool isEnded(const QVariant &activity)
{
    return Values::integerValue(Values::value(activity, QStringLiteral("actStatus"))) == 2;
}

} // namespace ActivityModel
