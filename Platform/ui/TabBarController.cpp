/*
 * TabBar lays out one tool button per item, each with a badge label, and paints the background, a
 * top line and the selection indicator. It rebuilds and refreshes those from TabBarItems and their
 * changed signals. TabBarController keeps its child controllers in a QPointer list, shows one of
 * them at a time above the bar, and routes taps through shouldSelectViewController. Whether the
 * bar is shown is decided in two places: TabBar::setVisible records the user's wish in
 * m_userHidden and asks the controller, and the controller applies the combined result through
 * applyVisible.
 */
#include "Platform/ui/TabBarController.h"

#include "Platform/ui/NavigationController.h"

#include <QLabel>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

// ---------------------------------------------------------------------------------------------
// TabBar

namespace {

// A tab's button: its picture and title only. The bar draws the selected tab's ground; the button
// draws no frame, hover panel or focus of its own over it (a pointer left over a tapped tab would
// cover the selected look with a light panel), and a touch gives it no focus.
class TabBarButton : public QToolButton
{
public:
    explicit TabBarButton(QWidget *parent) : QToolButton(parent) { setFocusPolicy(Qt::NoFocus); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // Clearing these states and drawing only the label leaves just the icon and text, with no
        // panel or frame.
        option.state &= ~(QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On | QStyle::State_HasFocus |
                          QStyle::State_AutoRaise | QStyle::State_Raised);
        painter.drawControl(QStyle::CE_ToolButtonLabel, option);
    }
};

} // namespace

TabBar::TabBar(QWidget *parent) : QWidget(parent), m_tint(QColor(0x00, 0x7a, 0xff))
{
    setObjectName(QStringLiteral("tabBar"));
    // 320 wide until a controller lays it out.
    resize(320, kHeight);
}

QAbstractButton *TabBar::buttonAt(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

QLabel *TabBar::badgeAt(int index) const
{
    return index >= 0 && index < m_badges.size() ? m_badges[index] : nullptr;
}

void TabBar::setBackgroundImage(const QPixmap &image)
{
    m_background = image;
    update();
}

void TabBar::setSelectionIndicatorImage(const QPixmap &image)
{
    m_indicator = image;
    update();
}

void TabBar::setTintColor(const QColor &color)
{
    m_tint = color;
    refresh();
}

void TabBar::setVisible(bool visible)
{
    // A change applied by the controller passes straight through; otherwise it would overwrite
    // m_userHidden and call back into updateTabBarVisibility.
    if (m_applying) {
        QWidget::setVisible(visible);
        return;
    }
    // Under a controller, the bar may stay hidden even after show(), for example while a
    // navigation controller hides the bottom bar.
    m_userHidden = !visible;
    if (auto *controller = qobject_cast<TabBarController *>(parentWidget()))
        controller->updateTabBarVisibility();
    else
        QWidget::setVisible(visible);
}

void TabBar::applyVisible(bool visible)
{
    m_applying = true;
    QWidget::setVisible(visible);
    m_applying = false;
}

void TabBar::setItems(const QList<TabBarItem *> &items)
{
    // The old items are disconnected so that a dropped item no longer triggers refresh.
    for (const auto &item : std::as_const(m_items)) {
        if (item)
            disconnect(item, nullptr, this, nullptr);
    }
    // Badges are children of their buttons, so they are deleted here with them and their list only
    // needs clearing.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_badges.clear();
    m_items.clear();
    for (int i = 0; i < items.size(); ++i) {
        TabBarItem *item = items[i];
        m_items.append(item);
        auto *button = new TabBarButton(this);
        button->setObjectName(QStringLiteral("tabBarButton%1").arg(i));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setIconSize(QSize(28, 28));
        QFont font = button->font();
        font.setPixelSize(10);
        button->setFont(font);
        // Buttons are rebuilt on every setItems, so the captured index always matches the button's
        // position.
        connect(button, &QToolButton::clicked, this, [this, i] { emit tabTapped(i); });
        button->show();
        m_buttons.append(button);

        auto *badge = new QLabel(button);
        badge->setTextFormat(Qt::PlainText);
        badge->setObjectName(QStringLiteral("tabBarBadge%1").arg(i));
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(QStringLiteral("background:#ff3b30;color:white;border-radius:9px;padding:0 5px;font-size:11px;"));
        badge->hide();
        m_badges.append(badge);
        // A null item still gets a button; refresh leaves that button blank.
        if (item)
            connect(item, &TabBarItem::changed, this, &TabBar::refresh);
    }
    // A selection past the new count is dropped.
    if (m_selected >= m_buttons.size())
        m_selected = -1;
    layoutButtons();
    refresh();
}

void TabBar::setSelectedIndex(int index)
{
    m_selected = index;
    refresh();
}

void TabBar::refresh()
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        TabBarItem *item = m_items.value(i);
        QAbstractButton *button = m_buttons[i];
        QLabel *badge = m_badges[i];
        const bool selected = i == m_selected;
        if (!item) {
            button->setText(QString());
            button->setIcon(QIcon());
            badge->hide();
            continue;
        }
        button->setText(item->title());
        button->setIcon(selected ? item->selectedImage() : item->image());
        QPalette pal = button->palette();
        // Tabs that are not selected use a fixed grey.
        pal.setColor(QPalette::ButtonText, selected ? m_tint : QColor(0x92, 0x92, 0x92));
        button->setPalette(pal);
        const QString value = item->badgeValue();
        badge->setText(value);
        badge->setVisible(!value.isEmpty());
        if (!value.isEmpty()) {
            badge->adjustSize();
            // The badge is at least 18 wide, so a single character still shows as a round badge.
            // It sits 6 points right of the button's centre; for an 80-wide button that is x 46.
            const int w = qMax(18, badge->width());
            badge->setGeometry(button->width() / 2 + 6, 2, w, 18);
            badge->raise();
        }
    }
    update();
}

