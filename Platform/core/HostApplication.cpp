/*
 * Keeps the installed settings function and URL handler in function-local statics. Until they are
 * installed, setting() returns an empty string and openURL() returns false.
 */
#include "Platform/core/HostApplication.h"

namespace {

HostApplication::Settings &settingsHook()
{
    static HostApplication::Settings hook;
    return hook;
}

HostApplication::URLHandler &urlHook()
{
    static HostApplication::URLHandler hook;
    return hook;
}

} // namespace

void HostApplication::installSettings(Settings settings)
{
    // Installing an empty function clears the hook again.
    settingsHook() = std::move(settings);
}

QString HostApplication::setting(const QString &name)
{
    return settingsHook() ? settingsHook()(name) : QString();
}

void HostApplication::installURLHandler(URLHandler handler)
{
    urlHook() = std::move(handler);
}

bool HostApplication::openURL(const QUrl &url, const QString &sourceApplication)
{
    // A copy: the handler may install another one while it runs.
    const URLHandler handler = urlHook();
    return handler && handler(url, sourceApplication);
}
