/*
 * Implements tab items, navigation items and the base screen controller that containers drive.
 * Each ViewController keeps a four-state appearance machine. A begin/end pair calls the will- and
 * did-hooks once and passes to the children childViewControllersForAppearance lists; the children
 * begin touched are recorded, and end reaches that same set. Containers take children with
 * adoptChild, swap the shown one with transitionChild, and give them back with releaseChild.
 * Presentation reparents a controller to the window and slides it in; dismissal runs the hooks,
 * then returns it to its former parent or deletes it. A controller that no container or presenter
 * holds drives itself from its show and hide events.
 */
#include "Platform/ui/ViewController.h"

#include "Platform/ui/NavigationController.h"
#include "Platform/ui/TabBarController.h"

#include <QEvent>
#include <QGuiApplication>
#include <QShowEvent>
#include <QVariantAnimation>

// ---------------------------------------------------------------------------------------------
// TabBarItem

TabBarItem::TabBarItem(QObject *parent) : QObject(parent) {}

TabBarItem::TabBarItem(const QString &title, const QIcon &image, int tag, QObject *parent)
    : QObject(parent), m_title(title), m_image(image), m_tag(tag)
{
}

void TabBarItem::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit changed();
}

// Emits on every call, unlike title and badge, which skip unchanged values.
void TabBarItem::setImage(const QIcon &image)
{
    m_image = image;
    emit changed();
}

void TabBarItem::setSelectedImage(const QIcon &image)
{
    m_selectedImage = image;
    emit changed();
}

void TabBarItem::setBadgeValue(const QString &value)
{
    if (m_badgeValue == value)
        return;
    m_badgeValue = value;
    emit changed();
}

void TabBarItem::setTag(int tag)
{
    m_tag = tag;
    emit changed();
}

// ---------------------------------------------------------------------------------------------
// NavigationItem

NavigationItem::NavigationItem(ViewController *owner) : QObject(owner), m_owner(owner) {}

void NavigationItem::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit changed();
}

void NavigationItem::adopt(QWidget *button)
{
    // Until a bar borrows it, the button waits hidden in its controller.
    if (button && !button->parentWidget()) {
        // The owner becomes its parent, so the button is deleted with the controller unless a bar
        // keeps it.
        button->setParent(m_owner);
        button->hide();
    }
}

void NavigationItem::setLeftBarButtonItem(QWidget *button)
{
    // Held as a QPointer, so a deleted button reads back as null.
    m_left = button;
    adopt(button);
    emit changed();
}

void NavigationItem::setRightBarButtonItem(QWidget *button)
{
    m_right = button;
    adopt(button);
    emit changed();
}

void NavigationItem::setHidesBackButton(bool hides)
{
    m_hidesBackButton = hides;
    emit changed();
}

// ---------------------------------------------------------------------------------------------
// ViewController

bool ViewController::areAnimationsEnabled()
{
    return Animations::enabled();
}

void ViewController::setAnimationsEnabled(bool enabled)
{
    Animations::setEnabled(enabled);
}

ViewController::ViewController(QWidget *parent) : QWidget(parent)
{
    // The phone's screen until a window or a container sizes it.
    resize(320, 568);
}

// The presented controller is parented to the window, not to this, so it is deleted here
// explicitly; the QPointer is null when it is already gone.
ViewController::~ViewController()
{
    if (m_presented)
        delete m_presented.data();
}

QWidget *ViewController::view()
{
    loadViewIfNeeded();
    return this;
}

void ViewController::loadViewIfNeeded()
{
    if (m_viewLoaded)
        return;
    // The flag is set before viewDidLoad, so calling view() inside that hook does not run it
    // again.
    m_viewLoaded = true;
    viewDidLoad();
}

void ViewController::viewDidLoad() {}
void ViewController::viewWillAppear(bool) {}
void ViewController::viewDidAppear(bool) {}
void ViewController::viewWillDisappear(bool) {}
void ViewController::viewDidDisappear(bool) {}

