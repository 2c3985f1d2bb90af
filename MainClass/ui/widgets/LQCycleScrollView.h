#pragma once
// An endless carousel: three page slots (previous, current, next) with the current one in the
// middle. Scrolling a whole slot to either side moves to the neighbouring page (wrapping at the
// ends) and recentres. Pages are counted from 1; the data source is asked for views by index
// from 0.
//
// Views: the carousel takes every view the data source gives it. A view it neither shows nor
// keeps in its cache (totalDictionary) is deleted after the slots are rebuilt, so a data source
// must not hold on to views it did not store with addViewToDictionary.
//
// The cache: views stored with addViewToDictionary live until the cache is emptied. Setting a
// data source that reports another number of views than the slots were last built from empties
// it, since the views stored under each index then belong to other pictures; an owner whose
// pictures change while their number stays calls removeAllViewsFromDictionary before setting
// the data source again.
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

#include "Platform/ui/PagingScrollView.h"
#include "Platform/core/WeakInterface.h"

class LQCycleScrollView;
#include "ui/widgets/PageControl.h"

class CycleScrollViewDataSource
{
public:
    virtual ~CycleScrollViewDataSource() = default;
    virtual int numberOfViews(LQCycleScrollView *cycleScrollView) = 0;
    // The view of the page with this index (from 0). The carousel takes it.
    virtual QWidget *cycleScrollView_ViewAtIndex(LQCycleScrollView *cycleScrollView, int index) = 0;
};

class CycleScrollViewDelegate
{
public:
    virtual ~CycleScrollViewDelegate() = default;
    // After every scroll movement, with the current page (from 1).
    virtual void cycleScrollView_didScrollIndex(LQCycleScrollView *cycleScrollView, int index) = 0;
    // Declared for the delegates; the carousel never sends it.
    virtual void cycleScrollView_didSelectIndex(LQCycleScrollView *cycleScrollView, int index)
    {
        Q_UNUSED(cycleScrollView);
        Q_UNUSED(index);
    }
};

class LQCycleScrollView : public PagingScrollView
{
    Q_OBJECT
public:
    explicit LQCycleScrollView(QRect frame, QWidget *parent = nullptr);
    ~LQCycleScrollView() override;

    QRect scrollFrame() const { return m_scrollFrame; }
    int curPage() const { return m_curPage; }
    int totalPage() const { return m_totalPage; }
    // The views on display: previous, current, next.
    QList<QWidget *> curArray() const;
    int cachedViewCount() const { return int(m_totalDictionary.size()); }

    // Declared for owners; the carousel makes none.
    PageControl *pageController() const { return m_pageController; }
    void setPageController(PageControl *pageController) { m_pageController = pageController; }

    CycleScrollViewDataSource *dataSource() const { return m_dataSource.get(); }
    // Stores the data source, asks it for the number of views and rebuilds the three slots.
    // An owner sets it only once it has at least one picture.
    void setDataSource(CycleScrollViewDataSource *dataSource);
    CycleScrollViewDelegate *cycleDelegate() const { return m_cycleDelegate.get(); }
    void setCycleDelegate(CycleScrollViewDelegate *delegate) { m_cycleDelegate.set(delegate); }

    // The cache of page views by index, for the data source.
    void addViewToDictionary(QWidget *view, int index);
    QWidget *viewWithIndex(int index) const;
    void removeAllViewsFromDictionary();

    // Page arithmetic: 0 is the last page, totalPage + 1 the first, anything else itself.
    int validPageValue(int value) const;

    // Scrolls, animated, to the next slot (twice the carousel's own width); the movement then
    // moves to the next page and recentres. An owner's timer calls it.
    void scrollToNext();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void recentre();
    void loadData();
    void scrolled();
    void collectViews();

    QRect m_scrollFrame;
    int m_curPage = 1;
    int m_totalPage = 0;
    bool m_built = false;
    bool m_rebuilding = false;
    bool m_recentring = false;  // the middle slot is being put in place after a page change
    QList<QPointer<QWidget>> m_curArray;
    QHash<QString, QPointer<QWidget>> m_totalDictionary;
    QList<QPointer<QWidget>> m_owned;
    QPointer<PageControl> m_pageController;
    WeakInterface<CycleScrollViewDataSource> m_dataSource;
    WeakInterface<CycleScrollViewDelegate> m_cycleDelegate;
};
