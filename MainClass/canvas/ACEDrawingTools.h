#pragma once
// Free-hand pen and eraser, straight line, rectangle and ellipse, image stamp.
#include "canvas/ACEDrawingTool.h"
#include "canvas/ExtSaveData.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

class ACEDrawingPenTool : public ACEDrawingTool
{
public:
    // Rounded caps and joins either way; the flag changes nothing.
    explicit ACEDrawingPenTool(bool valueForRound = true);

    void setInitialPoint(QPointF firstPoint) override;
    void moveFromPoint(QPointF startPoint, QPointF endPoint) override;
    void draw(QPainter &painter) override;

    const QPainterPath &path() const { return m_path; }

protected:
    void strokePath(QPainter &painter, QPainter::CompositionMode mode) const;

private:
    QPainterPath m_path;
    bool m_moved = false;  // the path drops moves of no length, so remember there was one
};

// The pen's path, drawn with the clear composition: what lies under the stroke becomes transparent.
class ACEDrawingEraserTool : public ACEDrawingPenTool
{
public:
    using ACEDrawingPenTool::ACEDrawingPenTool;
    void draw(QPainter &painter) override;
};

class ACEDrawingLineTool : public ACEDrawingDragTool
{
public:
    void draw(QPainter &painter) override;
};

// Rectangle and ellipse share the drag geometry; each saves its box when a stroke ends anywhere.
class ACEDrawingBoxTool : public ACEDrawingDragTool
{
public:
    bool fill() const { return m_fill; }
    void setFill(bool fill) { m_fill = fill; }
    // Set at every draw; width and height are negative when the drag went left or up.
    QRectF rect() const { return m_rect; }

protected:
    void prepare(QPainter &painter);
    void save(bool isYuan) const;

private:
    bool m_fill = false;
    QRectF m_rect;
};

class ACEDrawingRectangleTool : public ACEDrawingBoxTool
{
public:
    ACEDrawingRectangleTool();
    void draw(QPainter &painter) override;
    void saveYuan();

private:
    TouchEndObserver m_touchEnd;
};

class ACEDrawingEllipseTool : public ACEDrawingBoxTool
{
public:
    ACEDrawingEllipseTool();
    void draw(QPainter &painter) override;
    void saveRect();

private:
    TouchEndObserver m_touchEnd;
};

// Draws its image at the image's own size, centred on the first touch point.
class ACEDrawingImageTool : public ACEDrawingDragTool
{
public:
    explicit ACEDrawingImageTool(const QImage &image = {});

    void draw(QPainter &painter) override;

    QImage image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }

private:
    QImage m_image;
};

// A polygon tool that records its drag and draws nothing; no tool code makes it.
class ACEDrawingBianXing : public ACEDrawingDragTool
{
public:
    void draw(QPainter &painter) override;
};
