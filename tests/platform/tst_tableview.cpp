// Table layout from the data source, lazy rows, taps, reloads, and the pull-to-refresh table.
#include "common/WidgetTest.h"
#include "Platform/ui/Animations.h"
#include "Platform/ui/PullTableView.h"
#include "Platform/ui/ScrollGesture.h"
#include "Platform/ui/TableView.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScroller>
#include <QSignalSpy>
#include <QTest>
#include <functional>

// Declaring IndexPath as a metatype lets it be a test-data column and be read back from QSignalSpy
// arguments with value<IndexPath>().
Q_DECLARE_METATYPE(IndexPath)

namespace {

// A single object serves as data source, delegate and pull delegate. By default section 0 holds
// one 170 px row with no header, and section 1 holds three 110 px rows under a 30 px header, 530
// px in all.
class Source : public QObject, public TableViewDataSource, public TableViewDelegate, public PullTableViewDelegate
{
public:
    QVector<int> rows{1, 3};
    std::function<int(const IndexPath &)> height = [](const IndexPath &ip) { return ip.section == 0 ? 170 : 110; };
    QVector<int> headerHeights{0, 30};
    // An optional cell factory. Returning nullptr falls back to a label, so a test can just record
    // which rows were asked for.
    std::function<QWidget *(const IndexPath &)> make;
    // Counts every cellForRow call, which shows how many rows the table has built.
    int made = 0;
    QList<IndexPath> selected;
    std::function<void(const IndexPath &)> onSelect;
    QPointer<QWidget> kept;   // a widget of the screen that lives in row 0
    int refreshes = 0;
    int loadMores = 0;

    int numberOfSections(TableView *) override { return rows.size(); }
    int numberOfRows(TableView *, int section) override { return rows.value(section); }
    QWidget *cellForRow(TableView *, const IndexPath &ip) override
    {
        ++made;
        QWidget *cell = make ? make(ip) : nullptr;
        if (!cell) {
            auto *label = new QLabel(QStringLiteral("row %1-%2").arg(ip.section).arg(ip.row));
            cell = label;
        }
        // Every cell is named "cell<section>_<row>" so that tests can find it with findChild.
        cell->setObjectName(QStringLiteral("cell%1_%2").arg(ip.section).arg(ip.row));
        // The screen's widget is moved into whichever cell is built for row 0-0.
        if (kept && ip == IndexPath(0, 0))
            kept->setParent(cell);
        return cell;
    }
    int heightForRow(TableView *, const IndexPath &ip) override { return height(ip); }
    int heightForHeader(TableView *, int section) override { return headerHeights.value(section); }
    QWidget *viewForHeader(TableView *, int section) override
    {
        auto *header = new QLabel(QStringLiteral("header %1").arg(section));
        header->setObjectName(QStringLiteral("header%1").arg(section));
        return header;
    }
    void didSelectRow(TableView *, const IndexPath &ip) override
    {
        selected.append(ip);
        if (onSelect)
            onSelect(ip);
    }
    void didEndDisplayingCell(TableView *, QWidget *cell, const IndexPath &) override
    {
        // The widget is taken out of a cell the table stops displaying, so that it survives the
        // cell. This happens only while it still sits in that cell.
        if (kept && kept->parentWidget() == cell)
            kept->setParent(nullptr);
    }
    void pullTableViewDidTriggerRefresh(PullTableView *) override { ++refreshes; }
    void pullTableViewDidTriggerLoadMore(PullTableView *) override { ++loadMores; }
};

// Works for both TableView and PullTableView. The data source and delegate are set before the
// table is shown; a pull delegate has to be set separately.
template <typename Table>
struct Fixture
{
    Source source;
    Table table;
    explicit Fixture(QSize size = {320, 400})
    {
        table.resize(size);
        table.setDataSource(&source);
        table.setDelegate(&source);
    }
    void show()
    {
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
    }
};

} // namespace

