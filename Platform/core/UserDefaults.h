#pragma once
// The app's preferences: a JSON file written atomically. The changes made in one turn of the
// event loop are written together once it ends, on a thread of their own (synchronize() writes at
// once, after any such write; so does the end of the process); setting a value a key already
// holds writes nothing. A missing key reads as an invalid QVariant, an empty text as an empty
// QString; booleans and texts stay apart.
#include <QJsonObject>
#include <QString>
#include <QVariant>

class UserDefaults
{
public:
    static UserDefaults &standardUserDefaults();

    // Where the preferences live; read at once. An empty path keeps them in memory only.
    void setStorageFile(const QString &path);
    QString storageFile() const { return m_path; }

    bool contains(const QString &key) const { return m_values.contains(key); }
    QVariant objectForKey(const QString &key) const;
    QString stringForKey(const QString &key) const;  // null QString when missing
    bool boolForKey(const QString &key) const;

    void setObject(const QVariant &value, const QString &key);
    void setBool(bool value, const QString &key);
    void removeObjectForKey(const QString &key);
    bool synchronize();
    void clear();  // tests

    ~UserDefaults();

private:
    UserDefaults() = default;
    void put(const QString &key, const QJsonValue &value);
    void changed();

    QString m_path;
    QJsonObject m_values;
    bool m_writePending = false;
};
