#pragma once
// The movie row of the showing chooser (100 points high): poster, name, badge and the price of
// the chosen showing. It has no behaviour of its own.
//
// Outlets by objectName: movieImage, movieName, moviePrice, hotImageView.
#include "ui/MovieRowCell.h"

class QLabel;

class MovieDetailTableViewCell : public MovieRowCell
{
    Q_OBJECT
public:
    static constexpr int kHeight = 100;

    explicit MovieDetailTableViewCell(QWidget *parent = nullptr);

    QLabel *movieName = nullptr;
    QLabel *moviePrice = nullptr;
    ImageView *hotImageView = nullptr;
};
