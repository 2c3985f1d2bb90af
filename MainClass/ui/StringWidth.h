#pragma once
// The text measure of the string helpers; it needs the widgets' fonts, so it lives with the
// screens.
#include <QString>

namespace StringUtils {

// Width of the text in a label's default font.
qreal widthOfFont(const QString &text);

} // namespace StringUtils
