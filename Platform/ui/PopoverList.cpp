/*
 * Covers the whole window of over with a dimmed layer and places a white framed box at frame,
 * mapped into the window's coordinates. The box holds a title label kTitleHeight tall with a
 * TableView below it. The list is hidden when constructed. show reloads the rows and raises the
 * layer. A press outside the box, or a call to dismiss, hides the list, emits dismissed and
 * deletes it.
 */
#include "Platform/ui/PopoverList.h"

#include "Platform/ui/TableView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kTitleHeight = 40;
}

// over must not be null: the layer is a child of over's window.
PopoverList::PopoverList(const QRect &frame, QWidget *over) : QWidget(over->window())
{
    setObjectName(QStringLiteral("popoverList"));
    setGeometry(parentWidget()->rect());
    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("popoverBox"));
    // Example: if over sits at (10,100) in its window, a frame at (0,0) puts the box at (10,100).
    m_box->setGeometry(QRect(over->mapTo(parentWidget(), frame.topLeft()), frame.size()));
    m_box->setAttribute(Qt::WA_StyledBackground, true);
    m_box->setStyleSheet(QStringLiteral("#popoverBox { background: white; border: 1px solid #c8c8c8; border-radius: 6px; }"));
    m_title = new QLabel(m_box);
    m_title->setObjectName(QStringLiteral("popoverTitle"));
    m_title->setGeometry(0, 0, frame.width(), kTitleHeight);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold; color: #303030; border-bottom: 1px solid #dbdbdb;"));
    m_table = new TableView(m_box);
    m_table->setObjectName(QStringLiteral("popoverTable"));
    // The table is inset 1 px from the border: a 200×300 frame gives a 198×258 table at (1,40).
    m_table->setGeometry(1, kTitleHeight, frame.width() - 2, frame.height() - kTitleHeight - 2);
    QWidget::hide();
}

void PopoverList::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString PopoverList::title() const
{
    return m_title->text();
}

void PopoverList::setScrollEnabled(bool enabled)
{
    m_table->setVerticalScrollBarPolicy(enabled ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_table->setEnabled(true);
}

void PopoverList::show()
{
    // Reloading here makes the rows reflect the data source as it is when the list opens.
    m_table->reloadData();
    raise();
    QWidget::show();
}

void PopoverList::dismiss()
{
    hide();
    emit dismissed();
    // dismissed is emitted while the object is alive; after the event loop runs it is deleted, so
    // no caller may keep the pointer.
    deleteLater();
}

void PopoverList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Alpha 90 of 255 dims the window behind the box.
    painter.fillRect(rect(), QColor(0, 0, 0, 90));
}

void PopoverList::mousePressEvent(QMouseEvent *event)
{
    // The box is a child of the layer, so its geometry and the press position share coordinates.
    if (!m_box->geometry().contains(event->position().toPoint()))
        dismiss();
}