class TestTableView : public QObject
{
    Q_OBJECT

private slots:
    void reloadLaysOutSectionsHeightsAndHeaders();
    void scrollAskedWhileOneRunsReachesTheNewEnd();
    void longListMakesOnlyRowsNearTheView();
    void farRowsAreDroppedWhenAsked_data();
    void farRowsAreDroppedWhenAsked();
    void tapSelectsRowButButtonsKeepTheirClicks();
    void pressAndHoldReportsTheRow_data();
    void pressAndHoldReportsTheRow();
    void reloadFromATapKeepsTheScreensWidget();
    void reloadRowsAsksOnlyForThoseRows();
    void reloadRowsFade_data();
    void reloadRowsFade();
    void pullStatesRoundTrip_data();
    void pullStatesRoundTrip();
    void pullByDragging_data();
    void pullByDragging();
    void refreshingKeepsItsIndicatorOpen();
};

void TestTableView::reloadLaysOutSectionsHeightsAndHeaders()
{
    Fixture<TableView> f;
    f.show();
    f.table.reloadData();

    QCOMPARE(f.table.numberOfSections(), 2);
    QCOMPARE(f.table.numberOfRowsInSection(1), 3);
    // 170 (row 0-0) + 30 (header 1) + 3 * 110 = 530.
    QCOMPARE(f.table.contentSize(), QSize(320, 170 + 30 + 3 * 110));
    QCOMPARE(f.table.rectForRowAtIndexPath({0, 0}), QRect(0, 0, 320, 170));
    QCOMPARE(f.table.rectForHeaderInSection(1), QRect(0, 170, 320, 30));
    // Row 1-2 starts at 170 + 30 + 2 * 110 = 420.
    QCOMPARE(f.table.rectForRowAtIndexPath({1, 2}), QRect(0, 420, 320, 110));
    // Section 1 has rows 0 to 2 only, so row 3 gets an invalid rect.
    QVERIFY(!f.table.rectForRowAtIndexPath({1, 3}).isValid());

    QWidget *cell = f.table.cellForRowAtIndexPath({1, 1});
    QVERIFY(cell);
    // A built cell's geometry matches its row rect: 200 + 110 = 310.
    QCOMPARE(cell->geometry(), QRect(0, 310, 320, 110));
    QCOMPARE(f.table.indexPathForCell(cell), IndexPath(1, 1));
    QWidget *header = f.table.headerViewForSection(1);
    QVERIFY(header);
    QCOMPARE(header->objectName(), QStringLiteral("header1"));
    QCOMPARE(header->geometry(), QRect(0, 170, 320, 30));
    // A header whose height is 0 is never requested, so section 0 has no header view.
    QCOMPARE(f.table.headerViewForSection(0), nullptr);   // height 0: no header asked for
    QCOMPARE(f.table.indexPathForRowAtPoint(QPoint(10, 205)), IndexPath(1, 0));
    // y = 205 falls in row 1-0 (200 to 310). y = 180 falls in header 1 (170 to 200), which gives
    // an empty IndexPath.
    QCOMPARE(f.table.indexPathForRowAtPoint(QPoint(10, 180)), IndexPath());   // on the header

    // Bottom room for a bar over the table.
    f.table.setContentInset(QMargins(0, 0, 0, 50));
    // The bottom inset adds to the content height: 530 + 50.
    QCOMPARE(f.table.contentSize().height(), 530 + 50);

    // A reload with other data drops the old widgets at once.
    QPointer<QWidget> old = cell;
    f.source.rows = {1, 5};
    f.table.reloadData();
    // The old cell must be detached, or already gone, at once; its deletion may be deferred, so
    // the check that it is destroyed waits.
    QVERIFY(!old || old->parentWidget() == nullptr);
    QCOMPARE(f.table.findChildren<QLabel *>(QStringLiteral("cell1_1")).size(), 1);
    // The inset survives the reload: 170 + 30 + 5 * 110 + 50 = 800.
    QCOMPARE(f.table.contentSize().height(), 170 + 30 + 5 * 110 + 50);
    QTRY_VERIFY(old.isNull());
}

