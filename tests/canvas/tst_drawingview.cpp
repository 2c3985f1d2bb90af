// The drawing view: tool codes, its cached bitmap, history, input and delegate.
#include "canvas/ACEDrawingShapes.h"
#include "canvas/ACEDrawingTools.h"
#include "canvas/ACEDrawingView.h"
#include "canvas/ExtSaveData.h"
#include "CanvasTestSupport.h"
#include "Platform/core/NotificationCenter.h"

#include <QMouseEvent>
#include <QPointingDevice>
#include <QtTest>

class TestDrawingView : public QObject
{
    Q_OBJECT
private slots:
    // Every test function and data row starts with an empty shape store; the store is reached
    // through a shared singleton, so shapes kept by an earlier view would otherwise still be in
    // it.
    void init() { ExtSaveData::sharedSaveData()->currAllDrawInfo().clear(); }
    void toolCodes_data();
    void toolCodes();
    void render_data();
    void render();
    void history_data();
    void history();
    void eraserClearsPenStroke();
    void stampAppearsOnlyOnReplay();
    void isClearHidesLiveStroke_data();
    void isClearHidesLiveStroke();
    void touchEndNotification();
    void delegateHooks();
    void deletedDelegateIsDropped();
    void mouseAndTouchInput();
    void pixelColor_data();
    void pixelColor();
};

// Returns a label for the tool's concrete type. The casts run in order and the first match wins,
// so the eraser case sits above the pen case. A null tool gives "none", and a type not listed
// gives "unknown".
static QString kindOf(const ACEDrawingTool *tool)
{
    if (!tool)
        return "none";
    if (dynamic_cast<const ACEDrawingEraserTool *>(tool))
        return "eraser";
    if (dynamic_cast<const ACEDrawingPenTool *>(tool))
        return "pen";
    if (dynamic_cast<const ACEDrawingLineTool *>(tool))
        return "line";
    // The fill() flag separates the filled shape from the outline, so codes 2/3 and 4/5 get
    // different labels.
    if (auto *box = dynamic_cast<const ACEDrawingRectangleTool *>(tool))
        return box->fill() ? "filled rectangle" : "rectangle";
    if (auto *box = dynamic_cast<const ACEDrawingEllipseTool *>(tool))
        return box->fill() ? "filled ellipse" : "ellipse";
    if (dynamic_cast<const ACEDrawingImageTool *>(tool))
        return "stamp";
    if (dynamic_cast<const ACEDrawingSanJiao *>(tool))
        return "triangle";
    if (dynamic_cast<const ACEDrawingDengJiao *>(tool))
        return "pentagon";
    if (dynamic_cast<const ACEDrawingFill *>(tool))
        return "fill";
    return "unknown";
}

// Each row pairs a tool code with the expected label. The code is the index into kinds: 0 and 11
// both give a pen, 9 and 13 give no tool, 10 gives fill and 12 gives eraser. One extra row checks
// that -1 also gives no tool.
void TestDrawingView::toolCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("kind");
    const char *kinds[] = {"pen",   "line",     "rectangle", "filled rectangle", "ellipse", "filled ellipse", "stamp",
                           "triangle", "pentagon", "none", "fill",     "pen",     "eraser",         "none"};
    for (int code = 0; code < int(std::size(kinds)); ++code)
        QTest::addRow("code %d", code) << code << QString(kinds[code]);
    QTest::newRow("code -1") << -1 << "none";
}

