#pragma once
// One smart card bound to the account, as a login answer lists it under "cards".
#include <QList>
#include <QString>
#include <QVariant>

struct SmartCardModel
{
    QString id;           // the server's id of the binding; renames and deletes send it
    QString smartCardID;  // the card number as bound (not always 16 digits)
    QString cityName;
    QString cityId;
    QString discribe;     // the user's remark

    // The service binds at most this many cards to an account; a list past it is not a real one.
    static constexpr int kMaxCards = 5;

    // Fields in the "%@" reading of their values; a missing key reads as "".
    static SmartCardModel fromVariant(const QVariant &card);
    // Every dictionary of a "cards" value, in order; anything but a list gives none.
    static QList<SmartCardModel> listFromVariant(const QVariant &cards);
    // A card number as a log line shows it: its last four characters, the others as "*" (all of
    // them for a number of four or fewer).
    static QString maskedNumber(const QString &number);
    // The key under which answers and requests carry a card number.
    static inline const QString kNumberKey = QStringLiteral("smartCardID");
};
