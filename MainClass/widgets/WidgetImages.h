#pragma once
// Pictures of the paging views: bundled images by name and picture addresses from server text.
#include <QPixmap>
#include <QString>
#include <QUrl>

namespace WidgetImages {

// A bundled picture by its name ("640900.png"; a name without an extension is the .png).
// Null when there is no such picture.
QPixmap imageNamed(const QString &name);

// The address of a picture from the server's text: white space trimmed at both ends, then
// percent-escaped as UTF-8 like CommandController::stringContent_ZH_To_URL (Chinese, blanks and
// other characters a URL cannot hold become escapes; the URL's own delimiters stay). Empty for a
// blank text.
QUrl urlFromText(const QString &text);

} // namespace WidgetImages
