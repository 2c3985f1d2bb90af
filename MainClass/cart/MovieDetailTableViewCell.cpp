/*
 * Builds a fixed 320-wide row for a movie: a poster, a small badge laid over its top-left corner,
 * a bold wrapped name, a price line, and a one-pixel bottom separator.
 */
#include "cart/MovieDetailTableViewCell.h"

#include "base/Utils.h"
#include "platform/ImageLoader.h"
#include "widgets/Painted.h"

#include <QLabel>

MovieDetailTableViewCell::MovieDetailTableViewCell(QWidget *parent) : QWidget(parent)
{
    // Every child below is placed in absolute pixels for this 320 by kHeight box; nothing is laid
    // out again on resize.
    resize(320, kHeight);

    movieImage = new ImageView(this);
    movieImage->setObjectName(QStringLiteral("movieImage"));
    movieImage->setGeometry(15, 10, 72, 80);
    movieImage->setContentMode(ImageView::ContentMode::ScaleAspectFill);

    // Made after the poster at the same top-left corner, so as a later sibling it is drawn over
    // the poster's corner.
    hotImageView = new ImageView(this);
    hotImageView->setObjectName(QStringLiteral("hotImageView"));
    hotImageView->setGeometry(15, 10, 36, 36);
    hotImageView->setContentMode(ImageView::ContentMode::ScaleAspectFit);

    // Names come from the server: shown as plain text.
    movieName = new QLabel(this);
    movieName->setObjectName(QStringLiteral("movieName"));
    // At 44 pixels high with word wrap, about two lines of the 17-pixel bold font fit; longer
    // names are cut off at the bottom.
    movieName->setGeometry(100, 14, 205, 44);
    movieName->setTextFormat(Qt::PlainText);
    movieName->setWordWrap(true);
    movieName->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont nameFont;
    nameFont.setPixelSize(17);
    nameFont.setBold(true);
    movieName->setFont(nameFont);
    movieName->setStyleSheet(QStringLiteral("color: #303030;"));

    moviePrice = new QLabel(this);
    moviePrice->setObjectName(QStringLiteral("moviePrice"));
    moviePrice->setGeometry(100, 62, 205, 24);
    moviePrice->setTextFormat(Qt::PlainText);
    QFont priceFont;
    priceFont.setPixelSize(16);
    priceFont.setBold(true);
    moviePrice->setFont(priceFont);
    moviePrice->setStyleSheet(QStringLiteral("color: #0091a8;"));

    // The strip sits at y = kHeight - 1, the last pixel row of the cell, across the full 320
    // width.
    Painted::strip(this, QRect(0, kHeight - 1, 320, 1), Utils::colorWithHexString(QStringLiteral("#dbdbdb")));
}
