// The progress HUD's timed hiding, the status tip's lifetime, the alert's and the action sheet's
// button indexes.
#include "Platform/ui/ActionSheet.h"
#include "Platform/ui/AlertView.h"
#include "Platform/ui/ButtonOverlay.h"
#include "Platform/ui/ProgressHUD.h"
#include "Platform/ui/StatusTip.h"
#include "Platform/ui/ViewController.h"
#include "common/Waits.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// A shown 320x568 top-level window with one child view that covers it; overlays are added to the
// view.
struct Window
{
    QWidget widget;
    QWidget *view;
    Window()
    {
        widget.resize(320, 568);
        view = new QWidget(&widget);
        view->setGeometry(widget.rect());
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
    }
};
} // namespace

class TestOverlays : public QObject
{
    Q_OBJECT

private slots:
    // The animation setting is class-wide and the HUD test turns it on, so it is switched off
    // after every test.
    void cleanup() { ViewController::setAnimationsEnabled(false); }

    void hudHidesAfterItsDelay_data();
    void hudHidesAfterItsDelay();
    void hudLookupModesAndKeeping();
    void statusTipShowsAtTheTopAndGoes();
    void statusTipEndsAtTheFirstScheduledHiding();
    void alertButtonIndexes_data();
    void alertButtonIndexes();
    void alertChosenByTapOrByCall_data();
    void alertChosenByTapOrByCall();
    void alertWithSecureField();
    void alertOfButtonsOnlyHasNoEmptyTitle();
    void actionSheetIndexesAndChoice_data();
    void actionSheetIndexesAndChoice();
    void dimmingCoversTheWholeWindow_data();
    void dimmingCoversTheWholeWindow();
};

void TestOverlays::hudHidesAfterItsDelay_data()
{
    QTest::addColumn<bool>("animationsOn");
    QTest::newRow("instant") << false;
    QTest::newRow("faded") << true;
}

void TestOverlays::hudHidesAfterItsDelay()
{
    QFETCH(bool, animationsOn);
    ViewController::setAnimationsEnabled(animationsOn);
    Window window;
    // Tracked through QPointer because the HUD deletes itself after hiding.
    QPointer<ProgressHUD> hud = ProgressHUD::showHUDAddedTo(window.view);
    hud->setLabelText(QStringLiteral("正在获取"));
    QSignalSpy hidden(hud.data(), &ProgressHUD::wasHidden);
    // The HUD covers the whole view.
    QCOMPARE(hud->geometry(), window.view->rect());
    QVERIFY(hud->isVisible());
    QCOMPARE(hud->findChild<QLabel *>(QStringLiteral("hudLabel"))->text(), QStringLiteral("正在获取"));

    // Until its delay is over, it shows.
    Waits::BeforeTimer beforeTheDelay(600, [&hud] { return hud && hud->isVisible() && hud->isShowing(); });
    hud->hideAfterDelay(0.6);
    QTRY_VERIFY(beforeTheDelay.ran());
    QVERIFY(beforeTheDelay.held());
    // With default settings, hiding deletes the HUD, and lookup then finds none for the view.
    QTRY_VERIFY(hud.isNull());
    QCOMPARE(hidden.count(), 1);
    QCOMPARE(ProgressHUD::HUDForView(window.view), nullptr);
}

void TestOverlays::hudLookupModesAndKeeping()
{
    Window window;
    ProgressHUD *first = ProgressHUD::showHUDAddedTo(window.view, false);
    ProgressHUD *toast = ProgressHUD::showHUDAddedTo(window.view, false);
    toast->setMode(ProgressHUD::Mode::Text);
    toast->setLabelText(QStringLiteral("网络不给力，请稍候重试"));
    // When several HUDs share a view, lookup returns the most recently added one.
    QCOMPARE(ProgressHUD::HUDForView(window.view), toast);

    // The call returns true when a HUD was found. It hides the latest one, and the earlier one
    // becomes the lookup result.
    QVERIFY(ProgressHUD::hideHUDForView(window.view, false));
    QVERIFY(!toast->isVisible());
    QCOMPARE(ProgressHUD::HUDForView(window.view), first);

    // Kept on hiding when asked: it can be shown again.
    QPointer<ProgressHUD> kept = first;
    // With removal on hide turned off, the HUD survives hiding and can be shown again.
    first->setRemoveFromSuperViewOnHide(false);
    first->hide(true);
    QVERIFY(!first->isVisible());
    // Past its fade, and past a deletion it would have asked for.
    QVERIFY(Waits::animationsEnded(first));
    QVERIFY(Waits::turn());
    QVERIFY(kept);
    first->show(false);
    QVERIFY(first->isVisible());

    // It follows the size of its view.
    window.view->resize(320, 480);
    // Resizing the view resizes the HUD with it.
    QCOMPARE(first->size(), QSize(320, 480));
}

