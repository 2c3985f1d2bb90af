// Paging by drag with the callbacks in order, programmatic scrolling, taps, and re-centring
// from inside a scroll callback (what an endless carousel does).
#include "common/WidgetTest.h"
#include "Platform/ui/PagingScrollView.h"
#include "Platform/ui/ViewController.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// A 320 x 200 paging view over `pages` labels laid side by side, each one viewport wide, that logs
// the scroll view's callbacks as they arrive.
struct Pager
{
    PagingScrollView view;
    // Consecutive "scroll" entries collapse into one: didScroll, didScroll, willBeginDragging,
    // didScroll is logged as "scroll", "beginDrag", "scroll".
    QStringList events;   // callbacks in order, repeated didScroll collapsed

    explicit Pager(int pages = 3)
    {
        view.resize(320, 200);
        // Page i sits at content x = 320 * i. With 3 pages the content is 960 wide, so the
        // furthest offset is 960 - 320 = 640, the last page.
        view.setContentSize(QSize(320 * pages, 200));
        for (int i = 0; i < pages; ++i) {
            auto *page = new QLabel(QStringLiteral("page %1").arg(i), view.contentView());
            page->setGeometry(320 * i, 0, 320, 200);
        }
        auto log = [this](const QString &name) {
            // Appends every name except a "scroll" that directly follows another "scroll".
            if (name != QLatin1String("scroll") || events.isEmpty() || events.last() != name)
                events.append(name);
        };
        QObject::connect(&view, &PagingScrollView::didScroll, [log] { log(QStringLiteral("scroll")); });
        QObject::connect(&view, &PagingScrollView::willBeginDragging, [log] { log(QStringLiteral("beginDrag")); });
        // The decelerate flag separates a release that keeps moving ("endDrag+") from one that
        // stops where it is ("endDrag").
        QObject::connect(&view, &PagingScrollView::didEndDragging,
                         [log](bool decelerate) { log(decelerate ? QStringLiteral("endDrag+") : QStringLiteral("endDrag")); });
        QObject::connect(&view, &PagingScrollView::didEndDecelerating, [log] { log(QStringLiteral("endDecelerating")); });
        QObject::connect(&view, &PagingScrollView::didEndScrollingAnimation, [log] { log(QStringLiteral("endAnimation")); });
        view.show();
        // Waiting for exposure lets drags and scroller timers act on a laid-out widget that is on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }

    // Returns the log with every "scroll" removed, leaving only the begin/end callbacks for order
    // checks.
    QStringList callbacks() const
    {
        QStringList list = events;
        list.removeAll(QStringLiteral("scroll"));
        return list;
    }
};

} // namespace

class TestPagingScrollView : public QObject
{
    Q_OBJECT

private slots:
    // programmaticScroll and recentringInsideTheScrollCallback switch animations on, so each test
    // is followed by switching them back off.
    void cleanup() { ViewController::setAnimationsEnabled(false); }

    void dragSettlesOnAPage_data();
    void dragSettlesOnAPage();
    void programmaticScroll_data();
    void programmaticScroll();
    void tapReportsThePointUnlessDragged();
    void recentringInsideTheScrollCallback();
};

void TestPagingScrollView::dragSettlesOnAPage_data()
{
    QTest::addColumn<int>("startPage");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("page");
    // Coordinates are in the viewport; more steps make the drag slower. Here a 160 px pull to the
    // left from page 0 must settle at offset 320.
    QTest::newRow("swipe to the next page") << 0 << QPoint(250, 100) << QPoint(90, 100) << 8 << 1;
    QTest::newRow("swipe back a page") << 2 << QPoint(90, 100) << QPoint(250, 100) << 8 << 1;
    // A 30 px move spread over 30 steps is too short and too slow to turn the page, so the view
    // returns to page 1.
    QTest::newRow("slow nudge springs back") << 1 << QPoint(200, 100) << QPoint(170, 100) << 30 << 1;
    // Dragging right on page 0 has no page before it, so the view settles back at 0.
    QTest::newRow("pull before the first page") << 0 << QPoint(90, 100) << QPoint(250, 100) << 8 << 0;
}

void TestPagingScrollView::dragSettlesOnAPage()
{
    QFETCH(int, startPage);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(int, steps);
    QFETCH(int, page);
    Pager pager;
    pager.view.setContentOffset(QPoint(320 * startPage, 0), false);
    // The start page is reached by an unanimated jump, and the log is cleared so that only the
    // drag's callbacks are checked.
    pager.events.clear();

    WidgetTest::drag(pager.view.viewport(), from, to, steps);
    // Keeps waiting while the drag has begun but its end callback has not yet come, even after the
    // dragging and decelerating flags have dropped.
    QTRY_VERIFY(!pager.view.isDragging() && !pager.view.isDecelerating()
                && pager.callbacks().value(pager.callbacks().size() - 1) != QLatin1String("beginDrag"));
    // QTRY, because the snap onto the page may still be moving when the flags are already down.
    QTRY_COMPARE(pager.view.contentOffset(), QPoint(320 * page, 0));
    QCOMPARE(pager.view.currentPage(), page);
    const QStringList callbacks = pager.callbacks();
    QCOMPARE(callbacks.value(0), QStringLiteral("beginDrag"));
    // Both orders are accepted. A release with speed reports endDrag with decelerate set and must
    // then end with endDecelerating. A release without speed reports endDrag alone.
    if (callbacks.value(1) == QLatin1String("endDrag+"))
        QCOMPARE(callbacks, (QStringList{"beginDrag", "endDrag+", "endDecelerating"}));
    else
        QCOMPARE(callbacks, (QStringList{"beginDrag", "endDrag"}));
    // A change of page must have produced at least one didScroll.
    if (page != startPage)
        QVERIFY(pager.events.contains(QStringLiteral("scroll")));
}

