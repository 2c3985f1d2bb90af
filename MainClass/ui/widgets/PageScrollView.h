#pragma once
// A pager through a row of pictures (bundled image names, or picture addresses for network
// pictures) with a page control over its bottom edge and, on request, a 5-second timer that
// advances one page and wraps from the last page back to the first.
//
// Page i's picture view has objectName "pageImage<i>" and its badge "pageBadge<i>". The owner
// reads index() (the page shown) and pageControl(); taps arrive through scrollView()'s tapped.
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class ImageView;
class PageControl;
class PagingScrollView;
class QTimer;

class PageScrollView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kAdvanceIntervalMs = 5000;
    static constexpr int kBadgeSize = 54;

    // imgTags: one badge code per picture ("1" new, "2" hot, anything else none), or empty for
    // no badges. isNet: the texts are picture addresses; otherwise bundled image names.
    // needTime: advance every 5 seconds.
    PageScrollView(QRect frame, const QStringList &images, const QStringList &imgTags, bool isNet, bool needTime,
                   QWidget *parent = nullptr);
    ~PageScrollView() override;

    QStringList imgArray() const { return m_imgArray; }
    // Keeps the list; the pictures on show stay as they were made.
    void setImgArray(const QStringList &images) { m_imgArray = images; }
    QStringList imgTags() const { return m_imgTags; }

    PagingScrollView *scrollView() const { return m_scrollView; }   // objectName "pagerScroll"
    PageControl *pageControl() const { return m_pageControl; }      // objectName "pageControl"
    QTimer *timer1() const { return m_timer1; }                     // null without the timer flag
    int index() const { return m_index; }

    // Kept for the owner; the pager never calls it.
    QObject *delegate() const { return m_delegate; }
    void setDelegate(QObject *delegate) { m_delegate = delegate; }

    // The timer's step: one page on, or back to the first from the last (animated).
    void advancePage();

private:
    void buildPageControl();
    void deceleratingEnded();
    void pageChanged(int page);
    int pageWidth() const;

    QStringList m_imgArray;
    QStringList m_imgTags;
    PagingScrollView *m_scrollView = nullptr;
    PageControl *m_pageControl = nullptr;
    QTimer *m_timer1 = nullptr;
    int m_index = 0;
    QPointer<QObject> m_delegate;
};