void TestOverlays::statusTipShowsAtTheTopAndGoes()
{
    Window window;
    // Declared before the check is set up, so the lambda can capture it by reference and see the
    // tip assigned below.
    QPointer<StatusTip> tip;
    // Until its time is over, it shows.
    Waits::BeforeTimer beforeTheEnd(800, [&tip] { return tip && tip->isVisible(); });
    // 0.8 s, matching the 800 ms check above.
    tip = StatusTip::showTip(window.view, QStringLiteral("登录成功"), 0.8);
    QSignalSpy hidden(tip.data(), &StatusTip::hidden);
    // Parented to the top-level window, not to the view it was given, so the tip sits above the
    // whole screen.
    QCOMPARE(tip->parentWidget(), &window.widget);
    // The tip spans the full width at the top and is kHeight tall.
    QCOMPARE(tip->geometry(), QRect(0, 0, 320, StatusTip::kHeight));
    QVERIFY(tip->isVisible());
    QCOMPARE(tip->findChild<QLabel *>(QStringLiteral("statusTipLabel"))->text(), QStringLiteral("登录成功"));
    QVERIFY(tip->progressView()->isVisible());

    // Widgets added to the window later stay under the tip.
    auto *later = new QWidget(&window.widget);
    later->setGeometry(window.widget.rect());
    later->show();
    // Even after a later sibling is added, the tip stays the last child, so it is drawn on top.
    QCOMPARE(window.widget.children().last(), tip.data());

    QTRY_VERIFY(beforeTheEnd.ran());
    QVERIFY(beforeTheEnd.held());
    QTRY_VERIFY(tip.isNull());
    QCOMPARE(hidden.count(), 1);
}

void TestOverlays::statusTipEndsAtTheFirstScheduledHiding()
{
    Window window;
    QPointer<StatusTip> tip = new StatusTip(window.view);
    QSignalSpy hidden(tip.data(), &StatusTip::hidden);
    // The second argument shows the progress view when true; the second call passes false, and the
    // progress view is then hidden.
    tip->showText(QStringLiteral("first"), true);
    tip->hideAfterDelay(1.0);
    // Looked at after the first hiding was due and before the second can be: hidden by then.
    Waits::BeforeTimer beforeTheSecond(2000, [&hidden] { return hidden.count() == 1; });
    tip->showText(QStringLiteral("second"), false);
    tip->hideAfterDelay(2.0);
    QVERIFY(!tip->progressView()->isVisible());
    QCOMPARE(tip->label()->text(), QStringLiteral("second"));
    QTRY_VERIFY(beforeTheSecond.ran());
    QVERIFY(beforeTheSecond.held());
    QTRY_VERIFY(tip.isNull());
    QCOMPARE(hidden.count(), 1);
}

// The cancel button takes index 0 when given, and the others follow it. Without a cancel its index
// is -1 and the others start at 0. Without others, firstOther is -1.
void TestOverlays::alertButtonIndexes_data()
{
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("cancelIndex");
    QTest::addColumn<int>("firstOther");
    QTest::newRow("cancel and one other") << "取消" << QStringList{"修改"} << QStringList{"取消", "修改"} << 0 << 1;
    QTest::newRow("cancel only") << "好的" << QStringList{} << QStringList{"好的"} << 0 << -1;
    QTest::newRow("no cancel") << "" << QStringList{"Close", "Ok"} << QStringList{"Close", "Ok"} << -1 << 0;
    QTest::newRow("cancel and two others") << "取消" << QStringList{"a", "b"} << QStringList{"取消", "a", "b"} << 0 << 1;
}

