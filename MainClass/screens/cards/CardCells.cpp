#include "screens/cards/CardCells.h"

#include "ui/ViewParts.h"

#include <QPainter>

CardsDetailTableViewCell::CardsDetailTableViewCell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CardsDetailTableViewCell"));
    resize(320, kHeight);
    nameLabel = ViewParts::plainLabel(this, QStringLiteral("nameLabel"), QRect(15, 0, 80, kHeight));
    idLabel = ViewParts::plainLabel(this, QStringLiteral("idLabel"), QRect(95, 0, 150, kHeight));
    cityId = ViewParts::plainLabel(this, QStringLiteral("cityId"), QRect(245, 0, 70, kHeight));
    nameLabel->setStyleSheet(QStringLiteral("font-size: 14px; color: #303030;"));
    idLabel->setStyleSheet(QStringLiteral("font-size: 13px; color: #656565;"));
    cityId->setStyleSheet(QStringLiteral("font-size: 13px; color: #656565;"));
    cityId->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void CardsDetailTableViewCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(15, height() - 1, width() - 15, 1), QColor(0xdb, 0xdb, 0xdb));
}

NewCardTableViewCell::NewCardTableViewCell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NewCardTableViewCell"));
    resize(320, kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xec, 0xec, 0xec));
    setPalette(pal);
    QLabel *hint = ViewParts::plainLabel(this, QStringLiteral("hintLabel"), QRect(15, 0, 300, kHeight));
    hint->setText(QStringLiteral("已绑定的机顶盒（长按可修改备注或删除）"));
    hint->setStyleSheet(QStringLiteral("font-size: 13px; color: #656565;"));
}
