// Scroll benchmark: the home tab's movie list holding 1,000 movies (every page brought in by
// load-more from the stand-in server started with --movies 1000), scrolled from top to bottom by
// drags, offscreen. Prints the longest main-thread stall, the 99th-percentile frame time and the
// peak resident memory, beside a floor measured in the same run: a bare QScrollArea with 1,000
// rows of a label and a picture of the cell's picture size, scrolled by the same drags. Beside the
// memory, what each side held at most while scrolling: rows alive and pictures in memory (the
// app's picture cache; the floor's labels).
// Targets: longest stall at most 16 ms, memory at most 150 MiB and at most 20 MiB over the floor.
#include "BenchSupport.h"

#include "screens/app/AppDelegate.h"
#include "core/base/AppConfig.h"
#include "common/DevServer.h"
#include "screens/movies/HomePageController.h"
#include "Platform/ui/PullTableView.h"
#include "Platform/core/Reachability.h"
#include "Platform/ui/ImageLoader.h"
#include "ui/widgets/SliderScrollView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kMovies = 1000;
constexpr int kFrameMs = 16;        // one drag step per frame
constexpr int kStepsPerDrag = 5;
constexpr int kStepPixels = 70;

void sendMouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Runs the event loop until done() holds (checked every few milliseconds) or the time is up.
bool waitFor(const std::function<bool()> &done, int ms)
{
    if (done())
        return true;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > ms)
            loop.quit();
    });
    check.start(4);
    loop.exec();
    return done();
}

// What a side holds at one moment.
struct Census
{
    int rows = 0;
    int pictures = 0;
    qint64 pictureBytes = 0;
};

// Drags the viewport upwards, one step per frame, until atBottom() holds. Every frame (the step
// and a full repaint of the window) is timed; a 1 ms heartbeat timer finds the longest time the
// main thread did not come back to the event loop. count() is read after every frame, outside
// the frame's time.
void scrollThrough(QWidget *window, QWidget *viewport, const std::function<bool()> &atBottom,
                   const std::function<Census()> &count)
{
    Census most;
    std::vector<double> frames;
    double longestStall = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 lastBeat = clock.nsecsElapsed();
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    std::vector<std::pair<double, double>> stalls;   // (length, when), for CORVINA_BENCH_VERBOSE
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double gap = (now - lastBeat) / 1e6;
        longestStall = std::max(longestStall, gap);
        if (gap > 8)
            stalls.emplace_back(gap, now / 1e6);
        lastBeat = now;
    });

    const QPoint start(viewport->width() / 2, viewport->height() - 60);
    int step = -1;
    QTimer driver;
    driver.setTimerType(Qt::PreciseTimer);
    driver.setInterval(kFrameMs);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        const qint64 t0 = clock.nsecsElapsed();
        if (step < 0) {
            sendMouse(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
            step = 0;
        } else {
            ++step;
            const QPoint at = start - QPoint(0, step * kStepPixels);
            if (step < kStepsPerDrag) {
                sendMouse(viewport, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
            } else {
                sendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
                step = -1;
            }
        }
        window->repaint();
        frames.push_back((clock.nsecsElapsed() - t0) / 1e6);
        const Census now = count();
        most.rows = std::max(most.rows, now.rows);
        most.pictures = std::max(most.pictures, now.pictures);
        most.pictureBytes = std::max(most.pictureBytes, now.pictureBytes);
    });

    heartbeat.start();
    driver.start();
    lastBeat = clock.nsecsElapsed();
    const bool reached = waitFor(atBottom, 300000);
    driver.stop();
    heartbeat.stop();
    if (step >= 0)
        sendMouse(viewport, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);

    if (qEnvironmentVariableIsSet("CORVINA_BENCH_VERBOSE")) {
        std::sort(stalls.rbegin(), stalls.rend());
        for (size_t i = 0; i < std::min<size_t>(stalls.size(), 10); ++i)
            std::fprintf(stderr, "stall %.1f ms at %.0f ms (monotonic %.3f s)\n", stalls[i].first, stalls[i].second,
                         (clock.msecsSinceReference() + stalls[i].second) / 1000.0);
        std::fprintf(stderr, "%zu stalls over 8 ms\n", stalls.size());
    }
    std::sort(frames.begin(), frames.end());
    const double p99 = frames.empty() ? 0 : frames[std::min(frames.size() - 1, size_t(frames.size() * 0.99))];
    std::printf("result %.2f %.2f %zu %ld %.1f %d %d %d %lld\n", longestStall, p99, frames.size(),
                BenchSupport::peakRssKb(), clock.elapsed() / 1000.0, reached ? 1 : 0, most.rows, most.pictures,
                qlonglong(most.pictureBytes / 1024));
    std::fflush(stdout);
}

