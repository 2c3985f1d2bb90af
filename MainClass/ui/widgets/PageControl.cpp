/*
 * Draws a centred row of dots and turns a left-button press and release inside the control into a
 * step of one page. Painting and hit-testing compute the row's start the same way, so a tap is
 * judged against the current dot's centre as drawn. The setters clamp and repaint; only the tap
 * path emits valueChanged.
 */
#include "ui/widgets/PageControl.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr qreal kDot = 7.0;
constexpr qreal kSpacing = 9.0;
} // namespace

PageControl::PageControl(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

PageControl::PageControl(const QRect &frame, QWidget *parent) : PageControl(parent)
{
    setGeometry(frame);
}

void PageControl::setNumberOfPages(int count)
{
    m_numberOfPages = qMax(0, count);
    // The current page is pulled back into range when the count shrinks: page 4 with 3 pages
    // becomes 2, and with 0 pages it becomes 0.
    m_currentPage = qBound(0, m_currentPage, qMax(0, m_numberOfPages - 1));
    update();
}

void PageControl::setCurrentPage(int page)
{
    m_currentPage = qBound(0, page, qMax(0, m_numberOfPages - 1));
    update();
}

void PageControl::setPageIndicatorTintColor(const QColor &color)
{
    m_indicator = color;
    update();
}

void PageControl::setCurrentPageIndicatorTintColor(const QColor &color)
{
    m_current = color;
    update();
}

void PageControl::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void PageControl::setAlpha(qreal alpha)
{
    m_alpha = qBound(0.0, alpha, 1.0);
    update();
}

void PageControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The opacity covers both the background fill and the dots.
    painter.setOpacity(m_alpha);
    painter.fillRect(rect(), m_background);
    if (m_numberOfPages <= 0)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Row width: 3 pages give 3*7 + 2*9 = 39, so in a control 100 wide the first dot starts at x =
    // 30.5.
    const qreal total = m_numberOfPages * kDot + (m_numberOfPages - 1) * kSpacing;
    qreal x = (width() - total) / 2.0;
    const qreal y = (height() - kDot) / 2.0;
    for (int i = 0; i < m_numberOfPages; ++i) {
        painter.setBrush(i == m_currentPage ? m_current : m_indicator);
        painter.drawEllipse(QRectF(x, y, kDot, kDot));
        x += kDot + kSpacing;
    }
}

void PageControl::mousePressEvent(QMouseEvent *event)
{
    // The press is only recorded; the release decides, so a press that moves off the control
    // before release does nothing.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void PageControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    // With 0 or 1 pages there is nowhere to step.
    if (!rect().contains(event->position().toPoint()) || m_numberOfPages <= 1)
        return;
    const qreal total = m_numberOfPages * kDot + (m_numberOfPages - 1) * kSpacing;
    // With width 100, 3 pages and current page 1, the centre is 30.5 + 16 + 3.5 = 50; a release at
    // x = 40 steps back to page 0.
    const qreal currentCentre = (width() - total) / 2.0 + m_currentPage * (kDot + kSpacing) + kDot / 2.0;
    const int step = event->position().x() < currentCentre ? -1 : 1;
    // Clamped, so a tap left of the first dot on page 0 gives the same page and returns without
    // emitting.
    const int page = qBound(0, m_currentPage + step, m_numberOfPages - 1);
    if (page == m_currentPage)
        return;
    m_currentPage = page;
    update();
    emit valueChanged(page);
}
