/*
 * Builds a black full-screen pager with one aspect-fit image page per URL, plus a top bar holding
 * a centred "n / total" label and a close button. viewDidLoad creates the widgets, and layoutPages
 * places them; each resize runs layoutPages again. layoutPages lays the pages side by side, each
 * one view wide, and scrolls back to m_current. Once the pager settles on a page, m_current
 * follows it and showIndicator rewrites the label. dismissBrowser dismisses, pops or hides,
 * depending on how the browser was shown.
 */
#include "Platform/ui/PhotoBrowser.h"

#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/ui/PagingScrollView.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace {
constexpr int kBarHeight = 44;
// Height of the empty band above the bar; the bar starts at this y and the pager starts below the
// bar.
constexpr int kTop = 20;
} // namespace

PhotoBrowser::PhotoBrowser(const QList<QUrl> &photos, QWidget *parent) : ViewController(parent), m_photos(photos)
{
    setObjectName(QStringLiteral("PhotoBrowser"));
}

PhotoBrowser::~PhotoBrowser() = default;

void PhotoBrowser::viewDidLoad()
{
    ViewController::viewDidLoad();
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    m_pager = new PagingScrollView(this);
    m_pager->setObjectName(QStringLiteral("photoBrowserPager"));
    // Pages are added in the order of m_photos, so page i shows photo i and m_pages[i] lines up
    // with it.
    for (int i = 0; i < m_photos.size(); ++i) {
        auto *page = new ImageView(m_pager->contentView());
        page->setObjectName(QStringLiteral("photoBrowserPage%1").arg(i));
        page->setContentMode(ImageView::ContentMode::ScaleAspectFit);
        ImageLoader::shared().setImageWithURL(page, m_photos.at(i));
        m_pages.append(page);
    }
    // A page is settled when a fling finishes decelerating or when an animated scroll ends.
    connect(m_pager, &PagingScrollView::didEndDecelerating, this, &PhotoBrowser::pageSettled);
    connect(m_pager, &PagingScrollView::didEndScrollingAnimation, this, &PhotoBrowser::pageSettled);
    // A scroll with no drag and no deceleration comes from an offset set directly, so the page is
    // read at once.
    connect(m_pager, &PagingScrollView::didScroll, this, [this] {
        if (!m_pager->isDragging() && !m_pager->isDecelerating())
            pageSettled();
    });

    m_indicator = new QLabel(this);
    m_indicator->setTextFormat(Qt::PlainText);
    m_indicator->setObjectName(QStringLiteral("photoBrowserIndicator"));
    m_indicator->setAlignment(Qt::AlignCenter);
    m_indicator->setStyleSheet(QStringLiteral("color: white; font-size: 16px;"));

    m_close = new QPushButton(QStringLiteral("完成"), this);
    m_close->setObjectName(QStringLiteral("photoBrowserClose"));
    m_close->setFlat(true);
    m_close->setStyleSheet(QStringLiteral("QPushButton { color: white; font-size: 16px; }"));
    connect(m_close, &QPushButton::clicked, this, &PhotoBrowser::dismissBrowser);

    for (QWidget *w : {static_cast<QWidget *>(m_pager), static_cast<QWidget *>(m_indicator), static_cast<QWidget *>(m_close)})
        w->show();
    // The first layout needs the widgets above; any resize before this point returns early in
    // layoutPages.
    layoutPages();
}

void PhotoBrowser::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    layoutPages();
}

void PhotoBrowser::layoutPages()
{
    // A resize can arrive before viewDidLoad has created the widgets.
    if (!m_pager)
        return;
    const int w = width();
    // Example at 320×480: h = 480 − 20 − 44 = 416. The indicator sits at x 70 and is 180 wide; the
    // close button sits at x 250 and is 64 wide.
    const int h = height() - kTop - kBarHeight;
    m_indicator->setGeometry(70, kTop, w - 140, kBarHeight);
    m_close->setGeometry(w - 70, kTop, 64, kBarHeight);
    m_pager->setGeometry(0, kTop + kBarHeight, w, qMax(0, h));
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages.at(i)->setGeometry(i * w, 0, w, qMax(0, h));
    m_pager->setContentSize(QSize(int(m_pages.size()) * w, qMax(0, h)));
    // Restoring the offset without animation keeps the same photo in view after a resize.
    m_pager->setContentOffset(QPoint(m_current * w, 0), false);
    showIndicator();
}

void PhotoBrowser::setCurrentPhotoIndex(int index)
{
    // Clamped to the pictures: with 5 photos, 7 gives 4 and −1 gives 0. An empty list always gives
    // 0.
    m_current = m_photos.isEmpty() ? 0 : qBound(0, index, int(m_photos.size()) - 1);
    // Before viewDidLoad, only m_current is stored; layoutPages applies it later.
    if (m_pager)
        m_pager->setContentOffset(QPoint(m_current * width(), 0), false);
    showIndicator();
}

void PhotoBrowser::pageSettled()
{
    if (m_photos.isEmpty())
        return;
    // The pager's page is clamped so that the indicator never reads past the count.
    m_current = qBound(0, m_pager->currentPage(), int(m_photos.size()) - 1);
    showIndicator();
}

void PhotoBrowser::showIndicator()
{
    if (!m_indicator)
        return;
    // The label counts from one, so m_current 1 of 5 reads "2 / 5"; an empty list shows no text.
    m_indicator->setText(m_photos.isEmpty() ? QString()
                                            : QStringLiteral("%1 / %2").arg(m_current + 1).arg(m_photos.size()));
}

void PhotoBrowser::dismissBrowser()
{
    // A presented browser is dismissed first, then a pushed one is popped; with neither, it only
    // hides.
    if (presentingViewController())
        presentingViewController()->dismissViewController(true);
    else if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
    else
        hide();
}
