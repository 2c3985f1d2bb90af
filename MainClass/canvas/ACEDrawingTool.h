#pragma once
// What the drawing view knows of a tool: the first touch point, every move, and drawing into a
// painter (live while the finger moves, when the stroke is baked, and when the history replays).
#include <QColor>
#include <QPointF>
#include <QtGlobal>

class QPainter;

class ACEDrawingTool
{
public:
    ACEDrawingTool() = default;
    virtual ~ACEDrawingTool() = default;
    Q_DISABLE_COPY_MOVE(ACEDrawingTool)

    virtual void setInitialPoint(QPointF firstPoint) = 0;
    virtual void moveFromPoint(QPointF startPoint, QPointF endPoint) = 0;
    virtual void draw(QPainter &painter) = 0;

    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor &color) { m_lineColor = color; }
    qreal lineAlpha() const { return m_lineAlpha; }
    void setLineAlpha(qreal alpha) { m_lineAlpha = alpha; }
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width) { m_lineWidth = width; }

private:
    QColor m_lineColor = Qt::black;
    qreal m_lineAlpha = 1.0;
    qreal m_lineWidth = 1.0;
};

// A tool whose figure comes from two points: where the touch began and where it is now. The
// first touch also marks the tool as taking touches.
class ACEDrawingDragTool : public ACEDrawingTool
{
public:
    void setInitialPoint(QPointF firstPoint) override
    {
        m_firstPoint = firstPoint;
        m_userInteractionEnabled = true;
    }
    void moveFromPoint(QPointF, QPointF endPoint) override { m_lastPoint = endPoint; }

    QPointF firstPoint() const { return m_firstPoint; }
    QPointF lastPoint() const { return m_lastPoint; }
    bool userInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }

protected:
    QPointF m_firstPoint;
    QPointF m_lastPoint;

private:
    bool m_userInteractionEnabled = false;
};