// A scroll asked while an animated one runs, after the list grew, goes to the list's new end,
// not to the end the list had when the first began.
void TestTableView::scrollAskedWhileOneRunsReachesTheNewEnd()
{
    const bool before = Animations::enabled();
    Animations::setEnabled(true);
    // The guard restores the animation switch even when a check fails.
    const auto restore = qScopeGuard([before] { Animations::setEnabled(before); });
    Fixture<TableView> f({320, 300});
    f.source.rows = {16};
    f.source.height = [](const IndexPath &) { return 44; };
    f.source.headerHeights = {0};
    f.show();
    f.table.reloadData();
    f.table.setContentOffset(QPoint(0, 200));
    // An animated scroll toward the end of 16 rows: 16 * 44 - 300 = 404.
    f.table.setContentOffset(QPoint(0, 16 * 44 - 300), true);
    // The test waits until the scroller is actually moving, so the next request arrives in the
    // middle of an animation.
    QTRY_COMPARE(QScroller::scroller(f.table.viewport())->state(), QScroller::Scrolling);
    f.source.rows = {20};
    f.table.reloadData();
    // After growing to 20 rows the end is 20 * 44 - 300 = 580, and the view must stop there, not
    // at 404.
    f.table.setContentOffset(QPoint(0, 20 * 44 - 300), true);
    QVERIFY(WidgetTest::scrollerAtRest(f.table.viewport()));
    QCOMPARE(f.table.contentOffset().y(), 20 * 44 - 300);
}

void TestTableView::longListMakesOnlyRowsNearTheView()
{
    Fixture<TableView> f;
    f.source.rows = {100};
    f.source.headerHeights = {0};
    f.source.height = [](const IndexPath &) { return 110; };
    f.show();
    f.table.reloadData();
    // A 400 px view over 110 px rows shows about four rows; up to 12 leaves room for rows prepared
    // just outside it.
    QVERIFY2(f.source.made <= 12, qPrintable(QStringLiteral("made %1 rows").arg(f.source.made)));
    QCOMPARE(f.table.contentSize().height(), 100 * 110);

    f.table.scrollToRowAtIndexPath({0, 80}, TableView::ScrollPosition::Top, false);
    // Top places row 80 at the top of the view: 80 * 110 = 8800.
    QCOMPARE(f.table.contentOffset().y(), 80 * 110);
    QCOMPARE(f.table.indexPathsForVisibleRows().first(), IndexPath(0, 80));
    QWidget *cell = f.table.findChild<QWidget *>(QStringLiteral("cell0_80"));
    QVERIFY(cell);
    QVERIFY(cell->isVisible());
    // Jumping to row 80 must not build all the rows in between.
    QVERIFY(f.source.made <= 30);

    // The last rows cannot scroll past the end of the list.
    f.table.scrollToRowAtIndexPath({0, 99}, TableView::ScrollPosition::Top, false);
    // Row 99 at the top would need 10890, which is clamped to 100 * 110 - 400 = 10600.
    QCOMPARE(f.table.contentOffset().y(), 100 * 110 - 400);
}

void TestTableView::farRowsAreDroppedWhenAsked_data()
{
    QTest::addColumn<bool>("drop");
    QTest::newRow("kept until the next reload (default)") << false;
    QTest::newRow("dropped when far") << true;
}

