#pragma once
// Gestures and screenshots for tests of real widgets.
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace WidgetTest {

inline void sendMouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Presses at from, moves to `to` in steps over about stepMs * steps milliseconds, releases there.
// Under QScroller a drag's moves must carry the left button (QTest::mouseMove carries none).
inline void drag(QWidget *w, QPoint from, QPoint to, int steps = 10, int stepMs = 20)
{
    sendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i) {
        QTest::qWait(stepMs);
        sendMouse(w, QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton, Qt::LeftButton);
    }
    sendMouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// A picture of what the widget shows, <name>.png under CORVINA_TEST_ARTIFACTS, for a person to
// look at (never compared).
inline void saveScreenshot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("CORVINA_TEST_ARTIFACTS");
    if (folder.isEmpty() || !widget || !QDir().mkpath(folder))
        return;
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace WidgetTest