void TestOverlays::alertButtonIndexes()
{
    QFETCH(QString, cancel);
    QFETCH(QStringList, others);
    QFETCH(QStringList, titles);
    QFETCH(int, cancelIndex);
    QFETCH(int, firstOther);
    Window window;
    // Created on the view, yet its buttons are found under the top-level window, where the alert
    // places itself.
    auto *alert = new AlertView(QStringLiteral("提示"), QStringLiteral("确定要删除吗？"), cancel, others, window.view);
    alert->show();
    QCOMPARE(alert->numberOfButtons(), titles.size());
    QCOMPARE(alert->cancelButtonIndex(), cancelIndex);
    QCOMPARE(alert->firstOtherButtonIndex(), firstOther);
    for (int i = 0; i < titles.size(); ++i) {
        QCOMPARE(alert->buttonTitleAtIndex(i), titles[i]);
        auto *button = window.widget.findChild<QPushButton *>(QStringLiteral("alertButton%1").arg(i));
        QVERIFY(button);
        QCOMPARE(button->text(), titles[i]);
        QVERIFY(button->isVisible());
    }
    // Only two-button alerts are checked for layout: side by side, on one row.
    if (titles.size() == 2) {
        // Side by side, index 0 at the left.
        QVERIFY(alert->buttonAtIndex(0)->geometry().left() < alert->buttonAtIndex(1)->geometry().left());
        QCOMPARE(alert->buttonAtIndex(0)->geometry().top(), alert->buttonAtIndex(1)->geometry().top());
    }
    // A new button gets the next index, equal to the previous count.
    QCOMPARE(alert->addButtonWithTitle(QStringLiteral("extra")), titles.size());
    QVERIFY(window.widget.findChild<QPushButton *>(QStringLiteral("alertButton%1").arg(titles.size())));
    QCOMPARE(window.widget.findChild<QLabel *>(QStringLiteral("alertTitle"))->text(), QStringLiteral("提示"));
    QCOMPARE(window.widget.findChild<QLabel *>(QStringLiteral("alertMessage"))->text(), QStringLiteral("确定要删除吗？"));
}

void TestOverlays::alertChosenByTapOrByCall_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("byTap");
    QTest::newRow("tap the cancel button") << 0 << true;
    QTest::newRow("tap the other button") << 1 << true;
    QTest::newRow("call for the other button") << 1 << false;
}

void TestOverlays::alertChosenByTapOrByCall()
{
    QFETCH(int, index);
    QFETCH(bool, byTap);
    Window window;
    // Index 0 goes to the cancel argument whatever its text, here "确定", and "取消" is the other
    // button at index 1.
    QPointer<AlertView> alert = new AlertView(QStringLiteral("城市更改"), QStringLiteral("是否切换为北京？"), QStringLiteral("确定"),
                                              {QStringLiteral("取消")}, window.view);
    alert->setTag(200);
    QList<int> handled;
    alert->setClickHandler([&handled](AlertView *a, int i) {
        QCOMPARE(a->tag(), 200);
        handled.append(i);
    });
    QSignalSpy clicked(alert.data(), &AlertView::clickedButtonAtIndex);
    QSignalSpy dismissed(alert.data(), &AlertView::didDismissWithButtonIndex);
    alert->show();
    QCOMPARE(AlertView::visibleAlerts(window.view), QList<AlertView *>{alert.data()});
    QCOMPARE(alert->geometry(), window.widget.rect());

    if (byTap)
        QTest::mouseClick(window.widget.findChild<QPushButton *>(QStringLiteral("alertButton%1").arg(index)), Qt::LeftButton);
    else
        alert->clickButtonAtIndex(index);
    // Whether chosen by a tap or by a call, the handler, clickedButtonAtIndex and
    // didDismissWithButtonIndex each fire once with the same index.
    QCOMPARE(handled, QList<int>{index});
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), index);
    QCOMPARE(dismissed.count(), 1);
    QCOMPARE(dismissed.at(0).at(0).toInt(), index);
    QVERIFY(AlertView::visibleAlerts(window.view).isEmpty());
    // The alert deletes itself after it is dismissed.
    QTRY_VERIFY(alert.isNull());
}