void TestTableView::farRowsAreDroppedWhenAsked()
{
    QFETCH(bool, drop);
    Fixture<TableView> f;
    f.source.rows = {1000};
    f.source.headerHeights = {0};
    f.source.height = [](const IndexPath &) { return 110; };
    f.table.setDropsFarCells(drop);
    // The widget has no parent of its own and goes from cell to cell. It must survive when row 0's
    // cell is dropped.
    auto *carousel = new QWidget;   // the screen's own widget in row 0 outlives the row
    f.source.kept = carousel;
    f.show();
    f.table.reloadData();
    QPointer<QWidget> first = f.table.findChild<QWidget *>(QStringLiteral("cell0_0"));
    QVERIFY(first);
    // Down the list a screen at a time, as a drag would go.
    for (int y = 0; y <= 999 * 110; y += 400)
        f.table.setContentOffset(QPoint(0, y));
    // Cells are deleted later, so pending deletions are flushed before counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The count is the label cells still under the content view: at most 25 when far cells are
    // dropped, and nearly all 1000 when they are kept.
    const int alive = int(f.table.contentView()->findChildren<QLabel *>().size());
    if (drop) {
        QVERIFY(!first);
        QVERIFY2(alive <= 25, qPrintable(QStringLiteral("%1 rows alive").arg(alive)));
    } else {
        QVERIFY(first);
        QVERIFY(alive >= 990);
    }
    // Back at the top, the first row is there again.
    f.table.setContentOffset(QPoint(0, 0));
    QWidget *again = f.table.findChild<QWidget *>(QStringLiteral("cell0_0"));
    QVERIFY(again && again->isVisible());
    QCOMPARE(f.table.indexPathForCell(again), IndexPath(0, 0));
    QCOMPARE(again->geometry(), QRect(0, 0, 320, 110));
    QVERIFY(f.source.kept);
    // Row 0, built again, takes the screen's widget back.
    QCOMPARE(f.source.kept->parentWidget(), again);
}

void TestTableView::tapSelectsRowButButtonsKeepTheirClicks()
{
    Fixture<TableView> f;
    int buttonClicks = 0;
    f.source.make = [&buttonClicks](const IndexPath &) {
        auto *cell = new QWidget;
        auto *label = new QLabel(QStringLiteral("title"), cell);
        label->setObjectName(QStringLiteral("title"));
        label->setGeometry(10, 10, 200, 30);
        auto *button = new QPushButton(QStringLiteral("go"), cell);
        button->setObjectName(QStringLiteral("go"));
        button->setGeometry(250, 10, 60, 30);
        QObject::connect(button, &QPushButton::clicked, [&buttonClicks] { ++buttonClicks; });
        return cell;
    };
    f.show();
    f.table.reloadData();

    QWidget *row = f.table.cellForRowAtIndexPath({1, 1});
    QTest::mouseClick(row->findChild<QLabel *>(QStringLiteral("title")), Qt::LeftButton);
    QCOMPARE(f.source.selected, QList<IndexPath>{IndexPath(1, 1)});
    // In row coordinates, (220, 80) clears both the label (x 10 to 210, y 10 to 40) and the button
    // (x 250 and beyond), so it hits bare cell area, which must also select.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(220, 80));
    QCOMPARE(f.source.selected.size(), 2);

    QTest::mouseClick(row->findChild<QPushButton *>(QStringLiteral("go")), Qt::LeftButton);
    QCOMPARE(buttonClicks, 1);
    // A click on the button only counts as the button's click; the selection count stays at 2.
    QCOMPARE(f.source.selected.size(), 2);

    // A drag across the rows selects nothing.
    WidgetTest::drag(f.table.viewport(), QPoint(100, 300), QPoint(100, 150));
    QVERIFY(WidgetTest::scrollerAtRest(f.table.viewport()));
    // Scrolling by drag must not select the row under the press.
    QCOMPARE(f.source.selected.size(), 2);
}

void TestTableView::pressAndHoldReportsTheRow_data()
{
    QTest::addColumn<QPoint>("point");     // in the table
    QTest::addColumn<IndexPath>("row");
    QTest::newRow("on a row") << QPoint(100, 200) << IndexPath(1, 0);
    // With 100 px rows, section 0 spans 0 to 100 and header 1 spans 100 to 130, so y = 115 is on
    // the header and y = 200 is in row 1-0 (130 to 230).
    QTest::newRow("on a header") << QPoint(100, 115) << IndexPath();
}

