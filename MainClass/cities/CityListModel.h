#pragma once
// A province and a city of the service's city list.
#include <QString>
#include <QVariant>

class CityListModel
{
public:
    QString id;    // province id, sent as province_id
    QString name;  // its last character decides how the row behaves
    QString sign;

    static CityListModel fromMap(const QVariant &map);
};

class CitySubListModel
{
public:
    QString cityIndex;
    QString id;
    QString name;
    QString ipAddr;
    QString provinceId;
    QString sign;

    static CitySubListModel fromMap(const QVariant &map);
};
