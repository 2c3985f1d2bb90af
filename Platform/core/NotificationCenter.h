#pragma once
// Named notifications with an optional sender object, delivered synchronously on the posting
// thread. An observer is forgotten when it is destroyed, so no callback reaches a dead object.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <vector>

struct Notification
{
    QString name;
    QVariant object;     // a QObject* for monitors, a dictionary for payloads, or invalid
    QVariantMap userInfo;
};

class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const Notification &)>;

    static NotificationCenter &defaultCenter();

    // Calls handler for every notification of that name; with a sender, only for that sender's.
    void addObserver(QObject *observer, const QString &name, Handler handler, QObject *sender = nullptr);
    void removeObserver(QObject *observer);
    void removeObserver(QObject *observer, const QString &name);

    void postNotification(const QString &name, const QVariant &object = {}, const QVariantMap &userInfo = {});
    void postNotification(const QString &name, QObject *sender);

    int observerCount(const QString &name) const;

private:
    struct Entry
    {
        quint64 id;
        QPointer<QObject> observer;
        QString name;
        Handler handler;
        QPointer<QObject> sender;
        bool hasSender;
    };
    std::vector<Entry> m_entries;
    quint64 m_nextId = 1;
    QHash<QObject *, QMetaObject::Connection> m_watch;

    void forget(QObject *observer);
};
