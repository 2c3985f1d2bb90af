#pragma once
// Opens an address outside the app, in the system's browser. Tests put an opener of their own in
// its place, so that no browser is started.
#include <QUrl>
#include <functional>

namespace SystemBrowser {

using Opener = std::function<bool(const QUrl &url)>;

// False when the address is not valid or nothing opened it.
bool openURL(const QUrl &url);
// Replaces the system's browser (an empty opener puts the system's back).
void setOpener(Opener opener);

} // namespace SystemBrowser
