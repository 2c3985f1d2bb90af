/*
 * Builds province and city models from the service's JSON answers through ModelMapper. A whole
 * answer is rejected when any entry's id or name fails the CityStore checks. provincesOf requires
 * Values::errCodeIsZero, while citiesOf and cityIdOfLookup use the looser errCodeReadsZero, and
 * cityIdOfLookup falls back to "0".
 */
#include "core/cities/CityListModel.h"

#include "core/base/ModelMapper.h"
#include "core/base/Values.h"
#include "core/cities/CityStore.h"

namespace {

// A JSON object whose errCode reads as 0: unlike Values::errCodeIsZero, a missing or null one
// passes too.
bool errCodeReadsZero(const QVariant &answer)
{
    // The isMap check comes first, so a list or scalar answer fails even though it has no errCode.
    return Values::isMap(answer) && Values::intValue(Values::value(answer, QStringLiteral("errCode"))) == 0;
}

} // namespace

CityListModel CityListModel::fromMap(const QVariant &map)
{
    return ModelMapper::make<CityListModel>(map.toMap());
}

QList<CityListModel> CityListModel::listFrom(const QVariant &array)
{
    return ModelMapper::makeList<CityListModel>(array);
}

std::optional<QList<CityListModel>> CityListModel::provincesOf(const QVariant &answer)
{
    if (!Values::errCodeIsZero(answer))
        return std::nullopt;
    QList<CityListModel> provinces;
    const QVariant list = Values::value(answer, QStringLiteral("list"));
    // A successful answer without a list gives an empty list, not none.
    if (!Values::isList(list))
        return provinces;
    for (const QVariant &item : list.toList()) {
        if (!Values::isMap(item))
            continue;
        const CityListModel province = fromMap(item);
        // One bad province discards the whole answer, including provinces already read.
        if (!CityStore::isCityId(province.id) || !CityStore::isCityName(province.name))
            return std::nullopt;
        provinces.append(province);
    }
    return provinces;
}

bool CityListModel::isMunicipality() const
{
    // Only the last character is tested; a name like "北京市" counts as a municipality.
    return name.endsWith(QStringLiteral("市"));
}

bool CityListModel::showsExpandButton() const
{
    return name.endsWith(QStringLiteral("省")) || name.endsWith(QStringLiteral("区"));
}

QString CityListModel::municipalityId() const
{
    // Ids accepted by provincesOf have no sign or leading zero, so this gives the same digits
    // back.
    return QString::number(Values::intValue(id));
}

CitySubListModel CitySubListModel::fromMap(const QVariant &map)
{
    return ModelMapper::make<CitySubListModel>(map.toMap());
}

QList<CitySubListModel> CitySubListModel::listFrom(const QVariant &array)
{
    return ModelMapper::makeList<CitySubListModel>(array);
}

std::optional<QList<CitySubListModel>> CitySubListModel::citiesOf(const QVariant &answer)
{
    if (!errCodeReadsZero(answer))
        return std::nullopt;
    QList<CitySubListModel> cities;
    for (const CitySubListModel &city : listFrom(Values::value(answer, QStringLiteral("list")))) {
        // Nameless cities are dropped before the checks, so they never cause the answer to fail.
        if (city.name.isEmpty())
            continue;
        if (!CityStore::isCityId(city.id) || !CityStore::isCityName(city.name))
            return std::nullopt;
        cities.append(city);
    }
    return cities;
}

QString cityIdOfLookup(const QVariant &answer)
{
    if (!errCodeReadsZero(answer))
        return QStringLiteral("0");
    const QString id = ModelMapper::textFor(Values::value(answer, QStringLiteral("cityId"))).trimmed();
    // The id is trimmed before the check, so a padded id passes; anything else, an id of ten
    // digits included, gives "0".
    return CityStore::isCityId(id) ? id : QStringLiteral("0");
}