void TabBar::layoutButtons()
{
    const int n = m_buttons.size();
    if (n == 0)
        return;
    for (int i = 0; i < n; ++i) {
        // Both edges use the same integer formula, so the tabs leave no gaps: width 320 with n = 3
        // gives edges 0, 106, 213, 320.
        const int x0 = width() * i / n;
        const int x1 = width() * (i + 1) / n;
        m_buttons[i]->setGeometry(x0, 0, x1 - x0, height());
    }
}

void TabBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
    // refresh comes after layout because badge positions depend on button widths.
    refresh();
}

void TabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_background.isNull())
        painter.drawPixmap(rect(), m_background);
    else
        painter.fillRect(rect(), QColor(0xf7, 0xf7, 0xf7));
    painter.setPen(QColor(0xb2, 0xb2, 0xb2));
    painter.drawLine(0, 0, width(), 0);
    // The indicator is stretched over the selected button's rectangle; the buttons, as children,
    // paint over it.
    if (!m_indicator.isNull() && m_selected >= 0 && m_selected < m_buttons.size())
        painter.drawPixmap(m_buttons[m_selected]->geometry(), m_indicator);
}

// ---------------------------------------------------------------------------------------------
// TabBarController

TabBarController::TabBarController(QWidget *parent) : ViewController(parent), m_tabBar(new TabBar(this))
{
    setObjectName(QStringLiteral("TabBarController"));
    connect(m_tabBar, &TabBar::tabTapped, this, &TabBarController::tabTapped);
}

TabBarController::~TabBarController() = default;

QList<ViewController *> TabBarController::viewControllers() const
{
    QList<ViewController *> list;
    for (const auto &vc : m_controllers) {
        if (vc)
            list.append(vc);
    }
    return list;
}

void TabBarController::setViewControllers(const QList<ViewController *> &controllers)
{
    ViewController *old = selectedViewController();
    QList<ViewController *> list;
    for (ViewController *vc : controllers) {
        // Nulls, the controller itself and duplicates are dropped, and the first occurrence keeps
        // its order.
        if (vc && vc != this && !list.contains(vc))
            list.append(vc);
    }
    ViewController *next = list.value(0);
    // The old selection gets its disappearance only when it is not also the new first controller.
    if (old && old != next)
        transitionChild(old, nullptr, false, {});
    // This still reads the old list, so only controllers missing from the new list are released.
    for (ViewController *vc : viewControllers()) {
        if (!list.contains(vc))
            releaseChild(vc);
    }
    m_controllers.clear();
    for (ViewController *vc : list) {
        adoptChild(vc);
        m_controllers.append(vc);
    }
    m_selected = -1;
    refreshItems();
    if (next) {
        m_selected = 0;
        m_tabBar->setSelectedIndex(0);
        // Layout hides every controller except the selected one. The appearance transition runs
        // only for a change of controller, but selectedIndexChanged is emitted either way.
        layoutChildren();
        next->show();
        if (next != old)
            transitionChild(nullptr, next, false, {});
        emit selectedIndexChanged(0);
    } else {
        m_tabBar->setSelectedIndex(-1);
        layoutChildren();
    }
    // The bar is raised last so the newly shown controller does not cover it.
    m_tabBar->raise();
}

