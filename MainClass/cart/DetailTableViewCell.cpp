/*
 * A cell widget holding one plain label, built in the constructor, which is stretched over the
 * whole cell on every resize.
 */
#include "cart/DetailTableViewCell.h"

#include "widgets/ViewParts.h"

#include <QLabel>

DetailTableViewCell::DetailTableViewCell(QWidget *parent) : QWidget(parent)
{
    textLabel = ViewParts::plainLabel(this, QStringLiteral("textLabel"));
}

void DetailTableViewCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    textLabel->setGeometry(rect());
}