void TestOverlays::alertOfButtonsOnlyHasNoEmptyTitle()
{
    // A share sheet with no title: its box starts with its first button.
    Window window;
    // With no title and no message, the button row is the whole box: both buttons sit at its top,
    // and the box is exactly one button high.
    auto *alert = new AlertView(QString(), QString(), QStringLiteral("取消"), {QStringLiteral("新浪微博")}, window.view);
    alert->show();
    QCOMPARE(alert->buttonAtIndex(0)->geometry().top(), 0);
    QCOMPARE(alert->buttonAtIndex(1)->geometry().top(), 0);
    QCOMPARE(alert->buttonAtIndex(0)->parentWidget()->height(), alert->buttonAtIndex(0)->height());
}

void TestOverlays::alertWithSecureField()
{
    Window window;
    QPointer<AlertView> alert = new AlertView(QStringLiteral("修改"), QStringLiteral(" "), QStringLiteral("取消"),
                                              {QStringLiteral("修改")}, window.view);
    // The default style has no text field.
    QCOMPARE(alert->textFieldAtIndex(0), nullptr);
    alert->setAlertViewStyle(AlertView::Style::SecureTextInput);
    QString typed;
    alert->setClickHandler([&typed](AlertView *a, int) { typed = a->textFieldAtIndex(0)->text(); });
    alert->show();
    auto *field = window.widget.findChild<QLineEdit *>(QStringLiteral("alertTextField0"));
    QVERIFY(field);
    QVERIFY(field->isVisible());
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    QTest::keyClicks(field, QStringLiteral("abc"));
    alert->dismissWithClickedButtonIndex(0);   // closing without choosing reports no click
    QVERIFY(typed.isEmpty());
    QTRY_VERIFY(alert.isNull());

    alert = new AlertView(QStringLiteral("修改"), QStringLiteral(" "), QStringLiteral("取消"), {QStringLiteral("修改")}, window.view);
    alert->setAlertViewStyle(AlertView::Style::SecureTextInput);
    alert->setClickHandler([&typed](AlertView *a, int) { typed = a->textFieldAtIndex(0)->text(); });
    alert->show();
    alert->textFieldAtIndex(0)->insert(QStringLiteral("客厅"));
    // Index 1 is the other button; the handler reads what was inserted into the field.
    alert->clickButtonAtIndex(1);
    QCOMPARE(typed, QStringLiteral("客厅"));
}

void TestOverlays::actionSheetIndexesAndChoice_data()
{
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("destructive");
    QTest::addColumn<QStringList>("titles");   // after two cities were added
    QTest::addColumn<int>("cancelIndex");
    QTest::addColumn<int>("destructiveIndex");
    QTest::addColumn<QPoint>("tapOutside");
    QTest::addColumn<int>("chosenOutside");   // -1: a touch outside chooses nothing
    // No cancel and no others: the destructive button takes index 0 and the cities follow at 1 and
    // 2. A tap outside chooses nothing.
    QTest::newRow("destructive first, cities after") << "" << "取消" << QStringList{"取消", "广州市", "深圳市"} << -1 << 0
                                                     << QPoint(160, 20) << -1;
    // The other button "a" is at 0, the cancel follows the others at 1, and the cities are at 2
    // and 3. A tap outside chooses the cancel.
    QTest::newRow("cancel at the end") << "取消" << "" << QStringList{"a", "取消", "广州市", "深圳市"} << 1 << -1
                                       << QPoint(160, 20) << 1;
}