void TestPagingScrollView::programmaticScroll_data()
{
    QTest::addColumn<bool>("animated");
    QTest::addColumn<bool>("animationsOn");
    QTest::newRow("jump") << false << true;
    QTest::newRow("animated") << true << true;
    // Even with animations switched off globally, an animated request must still deliver
    // didEndScrollingAnimation, because ended.wait has to succeed.
    QTest::newRow("animated, animations off") << true << false;
}

void TestPagingScrollView::programmaticScroll()
{
    QFETCH(bool, animated);
    QFETCH(bool, animationsOn);
    ViewController::setAnimationsEnabled(animationsOn);
    Pager pager;
    QSignalSpy ended(&pager.view, &PagingScrollView::didEndScrollingAnimation);

    // 640 is page 2 of 3. An animated request must produce exactly one endAnimation and no drag
    // callbacks. A jump must produce none.
    pager.view.setContentOffset(QPoint(640, 0), animated);
    if (animated) {
        QVERIFY(ended.wait(2000));
        QCOMPARE(pager.callbacks(), QStringList{"endAnimation"});
    } else {
        QVERIFY(WidgetTest::scrollerAtRest(pager.view.viewport()));
        QCOMPARE(ended.count(), 0);
    }
    QCOMPARE(pager.view.contentOffset(), QPoint(640, 0));
    QCOMPARE(pager.view.currentPage(), 2);
    QVERIFY(pager.events.contains(QStringLiteral("scroll")));

    // Past the end it stops at the last page; to where it already is, nothing ends.
    pager.view.setContentOffset(QPoint(5000, 0), false);
    // 5000 is clamped to 960 - 320 = 640.
    QCOMPARE(pager.view.contentOffset(), QPoint(640, 0));
    // An animated request to the offset the view already has ends nothing, so the count stays 1
    // after an animated first request and 0 after a jump.
    pager.view.setContentOffset(QPoint(640, 0), true);
    QVERIFY(WidgetTest::scrollerAtRest(pager.view.viewport()));
    QCOMPARE(ended.count(), animated ? 1 : 0);
}

void TestPagingScrollView::tapReportsThePointUnlessDragged()
{
    Pager pager;
    pager.view.setContentOffset(QPoint(320, 0), false);
    QSignalSpy tapped(&pager.view, &PagingScrollView::tapped);
    // (330, 10) is in content coordinates, inside page 1, which spans content x 320 to 640. tapped
    // must report that same content point.
    QTest::mouseClick(pager.view.contentView(), Qt::LeftButton, {}, QPoint(330, 10));
    QCOMPARE(tapped.count(), 1);
    QCOMPARE(tapped.at(0).at(0).toPoint(), QPoint(330, 10));

    WidgetTest::drag(pager.view.viewport(), QPoint(250, 100), QPoint(90, 100));
    QVERIFY(WidgetTest::scrollerAtRest(pager.view.viewport()));   // the drag and its snap over
    // The 160 px drag and its snap must not add a tap.
    QCOMPARE(tapped.count(), 1);
}

void TestPagingScrollView::recentringInsideTheScrollCallback()
{
    ViewController::setAnimationsEnabled(true);
    Pager pager;
    pager.view.setContentOffset(QPoint(320, 0), false);
    int moves = 0;
    // The handler jumps back to 320 from inside didScroll once x reaches 640, a nested
    // setContentOffset. The view is the context object, so the connection goes with it.
    QObject::connect(&pager.view, &PagingScrollView::didScroll, &pager.view, [&pager, &moves] {
        if (pager.view.contentOffset().x() >= 640) {
            ++moves;
            pager.view.setContentOffset(QPoint(320, 0), false);
        }
    });
    QSignalSpy ended(&pager.view, &PagingScrollView::didEndScrollingAnimation);
    // An animated scroll toward 640, which the handler interrupts on arrival.
    pager.view.setContentOffset(QPoint(640, 0), true);
    QTRY_COMPARE(moves, 1);
    QVERIFY(WidgetTest::scrollerAtRest(pager.view.viewport()));
    // Exactly one re-centre: after the nested jump the view must stay at 320, neither re-animating
    // toward 640 nor left decelerating.
    QCOMPARE(moves, 1);
    QCOMPARE(pager.view.contentOffset(), QPoint(320, 0));
    QVERIFY(!pager.view.isDecelerating());
}

QTEST_MAIN(TestPagingScrollView)
#include "tst_pagingscrollview.moc"
