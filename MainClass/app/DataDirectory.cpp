/*
 * Points the app's file storage at one directory: makes its Documents, Library/Caches and
 * Library/Preferences folders, then sends the file manager, the image cache and the user defaults
 * file there.
 */
#include "app/DataDirectory.h"

#include "base/CommandFileManager.h"
#include "platform/ImageLoader.h"
#include "platform/UserDefaults.h"

#include <QDir>

void DataDirectory::use(const QString &dir)
{
    const QDir data(dir);
    data.mkpath(QStringLiteral("Documents"));
    data.mkpath(QStringLiteral("Library/Caches"));
    data.mkpath(QStringLiteral("Library/Preferences"));
    CommandFileManager::setHomeDirectory(dir);
    ImageLoader::shared().setCacheDirectory(data.filePath(QStringLiteral("Library/Caches/images")));
    UserDefaults::standardUserDefaults().setStorageFile(data.filePath(QStringLiteral("Library/Preferences/defaults.json")));
}
