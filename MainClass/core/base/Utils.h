#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// Shared helpers of the screens; class members only, never instantiated.
class Utils
{
public:
    Utils() = delete;

    // Theme colour from "#rrggbb" / "rrggbb" (trimmed, any case). White when the text is not
    // exactly six characters after one optional leading "#".
    static QColor colorWithHexString(const QString &hex);

    static QString uuid();
    // Local time (the Clock's) as "yyyyMMddHHmmss".
    static QString timeStamp();
    // Since 1970 by the wall clock, not the Clock; nothing calls these two.
    static qint64 currentTimeMillis();
    static double currentTimeSeconds();
    static QString appVersion();
    static QString bundleIdentifier();
    static QString getPreferredLanguage();

    // A 1x1 image filled with the colour.
    static QImage imageWithColor(const QColor &color);
};

// The wider twin of Utils::colorWithHexString: also takes a "0x" prefix, applies the given alpha
// and answers a fully transparent colour instead of white when the text is not a colour.
class HexColor
{
public:
    HexColor() = delete;
    static QColor colorWithHexString(const QString &hex, qreal alpha = 1.0);
};
