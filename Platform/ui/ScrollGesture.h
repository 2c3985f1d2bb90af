#pragma once
// The drag gesture of a scroll area, read from its QScroller, and the tap test on its content.
// TableView and PagingScrollView each own one and add only their own extras.
//
// Signals, in the order a swipe produces them:
//   pressed, willBeginDragging, didEndDragging(willDecelerate), [didEndDecelerating]
// didEndScrolling ends a scroll that no drag started (QScroller::scrollTo). tapped: the left
// button went down and up on the content, at most 10 points apart, with no drag under way or
// begun in between (children that take the click, buttons, keep it). pressedAndHeld: the left
// button stayed down on the content for half a second without a drag; the press then is no tap
// any more, and the area does not scroll with it.
#include <QObject>
#include <QPoint>
#include <QPointer>

class QAbstractScrollArea;
class QColor;
class QTimer;
class QWidget;

class ScrollGesture : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTapSlop = 10;
    static constexpr int kPressAndHoldMs = 500;

    // Grabs the kinetic drag on the area's viewport and watches taps on content.
    ScrollGesture(QAbstractScrollArea *area, QWidget *content);
    ~ScrollGesture() override;

    // Off: dragging does nothing (a running scroll stops).
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }

    // The area's background: the colour, or nothing painted when it is transparent.
    static void setViewportColor(QAbstractScrollArea *area, const QColor &color);

    // Where the tap being watched began, in content coordinates.
    QPoint pressPoint() const { return m_pressPoint; }
    // The press under way no longer counts as a tap (the content changed under it).
    void cancelTap() { m_tapPossible = false; }

signals:
    void pressed();
    void willBeginDragging();
    void didEndDragging(bool willDecelerate);
    void didEndDecelerating();
    void didEndScrolling();
    void tapped(const QPoint &contentPoint);
    void pressedAndHeld(const QPoint &contentPoint);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stateChanged(int state);
    void held();

    QWidget *m_viewport;
    QPointer<QWidget> m_content;
    bool m_enabled = true;
    bool m_dragging = false;
    bool m_decelerating = false;
    bool m_tapPossible = false;
    QPoint m_pressPoint;
    QTimer *m_holdTimer;
};
