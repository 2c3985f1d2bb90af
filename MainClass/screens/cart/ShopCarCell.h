#pragma once
// A row of the cart tab: the movie's poster and badge, its name, channel, date and showing, the
// price, and the tick that says whether the row is chosen for purchase. It adds no behaviour of
// its own: a tap anywhere on the row, the tick included, is the table's.
//
// Outlets by objectName: cellRtTitle, cellRtDate, cellRtDescTV, cellRtPrice, cellBtnCheck,
// movieImage, sepreatLine, hotImgTag.
#include "ui/MovieRowCell.h"

class QLabel;
class QPushButton;

class ShopCarCell : public MovieRowCell
{
    Q_OBJECT
public:
    explicit ShopCarCell(QWidget *parent = nullptr);

    QLabel *cellRtTitle = nullptr;
    QLabel *cellRtDate = nullptr;
    QLabel *cellRtDescTV = nullptr;
    QLabel *cellRtPrice = nullptr;
    QPushButton *cellBtnCheck = nullptr;
    QLabel *sepreatLine = nullptr;
    ImageView *hotImgTag = nullptr;
};
