// The table with one expandable row: which rows reload, which row is expanded, and the heights
// and cells the screen's pattern gives it.
#include "ui/widgets/ExtensibleTableView.h"

#include <QLabel>
#include <QTest>

namespace {

// A screen that follows the pattern: the expanded row answers with the extended cell and height,
// a tap collapses the expanded row and expands any other.
class Screen : public QObject, public TableViewDataSource, public TableViewDelegate, public ExtensibleTableViewDelegate
{
public:
    // Set in init before the data source, because heightForRow and cellForRow ask the table which
    // row is expanded.
    ExtensibleTableView *table = nullptr;
    QList<IndexPath> asked;   // every cell made, in order

    // Two sections of eight rows at 44 each give 704 when nothing is expanded.
    int numberOfSections(TableView *) override { return 2; }
    int numberOfRows(TableView *, int) override { return 8; }
    int heightForRow(TableView *tableView, const IndexPath &ip) override
    {
        return table->isEqualToSelectedIndexPath(ip) ? extendedHeightForRow(tableView, ip) : 44;
    }
    QWidget *cellForRow(TableView *tableView, const IndexPath &ip) override
    {
        // The expanded row is built by extendedCellForRow, which records it too, so each reloaded
        // row appears in asked exactly once.
        if (table->isEqualToSelectedIndexPath(ip))
            return extendedCellForRow(tableView, ip);
        asked.append(ip);
        return new QLabel(QStringLiteral("row"));
    }
    QWidget *extendedCellForRow(TableView *, const IndexPath &ip) override
    {
        asked.append(ip);
        auto *cell = new QLabel(QStringLiteral("expanded"));
        cell->setObjectName(QStringLiteral("expanded"));
        return cell;
    }
    int extendedHeightForRow(TableView *, const IndexPath &) override { return 120; }
    // A tap toggles the row: the expanded row collapses, and any other row expands in place of the
    // current one.
    void didSelectRow(TableView *, const IndexPath &ip) override
    {
        if (table->isEqualToSelectedIndexPath(ip))
            table->shrinkCellWithAnimated(true);
        else
            table->extendCellAtIndexPath(ip, true, false);
    }
};

} // namespace

// Lets IndexPath serve as a QTest data column and in QFETCH.
Q_DECLARE_METATYPE(IndexPath)

class TestExtensibleTableView : public QObject
{
    Q_OBJECT

    Screen screen;
    // Each init replaces it, so the previous table is destroyed before the next test builds its
    // own.
    std::unique_ptr<ExtensibleTableView> table;

    // The click lands inside the row's own cell widget, so the row must be on show and its cell
    // built.
    void tap(const IndexPath &ip)
    {
        QTest::mouseClick(table->cellForRowAtIndexPath(ip), Qt::LeftButton, {}, QPoint(10, 10));
    }

private slots:
    void init()
    {
        table = std::make_unique<ExtensibleTableView>();
        table->resize(320, 2000);   // every row on show, so every reload is seen
        screen.table = table.get();
        table->setDataSource(&screen);
        table->setDelegate(&screen);
        table->show();
        // The first build asks for every cell. The list is cleared afterwards so tests count only
        // their own reloads.
        table->reloadData();
        screen.asked.clear();
    }

    void setDelegateSetsBoth()
    {
        QCOMPARE(table->delegate(), static_cast<TableViewDelegate *>(&screen));
        QCOMPARE(table->delegate_extend(), static_cast<ExtensibleTableViewDelegate *>(&screen));
        // With nothing expanded, the row's height is the table's rowHeight(), not the extended
        // 120.
        QCOMPARE(table->heightForRowAtIndexPath({1, 3}), table->rowHeight());
    }

