/*
 * Lays out an order-confirmation row 320 wide and kRowHeight tall: the name at the left and the
 * right-aligned price on top, with the description line beneath.
 */
#include "screens/cart/SureBuyCell.h"

#include "ui/ViewParts.h"

#include <QLabel>

SureBuyCell::SureBuyCell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SureBuyCell"));
    resize(320, kRowHeight);
    cellRtTitle = ViewParts::plainLabel(this, QStringLiteral("cellRtTitle"), QRect(15, 4, 210, 22));
    cellRtDescTV = ViewParts::plainLabel(this, QStringLiteral("cellRtDescTV"), QRect(15, 26, 290, 20));
    cellRtPrice = ViewParts::plainLabel(this, QStringLiteral("cellRtPrice"), QRect(225, 4, 80, 22));
    cellRtPrice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The rule sits at y = kRowHeight - 1, the row's last pixel line.
    ViewParts::ruleLabel(this, QStringLiteral("separatorLine"))->setGeometry(0, kRowHeight - 1, 320, 1);
}
