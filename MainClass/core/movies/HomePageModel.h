#pragma once
// One movie of the catalogue, as the list, hot and promotion answers give it. The JSON key of
// every field is the field's own name (ModelMapper); a key an answer leaves out keeps "".
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

class HomePageModel
{
    Q_GADGET
    Q_PROPERTY(QString programeid MEMBER programeid)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString summaryshort MEMBER summaryshort)
    Q_PROPERTY(QString movieImgUrl MEMBER movieImgUrl)
    Q_PROPERTY(QString hotImgUrl MEMBER hotImgUrl)
    Q_PROPERTY(QString promImgUrl MEMBER promImgUrl)
    Q_PROPERTY(QString hotImgTag MEMBER hotImgTag)
    Q_PROPERTY(QString director MEMBER director)
    Q_PROPERTY(QString actor MEMBER actor)
    Q_PROPERTY(QString summarymedium MEMBER summarymedium)
    Q_PROPERTY(QString imgurl MEMBER imgurl)
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(QString actress MEMBER actress)
    Q_PROPERTY(QString coactor MEMBER coactor)
    Q_PROPERTY(QString coactress MEMBER coactress)
    Q_PROPERTY(QString assetid MEMBER assetid)
    Q_PROPERTY(QVariantMap castDetails READ castDetailsMap WRITE setCastDetails)
    Q_PROPERTY(QString duration MEMBER duration)
    Q_PROPERTY(QString durationwithad MEMBER durationwithad)
    Q_PROPERTY(QString isHot MEMBER isHot)
    Q_PROPERTY(QString isadvertise MEMBER isadvertise)
    Q_PROPERTY(QString iscompleted MEMBER iscompleted)
    Q_PROPERTY(QString items MEMBER items)
    Q_PROPERTY(QString praentid MEMBER praentid)
    Q_PROPERTY(QString starlevel MEMBER starlevel)
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(QString updateTime MEMBER updateTime)
    Q_PROPERTY(QString summeryshort MEMBER summeryshort)

public:
    // Which screen shows the badge: the detail screen has its own picture for hot movies.
    enum class BadgePlace { List, Detail };

    static HomePageModel fromMap(const QVariantMap &object);
    // The records of the JSON objects of an array (other elements skipped).
    static QList<HomePageModel> listFrom(const QVariant &array);

    // hotImgTag read as a whole number from the start of the text: 1 new, 2 hot.
    int hotTag() const;
    // The badge picture for a code ("新片.png", "热播.png", or "新播.png" for a hot movie on the
    // detail screen); empty when the code has no badge.
    static QString badgeImageName(const QString &hotImgTag, BadgePlace place = BadgePlace::List);

    QString programeid;
    QString name;
    QString summaryshort;
    QString movieImgUrl;
    QString hotImgUrl;
    QString promImgUrl;
    QString hotImgTag;
    QString director;
    QString actor;
    QString summarymedium;
    QString imgurl;
    QString url;
    QString actress;
    QString coactor;
    QString coactress;
    QString assetid;
    std::optional<QVariantMap> castDetails;   // absent until an answer gives an object
    QString duration;
    QString durationwithad;
    QString isHot;
    QString isadvertise;
    QString iscompleted;
    QString items;
    QString praentid;
    QString starlevel;
    QString type;
    QString updateTime;
    QString summeryshort;

    friend bool operator==(const HomePageModel &, const HomePageModel &) = default;

private:
    QVariantMap castDetailsMap() const { return castDetails.value_or(QVariantMap()); }
    void setCastDetails(const QVariantMap &map) { castDetails = map; }
};

Q_DECLARE_METATYPE(HomePageModel)