void TestDrawingView::toolCodes()
{
    QFETCH(int, code);
    QFETCH(QString, kind);
    // Each row uses a fresh view, so no tool or history carries over from another row.
    ACEDrawingView view;
    view.resize(200, 200);
    view.setLineWidth(3);
    view.setLineAlpha(0.5);
    view.setLineColor(Qt::blue);
    // The width, alpha and colour are set before the code, and the checks below show the new tool
    // takes them on.
    view.setDrawTool(code);
    // toolWithCurrentSettings is checked on its own, without any touch, before any path exists.
    QCOMPARE(kindOf(view.toolWithCurrentSettings().get()), kind);

    // The tool goes into the path array when the touch begins, not when it ends: one entry for
    // every code with a tool, none otherwise.
    view.touchesBegan(QPointF(50, 50), QPointF(50, 50));
    QCOMPARE(view.pathArray().size(), kind == "none" ? 0 : 1);
    if (kind != "none") {
        ACEDrawingTool *tool = view.currentTool();
        // The current tool is the same object as the stored path entry, not a copy.
        QCOMPARE(tool, view.pathArray().first().get());
        QCOMPARE(tool->lineWidth(), 3.0);
        QCOMPARE(tool->lineAlpha(), 0.5);
        QCOMPARE(tool->lineColor(), QColor(Qt::blue));
    }
    view.touchesEnded();
    // After the touch ends the view drops its current tool for every code, including codes with no
    // tool.
    QCOMPARE(view.currentTool(), nullptr);
}

void TestDrawingView::render_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<QPointF>("probe");
    QTest::addColumn<bool>("isPainted");

    // With a = (20,20) and b = (80,60), the box has its centre at (50,40). For the ellipse, the
    // radii are 30 and 20. The corner probe (23,23) gives (27/30)² + (17/20)² = 0.81 + 0.72 =
    // 1.53, which is greater than 1, so it lies outside the ellipse but inside the box.
    const QPointF a(20, 20), b(80, 60);
    QTest::newRow("filled rectangle, inside") << 3 << a << b << QPointF(50, 40) << true;
    QTest::newRow("filled rectangle, outside") << 3 << a << b << QPointF(90, 40) << false;
    // Dragging from b back to a must give the same box, so the view normalises the corners.
    QTest::newRow("filled rectangle dragged up-left, inside") << 3 << b << a << QPointF(50, 40) << true;
    QTest::newRow("rectangle outline, inside") << 2 << a << b << QPointF(50, 40) << false;
    // x = 20 is the left edge of the box, so an outline is painted there but not at the centre.
    QTest::newRow("rectangle outline, on its edge") << 2 << a << b << QPointF(20, 40) << true;
    QTest::newRow("filled ellipse, centre") << 5 << a << b << QPointF(50, 40) << true;
    QTest::newRow("filled ellipse, corner of its box") << 5 << a << b << QPointF(23, 23) << false;
    QTest::newRow("ellipse outline, centre") << 4 << a << b << QPointF(50, 40) << false;
    // from and to are the same point, so a stroke with no length must still mark the bitmap.
    QTest::newRow("pen tap leaves a dot") << 0 << QPointF(50, 50) << QPointF(50, 50) << QPointF(50, 50) << true;
    QTest::newRow("line, on it") << 1 << QPointF(10, 10) << QPointF(90, 10) << QPointF(50, 10) << true;
    QTest::newRow("line, beside it") << 1 << QPointF(10, 10) << QPointF(90, 10) << QPointF(50, 20) << false;
    QTest::newRow("triangle, inside is empty") << 7 << QPointF(100, 50) << QPointF(150, 150) << QPointF(100, 120)
                                               << false;
    QTest::newRow("triangle, its base") << 7 << QPointF(100, 50) << QPointF(150, 150) << QPointF(100, 150) << true;
    QTest::newRow("pentagon, its top vertex") << 8 << QPointF(100, 100) << QPointF(50, 100) << QPointF(100, 52)
                                              << true;
    // Code 9 has no tool, so even a real drag leaves the bitmap untouched.
    QTest::newRow("code 9 draws nothing") << 9 << QPointF(50, 50) << QPointF(90, 50) << QPointF(70, 50) << false;
}

void TestDrawingView::render()
{
    QFETCH(int, code);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(QPointF, probe);
    QFETCH(bool, isPainted);

    ACEDrawingView view;
    view.resize(200, 200);
    stroke(view, code, from, to);
    // image() is the view's cached bitmap. A single pixel at the probe point decides painted or
    // not.
    QCOMPARE(painted(view.image(), probe), isPainted);
}

