/*
 * Turns the QVariant trees of server answers into the scalars and texts the screens use. The is*
 * predicates classify a value by its exact meta type; describe gives the "%@" text; integerValue,
 * doubleValue and boolValue coerce any value with fixed fallbacks; value, text and shownText read
 * one key of a map through them. fromJson builds the trees the rest reads.
 */
#include "core/base/Values.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <QLocale>
#include <QVariantList>
#include <QVariantMap>
#include <cmath>
#include <limits>

namespace Values {

bool isMissing(const QVariant &v) { return !v.isValid(); }

// A JSON null is a valid QVariant holding std::nullptr_t; an invalid QVariant is the missing case
// instead.
bool isNull(const QVariant &v) { return v.isValid() && v.metaType().id() == QMetaType::Nullptr; }

bool isPresent(const QVariant &v) { return !isMissing(v) && !isNull(v); }

// The exact type counts: a QStringList or a QVariantHash is neither a list nor a map here.
bool isList(const QVariant &v) { return v.metaType().id() == QMetaType::QVariantList; }

bool isMap(const QVariant &v) { return v.metaType().id() == QMetaType::QVariantMap; }

bool isNumber(const QVariant &v)
{
    switch (v.metaType().id()) {
    // Bool and QString are left out, so true and "12" are not numbers.
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

static bool isIntegral(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QString describe(const QVariant &v)
{
    if (isMissing(v))
        return QStringLiteral("(null)");
    if (isNull(v))
        return QStringLiteral("<null>");
    const int type = v.metaType().id();
    // Checked before the integral case so a boolean prints "1"/"0" rather than QVariant's
    // "true"/"false".
    if (type == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (isIntegral(v))
        return v.toString();
    if (isNumber(v)) {
        const double d = v.toDouble();
        // Whole doubles below 1e15 print without a fraction: 12.0 gives "12", 12.5 gives "12.5",
        // and 1e20 falls to the shortest "g" form.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    if (type == QMetaType::QVariantMap || type == QMetaType::QVariantList)
        return QString::fromUtf8(QJsonDocument::fromVariant(v).toJson(QJsonDocument::Compact));
    return v.toString();
}

// The leading decimal number of a text (blanks, sign, digits, fraction, exponent), read the
// same way whatever the user's locale; hexadecimal, "inf" and "nan" read as no number.
static double leadingDouble(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    const auto digits = [&] {
        const qsizetype start = i;
        while (i < n && t[i] >= u'0' && t[i] <= u'9')
            ++i;
        return i - start;
    };
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    // Digits on both sides of the point are counted together, so a lone "." or sign gives 0 before
    // any parse is tried.
    qsizetype count = digits();
    if (i < n && t[i] == u'.') {
        ++i;
        count += digits();
    }
    if (count == 0)
        return 0.0;
    qsizetype end = i;
    // The exponent is kept only when digits follow it: "  -3.5e2x" parses "-3.5e2" to -350, while
    // "1e+" parses only "1".
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        if (digits() > 0)
            end = i;
    }
    bool ok = false;
    const double d = QLocale::c().toDouble(QStringView(t).left(end), &ok);
    // A failed parse or a non-finite result reads as 0.
    return ok && std::isfinite(d) ? d : 0.0;
}

qint64 integerValue(const QVariant &v)
{
    if (isMissing(v) || isNull(v))
        return 0;
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (isIntegral(v))
        return v.toLongLong();
    if (isNumber(v)) {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return 0;
        // Out-of-range doubles saturate: 1e30 gives the largest qint64; -3.9 truncates to -3.
        if (d >= double(std::numeric_limits<qint64>::max()))
            return std::numeric_limits<qint64>::max();
        if (d <= double(std::numeric_limits<qint64>::min()))
            return std::numeric_limits<qint64>::min();
        return qint64(std::trunc(d));
    }
    if (v.metaType().id() == QMetaType::QString) {
        const QByteArray bytes = v.toString().trimmed().toUtf8();
        const char *begin = bytes.constData();
        char *end = nullptr;
        // Base 10 only, so "0x10" gives 0 and "12abc" gives 12; strtoll itself clamps values
        // beyond long long.
        const long long n = std::strtoll(begin, &end, 10);
        return end == begin ? 0 : qint64(n);
    }
    return 0;
}

int intValue(const QVariant &v)
{
    const qint64 n = integerValue(v);
    // 3000000000 clamps to INT_MAX instead of wrapping.
    if (n > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (n < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(n);
}

double doubleValue(const QVariant &v)
{
    if (isMissing(v) || isNull(v))
        return 0.0;
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? 1.0 : 0.0;
    if (isNumber(v))
        return v.toDouble();
    // Text goes through leadingDouble, so "3.5abc" is 3.5 where QVariant's own conversion would
    // give 0.
    if (v.metaType().id() == QMetaType::QString)
        return leadingDouble(v.toString());
    return 0.0;
}

float floatValue(const QVariant &v) { return float(doubleValue(v)); }

bool boolValue(const QVariant &v)
{
    if (isMissing(v) || isNull(v))
        return false;
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    if (isNumber(v))
        return v.toDouble() != 0.0;
    if (v.metaType().id() == QMetaType::QString) {
        QString t = v.toString().trimmed();
        // Sign and leading zeros are dropped, so "-0005" tests its "5" and is true, "000" becomes
        // empty and false, and "0.5" is false because "." comes first.
        if (t.startsWith(u'+') || t.startsWith(u'-'))
            t.remove(0, 1);
        while (t.startsWith(u'0'))
            t.remove(0, 1);
        if (t.isEmpty())
            return false;
        const QChar c = t.at(0);
        return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
    }
    return false;
}

QVariant value(const QVariant &v, const QString &key)
{
    // Only a QVariantMap is searched; a list or any other type answers missing.
    if (v.metaType().id() != QMetaType::QVariantMap)
        return {};
    const QVariantMap map = v.toMap();
    const auto it = map.constFind(key);
    return it == map.constEnd() ? QVariant() : *it;
}

QString text(const QVariant &v, const QString &key)
{
    const QVariant x = value(v, key);
    // Unlike shownText, a null value comes back as "<null>"; only a missing key gives a null
    // QString.
    return isMissing(x) ? QString() : describe(x);
}

QString shownText(const QVariant &v)
{
    return isPresent(v) ? describe(v) : QString();
}

QString shownText(const QVariant &v, const QString &key)
{
    return shownText(value(v, key));
}

bool errCodeIsZero(const QVariant &answer)
{
    const QVariant code = value(answer, QStringLiteral("errCode"));
    if (isMissing(code) || isNull(code))
        return false;
    // A missing or null code fails here, although integerValue would read both as 0; the text "0"
    // passes.
    return integerValue(code) == 0;
}

QVariant fromJson(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    // Broken text gives missing before the document is looked at; a document that is neither
    // object nor array also ends missing below.
    if (error.error != QJsonParseError::NoError)
        return {};
    if (doc.isObject())
        return doc.object().toVariantMap();
    if (doc.isArray())
        return doc.array().toVariantList();
    return {};
}

} // namespace Values
