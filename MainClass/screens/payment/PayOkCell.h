#pragma once
// A row of the payment result page: a showing's name, date and time, channel.
#include <QWidget>

class QLabel;

class PayOkCell : public QWidget
{
    Q_OBJECT
public:
    explicit PayOkCell(QWidget *parent = nullptr);
    QLabel *_labelName = nullptr;
    QLabel *_labelDate = nullptr;
    QLabel *_labelTv = nullptr;
};
