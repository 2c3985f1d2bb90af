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
    // The other rows' margin, left and right, and the room between two columns.
    static constexpr int kMargin = 15;
    static constexpr int kGap = 8;
    explicit CardsDetailTableViewCell(QWidget *parent = nullptr);

    // Each label keeps its text inside its column: what does not fit ends in "…" when painted,
    // the label's text stays whole.
    QLabel *nameLabel;   // the remark
    QLabel *idLabel;     // the card number
    QLabel *cityId;      // the card's city name, in spite of its name

    // Drawn selected (while a menu or dialog acts on the row).
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected = false;
};

class NewCardTableViewCell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    explicit NewCardTableViewCell(QWidget *parent = nullptr);
};
