/*
 * Attaches kinetic scrolling to a scroll area's viewport and turns the scroller's state changes
 * into drag and deceleration signals. An event filter on the content widget detects taps and
 * press-and-hold. m_dragging and m_decelerating follow the scroller. A press without a drag sets
 * m_tapPossible, and a drag, a hold or the release clears it. The hold timer starts on that press;
 * a drag, the release or a move beyond kTapSlop stops it.
 */
#include "Platform/ui/ScrollGesture.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QScroller>
#include <QTimer>

// The area is the parent, so the gesture is deleted along with it.
ScrollGesture::ScrollGesture(QAbstractScrollArea *area, QWidget *content)
    : QObject(area), m_viewport(area->viewport()), m_content(content), m_holdTimer(new QTimer(this))
{
    m_holdTimer->setSingleShot(true);
    m_holdTimer->setInterval(kPressAndHoldMs);
    connect(m_holdTimer, &QTimer::timeout, this, &ScrollGesture::held);
    QScroller::grabGesture(m_viewport, QScroller::LeftMouseButtonGesture);
    connect(QScroller::scroller(m_viewport), &QScroller::stateChanged, this,
            [this](QScroller::State state) { stateChanged(state); });
    content->installEventFilter(this);
}

ScrollGesture::~ScrollGesture()
{
    // hasScroller is checked first, so the destructor does not create a scroller just to
    // disconnect.
    if (QScroller::hasScroller(m_viewport))
        QScroller::scroller(m_viewport)->disconnect(this);
}

void ScrollGesture::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    if (enabled) {
        QScroller::grabGesture(m_viewport, QScroller::LeftMouseButtonGesture);
    } else {
        // Any motion in progress is stopped before the gesture is released.
        QScroller::scroller(m_viewport)->stop();
        QScroller::ungrabGesture(m_viewport);
    }
}

void ScrollGesture::setViewportColor(QAbstractScrollArea *area, const QColor &color)
{
    QWidget *viewport = area->viewport();
    QPalette pal = viewport->palette();
    pal.setColor(QPalette::Base, color);
    pal.setColor(QPalette::Window, color);
    viewport->setPalette(pal);
    // A fully transparent colour leaves auto-fill off, so whatever is behind the viewport shows
    // through.
    viewport->setAutoFillBackground(color.alpha() > 0);
}

void ScrollGesture::stateChanged(int state)
{
    switch (QScroller::State(state)) {
    case QScroller::Pressed:
        emit pressed();
        break;
    case QScroller::Dragging:
        m_holdTimer->stop();
        m_dragging = true;
        m_decelerating = false;
        m_tapPossible = false;
        emit willBeginDragging();
        break;
    case QScroller::Scrolling:
        // Scrolling after Dragging means the finger lifted with speed: didEndDragging(true)
        // announces a deceleration.
        if (m_dragging) {
            m_dragging = false;
            m_decelerating = true;
            emit didEndDragging(true);
        }
        break;
    case QScroller::Inactive:
        // Inactive straight from Dragging means no deceleration followed. A stop after
        // decelerating ends it. Any other stop reports didEndScrolling.
        if (m_dragging) {
            m_dragging = false;
            emit didEndDragging(false);
        } else if (m_decelerating) {
            m_decelerating = false;
            emit didEndDecelerating();
        } else {
            emit didEndScrolling();
        }
        break;
    }
}

bool ScrollGesture::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint point = mouse->position().toPoint();
        // Only the left button counts; every other button passes through untouched.
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (event->type() == QEvent::MouseButtonPress) {
            // A press during a drag, such as catching a moving list, is no tap.
            m_tapPossible = !m_dragging;
            m_pressPoint = point;
            if (m_tapPossible)
                m_holdTimer->start();
        } else {
            m_holdTimer->stop();
            // The flag is cleared in every case. A tap needs a Manhattan move of at most kTapSlop:
            // a press at (10,10) and release at (13,14) move 7.
            if (std::exchange(m_tapPossible, false) && (point - m_pressPoint).manhattanLength() <= kTapSlop)
                emit tapped(point);
        }
    }
    // Moving too far cancels only the hold; the release rejects the tap with the same distance
    // check.
    if (watched == m_content && event->type() == QEvent::MouseMove && m_holdTimer->isActive()) {
        const QPoint point = static_cast<QMouseEvent *>(event)->position().toPoint();
        if ((point - m_pressPoint).manhattanLength() > kTapSlop)
            m_holdTimer->stop();
    }
    // The content still receives every event.
    return false;
}

void ScrollGesture::held()
{
    if (m_dragging || !m_tapPossible)
        return;
    // After a hold, the release emits no tap.
    m_tapPossible = false;
    // The hold is no drag: a move after it does not scroll the area.
    if (QScroller::hasScroller(m_viewport))
        QScroller::scroller(m_viewport)->stop();
    emit pressedAndHeld(m_pressPoint);
}