void TabBarController::refreshItems()
{
    QList<TabBarItem *> items;
    for (ViewController *vc : viewControllers())
        items.append(vc->tabBarItem());
    m_tabBar->setItems(items);
}

ViewController *TabBarController::selectedViewController() const
{
    return m_selected >= 0 && m_selected < m_controllers.size() ? m_controllers[m_selected].data() : nullptr;
}

void TabBarController::setSelectedIndex(int index)
{
    select(index);
}

void TabBarController::setSelectedViewController(ViewController *controller)
{
    select(viewControllers().indexOf(controller));
}

void TabBarController::select(int index)
{
    // An invalid, deleted or already selected index changes nothing and emits nothing.
    if (index < 0 || index >= m_controllers.size() || !m_controllers[index] || index == m_selected)
        return;
    ViewController *from = selectedViewController();
    ViewController *to = m_controllers[index];
    m_selected = index;
    m_tabBar->setSelectedIndex(index);
    layoutChildren();
    to->show();
    to->raise();
    m_tabBar->raise();
    // The old controller may be deleted before the transition's callback runs, so it is hidden
    // only if it is still alive.
    QPointer<ViewController> guard(from);
    transitionChild(from, to, false, [guard](std::function<void()> done) {
        if (guard)
            guard->hide();
        done();
    });
    emit selectedIndexChanged(index);
}

void TabBarController::tabTapped(int index)
{
    if (index < 0 || index >= m_controllers.size() || !m_controllers[index])
        return;
    ViewController *vc = m_controllers[index];
    // If the override refuses, nothing is selected and nothing is emitted.
    if (!shouldSelectViewController(vc))
        return;
    select(index);
    // Emitted even when the tapped tab was already selected, since select returns early without
    // blocking this.
    emit didSelectViewController(vc, index);
}

bool TabBarController::shouldSelectViewController(ViewController *)
{
    return true;
}

bool TabBarController::isTabBarHidden() const
{
    return m_tabBar->m_userHidden;
}

void TabBarController::setTabBarHidden(bool hidden)
{
    // This sets the flag directly rather than through setVisible, and layout then applies the
    // combined visibility.
    m_tabBar->m_userHidden = hidden;
    layoutChildren();
}

bool TabBarController::isTabBarVisible() const
{
    if (m_tabBar->m_userHidden)
        return false;
    if (auto *nav = qobject_cast<NavigationController *>(selectedViewController()))
        return !nav->hidesBottomBar();
    return true;
}

void TabBarController::updateTabBarVisibility()
{
    layoutChildren();
}

void TabBarController::layoutChildren()
{
    const bool barVisible = isTabBarVisible();
    m_tabBar->applyVisible(barVisible);
    // With a height of 568, the content gets 519 when the bar shows and 568 when it is hidden;
    // qMax keeps the height from going negative in very short windows.
    const int contentHeight = barVisible ? qMax(0, height() - TabBar::kHeight) : height();
    // The bar keeps its place along the bottom edge even while it is hidden.
    m_tabBar->setGeometry(0, height() - TabBar::kHeight, width(), TabBar::kHeight);
    for (int i = 0; i < m_controllers.size(); ++i) {
        if (ViewController *vc = m_controllers[i]) {
            vc->setGeometry(0, 0, width(), contentHeight);
            if (i != m_selected)
                vc->hide();
        }
    }
    m_tabBar->raise();
}

void TabBarController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    layoutChildren();
}

QList<ViewController *> TabBarController::childViewControllersForAppearance() const
{
    // Appearance calls go only to the selected controller.
    if (ViewController *vc = selectedViewController())
        return {vc};
    return {};
}
