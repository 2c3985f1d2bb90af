/*
 * Runs one drawing canvas. Touch and left-button mouse input both go through touchesBegan,
 * touchesMoved and touchesEnded. Each begin makes a fresh tool from the current code and settings
 * and appends it to the history. The end bakes that tool over the cached bitmap and then posts the
 * touch-end notification that shape tools save on. paintEvent shows the bitmap with the live tool
 * composed in a private layer. Undo and redo move tools between m_pathArray and m_bufferArray and
 * replay what is left. View and delegate keep pointers to each other, which setDelegate and the
 * delegate's destructor keep paired.
 */
#include "canvas/ACEDrawingView.h"

#include "core/base/Logging.h"
#include "core/base/NotificationNames.h"
#include "canvas/ACEDrawingShapes.h"
#include "canvas/ACEDrawingTools.h"
#include "Platform/core/NotificationCenter.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QTouchEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>

// ---- delegate

ACEDrawingViewDelegate::~ACEDrawingViewDelegate()
{
    // Views keep a plain pointer; drop it so none calls into a dead host.
    for (ACEDrawingView *view : m_views)
        view->m_delegate = nullptr;
}

// Empty default hooks, so a host overrides only the ones it needs.
void ACEDrawingViewDelegate::drawingView_willBeginDrawUsingTool(ACEDrawingView *, ACEDrawingTool *)
{
}

void ACEDrawingViewDelegate::drawingView_didEndDrawUsingTool(ACEDrawingView *, ACEDrawingTool *)
{
}

void ACEDrawingViewDelegate::drawingView_Context_UsingTool(ACEDrawingView *, QPainter *, ACEDrawingTool *)
{
}

// ---- view

ACEDrawingView::ACEDrawingView(QWidget *parent)
    : QWidget(parent)
{
    configure();
}

ACEDrawingView::~ACEDrawingView()
{
    // Removes this view from its delegate's list, so the delegate's destructor never writes to a
    // destroyed view.
    setDelegate(nullptr);
}

void ACEDrawingView::configure()
{
    // Starting from an empty history also leaves undo and redo with nothing to do.
    m_pathArray.clear();
    m_bufferArray.clear();
    m_lineColor = Qt::black;
    m_lineWidth = 10.0;
    m_lineAlpha = 1.0;
    // Clear background: whatever lies behind shows through untouched pixels.
    setAutoFillBackground(false);
    // Without this attribute, touch events never reach event() and only the mouse path works.
    setAttribute(Qt::WA_AcceptTouchEvents);
}

void ACEDrawingView::setDelegate(ACEDrawingViewDelegate *delegate)
{
    // Returning early keeps the view from being listed twice in one delegate.
    if (m_delegate == delegate)
        return;
    // Leaves the old delegate's list before joining the new one, so each view is in at most one
    // list.
    if (m_delegate)
        std::erase(m_delegate->m_views, this);
    m_delegate = delegate;
    if (m_delegate)
        m_delegate->m_views.push_back(this);
}

void ACEDrawingView::setIsClear(bool isClear)
{
    m_isClear = isClear;
    update();
}

void ACEDrawingView::setIsImgFill(bool isImgFill)
{
    m_isImgFill = isImgFill;
    // Removing first keeps repeated calls from adding more than one observer.
    if (isImgFill) {
        // Hosts post "drawing"; the view listens but has nothing to do with it.
        NotificationCenter::defaultCenter().removeObserver(this, NotificationNames::kDrawing);
        NotificationCenter::defaultCenter().addObserver(this, NotificationNames::kDrawing, [](const Notification &) {});
    }
}

ACEDrawingView::ToolPtr ACEDrawingView::toolWithCurrentSettings() const
{
    // NoTool and unknown codes give nullptr; the touch handlers then skip drawing and add nothing
    // to the history.
    switch (m_drawTool) {
    case Pen:
        // Pen and PenSquare differ only in the flag, which the pen tool ignores.
        return std::make_shared<ACEDrawingPenTool>(true);
    case Line:
        return std::make_shared<ACEDrawingLineTool>();
    case RectangleStroke:
    case RectangleFill: {
        auto tool = std::make_shared<ACEDrawingRectangleTool>();
        tool->setFill(m_drawTool == RectangleFill);
        return tool;
    }
    case EllipseStroke:
    case EllipseFill: {
        auto tool = std::make_shared<ACEDrawingEllipseTool>();
        tool->setFill(m_drawTool == EllipseFill);
        return tool;
    }
    case Image: {
        auto tool = std::make_shared<ACEDrawingImageTool>(m_selectImage);
        // The stamp takes touches before any setInitialPoint call.
        tool->setUserInteractionEnabled(true);
        return tool;
    }
    case SanJiao:
        return std::make_shared<ACEDrawingSanJiao>();
    case DengJiao:
        return std::make_shared<ACEDrawingDengJiao>();
    case Fill:
        return std::make_shared<ACEDrawingFill>();
    case PenSquare:
        return std::make_shared<ACEDrawingPenTool>(false);
    case Eraser:
        return std::make_shared<ACEDrawingEraserTool>(true);
    default:
        return nullptr;
    }
}

