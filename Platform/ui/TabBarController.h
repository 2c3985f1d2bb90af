#pragma once
// Tabs of screens with a tab bar at the bottom.
//
// Switching tabs calls old.viewWillDisappear, new.viewWillAppear, old.viewDidDisappear,
// new.viewDidAppear (while the tab bar controller is on screen). A tap on a tab asks
// shouldSelectViewController, selects and then emits didSelectViewController; setting the
// selection in code emits only selectedIndexChanged.
// The tab bar hides when setTabBarHidden(true) (or tabBar()->hide()) says so, or while the
// selected navigation controller holds a screen that hides the bottom bar; the selected screen
// then takes the whole height.
#include "Platform/ui/ViewController.h"

class QAbstractButton;
class QLabel;

class TabBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 49;

    explicit TabBar(QWidget *parent = nullptr);

    int count() const { return m_buttons.size(); }
    QAbstractButton *buttonAt(int index) const;   // objectName "tabBarButton<index>"
    QLabel *badgeAt(int index) const;             // objectName "tabBarBadge<index>"
    int selectedIndex() const { return m_selected; }

    void setBackgroundImage(const QPixmap &image);
    void setSelectionIndicatorImage(const QPixmap &image);
    // Colour of the selected tab's title; the others are grey.
    void setTintColor(const QColor &color);

    // Hiding the bar by hand counts like setTabBarHidden.
    void setVisible(bool visible) override;

signals:
    void tabTapped(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class TabBarController;
    void setItems(const QList<TabBarItem *> &items);
    void setSelectedIndex(int index);
    void refresh();
    void layoutButtons();
    void applyVisible(bool visible);

    QList<QAbstractButton *> m_buttons;
    QList<QLabel *> m_badges;
    QList<QPointer<TabBarItem>> m_items;
    int m_selected = -1;
    QPixmap m_background;
    QPixmap m_indicator;
    QColor m_tint;
    bool m_userHidden = false;
    bool m_applying = false;
};

class TabBarController : public ViewController
{
    Q_OBJECT
public:
    explicit TabBarController(QWidget *parent = nullptr);
    ~TabBarController() override;

    // The controllers become children (given back or deleted like popped ones when replaced).
    // The first one is selected.
    void setViewControllers(const QList<ViewController *> &controllers);
    QList<ViewController *> viewControllers() const;

    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    ViewController *selectedViewController() const;
    void setSelectedViewController(ViewController *controller);

    TabBar *tabBar() const { return m_tabBar; }   // objectName "tabBar"
    bool isTabBarHidden() const;
    void setTabBarHidden(bool hidden);
    // The tab bar is on screen now (not hidden by hand nor by a pushed screen).
    bool isTabBarVisible() const;

    // Re-reads whether the selected screen wants the tab bar hidden; navigation controllers call it.
    void updateTabBarVisibility();

signals:
    void didSelectViewController(ViewController *controller, int index);
    void selectedIndexChanged(int index);

protected:
    // Asked before a tap changes the selection.
    virtual bool shouldSelectViewController(ViewController *controller);
    void resizeEvent(QResizeEvent *event) override;
    QList<ViewController *> childViewControllersForAppearance() const override;

private:
    void select(int index);
    void layoutChildren();
    void tabTapped(int index);
    void refreshItems();

    TabBar *m_tabBar;
    QList<QPointer<ViewController>> m_controllers;
    int m_selected = -1;
};
