#include "platform/AlertView.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {
constexpr int kBoxWidth = 270;
constexpr int kButtonHeight = 44;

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
    : QWidget(hostWindow(parent)), m_title(title), m_message(message)
{
    setObjectName(QStringLiteral("AlertView"));
    m_host = parentWidget();
    if (!cancelButtonTitle.isEmpty()) {
        m_cancelIndex = 0;
        m_titles.append(cancelButtonTitle);
    }
    for (const QString &other : otherButtonTitles)
        m_titles.append(other);
    QWidget::hide();
    if (m_host)
        m_host->installEventFilter(this);
}

AlertView::~AlertView() = default;

int AlertView::addButtonWithTitle(const QString &title)
{
    m_titles.append(title);
    if (m_box)
        build();
    return m_titles.size() - 1;
}

QString AlertView::buttonTitleAtIndex(int index) const
{
    return m_titles.value(index);
}

int AlertView::firstOtherButtonIndex() const
{
    const int first = m_cancelIndex == 0 ? 1 : 0;
    return first < m_titles.size() ? first : -1;
}

QPushButton *AlertView::buttonAtIndex(int index) const
{
    return m_buttons.value(index);
}

void AlertView::setAlertViewStyle(Style style)
{
    m_style = style;
    if (m_style != Style::Default && !m_field) {
        m_field = new QLineEdit(this);
        m_field->setObjectName(QStringLiteral("alertTextField0"));
    }
    if (m_field) {
        m_field->setEchoMode(m_style == Style::SecureTextInput ? QLineEdit::Password : QLineEdit::Normal);
        m_field->setVisible(m_style != Style::Default && m_box);
    }
    if (m_box)
        build();
}

QLineEdit *AlertView::textFieldAtIndex(int index) const
{
    return index == 0 && m_style != Style::Default ? m_field : nullptr;
}

void AlertView::build()
{
    if (!m_box) {
        m_box = new QWidget(this);
        m_box->setObjectName(QStringLiteral("alertBox"));

        m_titleLabel = new QLabel(m_box);
        m_titleLabel->setObjectName(QStringLiteral("alertTitle"));
        m_titleLabel->setAlignment(Qt::AlignCenter);
        m_titleLabel->setWordWrap(true);
        QFont titleFont = m_titleLabel->font();
        titleFont.setPixelSize(17);
        titleFont.setBold(true);
        m_titleLabel->setFont(titleFont);

        m_messageLabel = new QLabel(m_box);
        m_messageLabel->setObjectName(QStringLiteral("alertMessage"));
        m_messageLabel->setAlignment(Qt::AlignCenter);
        m_messageLabel->setWordWrap(true);
        QFont messageFont = m_messageLabel->font();
        messageFont.setPixelSize(13);
        m_messageLabel->setFont(messageFont);
    }
    m_titleLabel->setText(m_title);
    m_titleLabel->setVisible(!m_title.isEmpty());
    m_messageLabel->setText(m_message);
    m_messageLabel->setVisible(!m_message.isEmpty());
    if (m_field) {
        m_field->setParent(m_box);
        m_field->setVisible(m_style != Style::Default);
    }

    qDeleteAll(m_buttons);
    m_buttons.clear();
    for (int i = 0; i < m_titles.size(); ++i) {
        auto *button = new QPushButton(m_titles[i], m_box);
        button->setObjectName(QStringLiteral("alertButton%1").arg(i));
        button->setFlat(true);
        QFont font = button->font();
        font.setPixelSize(17);
        font.setBold(i == m_cancelIndex);
        button->setFont(font);
        QPalette pal = button->palette();
        pal.setColor(QPalette::ButtonText, QColor(0x00, 0x7a, 0xff));
        button->setPalette(pal);
        connect(button, &QPushButton::clicked, this, [this, i] { clickButtonAtIndex(i); });
        button->show();
        m_buttons.append(button);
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
    int y = 20;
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
    y += 20;
    const int n = m_buttons.size();
    if (n == 2) {
        // Side by side, the first (the cancel button when there is one) at the left.
        m_buttons[0]->setGeometry(0, y, kBoxWidth / 2, kButtonHeight);
        m_buttons[1]->setGeometry(kBoxWidth / 2, y, kBoxWidth - kBoxWidth / 2, kButtonHeight);
        y += kButtonHeight;
    } else {
        // Stacked, the cancel button last.
        for (int i = 0; i < n; ++i) {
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
    m_box->setGeometry((width() - kBoxWidth) / 2, qMax(0, (height() - y) / 2), kBoxWidth, y);
    update();
}

void AlertView::show()
{
    if (m_finished)
        return;
    build();
    m_showing = true;
    relayout();
    raise();
    QWidget::show();
    if (m_field && m_style != Style::Default)
        m_field->setFocus();
}

void AlertView::clickButtonAtIndex(int index)
{
    if (m_finished || index < 0 || index >= m_titles.size())
        return;
    QPointer<AlertView> self(this);
    emit clickedButtonAtIndex(index);
    if (self && m_clickHandler) {
        const ClickHandler handler = m_clickHandler;
        handler(this, index);
    }
    if (self)
        dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(int index, bool)
{
    if (m_finished)
        return;
    m_finished = true;
    m_showing = false;
    hide();
    emit didDismissWithButtonIndex(index);
    deleteLater();
}

QList<AlertView *> AlertView::visibleAlerts(QWidget *anyWidget)
{
    QList<QWidget *> windows;
    if (anyWidget)
        windows.append(anyWidget->window());
    else
        windows = QApplication::topLevelWidgets();
    QList<AlertView *> alerts;
    for (QWidget *window : windows) {
        if (auto *self = qobject_cast<AlertView *>(window); self && self->isShowing())
            alerts.append(self);
        for (QObject *child : window->children()) {
            auto *alert = qobject_cast<AlertView *>(child);
            if (alert && alert->isShowing())
                alerts.append(alert);
        }
    }
    return alerts;
}

void AlertView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 102));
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
        painter.drawLine(r.topLeft(), r.topRight());
        if (m_buttons.size() == 2 && button == m_buttons[1])
            painter.drawLine(r.topLeft(), r.bottomLeft());
    }
}

void AlertView::mousePressEvent(QMouseEvent *event)
{
    // Nothing under the alert takes touches while it shows.
    event->accept();
}

bool AlertView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize && m_box)
        relayout();
    return QWidget::eventFilter(watched, event);
}
