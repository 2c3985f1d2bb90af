/*
 * Builds a fixed-size movie row: the base cell places the poster badge, and the constructor adds a
 * wrapping bold title, a price line below it and a bottom divider.
 */
#include "screens/movies/MovieDetailTableViewCell.h"

#include "core/base/Utils.h"
#include "Platform/ui/ImageLoader.h"
#include "ui/widgets/Painted.h"
#include "ui/ViewParts.h"

#include <QLabel>

MovieDetailTableViewCell::MovieDetailTableViewCell(QWidget *parent)
    : MovieRowCell(QSize(320, kHeight), QRect(15, 10, 72, 80), QStringLiteral("hotImageView"), parent)
{
    hotImageView = badge;

    movieName = ViewParts::plainLabel(this, QStringLiteral("movieName"), QRect(100, 14, 205, 44));
    movieName->setWordWrap(true);
    // Top alignment keeps a one-line title flush with the poster's top instead of centred in its
    // 44-pixel box.
    movieName->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    movieName->setFont(ViewParts::systemFont(17, true));
    movieName->setStyleSheet(QStringLiteral("color: #303030;"));

    moviePrice = ViewParts::plainLabel(this, QStringLiteral("moviePrice"), QRect(100, 62, 205, 24));
    moviePrice->setFont(ViewParts::systemFont(16, true));
    moviePrice->setStyleSheet(QStringLiteral("color: #0091a8;"));

    // At y = kHeight - 1 the one-pixel divider fills the cell's last pixel row.
    Painted::strip(this, QRect(0, kHeight - 1, 320, 1), Utils::colorWithHexString(QStringLiteral("#dbdbdb")));
}
