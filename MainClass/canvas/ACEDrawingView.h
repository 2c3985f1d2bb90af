#pragma once
// A finger-drawing canvas. Each touch sequence makes one tool for the current tool code; when the
// finger lifts, the tool is baked into a cached bitmap. Finished tools are kept in order, so undo,
// redo and clear redraw the history.
#include "canvas/ACEDrawingTool.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QVariantList>
#include <QWidget>
#include <memory>
#include <vector>

class ACEDrawingView;
class QPainter;

// The host's hooks; each does nothing unless overridden. A view does not own its delegate, and a
// delegate that is destroyed is dropped by every view holding it, so it is never called after.
class ACEDrawingViewDelegate
{
public:
    ACEDrawingViewDelegate() = default;
    virtual ~ACEDrawingViewDelegate();
    Q_DISABLE_COPY_MOVE(ACEDrawingViewDelegate)

    // A touch sequence has made its tool.
    virtual void drawingView_willBeginDrawUsingTool(ACEDrawingView *view, ACEDrawingTool *tool);
    // The sequence has ended and its tool is baked; tool is null when the tool code made none.
    virtual void drawingView_didEndDrawUsingTool(ACEDrawingView *view, ACEDrawingTool *tool);
    // Just before the tool draws, with the painter it draws into, so the host can prepare it.
    virtual void drawingView_Context_UsingTool(ACEDrawingView *view, QPainter *context, ACEDrawingTool *tool);

private:
    friend class ACEDrawingView;
    std::vector<ACEDrawingView *> m_views;
};

class ACEDrawingView : public QWidget
{
    Q_OBJECT
public:
    using ToolPtr = std::shared_ptr<ACEDrawingTool>;

    // Tool codes; any other code draws nothing.
    enum ToolCode : qint32 {
        Pen = 0,
        Line = 1,
        RectangleStroke = 2,
        RectangleFill = 3,
        EllipseStroke = 4,
        EllipseFill = 5,
        Image = 6,
        SanJiao = 7,
        DengJiao = 8,
        NoTool = 9,
        Fill = 10,
        PenSquare = 11,
        Eraser = 12,
    };

    explicit ACEDrawingView(QWidget *parent = nullptr);
    ~ACEDrawingView() override;

    qint32 drawTool() const { return m_drawTool; }
    void setDrawTool(qint32 code) { m_drawTool = code; }

    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor &color) { m_lineColor = color; }
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width) { m_lineWidth = width; }
    qreal lineAlpha() const { return m_lineAlpha; }
    void setLineAlpha(qreal alpha) { m_lineAlpha = alpha; }

    // The stamp of the image tool.
    QImage selectImage() const { return m_selectImage; }
    void setSelectImage(const QImage &image) { m_selectImage = image; }

    bool isClear() const { return m_isClear; }
    void setIsClear(bool isClear);
    bool isImgFill() const { return m_isImgFill; }
    void setIsImgFill(bool isImgFill);
    // Kept for the host; the view does not read them.
    bool isFill() const { return m_isFill; }
    void setIsFill(bool isFill) { m_isFill = isFill; }
    QVariantList &imgsArray() { return m_imgsArray; }

    ACEDrawingViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(ACEDrawingViewDelegate *delegate);

    ACEDrawingTool *currentTool() const { return m_currentTool.get(); }
    const QList<ToolPtr> &pathArray() const { return m_pathArray; }
    const QList<ToolPtr> &bufferArray() const { return m_bufferArray; }
    QImage image() const { return m_image; }
    QPointF currentPoint() const { return m_currentPoint; }
    QPointF previousPoint1() const { return m_previousPoint1; }

    int undoSteps() const { return int(m_bufferArray.size()); }
    bool canUndo() const { return !m_pathArray.isEmpty(); }
    bool canRedo() const { return !m_bufferArray.isEmpty(); }
    void undoLatestStep();
    void redoLatestStep();
    void clear();

    // Redraw: replay the whole history. Otherwise bake the current tool over the old bitmap.
    void updateCacheImage(bool redraw);
    ToolPtr toolWithCurrentSettings() const;

    // The colour of selectImage's pixel at the point (nearest whole pixel), components as stored
    // (premultiplied); invalid when there is no image or the point lies outside it.
    QColor getPixelColorAtLocation(QPointF point) const;

    // One touch sequence, in the view's coordinates; touch and mouse input arrive here.
    void touchesBegan(QPointF location, QPointF previousLocation);
    void touchesMoved(QPointF location, QPointF previousLocation);
    void touchesEnded();
    void touchesCancelled();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend class ACEDrawingViewDelegate;
    void configure();
    void drawToolInto(QPainter &painter, ACEDrawingTool *tool, bool askDelegate);

    qint32 m_drawTool = Pen;
    ToolPtr m_currentTool;
    QList<ToolPtr> m_pathArray;
    QList<ToolPtr> m_bufferArray;
    QImage m_image;
    QImage m_frame;  // live composition of the bitmap and the current tool
    QColor m_lineColor = Qt::black;
    qreal m_lineWidth = 10.0;
    qreal m_lineAlpha = 1.0;
    QImage m_selectImage;
    bool m_isClear = false;
    bool m_isImgFill = false;
    bool m_isFill = false;
    QVariantList m_imgsArray;
    ACEDrawingViewDelegate *m_delegate = nullptr;
    QPointF m_currentPoint;
    QPointF m_previousPoint1;
    bool m_touchDown = false;   // a touch sequence from the touch screen is in progress
    bool m_mouseDown = false;   // a touch sequence from the mouse is in progress
    QPointF m_lastMousePosition;
};
