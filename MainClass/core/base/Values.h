#pragma once
// Readings of server values as the screens rely on them. Answers arrive as QVariant trees:
// QVariantMap, QVariantList, QString, qlonglong/double, bool, JSON null (a QVariant holding
// std::nullptr_t) — and a key that is not there reads as an invalid QVariant ("missing").
#include <QByteArray>
#include <QString>
#include <QVariant>

namespace Values {

bool isMissing(const QVariant &v);
bool isNull(const QVariant &v);
// Neither missing nor null.
bool isPresent(const QVariant &v);
// A JSON number (not a boolean, not numeric text).
bool isNumber(const QVariant &v);
// A JSON array; a JSON object.
bool isList(const QVariant &v);
bool isMap(const QVariant &v);

// "%@" of a value: text as is, integral numbers as their digits, other numbers in their shortest
// form ("12.5"), booleans "1"/"0", null "<null>", missing "(null)", containers as compact JSON.
QString describe(const QVariant &v);

// Integer value: text is read like a C number (leading blanks, a sign, then digits up to the first
// other character: "12abc" -> 12, "abc" -> 0); numbers are truncated toward zero; true -> 1;
// null, missing and containers -> 0.
qint64 integerValue(const QVariant &v);
int intValue(const QVariant &v);
// Floating value: text read from its leading number ("3.5abc" -> 3.5); otherwise as above.
double doubleValue(const QVariant &v);
float floatValue(const QVariant &v);
// Truth value: text that starts (after blanks and a sign) with Y, y, T, t or a non-zero digit is true.
bool boolValue(const QVariant &v);

// The value under key of a map, missing when v is no map or has no such key.
QVariant value(const QVariant &v, const QString &key);
// Text of the value under key in the "%@" reading; missing reads as "".
QString text(const QVariant &v, const QString &key);
// Server text as a screen shows it: the "%@" reading, with null and missing as "" (a null QString).
QString shownText(const QVariant &v);
QString shownText(const QVariant &v, const QString &key);

// The strict success test of an answer: "errCode" present, not null, and of integer value 0.
bool errCodeIsZero(const QVariant &answer);

// JSON text to a value tree: an object or an array; anything else (a bare scalar, broken text) is
// missing, the "nil" of a non-JSON answer.
QVariant fromJson(const QByteArray &text);

} // namespace Values
