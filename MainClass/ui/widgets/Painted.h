#pragma once
// Plain coloured areas: a background fill, and the bars, rules and dividers the screens draw as
// thin widgets of one colour.
#include <QColor>
#include <QRect>
#include <QString>

class QWidget;

namespace Painted {

// The widget paints its whole area in the colour.
void fill(QWidget *widget, const QColor &color);

// A new widget of one colour over the frame, with the object name when one is given. Like any
// new child, it shows once its parent first does (or when shown itself).
QWidget *strip(QWidget *parent, const QRect &frame, const QColor &color, const QString &objectName = {});

} // namespace Painted
