#include "core/cities/CityListModel.h"

#include "core/base/ModelMapper.h"
#include "core/base/Values.h"

CityListModel CityListModel::fromMap(const QVariant &map)
{
    return ModelMapper::make<CityListModel>(map.toMap());
}

QList<CityListModel> CityListModel::listFrom(const QVariant &array)
{
    return ModelMapper::makeList<CityListModel>(array);
}

bool CityListModel::isMunicipality() const
{
    return name.endsWith(QStringLiteral("市"));
}

bool CityListModel::showsExpandButton() const
{
    return name.endsWith(QStringLiteral("省")) || name.endsWith(QStringLiteral("区"));
}

QString CityListModel::municipalityId() const
{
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
