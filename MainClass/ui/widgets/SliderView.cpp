/*
 * Lays the caller's widgets side by side in equal slices of the frame's width and keeps a coloured
 * bar, kBarHeight pixels tall, along the bottom under one slice. The constructor works out the
 * slice size, makes the bar, then takes each item as a child and filters its mouse events.
 * eventFilter turns a left press and release on the same enabled item into itemTapped, which sets
 * the index, moves the bar unless progress mode is on, and tells the delegate. placeBar is the one
 * place the bar's geometry is set. Once setIndexProgress has been called, only it moves the bar.
 */
#include "ui/widgets/Painted.h"
#include "ui/widgets/SliderView.h"

#include <QMouseEvent>
#include <QPropertyAnimation>

namespace {
constexpr int kTagBase = 10;
constexpr int kTapAnimationMs = 200;
const QColor kBarColor(21, 144, 166);
} // namespace

SliderView::SliderView(QRect frame, QList<QWidget *> items, QWidget *parent)
    : QWidget(parent), m_items(std::move(items))
{
    setGeometry(frame);
    // Example: a frame 300 wide with 3 items gives slices of 100.0. An empty list gives 0 instead
    // of a division by zero.
    m_width = m_items.isEmpty() ? 0.0 : double(frame.width()) / m_items.size();
    m_height = frame.height();

    // Must come after m_width and m_height are set, since the bar's first position is worked out
    // from them.
    sliderView();

    for (int i = 0; i < m_items.size(); ++i) {
        QWidget *item = m_items.at(i);
        if (!item)
            continue;
        item->setParent(this);
        // Edges are rounded rather than widths, so the slices tile without gaps. With 100 pixels
        // and 3 items the edges are 0, 33, 67 and 100, giving widths 33, 34 and 33.
        const int left = qRound(i * m_width);
        const int right = qRound((i + 1) * m_width);
        // Leaves the bottom kBarHeight pixels for the bar. qMax keeps the height at 0 for a frame
        // shorter than the bar.
        item->setGeometry(left, 0, right - left, qMax(0, int(m_height) - kBarHeight));
        item->setAutoFillBackground(true);
        QPalette palette = item->palette();
        palette.setColor(QPalette::Window, Qt::white);
        palette.setColor(QPalette::Button, Qt::white);
        item->setPalette(palette);
        // itemTapped subtracts kTagBase to get the index back.
        item->setProperty("tag", kTagBase + i);
        item->installEventFilter(this);
        item->show();
    }
    // The bar lies under the items' bottom edge only, but keep it in front of them.
    m_sliderView->raise();
}

SliderView::~SliderView()
{
    if (m_animation)
        m_animation->stop();
}

// Made only once. Later calls return the same widget.
QWidget *SliderView::sliderView()
{
    if (m_sliderView)
        return m_sliderView;
    m_sliderView = new QWidget(this);
    m_sliderView->setObjectName(QStringLiteral("sliderView"));
    Painted::fill(m_sliderView, kBarColor);
    // The centre of slice 0. Example: width 100 and height 40 give (50, 38.5).
    m_slider_center_x = m_width / 2.0;
    m_slider_center_y = m_height - kBarHeight / 2.0;
    placeBar(QPointF(m_slider_center_x, m_slider_center_y), false);
    m_sliderView->show();
    return m_sliderView;
}

void SliderView::setIndexProgress(double progress)
{
    m_indexProgress = progress;
    m_isUseIndexProgress = true;
    // Progress counts in slices from slice 0 and is not clamped. Example: 1.5 with width 100 puts
    // the centre x at 50 + 150 = 200.
    placeBar(QPointF(m_slider_center_x + m_width * progress, m_slider_center_y), false);
}

bool SliderView::eventFilter(QObject *watched, QEvent *event)
{
    auto *item = qobject_cast<QWidget *>(watched);
    // Objects that are not among the items keep the base handling.
    if (!item || !m_items.contains(item))
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            m_pressedItem = item;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A press on one item released on another, or a release dragged outside the item, is not a
        // tap.
        const bool tap = mouse->button() == Qt::LeftButton && m_pressedItem == item && item->isEnabled()
                         && item->rect().contains(mouse->position().toPoint());
        // Cleared on every release, so a later release needs a fresh press.
        m_pressedItem = nullptr;
        if (tap)
            itemTapped(item->property("tag").toInt());
    }
    // The item keeps its own handling of the events (a button still shows its press).
    return false;
}

void SliderView::itemTapped(int tag)
{
    m_index = tag - kTagBase;
    // In progress mode the index still changes and the delegate is still told, but the bar stays
    // where the progress put it.
    if (!m_isUseIndexProgress)
        placeBar(QPointF(m_slider_center_x + m_index * m_width, m_slider_center_y), true);
    // The delegate is reached through the weak wrapper, so a delegate that get() no longer returns
    // is simply not called.
    if (SliderViewDelegate *delegate = m_delegate.get())
        delegate->sliderViewDidIndex(m_index);
}

void SliderView::placeBar(const QPointF &center, bool animated)
{
    // Set to the target at once, even when the move is animated.
    m_center = center;
    // Stops an earlier animation so that two never drive the bar's geometry together.
    if (m_animation)
        m_animation->stop();
    // Example: centre (150, 38.5) with width 100 gives x 100, y 37, width 100, height 3.
    const QRect target(qRound(center.x() - m_width / 2.0), qRound(center.y() - kBarHeight / 2.0),
                       qRound(m_width), kBarHeight);
    if (!animated) {
        m_sliderView->setGeometry(target);
        return;
    }
    // No start value is set, so the animation runs from wherever the bar is now, including midway
    // through a stopped animation.
    auto *animation = new QPropertyAnimation(m_sliderView, "geometry", this);
    animation->setDuration(kTapAnimationMs);
    animation->setEndValue(target);
    m_animation = animation;
    // The animation deletes itself when it stops, and the QPointer then reads null.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
