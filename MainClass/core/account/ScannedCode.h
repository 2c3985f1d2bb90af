#pragma once
// What a code scanned on the registration and binding forms means: an EAN-13 bar code is a smart
// card's number; a text of the form "http:..." is a web address; one of the form
// "ssid:<network>;<key>:<password>" carries a Wi-Fi password. Anything else, and a Wi-Fi text
// whose two parts are not both "name:value", is ignored.
#include <QString>

struct ScannedCode
{
    enum class Kind { CardNumber, WebAddress, WifiPassword, Ignored };
    Kind kind = Kind::Ignored;
    QString text;       // the scanned text
    QString password;   // the Wi-Fi password: everything after the first ":" of the second part

    static ScannedCode classify(const QString &text, const QString &typeName);
};
