#pragma once
// A delegate or data source that is not owned. When the object behind the interface is a QObject
// it is watched, so a destroyed one reads as unset and is never called; an interface that is not
// a QObject must be cleared by its owner before it goes.
#include <QObject>
#include <QPointer>

template <typename T>
class WeakInterface
{
public:
    WeakInterface() = default;

    void set(T *target)
    {
        m_target = target;
        m_object = target ? dynamic_cast<QObject *>(target) : nullptr;
        m_isObject = m_object != nullptr;
    }

    T *get() const
    {
        if (!m_target || (m_isObject && !m_object))
            return nullptr;
        return m_target;
    }

    // A QObject was set and has been destroyed since (an unset interface is not expired).
    bool expired() const { return m_isObject && !m_object; }

    explicit operator bool() const { return get() != nullptr; }
    T *operator->() const { return get(); }

private:
    T *m_target = nullptr;
    QPointer<QObject> m_object;
    bool m_isObject = false;
};
