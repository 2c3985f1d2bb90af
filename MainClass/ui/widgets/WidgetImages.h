#pragma once
// Pictures of the paging views: bundled images by name and picture addresses from server text.
#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace WidgetImages {

// A bundled picture by its name ("640900.png"; a name without an extension is the .png).
// Null when there is no such picture.
QPixmap imageNamed(const QString &name);

// A bundled picture as PNG bytes (what a share carries); empty when there is no such picture.
QByteArray pngNamed(const QString &name);

// Starts decoding bundled pictures on a worker thread (the large placeholders the first screens
// show), so that imageNamed finds them decoded instead of decoding them on the main thread.
void preload(const QStringList &names);

// The address of a picture from the server's text: white space trimmed at both ends, then
// percent-escaped as UTF-8 like CommandController::stringContent_ZH_To_URL (Chinese, blanks and
// other characters a URL cannot hold become escapes; the URL's own delimiters stay). Empty for a
// blank text.
QUrl urlFromText(const QString &text);

} // namespace WidgetImages
