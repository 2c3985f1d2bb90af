#pragma once
// Swipes and screenshots for the paging views' tests.
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace WidgetTest {

// Under QScroller a drag's moves must carry the left button.
inline void swipe(QWidget *w, QPoint from, QPoint to)
{
    const auto send = [w](QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 8; ++i) {
        QTest::qWait(20);
        send(QEvent::MouseMove, from + (to - from) * i / 8, Qt::NoButton, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// A picture of the widget for a person to look at (not compared).
inline void saveArtifact(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("CORVINA_TEST_ARTIFACTS");
    if (!dir.isEmpty() && QDir().mkpath(dir))
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace WidgetTest