void TestTableView::pressAndHoldReportsTheRow()
{
    QFETCH(QPoint, point);
    QFETCH(IndexPath, row);
    Fixture<TableView> f({320, 600});
    f.source.rows = {1, 3};
    f.source.height = [](const IndexPath &) { return 100; };
    f.show();
    f.table.reloadData();
    QSignalSpy held(&f.table, &TableView::didLongPress);
    QWidget *content = f.table.contentView();
    // Presses go to the content view, so the table-coordinate point is mapped into it. The signal
    // reports the point back in table coordinates.
    const QPoint at = content->mapFrom(&f.table, point);

    // Released before the half second: a tap, no hold.
    QTest::mousePress(content, Qt::LeftButton, {}, at);
    QTest::mouseRelease(content, Qt::LeftButton, {}, at);
    // The wait runs past kPressAndHoldMs, so a hold timer left armed by the quick tap would
    // already have fired.
    QVERIFY(Waits::pastTimer(ScrollGesture::kPressAndHoldMs));   // past when a hold would be told
    QCOMPARE(held.size(), 0);

    // Held: the row under the point; the release after it selects nothing, nothing scrolled.
    const int selected = int(f.source.selected.size());
    QTest::mousePress(content, Qt::LeftButton, {}, at);
    QTRY_COMPARE(held.size(), 1);
    QCOMPARE(held.first().at(0).value<IndexPath>(), row);
    QCOMPARE(held.first().at(1).toPoint(), point);
    QTest::mouseRelease(content, Qt::LeftButton, {}, at);
    QCOMPARE(f.source.selected.size(), selected);
    // Releasing after a hold must neither select nor scroll.
    QCOMPARE(f.table.contentOffset(), QPoint(0, 0));
}

void TestTableView::reloadFromATapKeepsTheScreensWidget()
{
    Fixture<TableView> f;
    QWidget carousel;   // lives with the screen, shown in row 0
    carousel.setObjectName(QStringLiteral("carousel"));
    f.source.kept = &carousel;
    // The reload runs inside the tap's selection callback, replacing the cells while the tap is
    // still being handled.
    f.source.onSelect = [&f](const IndexPath &) { f.table.reloadData(); };
    f.show();
    f.table.reloadData();
    QCOMPARE(carousel.parentWidget()->objectName(), QStringLiteral("cell0_0"));

    QTest::mouseClick(f.table.cellForRowAtIndexPath({1, 0}), Qt::LeftButton);
    QCOMPARE(f.source.selected.size(), 1);
    // Pending deletions of the old cells are flushed first, so the check sees where the widget
    // really ended up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The widget lives on the stack, so it must be in the new row 0 cell under the content view
    // and not in a deleted cell.
    QVERIFY(carousel.parentWidget());
    QCOMPARE(carousel.parentWidget()->objectName(), QStringLiteral("cell0_0"));
    QCOMPARE(carousel.parentWidget()->parentWidget(), f.table.contentView());
}

void TestTableView::pullStatesRoundTrip_data()
{
    QTest::addColumn<bool>("refresh");
    QTest::newRow("refresh") << true;
    QTest::newRow("load more") << false;
}

void TestTableView::pullStatesRoundTrip()
{
    QFETCH(bool, refresh);
    Fixture<PullTableView> f;
    f.table.setPullDelegate(&f.source);
    f.show();
    f.table.reloadData();
    QSignalSpy triggered(&f.table, refresh ? &PullTableView::didTriggerRefresh : &PullTableView::didTriggerLoadMore);
    QSignalSpy other(&f.table, refresh ? &PullTableView::didTriggerLoadMore : &PullTableView::didTriggerRefresh);
    const char *property = refresh ? "pullTableIsRefreshing" : "pullTableIsLoadingMore";
    // These lambdas pick the refresh or load-more variant of the same call, counter and state, so
    // one test body covers both.
    auto trigger = [&] { refresh ? f.table.triggerRefresh() : f.table.triggerLoadMore(); };
    auto delegateCount = [&] { return refresh ? f.source.refreshes : f.source.loadMores; };
    auto state = [&] { return refresh ? f.table.refreshState() : f.table.loadMoreState(); };

    trigger();
    QCOMPARE(f.table.property(property).toBool(), true);
    QCOMPARE(state(), PullTableView::PullState::Loading);
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(delegateCount(), 1);

    // A second trigger while the first is loading emits nothing and calls no delegate.
    trigger();   // already running: nothing more
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(delegateCount(), 1);

    f.table.setProperty(property, false);   // the screen is done
    QCOMPARE(f.table.property(property).toBool(), false);
    // Clearing the flag by property name returns the state to Normal.
    QCOMPARE(state(), PullTableView::PullState::Normal);

    trigger();
    QCOMPARE(triggered.count(), 2);
    f.table.setProperty(property, false);

    // Setting the flag on only shows the state.
    f.table.setProperty(property, true);
    QCOMPARE(triggered.count(), 2);
    QCOMPARE(other.count(), 0);
}

