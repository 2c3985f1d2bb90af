/*
 * Answers paths under a mutex-guarded home root, and creates the Documents, Library and Caches
 * folders each time one is asked for. It also lists every entry below a directory, recursively and
 * sorted, optionally filtered by exact extension.
 */
#include "core/base/CommandFileManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QMutex>
#include <QStandardPaths>

namespace {

QMutex homeMutex;
// Empty means unset; homeDirectory() fills it from the platform location on first use.
QString homeDir;

QString ensured(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

// Extension as the file name shows it: text after the last dot; none for ".name" or "name.".
QString extensionOf(const QString &path)
{
    const QString name = path.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // For example, "a.tar.gz" gives "gz", so asking for "tar.gz" never matches.
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

QStringList entriesBelow(const QString &dir)
{
    QStringList result;
    if (dir.isEmpty())
        return result;
    const QDir base(dir);
    // Directories, hidden and system entries are listed too, so a folder named "x.png" matches
    // extension "png".
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        result.append(base.relativeFilePath(it.next()));
    // Sorting makes the order independent of the file system's listing order.
    result.sort();
    return result;
}

} // namespace

CommandFileManager *CommandFileManager::sharedFileManager()
{
    static CommandFileManager instance;
    return &instance;
}

void CommandFileManager::setHomeDirectory(const QString &dir)
{
    QMutexLocker lock(&homeMutex);
    // cleanPath drops a trailing slash, so "/data/" plus "/Documents/" gives "/data/Documents/"
    // with no double slash.
    homeDir = dir.isEmpty() ? QString() : QDir::cleanPath(dir);
}

QString CommandFileManager::homeDirectory()
{
    QMutexLocker lock(&homeMutex);
    if (homeDir.isEmpty())
        homeDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return homeDir;
}

QString CommandFileManager::getCachePath() const
{
    return ensured(homeDirectory() + QStringLiteral("/Library/Caches/"));
}

QString CommandFileManager::getDocumentPath() const
{
    return ensured(homeDirectory() + QStringLiteral("/Documents/"));
}

QString CommandFileManager::getLibPath() const
{
    return ensured(homeDirectory() + QStringLiteral("/Library/"));
}

QString CommandFileManager::getTempPath() const
{
    return QDir::tempPath();
}

QString CommandFileManager::getBundlePath() const
{
    return QCoreApplication::applicationDirPath() + u'/';
}

QString CommandFileManager::getDocumentPathOrBundle(bool bundle) const
{
    return bundle ? getBundlePath() : getDocumentPath();
}

QString CommandFileManager::getCustomIndexBundle(int index) const
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/%1.bundle/").arg(index);
}

QStringList CommandFileManager::getCountFileOfType(const QString &ext, const QString &dir) const
{
    QStringList result;
    for (const QString &path : entriesBelow(dir)) {
        if (extensionOf(path) == ext)
            result.append(path);
    }
    return result;
}

QStringList CommandFileManager::getFilesPathCountOfType(const QString &ext, const QString &dir, bool isType) const
{
    QStringList result;
    for (const QString &path : entriesBelow(dir)) {
        // With isType false, every entry is returned, directories included.
        if (!isType || extensionOf(path) == ext)
            result.append(dir + path);
    }
    return result;
}