void TestDrawingView::history_data()
{
    // s: a pen stroke, n: a touch sequence with code 9, u: undo, r: redo, c: clear
    QTest::addColumn<QString>("script");
    // paths is the expected size of the path array; undoSteps is how many undone steps can still
    // be redone.
    QTest::addColumn<int>("paths");
    QTest::addColumn<int>("undoSteps");

    // Trace: three strokes give 3 paths. Two undos leave 1 path with 2 undo steps. The new stroke
    // gives 2 paths and drops both redo steps, so undoSteps is 0.
    QTest::newRow("three strokes, two undos, a new stroke") << "sssuus" << 2 << 0;
    QTest::newRow("undo with an empty history") << "u" << 0 << 0;
    QTest::newRow("redo with nothing undone") << "ssr" << 2 << 0;
    QTest::newRow("undo then redo") << "ssur" << 2 << 0;
    QTest::newRow("two undos") << "ssuu" << 0 << 2;
    // Only two steps were undone, so the third redo does nothing and 3 paths remain.
    QTest::newRow("more redos than undos") << "sssuurrr" << 3 << 0;
    QTest::newRow("clear empties both") << "sssuc" << 0 << 0;
    // Clearing throws away the undone step too, so the redo after it has nothing to restore.
    QTest::newRow("redo after clear") << "ssucr" << 0 << 0;
    QTest::newRow("code 9 adds nothing") << "sn" << 1 << 0;
    // Trace: two strokes, then an undo gives 1 path and 1 undo step. The code 9 touch adds no path
    // but still empties the redo history.
    QTest::newRow("code 9 still ends the redo history") << "ssun" << 1 << 0;
}

void TestDrawingView::history()
{
    QFETCH(QString, script);
    QFETCH(int, paths);
    QFETCH(int, undoSteps);

    ACEDrawingView view;
    view.resize(320, 200);
    // Stroke i is a vertical line at x = 20 + 30 i, so the bitmap shows which strokes it holds.
    QList<ACEDrawingTool *> strokes;
    for (const QChar step : script) {
        // The x position advances only with recorded pen strokes, so a code 9 touch shares the x
        // of the next pen stroke.
        const QPointF top(20 + 30 * strokes.size(), 20), bottom(20 + 30 * strokes.size(), 100);
        if (step == 's') {
            stroke(view, 0, top, bottom);
            // The pointer is only compared by address below and never dereferenced, so a stroke
            // later dropped from the history is still accounted for.
            strokes.append(view.pathArray().last().get());
        } else if (step == 'n') {
            stroke(view, 9, top, bottom);
        } else if (step == 'u') {
            view.undoLatestStep();
        } else if (step == 'r') {
            view.redoLatestStep();
        } else if (step == 'c') {
            view.clear();
        }
    }

    QCOMPARE(view.pathArray().size(), paths);
    QCOMPARE(view.undoSteps(), undoSteps);
    // canUndo must match a non-empty path array, and canRedo must match a non-zero undo count.
    QCOMPARE(view.canUndo(), paths > 0);
    QCOMPARE(view.canRedo(), undoSteps > 0);
    // A stroke must show in the rebuilt bitmap exactly when it is still in the path array. The
    // probe at y = 60 is midway along each vertical line (20 to 100).
    for (int i = 0; i < strokes.size(); ++i) {
        const bool kept = std::any_of(view.pathArray().cbegin(), view.pathArray().cend(),
                                      [&](const auto &tool) { return tool.get() == strokes.at(i); });
        QVERIFY2(painted(view.image(), QPointF(20 + 30 * i, 60)) == kept, qPrintable(QString("stroke %1").arg(i)));
    }
}

