// Slow-link benchmark: the app's requests through a proxy on loopback that delays each way by a
// set time (0, 50 and 150 ms), beside a floor measured in the same run: a bare client sending the
// same requests on kept-alive connections, each as early as its inputs allow.
//  - start-up: from starting the app to its first page of movies shown (the floor: the same
//    start-up requests, all at once, and the page's names shown);
//  - purchase: the detail beside the chooser's dates, then the showings, the price, the order and
//    the Alipay trade, each as soon as the answer it needs is there, after a login that is not
//    timed; the app's through its own sender, the floor's through a bare access manager.
// Printed per delay: the time, for the purchase the mean time of one exchange (asked to answered),
// the TCP connections the proxy was given, and the round trips on the critical path
// ((time - time at no delay) / round trip). Targets: 2 round trips for start-up, the purchase
// within 1.3x of the floor at no delay, and within 1.2x of the floor at 50 and 150 ms.
#include "BenchSupport.h"

#include "common/DevServer.h"
#include "core/app/AppDelegateState.h"
#include "core/base/AppConfig.h"
#include "core/base/Values.h"
#include "service/NetworkHelper.h"
#include "service/RequestMaker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>

namespace {

// Forwards every connection to the server, holding each chunk for the delay in each direction;
// the first bytes of a connection wait one round trip more (the TCP handshake of a real link).
class DelayProxy : public QTcpServer
{
public:
    std::atomic<int> delayMs{0};
    std::atomic<int> connections{0};
    quint16 upstreamPort = 0;

    DelayProxy()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = nextPendingConnection())
                relay(client);
        });
    }

private:
    struct Lane
    {
        qint64 releaseAt = 0;   // chunks leave in order: never before the one ahead
    };

    void relay(QTcpSocket *client)
    {
        ++connections;
        auto *upstream = new QTcpSocket(client);
        // A link passes each chunk on as it comes: without this the proxy's own sockets would hold
        // a chunk until the one before it is acknowledged (and the receiver delays that by up to
        // 40 ms), a wait of the benchmark that either side meets at random, not one of the link.
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(upstream, &QTcpSocket::connected, upstream, [upstream] { upstream->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
        upstream->connectToHost(QHostAddress::LocalHost, upstreamPort);
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        auto toServer = std::make_shared<Lane>();
        auto toClient = std::make_shared<Lane>();
        toServer->releaseAt = 3 * delayMs;   // the handshake's round trip, then the way there
        const auto forward = [this, clock](QTcpSocket *from, QTcpSocket *to, std::shared_ptr<Lane> lane) {
            connect(from, &QTcpSocket::readyRead, to, [this, from, to, clock, lane] {
                const QByteArray data = from->readAll();
                lane->releaseAt = std::max(lane->releaseAt, clock->elapsed() + delayMs);
                QPointer<QTcpSocket> target(to);
                // A precise timer: a coarse one may fire 5 % of the delay late.
                QTimer::singleShot(int(std::max<qint64>(0, lane->releaseAt - clock->elapsed())), Qt::PreciseTimer, to, [target, data] {
                    if (target)
                        target->write(data);
                });
            });
            connect(from, &QTcpSocket::disconnected, to, [this, to, lane, clock] {
                QPointer<QTcpSocket> target(to);
                QTimer::singleShot(int(std::max<qint64>(delayMs, lane->releaseAt + delayMs - clock->elapsed())), Qt::PreciseTimer, to, [target] {
                    if (target)
                        target->disconnectFromHost();
                });
            });
        };
        forward(client, upstream, toServer);
        forward(upstream, client, toClient);
        connect(client, &QTcpSocket::disconnected, client, [client] { QTimer::singleShot(2000, client, &QObject::deleteLater); });
    }
};

// The proxy on a thread of its own: the parent waits on its children with blocking calls.
class ProxyThread : public QThread
{
public:
    DelayProxy *proxy = nullptr;
    quint16 upstream = 0;
    std::atomic<quint16> port{0};

protected:
    void run() override
    {
        DelayProxy server;
        server.upstreamPort = upstream;
        server.listen(QHostAddress::LocalHost);
        proxy = &server;
        port = server.serverPort();
        exec();
        proxy = nullptr;
    }
};

void say(double ms)
{
    std::printf("ready %.3f\n", ms);
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

// The floor of start-up: the start-up requests all at once, the page's movie names shown.
int floorStartup(int argc, char **argv, const QString &base)
{
    QApplication app(argc, argv);
    QElapsedTimer clock;
    clock.start();
    QWidget window;
    window.resize(320, 568);
    auto *rows = new QVBoxLayout(&window);
    window.show();
    QNetworkAccessManager manager;
    const RequestMaker &maker = RequestMaker::sharedInstance();
    const auto get = [&](const NetworkRequestPtr &request, std::function<void(const QByteArray &)> then) {
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl::fromEncoded(request->encodedUrl(base, false))));
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, then] {
            reply->deleteLater();
            if (then)
                then(reply->readAll());
        });
    };
    QNetworkRequest splash(QUrl(base + QStringLiteral("LoadingPicAction_listOnlinePic")));
    splash.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("multipart/form-data; boundary=b"));
    QNetworkReply *post = manager.post(splash, QByteArray("--b\r\nContent-Disposition: form-data; name=\"in fo\"\r\n\r\n{}\r\n--b--\r\n"));
    QObject::connect(post, &QNetworkReply::finished, post, &QObject::deleteLater);
    get(maker.getProgrameAction_selectHot({}, QStringLiteral("new")), {});
    get(maker.getCityActionListPro({}), {});
    get(maker.getProgrameAction_selectPromImgs({}), {});
    get(maker.getProgrameAction_SelectMovie({}, QStringLiteral("1")), [&](const QByteArray &body) {
        const QJsonArray movies = QJsonDocument::fromJson(body).object()["pageBean"].toObject()["recordList"].toArray();
        for (const QJsonValue &movie : movies)
            rows->addWidget(new QLabel(movie.toObject()["name"].toString()));
        QTimer::singleShot(0, [&clock] { say(clock.nsecsElapsed() / 1e6); });
    });
    return app.exec();
}

