/*
 * Gives plain widgets a solid colour through their palette, either on an existing widget or on a
 * new child placed over a frame.
 */
#include "ui/widgets/Painted.h"

#include <QPalette>
#include <QWidget>

void Painted::fill(QWidget *widget, const QColor &color)
{
    // A plain QWidget paints the Window role only when auto-fill is on; without it the palette
    // change has no visible effect.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}

QWidget *Painted::strip(QWidget *parent, const QRect &frame, const QColor &color, const QString &objectName)
{
    auto *widget = new QWidget(parent);
    // An empty name keeps Qt's default empty object name.
    if (!objectName.isEmpty())
        widget->setObjectName(objectName);
    widget->setGeometry(frame);
    fill(widget, color);
    return widget;
}
