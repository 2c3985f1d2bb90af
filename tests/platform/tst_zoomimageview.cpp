/*
 * Drives a ZoomImageView with wheel, pinch, double-click and drag events sent straight to the
 * widget, then checks the zoom scale and content offset it ends with. Every test builds a fresh
 * 320 by 400 view, so offsets are in widget pixels. The two helpers build the event objects,
 * taking the global position from the view's own mapping. Data rows give the wheel delta and the
 * expected scale, or a drag distance and the expected offset.
 */
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/ZoomImageView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>

// Zooming about a point, and moving the zoomed picture within its edges.
class TestZoomImageView : public QObject
{
    Q_OBJECT

    static void wheel(ZoomImageView &view, QPointF at, int delta)
    {
        // The angle delta goes in the vertical component, in the usual units of 120 per notch. The
        // pixel delta is left empty, so only the angle counts.
        QWheelEvent event(at, view.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(&view, &event);
    }

    static void mouse(ZoomImageView &view, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        // The button that changed is always reported as left, while buttons carries the state
        // after the event, so a release passes NoButton.
        QMouseEvent event(type, at, view.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    }

private slots:
    void zoomsAboutThePointer_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<qreal>("scale");
        // One notch in gives 1.25. Twenty notches would go past 4 and are held at 4. A notch out
        // from the fitting scale stays at 1.
        QTest::newRow("one notch in") << 120 << 1.25;
        QTest::newRow("far in stops at the most") << 120 * 20 << 4.0;
        QTest::newRow("out stops at fitting") << -120 << 1.0;
    }

    void zoomsAboutThePointer()
    {
        QFETCH(int, delta);
        QFETCH(qreal, scale);
        ZoomImageView view;
        view.resize(320, 400);
        const QPointF at(80, 100);
        wheel(view, at, delta);
        QCOMPARE(view.zoomScale(), scale);
        // The spot under the pointer stays under it (within the edges).
        QCOMPARE(view.contentOffset(), at * scale - at);
        // Worked example for one notch: the offset is (80, 100) × 1.25 − (80, 100) = (20, 25). The
        // image view then sits at (−20, −25) with a size of 400 by 500.
        QCOMPARE(view.imageView()->geometry(), QRectF(-view.contentOffset(), QSizeF(320, 400) * scale).toRect());
    }

    void pinchZooms()
    {
        ZoomImageView view;
        view.resize(320, 400);
        QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, QPointF(160, 200),
                                  QPointF(160, 200), view.mapToGlobal(QPointF(160, 200)), 1.0, QPointF());
        QApplication::sendEvent(&view, &pinch);
        QCOMPARE(view.zoomScale(), 2.0);
        // A pinch value of 1.0 is an increase of one, taking the scale from 1 to 2. About the
        // centre, the offset becomes (160, 200) × 2 − (160, 200) = (160, 200).
        QCOMPARE(view.contentOffset(), QPointF(160, 200));
    }

    void doubleTapZoomsInAndOut()
    {
        ZoomImageView view;
        view.resize(320, 400);
        QTest::mouseDClick(&view, Qt::LeftButton, {}, QPoint(80, 100));
        QCOMPARE(view.zoomScale(), 2.0);
        QCOMPARE(view.contentOffset(), QPointF(80, 100));
        // A second double-click at the same spot goes back to the fitting scale and a zero offset;
        // it does not zoom in further.
        QTest::mouseDClick(&view, Qt::LeftButton, {}, QPoint(80, 100));
        QCOMPARE(view.zoomScale(), 1.0);
        QCOMPARE(view.contentOffset(), QPointF(0, 0));
    }

    void dragStaysWithinTheEdges_data()
    {
        QTest::addColumn<QPointF>("move");
        QTest::addColumn<QPointF>("offset");
        // Zoomed twice about the middle: the offset runs from (0, 0) to (320, 400), starting at (160, 200).
        QTest::newRow("within") << QPointF(-50, -30) << QPointF(210, 230);
        QTest::newRow("past the left and top") << QPointF(500, 500) << QPointF(0, 0);
        QTest::newRow("past the right and bottom") << QPointF(-500, -500) << QPointF(320, 400);
    }

    void dragStaysWithinTheEdges()
    {
        QFETCH(QPointF, move);
        QFETCH(QPointF, offset);
        ZoomImageView view;
        view.resize(320, 400);
        view.setZoomScale(2.0);
        // Setting the scale directly zooms about the middle, as this check confirms, so every drag
        // starts from the offset (160, 200).
        QCOMPARE(view.contentOffset(), QPointF(160, 200));
        const QPointF from(160, 200);
        mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
        // The offset moves opposite to the pointer: a move of (−50, −30) gives (160 + 50, 200 +
        // 30) before clamping.
        mouse(view, QEvent::MouseMove, from + move, Qt::LeftButton);
        mouse(view, QEvent::MouseButtonRelease, from + move, Qt::NoButton);
        QCOMPARE(view.contentOffset(), offset);
    }
};

// This macro builds a full QApplication, because the view under test is a widget.
QTEST_MAIN(TestZoomImageView)
#include "tst_zoomimageview.moc"
