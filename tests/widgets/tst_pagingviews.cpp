/*
 * Tests the slider strip, the view that pairs a slider with pages, the picture pager with its page
 * control and timer, and the bundled picture cache. ImageLoader's cache is moved to a temporary
 * folder before any test. Tests that need offsets to change at once turn animations off, and
 * cleanup turns them back on. Each view is 320 wide, so with two or three items the expected
 * geometry follows from 320 divided by the item count.
 */
#include "common/WidgetTest.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/PagingScrollView.h"
#include "Platform/ui/ViewController.h"
#include "ui/widgets/PageControl.h"
#include "ui/widgets/PageScrollView.h"
#include "ui/widgets/SliderScrollView.h"
#include "ui/widgets/SliderView.h"
#include "ui/widgets/WidgetImages.h"

#include <QLabel>
#include <QPixmapCache>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

class Taps : public QObject, public SliderViewDelegate
{
public:
    // Every index the slider reports, in order, including repeats.
    QList<int> indexes;
    void sliderViewDidIndex(int index) override { indexes.append(index); }
};

// The labels have no parent until a view takes them.
QList<QWidget *> labels(int count)
{
    QList<QWidget *> items;
    for (int i = 0; i < count; ++i)
        items.append(new QLabel(QStringLiteral("item %1").arg(i)));
    return items;
}

// Loads a bundled resource as a QImage so pictures can be compared pixel for pixel.
QImage picture(const QString &name)
{
    return QPixmap(QStringLiteral(":/images/") + name).toImage();
}

} // namespace

class TestPagingViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { ViewController::setAnimationsEnabled(true); }
    void sliderTapsUntilProgressTakesOver();
    void sliderProgressFollowsTheDrag_data();
    void sliderProgressFollowsTheDrag();
    void tappingAnItemScrollsToItsPage();
    void swipingSettlesOnTheNextPage();
    void pagerAdvancesAndWraps_data();
    void pagerAdvancesAndWraps();
    void pagerPictures();
    void pageControlTapChangesThePage();
    void bundledPicturesPreloadedOrNot();

private:
    QTemporaryDir m_cache;
};

void TestPagingViews::initTestCase()
{
    QVERIFY(m_cache.isValid());
    // Pictures fetched or cached while testing stay in the temporary folder.
    ImageLoader::shared().setCacheDirectory(m_cache.path());
}

void TestPagingViews::sliderTapsUntilProgressTakesOver()
{
    Taps taps;
    QList<QWidget *> items{new QPushButton("a"), new QPushButton("b")};
    SliderView strip(QRect(0, 0, 320, 50), items);
    strip.setDelegate(&taps);
    strip.show();
    QWidget *bar = strip.findChild<QWidget *>("sliderView");
    QVERIFY(bar);
    // Two items share 320, so each is 160 wide. The 50-tall strip gives the items 47 and the bar
    // the bottom 3.
    QCOMPARE(bar->geometry(), QRect(0, 47, 160, 3));
    QCOMPARE(items.at(1)->geometry(), QRect(160, 0, 160, 47));
    QCOMPARE(items.at(1)->property("tag").toInt(), 11);

    QTest::mouseClick(items.at(1), Qt::LeftButton);
    QCOMPARE(strip.index(), 1);
    QCOMPARE(taps.indexes, QList<int>{1});
    // Item 1 spans 160 to 320, so its centre is 240. The bar slides there animated, hence the QTRY
    // on the next line.
    QCOMPARE(strip.sliderCenter().x(), 240.0);
    QTRY_COMPARE(bar->geometry(), QRect(160, 47, 160, 3));

    // A disabled item takes no taps.
    items.at(0)->setEnabled(false);
    QTest::mouseClick(items.at(0), Qt::LeftButton);
    QCOMPARE(taps.indexes, QList<int>{1});
    items.at(0)->setEnabled(true);

    // Once placed by progress, a tap only tells the delegate.
    strip.setIndexProgress(0.0);
    QVERIFY(strip.isUseIndexProgress());
    QCOMPARE(bar->geometry(), QRect(0, 47, 160, 3));
    QTest::mouseClick(items.at(1), Qt::LeftButton);
    QCOMPARE(taps.indexes, (QList<int>{1, 1}));
    // Waits for animations to end, so a bar that had started moving would show its final place.
    QVERIFY(Waits::animationsEnded(&strip));   // a bar that moved would be where it went
    QCOMPARE(bar->geometry(), QRect(0, 47, 160, 3));
}

void TestPagingViews::sliderProgressFollowsTheDrag_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<double>("progress");
    QTest::addColumn<double>("barCentre");

    // Three items over 320 are 106.67 each. The bar's centre is (progress + 0.5) × item, so a
    // progress of 0.5 gives 106.67.
    const double item = 320.0 / 3;
    QTest::newRow("first page") << 0 << 0.0 << item / 2;
    QTest::newRow("half-way to page 1") << 160 << 0.5 << item;
    QTest::newRow("page 1") << 320 << 1.0 << item * 1.5;
    QTest::newRow("page 2") << 640 << 2.0 << item * 2.5;
}

