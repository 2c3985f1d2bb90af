// View controller hooks as the navigation controller, the tab bar controller and presentations
// drive them; tab selection, badges and the hidden bottom bar.
#include "Platform/ui/NavigationController.h"
#include "Platform/ui/TabBarController.h"
#include "Platform/ui/ViewController.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// Appends name.hook to a shared list from every lifecycle hook, so tests can compare the exact
// order in which containers call them.
class Probe : public ViewController
{
public:
    Probe(const QString &name, QStringList *log, QWidget *parent = nullptr) : ViewController(parent), m_name(name), m_log(log)
    {
        setObjectName(name);
    }
    void viewDidLoad() override { m_log->append(m_name + ".load"); }
    void viewWillAppear(bool) override { m_log->append(m_name + ".willAppear"); }
    void viewDidAppear(bool) override { m_log->append(m_name + ".didAppear"); }
    void viewWillDisappear(bool) override { m_log->append(m_name + ".willDisappear"); }
    void viewDidDisappear(bool) override { m_log->append(m_name + ".didDisappear"); }

private:
    QString m_name;
    // Not owned: it points at a list local to the test, declared before the Window that deletes
    // the probes.
    QStringList *m_log;
};

// The window of the app: a plain widget with the root controller filling it.
struct Window
{
    QWidget widget;
    explicit Window(QWidget *root)
    {
        // 320 by 568 is the size the geometry checks below compute against, such as 568 minus a
        // bar height.
        widget.resize(320, 568);
        // The widget takes ownership of the root controller, so each test's heap-made controllers
        // go with its Window.
        root->setParent(&widget);
        root->setGeometry(widget.rect());
    }
    void show()
    {
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
    }
};

} // namespace

class TestControllers : public QObject
{
    Q_OBJECT

private slots:
    // Puts animations back off after every test, so a data row that turned them on does not reach
    // the next one.
    void cleanup() { ViewController::setAnimationsEnabled(false); }

    void pushAndPopHookOrder_data();
    void pushAndPopHookOrder();
    void popToRootSkipsTheMiddleAndReleasesControllers();
    void controllersOffScreenAppearWithTheirContainer();
    void tabSelectionHooksSignalsAndBadge();
    void selectedTabAlwaysDrawnSelected();
    void pushedControllerHidesTheTabBar();
    void presentAndDismiss();
};

void TestControllers::pushAndPopHookOrder_data()
{
    QTest::addColumn<bool>("animated");
    QTest::addColumn<bool>("animationsOn");
    QTest::newRow("not animated") << false << false;
    QTest::newRow("animated, animations off") << true << false;
    // This is the row in which the push slides, which is when the did-hooks are deferred.
    QTest::newRow("animated, animations on") << true << true;
}