void TestTableView::pullByDragging_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("refreshes");
    QTest::addColumn<int>("loadMores");
    // Coordinates are in the viewport. Three 44 px rows (132 px) are shorter than the 400 px view.
    // A 270 px pull down triggers a refresh; a 40 px pull does not.
    QTest::newRow("pull down far") << 3 << QPoint(100, 60) << QPoint(100, 330) << 1 << 0;
    QTest::newRow("pull down a little") << 3 << QPoint(100, 60) << QPoint(100, 100) << 0 << 0;
    // Pulling up past the end of a short list triggers load more. With 40 rows (1760 px) the same
    // swipe only scrolls.
    QTest::newRow("pull up past a short list") << 3 << QPoint(100, 330) << QPoint(100, 60) << 0 << 1;
    QTest::newRow("swipe up inside a long list") << 40 << QPoint(100, 330) << QPoint(100, 60) << 0 << 0;
}

void TestTableView::pullByDragging()
{
    QFETCH(int, rows);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(int, refreshes);
    QFETCH(int, loadMores);
    Fixture<PullTableView> f;
    f.source.rows = {rows};
    f.source.headerHeights = {0};
    f.source.height = [](const IndexPath &) { return 44; };
    f.show();
    f.table.reloadData();
    QSignalSpy refreshSpy(&f.table, &PullTableView::didTriggerRefresh);
    QSignalSpy loadMoreSpy(&f.table, &PullTableView::didTriggerLoadMore);

    WidgetTest::drag(f.table.viewport(), from, to);
    QVERIFY(WidgetTest::scrollerAtRest(f.table.viewport()));
    QCOMPARE(refreshSpy.count(), refreshes);
    QCOMPARE(loadMoreSpy.count(), loadMores);
    // A triggered flag stays on after the drag until the screen clears it.
    QCOMPARE(f.table.pullTableIsRefreshing(), refreshes > 0);
    QCOMPARE(f.table.pullTableIsLoadingMore(), loadMores > 0);
}

void TestTableView::refreshingKeepsItsIndicatorOpen()
{
    Fixture<PullTableView> f;
    f.show();
    f.table.reloadData();
    // A 270 px pull down over the default 530 px content triggers a refresh.
    WidgetTest::drag(f.table.viewport(), QPoint(100, 60), QPoint(100, 330));
    QVERIFY(f.table.pullTableIsRefreshing());
    QVERIFY(WidgetTest::scrollerAtRest(f.table.viewport()));
    QVERIFY(f.table.refreshView()->isVisible());
    QCOMPARE(f.table.refreshView()->findChild<QLabel *>()->text(), QStringLiteral("正在刷新…"));
    // The rows sit under the indicator, not under a gap the pull left behind.
    QCOMPARE(f.table.viewport()->geometry().top(), PullTableView::kIndicatorHeight);

    f.table.setPullTableIsRefreshing(false);
    // Clearing the flag puts the viewport back at the top and hides the indicator.
    QCOMPARE(f.table.viewport()->geometry().top(), 0);
    QVERIFY(!f.table.refreshView()->isVisible());
}

