/*
 * Builds the chooser row's label and keeps it stretched over the whole row on every resize.
 */
#include "screens/movies/DetailTableViewCell.h"

#include "ui/ViewParts.h"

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