    void expandMoveAndCollapse()
    {
        // Row 3 with nothing expanded: row 3 alone reloads, as the extended cell.
        tap({1, 3});
        QCOMPARE(screen.asked, (QList<IndexPath>{{1, 3}}));
        QCOMPARE(table->currentIndexPath(), IndexPath(1, 3));
        QCOMPARE(table->rectForRowAtIndexPath({1, 3}).height(), 120);
        // QRect::bottom() is top + height - 1, hence the + 1 for the row directly below.
        QCOMPARE(table->rectForRowAtIndexPath({1, 4}).top(), table->rectForRowAtIndexPath({1, 3}).bottom() + 1);
        QCOMPARE(table->cellForRowAtIndexPath({1, 3})->objectName(), QStringLiteral("expanded"));
        QCOMPARE(table->heightForRowAtIndexPath({1, 3}), 120);

        // Row 5 next: rows 3 and 5 reload together, row 5 is the expanded one.
        screen.asked.clear();
        tap({1, 5});
        // Moving the expansion reloads the old row, now collapsed, and the new one, now extended;
        // both are checked without order.
        QCOMPARE(screen.asked.size(), 2);
        QVERIFY(screen.asked.contains(IndexPath(1, 3)) && screen.asked.contains(IndexPath(1, 5)));
        QCOMPARE(table->currentIndexPath(), IndexPath(1, 5));
        QCOMPARE(table->rectForRowAtIndexPath({1, 3}).height(), 44);
        QCOMPARE(table->rectForRowAtIndexPath({1, 5}).height(), 120);
        // Fifteen rows of 44 plus one of 120 make 780.
        QCOMPARE(table->contentSize().height(), 15 * 44 + 120);

        // Row 5 again: it collapses and reloads alone.
        screen.asked.clear();
        tap({1, 5});
        QCOMPARE(screen.asked, (QList<IndexPath>{{1, 5}}));
        QVERIFY(!table->currentIndexPath().isValid());
        // Back to sixteen rows of 44, 704.
        QCOMPARE(table->contentSize().height(), 16 * 44);

        // Collapsing with nothing expanded reloads nothing.
        screen.asked.clear();
        table->shrinkCellWithAnimated(true);
        QVERIFY(screen.asked.isEmpty());

        // Expanding the expanded row again just reloads it.
        table->extendCellAtIndexPath({0, 2}, false, false);
        screen.asked.clear();
        table->extendCellAtIndexPath({0, 2}, false, false);
        QCOMPARE(screen.asked, (QList<IndexPath>{{0, 2}}));
        QCOMPARE(table->currentIndexPath(), IndexPath(0, 2));
    }

    void goToTopScrollsTheRowUp()
    {
        table->resize(320, 300);
        table->reloadData();
        // The last argument asks for the row to be brought to the top. The scroll is animated, so
        // QTRY waits for the offset.
        table->extendCellAtIndexPath({1, 2}, false, true);
        QTRY_COMPARE(table->contentOffset().y(), table->rectForRowAtIndexPath({1, 2}).top());
    }

    void expandedRowScrolledIntoView_data()
    {
        // Row (1, 2) lies below eight rows of section 0 and two of section 1, ten rows of 44 =
        // 440, so it spans 440 to 560.
        QTest::addColumn<int>("tableHeight");
        QTest::addColumn<int>("offset");     // before
        QTest::addColumn<int>("expected");   // after; the expanded row lies at 440-560
        // A 300-tall view at 0 shows 0 to 300. The row's bottom 560 is brought to the view's
        // bottom: 560 - 300 = 260.
        QTest::newRow("below the edge: its bottom up to it") << 300 << 0 << 260;
        // From 500 the row's top 440 is above the view, so the offset drops to 440.
        QTest::newRow("above the top: its top down to it") << 300 << 500 << 440;
        // From 300 the view shows 300 to 600, which already holds 440 to 560.
        QTest::newRow("whole on show: no scroll") << 300 << 300 << 300;
        // A 120-tall row cannot fit a 100-tall view, so its top is shown.
        QTest::newRow("taller than the table: its top") << 100 << 0 << 440;
    }

    void expandedRowScrolledIntoView()
    {
        QFETCH(int, tableHeight);
        QFETCH(int, offset);
        QFETCH(int, expected);
        table->resize(320, tableHeight);
        table->extendCellAtIndexPath({1, 2}, false, false);
        QCOMPARE(table->rectForRowAtIndexPath({1, 2}), QRect(0, 440, 320, 120));
        table->setContentOffset(QPoint(0, offset));
        table->scrollExpandedRowToVisible(false);
        QCOMPARE(table->contentOffset().y(), expected);
        // Nothing expanded: nothing moves.
        table->shrinkCellWithAnimated(false);
        // Collapsing shortens the content and may move the offset, so the offset is read
        // afterwards rather than assumed.
        const int folded = table->contentOffset().y();
        table->scrollExpandedRowToVisible(false);
        QCOMPARE(table->contentOffset().y(), folded);
    }

    void isEqualToSelectedIndexPath_data()
    {
        QTest::addColumn<IndexPath>("expanded");
        QTest::addColumn<IndexPath>("asked");
        QTest::addColumn<bool>("equal");
        QTest::newRow("nothing expanded") << IndexPath() << IndexPath(1, 3) << false;
        QTest::newRow("same row") << IndexPath(1, 3) << IndexPath(1, 3) << true;
        // Rows match only when both section and row are equal.
        QTest::newRow("same row, other section") << IndexPath(1, 3) << IndexPath(0, 3) << false;
        QTest::newRow("other row") << IndexPath(1, 3) << IndexPath(1, 4) << false;
    }

    void isEqualToSelectedIndexPath()
    {
        QFETCH(IndexPath, expanded);
        QFETCH(IndexPath, asked);
        QFETCH(bool, equal);
        // Sets the expanded row directly, without going through a tap or a reload.
        table->setCurrentIndexPath(expanded);
        QCOMPARE(table->isEqualToSelectedIndexPath(asked), equal);
    }
};

QTEST_MAIN(TestExtensibleTableView)
#include "tst_extensibletableview.moc"
