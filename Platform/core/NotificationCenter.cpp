/*
 * Keeps a flat list of observer entries, each with an id, a weakly held observer, a name, a
 * handler and an optional weakly held sender. Posting calls the matching handlers synchronously,
 * in the order their entries were added. The first entry for an observer connects that observer's
 * destroyed signal once and keeps the connection in m_watch; when the observer dies, that
 * connection erases all of its entries. Removing by name disconnects the watch only when no entry
 * for the observer remains.
 */
#include "Platform/core/NotificationCenter.h"

#include <algorithm>

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(QObject *observer, const QString &name, Handler handler, QObject *sender)
{
    // A null observer or an empty handler is ignored, so every stored entry has both.
    if (!observer || !handler)
        return;
    // hasSender records that a sender was given. An entry whose sender was later destroyed (its
    // QPointer now null) then matches no post, rather than matching every post.
    m_entries.push_back({m_nextId++, observer, name, std::move(handler), sender, sender != nullptr});
    // Only the observer's first entry connects destroyed; its later entries share that connection.
    if (!m_watch.contains(observer)) {
        m_watch.insert(observer, connect(observer, &QObject::destroyed, this,
                                         [this, observer] { forget(observer); }));
    }
}

void NotificationCenter::forget(QObject *observer)
{
    // Also sweeps any entry whose observer pointer already reads null.
    std::erase_if(m_entries, [observer](const Entry &e) { return e.observer.isNull() || e.observer == observer; });
    // take removes the watch, so a later addObserver at the same address connects afresh. For an
    // unwatched observer it yields a default connection, which disconnect ignores.
    const auto connection = m_watch.take(observer);
    disconnect(connection);
}

void NotificationCenter::removeObserver(QObject *observer)
{
    forget(observer);
}

void NotificationCenter::removeObserver(QObject *observer, const QString &name)
{
    // Only this observer's entries of that name go; its other entries stay.
    std::erase_if(m_entries, [&](const Entry &e) { return e.observer == observer && e.name == name; });
    const bool stillObserving = std::any_of(m_entries.begin(), m_entries.end(),
                                            [observer](const Entry &e) { return e.observer == observer; });
    // The watch stays while any entry remains, so those entries are still erased when the observer
    // dies.
    if (!stillObserving)
        disconnect(m_watch.take(observer));
}

void NotificationCenter::postNotification(const QString &name, const QVariant &object, const QVariantMap &userInfo)
{
    const Notification notification{name, object, userInfo};
    // A payload that is not a QObject yields a null sender, which matches only entries registered
    // without a sender.
    QObject *sender = object.value<QObject *>();
    // Handlers may add or remove observers: walk a snapshot of ids and re-find each entry.
    std::vector<quint64> ids;
    for (const auto &e : m_entries) {
        if (e.name == name && !e.observer.isNull() && (!e.hasSender || (e.sender && e.sender == sender)))
            ids.push_back(e.id);
    }
    for (const quint64 id : ids) {
        // The code keeps ids rather than iterators, because an add or remove inside a handler can
        // shift or reallocate m_entries.
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry &e) { return e.id == id; });
        if (it == m_entries.end() || it->observer.isNull())
            continue;
        Handler handler = it->handler;  // the entry may go away inside the call
        handler(notification);
    }
}

void NotificationCenter::postNotification(const QString &name, QObject *sender)
{
    // Wraps the sender as the notification's object, so the main overload reads it back as the
    // sender.
    postNotification(name, QVariant::fromValue(sender));
}

int NotificationCenter::observerCount(const QString &name) const
{
    // Counts only live observers; an entry whose observer died but was not yet erased is left out.
    return int(std::count_if(m_entries.begin(), m_entries.end(),
                             [&](const Entry &e) { return e.name == name && !e.observer.isNull(); }));
}
