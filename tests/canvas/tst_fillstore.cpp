// The store of drawn shapes and the fill tool that colours them.
#include "canvas/ACEDrawingView.h"
#include "canvas/ExtSaveData.h"
#include "CanvasTestSupport.h"
#include "Platform/core/NotificationCenter.h"

#include <QtTest>

class TestFillStore : public QObject
{
    Q_OBJECT
private slots:
    void init() { ExtSaveData::sharedSaveData()->currAllDrawInfo().clear(); }
    void admission();
    void fill_data();
    void fill();
    void shapeToolsStopListening();
};

static QList<FillModel> &store()
{
    return ExtSaveData::sharedSaveData()->currAllDrawInfo();
}

// Outlines in black: a rectangle, a second one of the same origin, an ellipse overlapping the
// first, a triangle and a pentagon.
static void drawScene(ACEDrawingView &view)
{
    view.setLineWidth(2);
    stroke(view, 2, QPointF(10, 10), QPointF(110, 60));
    stroke(view, 2, QPointF(10, 10), QPointF(200, 200));
    stroke(view, 4, QPointF(60, 20), QPointF(150, 70));
    stroke(view, 7, QPointF(100, 50), QPointF(150, 150));
    stroke(view, 8, QPointF(200, 200), QPointF(150, 200));
}

void TestFillStore::admission()
{
    ACEDrawingView view;
    view.resize(320, 320);
    drawScene(view);
    // Every shape tool is asked again at each later stroke end; none is stored twice, and the
    // second rectangle shares the first one's origin.
    stroke(view, 0, QPointF(300, 10), QPointF(310, 20));
    QCOMPARE(store().size(), 4);
    QCOMPARE(store().at(0).rect, QRectF(10, 10, 100, 50));
    QCOMPARE(store().at(0).start, QPointF(10, 10));
    QCOMPARE(store().at(0).end, QPointF(110, 60));
    QVERIFY(!store().at(0).isYuan && !store().at(0).isXing);
    QVERIFY(store().at(1).isYuan);
    QVERIFY(store().at(2).isXing);
    QCOMPARE(store().at(2).p3, QPointF(50, 150));
    QVERIFY(store().at(3).isXing);
    QCOMPARE(store().at(3).p1, QPointF(200, 150));

    // Undo, redo and clear leave the store alone.
    view.undoLatestStep();
    view.redoLatestStep();
    view.clear();
    QCOMPARE(store().size(), 4);

    // A shape meeting a stored one's origin, or first vertex x, is not stored.
    stroke(view, 5, QPointF(10, 10), QPointF(30, 30));
    stroke(view, 7, QPointF(100, 250), QPointF(120, 300));
    QCOMPARE(store().size(), 4);
    stroke(view, 3, QPointF(12, 10), QPointF(30, 30));
    QCOMPARE(store().size(), 5);
}

void TestFillStore::fill_data()
{
    QTest::addColumn<QPointF>("tap");
    QTest::addColumn<bool>("clearFirst");
    QTest::addColumn<QList<QPointF>>("filled");
    QTest::addColumn<QList<QPointF>>("notFilled");

    using Points = QList<QPointF>;
    const QPointF inRectangle(60, 35), inEllipseOnly(130, 45), inTriangle(100, 120);
    QTest::newRow("inside the stored rectangle")
        << QPointF(50, 30) << false << Points{inRectangle} << Points{inEllipseOnly, inTriangle};
    QTest::newRow("left of the rectangle") << QPointF(5, 30) << false << Points{} << Points{inRectangle};
    QTest::newRow("on the rectangle's left edge") << QPointF(10, 30) << false << Points{} << Points{inRectangle};
    QTest::newRow("inside the unstored rectangle only")
        << QPointF(190, 100) << false << Points{} << Points{QPointF(190, 100), inRectangle};
    QTest::newRow("two shapes hit, both filled") << QPointF(70, 30) << false << Points{inRectangle, inEllipseOnly}
                                                 << Points{inTriangle};
    QTest::newRow("inside the triangle") << QPointF(120, 100) << false << Points{inTriangle} << Points{inRectangle};
    QTest::newRow("below the triangle") << QPointF(100, 160) << false << Points{} << Points{inTriangle};
    // Only the triangle of the pentagon's first three vertices is filled.
    QTest::newRow("inside the pentagon") << QPointF(230, 170) << false << Points{QPointF(225, 192)}
                                         << Points{QPointF(200, 200), inTriangle};
    QTest::newRow("after clear, the erased rectangle comes back")
        << QPointF(50, 30) << true << Points{inRectangle} << Points{inEllipseOnly};
}

void TestFillStore::fill()
{
    QFETCH(QPointF, tap);
    QFETCH(bool, clearFirst);
    QFETCH(QList<QPointF>, filled);
    QFETCH(QList<QPointF>, notFilled);

    ACEDrawingView view;
    view.resize(320, 320);
    drawScene(view);
    if (clearFirst)
        view.clear();
    view.setLineColor(Qt::red);
    stroke(view, 10, tap, tap);

    for (const QPointF &point : filled)
        QVERIFY2(pixelAt(view.image(), point) == QColor(Qt::red), qPrintable(QString("(%1, %2)").arg(point.x()).arg(point.y())));
    for (const QPointF &point : notFilled)
        QVERIFY2(pixelAt(view.image(), point) != QColor(Qt::red), qPrintable(QString("(%1, %2)").arg(point.x()).arg(point.y())));
}

void TestFillStore::shapeToolsStopListening()
{
    const int before = NotificationCenter::defaultCenter().observerCount("TOUCHEND");
    {
        ACEDrawingView view;
        view.resize(320, 320);
        drawScene(view);
        QCOMPARE(NotificationCenter::defaultCenter().observerCount("TOUCHEND"), before + 5);
        view.undoLatestStep();  // undone tools keep listening
        QCOMPARE(NotificationCenter::defaultCenter().observerCount("TOUCHEND"), before + 5);
        stroke(view, 0, QPointF(300, 10), QPointF(310, 20));  // drops the undone pentagon
        QCOMPARE(NotificationCenter::defaultCenter().observerCount("TOUCHEND"), before + 4);
        view.clear();
        QCOMPARE(NotificationCenter::defaultCenter().observerCount("TOUCHEND"), before);
        drawScene(view);
    }
    QCOMPARE(NotificationCenter::defaultCenter().observerCount("TOUCHEND"), before);
}

QTEST_MAIN(TestFillStore)
#include "tst_fillstore.moc"
