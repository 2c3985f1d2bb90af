/*
 * Tests the three-slot looping carousel. Pictures serves as both its data source and its delegate.
 * It hands out labels by index, keeps them in the carousel's cache, and records each index asked
 * for and each page reported. Each test moves the carousel by setting offsets, by scrollToNext or
 * by a swipe, then checks the page, the offset and the three slot texts. Pages count from 1, and
 * the middle slot sits at an offset of one carousel width. Setting the offset to 0 or to twice the
 * width therefore goes one page back or forward, and the carousel recentres. Animations are off
 * during each test unless the test turns them back on.
 */
#include "common/WidgetTest.h"
#include "Platform/ui/ViewController.h"
#include "ui/widgets/LQCycleScrollView.h"

#include <QLabel>
#include <QtTest>

namespace {

// A data source that reuses its views through the carousel's cache, like the home tab does:
// with a single picture it looks under index 1, where nothing is ever stored.
class Pictures : public QObject, public CycleScrollViewDataSource, public CycleScrollViewDelegate
{
public:
    // One text per page; its size is the page count the carousel sees.
    QStringList pictures;
    // Tests read only the last three entries, which are the slots of the most recent rebuild.
    QList<int> asked;
    // Filled only through the delegate, so it stays empty when no delegate is set.
    QList<int> pages;
    // Counts cache misses; a rebuild that reuses cached views leaves it unchanged.
    int made = 0;

    int numberOfViews(LQCycleScrollView *) override { return int(pictures.size()); }

    // The cache is checked before a label is made, and every new label is stored under the index
    // asked for. With one picture the lookup goes to index 1 while the store goes to index 0, so
    // every call makes a new label: five rebuilds of three slots make 15.
    QWidget *cycleScrollView_ViewAtIndex(LQCycleScrollView *carousel, int index) override
    {
        asked.append(index);
        if (QWidget *cached = carousel->viewWithIndex(pictures.size() == 1 ? 1 : index))
            return cached;
        // An index past the list, as with no pictures at all, gets "placeholder" as
        // QStringList::value's default.
        auto *view = new QLabel(pictures.value(index, QStringLiteral("placeholder")));
        ++made;
        carousel->addViewToDictionary(view, index);
        return view;
    }

    void cycleScrollView_didScrollIndex(LQCycleScrollView *, int page) override { pages.append(page); }

    // Slot order is left, middle, right; a slot that is not a QLabel gives an empty string.
    QStringList shown(LQCycleScrollView *carousel) const
    {
        QStringList texts;
        for (QWidget *view : carousel->curArray())
            texts.append(qobject_cast<QLabel *>(view) ? static_cast<QLabel *>(view)->text() : QString());
        return texts;
    }
};

// Zero gives an empty list, which is a carousel with no pages.
QStringList pictureNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("p%1").arg(i));
    return names;
}

} // namespace

class TestCycleScrollView : public QObject
{
    Q_OBJECT

private slots:
    // With animations off, every offset change below takes effect before the next line runs.
    void init() { ViewController::setAnimationsEnabled(false); }
    // Turned back on so a test that relies on animations starts from the normal state.
    void cleanup() { ViewController::setAnimationsEnabled(true); }
    void validPage_data();
    void validPage();
    void threeSlots_data();
    void threeSlots();
    void advancesByTwiceItsOwnWidth();
    void swipes_data();
    void swipes();
    void cacheEmptiedWhenPicturesChange();
    void dropsViewsItNoLongerShowsOrKeeps();
    void centredWhenBuiltBeforeShown();
    void goneDelegateIsNotCalled();
};

// validPage maps any value cyclically into 1..totalPage: 0 wraps to the last page, totalPage + 1
// to the first, and with one page every value gives 1.
void TestCycleScrollView::validPage_data()
{
    QTest::addColumn<int>("totalPage");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("valid");

    QTest::newRow("0 is the last page") << 4 << 0 << 4;
    QTest::newRow("past the last is the first") << 4 << 5 << 1;
    QTest::newRow("first") << 4 << 1 << 1;
    QTest::newRow("inside") << 4 << 3 << 3;
    QTest::newRow("one page: 0") << 1 << 0 << 1;
    QTest::newRow("one page: 2") << 1 << 2 << 1;
}