// One purchase's requests through a sender: send(request, payment, then) delivers the answer.
// The login before it is not timed. The detail and the chooser's dates go out together (the
// chooser asks its dates as the detail screen appears), then each request as soon as the answer
// it needs is there. Each exchange's time, from asking to the answer in hand, is summed.
struct Purchase
{
    using Send = std::function<void(const NetworkRequestPtr &, bool payment, std::function<void(const QVariant &)>)>;
    // The detail, the dates, the showings, the price, the order and the trade.
    static constexpr int kExchanges = 6;
    Send send;
    QElapsedTimer clock;
    QString userId;
    qint64 exchangeNs = 0;
    int exchanges = 0;
    bool traded = false;

    // Sends through send and adds the exchange's time.
    void ask(const NetworkRequestPtr &request, bool payment, std::function<void(const QVariant &)> then)
    {
        const qint64 asked = clock.nsecsElapsed();
        send(request, payment, [this, asked, then](const QVariant &answer) {
            exchangeNs += clock.nsecsElapsed() - asked;
            ++exchanges;
            then(answer);
            finish();
        });
    }
    void start()
    {
        const RequestMaker &maker = RequestMaker::sharedInstance();
        send(maker.getUserAction_login({}, QStringLiteral("13800138000"), QStringLiteral("demo1234abc")), false,
             [this](const QVariant &answer) {
                 userId = Values::describe(Values::value(Values::value(answer, QStringLiteral("user")), QStringLiteral("userId")));
                 clock.start();
                 ask(RequestMaker::sharedInstance().getProgrameAction_SelectDetail({}, QStringLiteral("1"), QStringLiteral("1")),
                     false, [](const QVariant &) {});
                 dates();
             });
    }
    void dates()
    {
        ask(RequestMaker::sharedInstance().getCastDetailAction_getCastDate({}, QStringLiteral("1"), QStringLiteral("1")), false,
            [this](const QVariant &answer) {
                const QVariantList list = Values::value(answer, QStringLiteral("castDates")).toList();
                const QString date = list.isEmpty() ? QString() : Values::describe(list.last());
                ask(RequestMaker::sharedInstance().getCastDetailAction_getCastNums({}, date, QStringLiteral("1"), QStringLiteral("1")),
                    false, [this, date](const QVariant &times) { price(date, times); });
            });
    }
    void price(const QString &date, const QVariant &times)
    {
        const QVariantList list = Values::value(times, QStringLiteral("castNums")).toList();
        const QString time = list.isEmpty() ? QString() : Values::describe(list.first());
        ask(RequestMaker::sharedInstance().getCastDetailAction_getChannelAndCastTime({}, date, QStringLiteral("1"), QStringLiteral("1"), time),
            false, [this](const QVariant &answer) {
                const QVariant detail = Values::value(answer, QStringLiteral("castdetail"));
                const QString entry = QStringLiteral("[%1, 1, 1]").arg(Values::describe(Values::value(detail, QStringLiteral("castdetailId"))));
                const QString cost = Values::describe(Values::value(detail, QStringLiteral("price")));
                ask(RequestMaker::sharedInstance().getOrderAction_addOrder({}, cost, {entry}, userId, QStringLiteral("1"), false), false,
                    [this](const QVariant &order) {
                        const QString orderId = Values::describe(Values::value(order.toList().value(0), QStringLiteral("orderId")));
                        ask(RequestMaker::sharedInstance().getAliPayRSATrade({}, orderId, userId, QString()), true,
                            [this](const QVariant &) { traded = true; });
                    });
            });
    }
    // "ready <ms>,<ms per exchange>" once the trade and the detail have both answered.
    void finish()
    {
        if (!traded || exchanges < kExchanges)
            return;
        std::printf("ready %.3f,%.3f\n", clock.nsecsElapsed() / 1e6, exchangeNs / 1e6 / exchanges);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }
};

