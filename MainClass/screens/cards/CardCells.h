#pragma once
// The rows of the smart-card list: a bound card (its remark, number and city) and the list's
// section header.
#include <QLabel>
#include <QWidget>

class CardsDetailTableViewCell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 44;
    explicit CardsDetailTableViewCell(QWidget *parent = nullptr);

    QLabel *nameLabel;   // the remark
    QLabel *idLabel;     // the card number
    QLabel *cityId;      // the card's city name, in spite of its name

protected:
    void paintEvent(QPaintEvent *event) override;
};

class NewCardTableViewCell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    explicit NewCardTableViewCell(QWidget *parent = nullptr);
};
