/*
 * Keeps a stack of ViewControllers under a NavigationBar and slides between the old and the new
 * top screen. Every push, pop and set builds the new list and goes through replaceStack.
 * replaceStack first completes any running transition, adopts the new children, records removed
 * ones in m_leaving and updates the bar and the tab bar. It then hands a finish step, animated or
 * not, to transitionChild. The bar shows the top screen's NavigationItem, borrowing its left and
 * right button widgets and handing them back to the item's parent widget when another item is
 * shown.
 */
#include "Platform/ui/NavigationController.h"

#include "Platform/ui/TabBarController.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVariantAnimation>

// ---------------------------------------------------------------------------------------------
// NavigationBar

NavigationBar::NavigationBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("navigationBar"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xf7, 0xf7, 0xf7));
    setPalette(pal);

    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(QStringLiteral("navigationTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont font = m_title->font();
    font.setPixelSize(17);
    font.setBold(true);
    m_title->setFont(font);

    m_back = new QPushButton(QStringLiteral("‹"), this);
    m_back->setObjectName(QStringLiteral("navigationBackButton"));
    m_back->setFlat(true);
    QFont backFont = m_back->font();
    backFont.setPixelSize(28);
    m_back->setFont(backFont);
    m_back->hide();
    connect(m_back, &QPushButton::clicked, this, &NavigationBar::backButtonClicked);
    resize(320, kHeight);
}

void NavigationBar::returnButtons()
{
    // Borrowed buttons go back, hidden, to the controller that owns them.
    for (QPointer<QWidget> *button : {&m_left, &m_right}) {
        // Only buttons still parented to the bar go back, to the item's parent widget; when there
        // is no such owner, the button stays with the bar, hidden.
        if (*button && (*button)->parentWidget() == this) {
            QWidget *owner = m_item ? qobject_cast<QWidget *>(m_item->parent()) : nullptr;
            (*button)->hide();
            if (owner)
                (*button)->setParent(owner);
            (*button)->hide();
        }
        *button = nullptr;
    }
}

void NavigationBar::showItem(NavigationItem *item, bool canGoBack)
{
    returnButtons();
    // The old item's connection is dropped and a new one made only when the item changes, so one
    // item never holds two connections.
    if (m_item && m_item != item)
        disconnect(m_item, nullptr, this, nullptr);
    if (item && m_item != item) {
        // Any change to the item redraws the title and buttons by showing the item again.
        connect(item, &NavigationItem::changed, this, [this] {
            if (m_item)
                showItem(m_item, m_canGoBack);
        });
    }
    m_item = item;
    m_canGoBack = canGoBack;
    m_title->setText(item ? item->title() : QString());
    if (item) {
        m_left = item->leftBarButtonItem();
        m_right = item->rightBarButtonItem();
        for (QWidget *button : {m_left.data(), m_right.data()}) {
            if (button) {
                button->setParent(this);
                button->show();
            }
        }
    }
    // Back shows only when there is a screen below, no left button takes its place and the item
    // does not hide it.
    m_back->setVisible(canGoBack && !m_left && !(item && item->hidesBackButton()));
    layoutItems();
}

void NavigationBar::layoutItems()
{
    // Title and buttons sit in the bottom 44 pixels of the bar; the title leaves 70 pixels on each
    // side for the buttons.
    const int top = kHeight - 44;
    m_title->setGeometry(70, top, width() - 140, 44);
    m_back->setGeometry(0, top, 50, 44);
    if (m_left) {
        // A button's size hint is clamped between 44x44 and 100x44 and centred in the strip: a
        // 120x30 hint gives a 100x44 button.
        const QSize size = m_left->sizeHint().boundedTo(QSize(100, 44)).expandedTo(QSize(44, 44));
        m_left->setGeometry(4, top + (44 - size.height()) / 2, size.width(), size.height());
    }
    if (m_right) {
        const QSize size = m_right->sizeHint().boundedTo(QSize(100, 44)).expandedTo(QSize(44, 44));
        m_right->setGeometry(width() - size.width() - 4, top + (44 - size.height()) / 2, size.width(), size.height());
    }
}

void NavigationBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutItems();
}

// ---------------------------------------------------------------------------------------------
// NavigationController

NavigationController::NavigationController(ViewController *rootViewController, QWidget *parent)
    : ViewController(parent), m_bar(new NavigationBar(this))
{
    setObjectName(QStringLiteral("NavigationController"));
    // The back button pops with animation.
    connect(m_bar, &NavigationBar::backButtonClicked, this, [this] { popViewController(true); });
    if (rootViewController)
        setViewControllers({rootViewController}, false);
}

NavigationController::~NavigationController()
{
    // Stopping does not run the stored completion; clearing it keeps it from running later against
    // a controller being destroyed.
    if (m_animation)
        m_animation->stop();
    m_animationDone = nullptr;
}

