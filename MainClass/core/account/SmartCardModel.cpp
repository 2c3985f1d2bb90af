/*
 * Turns the server's card dictionaries into card records, all fields read as text, and masks card
 * numbers for display and logs.
 */
#include "core/account/SmartCardModel.h"

#include "core/base/Values.h"

SmartCardModel SmartCardModel::fromVariant(const QVariant &card)
{
    SmartCardModel m;
    m.id = Values::text(card, QStringLiteral("id"));
    m.smartCardID = Values::text(card, QStringLiteral("smartCardID"));
    m.cityName = Values::text(card, QStringLiteral("cityName"));
    m.cityId = Values::text(card, QStringLiteral("cityId"));
    m.discribe = Values::text(card, QStringLiteral("discribe"));
    return m;
}

QList<SmartCardModel> SmartCardModel::listFromVariant(const QVariant &cards)
{
    QList<SmartCardModel> list;
    // Anything that is not a list gives an empty list.
    if (!Values::isList(cards))
        return list;
    for (const QVariant &card : cards.toList()) {
        // Entries that are not maps are skipped rather than turned into blank cards.
        if (Values::isMap(card))
            list.append(fromVariant(card));
    }
    return list;
}

QString SmartCardModel::maskedNumber(const QString &number)
{
    // Four characters stay visible only when the number is longer than four: "1234567890" gives
    // "******7890", "1234" gives "****" and "" gives "".
    const qsizetype shown = number.size() > 4 ? 4 : 0;
    return QString(number.size() - shown, u'*') + number.right(shown);
}
