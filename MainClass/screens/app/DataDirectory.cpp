/*
 * Points the app's storage at one directory. It creates the folder tree, limits each folder to its
 * owner, and tells the file manager, the image cache and the user defaults where to keep their
 * files.
 */
#include "screens/app/DataDirectory.h"

#include "core/base/CommandFileManager.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/core/UserDefaults.h"

#include <QDir>
#include <QFile>

void DataDirectory::use(const QString &dir)
{
    const QDir data(dir);
    // The folders of the app's own files are its user's alone.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // mkpath keeps existing folders and creates missing parents. The owner-only permissions are
    // set again on every call.
    for (const QString &folder : {QStringLiteral("Documents"), QStringLiteral("Library"), QStringLiteral("Library/Caches"),
                                  QStringLiteral("Library/Caches/images"), QStringLiteral("Library/Preferences")}) {
        data.mkpath(folder);
        QFile::setPermissions(data.filePath(folder), ownerOnly);
    }
    CommandFileManager::setHomeDirectory(dir);
    ImageLoader::shared().setCacheDirectory(data.filePath(QStringLiteral("Library/Caches/images")));
    // The image cache and defaults file are set last, after their folders exist.
    UserDefaults::standardUserDefaults().setStorageFile(data.filePath(QStringLiteral("Library/Preferences/defaults.json")));
}
