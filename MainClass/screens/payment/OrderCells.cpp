/*
 * Builds the row widgets of the orders tab by hand, in fixed 320-point geometry. OrderGroupCell is
 * an order's 40-point header: a grey ground strip, a number label on the left, and a flat price
 * button on the right carrying a painted pay mark. OrderShowingCell builds on MovieRowCell, which
 * supplies the poster and the badge. It adds a purchase-date label under the badge, a bold name,
 * and six 13-point lines in a text column that starts at x 102. The paid and unpaid subclasses
 * each add two more lines (6 and 7). The orders screen fills the texts, sizes each row and then
 * calls placeLine to move the separator to the row's bottom.
 */
#include "screens/payment/OrderCells.h"

#include "core/base/Utils.h"
#include "Platform/ui/ImageLoader.h"
#include "ui/widgets/Painted.h"
#include "ui/ViewParts.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr int kWidth = 320;
constexpr int kTextX = 102;
constexpr int kTextWidth = 210;
constexpr int kFirstLineY = 28;
constexpr int kLineStep = 15;

} // namespace

using namespace ViewParts;

OrderGroupCell::OrderGroupCell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OrderGroupCell"));
    resize(kWidth, kHeight);
    // The strip covers the whole header, so the header's grey needs no background of its own.
    tittleCellBackGround = Painted::strip(this, QRect(0, 0, kWidth, kHeight), Utils::colorWithHexString(QStringLiteral("#ececec")),
                                          QStringLiteral("tittleCellBackGround"));
    // 216 wide from x 10, the number label ends at x 226, where the price button begins (226 + 88
    // = 314, six points short of the right edge).
    _label1 = plainLabel(this, QStringLiteral("_label1"), QRect(10, 0, 216, kHeight));
    _label1->setStyleSheet(QStringLiteral("color: #303030;"));
    priceButton = new QPushButton(this);
    priceButton->setObjectName(QStringLiteral("priceButton"));
    priceButton->setGeometry(226, 5, 88, 30);
    priceButton->setFlat(true);
    priceButton->setFocusPolicy(Qt::NoFocus);
    priceButton->setIcon(QIcon(payImage()));
    priceButton->setIconSize(QSize(16, 16));
    priceButton->setLayoutDirection(Qt::RightToLeft);   // the picture after the price
    priceButton->setStyleSheet(QStringLiteral("QPushButton { color: #0091a8; font-size: 15px; text-align: right; border: none; }"));
}

QPixmap OrderGroupCell::payImage()
{
    // A round blue mark with a white arrow: the price can be tapped to pay.
    QPixmap picture(32, 32);
    // 32×32 pixels at ratio 2.0 is 16×16 in drawing units, the same as the button's icon size, so
    // every coordinate below is in those 16-unit terms.
    picture.setDevicePixelRatio(2.0);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before the mark is
    // painted.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Utils::colorWithHexString(QStringLiteral("#0091a8")));
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A chevron from (6.5, 4.5) through (10, 8) to (6.5, 11.5): its tip is at y 8, the centre of
    // the circle drawn from 0.5 with a diameter of 15.
    painter.drawPolyline(QPolygonF{{6.5, 4.5}, {10.0, 8.0}, {6.5, 11.5}});
    return picture;
}

OrderShowingCell::OrderShowingCell(const QString &reuseIdentifier, QWidget *parent)
    : MovieRowCell(QSize(kWidth, kShortHeight), QRect(10, 12, 82, 90), QStringLiteral("hotImgView"), parent)
{
    setObjectName(reuseIdentifier);
    setAutoFillBackground(false);
    // hotImgView is another name for the badge MovieRowCell made at (10, 12, 82×90).
    hotImgView = badge;
    // y 108 puts the purchase date just under the badge, whose frame ends at 12 + 90 = 102.
    buyDate = plainLabel(this, QStringLiteral("buyDate"), QRect(10, 108, 82, 16));
    buyDate->setFont(systemFont(11));

    name = plainLabel(this, QStringLiteral("name"), QRect(kTextX, 6, kTextWidth, 22));
    name->setFont(systemFont(17, true));
    name->setStyleSheet(QStringLiteral("color: #303030;"));
    city = lineLabel(QStringLiteral("city"), 0);
    tv = lineLabel(QStringLiteral("tv"), 1);
    date = lineLabel(QStringLiteral("date"), 2);
    showTv = lineLabel(QStringLiteral("showTv"), 3);
    showTvName = lineLabel(QStringLiteral("showTvName"), 4);
    price = lineLabel(QStringLiteral("price"), 5);

    // The separator starts at the short row's bottom; rows that are resized taller move it with
    // placeLine.
    _line = Painted::strip(this, QRect(0, kShortHeight - 1, kWidth, 1), Utils::colorWithHexString(QStringLiteral("#dbdbdb")),
                           QStringLiteral("_line"));
}

QLabel *OrderShowingCell::lineLabel(const QString &objectName, int line)
{
    QLabel *label = plainLabel(this, objectName, QRect(kTextX, kFirstLineY + line * kLineStep, kTextWidth, 16));
    label->setFont(systemFont(13));
    label->setStyleSheet(QStringLiteral("color: #303030;"));
    return label;
}

void OrderShowingCell::placeLine(int y)
{
    // Half a point drawn as the thinnest line a widget has.
    _line->setGeometry(0, y, kWidth, 1);
}

OrderOkCell::OrderOkCell(QWidget *parent) : OrderShowingCell(QStringLiteral("orderSucCell"), parent)
{
    eprice = lineLabel(QStringLiteral("eprice"), 6);
    pprice = lineLabel(QStringLiteral("pprice"), 7);
}

OrderNotCell::OrderNotCell(QWidget *parent) : OrderShowingCell(QStringLiteral("orderFailCell"), parent)
{
    preferentialPrice = lineLabel(QStringLiteral("preferentialPrice"), 6);
    payPrice = lineLabel(QStringLiteral("payPrice"), 7);
}