// Repeating a direction is ignored, but a reversal is not. For example, Appearing followed by
// begin(false) runs viewWillDisappear, and the next end calls only viewDidDisappear, so
// viewDidAppear never runs for that appearance.
void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    if (appearing) {
        if (m_appearState == AppearState::Appeared || m_appearState == AppearState::Appearing)
            return;
        // The view is loaded before viewWillAppear, so the hooks always see viewDidLoad done.
        loadViewIfNeeded();
        m_appearState = AppearState::Appearing;
        m_appearAnimated = animated;
        viewWillAppear(animated);
    } else {
        if (m_appearState == AppearState::Disappeared || m_appearState == AppearState::Disappearing)
            return;
        m_appearState = AppearState::Disappearing;
        m_appearAnimated = animated;
        viewWillDisappear(animated);
    }
    // The started children are recorded so end reaches exactly these, even if the container's list
    // changes in between; null entries are skipped.
    m_transitionChildren.clear();
    for (ViewController *child : childViewControllersForAppearance()) {
        if (!child)
            continue;
        m_transitionChildren.append(child);
        child->beginAppearanceTransition(appearing, animated);
    }
}

void ViewController::endAppearanceTransition()
{
    if (m_appearState == AppearState::Appearing) {
        m_appearState = AppearState::Appeared;
        // The animated flag given to begin is replayed to the did-hook.
        viewDidAppear(m_appearAnimated);
    } else if (m_appearState == AppearState::Disappearing) {
        m_appearState = AppearState::Disappeared;
        viewDidDisappear(m_appearAnimated);
    } else {
        return;
    }
    // The list is emptied before the children run, so a begin called from inside a hook starts a
    // fresh list. Children deleted since begin read as null and are skipped.
    const auto children = std::exchange(m_transitionChildren, {});
    for (const auto &child : children) {
        if (child)
            child->endAppearanceTransition();
    }
}

void ViewController::setTitle(const QString &title)
{
    m_title = title;
    navigationItem()->setTitle(title);
    if (m_tabBarItem && m_tabBarItem->title().isEmpty())
        m_tabBarItem->setTitle(title);
}

NavigationItem *ViewController::navigationItem()
{
    if (!m_navigationItem)
        m_navigationItem = new NavigationItem(this);
    return m_navigationItem;
}

// Created on first use and seeded with the current title; overriding can supply another item.
TabBarItem *ViewController::tabBarItem()
{
    if (!m_tabBarItem) {
        m_tabBarItem = new TabBarItem(this);
        m_tabBarItem->setTitle(m_title);
    }
    return m_tabBarItem;
}

NavigationController *ViewController::navigationController() const
{
    // The nearest enclosing navigation controller wins; the presenting chain is searched only when
    // no parent is one.
    for (ViewController *p = m_parentViewController; p; p = p->m_parentViewController) {
        if (auto *nav = qobject_cast<NavigationController *>(p))
            return nav;
    }
    // A presented screen answers for the screen that presented it.
    if (m_presenting)
        return m_presenting->navigationController();
    return nullptr;
}

TabBarController *ViewController::tabBarController() const
{
    for (ViewController *p = m_parentViewController; p; p = p->m_parentViewController) {
        if (auto *tabs = qobject_cast<TabBarController *>(p))
            return tabs;
    }
    if (m_presenting)
        return m_presenting->tabBarController();
    return nullptr;
}

void ViewController::adoptChild(ViewController *child)
{
    // Re-adopting a child this already holds does nothing.
    if (!child || child->m_parentViewController == this)
        return;
    if (child->m_parentViewController) {
        // Moved from another container: that one lets go first.
        child->m_parentViewController->releaseChild(child);
    }
    // The outside parent is recorded only when none is held yet, so an earlier one (for example,
    // from a presentation) is kept.
    if (!child->m_hadFormerParent) {
        child->m_formerParent = child->parentWidget();
        child->m_hadFormerParent = child->parentWidget() != nullptr;
    }
    child->m_parentViewController = this;
    child->setParent(this);
    // Stays hidden until the container shows it.
    child->hide();
}

