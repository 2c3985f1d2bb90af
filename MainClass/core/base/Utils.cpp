/*
 * Reads hex colour text into QColor for two callers that differ in prefixes and fallback, and
 * wraps a few platform facts (UUID, time stamp, version, identifier, language) in Utils statics.
 * Both colour readers trim and upper-case the text, strip their prefixes, then share readRgb,
 * which reads three two-character pairs through leadingHexValue.
 */
#include "core/base/Utils.h"

#include "core/base/Logging.h"
#include "core/base/Clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QLocale>
#include <QStringList>
#include <QUuid>

#include <algorithm>

namespace {

// Value of the leading hexadecimal digits of a two-character pair; 0 when it starts with none.
int leadingHexValue(QStringView pair)
{
    int value = 0;
    // Stops at the first non-hex character, so "5G" gives 5 and "G5" gives 0; a pair never makes
    // the colour fail.
    for (QChar c : pair) {
        const char16_t u = c.unicode();
        int digit;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else
            break;
        value = value * 16 + digit;
    }
    return value;
}

// Shared tail of both colour rules: `body` must be exactly six characters.
bool readRgb(QStringView body, int &r, int &g, int &b)
{
    if (body.size() != 6)
        return false;
    r = leadingHexValue(body.mid(0, 2));
    g = leadingHexValue(body.mid(2, 2));
    b = leadingHexValue(body.mid(4, 2));
    return true;
}

} // namespace

QColor Utils::colorWithHexString(const QString &hex)
{
    QString text = hex.trimmed().toUpper();
    // The length test runs before the "#" strip: "#FF8000" strips to six and reads 255, 128, 0,
    // while "FF8000AA" stays eight long and gives white.
    if (text.size() < 6)
        return QColor(Qt::white);
    if (text.startsWith(u'#'))
        text.remove(0, 1);
    int r, g, b;
    if (!readRgb(text, r, g, b))
        return QColor(Qt::white);
    return QColor(r, g, b);
}

QColor HexColor::colorWithHexString(const QString &hex, qreal alpha)
{
    QString text = hex.trimmed().toUpper();
    if (text.size() < 6)
        return QColor(Qt::transparent);
    // "0XFF8000" loses the prefix to leave six characters; "0X#FF8000" loses both prefixes.
    if (text.startsWith(u"0X"))
        text.remove(0, 2);
    if (text.startsWith(u'#'))
        text.remove(0, 1);
    int r, g, b;
    if (!readRgb(text, r, g, b))
        return QColor(Qt::transparent);
    QColor color(r, g, b);
    // The alpha is clamped, so 1.5 gives an opaque colour and -1 a transparent one.
    color.setAlphaF(float(qBound<qreal>(0.0, alpha, 1.0)));
    return color;
}

QString Utils::uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString Utils::timeStamp()
{
    // A fixed locale keeps the output of the pattern the same whatever the user's system locale
    // is.
    return QLocale(QStringLiteral("zh_CN")).toString(Clock::now(), QStringLiteral("yyyyMMddHHmmss"));
}

qint64 Utils::currentTimeMillis()
{
    return QDateTime::currentMSecsSinceEpoch();
}

double Utils::currentTimeSeconds()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

QString Utils::appVersion()
{
    // There is a single version number here, so the "short rv:build" form never arises.
    const QString version = QCoreApplication::applicationVersion();
    // An unset application version falls back to the version compiled into the build.
    return version.isEmpty() ? QStringLiteral(CORVINA_VERSION) : version;
}

QString Utils::bundleIdentifier()
{
    // Reverse-domain form, as the platforms that have one spell it.
    QStringList parts = QCoreApplication::organizationDomain().split(u'.', Qt::SkipEmptyParts);
    // Domain "example.com" with application name "App" becomes "com.example.App"; an empty domain
    // leaves just the name.
    std::reverse(parts.begin(), parts.end());
    parts.append(QCoreApplication::applicationName());
    return parts.join(u'.');
}

QString Utils::getPreferredLanguage()
{
    const QStringList languages = QLocale::system().uiLanguages();
    // value(0) answers an empty string when the system lists no language.
    const QString language = languages.value(0);
    qCDebug(lcBase).noquote() << QStringLiteral("Preferred Language:%1").arg(language);
    return language;
}

QImage Utils::imageWithColor(const QColor &color)
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}