void TestDrawingView::eraserClearsPenStroke()
{
    QWidget host;
    // The yellow host fills the area behind the view, so any pixel the view leaves transparent
    // shows yellow in a grab of the host.
    host.setAutoFillBackground(true);
    host.setPalette(QPalette(Qt::yellow));
    host.resize(200, 200);
    ACEDrawingView view(&host);
    view.resize(200, 200);
    stroke(view, 0, QPointF(20, 100), QPointF(180, 100));

    view.setLineWidth(30);
    // Code 12 is the eraser. It takes the line width set just before it, 30, and is dragged across
    // the black line at x = 100.
    view.setDrawTool(12);
    view.touchesBegan(QPointF(100, 40), QPointF(100, 40));
    view.touchesMoved(QPointF(100, 160), QPointF(100, 40));
    // While the finger moves, the erased part shows what lies behind the view.
    const QImage live = host.grab().toImage();
    QCOMPARE(pixelAt(live, QPointF(100, 100)), QColor(Qt::yellow));
    QCOMPARE(pixelAt(live, QPointF(40, 100)), QColor(Qt::black));

    view.touchesEnded();
    // Once the stroke ends, the erased area is stored in the bitmap as full transparency, not as a
    // painted colour.
    QCOMPARE(pixelAt(view.image(), QPointF(100, 100)).alpha(), 0);
    QCOMPARE(pixelAt(view.image(), QPointF(40, 100)), QColor(Qt::black));
    // Replaying the history erases the same way.
    stroke(view, 0, QPointF(20, 180), QPointF(20, 190));
    view.undoLatestStep();
    QCOMPARE(pixelAt(view.image(), QPointF(100, 100)).alpha(), 0);
    QCOMPARE(pixelAt(view.image(), QPointF(40, 100)), QColor(Qt::black));
}

void TestDrawingView::stampAppearsOnlyOnReplay()
{
    QImage stamp(40, 20, QImage::Format_ARGB32_Premultiplied);
    stamp.fill(Qt::red);
    ACEDrawingView view;
    view.resize(200, 200);
    // The selected image is what a code 6 stroke stamps.
    view.setSelectImage(stamp);

    stroke(view, 6, QPointF(100, 100), QPointF(150, 150));
    QCOMPARE(view.pathArray().size(), 1);
    // Right after its own stroke, the stamp is in the history but not yet in the bitmap.
    QVERIFY(!painted(view.image(), QPointF(100, 100)));

    stroke(view, 0, QPointF(10, 180), QPointF(30, 180));
    view.undoLatestStep();
    // The probes place the 40×20 stamp at x 80–120 and y 90–110, centred on the touch-begin point
    // (100,100) at its own size. (80.5, 90.5) is its first pixel; (79.5, 100) and (100, 110.5) lie
    // just outside.
    QCOMPARE(pixelAt(view.image(), QPointF(100, 100)), QColor(Qt::red));
    QCOMPARE(pixelAt(view.image(), QPointF(80.5, 90.5)), QColor(Qt::red));
    QVERIFY(!painted(view.image(), QPointF(79.5, 100)));
    QVERIFY(!painted(view.image(), QPointF(100, 110.5)));
}

void TestDrawingView::isClearHidesLiveStroke_data()
{
    QTest::addColumn<bool>("isClear");
    QTest::newRow("shown") << false;
    QTest::newRow("hidden while isClear") << true;
}

void TestDrawingView::isClearHidesLiveStroke()
{
    QFETCH(bool, isClear);
    QWidget host;
    host.setAutoFillBackground(true);
    host.setPalette(QPalette(Qt::yellow));
    host.resize(200, 200);
    ACEDrawingView view(&host);
    view.resize(200, 200);
    // isClear affects only what is shown while the finger moves. The check after touchesEnded
    // shows the stroke is still stored in the bitmap.
    view.setIsClear(isClear);

    view.setDrawTool(0);
    view.touchesBegan(QPointF(20, 50), QPointF(20, 50));
    view.touchesMoved(QPointF(180, 50), QPointF(20, 50));
    // The host pixel differs from yellow exactly when the live stroke is drawn over it.
    QCOMPARE(pixelAt(host.grab().toImage(), QPointF(60, 50)) != QColor(Qt::yellow), !isClear);
    view.touchesEnded();
    QVERIFY(painted(view.image(), QPointF(60, 50)));
}

