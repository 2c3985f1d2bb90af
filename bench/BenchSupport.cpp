/*
 * Shared helpers for the benchmarks, used across two processes. The parent starts the dev server,
 * then runs its own executable as a child with a mode, the base URL and a fresh temporary data
 * path as the last argument. It times the child until a "ready <text>" line appears on its stdout.
 * The child reads that path back with childDataDir, sets up the app with useFreshApp, and calls
 * ready() once its goal is reached, which prints its peak memory and ends its event loop.
 */
#include "BenchSupport.h"

#include "screens/app/DataDirectory.h"
#include "core/base/AppConfig.h"
#include "Platform/core/CredentialStore.h"

#include "common/DevServer.h"
#include "screens/app/AppDelegate.h"
#include "screens/movies/HomePageController.h"
#include "Platform/core/UserDefaults.h"
#include "Platform/ui/PullTableView.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace BenchSupport {

QString startServer(DevServer &server, const QStringList &args)
{
    // An already-set CORVINA_DEVSERVER is kept; only an empty or unset one is replaced by the
    // build's path.
    if (qEnvironmentVariableIsEmpty("CORVINA_DEVSERVER"))
        qputenv("CORVINA_DEVSERVER", CORVINA_DEVSERVER_PATH);
    if (!server.start(args)) {
        std::fprintf(stderr, "the stand-in server did not start\n");
        return {};
    }
    return server.baseUrl();
}

QProcessEnvironment childEnvironment()
{
    // Starts from the parent's own environment, so everything else it has passes to the child
    // unchanged.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false"));
    return env;
}

void useFreshApp(const QString &dataDir, const QString &base)
{
    AppConfig &config = AppConfig::instance();
    config.load({{QStringLiteral("data_dir"), dataDir}, {QStringLiteral("base_url"), base}});
    DataDirectory::use(config.dataDir());
    CredentialStore::install(CredentialStore::makeInMemory());
}

long peakRssKb()
{
    // Read from procfs, so where that file cannot be opened the result is -1.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line such as "VmHWM:    123456 kB" gives "123456" after the label is cut, trimmed and
        // split at the space.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

ChildRun runChild(const QString &mode, const QString &base)
{
    ChildRun run;
    const QTemporaryDir data; // outlives the child, which is gone when the process object goes
    if (!data.isValid())
        return run;
    QProcess child;
    child.setProcessEnvironment(childEnvironment());
    child.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {mode, base, data.path()});
    if (!child.waitForStarted(10000))
        return run;
    static const QRegularExpression readyLine(QStringLiteral("ready (\\S+)\\n"));
    QByteArray seen;
    // The 20 ms slices let a child that exits without printing end the loop early instead of using
    // up the minute.
    while (clock.elapsed() < 60000) {
        if (!child.waitForReadyRead(20) && child.state() != QProcess::Running)
            break;
        seen += child.readAllStandardOutput();
        // All output so far is matched, so a ready line split across reads is still found; the
        // trailing newline means only a complete line counts.
        const auto match = readyLine.match(QString::fromLatin1(seen));
        if (match.hasMatch()) {
            // Nanoseconds over 1e6 keep a fraction: 1534200000 ns gives 1534.2 ms.
            run.ms = clock.nsecsElapsed() / 1e6;
            run.ready = match.captured(1);
            run.ok = true;
            child.waitForFinished(10000);
            return run;
        }
    }
    // Reached on timeout, failure to read or early exit; the child's stderr is shown only in these
    // cases.
    std::fprintf(stderr, "%s: %s\n", qPrintable(mode), child.readAllStandardError().constData());
    child.kill();
    child.waitForFinished();
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // Takes the upper middle for even counts: {1, 3, 5, 7} gives index 2, so 5; an empty list
    // gives 0.
    return values.empty() ? 0 : values[values.size() / 2];
}

void ready()
{
    std::printf("ready %ld\n", peakRssKb());
    std::fflush(stdout);
    // Makes app.exec() in runAppToFirstPage return 0.
    QCoreApplication::exit(0);
}

QString childDataDir(int argc, char **argv)
{
    // The last argument, since runChild appends the data path after mode and base.
    return QString::fromLocal8Bit(argv[argc - 1]);
}

int runAppToFirstPage(int argc, char **argv, const QString &base)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    useFreshApp(childDataDir(argc, argv), base);
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    defaults.setBool(true, QStringLiteral("isStart"));
    defaults.setObject(QStringLiteral("1"), QStringLiteral("islodding"));

    AppDelegate::getAppDelegate()->didFinishLaunching();
    // Looked at each time the event loop has nothing left to do, so the page is seen as soon as it
    // is there (a timer would add up to its period; the floor calls it shown from its answer).
    QAbstractEventDispatcher *loop = QAbstractEventDispatcher::instance();
    QMetaObject::Connection look;
    // The lambda captures look by reference; this is valid because app.exec() keeps this frame
    // alive while the lambda can run.
    look = QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, [&look] {
        QWidget *window = AppDelegate::getAppDelegate()->window;
        auto *home = window ? window->findChild<HomePageController *>() : nullptr;
        // Rows in section 1 mean the first page has arrived; the visibility check keeps a hidden
        // home page from counting.
        if (home && home->_homeTableView && home->_homeTableView->numberOfRowsInSection(1) > 0 && home->isVisible()) {
            QObject::disconnect(look);
            // Let the rows paint before calling it shown.
            QTimer::singleShot(0, [] { ready(); });
        }
    });
    return app.exec();
}

} // namespace BenchSupport
