/*
 * Opens a URL through the installed opener when one is set, or else through QDesktopServices.
 */
#include "Platform/ui/SystemBrowser.h"

#include <QDesktopServices>

namespace {

SystemBrowser::Opener &opener()
{
    // Empty until setOpener is called.
    static SystemBrowser::Opener installed;
    return installed;
}

} // namespace

bool SystemBrowser::openURL(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

void SystemBrowser::setOpener(Opener replacement)
{
    opener() = std::move(replacement);
}
