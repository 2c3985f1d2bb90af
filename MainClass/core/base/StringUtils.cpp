/*
 * Text helpers for URLs and hex: two percent encoders built on toPercentEncoding, a strict percent
 * decoder, a hex-pair reader and a hand-written escaper. The escaper keeps URL punctuation and,
 * inside query values, also escapes "&", "=" and "+". The encoders and decoder work on strictly
 * checked UTF-8 and answer a null QString when the text or the decoded bytes are not valid UTF-8.
 */
#include "core/base/StringUtils.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

int hexDigit(char16_t u)
{
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

bool toUtf8Strict(const QString &text, QByteArray &out)
{
    // Stateless conversion flags an unpaired surrogate as an error, which makes the callers return
    // a null QString.
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    out = encoder(text);
    return !encoder.hasError();
}

QString percentEncode(const QString &text, const QByteArray &alsoEscape)
{
    QByteArray utf8;
    if (!toUtf8Strict(text, utf8))
        return QString();
    // With no exclusions only the unreserved characters survive; alsoEscape adds more characters
    // to escape.
    return QString::fromLatin1(utf8.toPercentEncoding(QByteArray(), alsoEscape));
}

bool keptInUrl(uchar c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '-': case '_': case '.': case '!': case '~': case '*': case '\'': case '(': case ')':
    case ';': case '/': case '?': case ':': case '@': case '&': case '=': case '+': case '$': case ',':
        return true;
    default:
        return false;
    }
}

void appendEscaped(QByteArray &out, const QString &text, bool insideValue)
{
    // Uppercase digits: a space gives "%20" and "é" (UTF-8 C3 A9) gives "%C3%A9".
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    for (const char ch : bytes) {
        const uchar c = uchar(ch);
        // Inside a value, '&', '=' and '+' would split or alter the query on the server's side.
        const bool structural = insideValue && (c == '&' || c == '=' || c == '+');
        if (keptInUrl(c) && !structural) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
}

} // namespace

namespace StringUtils {

bool containsString(const QString &text, const QString &needle)
{
    // An empty needle answers false, unlike QString::contains, which finds the empty text
    // everywhere.
    return !needle.isEmpty() && text.contains(needle);
}

QString urlEncoded(const QString &text)
{
    // toPercentEncoding keeps A-Z a-z 0-9 - . _ ~; the tilde is escaped here as well.
    return percentEncode(text, QByteArrayLiteral("~"));
}

QString urlCodedString(const QString &text)
{
    return percentEncode(text, QByteArray());
}

QString urlDecodedString(const QString &text)
{
    QByteArray utf8;
    if (!toUtf8Strict(text, utf8))
        return QString();
    QByteArray bytes;
    bytes.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '%') {
            bytes.append(utf8[i]);
            continue;
        }
        // Both following characters must exist and be hex digits; a trailing "%4" or a "%zz" makes
        // the whole result null rather than partial.
        const int hi = i + 2 < utf8.size() ? hexDigit(uchar(utf8[i + 1])) : -1;
        const int lo = hi >= 0 ? hexDigit(uchar(utf8[i + 2])) : -1;
        if (lo < 0)
            return QString();
        bytes.append(char(hi * 16 + lo));
        i += 2;
    }
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString decoded = decoder(bytes);
    if (decoder.hasError())
        return QString();
    // The replacement runs after decoding, so an escaped "%2B" also turns into a space: "a%2Bb"
    // gives "a b".
    decoded.replace(u'+', u' ');
    return decoded;
}

QByteArray hexToBytes(const QString &text)
{
    QByteArray bytes;
    // Only whole pairs are read; an odd last character is dropped, so "ABC" gives the single byte
    // 0xAB.
    for (qsizetype i = 0; i + 2 <= text.size(); i += 2) {
        // A pair reads its leading hexadecimal digits: "1G" is 1, "G1" is 0.
        int value = 0;
        for (qsizetype k = i; k < i + 2; ++k) {
            const int digit = hexDigit(text.at(k).unicode());
            if (digit < 0)
                break;
            value = value * 16 + digit;
        }
        bytes.append(char(value & 0xff));
    }
    return bytes;
}

QByteArray escapeUrl(const QString &text)
{
    QByteArray out;
    appendEscaped(out, text, false);
    return out;
}

QByteArray escapeUrlValue(const QString &text)
{
    QByteArray out;
    // For example, "a=b&c" becomes "a%3Db%26c" here, while escapeUrl leaves it as "a=b&c".
    appendEscaped(out, text, true);
    return out;
}

} // namespace StringUtils
