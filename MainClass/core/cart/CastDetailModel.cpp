/*
 * Validates and flattens a showing from a server answer, reads the date and start texts of
 * showings, and turns a showing request's answer into the text shown on failure. Every reading
 * goes through Values, so missing, null and numeric values are told apart before anything becomes
 * text.
 */
#include "core/cart/CastDetailModel.h"

#include "core/base/Money.h"
#include "core/base/Values.h"

#include <QRegularExpression>

bool CastDetailModel::isPriceValue(const QVariant &value)
{
    return Money::read(value).has_value();
}

std::optional<CastDetailModel> CastDetailModel::fromAnswer(const QVariant &answer)
{
    const QVariant detail = Values::value(answer, QStringLiteral("castdetail"));
    // An empty object is refused like a non-object, so "castdetail": {} yields none.
    if (!Values::isMap(detail) || detail.toMap().isEmpty())
        return std::nullopt;
    const QVariant price = Values::value(detail, QStringLiteral("price"));
    const QVariant id = Values::value(detail, QStringLiteral("castdetailId"));
    if (!isPriceValue(price) || !Values::isPresent(id) || Values::describe(id).isEmpty())
        return std::nullopt;
    CastDetailModel model;
    const QVariant channel = Values::value(detail, QStringLiteral("channel"));
    // Null needs its own branch because text() would give "<null>"; a missing channel comes back
    // as a null QString and is made "" below.
    model.channel = Values::isNull(channel) ? QStringLiteral("") : Values::text(detail, QStringLiteral("channel"));
    if (model.channel.isNull())
        model.channel = QStringLiteral("");
    model.castdetailId = Values::describe(id);
    // The price keeps its "%@" form: 30.0 becomes "30", 12.5 stays "12.5".
    model.price = Values::describe(price);
    return model;
}

QStringList CastDetailModel::optionTexts(const QVariant &list)
{
    QStringList texts;
    if (!Values::isList(list))
        return texts;
    for (const QVariant &element : list.toList())
        texts.append(Values::describe(element));
    return texts;
}

std::optional<QDate> CastDetailModel::readDate(const QString &date)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$"));
    const QRegularExpressionMatch match = form.match(date);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // The pattern lets through month 13 or 30 February; QDate's validity test turns them away.
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

std::optional<QTime> CastDetailModel::readStart(const QString &time)
{
    // The minutes must be followed by the end or a non-digit, so "19:30:00" reads 19:30 and
    // "19:305" fails; "25:00" matches but QTime rejects it.
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,2}):([0-9]{2})(?:$|[^0-9])"));
    const QRegularExpressionMatch match = form.match(time);
    if (!match.hasMatch())
        return std::nullopt;
    const QTime start(match.captured(1).toInt(), match.captured(2).toInt());
    return start.isValid() ? std::optional<QTime>(start) : std::nullopt;
}

QString CastDetailModel::failureText(const QVariant &answer, const QString &fallback)
{
    if (!Values::isMap(answer))
        return fallback;
    const QVariant code = Values::value(answer, QStringLiteral("errCode"));
    // A missing or null code, or one reading 0 (the text "0" too), means not failed and answers a
    // null QString.
    if (!Values::isPresent(code) || Values::integerValue(code) == 0)
        return {};
    const QString msg = Values::shownText(answer, QStringLiteral("msg"));
    return msg.isEmpty() ? fallback : msg;
}
