#pragma once
// Turns kinetic dragging of a scroll area's viewport on or off.
#include <QScroller>
#include <QWidget>

inline void setScrollGestureEnabled(QWidget *viewport, bool enabled)
{
    if (enabled) {
        QScroller::grabGesture(viewport, QScroller::LeftMouseButtonGesture);
    } else {
        QScroller::scroller(viewport)->stop();
        QScroller::ungrabGesture(viewport);
    }
}