void TestDrawingView::touchEndNotification()
{
    QObject listener;
    int posted = 0;
    // The observer counts each TOUCHEND post. Only the first pen stroke posts one; the stamp, the
    // code 9 touch, undo, redo and clear post none.
    NotificationCenter::defaultCenter().addObserver(&listener, "TOUCHEND", [&](const Notification &) { ++posted; });
    QImage stamp(4, 4, QImage::Format_ARGB32_Premultiplied);
    stamp.fill(Qt::red);
    ACEDrawingView view;
    view.resize(100, 100);
    view.setSelectImage(stamp);

    stroke(view, 0, QPointF(10, 10), QPointF(20, 20));
    QCOMPARE(posted, 1);
    stroke(view, 6, QPointF(50, 50), QPointF(50, 50));  // a stamp is not baked at its end
    stroke(view, 9, QPointF(50, 50), QPointF(60, 60));
    view.undoLatestStep();
    view.redoLatestStep();
    view.clear();
    QCOMPARE(posted, 1);
}

// Records every hook call and the tool it came with, in call order.
class RecordingDelegate : public ACEDrawingViewDelegate
{
public:
    QStringList calls;
    QList<ACEDrawingTool *> tools;
    void drawingView_willBeginDrawUsingTool(ACEDrawingView *, ACEDrawingTool *tool) override
    {
        calls << "willBegin";
        tools << tool;
    }
    void drawingView_didEndDrawUsingTool(ACEDrawingView *, ACEDrawingTool *tool) override
    {
        calls << "didEnd";
        tools << tool;
    }
    // This hook hands the host the painter before the tool draws. Clipping to a 1×1 rect at the
    // origin hides the stroke, which proves the painter the host prepared is the one used.
    void drawingView_Context_UsingTool(ACEDrawingView *, QPainter *context, ACEDrawingTool *tool) override
    {
        calls << "context";
        tools << tool;
        // A host may prepare the painter; here it clips everything away.
        context->setClipRect(QRectF(0, 0, 1, 1));
    }
};

void TestDrawingView::delegateHooks()
{
    ACEDrawingView view;
    view.resize(100, 100);
    RecordingDelegate host;
    view.setDelegate(&host);

    stroke(view, 1, QPointF(10, 10), QPointF(90, 10));
    ACEDrawingTool *line = view.pathArray().last().get();
    // One line stroke calls willBegin, then context, then didEnd, each time with the same tool
    // that ends up in the path array.
    QCOMPARE(host.calls, QStringList({"willBegin", "context", "didEnd"}));
    QCOMPARE(host.tools, QList<ACEDrawingTool *>({line, line, line}));
    QVERIFY(!painted(view.image(), QPointF(50, 10)));  // the host's preparation applied

    host.calls.clear();
    // Once setIsImgFill is set, the context hook is skipped and the stroke reaches the bitmap
    // unclipped.
    view.setIsImgFill(true);
    stroke(view, 1, QPointF(10, 50), QPointF(90, 50));
    QCOMPARE(host.calls, QStringList({"willBegin", "didEnd"}));
    QVERIFY(painted(view.image(), QPointF(50, 50)));

    host.calls.clear();
    host.tools.clear();
    view.undoLatestStep();  // replaying asks nothing of the host
    stroke(view, 9, QPointF(10, 10), QPointF(20, 20));
    // The replay on undo calls no hook. The code 9 touch has no tool, so the host gets only
    // didEnd, with a null tool.
    QCOMPARE(host.calls, QStringList({"didEnd"}));
    QCOMPARE(host.tools, QList<ACEDrawingTool *>({nullptr}));
}

void TestDrawingView::deletedDelegateIsDropped()
{
    ACEDrawingView view;
    view.resize(100, 100);
    auto host = std::make_unique<RecordingDelegate>();
    view.setDelegate(host.get());
    QCOMPARE(view.delegate(), host.get());
    // Destroying the delegate clears the view's pointer to it, so the stroke that follows draws
    // normally and calls nothing on the freed object.
    host.reset();
    QCOMPARE(view.delegate(), nullptr);
    stroke(view, 0, QPointF(10, 10), QPointF(50, 50));
    QVERIFY(painted(view.image(), QPointF(30, 30)));

    // The other way round: a view that goes first leaves its delegate nothing to reach.
    RecordingDelegate survivor;
    {
        ACEDrawingView shortLived;
        shortLived.setDelegate(&survivor);
        ACEDrawingView other;
        other.setDelegate(&survivor);
        other.setDelegate(nullptr);
    }
    view.setDelegate(&survivor);
    stroke(view, 0, QPointF(10, 10), QPointF(50, 50));
    // Destroying a view that still points at survivor, or one that has let go of it, must leave
    // survivor usable. Its first recorded call comes from this stroke.
    QCOMPARE(survivor.calls.first(), "willBegin");
}

