#pragma once
// What the stand-ins of outside services need of the application that hosts them, installed by
// the application when it starts: its settings by name, and its URL callback, through which an
// outside application "returns" to this one. Until installed, settings read empty and a URL
// goes nowhere.
#include <QString>
#include <QUrl>
#include <functional>

namespace HostApplication {

using Settings = std::function<QString(const QString &name)>;
using URLHandler = std::function<bool(const QUrl &url, const QString &sourceApplication)>;

void installSettings(Settings settings);
QString setting(const QString &name);

void installURLHandler(URLHandler handler);
// Hands the URL to the application's callback, as the system does when another app returns;
// false when no handler is installed or none took it.
bool openURL(const QUrl &url, const QString &sourceApplication = {});

} // namespace HostApplication