int purchase(int argc, char **argv, const QString &base, bool floor)
{
    QApplication app(argc, argv);
    BenchSupport::useFreshApp(BenchSupport::childDataDir(argc, argv), base);
    QNetworkAccessManager manager;
    QObject context;
    Purchase run;
    if (floor) {
        run.send = [&](const NetworkRequestPtr &request, bool payment, std::function<void(const QVariant &)> then) {
            QNetworkReply *reply = manager.get(QNetworkRequest(QUrl::fromEncoded(request->encodedUrl(base, payment))));
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply, then] {
                reply->deleteLater();
                then(Values::fromJson(reply->readAll()));
            });
        };
    } else {
        run.send = [&](const NetworkRequestPtr &request, bool payment, std::function<void(const QVariant &)> then) {
            AppDelegateState::shared().isContentAliPay = payment;
            NetworkHelper::send(request, &context, then, [](const QString &text, QNetworkReply *) {
                std::fprintf(stderr, "request failed: %s\n", qPrintable(text));
                QCoreApplication::exit(1);
            });
        };
    }
    QTimer::singleShot(0, [&run] { run.start(); });
    return app.exec();
}

struct Sample
{
    double ms = 0;          // start-up: from starting the process; purchase: the child's own time
    double perRequest = 0;  // purchase: the mean time of one exchange, from asking to the answer
    int connections = 0;
};

bool runChild(const QString &mode, const QString &base, ProxyThread &proxy, Sample *out)
{
    const int before = proxy.proxy->connections;
    const BenchSupport::ChildRun run = BenchSupport::runChild(mode, base);
    out->ms = mode.contains("startup") ? run.ms : run.ready.section(u',', 0, 0).toDouble();
    out->perRequest = run.ready.section(u',', 1, 1).toDouble();
    out->connections = proxy.proxy->connections - before;
    return run.ok;
}

