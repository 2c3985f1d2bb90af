/*
 * Wraps a QScrollArea whose viewport is driven by a QScroller. Touch arrives through a
 * ScrollGesture, and the constructor turns its signals into this view's drag, deceleration,
 * end-of-animation and tap signals. Offsets are held by the two hidden scroll bars, so every move
 * ends in valueChanged and didScroll. Paging is QScroller snapping, set up again by
 * applyScrollerSettings after each change of size, page width, paging or bounce; limitToNextPage
 * then cuts a fling down to one page.
 */
#include "Platform/ui/PagingScrollView.h"

#include "Platform/ui/Animations.h"
#include "Platform/ui/ScrollGesture.h"

#include <QScopedValueRollback>
#include <QScrollBar>
#include <QScrollPrepareEvent>
#include <QScroller>
#include <QTimer>
#include <algorithm>

PagingScrollView::PagingScrollView(QWidget *parent) : QScrollArea(parent), m_content(new QWidget)
{
    setObjectName(QStringLiteral("PagingScrollView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content keeps the size setContentSize gives it instead of following the viewport, so it
    // can be wider than the view and be paged through.
    setWidgetResizable(false);
    m_content->setObjectName(QStringLiteral("pagingContent"));
    setWidget(m_content);
    m_content->setAutoFillBackground(false);
    m_content->resize(0, 0);
    setBackgroundColor(Qt::transparent);

    m_gesture = new ScrollGesture(this, m_content);
    // A finger on the view ends a programmatic scroll without its callback.
    connect(m_gesture, &ScrollGesture::pressed, this, [this] { m_animating = false; });
    connect(m_gesture, &ScrollGesture::willBeginDragging, this, [this] {
        // Remembered so limitToNextPage can keep the fling within one page of where this drag
        // began.
        m_dragStartPage = currentPage();
        emit willBeginDragging();
    });
    connect(m_gesture, &ScrollGesture::didEndDragging, this, [this](bool willDecelerate) {
        // Only a release that keeps moving has a fling target to trim; a drag that stops under the
        // finger is left to snapping.
        if (willDecelerate)
            limitToNextPage();
        emit didEndDragging(willDecelerate);
    });
    connect(m_gesture, &ScrollGesture::didEndDecelerating, this, &PagingScrollView::didEndDecelerating);
    connect(m_gesture, &ScrollGesture::didEndScrolling, this, [this] {
        // exchange clears the flag as it reads it, so one animated setContentOffset gives one
        // didEndScrollingAnimation, and scrolls the view did not start give none.
        if (std::exchange(m_animating, false))
            emit didEndScrollingAnimation();
    });
    connect(m_gesture, &ScrollGesture::tapped, this, &PagingScrollView::tapped);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &PagingScrollView::valueChanged);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &PagingScrollView::valueChanged);
    applyScrollerSettings();
}

PagingScrollView::~PagingScrollView() = default;

void PagingScrollView::setContentSize(const QSize &size)
{
    m_contentSize = size;
    m_content->resize(size);
    applyScrollerSettings();
}

QPoint PagingScrollView::contentOffset() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void PagingScrollView::setContentOffset(const QPoint &offset, bool animated)
{
    // Clamped to the scrollable range: with content 1000×400 in a 300×400 viewport, (-50, 900)
    // becomes (0, 0) and (850, 0) becomes (700, 0).
    const QPoint target(std::clamp(offset.x(), 0, qMax(0, m_contentSize.width() - viewport()->width())),
                        std::clamp(offset.y(), 0, qMax(0, m_contentSize.height() - viewport()->height())));
    QScroller *scroller = QScroller::scroller(viewport());
    if (!animated) {
        m_animating = false;
        if (scroller->state() != QScroller::Inactive)
            scroller->stop();
        horizontalScrollBar()->setValue(target.x());
        verticalScrollBar()->setValue(target.y());
        return;
    }
    // An animated call with nowhere to go leaves m_animating alone and emits no
    // didEndScrollingAnimation.
    if (target == contentOffset())
        return;
    m_animating = true;
    if (Animations::enabled()) {
        // Raised only for the scrollTo call, so the inner-pager check in event does not turn away
        // a scroll the view starts itself.
        const QScopedValueRollback<bool> ownScroll(m_ownScroll, true);
        scroller->scrollTo(QPointF(target), Animations::kTransitionMs);
        return;
    }
    // Animations off: jump, and end the "animation" on the next turn of the event loop.
    horizontalScrollBar()->setValue(target.x());
    verticalScrollBar()->setValue(target.y());
    // Deferred so the signal comes after the caller returns, as after a real animation; nothing is
    // emitted if a press or a jump cleared the flag meanwhile.
    QTimer::singleShot(0, this, [this] {
        if (std::exchange(m_animating, false))
            emit didEndScrollingAnimation();
    });
}

