#include "Platform/core/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

UserDefaults &UserDefaults::standardUserDefaults()
{
    static UserDefaults defaults;
    return defaults;
}

UserDefaults::~UserDefaults()
{
    if (m_writePending)
        synchronize();
}

void UserDefaults::setStorageFile(const QString &path)
{
    if (m_writePending)
        synchronize();
    m_path = path;
    m_values = {};
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
        if (doc.isObject())
            m_values = doc.object();
    }
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    const auto it = m_values.constFind(key);
    return it == m_values.constEnd() ? QVariant() : it->toVariant();
}

QString UserDefaults::stringForKey(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return QString();
    if (it->isString())
        return it->toString();
    if (it->isBool())
        return it->toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (it->isDouble())
        return QString::number(it->toDouble());
    return QString();
}

bool UserDefaults::boolForKey(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return false;
    if (it->isBool())
        return it->toBool();
    if (it->isDouble())
        return it->toDouble() != 0;
    if (it->isString()) {
        const QString t = it->toString().trimmed();
        return !t.isEmpty() && (t[0] == u'Y' || t[0] == u'y' || t[0] == u'T' || t[0] == u't' || (t[0] >= u'1' && t[0] <= u'9'));
    }
    return false;
}

void UserDefaults::setObject(const QVariant &value, const QString &key)
{
    if (!value.isValid()) {
        removeObjectForKey(key);
        return;
    }
    put(key, QJsonValue::fromVariant(value));
}

void UserDefaults::setBool(bool value, const QString &key)
{
    put(key, value);
}

void UserDefaults::removeObjectForKey(const QString &key)
{
    if (!m_values.contains(key))
        return;
    m_values.remove(key);
    changed();
}

void UserDefaults::put(const QString &key, const QJsonValue &value)
{
    const auto it = m_values.constFind(key);
    if (it != m_values.constEnd() && *it == value)
        return;
    m_values.insert(key, value);
    changed();
}

void UserDefaults::changed()
{
    if (m_path.isEmpty() || m_writePending)
        return;
    // The changes of one turn of the event loop go to the file in one write.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        synchronize();
        return;
    }
    m_writePending = true;
    QMetaObject::invokeMethod(app, [this] {
        if (m_writePending)
            synchronize();
    }, Qt::QueuedConnection);
}

bool UserDefaults::synchronize()
{
    m_writePending = false;
    if (m_path.isEmpty())
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The preferences hold the account name: readable by their owner only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(m_values).toJson(QJsonDocument::Indented));
    return file.commit();
}

void UserDefaults::clear()
{
    m_values = {};
    synchronize();
}
