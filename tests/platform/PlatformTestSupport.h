#pragma once
// Drags for widgets under QScroller: MouseMove events must carry the left button.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace PlatformTest {

inline void sendMouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Presses at from, moves to `to` in steps over about stepMs * steps milliseconds, releases there.
inline void drag(QWidget *w, QPoint from, QPoint to, int steps = 10, int stepMs = 20)
{
    sendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i) {
        QTest::qWait(stepMs);
        sendMouse(w, QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton, Qt::LeftButton);
    }
    sendMouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

} // namespace PlatformTest
