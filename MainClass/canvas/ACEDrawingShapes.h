#pragma once
// Isosceles triangle, regular pentagon, and the fill tool that colours stored shapes.
#include "canvas/ACEDrawingTool.h"
#include "canvas/ExtSaveData.h"

#include <QPointF>
#include <functional>

// The shape tools whose figure is a polygon of up to five vertices, saved when a stroke ends.
class ACEDrawingPolygonTool : public ACEDrawingDragTool
{
public:
    QPointF p1() const { return m_p1; }
    QPointF p2() const { return m_p2; }
    QPointF p3() const { return m_p3; }
    QPointF p4() const { return m_p4; }
    QPointF p5() const { return m_p5; }
    bool fill() const { return m_fill; }
    void setFill(bool fill) { m_fill = fill; }

protected:
    explicit ACEDrawingPolygonTool(std::function<void()> save) : m_touchEnd(std::move(save)) {}

    QPointF m_p1, m_p2, m_p3, m_p4, m_p5;
    bool m_fill = false;

private:
    TouchEndObserver m_touchEnd;
};

// Apex at the first touch point, one base end at the last, the other mirrored about the apex.
class ACEDrawingSanJiao : public ACEDrawingPolygonTool
{
public:
    ACEDrawingSanJiao();

    void moveFromPoint(QPointF startPoint, QPointF endPoint) override;
    void draw(QPainter &painter) override;
    void saveSan();
};

// Centred on the first touch point; the signed horizontal drag distance is the radius.
class ACEDrawingDengJiao : public ACEDrawingPolygonTool
{
public:
    static constexpr double kSin72 = 0.9510565162951535;
    static constexpr double kCos72 = 0.30901699437494745;
    static constexpr double kSin36 = 0.5877852522924731;
    static constexpr double kCos36 = 0.8090169943749475;

    ACEDrawingDengJiao();

    void draw(QPainter &painter) override;
    void saveDengBian();
};

// Fills every stored shape the touch hits, each time it draws, against the store as it is then.
class ACEDrawingFill : public ACEDrawingDragTool
{
public:
    void draw(QPainter &painter) override;
};
