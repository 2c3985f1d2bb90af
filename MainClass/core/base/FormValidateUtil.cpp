/*
 * Holds one lazily built, whole-text-anchored expression per form field. Each public check, for
 * plain text or a QVariant, rejects empty or non-text input and then asks whether the entire text
 * matches.
 */
#include "core/base/FormValidateUtil.h"

#include <QRegularExpression>

namespace {

bool matchesWhole(const QString &text, const QRegularExpression &re)
{
    return !text.isEmpty() && re.match(text).hasMatch();
}

bool matchesWhole(const QVariant &value, const QRegularExpression &re)
{
    // JSON null arrives as std::nullptr_t, a missing value as an invalid QVariant.
    if (value.metaType().id() != QMetaType::QString)
        return false;
    return matchesWhole(value.toString(), re);
}

QRegularExpression whole(const QString &pattern)
{
    // anchoredPattern wraps the pattern so it must span the whole text, which is why the email and
    // card patterns without "^" still reject surrounding characters.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

const QRegularExpression &phoneRe()
{
    // Eleven digits starting with 1, for example "13800138000".
    static const QRegularExpression re = whole(QStringLiteral("^1[0-9]{10}$"));
    return re;
}

const QRegularExpression &passwordRe()
{
    // Between 8 and 16 characters, each a letter, digit, "_" or one of the listed symbols; a space
    // fails.
    static const QRegularExpression re =
        whole(QStringLiteral(R"(^[A-Za-z0-9_`~!@#$%^&*()+|\\=,./?><{}\[\]]{8,16}$)"));
    return re;
}

const QRegularExpression &accountRe()
{
    // Between 6 and 16 characters: letters, digits, "_", "." and CJK ideographs of that range.
    static const QRegularExpression re = whole(QStringLiteral(R"(^[A-Za-z0-9_.\x{4e00}-\x{9fa5}]{6,16}$)"));
    return re;
}

const QRegularExpression &emailRe()
{
    static const QRegularExpression re = whole(QStringLiteral(R"([A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4})"));
    return re;
}

const QRegularExpression &cardRe()
{
    // Exactly sixteen digits: 15 or 17 fail.
    static const QRegularExpression re = whole(QStringLiteral("[0-9]{16,16}$"));
    return re;
}

} // namespace

bool FormValidateUtil::isMobilePhoneVerify(const QVariant &value) { return matchesWhole(value, phoneRe()); }
bool FormValidateUtil::isMobilePhoneVerify(const QString &text) { return matchesWhole(text, phoneRe()); }
bool FormValidateUtil::isPasswordVerify(const QVariant &value) { return matchesWhole(value, passwordRe()); }
bool FormValidateUtil::isPasswordVerify(const QString &text) { return matchesWhole(text, passwordRe()); }
bool FormValidateUtil::isAccountVerify(const QVariant &value) { return matchesWhole(value, accountRe()); }
bool FormValidateUtil::isAccountVerify(const QString &text) { return matchesWhole(text, accountRe()); }
bool FormValidateUtil::isEmailVerify(const QVariant &value) { return matchesWhole(value, emailRe()); }
bool FormValidateUtil::isEmailVerify(const QString &text) { return matchesWhole(text, emailRe()); }
bool FormValidateUtil::isCardNumberVerify(const QVariant &value) { return matchesWhole(value, cardRe()); }
bool FormValidateUtil::isCardNumberVerify(const QString &text) { return matchesWhole(text, cardRe()); }
