#pragma once

#include <QByteArray>
#include <QString>

// Small text helpers (no widgets; the text measure is in ui/StringWidth.h).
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

// Whole-URL escaping as the platform does it: UTF-8, with letters, digits and the URL's
// unreserved and reserved marks kept ("-_.!~*'();/?:@&=+$,"); everything else escaped.
QByteArray escapeUrl(const QString &text);
// The same for a value inside a query: "&", "=" and "+" are escaped too, since they would split
// or alter the query on the server's side.
QByteArray escapeUrlValue(const QString &text);

} // namespace StringUtils
