/*
 * Builds a 320 by 120 cart row from absolutely placed children: a check button that shows state
 * only, a poster with a badge over its corner, four stacked plain-text lines and a separator
 * label. The local helper gives the four text lines the same setup, so only their names and frames
 * differ.
 */
#include "cart/ShopCarCell.h"

#include "base/Utils.h"
#include "platform/ImageLoader.h"
#include "widgets/Painted.h"

#include <QLabel>
#include <QPushButton>

namespace {
// Every label made here is left-aligned, vertically centred in its frame, and reads its text as
// plain text.
QLabel *textLabel(const QString &name, const QRect &frame, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(frame);
    // Names, channels and dates come from the server: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}
} // namespace

ShopCarCell::ShopCarCell(QWidget *parent) : QWidget(parent)
{
    resize(320, 120);

    cellBtnCheck = new QPushButton(this);
    cellBtnCheck->setObjectName(QStringLiteral("cellBtnCheck"));
    // A 30-pixel button at y 44 is centred in the 120-pixel row, since 44 + 15 = 59.
    cellBtnCheck->setGeometry(5, 44, 30, 30);
    cellBtnCheck->setIconSize(QSize(22, 22));
    cellBtnCheck->setFlat(true);
    cellBtnCheck->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    // The tick shows the state; the row takes the tap.
    cellBtnCheck->setAttribute(Qt::WA_TransparentForMouseEvents);

    movieImage = new ImageView(this);
    movieImage->setObjectName(QStringLiteral("movieImage"));
    movieImage->setGeometry(37, 14, 72, 92);
    movieImage->setContentMode(ImageView::ContentMode::ScaleAspectFill);

    // It has the same origin as the poster and is made after it, so it is drawn over the poster's
    // top-left 36 pixels.
    hotImgTag = new ImageView(this);
    hotImgTag->setObjectName(QStringLiteral("hotImgTag"));
    hotImgTag->setGeometry(37, 14, 36, 36);
    hotImgTag->setContentMode(ImageView::ContentMode::ScaleAspectFit);

    // Stacked at y 14, 42, 64 and 86. The last one ends at 108, inside the 120-pixel row, right of
    // the poster, which ends at x 109.
    cellRtTitle = textLabel(QStringLiteral("cellRtTitle"), QRect(117, 14, 201, 24), this);
    cellRtDate = textLabel(QStringLiteral("cellRtDate"), QRect(117, 42, 201, 20), this);
    cellRtDescTV = textLabel(QStringLiteral("cellRtDescTV"), QRect(117, 64, 201, 20), this);
    cellRtPrice = textLabel(QStringLiteral("cellRtPrice"), QRect(117, 86, 201, 22), this);

    sepreatLine = new QLabel(this);
    sepreatLine->setObjectName(QStringLiteral("sepreatLine"));
    Painted::fill(sepreatLine, Utils::colorWithHexString(QStringLiteral("#dbdbdb")));
}
