/*
 * Builds the two kinds of row in the smart-card list. A card row places three labels (remark,
 * number, city) in fixed columns sized from their own fonts, and paints its own background and
 * bottom rule. A grey section header carries a fixed hint line. The labels shorten text only when
 * painting, so the text a caller sets stays whole. Selection is only a flag that changes the
 * painted background.
 */
#include "screens/cards/CardCells.h"

#include "ui/ViewParts.h"

#include <QPainter>
#include <QStyle>

namespace {

// A one-line label that paints its text elided at its right edge when it is wider than the label.
class ElidingLabel : public QLabel
{
public:
    ElidingLabel(QWidget *parent, const QString &objectName) : QLabel(parent)
    {
        setObjectName(objectName);
        // Plain text, so a remark that looks like markup is shown exactly as typed.
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect room = contentsRect();
        // The text is shortened against the contents rect, so any label margins are kept; text()
        // itself is never changed.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
        style()->drawItemText(&painter, room, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
    }
};

} // namespace

CardsDetailTableViewCell::CardsDetailTableViewCell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CardsDetailTableViewCell"));
    resize(320, kHeight);
    nameLabel = new ElidingLabel(this, QStringLiteral("nameLabel"));
    idLabel = new ElidingLabel(this, QStringLiteral("idLabel"));
    cityId = new ElidingLabel(this, QStringLiteral("cityId"));
    nameLabel->setStyleSheet(QStringLiteral("font-size: 14px; color: #303030;"));
    idLabel->setStyleSheet(QStringLiteral("font-size: 13px; color: #656565;"));
    cityId->setStyleSheet(QStringLiteral("font-size: 13px; color: #656565;"));
    cityId->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The number column takes a sixteen-digit number whole, the city column a city name of five
    // characters; the remark has the rest.
    idLabel->ensurePolished();
    // Both labels are polished before they are measured, so their fontMetrics carry the font sizes
    // from the style sheets above; measured earlier, the columns would fit the default font.
    cityId->ensurePolished();
    const int number = idLabel->fontMetrics().horizontalAdvance(QStringLiteral("0000000000000000")) + 2;
    const int city = cityId->fontMetrics().horizontalAdvance(QStringLiteral("乌鲁木齐市")) + 2;
    // The remark column gets what is left. For example, at width 320 with a number column of 120
    // and a city column of 70, it gets 320 - 30 - 16 - 120 - 70 = 84.
    const int remark = width() - 2 * kMargin - 2 * kGap - number - city;
    nameLabel->setGeometry(kMargin, 0, remark, kHeight);
    // geometry().right() is the last pixel inside the remark column, so the +1 starts the gap just
    // after it.
    idLabel->setGeometry(nameLabel->geometry().right() + 1 + kGap, 0, number, kHeight);
    // The city column is placed from the right margin, so together with its right alignment the
    // city name ends at the same x in every row.
    cityId->setGeometry(width() - kMargin - city, 0, city, kHeight);
}

void CardsDetailTableViewCell::setSelected(bool selected)
{
    // Setting the same state again returns early and skips the repaint.
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void CardsDetailTableViewCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_selected ? QColor(0xd9, 0xd9, 0xd9) : Qt::white);
    // The bottom rule is one pixel high on the row's last line. It starts at the left margin and
    // runs to the right edge.
    painter.fillRect(QRect(kMargin, height() - 1, width() - kMargin, 1), QColor(0xdb, 0xdb, 0xdb));
}

NewCardTableViewCell::NewCardTableViewCell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NewCardTableViewCell"));
    resize(320, kHeight);
    // Auto-fill makes the palette's Window colour paint the grey header background.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xec, 0xec, 0xec));
    setPalette(pal);
    QLabel *hint = ViewParts::plainLabel(this, QStringLiteral("hintLabel"), QRect(15, 0, 300, kHeight));
    hint->setText(QStringLiteral("已绑定的机顶盒（长按可修改备注或删除）"));
    hint->setStyleSheet(QStringLiteral("font-size: 13px; color: #656565;"));
}
