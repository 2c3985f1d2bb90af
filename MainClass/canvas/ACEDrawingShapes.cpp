/*
 * Draws the triangle and pentagon tools and the fill tool. The two polygon tools work out their
 * vertices from the first and last touch points on every draw and keep them in m_p1…m_p5. The save
 * callback each hands to its base at construction therefore stores the vertices of the most recent
 * draw. The fill tool reads the shapes kept in ExtSaveData and paints, in its line colour, those
 * its touch points fall inside.
 */
#include "canvas/ACEDrawingShapes.h"

#include "core/base/Logging.h"

#include <QDebug>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

// ---- triangle

ACEDrawingSanJiao::ACEDrawingSanJiao()
    : ACEDrawingPolygonTool([this] { saveSan(); })
{
}

void ACEDrawingSanJiao::moveFromPoint(QPointF startPoint, QPointF endPoint)
{
    // The base records the end point; the points are then logged on every move.
    ACEDrawingPolygonTool::moveFromPoint(startPoint, endPoint);
    qCDebug(lcCanvas).noquote() << QString::asprintf("\nself.firstPoint.x = %f, y = %f,  \n self.lastPoint.x = %f, y = %f ",
                                            m_firstPoint.x(), m_firstPoint.y(), m_lastPoint.x(), m_lastPoint.y());
}

void ACEDrawingSanJiao::draw(QPainter &painter)
{
    painter.setOpacity(lineAlpha());
    // The vertices are stored here, not in moveFromPoint, so saveSan later saves the figure as it
    // was last drawn.
    m_p1 = m_firstPoint;
    m_p2 = m_lastPoint;
    // Mirror of the last point about the apex's x. Example: first (50,20), last (80,60) gives
    // 2·50−80 = 20, so p3 = (20,60).
    const float mirroredX = 2.0f * float(m_firstPoint.x()) - float(m_lastPoint.x());
    m_p3 = QPointF(mirroredX, m_lastPoint.y());

    painter.setPen(QPen(lineColor(), lineWidth(), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(QPolygonF({m_p1, m_p2, m_p3}));
}

void ACEDrawingSanJiao::saveSan()
{
    // Saves the three vertices of the latest draw; if the tool never drew, they are still default
    // points.
    ExtSaveData::sharedSaveData()->savePolygon(m_p1, m_p2, m_p3);
}

// ---- pentagon

ACEDrawingDengJiao::ACEDrawingDengJiao()
    : ACEDrawingPolygonTool([this] { saveDengBian(); })
{
}

void ACEDrawingDengJiao::draw(QPainter &painter)
{
    const double x = m_firstPoint.x();
    const double y = m_firstPoint.y();
    // Dragging left gives a positive radius. Example: first (100,100), last (60,100) gives r = 40,
    // p1 = (100,60), p2 ≈ (138.0,87.6).
    const double r = m_firstPoint.x() - m_lastPoint.x();
    m_p1 = QPointF(x, y - r);
    m_p2 = QPointF(x + kSin72 * r, y - kCos72 * r);
    m_p3 = QPointF(x + kSin36 * r, y + kCos36 * r);
    m_p4 = QPointF(x - kSin36 * r, y + kCos36 * r);
    m_p5 = QPointF(x - kSin72 * r, y - kCos72 * r);

    painter.setPen(QPen(lineColor(), lineWidth(), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(QPolygonF({m_p1, m_p2, m_p3, m_p4, m_p5}));
}

void ACEDrawingDengJiao::saveDengBian()
{
    ExtSaveData::sharedSaveData()->savePolygon(m_p1, m_p2, m_p3, m_p4, m_p5);
}

// ---- fill

void ACEDrawingFill::draw(QPainter &painter)
{
    // Shapes are filled with the line colour and no outline.
    painter.setPen(Qt::NoPen);
    painter.setBrush(lineColor());
    const double x = m_lastPoint.x();
    const double y = m_lastPoint.y();
    // Only the triangle of the first three vertices, and only boxes dragged from their top-left
    // corner, can be hit; the tests are strict.
    for (const FillModel &shape : ExtSaveData::sharedSaveData()->currAllDrawInfo()) {
        // A triangle is hit through the last touch point alone; the two branches cover p3 lying
        // left or right of p2. Example: p1 (50,20), p2 (80,60), p3 (20,60) fits the second test,
        // so 20 < x < 80 and 20 < y < 60 are needed.
        if (shape.isXing) {
            if (shape.p3.x() < x && x < shape.p2.x() && shape.p1.y() < y && y < shape.p2.y())
                painter.drawPolygon(QPolygonF({shape.p1, shape.p2, shape.p3}));
            else if (shape.p2.x() < x && x < shape.p3.x() && shape.p1.y() < y && y < shape.p2.y())
                painter.drawPolygon(QPolygonF({shape.p1, shape.p3, shape.p2}));
        } else if (m_firstPoint.x() > shape.start.x() && m_firstPoint.y() > shape.start.y()
                   && m_lastPoint.x() < shape.end.x() && m_lastPoint.y() < shape.end.y()) {
            // A box needs both touch points strictly inside its start and end. Normalising lets
            // boxes stored with negative width or height draw.
            if (shape.isYuan)
                painter.drawEllipse(shape.rect.normalized());
            else
                painter.drawRect(shape.rect.normalized());
        }
    }
}
