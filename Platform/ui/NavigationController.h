#pragma once
// A stack of screens with a navigation bar on top.
//
// Hook order of a push from A to B (animated or not):
//   B.viewDidLoad (first time), A.viewWillDisappear, B.viewWillAppear, A.viewDidDisappear, B.viewDidAppear
// and the mirror image for a pop. Hooks run only while the navigation controller itself is on
// screen; otherwise the new top appears with its container.
//
// Ownership: the controller takes what is pushed. A popped controller goes back, hidden, to the
// parent widget it had before it was pushed; one that had none is deleted (deleteLater), so the
// pointers the pop calls return are good until the event loop runs again.
//
// Focus: a screen that goes out of sight (covered by a push, or popped) gives up the focus; no
// field of the screen that shows takes it unasked.
#include "Platform/ui/ViewController.h"

class QLabel;
class QPushButton;

class NavigationBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 64;   // 20 points of status area and a 44-point bar

    explicit NavigationBar(QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }            // objectName "navigationTitle"
    QPushButton *backButton() const { return m_back; }        // objectName "navigationBackButton"

    // Shows the item's title and buttons; the back button when there is a screen to go back to.
    void showItem(NavigationItem *item, bool canGoBack);

signals:
    void backButtonClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutItems();
    void returnButtons();

    QLabel *m_title;
    QPushButton *m_back;
    QPointer<NavigationItem> m_item;
    QPointer<QWidget> m_left;
    QPointer<QWidget> m_right;
    bool m_canGoBack = false;
};

class NavigationController : public ViewController
{
    Q_OBJECT
public:
    explicit NavigationController(ViewController *rootViewController = nullptr, QWidget *parent = nullptr);
    ~NavigationController() override;

    QList<ViewController *> viewControllers() const;
    void setViewControllers(const QList<ViewController *> &controllers, bool animated = false);
    ViewController *topViewController() const;

    void pushViewController(ViewController *controller, bool animated);
    // Nothing is popped from a stack of one; these then return nothing.
    ViewController *popViewController(bool animated);
    QList<ViewController *> popToRootViewController(bool animated);
    QList<ViewController *> popToViewController(ViewController *controller, bool animated);

    NavigationBar *navigationBar() const { return m_bar; }   // objectName "navigationBar"
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    // Whether a controller on the stack (above the root) asked to hide the tab bar.
    bool hidesBottomBar() const;

    // A navigation controller in a tab shows its root's tab item.
    TabBarItem *tabBarItem() override;

signals:
    void willShowViewController(ViewController *controller, bool animated);
    void didShowViewController(ViewController *controller, bool animated);

protected:
    void resizeEvent(QResizeEvent *event) override;
    QList<ViewController *> childViewControllersForAppearance() const override;

private:
    void replaceStack(const QList<ViewController *> &stack, bool animated, bool forward);
    void finishTransition();
    void layoutChildren();
    QRect contentRect() const;
    void stackChanged();

    NavigationBar *m_bar;
    bool m_barHidden = false;
    QList<QPointer<ViewController>> m_stack;
    QList<QPointer<ViewController>> m_leaving;   // popped, released once the transition ends
    QPointer<ViewController> m_shown;            // the top whose view is on screen
    class QVariantAnimation *m_animation = nullptr;
    std::function<void()> m_animationDone;
};
