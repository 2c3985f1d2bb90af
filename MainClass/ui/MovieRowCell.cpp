/*
 * Builds the shared part of a movie row: it sizes the row, then adds the poster and the badge on
 * the poster's corner.
 */
#include "ui/MovieRowCell.h"

#include "ui/ViewParts.h"

MovieRowCell::MovieRowCell(const QSize &size, const QRect &posterFrame, const QString &badgeName, QWidget *parent)
    : QWidget(parent)
{
    resize(size);
    movieImage = ViewParts::posterView(this, QStringLiteral("movieImage"), posterFrame);
    badge = ViewParts::badgeView(this, badgeName, posterFrame.topLeft());
}
