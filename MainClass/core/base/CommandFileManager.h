#pragma once

#include <QString>
#include <QStringList>

// Paths of the app's data directory (Documents, Library, Caches) and of the installed program.
class CommandFileManager
{
public:
    static CommandFileManager *sharedFileManager();

    // Root of Documents/ and Library/; the app sets it at start from its data directory.
    // Defaults to the platform's app data location.
    static void setHomeDirectory(const QString &dir);
    static QString homeDirectory();

    // The three data folders end with "/" and exist once asked for.
    QString getCachePath() const;
    QString getDocumentPath() const;
    QString getLibPath() const;
    QString getTempPath() const;
    QString getBundlePath() const;
    QString getDocumentPathOrBundle(bool bundle) const;
    QString getCustomIndexBundle(int index) const;

    // Paths relative to `dir` of every entry below it, at any depth, whose extension is exactly `ext`.
    QStringList getCountFileOfType(const QString &ext, const QString &dir) const;
    // `dir` immediately followed by each relative path below it; only those with extension `ext`
    // when `isType` is set.
    QStringList getFilesPathCountOfType(const QString &ext, const QString &dir, bool isType) const;

private:
    CommandFileManager() = default;
};
