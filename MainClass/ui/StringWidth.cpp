/*
 * Measures text width with the application's font for QLabel widgets.
 */
#include "ui/StringWidth.h"

#include <QApplication>
#include <QFontMetricsF>

qreal StringUtils::widthOfFont(const QString &text)
{
    return QFontMetricsF(QApplication::font("QLabel")).horizontalAdvance(text);
}