void TestDrawingView::mouseAndTouchInput()
{
    ACEDrawingView view;
    view.resize(200, 200);
    // The view is shown and exposed before any events are sent.
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // Builds a mouse event with both local and global positions. For the release, buttons is the
    // state after release, so it has no buttons.
    const auto send = [&](QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
        QMouseEvent event(type, pos, view.mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    };
    send(QEvent::MouseButtonPress, QPointF(20, 30), Qt::LeftButton);
    send(QEvent::MouseMove, QPointF(100, 30), Qt::LeftButton);
    send(QEvent::MouseMove, QPointF(180, 30), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPointF(180, 30), Qt::NoButton);
    // One press, two moves and a release make one path. The probes at x = 60 and 140 fall between
    // the sampled points, which shows the segments are joined.
    QCOMPARE(view.pathArray().size(), 1);
    QVERIFY(painted(view.image(), QPointF(60, 30)));
    QVERIFY(painted(view.image(), QPointF(140, 30)));

    // Touch events from a test device with point id 0 must add a second path the same way.
    QPointingDevice *screen = QTest::createTouchDevice();
    QTest::touchEvent(&view, screen).press(0, QPoint(20, 120));
    QTest::touchEvent(&view, screen).move(0, QPoint(100, 120));
    QTest::touchEvent(&view, screen).move(0, QPoint(180, 120));
    QTest::touchEvent(&view, screen).release(0, QPoint(180, 120));
    QCOMPARE(view.pathArray().size(), 2);
    QVERIFY(painted(view.image(), QPointF(60, 120)));
    QVERIFY(painted(view.image(), QPointF(140, 120)));
}

void TestDrawingView::pixelColor_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QColor>("expected");

    // The image is 4×3 and red, with (3,1) blue and (3,2) green. Coordinates are rounded to the
    // nearest pixel: (2.6, 0.6) becomes (3,1) and (3.4, 2.2) becomes (3,2).
    QTest::newRow("first pixel") << QPointF(0, 0) << QColor(Qt::red);
    QTest::newRow("rounded to the nearest pixel") << QPointF(2.6, 0.6) << QColor(Qt::blue);
    QTest::newRow("last pixel") << QPointF(3.4, 2.2) << QColor(Qt::green);
    // -0.4 rounds to row 0, so the point counts as on the image.
    QTest::newRow("just above rounds onto the image") << QPointF(0, -0.4) << QColor(Qt::red);
    // A point outside the image gives an invalid QColor. (3.6, 0) rounds to x = 4, which equals
    // the width, and y = 3 equals the height.
    QTest::newRow("left of the image") << QPointF(-1, 0) << QColor();
    QTest::newRow("right of the image") << QPointF(3.6, 0) << QColor();
    QTest::newRow("below the image") << QPointF(0, 3) << QColor();
    QTest::newRow("far away") << QPointF(1e6, -1e6) << QColor();
}

void TestDrawingView::pixelColor()
{
    QFETCH(QPointF, point);
    QFETCH(QColor, expected);

    ACEDrawingView view;
    // Before any image is set, every point gives an invalid QColor.
    QCOMPARE(view.getPixelColorAtLocation(QPointF(0, 0)), QColor());  // no image yet
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.setPixelColor(3, 1, Qt::blue);
    image.setPixelColor(3, 2, Qt::green);
    // getPixelColorAtLocation reads the image given by setSelectImage, the same setter a stamp
    // uses.
    view.setSelectImage(image);
    QCOMPARE(view.getPixelColorAtLocation(point), expected);
}

// Creates the application and runs every private slot, each data row as its own run.
QTEST_MAIN(TestDrawingView)
#include "tst_drawingview.moc"
