/*
 * Draws the free-hand, line, box and image tools. The pen builds one QPainterPath from the points
 * the view passes to setInitialPoint and moveFromPoint, and the eraser strokes the same path with
 * the clear composition. The line, box and image tools use the first and last drag points kept by
 * ACEDrawingDragTool. The box tools set their rect at each draw, and their save callbacks store
 * that rect with both drag points in ExtSaveData.
 */
#include "canvas/ACEDrawingTools.h"

#include <QPainter>
#include <QPen>

// ---- pen and eraser

ACEDrawingPenTool::ACEDrawingPenTool(bool valueForRound)
{
    Q_UNUSED(valueForRound);
}

void ACEDrawingPenTool::setInitialPoint(QPointF firstPoint)
{
    // The path starts at the first touch; each move then extends it from where the last segment
    // ended.
    m_path.moveTo(firstPoint);
}

void ACEDrawingPenTool::moveFromPoint(QPointF startPoint, QPointF endPoint)
{
    // Each segment ends halfway to the newest point and bends through the previous one.
    const QPointF middle((startPoint.x() + endPoint.x()) / 2, (startPoint.y() + endPoint.y()) / 2);
    // Example: start (0,0), end (10,0) gives middle (5,0); the curve bends through (0,0) and ends
    // at (5,0), where the next move picks up.
    m_path.quadTo(startPoint, middle);
    // Set on any move, even one of no length, which the view sends for every tap.
    m_moved = true;
}

void ACEDrawingPenTool::strokePath(QPainter &painter, QPainter::CompositionMode mode) const
{
    // Saving and restoring keeps the composition mode, opacity and pen from leaking into whatever
    // the painter draws next.
    painter.save();
    painter.setCompositionMode(mode);
    painter.setOpacity(lineAlpha());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(lineColor(), lineWidth(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(m_path);
    // A tap is a stroke of no length; its round cap still shows as a dot.
    const QRectF bounds = m_path.boundingRect();
    // A tap calls quadTo(p, p), which leaves the bounds at zero size. The point drawn with the
    // round-capped pen is a dot as wide as the line.
    if (m_moved && bounds.width() == 0 && bounds.height() == 0)
        painter.drawPoint(m_path.currentPosition());
    painter.restore();
}

void ACEDrawingPenTool::draw(QPainter &painter)
{
    strokePath(painter, QPainter::CompositionMode_SourceOver);
}

void ACEDrawingEraserTool::draw(QPainter &painter)
{
    // Pixels under the stroke are cleared to transparent, in the layer the view draws into.
    strokePath(painter, QPainter::CompositionMode_Clear);
}

// ---- line

void ACEDrawingLineTool::draw(QPainter &painter)
{
    // Settings stay on the painter; the view's drawToolInto saves and restores around each tool.
    painter.setOpacity(lineAlpha());
    painter.setPen(QPen(lineColor(), lineWidth(), Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    painter.drawLine(m_firstPoint, m_lastPoint);
}

// ---- rectangle and ellipse

void ACEDrawingBoxTool::prepare(QPainter &painter)
{
    painter.setOpacity(lineAlpha());
    // Example: first (100,80), last (40,50) gives x 100, y 80, width −60, height −30.
    m_rect = QRectF(m_firstPoint.x(), m_firstPoint.y(), m_lastPoint.x() - m_firstPoint.x(),
                    m_lastPoint.y() - m_firstPoint.y());
    // Filled boxes get no outline; stroked boxes get square-capped, mitred edges.
    if (m_fill) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(lineColor());
    } else {
        painter.setPen(QPen(lineColor(), lineWidth(), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
    }
}

void ACEDrawingBoxTool::save(bool isYuan) const
{
    // Stores the rect from the most recent prepare together with both drag points.
    ExtSaveData::sharedSaveData()->saveBox(m_firstPoint, m_lastPoint, m_rect, isYuan);
}

ACEDrawingRectangleTool::ACEDrawingRectangleTool()
    : m_touchEnd([this] { saveYuan(); })
{
}

void ACEDrawingRectangleTool::draw(QPainter &painter)
{
    prepare(painter);
    painter.drawRect(rect().normalized());
}

void ACEDrawingRectangleTool::saveYuan()
{
    // The rectangle tool saves with isYuan false, and the ellipse tool below with true; the fill
    // tool reads that flag to choose ellipse or rectangle.
    save(false);
}

ACEDrawingEllipseTool::ACEDrawingEllipseTool()
    : m_touchEnd([this] { saveRect(); })
{
}

void ACEDrawingEllipseTool::draw(QPainter &painter)
{
    prepare(painter);
    painter.drawEllipse(rect().normalized());
}

void ACEDrawingEllipseTool::saveRect()
{
    save(true);
}

// ---- image stamp

ACEDrawingImageTool::ACEDrawingImageTool(const QImage &image)
    : m_image(image)
{
}

void ACEDrawingImageTool::draw(QPainter &painter)
{
    // With no image the tool draws nothing and still takes its place in the history.
    if (m_image.isNull())
        return;
    // The size in device-independent pixels. Example: a 40×20 stamp at first point (100,100) has
    // its top-left at (80,90).
    const QSizeF size = m_image.deviceIndependentSize();
    const QPointF topLeft(m_firstPoint.x() - size.width() / 2, m_firstPoint.y() - size.height() / 2);
    painter.drawImage(QRectF(topLeft, size), m_image);
}

// ---- polygon placeholder

void ACEDrawingBianXing::draw(QPainter &)
{
}
