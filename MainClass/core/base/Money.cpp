/*
 * Reads amounts into integer cents through one decimal-text reader, so a JSON number is first
 * written as its shortest decimal text; yuan() formats cents back.
 */
#include "core/base/Money.h"

#include "core/base/Values.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace {

constexpr int kMaxYuanDigits = 9;

std::optional<Money::Cents> readText(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral("^(\\d{1,%1})(?:\\.(\\d{1,2}))?$").arg(kMaxYuanDigits));
    const QRegularExpressionMatch m = plain.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // "12.5" gives 12*100 plus "50" = 1250; "12" has no fraction, which pads to "00" and gives
    // 1200.
    return m.captured(1).toLongLong() * 100 + m.captured(2).leftJustified(2, u'0').toLongLong();
}

} // namespace

namespace Money {

std::optional<Cents> read(const QVariant &amount)
{
    if (Values::isNumber(amount)) {
        const double yuan = amount.toDouble();
        if (!std::isfinite(yuan) || yuan < 0)
            return std::nullopt;
        // The shortest text that reads back as the same number: 19.9, not 19.899999999999999.
        return readText(QLocale::c().toString(yuan, 'f', QLocale::FloatingPointShortest));
    }
    if (amount.metaType().id() == QMetaType::QString)
        return readText(amount.toString());
    return std::nullopt;
}

QString yuan(Cents cents)
{
    const Cents magnitude = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

} // namespace Money
