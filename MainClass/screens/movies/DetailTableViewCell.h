#pragma once
// A row of the showing chooser that holds option buttons (dates, showings, cards) or, with none,
// a line of text. It has no behaviour of its own: the chooser lays its buttons into it.
//
// Outlets by objectName: textLabel.
#include <QWidget>

class QLabel;

class DetailTableViewCell : public QWidget
{
    Q_OBJECT
public:
    explicit DetailTableViewCell(QWidget *parent = nullptr);

    QLabel *textLabel = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
