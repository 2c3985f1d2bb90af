#pragma once
// The rows of the orders tab, laid out as their layout files have them; the tab fills them.
//
//  - OrderGroupCell (40 points): an order's header, "_label1" (its number), "priceButton" (its
//    price; on the unpaid list it carries the pay picture and pays the order when tapped),
//    "tittleCellBackGround".
//  - OrderOkCell (reuse identifier "orderSucCell"): a paid showing; OrderNotCell
//    ("orderFailCell"): an unpaid one. Both have the labels "name", "city", "tv", "date",
//    "showTv", "showTvName", "price", "buyDate", the poster "movieImage", the badge "hotImgView"
//    and the separator "_line"; a paid row adds "eprice" and "pprice", an unpaid one
//    "preferentialPrice" and "payPrice".
//
// Texts from the server are shown as they are, never read as markup.
#include "ui/MovieRowCell.h"

#include <QPixmap>
#include <QWidget>

class ImageView;
class QLabel;
class QPushButton;

class OrderGroupCell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    explicit OrderGroupCell(QWidget *parent = nullptr);

    // The picture the unpaid list's price button shows.
    static QPixmap payImage();

    QLabel *_label1;
    QPushButton *priceButton;
    QWidget *tittleCellBackGround;
};

// What the paid and the unpaid rows share.
class OrderShowingCell : public MovieRowCell
{
    Q_OBJECT
public:
    static constexpr int kShortHeight = 158;

    QLabel *name;
    QLabel *city;
    QLabel *tv;
    QLabel *date;
    QLabel *showTv;
    QLabel *showTvName;
    QLabel *price;
    QLabel *buyDate;
    QWidget *_line;
    ImageView *hotImgView;

    // The separator's top at y (a hairline the width of the row).
    void placeLine(int y);

protected:
    OrderShowingCell(const QString &reuseIdentifier, QWidget *parent);
    // A 13-point label on the text column's line (0 is the first under the name).
    QLabel *lineLabel(const QString &objectName, int line);
};

class OrderOkCell : public OrderShowingCell
{
    Q_OBJECT
public:
    static constexpr int kTallHeight = 200;
    explicit OrderOkCell(QWidget *parent = nullptr);

    QLabel *eprice;
    QLabel *pprice;
};

class OrderNotCell : public OrderShowingCell
{
    Q_OBJECT
public:
    explicit OrderNotCell(QWidget *parent = nullptr);

    QLabel *preferentialPrice;
    QLabel *payPrice;
};