void TestCycleScrollView::validPage()
{
    QFETCH(int, totalPage);
    QFETCH(int, value);
    QFETCH(int, valid);

    Pictures source;
    source.pictures = pictureNames(totalPage);
    // The data source alone is enough for the page count; the carousel is never shown here.
    LQCycleScrollView carousel(QRect(0, 0, 320, 170));
    carousel.setDataSource(&source);
    QCOMPARE(carousel.totalPage(), totalPage);
    QCOMPARE(carousel.validPageValue(value), valid);
}

void TestCycleScrollView::threeSlots_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<QList<int>>("moves");   // +1 a whole slot forward, -1 back
    // These are 0-based indexes of the previous, current and next page. At page 1 of 4 they are 3,
    // 0, 1.
    QTest::addColumn<QList<int>>("asked");   // the last three indexes asked for
    QTest::addColumn<int>("curPage");

    QTest::newRow("4 pages at the start") << 4 << QList<int>{} << QList<int>{3, 0, 1} << 1;
    QTest::newRow("forward") << 4 << QList<int>{1} << QList<int>{0, 1, 2} << 2;
    // Going back from page 1 wraps to page 4, whose neighbours are indexes 2 and 0.
    QTest::newRow("backward from page 1") << 4 << QList<int>{-1} << QList<int>{2, 3, 0} << 4;
    QTest::newRow("forward from the last page") << 4 << QList<int>{-1, 1} << QList<int>{3, 0, 1} << 1;
    QTest::newRow("round trip") << 4 << QList<int>{1, 1, 1, 1} << QList<int>{3, 0, 1} << 1;
    // With two pages both neighbours are the other page, index 1.
    QTest::newRow("two pages") << 2 << QList<int>{} << QList<int>{1, 0, 1} << 1;
    // With one page all three slots ask for index 0, and moving keeps page 1.
    QTest::newRow("one page") << 1 << QList<int>{} << QList<int>{0, 0, 0} << 1;
    QTest::newRow("one page forward") << 1 << QList<int>{1} << QList<int>{0, 0, 0} << 1;
}

void TestCycleScrollView::threeSlots()
{
    QFETCH(int, pages);
    QFETCH(QList<int>, moves);
    QFETCH(QList<int>, asked);
    QFETCH(int, curPage);

    Pictures source;
    source.pictures = pictureNames(pages);
    LQCycleScrollView carousel(QRect(0, 0, 320, 170));
    carousel.show();
    carousel.setCycleDelegate(&source);
    carousel.setDataSource(&source);
    // After the first build the middle slot is in view, at one width (320).
    QCOMPARE(carousel.contentOffset(), QPoint(320, 0));

    for (const int move : moves)
        carousel.setContentOffset(QPoint(move > 0 ? 640 : 0, 0), false);

    QCOMPARE(source.asked.mid(source.asked.size() - 3), asked);
    QCOMPARE(carousel.curPage(), curPage);
    QCOMPARE(carousel.contentOffset(), QPoint(320, 0));
    // Without moves the delegate may never be told, so the last report is checked only after one.
    if (!moves.isEmpty())
        QCOMPARE(source.pages.last(), curPage);

    // The slots lie side by side, the current one in the middle.
    const QList<QWidget *> views = carousel.curArray();
    QCOMPARE(views.size(), 3);
    // With two pages the same cached view is handed to both outer slots, so it cannot lie at two
    // places. The layout check is therefore kept to more than two pages.
    if (pages > 2) {
        for (int k = 0; k < 3; ++k)
            QCOMPARE(views.at(k)->geometry(), QRect(k * 320, 0, 320, 170));
    }
}