void ViewController::releaseChild(ViewController *child)
{
    if (!child || child->m_parentViewController != this)
        return;
    child->m_parentViewController = nullptr;
    child->hide();
    // A child with a surviving former parent goes back there hidden. One that had none, or whose
    // former parent was deleted, is unparented and deleted later.
    if (child->m_hadFormerParent) {
        QWidget *former = child->m_formerParent;
        child->m_hadFormerParent = false;
        child->m_formerParent = nullptr;
        if (former) {
            child->setParent(former);
            child->hide();
            return;
        }
    }
    child->setParent(nullptr);
    child->deleteLater();
}

void ViewController::transitionChild(ViewController *from, ViewController *to, bool animated,
                                     std::function<void(std::function<void()>)> animation)
{
    // Hooks run only when this is Appeared. While it is Appearing, the swap is folded into its own
    // transition. While it is Disappeared or Disappearing, nothing runs beyond the load.
    const AppearState state = m_appearState;
    const bool hooks = state == AppearState::Appeared;
    // A controller off screen loads its children when it comes on screen itself.
    if (to && state != AppearState::Disappeared && state != AppearState::Disappearing)
        to->loadViewIfNeeded();
    if (hooks) {
        if (from)
            from->beginAppearanceTransition(false, animated);
        if (to)
            to->beginAppearanceTransition(true, animated);
    } else if (state == AppearState::Appearing) {
        // Swapped while this is coming on screen: the old child leaves at once, the new one
        // finishes appearing together with this controller.
        if (from) {
            from->beginAppearanceTransition(false, false);
            from->endAppearanceTransition();
            // Removed so this controller's end does not end it a second time; the new child is
            // appended so it gets its did-hook when this controller ends.
            m_transitionChildren.removeAll(from);
        }
        if (to) {
            to->beginAppearanceTransition(true, animated);
            m_transitionChildren.append(to);
        }
    }
    QPointer<ViewController> guardFrom(from), guardTo(to);
    // Does nothing when hooks were not run here, because in the Appearing case this controller's
    // own end finishes the new child.
    auto done = [guardFrom, guardTo, hooks] {
        if (!hooks)
            return;
        if (guardFrom)
            guardFrom->endAppearanceTransition();
        if (guardTo)
            guardTo->endAppearanceTransition();
    };
    // An animation must call done when it finishes, or the did-hooks never run.
    if (animation)
        animation(done);
    else
        done();
}

void ViewController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only a controller no container holds follows its own visibility.
    if (!event->spontaneous() && !m_parentViewController && !m_presenting) {
        // Shown directly, not animated: the will- and did-hook run back to back.
        beginAppearanceTransition(true, false);
        endAppearanceTransition();
    }
}

void ViewController::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous() && !m_parentViewController && !m_presenting) {
        beginAppearanceTransition(false, false);
        endAppearanceTransition();
    }
}

