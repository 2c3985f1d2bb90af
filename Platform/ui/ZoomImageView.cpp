/*
 * Shows an image that can be zoomed and panned. The inner ImageView is sized to the widget's size
 * times the scale and placed at minus the content offset. relayout clamps that offset so the
 * picture never leaves a gap at the edges. Pinch gestures, native zoom gestures, the wheel,
 * dragging and double clicks all go through setZoomScale or setContentOffset, which end in
 * relayout.
 */
#include "Platform/ui/ZoomImageView.h"

#include "Platform/ui/ImageLoader.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPinchGesture>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

ZoomImageView::ZoomImageView(QWidget *parent) : QWidget(parent), m_imageView(new ImageView(this))
{
    m_imageView->setObjectName(QStringLiteral("zoomImageView"));
    m_imageView->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    // The view takes the touches; the picture only shows.
    m_imageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    relayout();
}

void ZoomImageView::setMaximumZoomScale(qreal scale)
{
    // The maximum never drops below the minimum, and a current scale above the new maximum is
    // lowered to it.
    m_maxScale = std::max(m_minScale, scale);
    setZoomScale(std::min(m_scale, m_maxScale));
}

void ZoomImageView::setZoomScale(qreal scale, QPointF anchor)
{
    if (!std::isfinite(scale))
        return;
    const qreal next = std::clamp(scale, m_minScale, m_maxScale);
    // The spot of the picture under the anchor stays under it.
    const QPointF spot = (m_offset + anchor) / m_scale;
    m_scale = next;
    m_offset = spot * m_scale - anchor;
    relayout();
}

void ZoomImageView::setContentOffset(QPointF offset)
{
    m_offset = offset;
    relayout();
}

void ZoomImageView::relayout()
{
    const QSizeF content = QSizeF(size()) * m_scale;
    // A 320x568 view at scale 2 has 640x1136 content, so x ranges over 0 to 320. At scale 1 or
    // below both ranges are 0, and the picture stays pinned at the corner.
    const qreal maxX = std::max<qreal>(0, content.width() - width());
    const qreal maxY = std::max<qreal>(0, content.height() - height());
    m_offset = QPointF(std::clamp<qreal>(m_offset.x(), 0, maxX), std::clamp<qreal>(m_offset.y(), 0, maxY));
    m_imageView->setGeometry(QRectF(-m_offset, content).toRect());
}

void ZoomImageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

bool ZoomImageView::event(QEvent *event)
{
    if (event->type() == QEvent::Gesture) {
        auto *gestures = static_cast<QGestureEvent *>(event);
        // gesture() gives null when no pinch is in the event, so other gestures fall through to
        // the next checks.
        if (auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture))) {
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                setZoomScale(m_scale * pinch->scaleFactor(), mapFromGlobal(pinch->centerPoint()));
            gestures->accept(pinch);
            return true;
        }
    }
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture's value is a relative change, so 0.1 zooms in by a tenth.
            setZoomScale(m_scale * (1.0 + gesture->value()), gesture->position());
            return true;
        }
    }
    return QWidget::event(event);
}

void ZoomImageView::wheelEvent(QWheelEvent *event)
{
    const int steps = event->angleDelta().y();
    if (steps == 0) {
        event->ignore();
        return;
    }
    // One notch of a wheel (120) zooms by a quarter.
    setZoomScale(m_scale * std::pow(1.25, steps / 120.0), event->position());
    event->accept();
}

void ZoomImageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragging = true;
    m_pressAt = event->position();
    m_offsetAtPress = m_offset;
    event->accept();
}

void ZoomImageView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return QWidget::mouseMoveEvent(event);
    // The content moves against the pointer: dragging 30 pixels right lowers the offset's x by 30,
    // before clamping.
    setContentOffset(m_offsetAtPress - (event->position() - m_pressAt));
    event->accept();
}

void ZoomImageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    event->accept();
}

void ZoomImageView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    // Toggles: any zoom above the minimum goes back to it, and at the minimum the scale doubles,
    // capped by the maximum.
    setZoomScale(m_scale > m_minScale ? m_minScale : m_scale * 2.0, event->position());
    event->accept();
}