int runBenchmark(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    DevServer server;
    const QString direct = BenchSupport::startServer(server, {QStringLiteral("--demo")});
    if (direct.isEmpty())
        return 1;
    ProxyThread proxy;
    proxy.upstream = quint16(QUrl(direct).port());
    proxy.start();
    while (!proxy.port)
        QThread::msleep(5);
    QUrl viaProxy(direct);
    viaProxy.setPort(proxy.port);
    const QString base = viaProxy.toString();

    const int runs = qEnvironmentVariableIntValue("CORVINA_BENCH_RUNS") > 0 ? qEnvironmentVariableIntValue("CORVINA_BENCH_RUNS") : 3;
    const QList<int> delays{0, 50, 150};
    struct Road
    {
        const char *name;
        QString app, floor;
        bool perRequest;  // the children report the mean time of one exchange
    };
    const QList<Road> roads{{"start-up to the first movie page", QStringLiteral("--app-startup"), QStringLiteral("--floor-startup"), false},
                            {"purchase (detail, chooser, order, Alipay trade)", QStringLiteral("--app-purchase"),
                             QStringLiteral("--floor-purchase"), true}};
    Sample warm;
    proxy.proxy->delayMs = 0;
    runChild(roads[0].app, base, proxy, &warm);   // warms the disk cache of the libraries
    runChild(roads[0].floor, base, proxy, &warm);
    int failures = 0;
    for (const Road &road : roads) {
        std::printf("%s (median of %d):\n", road.name, runs);
        double appAtZero = 0, floorAtZero = 0;
        for (int delay : delays) {
            proxy.proxy->delayMs = delay;
            std::vector<double> appMs, floorMs, appPerRequest, floorPerRequest;
            Sample app{}, floor{};
            for (int i = 0; i < runs; ++i) {
                if (!runChild(road.app, base, proxy, &app) || !runChild(road.floor, base, proxy, &floor)) {
                    ++failures;
                    continue;
                }
                appMs.push_back(app.ms);
                floorMs.push_back(floor.ms);
                appPerRequest.push_back(app.perRequest);
                floorPerRequest.push_back(floor.perRequest);
            }
            const double a = BenchSupport::median(appMs), f = BenchSupport::median(floorMs);
            const auto side = [&](double ms, const std::vector<double> &perRequest, int connections, double atZero) {
                QString text = QStringLiteral("%1 ms").arg(ms, 0, 'f', 0);
                if (road.perRequest)
                    text += QStringLiteral(" (%1 ms per request)").arg(BenchSupport::median(perRequest), 0, 'f', 1);
                text += QStringLiteral(", %1 connections").arg(connections);
                if (delay > 0)
                    text += QStringLiteral(", %1 round trips").arg((ms - atZero) / (2.0 * delay), 0, 'f', 1);
                return text;
            };
            if (delay == 0) {
                appAtZero = a;
                floorAtZero = f;
            }
            const QString target = delay > 0 ? QStringLiteral(" (target <= 1.2)") : road.perRequest ? QStringLiteral(" (target <= 1.3)") : QString();
            std::printf("  %s: app %s; floor %s; ratio %.2f%s\n",
                        qPrintable(delay > 0 ? QStringLiteral("%1 ms each way").arg(delay) : QStringLiteral("no delay")),
                        qPrintable(side(a, appPerRequest, app.connections, appAtZero)),
                        qPrintable(side(f, floorPerRequest, floor.connections, floorAtZero)), f > 0 ? a / f : 0.0, qPrintable(target));
        }
    }
    std::printf("start-up target: 2 round trips on the critical path\n");
    proxy.quit();
    proxy.wait();
    server.stop();
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = argc >= 3 ? QByteArray(argv[1]) : QByteArray();
    const QString base = argc >= 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (mode == "--app-startup")
        return BenchSupport::runAppToFirstPage(argc, argv, base);
    if (mode == "--floor-startup")
        return floorStartup(argc, argv, base);
    if (mode == "--app-purchase" || mode == "--floor-purchase")
        return purchase(argc, argv, base, mode == "--floor-purchase");
    return runBenchmark(argc, argv);
}
