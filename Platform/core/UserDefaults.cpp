#include "Platform/core/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// Writes a file whole, then puts it in place; the wait for the disk happens on a thread of its
// own, so the event loop never stalls on it. One write at a time, in the order asked; a write
// asked while another runs replaces any that still waits, since only the newest content counts.
class BackgroundWriter
{
public:
    ~BackgroundWriter() { wait(); }

    void post(const QString &path, QByteArray content)
    {
        std::unique_lock lock(m_mutex);
        m_next = Job{path, std::move(content)};
        if (m_running)
            return;
        if (m_thread.joinable())
            m_thread.join();  // ended already: it said so before it let go of the lock
        m_running = true;
        m_thread = std::thread([this] { run(); });
    }

    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return !m_running; });
        if (m_thread.joinable())
            m_thread.join();
    }

    static bool write(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // The preferences hold the account name: readable by their owner only.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(content);
        return file.commit();
    }

private:
    struct Job
    {
        QString path;
        QByteArray content;
    };

    void run()
    {
        for (;;) {
            std::unique_lock lock(m_mutex);
            if (!m_next) {
                m_running = false;
                m_idle.notify_all();
                return;
            }
            const Job job = std::move(*m_next);
            m_next.reset();
            lock.unlock();
            write(job.path, job.content);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::optional<Job> m_next;
    bool m_running = false;
    std::thread m_thread;
};

BackgroundWriter &writer()
{
    static BackgroundWriter w;
    return w;
}

QByteArray fileContent(const QJsonObject &values)
{
    return QJsonDocument(values).toJson(QJsonDocument::Indented);
}

} // namespace

UserDefaults &UserDefaults::standardUserDefaults()
{
    // The writer is made first so that it outlives the preferences, whose end still writes.
    writer();
    static UserDefaults defaults;
    return defaults;
}

UserDefaults::~UserDefaults()
{
    if (m_writePending)
        synchronize();
    else
        writer().wait();
}

void UserDefaults::setStorageFile(const QString &path)
{
    if (m_writePending)
        synchronize();
    else
        writer().wait();  // the file read below may be the one being written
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
        if (!m_writePending)
            return;
        m_writePending = false;
        if (!m_path.isEmpty())
            writer().post(m_path, fileContent(m_values));
    }, Qt::QueuedConnection);
}

bool UserDefaults::synchronize()
{
    m_writePending = false;
    // A write still under way would otherwise land after this one.
    writer().wait();
    if (m_path.isEmpty())
        return true;
    return BackgroundWriter::write(m_path, fileContent(m_values));
}

void UserDefaults::clear()
{
    m_values = {};
    synchronize();
}
