/*
 * Builds every page up front in the constructor: one picture view per text, laid side by side in
 * the paging scroll view's content, each with a badge child when tags are given, then the page
 * control and the optional timer. m_index and the page control follow the pages by three paths:
 * the timer's advancePage, deceleratingEnded after a swipe comes to rest, and pageChanged after a
 * dot tap. Changing the image list later rebuilds nothing.
 */
#include "ui/widgets/PageScrollView.h"

#include "core/base/Values.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/PagingScrollView.h"
#include "ui/widgets/PageControl.h"
#include "ui/widgets/WidgetImages.h"

#include <QTimer>

namespace {
const QString kFirstPicture = QStringLiteral("640900.png");
const QString kNetPlaceholder = QStringLiteral("640300.png");

QString badgeName(const QString &code)
{
    // Codes other than 1 and 2 give an empty name, and the badge view then stays without a
    // picture.
    switch (Values::intValue(code)) {
    case 1:
        return QStringLiteral("新片.png");
    case 2:
        return QStringLiteral("热播.png");
    default:
        return {};
    }
}
} // namespace

PageScrollView::PageScrollView(QRect frame, const QStringList &images, const QStringList &imgTags, bool isNet,
                               bool needTime, QWidget *parent)
    : QWidget(parent), m_imgArray(images), m_imgTags(imgTags)
{
    setGeometry(frame);
    const int w = frame.width();
    const int h = frame.height();

    m_scrollView = new PagingScrollView(this);
    m_scrollView->setObjectName(QStringLiteral("pagerScroll"));
    m_scrollView->setGeometry(0, 0, w, h);
    m_scrollView->setBounces(false);
    m_scrollView->setPagingEnabled(true);
    // The content is one frame width per picture: 4 pictures at width 320 give 1280.
    m_scrollView->setContentSize(QSize(int(m_imgArray.size()) * w, h));
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    const QPixmap first = WidgetImages::imageNamed(kFirstPicture);
    for (int i = 0; i < m_imgArray.size(); ++i) {
        // Every page starts with the bundled first picture, which stays on show unless the load or
        // the named image below replaces it.
        auto *page = new ImageView(first, m_scrollView->contentView());
        page->setObjectName(QStringLiteral("pageImage%1").arg(i));
        page->setContentMode(ImageView::ContentMode::ScaleAspectFill);
        page->setGeometry(i * w, 0, w, h);
        page->setProperty("tag", i);

        // When tags are given, every page gets a badge view; value(i) gives an empty string for a
        // page past the end of the tags instead of reading out of range.
        if (!m_imgTags.isEmpty()) {
            auto *badge = new ImageView(page);
            badge->setObjectName(QStringLiteral("pageBadge%1").arg(i));
            badge->setGeometry(0, 0, kBadgeSize, kBadgeSize);
            const QString name = badgeName(m_imgTags.value(i));
            if (!name.isEmpty())
                badge->setImage(WidgetImages::imageNamed(name));
        }

        const QString &text = m_imgArray.at(i);
        if (isNet) {
            const QUrl url = WidgetImages::urlFromText(text);
            // An empty address starts no load, and the page keeps its first picture.
            if (!url.isEmpty())
                ImageLoader::shared().setImageWithURL(page, url, WidgetImages::imageNamed(kNetPlaceholder));
        } else {
            const QPixmap named = WidgetImages::imageNamed(text);
            // A name with no bundled image leaves the first picture in place.
            if (!named.isNull())
                page->setImage(named);
        }
        page->show();
    }

    buildPageControl();
    setAttribute(Qt::WA_TranslucentBackground);

    if (needTime) {
        m_timer1 = new QTimer(this);
        m_timer1->setInterval(kAdvanceIntervalMs);
        connect(m_timer1, &QTimer::timeout, this, &PageScrollView::advancePage);
        m_timer1->start();
    }

    connect(m_scrollView, &PagingScrollView::didEndDecelerating, this, &PageScrollView::deceleratingEnded);
}

PageScrollView::~PageScrollView()
{
    if (m_timer1)
        m_timer1->stop();
    // The scroll view is a child and is destroyed after this body has run, so its signals are cut
    // here to keep them from reaching this partly destroyed pager.
    disconnect(m_scrollView, nullptr, this, nullptr);
}

void PageScrollView::buildPageControl()
{
    // The page control has a fixed width of 320 and sits 15 above the bottom edge; it does not
    // follow the frame width.
    m_pageControl = new PageControl(QRect(0, height() - 15, 320, 10), this);
    m_pageControl->setObjectName(QStringLiteral("pageControl"));
    m_pageControl->setBackgroundColor(QColor(Qt::lightGray));
    m_pageControl->setAlpha(0.63);
    m_pageControl->setNumberOfPages(int(m_imgArray.size()));
    m_pageControl->setPageIndicatorTintColor(Qt::black);
    m_pageControl->setCurrentPageIndicatorTintColor(Qt::white);
    m_pageControl->setCurrentPage(0);
    connect(m_pageControl, &PageControl::valueChanged, this, &PageScrollView::pageChanged);
    m_pageControl->raise();
    m_pageControl->show();
}

int PageScrollView::pageWidth() const
{
    return m_scrollView->width();
}

void PageScrollView::advancePage()
{
    const int w = pageWidth();
    if (w <= 0)
        return;
    const int x = m_scrollView->contentOffset().x();
    // The offset of the last page. With 4 pages at width 320 it is 960: from x = 640 the pager
    // goes to page 3 at 960, and from x = 960 it wraps to 0. A single picture always goes to 0.
    const int last = m_scrollView->contentSize().width() - w;
    if (m_imgArray.size() > 1 && x < last) {
        // Integer division counts a half-scrolled offset as the page it started on: x = 500 gives
        // page 1, so the pager moves to page 2.
        const int page = x / w + 1;
        m_scrollView->setContentOffset(QPoint(page * w, m_scrollView->contentOffset().y()), true);
        m_pageControl->setCurrentPage(page);
        m_index = page;
    } else {
        m_scrollView->setContentOffset(QPoint(0, m_scrollView->contentOffset().y()), true);
        m_pageControl->setCurrentPage(0);
        m_index = 0;
    }
}

void PageScrollView::deceleratingEnded()
{
    if (width() <= 0)
        return;
    // Uses its own width, which equals the scroll view's width from the constructor's layout. The
    // result is truncated: offset 959 at width 320 gives page 2.
    const int page = int(double(m_scrollView->contentOffset().x()) / width());
    m_pageControl->setCurrentPage(page);
    m_index = page;
}

void PageScrollView::pageChanged(int page)
{
    m_pageControl->setCurrentPage(page);
    m_index = page;
    // The page control has already moved itself before emitting; setting it again here keeps the
    // dots and m_index in step when the call comes from elsewhere.
    m_scrollView->setContentOffset(QPoint(page * width(), m_scrollView->contentOffset().y()), true);
}
