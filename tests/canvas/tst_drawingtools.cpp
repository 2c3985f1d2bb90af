// Geometry of the drawing tools, drawn on their own into a plain image.
#include "canvas/ACEDrawingShapes.h"
#include "canvas/ACEDrawingTools.h"
#include "canvas/ExtSaveData.h"

#include <QPainter>
#include <QtTest>
#include <memory>

// Each row builds one tool, feeds it a touch sequence, paints it into a transparent 320 by 320
// image and measures one result.
class TestDrawingTools : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every row, so drawing info stored in the shared save data cannot
    // carry over from one row to the next.
    void init() { ExtSaveData::sharedSaveData()->currAllDrawInfo().clear(); }
    void geometry_data();
    void geometry();
};

// Returns null for an unknown name, which the QVERIFY in geometry turns into a failure.
static std::unique_ptr<ACEDrawingTool> makeTool(const QString &name)
{
    if (name == "pen")
        return std::make_unique<ACEDrawingPenTool>();
    if (name == "stamp") {
        // A solid red 40 by 20 stamp, so its painted area is easy to find.
        QImage stamp(40, 20, QImage::Format_ARGB32_Premultiplied);
        stamp.fill(Qt::red);
        return std::make_unique<ACEDrawingImageTool>(stamp);
    }
    if (name == "rectangle")
        return std::make_unique<ACEDrawingRectangleTool>();
    if (name == "triangle")
        return std::make_unique<ACEDrawingSanJiao>();
    if (name == "pentagon")
        return std::make_unique<ACEDrawingDengJiao>();
    return nullptr;
}

// Whole-pixel bounds of all pixels with nonzero alpha; when nothing is painted, right stays -1 and
// the result is an empty QRectF.
static QRectF paintedBounds(const QImage &image)
{
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRectF() : QRectF(left, top, right - left + 1, bottom - top + 1);
}

// A point comes back as a zero-size rect so every result compares the same way; the static casts
// rely on the rows pairing end with pen and rect with rectangle.
static QRectF probe(ACEDrawingTool *tool, const QString &what, const QImage &drawn)
{
    const auto point = [](QPointF p) { return QRectF(p, QSizeF(0, 0)); };
    if (what == "end")
        return point(static_cast<ACEDrawingPenTool *>(tool)->path().currentPosition());
    if (what == "painted")
        return paintedBounds(drawn);
    if (what == "rect")
        return static_cast<ACEDrawingRectangleTool *>(tool)->rect();
    if (auto *triangle = dynamic_cast<ACEDrawingSanJiao *>(tool)) {
        const QPointF vertices[] = {triangle->p1(), triangle->p2(), triangle->p3()};
        // The digits after the p are a 1-based vertex number, so p3 reads index 2.
        return point(vertices[what.mid(1).toInt() - 1]);
    }
    if (auto *pentagon = dynamic_cast<ACEDrawingDengJiao *>(tool)) {
        const QPointF vertices[] = {pentagon->p1(), pentagon->p2(), pentagon->p3(), pentagon->p4(), pentagon->p5()};
        return point(vertices[what.mid(1).toInt() - 1]);
    }
    return {};
}

