/*
 * Lays out the cart row on MovieRowCell's 320×120 frame, with the poster at 37,14. A tick button
 * sits at the left edge and four text lines are stacked at x 117 beside the poster. The rule's
 * geometry is set per row by the controller. The base class's badge is exposed as hotImgTag, so
 * the controller can set it.
 */
#include "screens/cart/ShopCarCell.h"

#include "ui/ViewParts.h"

#include <QLabel>
#include <QPushButton>

using namespace ViewParts;

ShopCarCell::ShopCarCell(QWidget *parent)
    : MovieRowCell(QSize(320, 120), QRect(37, 14, 72, 92), QStringLiteral("hotImgTag"), parent)
{
    hotImgTag = badge;

    cellBtnCheck = new QPushButton(this);
    cellBtnCheck->setObjectName(QStringLiteral("cellBtnCheck"));
    cellBtnCheck->setGeometry(5, 44, 30, 30);
    cellBtnCheck->setIconSize(QSize(22, 22));
    cellBtnCheck->setFlat(true);
    cellBtnCheck->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    // The tick shows the state; the row takes the tap.
    cellBtnCheck->setAttribute(Qt::WA_TransparentForMouseEvents);

    cellRtTitle = plainLabel(this, QStringLiteral("cellRtTitle"), QRect(117, 14, 201, 24));
    cellRtDate = plainLabel(this, QStringLiteral("cellRtDate"), QRect(117, 42, 201, 20));
    cellRtDescTV = plainLabel(this, QStringLiteral("cellRtDescTV"), QRect(117, 64, 201, 20));
    cellRtPrice = plainLabel(this, QStringLiteral("cellRtPrice"), QRect(117, 86, 201, 22));

    sepreatLine = ruleLabel(this, QStringLiteral("sepreatLine"));
}