void TestCycleScrollView::advancesByTwiceItsOwnWidth()
{
    // scrollToNext animates, so animations come back on and QTRY waits for the page change.
    ViewController::setAnimationsEnabled(true);
    Pictures source;
    source.pictures = pictureNames(3);
    LQCycleScrollView carousel(QRect(0, 0, 480, 170));
    carousel.show();
    carousel.setCycleDelegate(&source);
    carousel.setDataSource(&source);

    carousel.scrollToNext();
    QTRY_COMPARE(carousel.curPage(), 2);
    // At 480 wide the carousel recentres at 480, not 320: the rest offset follows the width, not a
    // fixed number.
    QCOMPARE(carousel.contentOffset(), QPoint(480, 0));
    QCOMPARE(source.pages.last(), 2);
    // Page 2 of 3 has neighbours 1 and 3, which are indexes 0 and 2.
    QCOMPARE(source.shown(&carousel), (QStringList{"p0", "p1", "p2"}));
}

void TestCycleScrollView::swipes_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("curPage");
    QTest::addColumn<QStringList>("shown");

    // A leftward swipe brings the right slot in: page 1 becomes 2.
    QTest::newRow("to the left: next page") << QPoint(250, 80) << QPoint(60, 80) << 2 << QStringList{"p0", "p1", "p2"};
    // A rightward swipe from page 1 wraps back to page 3, shown as p1, p2, p0.
    QTest::newRow("to the right: previous page, wrapping")
        << QPoint(60, 80) << QPoint(250, 80) << 3 << QStringList{"p1", "p2", "p0"};
    // The page changes the moment the finger brings the one before whole into view; the rest of
    // the swipe moves no further.
    QTest::newRow("to the right, further than a page: one page")
        << QPoint(5, 80) << QPoint(420, 80) << 3 << QStringList{"p1", "p2", "p0"};
}

void TestCycleScrollView::swipes()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(int, curPage);
    QFETCH(QStringList, shown);

    // The swipe goes through the scroller's own motion, so animations stay on.
    ViewController::setAnimationsEnabled(true);
    Pictures source;
    source.pictures = pictureNames(3);
    LQCycleScrollView carousel(QRect(0, 0, 320, 170));
    carousel.show();
    // Waits for the window to be exposed, so mapToGlobal and the viewport geometry are real before
    // mouse events arrive.
    QVERIFY(QTest::qWaitForWindowExposed(&carousel));
    carousel.setCycleDelegate(&source);
    carousel.setDataSource(&source);

    // Once the page has changed, the middle slot stays where it was put: nothing slides in from
    // the edge the swipe reached (which, on a slow frame, could change the page once more).
    QList<int> offsetsAfterTheChange;
    // Records the offset of every scroll report made once the expected page is reached.
    connect(&carousel, &PagingScrollView::didScroll, &carousel, [&] {
        if (carousel.curPage() == curPage)
            offsetsAfterTheChange << carousel.contentOffset().x();
    });
    WidgetTest::drag(carousel.viewport(), from, to, 8);
    QTRY_COMPARE(carousel.curPage(), curPage);
    // Both the drag and the deceleration must be over before the rest offset means anything.
    QTRY_VERIFY(!carousel.isDragging() && !carousel.isDecelerating());
    QTRY_COMPARE(carousel.contentOffset(), QPoint(320, 0));
    QVERIFY(WidgetTest::scrollerAtRest(carousel.viewport()));   // a slide that came after would be over
    QCOMPARE(carousel.curPage(), curPage);
    // The check builds a list of the same length filled with 320, so any other offset fails; an
    // empty list passes.
    QCOMPARE(offsetsAfterTheChange, QList<int>(offsetsAfterTheChange.size(), 320));
    QCOMPARE(source.shown(&carousel), shown);
}