QList<ViewController *> NavigationController::viewControllers() const
{
    QList<ViewController *> list;
    // m_stack may hold entries whose controllers were destroyed; they are skipped here and in
    // topViewController.
    for (const auto &vc : m_stack) {
        if (vc)
            list.append(vc);
    }
    return list;
}

ViewController *NavigationController::topViewController() const
{
    for (int i = m_stack.size() - 1; i >= 0; --i) {
        if (m_stack[i])
            return m_stack[i];
    }
    return nullptr;
}

TabBarItem *NavigationController::tabBarItem()
{
    const QList<ViewController *> stack = viewControllers();
    // The tab item is the root screen's, so a tab keeps its look whatever is pushed onto it.
    if (!stack.isEmpty())
        return stack.first()->tabBarItem();
    return ViewController::tabBarItem();
}

bool NavigationController::hidesBottomBar() const
{
    const QList<ViewController *> stack = viewControllers();
    // Starts at index 1: the root's own flag never hides the bar, only a pushed screen's flag
    // does.
    for (int i = 1; i < stack.size(); ++i) {
        if (stack[i]->hidesBottomBarWhenPushed())
            return true;
    }
    return false;
}

void NavigationController::pushViewController(ViewController *controller, bool animated)
{
    // Null, the controller itself, and a controller already on the stack are ignored.
    if (!controller || controller == this || viewControllers().contains(controller))
        return;
    QList<ViewController *> stack = viewControllers();
    stack.append(controller);
    replaceStack(stack, animated, true);
}

ViewController *NavigationController::popViewController(bool animated)
{
    QList<ViewController *> stack = viewControllers();
    // The root is never popped; null comes back when only the root, or nothing, remains.
    if (stack.size() <= 1)
        return nullptr;
    ViewController *popped = stack.takeLast();
    replaceStack(stack, animated, false);
    return popped;
}

QList<ViewController *> NavigationController::popToRootViewController(bool animated)
{
    const QList<ViewController *> stack = viewControllers();
    if (stack.size() <= 1)
        return {};
    return popToViewController(stack.first(), animated);
}

QList<ViewController *> NavigationController::popToViewController(ViewController *controller, bool animated)
{
    const QList<ViewController *> stack = viewControllers();
    const int index = stack.indexOf(controller);
    // A controller not on the stack, or already on top, pops nothing. Otherwise the screens above
    // it come back: popping to B in [A,B,C,D] returns [C,D].
    if (index < 0 || index == stack.size() - 1)
        return {};
    replaceStack(stack.mid(0, index + 1), animated, false);
    return stack.mid(index + 1);
}

void NavigationController::setViewControllers(const QList<ViewController *> &controllers, bool animated)
{
    QList<ViewController *> stack;
    for (ViewController *vc : controllers) {
        // Nulls, the controller itself and repeats are dropped; a repeated controller keeps its
        // first place.
        if (vc && vc != this && !stack.contains(vc))
            stack.append(vc);
    }
    // Forward when the new top is new to the stack: replacing [A,B] with [A,B,C] slides like a
    // push, and replacing it with [A] slides like a pop.
    const bool forward = !stack.isEmpty() && !viewControllers().contains(stack.last());
    replaceStack(stack, animated, forward);
}

