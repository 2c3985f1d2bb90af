#pragma once
// A scroll view that pages horizontally: a drag ends on a page boundary (QScroller snapping).
//
// Put the pages in contentView() at absolute positions and set the content size. Signals, in
// the order a swipe produces them:
//   willBeginDragging, didScroll..., didEndDragging(willDecelerate), didScroll..., didEndDecelerating
// setContentOffset(offset, true) scrolls animated and ends with didEndScrollingAnimation;
// setContentOffset(offset, false) jumps and emits only didScroll. A tap that starts no drag
// emits tapped (children that take the click, buttons, keep it). A drag that begins on a pager
// inside this one (one that can page sideways) is that pager's alone: this one does not move.
#include <QPointer>
#include <QScrollArea>

class ScrollGesture;

class PagingScrollView : public QScrollArea
{
    Q_OBJECT
public:
    explicit PagingScrollView(QWidget *parent = nullptr);
    ~PagingScrollView() override;

    QWidget *contentView() const { return m_content; }   // objectName "pagingContent"

    QSize contentSize() const { return m_contentSize; }
    void setContentSize(const QSize &size);

    QPoint contentOffset() const;
    void setContentOffset(const QPoint &offset, bool animated);

    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool enabled);
    // The distance between snap positions; 0 (the default) means the view's own width.
    int pageWidth() const;
    void setPageWidth(int width);
    // The page whose left edge is nearest the current offset.
    int currentPage() const;

    // Pulling past the first or last page springs back when on (the default).
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces);
    bool isScrollEnabled() const;
    void setScrollEnabled(bool enabled);

    bool isDragging() const;
    bool isDecelerating() const;

    // Clear by default: what lies behind shows between and under the pages.
    void setBackgroundColor(const QColor &color);

signals:
    void didScroll();
    void willBeginDragging();
    void didEndDragging(bool willDecelerate);
    void didEndDecelerating();
    void didEndScrollingAnimation();
    void tapped(const QPoint &contentPoint);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyScrollerSettings();
    void valueChanged();
    void limitToNextPage();
    bool innerPagerAt(const QPoint &viewportPoint) const;

    QWidget *m_content;
    QSize m_contentSize;
    int m_pageWidth = 0;
    bool m_pagingEnabled = true;
    bool m_bounces = true;
    bool m_animating = false;   // a setContentOffset(..., true) is under way
    bool m_ownScroll = false;   // the view is starting a scroll of its own (no press)
    int m_dragStartPage = 0;
    QPoint m_lastOffset;
    ScrollGesture *m_gesture;
};