void TestPagingViews::sliderProgressFollowsTheDrag()
{
    QFETCH(int, offset);
    QFETCH(double, progress);
    QFETCH(double, barCentre);

    // The 50-tall slider leaves 350 for the pages, and three pages of 320 make 960.
    SliderScrollView view(QRect(0, 0, 320, 400), labels(3), labels(3));
    view.show();
    QCOMPARE(view.arrayCount(), 3);
    QVERIFY(qAbs(view.sliderView()->itemWidth() - 106.6667) < 0.001);
    QCOMPARE(view.scrollView()->contentSize(), QSize(960, 350));
    QCOMPARE(view.scrollView()->geometry(), QRect(0, 50, 320, 350));

    // The offset goes to 320 first, so each row really moves it, even the row that sets 0.
    view.scrollView()->setContentOffset(QPoint(320, 0), false);
    view.scrollView()->setContentOffset(QPoint(offset, 0), false);
    QCOMPARE(view.sliderView()->indexProgress(), progress);
    QVERIFY(qAbs(view.sliderView()->sliderCenter().x() - barCentre) < 0.001);
    // The bar widget's whole-pixel centre lies within one pixel of the exact one.
    QVERIFY(qAbs(view.sliderView()->sliderView()->geometry().center().x() - barCentre) <= 1.0);
    // The index is the progress truncated to a whole page.
    QCOMPARE(view.index(), int(progress));
}

void TestPagingViews::tappingAnItemScrollsToItsPage()
{
    SliderScrollView view(QRect(0, 0, 320, 400), labels(3), labels(3));
    int calls = 0;
    view.setListenScrollHandle([&calls] { ++calls; });
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // Tapping item 2 must scroll the pages to 640 and tell the handler once, right away.
    QTest::mouseClick(view.sliderView()->items().at(2), Qt::LeftButton);
    QCOMPARE(calls, 1);   // at once, not when the animation ends
    QTRY_COMPARE(view.scrollView()->contentOffset(), QPoint(640, 0));
    QVERIFY(WidgetTest::scrollerAtRest(view.scrollView()->viewport()));   // the animation's end told too
    QCOMPARE(calls, 1);
    QCOMPARE(view.index(), 2);
    QCOMPARE(view.sliderView()->index(), 2);
    WidgetTest::saveScreenshot(&view, QStringLiteral("sliderscrollview-page2"));
}

void TestPagingViews::swipingSettlesOnTheNextPage()
{
    SliderScrollView slider(QRect(0, 0, 320, 400), labels(3), labels(3));
    int calls = 0;
    slider.setListenScrollHandle([&calls] { ++calls; });
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    // A leftward swipe must settle on page 1, with the handler told exactly once.
    WidgetTest::drag(slider.scrollView()->viewport(), QPoint(250, 100), QPoint(60, 100), 8);
    QTRY_COMPARE(calls, 1);
    QCOMPARE(slider.scrollView()->contentOffset(), QPoint(320, 0));
    QCOMPARE(slider.index(), 1);
    QCOMPARE(slider.sliderView()->indexProgress(), 1.0);

    PageScrollView pager(QRect(0, 0, 320, 400), {"640300.png", "300300.png", "240264.png"}, {}, false, false);
    pager.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pager));
    WidgetTest::drag(pager.scrollView()->viewport(), QPoint(250, 100), QPoint(60, 100), 8);
    QTRY_COMPARE(pager.index(), 1);
    QCOMPARE(pager.pageControl()->currentPage(), 1);
    QCOMPARE(pager.scrollView()->contentOffset(), QPoint(320, 0));
}

void TestPagingViews::pagerAdvancesAndWraps_data()
{
    QTest::addColumn<int>("pictures");
    QTest::addColumn<QList<int>>("pages");   // after each advance

    // Three pictures from page 0 go 1, 2, then wrap to 0 and 1. A single picture stays at 0.
    QTest::newRow("three pictures") << 3 << QList<int>{1, 2, 0, 1};
    QTest::newRow("one picture") << 1 << QList<int>{0, 0};
}

void TestPagingViews::pagerAdvancesAndWraps()
{
    QFETCH(int, pictures);
    QFETCH(QList<int>, pages);

    ViewController::setAnimationsEnabled(false);
    const QStringList names = QStringList{"640300.png", "300300.png", "240264.png"}.mid(0, pictures);
    PageScrollView pager(QRect(0, 0, 320, 400), names, {}, false, true);
    pager.show();
    // With its last flag true the pager runs a 5000 ms timer.
    QVERIFY(pager.timer1());
    QVERIFY(pager.timer1()->isActive());
    QCOMPARE(pager.timer1()->interval(), 5000);
    QCOMPARE(pager.pageControl()->numberOfPages(), pictures);

    for (const int page : pages) {
        // The timer's step, without waiting five seconds for it.
        QMetaObject::invokeMethod(pager.timer1(), "timeout", Qt::DirectConnection);
        QCOMPARE(pager.index(), page);
        QCOMPARE(pager.pageControl()->currentPage(), page);
        // The offset follows the page: page × 320.
        QTRY_COMPARE(pager.scrollView()->contentOffset(), QPoint(page * 320, 0));
    }
}

