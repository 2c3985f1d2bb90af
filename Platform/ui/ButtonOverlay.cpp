#include "Platform/ui/ButtonOverlay.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

ButtonOverlay::ButtonOverlay(const QString &title, QWidget *parent) : QWidget(parent), m_title(title) {}

ButtonOverlay::~ButtonOverlay() = default;

int ButtonOverlay::addButtonWithTitle(const QString &title)
{
    m_titles.append(title);
    if (m_box)
        build();
    return int(m_titles.size()) - 1;
}

void ButtonOverlay::setHost(QWidget *host)
{
    if (m_host)
        m_host->removeEventFilter(this);
    m_host = host;
    if (m_host)
        m_host->installEventFilter(this);
}

bool ButtonOverlay::makeBox(const QString &objectName)
{
    if (m_box)
        return false;
    m_box = new QWidget(this);
    m_box->setObjectName(objectName);
    return true;
}

QLabel *ButtonOverlay::makeBoxText(const QString &objectName, int pixelSize, bool bold)
{
    auto *label = new QLabel(m_box);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

void ButtonOverlay::makeButtons(const QString &objectNamePrefix, int pixelSize)
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    for (int i = 0; i < m_titles.size(); ++i) {
        auto *button = new QPushButton(m_titles[i], m_box);
        button->setObjectName(objectNamePrefix + QString::number(i));
        button->setFlat(true);
        QFont font = button->font();
        font.setPixelSize(pixelSize);
        font.setBold(i == m_cancelIndex);
        button->setFont(font);
        connect(button, &QPushButton::clicked, this, [this, i] { clickButtonAtIndex(i); });
        button->installEventFilter(this);
        button->show();
        m_buttons.append(button);
    }
}

bool ButtonOverlay::present()
{
    if (m_finished)
        return false;
    // Over the whole window its host is in now, bottom bars included: a host may have joined
    // that window (a tab's screen, say) after the overlay was made over it.
    if (QWidget *host = m_host ? m_host.data() : parentWidget(); host && host->window() != parentWidget()) {
        QWidget *window = host->window();
        setParent(window);
        setHost(window);
    }
    build();
    m_showing = true;
    relayout();
    raise();
    QWidget::show();
    return true;
}

void ButtonOverlay::clickButtonAtIndex(int index)
{
    if (m_finished || index < 0 || index >= m_titles.size())
        return;
    QPointer<ButtonOverlay> self(this);
    emit clickedButtonAtIndex(index);
    if (self && m_indexHandler) {
        const std::function<void(int)> handler = m_indexHandler;
        handler(index);
    }
    if (self)
        dismissWithClickedButtonIndex(index, true);
}

void ButtonOverlay::dismissWithClickedButtonIndex(int index, bool)
{
    if (m_finished)
        return;
    m_finished = true;
    m_showing = false;
    hide();
    emit didDismissWithButtonIndex(index);
    deleteLater();
}

QList<QWidget *> ButtonOverlay::windowsOf(QWidget *anyWidget)
{
    if (anyWidget)
        return {anyWidget->window()};
    return QApplication::topLevelWidgets();
}

void ButtonOverlay::paintDim(QPainter &painter)
{
    painter.fillRect(rect(), QColor(0, 0, 0, 102));
}

void ButtonOverlay::mousePressEvent(QMouseEvent *event)
{
    // Nothing under the overlay takes touches while it shows.
    event->accept();
}

bool ButtonOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // A button acts only on a tap that began on this overlay: the second tap of a double tap
    // meant for the overlay before it (it reaches a button as a double click, its press having
    // gone to that other overlay) does nothing here.
    auto *button = qobject_cast<QPushButton *>(watched);
    if (button && m_buttons.contains(button)) {
        if (event->type() == QEvent::MouseButtonPress)
            m_pressed = true;
        if (event->type() == QEvent::MouseButtonDblClick && !m_pressed)
            return true;
    }
    if (watched == m_host && event->type() == QEvent::Resize && m_box)
        relayout();
    return QWidget::eventFilter(watched, event);
}