void TestControllers::pushAndPopHookOrder()
{
    QFETCH(bool, animated);
    QFETCH(bool, animationsOn);
    ViewController::setAnimationsEnabled(animationsOn);

    QStringList log;
    auto *a = new Probe(QStringLiteral("A"), &log);
    auto *nav = new NavigationController(a);
    Window window(nav);
    window.show();
    // Showing the window loads the root and runs its appear hooks; the log is cleared so later
    // checks see the push alone.
    QCOMPARE(log, (QStringList{"A.load", "A.willAppear", "A.didAppear"}));
    log.clear();

    QPointer<Probe> b = new Probe(QStringLiteral("B"), &log);
    QSignalSpy shown(nav, &NavigationController::didShowViewController);
    nav->pushViewController(b, animated);
    if (animated && animationsOn) {
        // The did-hooks wait for the slide to end.
        QCOMPARE(log, (QStringList{"B.load", "A.willDisappear", "B.willAppear"}));
        QVERIFY(a->isVisible());
    }
    // Polled because with a slide the signal comes when the animation ends.
    QTRY_COMPARE(shown.count(), 1);
    // Whatever the row, the new controller loads first, both will-hooks come before both
    // did-hooks, and the outgoing controller leads each pair.
    QCOMPARE(log, (QStringList{"B.load", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"}));
    QCOMPARE(nav->topViewController(), b.data());
    QCOMPARE(b->navigationController(), nav);
    QVERIFY(b->isVisible());
    QVERIFY(!a->isVisible());
    // The pushed controller sits below the navigation bar, taking the full width and the rest of
    // the height.
    QCOMPARE(b->geometry(), QRect(0, NavigationBar::kHeight, 320, 568 - NavigationBar::kHeight));
    log.clear();

    // pop hands back the removed controller, and the hooks mirror the push with A now appearing.
    QCOMPARE(nav->popViewController(animated), b.data());
    QTRY_COMPARE(shown.count(), 2);
    QCOMPARE(log, (QStringList{"B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"}));
    QCOMPARE(nav->viewControllers(), QList<ViewController *>{a});
    QVERIFY(a->isVisible());
    // Nobody else held B: it goes.
    QTRY_VERIFY(b.isNull());

    // A stack of one pops nothing.
    log.clear();
    QCOMPARE(nav->popViewController(animated), nullptr);
    QVERIFY(log.isEmpty());
}

void TestControllers::popToRootSkipsTheMiddleAndReleasesControllers()
{
    QStringList log;
    auto *a = new Probe(QStringLiteral("A"), &log);
    auto *nav = new NavigationController(a);
    Window window(nav);
    window.show();

    QWidget keeper;   // a screen that keeps its controller gets it back
    QPointer<Probe> b = new Probe(QStringLiteral("B"), &log);
    QPointer<Probe> c = new Probe(QStringLiteral("C"), &log, &keeper);
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    nav->navigationBar()->hide();
    log.clear();

    // The popped list runs from just above the root to the old top, B then C.
    const QList<ViewController *> popped = nav->popToRootViewController(false);
    QCOMPARE(popped, (QList<ViewController *>{b.data(), c.data()}));
    // Only the old top and the root get hooks; B, never visible during the pop, gets none.
    QCOMPARE(log, (QStringList{"C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear"}));
    QTRY_VERIFY(b.isNull());
    // C had a parent of its own, so it is hidden and handed back to keeper instead of deleted,
    // with no navigation controller left.
    QVERIFY(!c.isNull());
    QCOMPARE(c->parentWidget(), &keeper);
    QVERIFY(c->isHidden());
    QCOMPARE(c->navigationController(), nullptr);
    // Already at the root, a second pop to root returns an empty list.
    QVERIFY(nav->popToRootViewController(false).isEmpty());
}

void TestControllers::controllersOffScreenAppearWithTheirContainer()
{
    QStringList log;
    auto *a = new Probe(QStringLiteral("A"), &log);
    auto *nav = new NavigationController(a);
    Window window(nav);
    auto *b = new Probe(QStringLiteral("B"), &log);
    nav->pushViewController(b, true);
    QVERIFY(log.isEmpty());   // nothing loads or appears before the window shows

    window.show();
    // Only the top controller, B, loads and appears when the window shows; A stays unloaded.
    QCOMPARE(log, (QStringList{"B.load", "B.willAppear", "B.didAppear"}));
    log.clear();
    // Hiding the window runs the disappear hooks of the visible controller.
    window.widget.hide();
    QCOMPARE(log, (QStringList{"B.willDisappear", "B.didDisappear"}));
}

void TestControllers::tabSelectionHooksSignalsAndBadge()
{
    QStringList log;
    auto *tabs = new TabBarController;
    QList<ViewController *> navs;
    QList<Probe *> roots;
    const QStringList titles{"首页", "购物车", "订单", "活动"};
    for (int i = 0; i < 4; ++i) {
        auto *root = new Probe(QStringLiteral("R%1").arg(i), &log);
        root->tabBarItem()->setTitle(titles[i]);
        root->tabBarItem()->setTag(i);
        auto *nav = new NavigationController(root);
        nav->setNavigationBarHidden(true);
        roots.append(root);
        navs.append(nav);
    }
    tabs->setViewControllers(navs);
    Window window(tabs);
    window.show();
    // Only the first tab's root loads at first show; the other tabs wait until selected.
    QCOMPARE(log, (QStringList{"R0.load", "R0.willAppear", "R0.didAppear"}));
    QCOMPARE(roots[2]->tabBarController(), tabs);
    QCOMPARE(tabs->tabBar()->count(), 4);
    QCOMPARE(tabs->tabBar()->buttonAt(1)->text(), QStringLiteral("购物车"));
    QCOMPARE(navs[3]->tabBarItem()->tag(), 3);
    log.clear();

    QSignalSpy selected(tabs, &TabBarController::didSelectViewController);
    QSignalSpy changed(tabs, &TabBarController::selectedIndexChanged);
    auto *button = tabs->findChild<QAbstractButton *>(QStringLiteral("tabBarButton2"));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    // R2 loads on its first selection, between the old tab's will-hook and its own.
    QCOMPARE(log, (QStringList{"R0.willDisappear", "R2.load", "R2.willAppear", "R0.didDisappear", "R2.didAppear"}));
    QCOMPARE(selected.count(), 1);
    // The signal carries the selected controller and its index.
    QCOMPARE(selected.at(0).at(0).value<ViewController *>(), navs[2]);
    QCOMPARE(selected.at(0).at(1).toInt(), 2);
    QCOMPARE(tabs->selectedIndex(), 2);
    QVERIFY(navs[2]->isVisible());
    QVERIFY(!navs[0]->isVisible());

    // Selecting in code tells no delegate; selecting the selected tab changes nothing.
    log.clear();
    tabs->setSelectedIndex(0);
    tabs->setSelectedIndex(0);
    QCOMPARE(selected.count(), 1);
    // Two index changes: the click to 2 and the first set to 0; the repeated set emits nothing,
    // and neither set reaches didSelectViewController.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(log, (QStringList{"R2.willDisappear", "R0.willAppear", "R2.didDisappear", "R0.didAppear"}));

    // The badge label for tab 1 is found by its object name and stays hidden while the badge value
    // is empty.
    auto *badge = tabs->findChild<QLabel *>(QStringLiteral("tabBarBadge1"));
    QVERIFY(badge);
    QVERIFY(!badge->isVisible());
    roots[1]->tabBarItem()->setBadgeValue(QStringLiteral("3"));
    QVERIFY(badge->isVisible());
    QCOMPARE(badge->text(), QStringLiteral("3"));
    // A null string clears the badge and hides the label again.
    roots[1]->tabBarItem()->setBadgeValue(QString());
    QVERIFY(!badge->isVisible());
}

// The selected tab looks selected whatever the pointer, a press or the focus does to its button:
// a pointer left over a tapped tab draws no light panel over its ground and title.
void TestControllers::selectedTabAlwaysDrawnSelected()
{
    auto *tabs = new TabBarController;
    QList<ViewController *> roots;
    for (const QString title : {"首页", "购物车", "订单", "活动"}) {
        auto *root = new ViewController;
        root->tabBarItem()->setTitle(title);
        roots.append(root);
    }
    tabs->setViewControllers(roots);
    // 80 wide: the 320-pixel bar over four tabs gives 80 per tab.
    QPixmap ground(80, 49);
    ground.fill(QColor(0x00, 0x91, 0xa8));
    QPixmap dark(320, 49);
    dark.fill(QColor(0x30, 0x30, 0x30));
    tabs->tabBar()->setBackgroundImage(dark);
    tabs->tabBar()->setSelectionIndicatorImage(ground);
    tabs->tabBar()->setTintColor(Qt::white);
    Window window(tabs);
    window.show();
    tabs->setSelectedIndex(2);
    QAbstractButton *button = tabs->tabBar()->buttonAt(2);
    const QImage plain = tabs->tabBar()->grab().toImage();
    // A point 4 pixels inside the selected button shows the selection ground colour, and this grab
    // is the reference every later grab must equal.
    QCOMPARE(plain.pixelColor(button->geometry().topLeft() + QPoint(4, 4)), QColor(0x00, 0x91, 0xa8));

    // The hover is made both ways: an enter event sent to the button and the under-mouse attribute
    // set directly.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), button->mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(button, &enter);
    button->setAttribute(Qt::WA_UnderMouse, true);
    QCOMPARE(tabs->tabBar()->grab().toImage(), plain);
    button->setFocus(Qt::OtherFocusReason);
    button->setDown(true);
    // Focus and a held press must not change the drawing either.
    QCOMPARE(tabs->tabBar()->grab().toImage(), plain);
    button->setDown(false);
    // A tap gives the button no focus, so no frame for it.
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
}

void TestControllers::pushedControllerHidesTheTabBar()
{
    QStringList log;
    auto *tabs = new TabBarController;
    auto *home = new NavigationController(new Probe(QStringLiteral("H"), &log));
    home->setNavigationBarHidden(true);
    auto *other = new NavigationController(new Probe(QStringLiteral("O"), &log));
    tabs->setViewControllers({home, other});
    Window window(tabs);
    window.show();
    QVERIFY(tabs->tabBar()->isVisible());
    // At the root the home stack leaves room for the tab bar below it.
    QCOMPARE(home->height(), 568 - TabBar::kHeight);

    auto *plain = new Probe(QStringLiteral("P"), &log);
    home->pushViewController(plain, false);
    // A controller without hidesBottomBarWhenPushed leaves the bar shown.
    QVERIFY(tabs->tabBar()->isVisible());

    auto *detail = new Probe(QStringLiteral("D"), &log);
    detail->setHidesBottomBarWhenPushed(true);
    home->pushViewController(detail, true);
    // The bar hides as the animated push starts, checked without polling, and both the stack and
    // the detail take the full 568.
    QVERIFY(!tabs->tabBar()->isVisible());
    QCOMPARE(home->height(), 568);
    QCOMPARE(detail->height(), 568);

    // Still hidden under a screen pushed on top of it; back at the root it returns.
    home->pushViewController(new Probe(QStringLiteral("E"), &log), false);
    QVERIFY(!tabs->tabBar()->isVisible());
    // Popping to the root, whose controller does not hide the bar, brings it back with the shorter
    // height.
    home->popToRootViewController(false);
    QVERIFY(tabs->tabBar()->isVisible());
    QCOMPARE(home->height(), 568 - TabBar::kHeight);

    // Hidden by hand it stays hidden whatever the stack says.
    tabs->tabBar()->hide();
    // Hiding the bar widget directly is read as the controller's hidden state, and the stack grows
    // to full height.
    QVERIFY(tabs->isTabBarHidden());
    QCOMPARE(home->height(), 568);
    home->pushViewController(new Probe(QStringLiteral("F"), &log), false);
    home->popViewController(false);
    QVERIFY(!tabs->tabBar()->isVisible());
    // setTabBarHidden(false) is what brings a hand-hidden bar back.
    tabs->setTabBarHidden(false);
    QVERIFY(tabs->tabBar()->isVisible());
}

void TestControllers::presentAndDismiss()
{
    QStringList log;
    auto *a = new Probe(QStringLiteral("A"), &log);
    auto *nav = new NavigationController(a);
    Window window(nav);
    window.show();
    log.clear();

    QPointer<Probe> reader = new Probe(QStringLiteral("R"), &log);
    bool completed = false;
    // The completion runs later, so the flag is polled.
    a->presentViewController(reader, true, [&completed] { completed = true; });
    QTRY_VERIFY(completed);
    QCOMPARE(log, (QStringList{"R.load", "A.willDisappear", "R.willAppear", "A.didDisappear", "R.didAppear"}));
    // The presented controller covers the whole window, navigation bar included, unlike a pushed
    // one.
    QCOMPARE(reader->geometry(), window.widget.rect());
    QVERIFY(reader->isVisible());
    QCOMPARE(reader->presentingViewController(), a);
    QCOMPARE(a->presentedViewController(), reader.data());
    // It reports the presenting controller's navigation controller though it was never pushed.
    QCOMPARE(reader->navigationController(), nav);
    log.clear();

    reader->dismissViewController(true);
    // Dismissal deletes the reader, which nobody else held, and the hooks mirror the presentation.
    QTRY_VERIFY(reader.isNull());
    QCOMPARE(log, (QStringList{"R.willDisappear", "A.willAppear", "R.didDisappear", "A.didAppear"}));
    QCOMPARE(a->presentedViewController(), nullptr);
}

QTEST_MAIN(TestControllers)
#include "tst_controllers.moc"
