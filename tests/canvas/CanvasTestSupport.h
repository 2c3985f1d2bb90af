#pragma once
// Drives whole touch sequences on a drawing view and reads its cached bitmap.
#include "canvas/ACEDrawingView.h"

#include <QColor>
#include <QImage>
#include <QPointF>

inline void stroke(ACEDrawingView &view, int code, QPointF from, QPointF to)
{
    view.setDrawTool(code);
    view.touchesBegan(from, from);
    if (to != from)
        view.touchesMoved(to, from);
    view.touchesEnded();
}

inline QColor pixelAt(const QImage &image, QPointF point)
{
    const qreal scale = image.devicePixelRatio();
    return image.pixelColor(int(point.x() * scale), int(point.y() * scale));
}

inline bool painted(const QImage &image, QPointF point)
{
    return pixelAt(image, point).alpha() > 0;
}
