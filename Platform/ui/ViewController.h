#pragma once
// A screen: a widget with the life-cycle hooks the navigation and tab controllers call.
//
// viewDidLoad runs once, before the first appearance (or when view() is first asked for).
// The appearance hooks come in pairs, each exactly once per change:
//   viewWillAppear -> viewDidAppear, viewWillDisappear -> viewDidDisappear.
// Containers (NavigationController, TabBarController, presentations) drive them. A controller
// that no container holds (a window's root, or a controller shown on its own) takes its own
// show and hide events as appearing and disappearing.
#include "Platform/ui/Animations.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class NavigationController;
class TabBarController;
class ViewController;

// What a tab shows for its controller.
class TabBarItem : public QObject
{
    Q_OBJECT
public:
    explicit TabBarItem(QObject *parent = nullptr);
    TabBarItem(const QString &title, const QIcon &image, int tag, QObject *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QIcon image() const { return m_image; }
    void setImage(const QIcon &image);
    // The picture of the selected tab; the plain image when none is set.
    QIcon selectedImage() const { return m_selectedImage.isNull() ? m_image : m_selectedImage; }
    void setSelectedImage(const QIcon &image);
    // Shown in a red bubble on the tab; empty shows none.
    QString badgeValue() const { return m_badgeValue; }
    void setBadgeValue(const QString &value);
    int tag() const { return m_tag; }
    void setTag(int tag);

signals:
    void changed();

private:
    QString m_title;
    QIcon m_image;
    QIcon m_selectedImage;
    QString m_badgeValue;
    int m_tag = 0;
};

// The title and bar buttons a navigation bar shows while its controller is on top. The bar
// buttons belong to the controller; the bar borrows them while the controller is on top.
class NavigationItem : public QObject
{
    Q_OBJECT
public:
    explicit NavigationItem(ViewController *owner);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QWidget *leftBarButtonItem() const { return m_left; }
    void setLeftBarButtonItem(QWidget *button);   // replaces the back button
    QWidget *rightBarButtonItem() const { return m_right; }
    void setRightBarButtonItem(QWidget *button);
    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides);

signals:
    void changed();

private:
    void adopt(QWidget *button);

    ViewController *m_owner;
    QString m_title;
    QPointer<QWidget> m_left;
    QPointer<QWidget> m_right;
    bool m_hidesBackButton = false;
};

class ViewController : public QWidget
{
    Q_OBJECT
public:
    enum class AppearState { Disappeared, Appearing, Appeared, Disappearing };

    explicit ViewController(QWidget *parent = nullptr);
    ~ViewController() override;

    // The screen's view is the controller itself; asking for it loads it first.
    QWidget *view();
    bool isViewLoaded() const { return m_viewLoaded; }
    void loadViewIfNeeded();

    virtual void viewDidLoad();
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);

    AppearState appearState() const { return m_appearState; }
    // For containers: begin calls the will-hook, end the matching did-hook; repeated or
    // unmatched calls are ignored. The controller's container children follow it.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    // The title shows in the navigation bar and, when the tab item has none, on the tab.
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    NavigationItem *navigationItem();
    virtual TabBarItem *tabBarItem();

    // Pushed on a navigation controller inside a tab, the tab bar hides while this is on the stack.
    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBarWhenPushed; }
    void setHidesBottomBarWhenPushed(bool hides) { m_hidesBottomBarWhenPushed = hides; }

    ViewController *parentViewController() const { return m_parentViewController; }
    NavigationController *navigationController() const;
    TabBarController *tabBarController() const;

    // Modal presentation over the whole window. The presented controller is held like a pushed
    // one: on dismissal it goes back to the parent it had before, or is deleted when it had none.
    // Dismissing on either side dismisses the presented controller.
    void presentViewController(ViewController *controller, bool animated, std::function<void()> completion = {});
    void dismissViewController(bool animated, std::function<void()> completion = {});
    ViewController *presentedViewController() const { return m_presented; }
    ViewController *presentingViewController() const { return m_presenting; }

    // The switch of Animations.h (transitions and fades animate only when it is on).
    static bool areAnimationsEnabled();
    static void setAnimationsEnabled(bool enabled);
    static constexpr int kTransitionMs = Animations::kTransitionMs;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The container children that appear and disappear with this controller.
    virtual QList<ViewController *> childViewControllersForAppearance() const { return {}; }

    // Container helpers: take a child (remembering its former parent) and give it back.
    void adoptChild(ViewController *child);
    void releaseChild(ViewController *child);
    // Swaps the shown child: hooks when this controller is on screen, nothing but loading otherwise.
    void transitionChild(ViewController *from, ViewController *to, bool animated, std::function<void(std::function<void()>)> animation);

private:
    void releasePresented(ViewController *presented);

    bool m_viewLoaded = false;
    bool m_appearAnimated = false;
    AppearState m_appearState = AppearState::Disappeared;
    QList<QPointer<ViewController>> m_transitionChildren;
    QString m_title;
    NavigationItem *m_navigationItem = nullptr;
    TabBarItem *m_tabBarItem = nullptr;
    bool m_hidesBottomBarWhenPushed = false;
    QPointer<ViewController> m_parentViewController;
    QPointer<QWidget> m_formerParent;   // where a popped or dismissed controller goes back to
    bool m_hadFormerParent = false;
    QPointer<ViewController> m_presented;
    QPointer<ViewController> m_presenting;
};
