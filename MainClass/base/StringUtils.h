#pragma once

#include <QByteArray>
#include <QString>

// Small text helpers shared by the screens.
namespace StringUtils {

// Plain, case-sensitive search; an empty needle is never found.
bool containsString(const QString &text, const QString &needle);

// UTF-8 percent-escaping that leaves only letters, digits, "-", "_" and "." as they are.
// Empty when the text is not valid UTF-16 (a lone surrogate).
QString urlEncoded(const QString &text);

// Percent-escapes decoded as UTF-8, then every "+" turned into a space. Empty when an escape is
// malformed or the decoded bytes are not UTF-8.
QString urlDecodedString(const QString &text);

// Like urlEncoded but keeps "~" too.
QString urlCodedString(const QString &text);

// Each pair of characters read as a hexadecimal byte; an odd last character is ignored.
QByteArray hexToBytes(const QString &text);

// Width of the text in a label's default font.
qreal widthOfFont(const QString &text);

} // namespace StringUtils