void TestPagingViews::pagerPictures()
{
    const QStringList addresses{"http://127.0.0.1:9/hot 1.png", "", "http://127.0.0.1:9/hot3.png"};
    PageScrollView pager(QRect(0, 0, 320, 400), addresses, {"1", "2", "01x"}, true, false);
    QVERIFY(!pager.timer1());
    // Three pages of 320 make 960, the empty address included.
    QCOMPARE(pager.scrollView()->contentSize().width(), 960);

    auto *first = pager.findChild<ImageView *>("pageImage0");
    auto *empty = pager.findChild<ImageView *>("pageImage1");
    QVERIFY(first && empty);
    QCOMPARE(first->geometry(), QRect(0, 0, 320, 400));
    QCOMPARE(first->contentMode(), ImageView::ContentMode::ScaleAspectFill);
    // A picture on its way shows the network placeholder; an empty address keeps the first picture.
    QCOMPARE(first->image().toImage(), picture("640300.png"));
    QCOMPARE(ImageLoader::shared().pendingURL(first).toEncoded(), QByteArray("http://127.0.0.1:9/hot%201.png"));
    QCOMPARE(empty->image().toImage(), picture("640900.png"));
    QVERIFY(ImageLoader::shared().pendingURL(empty).isEmpty());

    QCOMPARE(pager.findChild<ImageView *>("pageBadge0")->image().toImage(), picture("新片.png"));
    QCOMPARE(pager.findChild<ImageView *>("pageBadge1")->image().toImage(), picture("热播.png"));
    QCOMPARE(pager.findChild<ImageView *>("pageBadge2")->image().toImage(), picture("新片.png"));
    // Badges are 54 by 54.
    QCOMPARE(pager.findChild<ImageView *>("pageBadge0")->size(), QSize(54, 54));

    // Without tags there are no badges.
    PageScrollView plain(QRect(0, 0, 320, 400), addresses, {}, true, false);
    QVERIFY(!plain.findChild<ImageView *>("pageBadge0"));

    auto *control = pager.findChild<PageControl *>("pageControl");
    QCOMPARE(control, pager.pageControl());
    // A 10-tall control sits 5 above the bottom of a 400-tall pager: 385.
    QCOMPARE(control->geometry(), QRect(0, 385, 320, 10));
    WidgetTest::saveScreenshot(&pager, QStringLiteral("pagescrollview"));
}

void TestPagingViews::pageControlTapChangesThePage()
{
    ViewController::setAnimationsEnabled(false);
    PageScrollView pager(QRect(0, 0, 320, 400), {"640300.png", "300300.png", "240264.png"}, {}, false, false);
    pager.show();
    // Right of the current dot: one page on.
    QTest::mouseClick(pager.pageControl(), Qt::LeftButton, {}, QPoint(300, 5));
    QCOMPARE(pager.index(), 1);
    QCOMPARE(pager.pageControl()->currentPage(), 1);
    QTRY_COMPARE(pager.scrollView()->contentOffset(), QPoint(320, 0));
    // Left of it: one page back.
    QTest::mouseClick(pager.pageControl(), Qt::LeftButton, {}, QPoint(20, 5));
    QCOMPARE(pager.index(), 0);
    QTRY_COMPARE(pager.scrollView()->contentOffset(), QPoint(0, 0));
}

// A picture decoded ahead on a worker is the same picture as one decoded when asked for.
void TestPagingViews::bundledPicturesPreloadedOrNot()
{
    // The pixmap cache is emptied, so imageNamed's result comes from this preload and not from an
    // earlier test.
    QPixmapCache::clear();
    // Both pictures are converted to RGB32, so only the pixels are compared, not the formats.
    const QImage direct = QImage(":/images/640900.png").convertToFormat(QImage::Format_RGB32);
    // Includes a name without an extension and one that does not exist; the preload must not stop
    // on either.
    WidgetImages::preload({"640900.png", "back", "no-such-picture.png"});
    const QPixmap preloaded = WidgetImages::imageNamed("640900.png");
    QCOMPARE(preloaded.size(), QSize(640, 900));
    QCOMPARE(preloaded.toImage().convertToFormat(QImage::Format_RGB32), direct);
    // The name without ".png" returns the same cached pixmap, shown by the equal cacheKey.
    QCOMPARE(WidgetImages::imageNamed("640900").cacheKey(), preloaded.cacheKey());
    QCOMPARE(WidgetImages::imageNamed("back").size(), QSize(50, 50));
    QVERIFY(WidgetImages::imageNamed("no-such-picture.png").isNull());
    // An empty name gives a null pixmap, as an unknown one does.
    QVERIFY(WidgetImages::imageNamed("").isNull());
}

QTEST_MAIN(TestPagingViews)
#include "tst_pagingviews.moc"
