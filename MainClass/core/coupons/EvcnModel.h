#pragma once
// An electronic coupon as the server lists it in "evcnList": the dictionary as it came, with the
// readings the wallet and the payment screen take of it. A missing key reads as "".
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class EvcnModel
{
public:
    EvcnModel() = default;
    explicit EvcnModel(const QVariantMap &record) : m_record(record) {}
    // Every dictionary of an "evcnList" value, in order; anything but a list gives none.
    static QList<EvcnModel> listFrom(const QVariant &evcnList);

    const QVariantMap &record() const { return m_record; }
    // The "%@" reading of a key, "" for a missing or null value.
    QString text(const QString &key) const;

    QString evcnId() const { return text(QStringLiteral("evcnId")); }
    QString epkName() const { return text(QStringLiteral("epkName")); }
    // The face value as the server wrote it (yuan), and as money (0 when it reads as none).
    QString epkPerval() const { return text(QStringLiteral("epkPerval")); }
    qint64 pervalCents() const;
    QString epkDateStart() const { return text(QStringLiteral("epkDateStart")); }
    QString epkDateEnd() const { return text(QStringLiteral("epkDateEnd")); }
    QString cityList() const { return text(QStringLiteral("cityList")); }
    QString cityIdList() const { return text(QStringLiteral("cityIdList")); }
    QString programeList() const { return text(QStringLiteral("programeList")); }
    QString epkRemark() const { return text(QStringLiteral("epkRemark")); }
    QString cityName() const { return text(QStringLiteral("cityName")); }
    QString programeName() const { return text(QStringLiteral("programeName")); }
    QString evcnUsetime() const { return text(QStringLiteral("evcnUsetime")); }

    // 0 unspent, 1 used; other values belong to neither list.
    int useStatus() const;
    bool isUnused() const { return useStatus() == 0; }
    bool isUsed() const { return useStatus() == 1; }
    // 0 while the coupon is within its validity.
    int overTimeTag() const;
    bool isExpired() const { return overTimeTag() != 0; }

    // The ids of the coupon's cities: "cityIdList" split on ",", each part as it stands.
    QStringList cityIds() const;
    // True when one part of cityArray equals cityId exactly.
    static bool checkTicketWithString(const QString &cityId, const QStringList &cityArray);

    // Unreadable: not the coupon asked for, or a value that is not money (the order's check
    // alone gives it).
    enum class Verdict { Usable, NotUnused, Expired, WrongCity, Unreadable };
    // Whether the coupon may go on an order whose showings lie in these cities: unspent, not
    // run out, and every showing's city among the coupon's.
    Verdict checkFor(const QStringList &showingCityIds) const;

private:
    QVariantMap m_record;
};