void TestCycleScrollView::cacheEmptiedWhenPicturesChange()
{
    Pictures source;
    LQCycleScrollView carousel(QRect(0, 0, 320, 170));
    carousel.show();

    // Before any picture the slots show placeholders, which the cache keeps by index.
    carousel.setDataSource(&source);
    // With no pictures every index falls outside the list, so all three slots are placeholders.
    QCOMPARE(source.shown(&carousel), (QStringList{"placeholder", "placeholder", "placeholder"}));

    source.pictures = pictureNames(3);
    carousel.setDataSource(&source);
    // The count went from 0 to 3, and no placeholder was reused for indexes 2, 0 and 1.
    QCOMPARE(source.shown(&carousel), (QStringList{"p2", "p0", "p1"}));

    // The same pictures again: the cached views are reused.
    const int made = source.made;
    // Same source, same count: all three views come from the cache, so made does not change.
    carousel.setDataSource(&source);
    QCOMPARE(source.made, made);
    QCOMPARE(source.shown(&carousel), (QStringList{"p2", "p0", "p1"}));

    // Other pictures of the same number: the owner empties the cache.
    source.pictures = QStringList{"q0", "q1", "q2"};
    // With an unchanged count the old labels would be reused, so the test empties the cache itself
    // before rebuilding.
    carousel.removeAllViewsFromDictionary();
    carousel.setDataSource(&source);
    QCOMPARE(source.shown(&carousel), (QStringList{"q2", "q0", "q1"}));

    // Fewer pictures than the page shown: back to the first page, never past the new end.
    carousel.setContentOffset(QPoint(0, 0), false);
    QCOMPARE(carousel.curPage(), 3);
    source.pictures = pictureNames(2);
    // Two pictures cannot show page 3, so the carousel falls back to page 1, whose neighbours are
    // both index 1.
    carousel.setDataSource(&source);
    QCOMPARE(carousel.curPage(), 1);
    QCOMPARE(source.shown(&carousel), (QStringList{"p1", "p0", "p1"}));
}

void TestCycleScrollView::dropsViewsItNoLongerShowsOrKeeps()
{
    Pictures source;
    source.pictures = pictureNames(1);
    LQCycleScrollView carousel(QRect(0, 0, 320, 170));
    carousel.show();
    for (int i = 0; i < 5; ++i)
        carousel.setDataSource(&source);
    QCOMPARE(source.made, 15);
    // Replaced slot views are freed through deleteLater, so deferred deletes run before the
    // children are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Three on show, the last of them also under index 0 of the cache.
    QCOMPARE(carousel.contentView()->findChildren<QLabel *>().size(), 3);
    // Each rebuild stores its views under index 0, replacing the previous one, so one entry is
    // left.
    QCOMPARE(carousel.cachedViewCount(), 1);
}

// The carousel is built and given its source inside a window that is not yet shown. It must still
// be centred on page 1 once shown.
void TestCycleScrollView::centredWhenBuiltBeforeShown()
{
    Pictures source;
    source.pictures = pictureNames(3);
    QWidget window;
    window.resize(320, 568);
    auto *carousel = new LQCycleScrollView(QRect(0, 0, 320, 170), &window);
    carousel->setCycleDelegate(&source);
    carousel->setDataSource(&source);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(carousel->contentOffset(), QPoint(320, 0));
    QCOMPARE(carousel->curPage(), 1);
    // The delegate may never have been told, but if it was, the page it heard is 1.
    QVERIFY(source.pages.isEmpty() || source.pages.last() == 1);
}

void TestCycleScrollView::goneDelegateIsNotCalled()
{
    LQCycleScrollView carousel(QRect(0, 0, 320, 170));
    carousel.show();
    auto *source = new Pictures;
    source->pictures = pictureNames(3);
    carousel.setCycleDelegate(source);
    carousel.setDataSource(source);
    delete source;
    // Deleting the source clears both pointers the carousel holds.
    QVERIFY(!carousel.dataSource());
    QVERIFY(!carousel.cycleDelegate());
    // A forward jump with no data source leaves the page unchanged.
    carousel.setContentOffset(QPoint(640, 0), false);
    QCOMPARE(carousel.curPage(), 1);   // no data source, no rebuild
}

QTEST_MAIN(TestCycleScrollView)
#include "tst_cyclescrollview.moc"
