#pragma once
// What the benchmarks share: the stand-in server they run against, the environment of the
// child processes they time, a fresh data directory for the app, and the peak memory reading.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <vector>

class DevServer;
class QTemporaryDir;

namespace BenchSupport {

// Starts the stand-in server the tests use (the one this build made) with args; its base URL,
// or empty (with a line on stderr) when it did not come up.
QString startServer(DevServer &server, const QStringList &args);

// Offscreen, no web-engine sandbox, no debug lines.
QProcessEnvironment childEnvironment();

// Points the app at base with its data in dir and an in-memory password store.
void useFreshApp(const QTemporaryDir &dir, const QString &base);

// The process's peak resident memory in KiB, or -1.
long peakRssKb();

// Runs this benchmark's own executable as a child (mode, base) until it prints "ready <text>":
// the time from its start in ms, and the text. ok false when it failed or took over a minute.
struct ChildRun
{
    bool ok = false;
    double ms = 0;
    QString ready;
};
ChildRun runChild(const QString &mode, const QString &base);

double median(std::vector<double> values);

// Prints "ready <peak KiB>" for the parent and ends the child's event loop.
void ready();

// A child process: the app as it starts on a later launch whose splash list came back empty, up
// to its first page of movies shown on the home tab; then ready().
int runAppToFirstPage(int argc, char **argv, const QString &base);

} // namespace BenchSupport