void TestDrawingTools::geometry_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QPointF>("first");
    QTest::addColumn<QPointF>("last");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QRectF>("expected");

    const auto at = [](qreal x, qreal y) { return QRectF(x, y, 0, 0); };
    // The pen's path ends at the midpoint of the drag, so (0,0) to (10,0) gives (5,0).
    QTest::newRow("pen ends at the midpoint") << "pen" << QPointF(0, 0) << QPointF(10, 0) << "end" << at(5, 0);
    QTest::newRow("pen midpoint, diagonal") << "pen" << QPointF(20, 30) << QPointF(40, 10) << "end" << at(30, 20);
    // The stamp is centred on the first touch and the drag end does not move it: 100-20 and 100-10
    // give the origin (80, 90).
    QTest::newRow("stamp centred on the touch") << "stamp" << QPointF(100, 100) << QPointF(160, 170) << "painted"
                                                << QRectF(80, 90, 40, 20);
    // The first point stays the origin and the size goes negative: 50-100 and 40-100 give -50 by
    // -60.
    QTest::newRow("rectangle dragged up-left keeps its origin")
        << "rectangle" << QPointF(100, 100) << QPointF(50, 40) << "rect" << QRectF(100, 100, -50, -60);
    QTest::newRow("triangle apex") << "triangle" << QPointF(100, 50) << QPointF(150, 150) << "p1" << at(100, 50);
    // The third vertex mirrors the drag end across the apex's x: 2*100-150 gives 50, and for the
    // left drag 2*100-40 gives 160.
    QTest::newRow("triangle mirrored base end") << "triangle" << QPointF(100, 50) << QPointF(150, 150) << "p3"
                                                << at(50, 150);
    QTest::newRow("triangle mirrored base end, left drag")
        << "triangle" << QPointF(100, 50) << QPointF(40, 90) << "p3" << at(160, 90);
    // Centre (200,200) with radius 50 from the horizontal drag; p1 is straight above, and p2 is 72
    // degrees on at 200+50*sin72 ≈ 247.5528, 200-50*cos72 ≈ 184.5492.
    QTest::newRow("pentagon top vertex, radius 50") << "pentagon" << QPointF(200, 200) << QPointF(150, 200) << "p1"
                                                    << at(200, 150);
    QTest::newRow("pentagon second vertex") << "pentagon" << QPointF(200, 200) << QPointF(150, 200) << "p2"
                                            << at(247.5528, 184.5492);
    QTest::newRow("pentagon fourth vertex") << "pentagon" << QPointF(200, 200) << QPointF(150, 200) << "p4"
                                            << at(170.6107, 240.4508);
    // Dragging right instead of left turns the shape over, putting p1 straight below the centre at
    // (200,250).
    QTest::newRow("pentagon right drag turns it over")
        << "pentagon" << QPointF(200, 200) << QPointF(250, 200) << "p1" << at(200, 250);
    // Only the horizontal distance sets the radius, so a purely vertical drag leaves p2 on the
    // centre.
    QTest::newRow("pentagon vertical drag has no radius")
        << "pentagon" << QPointF(200, 200) << QPointF(200, 120) << "p2" << at(200, 200);
}

void TestDrawingTools::geometry()
{
    QFETCH(QString, tool);
    QFETCH(QPointF, first);
    QFETCH(QPointF, last);
    QFETCH(QString, what);
    QFETCH(QRectF, expected);

    auto drawingTool = makeTool(tool);
    QVERIFY(drawingTool);
    // As the view does it: the first point, an immediate move onto itself, then the drag.
    drawingTool->setInitialPoint(first);
    drawingTool->moveFromPoint(first, first);
    drawingTool->moveFromPoint(first, last);
    QImage canvas(320, 320, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        // The painter is scoped so that it ends before the image is read.
        QPainter painter(&canvas);
        drawingTool->draw(painter);
    }

    const QRectF actual = probe(drawingTool.get(), what, canvas);
    // Coordinates are compared within 0.001 because the pentagon's vertices come from sines and
    // cosines.
    const auto near = [](qreal a, qreal b) { return std::abs(a - b) < 0.001; };
    QVERIFY2(near(actual.x(), expected.x()) && near(actual.y(), expected.y()) && near(actual.width(), expected.width())
                 && near(actual.height(), expected.height()),
             qPrintable(QStringLiteral("got (%1, %2, %3, %4)")
                            .arg(actual.x())
                            .arg(actual.y())
                            .arg(actual.width())
                            .arg(actual.height())));
}

QTEST_MAIN(TestDrawingTools)
#include "tst_drawingtools.moc"
