// Start-up benchmark: time from starting the app to the first page of movies shown on the home
// tab, offscreen, against the stand-in server on loopback; median of several runs, printed as a
// ratio to a floor measured in the same run (a Qt Widgets window, the same requests fetched by a
// minimal Qt client and the page's movie names shown as text). Also prints the app's peak
// resident memory then.
// Targets: ratio at most 1.2, memory at most 120 MiB.
#include "BenchSupport.h"

#include "common/DevServer.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace {

QUrl builderUrl(const QString &base, const QString &action, const QString &info)
{
    const QString text = base + action + QStringLiteral(".action?auth={\"app_key\":\"iOS\",\"uid\":\"-1\"}&info={") + info + u'}';
    return QUrl::fromEncoded(QUrl::toPercentEncoding(text, ":/?&=,"));
}

// The floor: what any client must do to show the first movie page: a window shown, the same
// requests fetched by a minimal client, and the page's movie names shown as text.
int runFloor(int argc, char **argv, const QString &base)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(320, 568);
    auto *rows = new QVBoxLayout(&window);
    window.show();
    QNetworkAccessManager manager;
    int pending = 0;
    auto get = [&](const QUrl &url, std::function<void(const QByteArray &)> then) {
        ++pending;
        QNetworkReply *reply = manager.get(QNetworkRequest(url));
        QObject::connect(reply, &QNetworkReply::finished, [reply, then] {
            const QByteArray body = reply->readAll();
            reply->deleteLater();
            if (then)
                then(body);
        });
    };
    QNetworkRequest splash(QUrl(base + QStringLiteral("LoadingPicAction_listOnlinePic")));
    splash.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("multipart/form-data; boundary=b"));
    QNetworkReply *post = manager.post(splash, QByteArray("--b\r\nContent-Disposition: form-data; name=\"in fo\"\r\n\r\n{}\r\n--b--\r\n"));
    QObject::connect(post, &QNetworkReply::finished, post, &QObject::deleteLater);
    get(builderUrl(base, QStringLiteral("ProgrameAction_selectHot"), QStringLiteral("\"version\":\"new\"")), {});
    get(builderUrl(base, QStringLiteral("ProCityAction_listPro"), {}), [&](const QByteArray &) {
        get(builderUrl(base, QStringLiteral("ProgrameAction_selectPromImgs"), {}), {});
        get(builderUrl(base, QStringLiteral("ProgrameAction_selectMovie"), QStringLiteral("\"pageNum\":\"1\"")),
            [&](const QByteArray &body) {
                const QJsonArray movies = QJsonDocument::fromJson(body).object()["pageBean"].toObject()["recordList"].toArray();
                for (const QJsonValue &movie : movies)
                    rows->addWidget(new QLabel(movie.toObject()["name"].toString()));
                // Let the rows paint before calling it shown.
                QTimer::singleShot(0, [] { BenchSupport::ready(); });
            });
    });
    return app.exec();
}

struct Sample
{
    double ms;
    long rssKb;
};

bool runChild(const QString &mode, const QString &base, Sample *out)
{
    const BenchSupport::ChildRun run = BenchSupport::runChild(mode, base);
    out->ms = run.ms;
    out->rssKb = run.ready.toLong();
    return run.ok;
}

int runBenchmark(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    DevServer server;
    const QString base = BenchSupport::startServer(server, {QStringLiteral("--demo")});
    if (base.isEmpty())
        return 1;

    const int runs = qEnvironmentVariableIntValue("CORVINA_BENCH_RUNS") > 0 ? qEnvironmentVariableIntValue("CORVINA_BENCH_RUNS") : 7;
    std::vector<double> appMs, floorMs;
    long peakKb = 0;
    Sample warm{};
    runChild(QStringLiteral("--floor"), base, &warm);  // warms the disk cache of the libraries
    runChild(QStringLiteral("--app"), base, &warm);
    for (int i = 0; i < runs; ++i) {
        Sample s{};
        if (!runChild(QStringLiteral("--floor"), base, &s)) {
            std::fprintf(stderr, "floor run failed\n");
            return 1;
        }
        floorMs.push_back(s.ms);
        if (!runChild(QStringLiteral("--app"), base, &s)) {
            std::fprintf(stderr, "app run failed\n");
            return 1;
        }
        appMs.push_back(s.ms);
        peakKb = std::max(peakKb, s.rssKb);
    }
    server.stop();

    const double appMedian = BenchSupport::median(appMs), floorMedian = BenchSupport::median(floorMs);
    std::printf("start-up to first movie page: app %.1f ms, floor %.1f ms (median of %d)\n", appMedian, floorMedian, runs);
    std::printf("ratio %.2f (target <= 1.2)\n", floorMedian > 0 ? appMedian / floorMedian : 0.0);
    std::printf("peak resident memory %.1f MiB (target <= 120)\n", peakKb / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && QByteArray(argv[1]) == "--app")
        return BenchSupport::runAppToFirstPage(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc >= 3 && QByteArray(argv[1]) == "--floor")
        return runFloor(argc, argv, QString::fromLocal8Bit(argv[2]));
    return runBenchmark(argc, argv);
}
