#pragma once
// One showing of one movie in one city, as the server gives it under "castdetail": the channel
// that broadcasts it, the id an order names it by, and its price in yuan.
#include <QString>
#include <QStringList>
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

    // A price value the screens may show and order: one that reads as money.
    static bool isPriceValue(const QVariant &value);

    // The dates or showings of a "castDates" or "castNums" value: its elements when it is a list.
    static QStringList optionTexts(const QVariant &list);

    // What an answer to one of the showing requests says to the user: nothing when the server
    // does not mark it as failed; its "msg" when it does, or fallback when it has none or is no
    // JSON object at all.
    static QString failureText(const QVariant &answer, const QString &fallback);
};
