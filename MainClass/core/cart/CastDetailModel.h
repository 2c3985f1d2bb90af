#pragma once
// One showing of one movie in one city, as the server gives it under "castdetail": the channel
// that broadcasts it, the id an order names it by, and its price in yuan.
#include <QString>
#include <QVariant>
#include <optional>

struct CastDetailModel
{
    QString channel;        // the value itself ("" when missing)
    QString castdetailId;   // "%@" of the value
    QString price;          // "%@" of the value: a number or a numeric text

    // The showing of an answer's "castdetail". None when that is not an object with entries, or
    // when the showing cannot be bought as given: no price that reads as a number (a missing or
    // null price must not turn into a text such as "(null)" or a price of 0), or no id to order
    // it by.
    static std::optional<CastDetailModel> fromAnswer(const QVariant &answer);

    // A price value the screens may show and order: a number, or a text that is a number.
    static bool isPriceValue(const QVariant &value);
};