static bool isImageTool(const ACEDrawingTool *tool)
{
    // The image tool is special-cased in several places: no tap move, no bake, and in paintEvent
    // it leaves the live layer unused.
    return dynamic_cast<const ACEDrawingImageTool *>(tool) != nullptr;
}

void ACEDrawingView::touchesBegan(QPointF location, QPointF previousLocation)
{
    // A new tool for every sequence, given the settings as they are now; later setter calls leave
    // strokes already started untouched.
    const ToolPtr tool = toolWithCurrentSettings();
    m_currentTool = tool;
    if (!tool)
        return;
    tool->setLineWidth(m_lineWidth);
    tool->setLineColor(m_lineColor);
    tool->setLineAlpha(m_lineAlpha);
    // The tool joins the history when the touch begins, so undo can remove it even mid-stroke.
    m_pathArray.append(tool);

    m_previousPoint1 = previousLocation;
    m_currentPoint = location;
    tool->setInitialPoint(m_currentPoint);

    if (m_delegate)
        m_delegate->drawingView_willBeginDrawUsingTool(this, tool.get());

    // A tap is a whole stroke: the pen shows a dot, other tools get a last point equal to the first.
    if (!isImageTool(tool.get()))
        touchesMoved(location, previousLocation);
}

void ACEDrawingView::touchesMoved(QPointF location, QPointF previousLocation)
{
    // The tool receives the previous point first; the pen bends its curve through it.
    if (m_currentTool)
        m_currentTool->moveFromPoint(previousLocation, location);
    update();
}

void ACEDrawingView::touchesEnded()
{
    // Bakes before the delegate hears of the end, so didEnd sees the updated bitmap.
    updateCacheImage(false);
    // The local copy keeps the tool alive through the hook and the reset below.
    const ToolPtr tool = m_currentTool;
    if (m_delegate)
        m_delegate->drawingView_didEndDrawUsingTool(this, tool.get());
    m_currentTool.reset();
    // A new stroke drops whatever undo had put aside, so redo has nothing left.
    m_bufferArray.clear();
    update();
}

void ACEDrawingView::touchesCancelled()
{
    // A cancelled sequence is kept and baked exactly like one that ended.
    touchesEnded();
}

void ACEDrawingView::drawToolInto(QPainter &painter, ACEDrawingTool *tool, bool askDelegate)
{
    // Each tool starts from the same painter state; what it or the host sets stays with it.
    painter.save();
    // The hook is skipped in image-fill mode and during history replays.
    if (askDelegate && !m_isImgFill && m_delegate)
        m_delegate->drawingView_Context_UsingTool(this, &painter, tool);
    tool->draw(painter);
    painter.restore();
}

void ACEDrawingView::updateCacheImage(bool redraw)
{
    const qreal scale = devicePixelRatioF();
    // The bitmap matches the widget in device pixels, at least 1×1. Example: 101 px wide at ratio
    // 1.5 gives ceil(151.5) = 152.
    const QSize pixels(std::max(1, int(std::ceil(width() * scale))), std::max(1, int(std::ceil(height() * scale))));
    QImage next(pixels, QImage::Format_ARGB32_Premultiplied);
    next.setDevicePixelRatio(scale);
    next.fill(Qt::transparent);

    const ToolPtr tool = m_currentTool;  // a hook may change the history while we draw
    bool baked = false;
    {
        QPainter painter(&next);
        painter.setRenderHint(QPainter::Antialiasing);
        // A replay starts from the transparent image and draws every kept tool in order; the old
        // bitmap is dropped.
        if (redraw) {
            const QList<ToolPtr> history = m_pathArray;
            for (const ToolPtr &finished : history)
                drawToolInto(painter, finished.get(), false);
        } else {
            // Baking draws the old bitmap at the origin, then the current tool over it.
            if (!m_image.isNull())
                painter.drawImage(QPointF(0, 0), m_image);
            // An image stamp is not baked here and appears in the bitmap only when the history is
            // replayed.
            if (tool && !isImageTool(tool.get())) {
                drawToolInto(painter, tool.get(), true);
                baked = true;
            }
        }
    }
    // The bitmap is swapped in before the notification, so observers see the new bitmap.
    m_image = next;
    // The shape tools save their shapes on this.
    if (baked)
        NotificationCenter::defaultCenter().postNotification(NotificationNames::kTouchEnd);
}

void ACEDrawingView::undoLatestStep()
{
    if (!canUndo())
        return;
    // The most recent stroke goes last into the buffer; redo takes it back from there, so steps
    // undo and redo in reverse order.
    m_bufferArray.append(m_pathArray.takeLast());
    updateCacheImage(true);
    update();
}

void ACEDrawingView::redoLatestStep()
{
    if (!canRedo())
        return;
    m_pathArray.append(m_bufferArray.takeLast());
    updateCacheImage(true);
    update();
}

void ACEDrawingView::clear()
{
    // Both lists are emptied, so a clear can be neither undone nor redone.
    m_bufferArray.clear();
    m_pathArray.clear();
    updateCacheImage(true);
    update();
}

