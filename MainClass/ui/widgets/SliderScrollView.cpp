/*
 * Lays out the item strip above the paged content, moving each content widget into the scroll
 * view's content at x = i * width. scrollView() creates the scroll view lazily and wires didScroll
 * to the strip's progress and didEndDecelerating to the owner's handle. The constructor calls it
 * before placing pages, so both connections exist before any scroll. A tap on an item arrives as
 * sliderViewDidIndex, which scrolls there and reports at once.
 */
#include "ui/widgets/SliderScrollView.h"

#include "Platform/ui/PagingScrollView.h"

SliderScrollView::SliderScrollView(QRect frame, QList<QWidget *> itemArray, QList<QWidget *> contentArray,
                                   QWidget *parent)
    : QWidget(parent), m_arrayCount(int(itemArray.size()))
{
    setGeometry(frame);
    const int w = frame.width();
    // A frame lower than the strip gives pages of height 0.
    const int pageHeight = qMax(0, frame.height() - kStripHeight);

    m_sliderView = new SliderView(QRect(0, 0, w, kStripHeight), std::move(itemArray), this);
    m_sliderView->setObjectName(QStringLiteral("sliderStrip"));
    m_sliderView->setDelegate(this);

    PagingScrollView *pages = scrollView();
    pages->setGeometry(0, kStripHeight, w, pageHeight);
    // The content width comes from the item count, while pages are placed by their position in
    // contentArray.
    pages->setContentSize(QSize(w * m_arrayCount, pageHeight));
    for (int i = 0; i < contentArray.size(); ++i) {
        QWidget *content = contentArray.at(i);
        // A null entry is skipped but keeps its slot, so page i still sits at i * width.
        if (!content)
            continue;
        content->setParent(pages->contentView());
        content->setGeometry(i * w, 0, w, pageHeight);
        content->show();
    }
    m_sliderView->show();
    pages->show();
}

SliderScrollView::~SliderScrollView()
{
    // The pages may still scroll while the children go; nothing of ours must hear it.
    if (m_scrollView)
        disconnect(m_scrollView, nullptr, this, nullptr);
    // Cleared because the strip is a child destroyed after this body, and must not call back into
    // this object.
    m_sliderView->setDelegate(nullptr);
}

PagingScrollView *SliderScrollView::scrollView()
{
    if (m_scrollView)
        return m_scrollView;
    m_scrollView = new PagingScrollView(this);
    m_scrollView->setObjectName(QStringLiteral("sliderPages"));
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setBounces(false);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_scrollView, &PagingScrollView::didScroll, this, &SliderScrollView::scrolled);
    connect(m_scrollView, &PagingScrollView::didEndDecelerating, this, &SliderScrollView::settled);
    return m_scrollView;
}

int SliderScrollView::index()
{
    const double page = width() > 0 ? double(scrollView()->contentOffset().x()) / width() : 0.0;
    // Offset 639 at width 320 gives 1.997, truncated to 1.
    m_index = int(float(page));
    return m_index;
}

void SliderScrollView::sliderViewDidIndex(int index)
{
    PagingScrollView *pages = scrollView();
    pages->setContentOffset(QPoint(index * width(), pages->contentOffset().y()), true);
    // The handle runs at once, while the animated scroll may still be under way.
    settled();
}

void SliderScrollView::scrolled()
{
    if (width() > 0)
        m_sliderView->setIndexProgress(double(scrollView()->contentOffset().x()) / width());
}

void SliderScrollView::settled()
{
    if (m_listenScrollHandle) {
        // The handle may replace itself; call a copy.
        const auto handle = m_listenScrollHandle;
        handle();
    }
}
