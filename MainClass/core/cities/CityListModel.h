#pragma once
// A province and a city of the service's city list. The JSON key of every field is the field's
// own name (ModelMapper); a key an answer leaves out keeps "".
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

class CityListModel
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString sign MEMBER sign)
public:
    QString id;    // province id (a number, kept as its digits), sent as province_id
    QString name;  // its last character decides how the row behaves
    QString sign;

    static CityListModel fromMap(const QVariant &map);
    static QList<CityListModel> listFrom(const QVariant &array);

    // A name ending in "市" is a city in itself (a municipality): chosen with the province's id.
    bool isMunicipality() const;
    // Names ending in "省" or "区" show the expand button; any other name still expands.
    bool showsExpandButton() const;
    // The province's id as a city id: its integer value, "%i".
    QString municipalityId() const;
};

class CitySubListModel
{
    Q_GADGET
    Q_PROPERTY(QString cityIndex MEMBER cityIndex)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString ipAddr MEMBER ipAddr)
    Q_PROPERTY(QString provinceId MEMBER provinceId)
    Q_PROPERTY(QString sign MEMBER sign)
public:
    QString cityIndex;
    QString id;
    QString name;
    QString ipAddr;
    QString provinceId;
    QString sign;

    static CitySubListModel fromMap(const QVariant &map);
    static QList<CitySubListModel> listFrom(const QVariant &array);
};
