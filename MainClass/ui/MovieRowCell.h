#pragma once
// The movie row of the lists that show a showing or a movie (the cart, the payment screen, the
// orders, the chooser's movie row): the poster with the list badge on its top left corner, the
// text column beside it. Each list's cell derives from it, lays out its own labels and rule, and
// keeps the names its layout gives them (the badge is one pointer of the cell, under its name).
#include <QWidget>

class ImageView;

class MovieRowCell : public QWidget
{
    Q_OBJECT
public:
    ImageView *movieImage = nullptr;   // the poster, "movieImage"

protected:
    // A row of size with the poster at posterFrame and the badge, badgeName, on its corner.
    MovieRowCell(const QSize &size, const QRect &posterFrame, const QString &badgeName, QWidget *parent);

    ImageView *badge = nullptr;
};