void TestTableView::reloadRowsAsksOnlyForThoseRows()
{
    // A 2000 px tall table builds all 1 + 4 rows at once, so exactly 5 cells are requested.
    Fixture<TableView> f({320, 2000});
    QList<IndexPath> asked;
    f.source.rows = {1, 4};
    f.source.make = [&asked](const IndexPath &ip) -> QWidget * {
        asked.append(ip);
        return nullptr;
    };
    f.show();
    f.table.reloadData();
    QCOMPARE(asked.size(), 5);
    QPointer<QWidget> kept = f.table.cellForRowAtIndexPath({1, 0});
    QPointer<QWidget> replaced = f.table.cellForRowAtIndexPath({1, 2});

    // Row 1-2 grows: it alone is made again, the rows below move down, the others stay.
    asked.clear();
    // Only row 1-2 changes height, to 200.
    f.source.height = [](const IndexPath &ip) { return ip == IndexPath(1, 2) ? 200 : ip.section == 0 ? 170 : 110; };
    f.table.reloadRowsAtIndexPaths({{1, 2}}, TableView::RowAnimation::None);
    QCOMPARE(asked, (QList<IndexPath>{{1, 2}}));
    QCOMPARE(f.table.cellForRowAtIndexPath({1, 0}), kept.data());
    // Row 1-2's old widget must be detached, or already gone, while row 1-0 keeps its widget.
    QVERIFY(!replaced || !replaced->parentWidget());
    QCOMPARE(f.table.rectForRowAtIndexPath({1, 2}), QRect(0, 420, 320, 200));
    // Row 1-2 stays at 420, and row 1-3 moves down to 420 + 200 = 620. The content height becomes
    // 170 + 30 + 330 + 200 = 730.
    QCOMPARE(f.table.rectForRowAtIndexPath({1, 3}), QRect(0, 620, 320, 110));
    QCOMPARE(f.table.cellForRowAtIndexPath({1, 3})->geometry(), QRect(0, 620, 320, 110));
    QCOMPARE(f.table.contentSize().height(), 170 + 30 + 3 * 110 + 200);

    // Rows outside the table are passed over.
    asked.clear();
    // Row 9 lies past section 1's four rows and section 3 past the two sections, so neither is
    // built.
    f.table.reloadRowsAtIndexPaths({{1, 9}, {3, 0}}, TableView::RowAnimation::None);
    QVERIFY(asked.isEmpty());

    // Once the data has another shape, the whole table reloads.
    f.source.rows = {1, 6};
    // Section 1 now has 6 rows, while the table laid out 4. Reloading a single row then reloads
    // everything and requests 1 + 6 = 7 cells.
    f.table.reloadRowsAtIndexPaths({{1, 0}}, TableView::RowAnimation::None);
    QCOMPARE(f.table.numberOfRowsInSection(1), 6);
    QCOMPARE(asked.size(), 7);
}

void TestTableView::reloadRowsFade_data()
{
    QTest::addColumn<bool>("animations");
    QTest::addColumn<int>("animation");
    QTest::addColumn<bool>("fades");
    QTest::newRow("fade") << true << int(TableView::RowAnimation::Fade) << true;
    QTest::newRow("no animation asked") << true << int(TableView::RowAnimation::None) << false;
    QTest::newRow("animations off") << false << int(TableView::RowAnimation::Fade) << false;
}

void TestTableView::reloadRowsFade()
{
    QFETCH(bool, animations);
    QFETCH(int, animation);
    QFETCH(bool, fades);
    const bool before = Animations::enabled();
    Animations::setEnabled(animations);
    Fixture<TableView> f;
    f.show();
    f.table.reloadData();
    f.table.reloadRowsAtIndexPaths({{1, 1}}, TableView::RowAnimation(animation));
    QWidget *cell = f.table.cellForRowAtIndexPath({1, 1});
    QVERIFY(cell);
    // A fading reload leaves the new cell with an opacity effect below 1, which is removed once
    // the fade ends. Without a fade there is no effect at all.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(cell->graphicsEffect());
    QCOMPARE(effect != nullptr, fades);
    if (fades) {
        QVERIFY(effect->opacity() < 1.0);
        // Fully shown at the end, without the effect.
        QTRY_VERIFY(!cell->graphicsEffect());
    }
    // The neighbouring row must not fade.
    QVERIFY(!f.table.cellForRowAtIndexPath({1, 0})->graphicsEffect());
    Animations::setEnabled(before);
}

QTEST_MAIN(TestTableView)
#include "tst_tableview.moc"
