#pragma once
// One showing of one movie in one city, as the server gives it under "castdetail": the channel
// that broadcasts it, the id an order names it by, and its price in yuan.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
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

    // A viewing date as the server gives it: year, month and day joined by "-" ("2026-12-16"),
    // a day of the calendar. None for any other text: it cannot be told when such a showing is.
    static std::optional<QDate> readDate(const QString &date);
    // The start of a showing: its text begins with hours and minutes joined by ":" ("19:30:00").
    static std::optional<QTime> readStart(const QString &time);

    // What an answer to one of the showing requests says to the user: nothing when the server
    // does not mark it as failed; its "msg" when it does, or fallback when it has none or is no
    // JSON object at all.
    static QString failureText(const QVariant &answer, const QString &fallback);
};
