/*
 * Builds and lays out the bottom sheet on the ButtonOverlay base. The constructor fixes the button
 * titles and the destructive and cancel indexes. build() makes the box, title and buttons and
 * colours them, and relayout() stacks them up from the bottom of the host. paintEvent then draws
 * the dim, the rounded panels and the hairlines from the geometry relayout left, and a press
 * outside the box chooses cancel.
 */
#include "Platform/ui/ActionSheet.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {
constexpr int kMargin = 8;
constexpr int kButtonHeight = 44;
constexpr int kGap = 8;
} // namespace

ActionSheet::ActionSheet(const QString &title, const QString &cancelButtonTitle, const QString &destructiveButtonTitle,
                         const QStringList &otherButtonTitles, QWidget *parent)
    : ButtonOverlay(title, nullptr)
{
    setObjectName(QStringLiteral("ActionSheet"));
    if (!destructiveButtonTitle.isEmpty()) {
        m_destructiveIndex = 0;
        m_titles.append(destructiveButtonTitle);
    }
    m_titles.append(otherButtonTitles);
    if (!cancelButtonTitle.isEmpty()) {
        // The cancel index is taken after the destructive and other titles are in. With a
        // destructive button and two others it is 3.
        m_cancelIndex = int(m_titles.size());
        m_titles.append(cancelButtonTitle);
    }
    // The sheet hangs on the top-level window rather than on parent itself, so relayout can cover
    // that window's whole rect.
    if (parent)
        setParent(parent->window());
    QWidget::hide();
}

ActionSheet::~ActionSheet() = default;

void ActionSheet::build()
{
    // The title label is made only when makeBox returns true; its text and visibility below are
    // set again on every build.
    if (makeBox(QStringLiteral("actionSheetBox"))) {
        m_titleLabel = makeBoxText(QStringLiteral("actionSheetTitle"), 13);
        QPalette pal = m_titleLabel->palette();
        pal.setColor(QPalette::WindowText, QColor(0x8f, 0x8e, 0x94));
        m_titleLabel->setPalette(pal);
    }
    m_titleLabel->setText(m_title);
    m_titleLabel->setVisible(!m_title.isEmpty());
    makeButtons(QStringLiteral("actionSheetButton"), 20);
    for (int i = 0; i < m_buttons.size(); ++i) {
        // Only the destructive button is red; the cancel button and the others share the blue.
        const QColor color = i == m_destructiveIndex ? QColor(0xff, 0x3b, 0x30) : QColor(0x00, 0x7a, 0xff);
        m_buttons[i]->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; }").arg(color.name()));
    }
    relayout();
}

void ActionSheet::relayout()
{
    if (!m_box)
        return;
    if (m_host)
        setGeometry(m_host->rect());
    const int boxWidth = width() - 2 * kMargin;
    int y = 0;
    if (!m_title.isEmpty()) {
        // The label gets the box width less 32 of padding and a height of at least 16, plus 24. In
        // a 375-wide window the box is 359 and the label 327 wide; a one-line title of 16 gives a
        // band of 40.
        const int h = qMax(m_titleLabel->heightForWidth(boxWidth - 32), 16) + 24;
        m_titleLabel->setGeometry(16, 0, boxWidth - 32, h);
        y = h;
    }
    // The buttons other than cancel stack under the title; cancel follows after a gap of kGap.
    // With a 40 title band and three other buttons, y reaches 172, cancel sits at 180 and the box
    // is 224 high.
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (i == m_cancelIndex)
            continue;
        m_buttons[i]->setGeometry(0, y, boxWidth, kButtonHeight);
        y += kButtonHeight;
    }
    if (m_cancelIndex >= 0) {
        y += kGap;
        m_buttons[m_cancelIndex]->setGeometry(0, y, boxWidth, kButtonHeight);
        y += kButtonHeight;
    }
    // The box's bottom sits kMargin above the host's bottom; qMax keeps its top on screen when the
    // sheet is taller than the window.
    m_box->setGeometry(kMargin, qMax(0, height() - kMargin - y), boxWidth, y);
    update();
}

void ActionSheet::showInView(QWidget *view)
{
    // A finished sheet is not shown again.
    if (isFinished())
        return;
    // The sheet moves to the window of view when it hangs on another; with no window at all it
    // falls back to the active one.
    if (view && view->window() != parentWidget())
        setParent(view->window());
    if (!parentWidget()) {
        if (QWidget *active = QApplication::activeWindow())
            setParent(active);
    }
    setHost(parentWidget());
    present();
}

void ActionSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintDim(painter);
    if (!m_box)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf7, 0xf7, 0xf7));
    const QRect box = m_box->geometry();
    if (m_cancelIndex >= 0) {
        // The cancel rect is in box coordinates, so it is moved by the box's origin. The upper
        // panel stops kGap above it, which leaves the gap unpainted between the two rounded
        // panels.
        const QRect cancel = m_buttons[m_cancelIndex]->geometry().translated(box.topLeft());
        painter.drawRoundedRect(QRect(box.left(), box.top(), box.width(), cancel.top() - kGap - box.top()), 12, 12);
        painter.drawRoundedRect(cancel, 12, 12);
    } else {
        painter.drawRoundedRect(box, 12, 12);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(0xc8, 0xc7, 0xcc));
    for (int i = 0; i < m_buttons.size(); ++i) {
        // A hairline goes above each button except cancel, and except the first when there is no
        // title, since nothing lies above it.
        if (i == m_cancelIndex || (i == 0 && m_title.isEmpty()))
            continue;
        const QRect r = m_buttons[i]->geometry().translated(box.topLeft());
        painter.drawLine(r.topLeft(), r.topRight());
    }
}

void ActionSheet::mousePressEvent(QMouseEvent *event)
{
    // Every press is accepted so none reaches the window beneath. A press outside the box chooses
    // cancel; without a cancel button it does nothing.
    event->accept();
    if (m_box && !m_box->geometry().contains(event->position().toPoint()) && m_cancelIndex >= 0)
        clickButtonAtIndex(m_cancelIndex);
}
