#pragma once
// Gestures, windows, overlays and screenshots for tests of real widgets.
#include "Platform/ui/AlertView.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/ui/ProgressHUD.h"
#include "Platform/ui/TabBarController.h"
#include "common/Waits.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScroller>
#include <QTest>
#include <QWidget>
#include <memory>
#include <optional>

// A helper step of a test function; the test function ends with it when it failed.
#define STEP(call) \
    do { \
        call; \
        if (QTest::currentTestFailed()) \
            return; \
    } while (false)

namespace WidgetTest {

// How a failure names a widget: its object name, else its class.
inline QString nameOf(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

inline void sendMouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Presses at from, moves to `to` in steps over about stepMs * steps milliseconds, releases there.
// Under QScroller a drag's moves must carry the left button (QTest::mouseMove carries none).
inline void drag(QWidget *w, QPoint from, QPoint to, int steps = 10, int stepMs = 20)
{
    sendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i) {
        QTest::qWait(stepMs);
        sendMouse(w, QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton, Qt::LeftButton);
    }
    sendMouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// Waits until the scroller of a scroll area's viewport is at rest (a drag, its deceleration, a
// programmatic scroll or a snap to a page over) and what its end handed to the event loop has run
// (an end that animations off tell on the next turn, a scroll that follows); false when it still
// moved after timeoutMs.
inline bool scrollerAtRest(QWidget *viewport, int timeoutMs = 5000)
{
    QScroller *scroller = QScroller::scroller(viewport);
    const auto still = [scroller] { return scroller->state() == QScroller::Inactive; };
    do {
        if (!QTest::qWaitFor(still, timeoutMs) || !Waits::turn())
            return false;
    } while (!still());
    return true;
}

// Taps the widget as a user does: every scroll area around it scrolled to show it whole, then a
// press and release at `at` (its centre by default), sent to the window so that whatever shows
// there takes them. A test failure, and no tap, when the widget is hidden, outside the window or
// under another one there.
inline void tap(QWidget *widget, std::optional<QPoint> at = {})
{
    QVERIFY2(widget, "no widget to tap");
    QVERIFY2(widget->isVisible(), qPrintable(nameOf(widget) + QStringLiteral(" is hidden")));
    for (QWidget *above = widget->parentWidget(); above; above = above->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(above);
        if (area && area->widget() && area->widget()->isAncestorOf(widget))
            area->ensureWidgetVisible(widget, 0, 0);
    }
    QWidget *window = widget->window();
    const QPoint point = widget->mapTo(window, at.value_or(widget->rect().center()));
    QWidget *there = nullptr;
    if (window->rect().contains(point))
        there = window->childAt(point) ? window->childAt(point) : window;
    if (there != widget && !widget->isAncestorOf(there))
        QFAIL(qPrintable(QStringLiteral("cannot tap %1: %2")
                             .arg(nameOf(widget), there ? QStringLiteral("under ") + nameOf(there) : QStringLiteral("outside the window"))));
    // Through the window, as the platform delivers a touch: the widget showing there receives it.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
}

// A picture of what the widget shows, <name>.png under CORVINA_TEST_ARTIFACTS, for a person to
// look at (never compared).
inline void saveScreenshot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("CORVINA_TEST_ARTIFACTS");
    if (folder.isEmpty() || !widget || !QDir().mkpath(folder))
        return;
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// A phone-sized top-level window; the test keeps it, and dropping it ends what it holds.
inline std::unique_ptr<QWidget> phoneWindow(int height = 568)
{
    auto window = std::make_unique<QWidget>();
    window->resize(320, height);
    return window;
}

// Lays content over the whole window and shows the window.
template <typename T>
T *fill(QWidget *window, T *content)
{
    if (content->parentWidget() != window)
        content->setParent(window);
    content->setGeometry(window->rect());
    window->show();
    return content;
}

// A navigation controller over the whole window, its bar hidden, root its first screen.
inline NavigationController *navigationIn(QWidget *window, ViewController *root)
{
    auto *navigation = new NavigationController(root, window);
    navigation->setNavigationBarHidden(true);
    return fill(window, navigation);
}

// The top screen of a tab, as a T (null when it is none).
template <typename T>
T *topOfTab(TabBarController *tabs, int index)
{
    auto *navigation = qobject_cast<NavigationController *>(tabs->viewControllers().value(index));
    return navigation ? qobject_cast<T *>(navigation->topViewController()) : nullptr;
}

// The alert of that object name showing over any window, or null.
inline AlertView *alertNamed(const QString &name)
{
    for (AlertView *alert : AlertView::visibleAlerts())
        if (alert->objectName() == name)
            return alert;
    return nullptr;
}

// Closes every alert that shows, as its first button would.
inline void dismissAlerts()
{
    for (AlertView *alert : AlertView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(0);
}

// The texts of the text-only HUDs ("allTextDialog") that show over the screen.
inline QStringList toastTexts(QWidget *screen)
{
    QStringList texts;
    for (auto *hud : screen->findChildren<ProgressHUD *>(QStringLiteral("allTextDialog")))
        if (hud->isShowing())
            texts << hud->labelText();
    return texts;
}

// The texts of the progress HUDs ("_baseProgRessHUD") that come over a screen from now on, in
// order, each as it appears. A screen's earlier timed hide also ends a later HUD, so an answer
// that comes late may show for a moment only: a test that polls can miss it, this does not.
class ShownHuds : public QObject
{
public:
    explicit ShownHuds(QWidget *screen) { screen->installEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            static_cast<QChildEvent *>(event)->child()->installEventFilter(this);
        } else if (event->type() == QEvent::Show) {
            auto *hud = qobject_cast<ProgressHUD *>(watched);
            if (hud && hud->objectName() == QLatin1String("_baseProgRessHUD"))
                texts << hud->labelText();
        }
        return false;
    }
};

// The text of the screen's newest text-only HUD, showing or on its way out; empty without one.
inline QString lastToast(QWidget *screen)
{
    const auto toasts = screen->findChildren<ProgressHUD *>(QStringLiteral("allTextDialog"));
    return toasts.isEmpty() ? QString() : toasts.last()->labelText();
}

} // namespace WidgetTest
