#pragma once
// A picture that the user can zoom and move: a scroll view with an image view inside. A pinch
// (touch or touchpad) or the mouse wheel zooms about the point under the fingers or the pointer,
// between minimumZoomScale and maximumZoomScale; a double tap zooms in twice about the point, or
// back out to fitting when zoomed (pointers without a wheel or a pinch). A drag moves the zoomed
// picture, never past its edges. At scale 1 the picture fits the view, centred.
//
// Load the picture into imageView() (ImageLoader::setImageWithURL works on it).
#include <QPointF>
#include <QWidget>

class ImageView;

class ZoomImageView : public QWidget
{
    Q_OBJECT
public:
    explicit ZoomImageView(QWidget *parent = nullptr);

    ImageView *imageView() const { return m_imageView; }

    qreal zoomScale() const { return m_scale; }
    // Zooms keeping the view's point anchor over the same spot of the picture.
    void setZoomScale(qreal scale, QPointF anchor);
    void setZoomScale(qreal scale) { setZoomScale(scale, QPointF(width() / 2.0, height() / 2.0)); }
    qreal minimumZoomScale() const { return m_minScale; }
    qreal maximumZoomScale() const { return m_maxScale; }
    void setMaximumZoomScale(qreal scale);

    // The view's top left corner in the zoomed picture's frame.
    QPointF contentOffset() const { return m_offset; }
    void setContentOffset(QPointF offset);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void relayout();

    ImageView *m_imageView;
    qreal m_scale = 1.0;
    qreal m_minScale = 1.0;
    qreal m_maxScale = 4.0;
    QPointF m_offset;
    QPointF m_pressAt;
    QPointF m_offsetAtPress;
    bool m_dragging = false;
};