// Installed on the host window while a controller is presented, and removed on release.
bool ViewController::eventFilter(QObject *watched, QEvent *event)
{
    // A presented controller follows the size of the window it covers.
    if (m_presented && watched == m_presented->parentWidget() && event->type() == QEvent::Resize)
        m_presented->setGeometry(m_presented->parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ViewController::presentViewController(ViewController *controller, bool animated, std::function<void()> completion)
{
    // Refuses a null controller, itself, or a second presentation while one is up.
    if (!controller || controller == this || m_presented)
        return;
    QWidget *host = window();
    if (!controller->m_hadFormerParent) {
        controller->m_formerParent = controller->parentWidget();
        controller->m_hadFormerParent = controller->parentWidget() != nullptr;
    }
    m_presented = controller;
    controller->m_presenting = this;
    controller->setParent(host);
    controller->setGeometry(host->rect());
    host->installEventFilter(this);
    controller->loadViewIfNeeded();

    // Visibility also counts, so a visible presenter whose state was never driven still gets its
    // hooks.
    const bool hooks = m_appearState == AppearState::Appeared || isVisible();
    if (hooks) {
        beginAppearanceTransition(false, animated);
        controller->beginAppearanceTransition(true, animated);
    }
    controller->raise();
    controller->show();

    QPointer<ViewController> self(this), presented(controller);
    auto done = [self, presented, hooks, completion] {
        if (hooks) {
            if (self)
                self->endAppearanceTransition();
            if (presented)
                presented->endAppearanceTransition();
        }
        if (completion)
            completion();
    };
    if (animated && areAnimationsEnabled()) {
        auto *slide = new QVariantAnimation(controller);
        slide->setDuration(kTransitionMs);
        // On a 568-pixel-tall window the controller starts at y 568 and eases to 0 over
        // kTransitionMs.
        slide->setStartValue(host->height());
        slide->setEndValue(0);
        slide->setEasingCurve(QEasingCurve::OutCubic);
        connect(slide, &QVariantAnimation::valueChanged, controller,
                [controller](const QVariant &y) { controller->move(0, y.toInt()); });
        // The controller is the context object, so done does not run if it is deleted mid-slide.
        connect(slide, &QVariantAnimation::finished, controller, done);
        controller->move(0, host->height());
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        done();
    }
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion)
{
    // Called on the presented side, this forwards to the presenter; with nothing presented on
    // either side, only completion runs.
    if (!m_presented) {
        if (m_presenting) {
            m_presenting->dismissViewController(animated, std::move(completion));
            return;
        }
        if (completion)
            completion();
        return;
    }
    ViewController *presented = m_presented;
    // When the presented controller has already disappeared, no hooks run and it is only released.
    const bool hooks = presented->m_appearState != AppearState::Disappeared;
    if (hooks) {
        presented->beginAppearanceTransition(false, animated);
        beginAppearanceTransition(true, animated);
    }
    QPointer<ViewController> self(this), guard(presented);
    auto done = [self, guard, hooks, completion] {
        if (hooks) {
            if (guard)
                guard->endAppearanceTransition();
            if (self)
                self->endAppearanceTransition();
        }
        // Released after the hooks, so viewDidDisappear still runs while it is in the window.
        if (self && guard)
            self->releasePresented(guard);
        if (completion)
            completion();
    };
    if (animated && areAnimationsEnabled() && presented->parentWidget()) {
        auto *slide = new QVariantAnimation(presented);
        slide->setDuration(kTransitionMs);
        slide->setStartValue(presented->y());
        slide->setEndValue(presented->parentWidget()->height());
        slide->setEasingCurve(QEasingCurve::InCubic);
        connect(slide, &QVariantAnimation::valueChanged, presented,
                [presented](const QVariant &y) { presented->move(0, y.toInt()); });
        // With this as the context object, a presenter deleted mid-slide never runs done, so the
        // presented controller is not released here.
        connect(slide, &QVariantAnimation::finished, this, done);
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        done();
    }
}

void ViewController::releasePresented(ViewController *presented)
{
    // A stale or unknown controller is ignored.
    if (m_presented != presented)
        return;
    if (QWidget *host = presented->parentWidget())
        host->removeEventFilter(this);
    m_presented = nullptr;
    presented->m_presenting = nullptr;
    presented->hide();
    QWidget *former = presented->m_hadFormerParent ? presented->m_formerParent.data() : nullptr;
    presented->m_hadFormerParent = false;
    presented->m_formerParent = nullptr;
    if (former) {
        presented->setParent(former);
        presented->hide();
    } else {
        presented->setParent(nullptr);
        presented->deleteLater();
    }
}
