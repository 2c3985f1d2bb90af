/*
 * Builds the province and city records from one server dictionary each, reading every field as
 * text through Values::text under the key that shares its name.
 */
#include "cities/CityListModel.h"

#include "base/Values.h"

CityListModel CityListModel::fromMap(const QVariant &map)
{
    CityListModel m;
    // Each field is read on its own, so one odd value does not stop the others from being filled.
    m.id = Values::text(map, QStringLiteral("id"));
    m.name = Values::text(map, QStringLiteral("name"));
    m.sign = Values::text(map, QStringLiteral("sign"));
    return m;
}

CitySubListModel CitySubListModel::fromMap(const QVariant &map)
{
    CitySubListModel m;
    m.cityIndex = Values::text(map, QStringLiteral("cityIndex"));
    m.id = Values::text(map, QStringLiteral("id"));
    m.name = Values::text(map, QStringLiteral("name"));
    m.ipAddr = Values::text(map, QStringLiteral("ipAddr"));
    m.provinceId = Values::text(map, QStringLiteral("provinceId"));
    m.sign = Values::text(map, QStringLiteral("sign"));
    return m;
}
