#pragma once
// One cart row in memory, and the item the payment screen, the result page and the orders tab
// pass around for an order.
#include <QString>
#include <QUrl>
#include <optional>

class CommandModel
{
public:
    QString command1 = QStringLiteral("");   // programme id
    QString command2 = QStringLiteral("");   // viewing date, "yyyy-MM-dd" as the server gives it
    QString command3 = QStringLiteral("");   // showing time; its first five characters are "HH:mm"
    QString command4 = QStringLiteral("");   // the chosen card's id (the server's id of the binding)
    QString command5 = QStringLiteral("");   // price, as text
    QString command6 = QStringLiteral("");
    QString command7 = QStringLiteral("");
    QString command8 = QStringLiteral("");   // channel
    QString command9 = QStringLiteral("");   // movie name
    QString command10 = QStringLiteral("");  // cast-detail id (the showing)
    QString command11 = QStringLiteral("");  // city id
    QUrl imageUrl;
    QString userName;                        // set only when loaded from the store
    QString hotImgTag = QStringLiteral("");

    // The exact texts of the CityId and ImageUrl columns of the row this item was loaded from.
    // command11 holds the city id rewritten as an integer and imageUrl the parsed address, which
    // need not equal what was stored; the deletes bind these so they find the row again.
    std::optional<QString> storedCityId;
    std::optional<QString> storedImageUrl;

    // The texts the store binds for CityId and ImageUrl: the stored ones when known.
    QString cityIdText() const { return storedCityId.value_or(command11); }
    QString imageUrlText() const;

    // Sets the picture address from its text and keeps that text for the store.
    void setImageUrlText(const QString &text);
};