int runApp(int argc, char **argv, const QString &base)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    BenchSupport::useFreshApp(BenchSupport::childDataDir(argc, argv), base);
    Reachability::setForcedStatus(Reachability::ReachableViaWiFi);
    AppDelegate::getAppDelegate()->initDefault();
    AppDelegate::getAppDelegate()->remoteHoseStatus = Reachability::ReachableViaWiFi;

    QWidget window;
    window.resize(AppConfig::instance().screenSize());
    auto *home = new HomePageController(&window);
    home->setGeometry(window.rect());
    window.show();
    home->loadViewIfNeeded();
    PullTableView *list = home->_homeTableView;
    if (!waitFor([&] { return home->_arrayData.size() == 10; }, 20000)) {
        std::fprintf(stderr, "the first page did not come\n");
        return 1;
    }
    home->scrollView->sliderViewDidIndex(1);
    // Every page by load-more, as a user pulling up at the end of the list would.
    while (home->_arrayData.size() < kMovies) {
        const qsizetype before = home->_arrayData.size();
        list->triggerLoadMore();
        if (!waitFor([&] { return home->_arrayData.size() > before; }, 20000)) {
            std::fprintf(stderr, "load-more stopped at %lld movies\n", qlonglong(before));
            return 1;
        }
    }
    waitFor([] { return false; }, 300);
    if (qEnvironmentVariableIsSet("CORVINA_BENCH_VERBOSE"))
        std::fprintf(stderr, "peak before scrolling %.1f MiB\n", BenchSupport::peakRssKb() / 1024.0);
    scrollThrough(
        &window, list->viewport(),
        [list] { return list->contentOffset().y() >= list->contentSize().height() - list->viewport()->height() - 1; },
        [list] {
            const ImageLoader &pictures = ImageLoader::shared();
            return Census{int(list->contentView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size()),
                          pictures.memoryCacheCount(), pictures.memoryCacheBytes()};
        });
    return 0;
}

int runFloor(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(320, 568);
    auto *area = new QScrollArea(&window);
    area->setGeometry(0, 114, 320, 568 - 164);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (int i = 0; i < kMovies; ++i) {
        auto *row = new QWidget;
        row->setFixedHeight(HomePageController::kMovieRowHeight);
        QPixmap picture(82, 90);
        picture.fill(QColor::fromHsv(i * 37 % 360, 120, 200));
        auto *image = new QLabel(row);
        image->setPixmap(picture);
        image->setGeometry(10, 10, 82, 90);
        auto *name = new QLabel(QStringLiteral("影片 %1").arg(i + 1), row);
        name->setGeometry(102, 10, 200, 24);
        rows->addWidget(row);
    }
    area->setWidget(content);
    area->setWidgetResizable(true);
    QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
    window.show();
    waitFor([] { return false; }, 300);
    // Every row and its picture live from start to end.
    const Census held{kMovies, kMovies, qint64(kMovies) * 82 * 90 * 4};
    scrollThrough(
        &window, area->viewport(),
        [area] { return area->verticalScrollBar()->value() >= area->verticalScrollBar()->maximum() - 1; },
        [held] { return held; });
    return 0;
}

struct Result
{
    double stallMs = 0;
    double p99Ms = 0;
    long frames = 0;
    long rssKb = 0;
    double seconds = 0;
    bool reachedBottom = false;
    int rows = 0;
    int pictures = 0;
    long pictureKb = 0;
};

bool runChild(QStringList args, Result *out)
{
    const QTemporaryDir data; // the app's data folder, removed once the child has ended
    if (!data.isValid())
        return false;
    QProcess child;
    child.setProcessEnvironment(BenchSupport::childEnvironment());
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), args << data.path());
    if (!child.waitForStarted(10000) || !child.waitForFinished(600000))
        return false;
    const auto match =
        QRegularExpression(QStringLiteral("result (\\S+) (\\S+) (\\d+) (-?\\d+) (\\S+) (\\d) (\\d+) (\\d+) (\\d+)"))
            .match(QString::fromLatin1(child.readAllStandardOutput()));
    if (!match.hasMatch())
        return false;
    *out = {match.captured(1).toDouble(), match.captured(2).toDouble(), match.captured(3).toLong(),
            match.captured(4).toLong(),   match.captured(5).toDouble(), match.captured(6) == QLatin1String("1"),
            match.captured(7).toInt(),    match.captured(8).toInt(),    match.captured(9).toLong()};
    return true;
}

int runBenchmark(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    DevServer server;
    const QString base = BenchSupport::startServer(server, {QStringLiteral("--movies"), QString::number(kMovies)});
    if (base.isEmpty())
        return 1;

    Result floor, home;
    const bool floorOk = runChild({QStringLiteral("--floor")}, &floor);
    const bool appOk = runChild({QStringLiteral("--app"), base}, &home);
    server.stop();
    if (!floorOk || !appOk) {
        std::fprintf(stderr, "%s run failed\n", floorOk ? "app" : "floor");
        return 1;
    }
    std::printf("scrolling %d movies top to bottom (%ld frames app, %ld floor; %.1f s and %.1f s)%s\n", kMovies,
                home.frames, floor.frames, home.seconds, floor.seconds,
                home.reachedBottom && floor.reachedBottom ? "" : " - the bottom was NOT reached");
    std::printf("longest main-thread stall: app %.1f ms, floor %.1f ms (target <= 16)\n", home.stallMs, floor.stallMs);
    std::printf("99th-percentile frame time: app %.2f ms, floor %.2f ms\n", home.p99Ms, floor.p99Ms);
    std::printf("peak resident memory: app %.1f MiB, floor %.1f MiB, %.1f MiB over the floor (target <= 150, "
                "<= 20 over)\n",
                home.rssKb / 1024.0, floor.rssKb / 1024.0, (home.rssKb - floor.rssKb) / 1024.0);
    std::printf("held at most while scrolling: rows alive app %d, floor %d; pictures in memory app %d (%.1f MiB), "
                "floor %d (%.1f MiB)\n",
                home.rows, floor.rows, home.pictures, home.pictureKb / 1024.0, floor.pictures, floor.pictureKb / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--app")
        return runApp(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc >= 2 && QByteArray(argv[1]) == "--floor")
        return runFloor(argc, argv);
    return runBenchmark(argc, argv);
}
