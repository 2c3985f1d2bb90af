/*
 * Builds the alert on the ButtonOverlay base. The constructor puts cancel first in the titles and
 * binds to the window hostWindow picks. build() makes the box, labels, optional text field and
 * buttons. relayout() stacks them and either centres the box or puts it at the foot, and
 * paintEvent draws the dim, the box and the hairlines. show() presents the alert and then focuses
 * the text field of an input style.
 */
#include "Platform/ui/AlertView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {
constexpr int kBoxWidth = 270;
constexpr int kButtonHeight = 44;
constexpr int kFootMargin = 10;

// Picks the host in this order: the given widget's window, the active window, then the first
// visible top-level that is not an AlertView. It returns null when none is found.
QWidget *hostWindow(QWidget *anyWidget)
{
    if (anyWidget)
        return anyWidget->window();
    if (QWidget *active = QApplication::activeWindow())
        return active;
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget *w : tops) {
        if (w->isVisible() && !qobject_cast<AlertView *>(w))
            return w;
    }
    return nullptr;
}
} // namespace

AlertView::AlertView(const QString &title, const QString &message, const QString &cancelButtonTitle,
                     const QStringList &otherButtonTitles, QWidget *parent)
    : ButtonOverlay(title, hostWindow(parent)), m_message(message)
{
    setObjectName(QStringLiteral("AlertView"));
    if (!cancelButtonTitle.isEmpty()) {
        m_cancelIndex = 0;
        m_titles.append(cancelButtonTitle);
    }
    for (const QString &other : otherButtonTitles)
        m_titles.append(other);
    QWidget::hide();
    setHost(parentWidget());
}

AlertView::~AlertView() = default;

int AlertView::firstOtherButtonIndex() const
{
    // Cancel holds 0 when present, so the others start at 1. With cancel and two others this gives
    // 1; with cancel alone, 1 is past the end and gives -1.
    const int first = m_cancelIndex == 0 ? 1 : 0;
    return first < m_titles.size() ? first : -1;
}

void AlertView::setAlertViewStyle(Style style)
{
    m_style = style;
    // The field is made at the first input style and kept afterwards. A return to Default only
    // hides it.
    if (m_style != Style::Default && !m_field) {
        m_field = new QLineEdit(this);
        m_field->setObjectName(QStringLiteral("alertTextField0"));
    }
    if (m_field) {
        m_field->setEchoMode(m_style == Style::SecureTextInput ? QLineEdit::Password : QLineEdit::Normal);
        // Before the box exists the field stays hidden; build shows it once the box is there.
        m_field->setVisible(m_style != Style::Default && m_box);
    }
    // Rebuilding an alert that is already built lets a style change after show take effect.
    if (m_box)
        build();
}

void AlertView::setAtFoot(bool atFoot)
{
    m_atFoot = atFoot;
    relayout();
}

QLineEdit *AlertView::textFieldAtIndex(int index) const
{
    return index == 0 && m_style != Style::Default ? m_field : nullptr;
}

void AlertView::build()
{
    if (makeBox(QStringLiteral("alertBox"))) {
        m_titleLabel = makeBoxText(QStringLiteral("alertTitle"), 17, true);
        m_messageLabel = makeBoxText(QStringLiteral("alertMessage"), 13);
        // Texts may come from a server (a trade's title): shown as they are, never as markup.
        m_titleLabel->setTextFormat(Qt::PlainText);
        m_messageLabel->setTextFormat(Qt::PlainText);
    }
    m_titleLabel->setText(m_title);
    m_titleLabel->setVisible(!m_title.isEmpty());
    m_messageLabel->setText(m_message);
    m_messageLabel->setVisible(!m_message.isEmpty());
    if (m_field) {
        // The field moves into the box so relayout's coordinates are box coordinates.
        m_field->setParent(m_box);
        m_field->setVisible(m_style != Style::Default);
    }

    makeButtons(QStringLiteral("alertButton"), 17);
    for (QPushButton *button : std::as_const(m_buttons)) {
        QPalette pal = button->palette();
        pal.setColor(QPalette::ButtonText, QColor(0x00, 0x7a, 0xff));
        button->setPalette(pal);
    }
    relayout();
}

void AlertView::relayout()
{
    if (!m_box)
        return;
    if (m_host)
        setGeometry(m_host->rect());
    const int inner = kBoxWidth - 32;
    // A box of buttons only (a share sheet with no title) keeps no empty band above them.
    const bool buttonsOnly = m_title.isEmpty() && m_message.isEmpty() && !(m_field && m_style != Style::Default);
    int y = buttonsOnly ? 0 : 20;
    if (!m_title.isEmpty()) {
        const int h = m_titleLabel->heightForWidth(inner);
        m_titleLabel->setGeometry(16, y, inner, qMax(h, 22));
        y += qMax(h, 22) + 4;
    }
    if (!m_message.isEmpty()) {
        const int h = m_messageLabel->heightForWidth(inner);
        m_messageLabel->setGeometry(16, y, inner, qMax(h, 16));
        y += qMax(h, 16);
    }
    if (m_field && m_style != Style::Default) {
        y += 12;
        m_field->setGeometry(16, y, inner, 28);
        y += 28;
    }
    if (!buttonsOnly)
        y += 20;
    const int n = m_buttons.size();
    // Two buttons each take half of 270, 135 wide. The right one takes the remainder, so an odd
    // width still fills the box.
    if (n == 2) {
        // Side by side, the first (the cancel button when there is one) at the left.
        m_buttons[0]->setGeometry(0, y, kBoxWidth / 2, kButtonHeight);
        m_buttons[1]->setGeometry(kBoxWidth / 2, y, kBoxWidth - kBoxWidth / 2, kButtonHeight);
        y += kButtonHeight;
    } else {
        // Stacked, the cancel button last.
        for (int i = 0; i < n; ++i) {
            // With one button, cancel is laid in the loop itself, so it is never placed twice.
            if (i == m_cancelIndex && n > 1)
                continue;
            m_buttons[i]->setGeometry(0, y, kBoxWidth, kButtonHeight);
            y += kButtonHeight;
        }
        if (m_cancelIndex >= 0 && n > 1) {
            m_buttons[m_cancelIndex]->setGeometry(0, y, kBoxWidth, kButtonHeight);
            y += kButtonHeight;
        }
    }
    // At the foot the box ends kFootMargin above the bottom; otherwise it is centred. qMax keeps
    // its top on screen.
    const int top = m_atFoot ? height() - y - kFootMargin : (height() - y) / 2;
    m_box->setGeometry((width() - kBoxWidth) / 2, qMax(0, top), kBoxWidth, y);
    update();
}

void AlertView::show()
{
    // If present fails, the field is not focused.
    if (!present())
        return;
    if (m_field && m_style != Style::Default)
        m_field->setFocus();
}

void AlertView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintDim(painter);
    if (!m_box)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf7, 0xf7, 0xf7));
    painter.drawRoundedRect(m_box->geometry(), 12, 12);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Hairlines between the message and the buttons, and between the buttons.
    painter.setPen(QColor(0xc8, 0xc7, 0xcc));
    for (QPushButton *button : m_buttons) {
        const QRect r = button->geometry().translated(m_box->pos());
        // A button whose top is the box's top, the first of a buttons-only box, gets no hairline.
        // The right one of a pair also gets a vertical line at its left.
        if (r.top() > m_box->y())
            painter.drawLine(r.topLeft(), r.topRight());
        if (m_buttons.size() == 2 && button == m_buttons[1])
            painter.drawLine(r.topLeft(), r.bottomLeft());
    }
}
