/*
 * Sorts a scanned text into a card number, a web address, a Wi-Fi password or nothing. The
 * symbology name is tested first, then two anchored patterns, then the Wi-Fi text is split into
 * its parts.
 */
#include "core/account/ScannedCode.h"

#include <QRegularExpression>

ScannedCode ScannedCode::classify(const QString &text, const QString &typeName)
{
    ScannedCode code;
    code.text = text;
    // Checked before any pattern, so an EAN-13 code is a card number whatever its digits.
    if (typeName == QStringLiteral("EAN-13")) {
        code.kind = Kind::CardNumber;
        return code;
    }
    static const QRegularExpression web(QRegularExpression::anchoredPattern(QStringLiteral("http+:[^\\s]*")));
    static const QRegularExpression wifi(QRegularExpression::anchoredPattern(QStringLiteral("ssid+:[^\\s]*")));
    if (web.match(text).hasMatch()) {
        code.kind = Kind::WebAddress;
        return code;
    }
    if (!wifi.match(text).hasMatch())
        return code;
    const QStringList parts = text.split(u';');
    if (parts.size() < 2 || !parts.at(0).contains(u':') || !parts.at(1).contains(u':'))
        return code;
    code.kind = Kind::WifiPassword;
    // section keeps everything after the first colon: "ssid:home;pwd:a:b" gives "a:b".
    code.password = parts.at(1).section(u':', 1);
    return code;
}