void PagingScrollView::setBackgroundColor(const QColor &color)
{
    ScrollGesture::setViewportColor(this, color);
}

void PagingScrollView::setPagingEnabled(bool enabled)
{
    m_pagingEnabled = enabled;
    applyScrollerSettings();
}

int PagingScrollView::pageWidth() const
{
    return m_pageWidth > 0 ? m_pageWidth : viewport()->width();
}

void PagingScrollView::setPageWidth(int width)
{
    m_pageWidth = qMax(0, width);
    applyScrollerSettings();
}

int PagingScrollView::currentPage() const
{
    const int width = pageWidth();
    // Rounds to the nearest page: with 300-pixel pages, offsets 0 to 149 give page 0 and 150 to
    // 449 give page 1.
    return width > 0 ? qRound(double(contentOffset().x()) / width) : 0;
}

void PagingScrollView::setBounces(bool bounces)
{
    m_bounces = bounces;
    applyScrollerSettings();
}

void PagingScrollView::setScrollEnabled(bool enabled)
{
    m_gesture->setEnabled(enabled);
}

bool PagingScrollView::isScrollEnabled() const
{
    return m_gesture->isEnabled();
}

void PagingScrollView::applyScrollerSettings()
{
    QScroller *scroller = QScroller::scroller(viewport());
    QScrollerProperties props = scroller->scrollerProperties();
    const QVariant policy = QVariant::fromValue(m_bounces ? QScrollerProperties::OvershootWhenScrollable
                                                          : QScrollerProperties::OvershootAlwaysOff);
    props.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, policy);
    props.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, policy);
    scroller->setScrollerProperties(props);
    // Snap points follow pageWidth, which tracks the viewport when no width is set, so resizeEvent
    // calls this again; (0, width) snaps at 0, width, 2×width and so on, and an empty list turns
    // snapping off.
    const int width = pageWidth();
    if (m_pagingEnabled && width > 0)
        scroller->setSnapPositionsX(0, width);
    else
        scroller->setSnapPositionsX(QList<qreal>());
}

bool PagingScrollView::event(QEvent *event)
{
    // The scroller asks before a press may become a drag of this view (and before a scroll the
    // view starts itself, which the rule leaves alone).
    if (event->type() == QEvent::ScrollPrepare && !m_ownScroll) {
        auto *prepare = static_cast<QScrollPrepareEvent *>(event);
        if (innerPagerAt(prepare->startPos().toPoint())) {
            prepare->ignore();
            return true;
        }
    }
    return QScrollArea::event(event);
}

bool PagingScrollView::innerPagerAt(const QPoint &viewportPoint) const
{
    for (QWidget *w = viewport()->childAt(viewportPoint); w && w != viewport(); w = w->parentWidget()) {
        auto *pager = qobject_cast<PagingScrollView *>(w);
        // Only an enabled pager whose content is wider than its viewport can move sideways; one
        // that fits claims nothing, and this view drags.
        if (pager && pager->isScrollEnabled() && pager->contentSize().width() > pager->viewport()->width())
            return true;
    }
    return false;
}

void PagingScrollView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    applyScrollerSettings();
}

void PagingScrollView::valueChanged()
{
    const QPoint offset = contentOffset();
    // Both scroll bars report here, so a jump in x and y can give two calls; didScroll fires once
    // for each new offset.
    if (offset == m_lastOffset)
        return;
    m_lastOffset = offset;
    emit didScroll();
}

void PagingScrollView::limitToNextPage()
{
    // A swipe moves one page at most, however fast the finger was.
    const int width = pageWidth();
    if (!m_pagingEnabled || width <= 0)
        return;
    QScroller *scroller = QScroller::scroller(viewport());
    const QPointF target = scroller->finalPosition();
    // The page whose left edge reaches the end, rounded up: content 1000 wide, a 300 viewport and
    // 300-pixel pages give (700 + 299) / 300 = 3.
    const int lastPage = qMax(0, (m_contentSize.width() - viewport()->width() + width - 1) / width);
    // The landing page stays within one of the start page and within 0..lastPage: starting on page
    // 1, a fling aimed at 850 rounds to page 3 and is cut to 2.
    const int page = std::clamp(qRound(target.x() / width), qMax(0, m_dragStartPage - 1), qMin(lastPage, m_dragStartPage + 1));
    // The last page stops at the end of the content: page 3 in the example lands at 700, not 900.
    const qreal x = qMin<qreal>(page * width, qMax(0, m_contentSize.width() - viewport()->width()));
    if (qAbs(target.x() - x) >= 1.0) {
        const QScopedValueRollback<bool> ownScroll(m_ownScroll, true);
        scroller->scrollTo(QPointF(x, target.y()));
    }
}

bool PagingScrollView::isDragging() const
{
    return m_gesture->isDragging();
}

bool PagingScrollView::isDecelerating() const
{
    return m_gesture->isDecelerating();
}