QColor ACEDrawingView::getPixelColorAtLocation(QPointF point) const
{
    // The colour is read from the stamp image, not from the drawing.
    if (m_selectImage.isNull())
        return {};
    // 8 bits a channel, alpha first, premultiplied.
    const QImage argb = m_selectImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (argb.isNull()) {
        std::fputs("Context not created!", stderr);
        return {};
    }
    // Rounded to the nearest pixel. Example: (2.5, 3.4) reads pixel (3,3).
    const long x = std::lround(point.x());
    const long y = std::lround(point.y());
    if (x < 0 || y < 0 || x >= argb.width() || y >= argb.height())
        return {};
    // Counts four bytes a pixel in rows with no padding; it is used only in the log. Example:
    // width 10, pixel (3,2) gives 4·(20+3) = 92.
    const int offset = int(4 * ((argb.width() * y) + x));
    qCDebug(lcCanvas).noquote() << QString::asprintf("offset: %d", offset);
    const QRgb pixel = argb.pixel(int(x), int(y));
    const int alpha = qAlpha(pixel);
    const int red = qRed(pixel);
    const int green = qGreen(pixel);
    const int blue = qBlue(pixel);
    qCDebug(lcCanvas).noquote() << QString::asprintf("offset: %i colors: RGB A %i %i %i  %i", offset, red, green, blue, alpha);
    // Each 0–255 component is scaled to 0–1.
    return QColor::fromRgbF(red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f);
}

// ---- drawing and input

void ACEDrawingView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    ACEDrawingTool *tool = m_currentTool.get();
    // With no live tool to show, the bitmap is stretched over the widget's rect.
    if (m_isClear || !tool || isImageTool(tool)) {
        if (!m_image.isNull())
            painter.drawImage(QRectF(rect()), m_image);
        return;
    }
    // Compose in a layer of our own, so the eraser's clear composition shows what lies behind.
    const qreal scale = devicePixelRatioF();
    const QSize pixels(std::max(1, int(std::ceil(width() * scale))), std::max(1, int(std::ceil(height() * scale))));
    // The layer is reused between paints and made again only when the widget's pixel size or ratio
    // changes.
    if (m_frame.size() != pixels || m_frame.devicePixelRatio() != scale) {
        m_frame = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_frame.setDevicePixelRatio(scale);
    }
    // Clearing each time leaves transparent the pixels the eraser clears, so the widget's
    // background shows through.
    m_frame.fill(Qt::transparent);
    {
        QPainter layer(&m_frame);
        layer.setRenderHint(QPainter::Antialiasing);
        if (!m_image.isNull())
            layer.drawImage(QRectF(rect()), m_image);
        // The extra reference keeps the tool alive if a hook resets m_currentTool during the draw.
        const ToolPtr keep = m_currentTool;
        drawToolInto(layer, keep.get(), true);
    }
    painter.drawImage(QPointF(0, 0), m_frame);
}

bool ACEDrawingView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto *touch = static_cast<QTouchEvent *>(event);
        // Touch events are always accepted so the widget keeps receiving updates for the sequence.
        event->accept();
        // Only the first touch point drives drawing, and touch input is ignored while a mouse
        // sequence runs.
        if (touch->points().isEmpty() || m_mouseDown)
            return true;
        const QEventPoint &point = touch->points().first();
        if (event->type() == QEvent::TouchBegin) {
            m_touchDown = true;
            touchesBegan(point.position(), point.position());
        } else if (!m_touchDown) {
            return true;
        } else if (event->type() == QEvent::TouchUpdate) {
            // Updates whose point has not moved are skipped, so no zero-length segments are added.
            if (point.position() != point.lastPosition())
                touchesMoved(point.position(), point.lastPosition());
        } else {
            // The flag is reset before the end is handled, so a new sequence may start from the
            // hooks.
            m_touchDown = false;
            if (event->type() == QEvent::TouchEnd)
                touchesEnded();
            else
                touchesCancelled();
        }
        return true;
    }
    default:
        return QWidget::event(event);
    }
}

void ACEDrawingView::mousePressEvent(QMouseEvent *event)
{
    // Other buttons, or a press during any running sequence, go back to Qt unhandled.
    if (event->button() != Qt::LeftButton || m_mouseDown || m_touchDown) {
        event->ignore();
        return;
    }
    m_mouseDown = true;
    // Kept so each move can pass the previous mouse position.
    m_lastMousePosition = event->position();
    touchesBegan(event->position(), event->position());
}

void ACEDrawingView::mouseMoveEvent(QMouseEvent *event)
{
    // Moves with no button held are ignored.
    if (!m_mouseDown)
        return;
    const QPointF previous = m_lastMousePosition;
    m_lastMousePosition = event->position();
    touchesMoved(event->position(), previous);
}

void ACEDrawingView::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the left button's release ends the mouse sequence.
    if (event->button() != Qt::LeftButton || !m_mouseDown)
        return;
    m_mouseDown = false;
    touchesEnded();
}
