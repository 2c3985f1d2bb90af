#pragma once
// A province and a city of the service's city list, and the readers of the answers that bring
// cities. The JSON key of every field is the field's own name (ModelMapper); a key an answer
// leaves out keeps "".
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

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
    // The provinces of a province-list answer, in its order (elements that are no object left
    // out). None when the answer failed: errCode not 0, or a province whose id or name is not
    // one (CityStore::isCityId, isCityName); nothing of such an answer is taken.
    static std::optional<QList<CityListModel>> provincesOf(const QVariant &answer);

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
    // The cities of a city-list answer that can be shown, in its order; a city without a name is
    // left out. None when the answer failed: no JSON object, an errCode whose integer value is
    // not 0 (a missing one reads as 0), or a named city whose id or name is not one; nothing of
    // such an answer is taken.
    static std::optional<QList<CitySubListModel>> citiesOf(const QVariant &answer);
};

// The city id an id lookup by name (OrderAction_getCityIdByName) answers: its "cityId" (blanks
// around it dropped) when the answer is a JSON object whose errCode reads as 0 and the id is one
// (CityStore::isCityId); "0", no city, for any other answer.
QString cityIdOfLookup(const QVariant &answer);
