#pragma once

#include <QString>
#include <QVariant>

// Input checks of the account forms. Each answers false for a missing value (invalid QVariant),
// for JSON null, for anything that is not text and for the empty text; otherwise whether the
// whole text matches.
class FormValidateUtil
{
public:
    FormValidateUtil() = delete;

    static bool isMobilePhoneVerify(const QVariant &value);
    static bool isMobilePhoneVerify(const QString &text);
    static bool isPasswordVerify(const QVariant &value);
    static bool isPasswordVerify(const QString &text);
    static bool isAccountVerify(const QVariant &value);
    static bool isAccountVerify(const QString &text);
    static bool isEmailVerify(const QVariant &value);
    static bool isEmailVerify(const QString &text);
    static bool isCardNumberVerify(const QVariant &value);
    static bool isCardNumberVerify(const QString &text);
};
