#pragma once
// The closed shapes drawn so far, for the fill tool. One store for the whole process: clearing a
// canvas, undo and redo leave it as it is, and nothing ever removes an entry.
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <functional>

struct FillModel
{
    bool isYuan = false;   // box shape: ellipse (true) or rectangle (false)
    bool isXing = false;   // polygon: triangle or pentagon
    QPointF start;         // box shapes: first touch point
    QPointF end;           // box shapes: last touch point
    QRectF rect;           // box shapes: origin at start, size end - start (may be negative)
    QPointF p1, p2, p3, p4, p5;  // polygons: vertices (a triangle uses p1 to p3)
};

class ExtSaveData
{
public:
    static ExtSaveData *sharedSaveData();

    QList<FillModel> &currAllDrawInfo() { return m_currAllDrawInfo; }

    // A box shape is kept unless a stored shape already has the same rect origin.
    bool saveBox(const QPointF &start, const QPointF &end, const QRectF &rect, bool isYuan);
    // A polygon is kept unless a stored shape already has a first vertex with the same x.
    bool savePolygon(const QPointF &p1, const QPointF &p2, const QPointF &p3,
                     const QPointF &p4 = {}, const QPointF &p5 = {});

private:
    ExtSaveData() = default;
    QList<FillModel> m_currAllDrawInfo;
};

// Calls its handler on every "TOUCHEND" until it is destroyed; a shape tool owns one so that it
// stops listening when it goes away.
class TouchEndObserver
{
public:
    explicit TouchEndObserver(std::function<void()> handler);
    Q_DISABLE_COPY_MOVE(TouchEndObserver)

private:
    QObject m_receiver;
};