void NavigationController::replaceStack(const QList<ViewController *> &stack, bool animated, bool forward)
{
    // A running slide is completed first, so its screens end in place and its leaving screens are
    // released before the stack changes again.
    finishTransition();

    ViewController *oldTop = m_shown;
    const QList<ViewController *> oldStack = viewControllers();
    for (ViewController *vc : stack)
        adoptChild(vc);
    m_stack.clear();
    for (ViewController *vc : stack)
        m_stack.append(vc);
    // Removed screens stay children until the transition ends, so the outgoing screen can still
    // slide out.
    for (ViewController *vc : oldStack) {
        if (!stack.contains(vc))
            m_leaving.append(vc);
    }

    ViewController *newTop = topViewController();
    m_shown = newTop;
    stackChanged();

    auto releaseLeaving = [this] {
        const auto leaving = std::exchange(m_leaving, {});
        for (const auto &vc : leaving) {
            // A leaving screen that was put back on the stack in the meantime is kept.
            if (vc && !m_stack.contains(vc))
                releaseChild(vc);
        }
    };

    // Same top, as when a screen is inserted below it: nothing moves, and removed screens are
    // released at once.
    if (oldTop == newTop) {
        releaseLeaving();
        return;
    }

    emit willShowViewController(newTop, animated);
    if (newTop) {
        // The new top starts at the content rect, raised above the old one, with the bar above
        // both.
        newTop->setGeometry(contentRect());
        newTop->show();
        newTop->raise();
    }
    m_bar->raise();

    // Animation needs both screens, a visible controller and animations enabled; otherwise the
    // finish step runs directly.
    const bool animate = animated && oldTop && newTop && areAnimationsEnabled() && isVisible();
    QPointer<ViewController> from(oldTop), to(newTop);
    auto finish = [this, from, to, releaseLeaving, animated](const std::function<void()> &done) {
        // The old top is hidden only if later changes have not made it the shown screen again.
        if (from && from != m_shown) {
            // The screen going out of sight gives up the focus first: hidden with it, it would
            // hand the focus along the chain to a field of the screen that shows now, which then
            // acts as if the user had started typing there.
            if (QWidget *focus = QApplication::focusWidget(); focus && from->isAncestorOf(focus))
                focus->clearFocus();
            from->hide();
        }
        const QRect rect = contentRect();
        if (to)
            to->setGeometry(rect);
        done();
        releaseLeaving();
        if (to)
            emit didShowViewController(to, animated);
    };

    std::function<void(std::function<void()>)> animation;
    if (animate) {
        animation = [this, from, to, forward, finish](std::function<void()> done) {
            const QRect rect = contentRect();
            const int w = rect.width();
            m_animation = new QVariantAnimation(this);
            m_animation->setDuration(kTransitionMs);
            m_animation->setStartValue(0.0);
            m_animation->setEndValue(1.0);
            m_animation->setEasingCurve(QEasingCurve::OutCubic);
            // Going back, the outgoing screen is raised so that it covers the screen coming in.
            if (!forward && from)
                from->raise();
            m_bar->raise();
            // Forward, the new top slides in from the right edge while the old one moves left by
            // 30% of the width; back, the old one slides out right over the new one, which comes
            // in from 30% left. With w = 320 and t = 0.5 going forward, the new top is at x + 160
            // and the old one at x - 48.
            connect(m_animation, &QVariantAnimation::valueChanged, this, [from, to, forward, rect, w](const QVariant &v) {
                const double t = v.toDouble();
                if (forward) {
                    if (to)
                        to->move(rect.x() + int(w * (1.0 - t)), rect.y());
                    if (from)
                        from->move(rect.x() - int(w * 0.3 * t), rect.y());
                } else {
                    if (from)
                        from->move(rect.x() + int(w * t), rect.y());
                    if (to)
                        to->move(rect.x() - int(w * 0.3 * (1.0 - t)), rect.y());
                }
            });
            // Stored so that finishTransition can run the completion when a new change cuts the
            // slide short.
            m_animationDone = [finish, done] { finish(done); };
            connect(m_animation, &QVariantAnimation::finished, this, [this] {
                m_animation->deleteLater();
                m_animation = nullptr;
                // Taken with exchange, so the completion runs once whether the animation ends by
                // itself or finishTransition ends it.
                if (auto doneNow = std::exchange(m_animationDone, nullptr))
                    doneNow();
            });
            m_animation->start();
        };
    } else {
        animation = [finish](std::function<void()> done) { finish(done); };
    }
    transitionChild(oldTop, newTop, animated, animation);
}

void NavigationController::finishTransition()
{
    if (!m_animation)
        return;
    // m_animation is cleared before the completion runs, so the completion's geometry and
    // layoutChildren are no longer held back by a running slide.
    QVariantAnimation *animation = std::exchange(m_animation, nullptr);
    animation->stop();
    animation->deleteLater();
    if (auto done = std::exchange(m_animationDone, nullptr))
        done();
}

void NavigationController::stackChanged()
{
    ViewController *top = topViewController();
    // Back is allowed whenever more than one screen is on the stack.
    m_bar->showItem(top ? top->navigationItem() : nullptr, viewControllers().size() > 1);
    // The tab bar checks its visibility again, because hidesBottomBar depends on the stack.
    if (TabBarController *tabs = tabBarController())
        tabs->updateTabBarVisibility();
}

// The animated flag is ignored; the bar shows or hides at once.
void NavigationController::setNavigationBarHidden(bool hidden, bool)
{
    m_barHidden = hidden;
    m_bar->setVisible(!hidden);
    layoutChildren();
}

QRect NavigationController::contentRect() const
{
    if (m_barHidden)
        return rect();
    // The area below the bar, with the height clamped at zero for a controller shorter than the
    // bar.
    return QRect(0, NavigationBar::kHeight, width(), qMax(0, height() - NavigationBar::kHeight));
}

void NavigationController::layoutChildren()
{
    m_bar->setGeometry(0, 0, width(), NavigationBar::kHeight);
    // During a slide the screens' positions belong to the animation, and the finish step sets the
    // new top's geometry afterwards.
    if (m_animation)
        return;
    const QRect rect = contentRect();
    for (const auto &vc : m_stack) {
        if (vc)
            vc->setGeometry(rect);
    }
}

void NavigationController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    layoutChildren();
}

QList<ViewController *> NavigationController::childViewControllersForAppearance() const
{
    // Only the shown top takes part in appearance; screens below it and leaving screens do not.
    if (m_shown)
        return {m_shown.data()};
    return {};
}
