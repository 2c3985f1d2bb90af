#pragma once
// A SliderView strip (50 points high) over a paged scroll view of content pages, one page per
// item. The bar follows the pages as they scroll; a tap on an item scrolls to its page. The
// owner hears of every settled page change (a swipe that comes to rest, or an item tapped)
// through listenScrollHandle.
#include <QList>
#include <QWidget>
#include <functional>

#include "ui/widgets/SliderView.h"

class PagingScrollView;

class SliderScrollView : public QWidget, public SliderViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kStripHeight = 50;

    // The strip and the scroll view take the items and the content pages as children.
    SliderScrollView(QRect frame, QList<QWidget *> itemArray, QList<QWidget *> contentArray,
                     QWidget *parent = nullptr);
    ~SliderScrollView() override;

    SliderView *sliderView() const { return m_sliderView; }       // objectName "sliderStrip"
    PagingScrollView *scrollView();                               // objectName "sliderPages"
    int arrayCount() const { return m_arrayCount; }

    // The page shown: content offset x / own width, truncated (also kept for reading later).
    int index();

    void setListenScrollHandle(std::function<void()> handle) { m_listenScrollHandle = std::move(handle); }

    void sliderViewDidIndex(int index) override;

private:
    void scrolled();
    void settled();

    SliderView *m_sliderView = nullptr;
    PagingScrollView *m_scrollView = nullptr;
    int m_arrayCount = 0;
    int m_index = 0;
    std::function<void()> m_listenScrollHandle;
};