void TestOverlays::actionSheetIndexesAndChoice()
{
    QFETCH(QString, cancel);
    QFETCH(QString, destructive);
    QFETCH(QStringList, titles);
    QFETCH(int, cancelIndex);
    QFETCH(int, destructiveIndex);
    QFETCH(QPoint, tapOutside);
    QFETCH(int, chosenOutside);
    Window window;
    // The "a" button is given only when there is a cancel, so that the cancel index lands after
    // it.
    const QStringList others = cancel.isEmpty() ? QStringList{} : QStringList{QStringLiteral("a")};
    QPointer<ActionSheet> sheet = new ActionSheet(QStringLiteral("选择"), cancel, destructive, others, window.view);
    sheet->addButtonWithTitle(QStringLiteral("广州市"));
    // Returns the new button's index, the last one in titles.
    QCOMPARE(sheet->addButtonWithTitle(QStringLiteral("深圳市")), titles.size() - 1);
    QList<int> handled;
    sheet->setClickHandler([&handled](ActionSheet *, int i) { handled.append(i); });
    sheet->showInView(window.view);
    QCOMPARE(ActionSheet::visibleSheets(window.view), QList<ActionSheet *>{sheet.data()});
    QCOMPARE(sheet->cancelButtonIndex(), cancelIndex);
    QCOMPARE(sheet->destructiveButtonIndex(), destructiveIndex);
    for (int i = 0; i < titles.size(); ++i)
        QCOMPARE(window.widget.findChild<QPushButton *>(QStringLiteral("actionSheetButton%1").arg(i))->text(), titles[i]);
    QCOMPARE(window.widget.findChild<QLabel *>(QStringLiteral("actionSheetTitle"))->text(), QStringLiteral("选择"));

    // A touch outside the sheet: the cancel button when there is one, otherwise nothing.
    QTest::mouseClick(sheet.data(), Qt::LeftButton, {}, tapOutside);
    if (chosenOutside >= 0) {
        QCOMPARE(handled, QList<int>{chosenOutside});
        QVERIFY(ActionSheet::visibleSheets(window.view).isEmpty());
        return;
    }
    QVERIFY(handled.isEmpty());
    QVERIFY(sheet->isShowing());
    // Index 2 is the second city in the no-cancel row.
    QTest::mouseClick(window.widget.findChild<QPushButton *>(QStringLiteral("actionSheetButton2")), Qt::LeftButton);
    QCOMPARE(handled, QList<int>{2});
    QVERIFY(ActionSheet::visibleSheets(window.view).isEmpty());
    QTRY_VERIFY(sheet.isNull());
}

// However a dialog's screen came into the window, its dimming covers the whole window when it
// shows, the bottom bars below the screen included.
void TestOverlays::dimmingCoversTheWholeWindow_data()
{
    QTest::addColumn<bool>("sheet");
    QTest::newRow("alert") << false;
    QTest::newRow("action sheet") << true;
}

void TestOverlays::dimmingCoversTheWholeWindow()
{
    QFETCH(bool, sheet);
    QWidget window;
    window.resize(320, 568);
    auto *bottomBar = new QWidget(&window);
    // A white bar along the bottom 49 pixels, outside the screen's area.
    bottomBar->setGeometry(0, 519, 320, 49);
    bottomBar->setAutoFillBackground(true);
    QPalette pal = bottomBar->palette();
    pal.setColor(QPalette::Window, Qt::white);
    bottomBar->setPalette(pal);
    // The screen is made, and its dialog made over it, before it joins the window.
    auto *screen = new ViewController;
    ButtonOverlay *overlay = nullptr;
    if (sheet)
        overlay = new ActionSheet(QStringLiteral("选择"), QStringLiteral("取消"), QString(), {QStringLiteral("修改")}, screen);
    else
        overlay = new AlertView(QStringLiteral("修改"), QStringLiteral(" "), QStringLiteral("取消"), {QStringLiteral("修改")}, screen);
    screen->setParent(&window);
    screen->setGeometry(0, 0, 320, 519);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (auto *actionSheet = qobject_cast<ActionSheet *>(overlay))
        actionSheet->showInView(screen);
    else
        static_cast<AlertView *>(overlay)->show();
    // Once shown, the overlay has moved to the top-level window and covers all of it.
    QCOMPARE(overlay->parentWidget(), &window);
    QCOMPARE(overlay->geometry(), window.rect());
    // (300, 560) lies inside the white bar. A lightness below white's 255, and under 230, shows
    // that the dimming covers the bar; the colour name is printed on failure.
    const QColor barShown = window.grab().toImage().pixelColor(300, 560);
    QVERIFY2(barShown.lightness() < 230, qPrintable(barShown.name()));
}

QTEST_MAIN(TestOverlays)
#include "tst_overlays.moc"
