#include "cart/DetailTableViewCell.h"

#include <QLabel>

DetailTableViewCell::DetailTableViewCell(QWidget *parent) : QWidget(parent)
{
    textLabel = new QLabel(this);
    textLabel->setObjectName(QStringLiteral("textLabel"));
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void DetailTableViewCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    textLabel->setGeometry(rect());
}
