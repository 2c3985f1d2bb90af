#pragma once
// A row of the older order confirmation: the movie's name, its date, showing and channel, and
// its price.
#include <QWidget>

class QLabel;

class SureBuyCell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 50;

    explicit SureBuyCell(QWidget *parent = nullptr);

    QLabel *cellRtTitle = nullptr;
    QLabel *cellRtDescTV = nullptr;
    QLabel *cellRtPrice = nullptr;
};
