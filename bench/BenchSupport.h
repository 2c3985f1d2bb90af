#pragma once
// What the benchmarks share: the stand-in server they run against, the environment of the
// child processes they time, a fresh data directory for the app, and the peak memory reading.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class DevServer;

namespace BenchSupport {

// Starts the stand-in server the tests use (the one this build made) with args; its base URL,
// or empty (with a line on stderr) when it did not come up.
QString startServer(DevServer &server, const QStringList &args);

// Offscreen, no web-engine sandbox, no debug lines.
QProcessEnvironment childEnvironment();

// A timed run of this program in a child process, with a data folder of its own as its last
// argument. The folder is made and removed here, not in the child: the child's picture cache
// writes finish on worker threads after its own clean-up would have run, and a child killed on a
// time-out cleans up nothing.
class ChildRun
{
public:
    ChildRun();
    ~ChildRun();
    bool start(QStringList args);
    QProcess &process() { return m_process; }

private:
    QTemporaryDir m_data; // outlives the process
    QProcess m_process;
};

// The data folder a child run was given.
QString childDataDir(int argc, char **argv);

// Points the app at base with its data in dataDir and an in-memory password store.
void useFreshApp(const QString &dataDir, const QString &base);

// The process's peak resident memory in KiB, or -1.
long peakRssKb();

} // namespace BenchSupport
