/*
 * Sends requests through NetworkHelper, FormPostRequest and the shared network queue to a
 * DevServer started once in initTestCase, and checks both what reaches the server and what each
 * listener is told. Listener records each callback as a Delivery, either an answer or a failure
 * with its text, and also bumps a global count that outlives any listener. Three small local
 * servers play special peers: one sends a truncated answer, one keeps connections open, and one
 * runs on its own thread so it can see a request arrive while the test thread is blocked. init
 * resets faults, the server's request log, the base URL, the payment flag and the time-out before
 * each test. Tests that change Transfer::maxAnswerBytes put it back themselves.
 */
#include "core/app/AppDelegateState.h"
#include "core/base/AppConfig.h"
#include "core/base/Logging.h"
#include "core/base/Values.h"
#include "common/DevServer.h"
#include "common/Waits.h"
#include "service/FormPostRequest.h"
#include "service/NetworkHelper.h"
#include "service/NetworkQueueShared.h"
#include "service/OnCompleteProtocol.h"
#include "service/RequestMaker.h"
#include "service/Transfer.h"

#include <QLoggingCategory>
#include <QNetworkReply>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// Records one callback as the listener saw it. failed tells which callback ran; answer is empty
// for failures, and the failure text is empty for answers.
struct Delivery
{
    QVariant answer;
    // The code the request was sent with, handed back unchanged so a caller can tell its own
    // requests apart.
    int code;
    bool failed;
    QString failure;
};

// Every delivery to any listener, living or not, is counted here too.
int allDeliveries = 0;

// Implements both OnCompleteProtocol callbacks and keeps every call in arrival order, so tests can
// check counts, order and contents.
class Listener : public QObject, public OnCompleteProtocol
{
public:
    QList<Delivery> deliveries;
    void requestUserCallBack(const QVariant &answer, int code) override
    {
        ++allDeliveries;
        deliveries.append({answer, code, false, {}});
    }
    // The reply pointer is not kept; only the text and the code are recorded.
    void requestOnComplete(const QVariant &, const QString &text, int code, QNetworkReply *) override
    {
        ++allDeliveries;
        deliveries.append({{}, code, true, text});
    }
};

// A server that answers every request with a status line, headers promising 100 bytes and the
// first 13 of them; then it closes the connection (cut off) or sends nothing more (stalled).
class BrokenServer : public QTcpServer
{
public:
    bool cutOff = true;
    int requests = 0;

    BrokenServer()
    {
        // Listening without a port lets the system pick a free one, which base() reads back.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Bytes are gathered per socket until a blank line ends the request head, so a
                    // request split across reads is answered only once it is whole.
                    m_seen[socket] += socket->readAll();
                    if (!m_seen[socket].contains("\r\n\r\n") || socket->property("answered").toBool())
                        return;
                    // The answered property stops a second answer on the same socket if more bytes
                    // arrive.
                    socket->setProperty("answered", true);
                    ++requests;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
                                  "Content-Length: 100\r\n\r\n{\"errCode\":0,");
                    socket->flush();
                    // Closing the socket makes the answer cut off. Leaving it open makes the
                    // answer stall, and only the client's time-out ends the exchange.
                    if (cutOff)
                        socket->disconnectFromHost();
                });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/epg/").arg(serverPort()); }

private:
    QHash<QTcpSocket *, QByteArray> m_seen;
};

// A server that answers every request at once with a small JSON object and keeps the connection
// open unless the request asks it to close; it counts the connections it was given.
class KeepAliveServer : public QTcpServer
{
public:
    int connections = 0;
    int requests = 0;

    KeepAliveServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    QByteArray &seen = m_seen[socket];
                    seen += socket->readAll();
                    // Handles every complete request head in the buffer, so two heads arriving in
                    // one read get two answers, in order, and requests grows by two.
                    for (qsizetype end = seen.indexOf("\r\n\r\n"); end >= 0; end = seen.indexOf("\r\n\r\n")) {
                        // Only the head is searched, lower-cased so the match ignores case. The
                        // leading line break limits the match to a header starting its own line.
                        const bool close = seen.left(end).toLower().contains("\r\nconnection: close");
                        // Drops the head and its four-byte blank line. No body is skipped, so this
                        // assumes requests without one, like the GETs sent here.
                        seen.remove(0, end + 4);
                        ++requests;
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
                                      "Content-Length: 13\r\n\r\n{\"errCode\":0}");
                        if (close)   // as an HTTP server does when the client asks it to
                            socket->disconnectFromHost();
                    }
                });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/epg/").arg(serverPort()); }

private:
    QHash<QTcpSocket *, QByteArray> m_seen;
};

// A server on a thread of its own that takes the first request line it is sent and answers
// nothing: it hears a request while the test's own thread does not return to its event loop.
class ArrivalServer : public QThread
{
public:
    // listening is released once the port is known, and arrived once the first line is read. The
    // test thread blocks on these two semaphores instead of running an event loop.
    QSemaphore listening, arrived;
    QByteArray firstLine;   // written before arrived is released
    quint16 port = 0;       // written before listening is released

    // quit ends exec() in run and wait joins the thread, so the server on run's stack is torn down
    // on its own thread before this object goes away.
    ~ArrivalServer() override
    {
        quit();
        wait();
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/epg/").arg(port); }

protected:
    void run() override
    {
        // The server is created on this thread and serviced by the event loop that exec() starts
        // below, not by the test thread.
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Only the first complete line is taken; later reads, from any connection, are
                    // ignored so that arrived is released only once.
                    if (!firstLine.isEmpty() || !socket->canReadLine())
                        return;
                    firstLine = socket->readLine();
                    arrived.release();
                });
            }
        });
        port = server.serverPort();
        listening.release();
        exec();
    }
};

// Every log line written while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        // s_lines is static and shared by every capture. It is cleared here, so a capture sees
        // only lines written during its own life.
        s_lines.clear();
        // Turns on debug output for the service category. The destructor restores the message
        // handler but not these rules.
        QLoggingCategory::setFilterRules(QStringLiteral("corvina.service.debug=true"));
        // The previous handler is kept so that the destructor can put it back.
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    // A static function, because the message handler must be a plain function pointer. Messages of
    // every type and category are kept, not only debug lines.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &text) { s_lines.append(text); }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

// The sender and the form post against a real stand-in server.
class TestTransport : public QObject
{
    Q_OBJECT

    DevServer server;
    RequestMaker &maker = RequestMaker::sharedInstance();

    // Builds a NetworkHelper on the shared queue for the request and listener, then starts it. The
    // code comes back in the listener's delivery.
    void send(const NetworkRequestPtr &request, QObject *listener, int code)
    {
        NetworkHelper::setWithRequest(request, listener, NetworkQueueShared::shared(), code)->startURLInBackground();
    }

    QJsonObject lastRequest()
    {
        // requests() is the server's log of what it received; the newest entry is last.
        const QJsonArray all = server.requests();
        return all.isEmpty() ? QJsonObject() : all.last().toObject();
    }

private slots:
    void initTestCase()
    {
        // The server must be running before the configuration is pointed at its base URL.
        QVERIFY(server.start());
        AppConfig::instance().load();
        AppConfig::instance().setValue("base_url", server.baseUrl());
    }

    void init()
    {
        server.clearFaults();
        server.clearRequests();
        // Tests that aim base_url at one of the local servers above leave it there, so it is put
        // back before every test.
        AppConfig::instance().setValue("base_url", server.baseUrl());
        AppDelegateState::shared().isContentAliPay = false;
        // Several tests shorten the time-out to a few hundred milliseconds; this restores thirty
        // seconds.
        NetworkHelper::timeOutMs = 30000;
    }

    void jsonAnswerIsDeliveredLaterWithItsCode()
    {
        Listener listener;
        send(maker.getCityActionListPro(""), &listener, 100);
        QVERIFY(listener.deliveries.isEmpty());  // never inside the call that sends
        QTRY_COMPARE(listener.deliveries.size(), 1);
        QCOMPARE(listener.deliveries[0].code, 100);
        QVERIFY(!listener.deliveries[0].failed);
        // A JSON object body arrives as a QVariantMap, and the code comes back unchanged.
        QCOMPARE(listener.deliveries[0].answer.metaType().id(), QMetaType::QVariantMap);
        const QJsonObject seen = lastRequest();
        QCOMPARE(seen["action"].toString(), "ProCityAction_listPro");
        QVERIFY(seen["suffix"].toBool());
        // suffix shows the path kept its .action ending, and the ten auth fields match the shape
        // checked in the URL tests.
        QCOMPARE(seen["auth"].toObject().size(), 10);
    }

    void faults_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("answerIsMap");
        // A non-JSON body is still an answer, with a missing value. A 500 with a JSON body is an
        // answer with its map. Only a dropped connection is a failure, with the fixed failure
        // text.
        QTest::newRow("non-JSON body gives nil") << "nonjson" << false << false;
        QTest::newRow("HTTP 500 with a body is an answer") << "http500" << false << true;
        QTest::newRow("dropped connection is a failure") << "drop" << true << false;
    }

    void faults()
    {
        QFETCH(QString, kind);
        QFETCH(bool, failed);
        QFETCH(bool, answerIsMap);
        QVERIFY(server.injectFault("ProgrameAction_selectMovie", kind));
        Listener listener;
        send(maker.getProgrameAction_SelectMovie("", "1"), &listener, 102);
        QTRY_COMPARE(listener.deliveries.size(), 1);
        const Delivery d = listener.deliveries[0];
        QCOMPARE(d.code, 102);
        QCOMPARE(d.failed, failed);
        if (failed)
            QCOMPARE(d.failure, QStringLiteral("网络连接失败..."));
        QCOMPARE(d.answer.metaType().id() == QMetaType::QVariantMap, answerIsMap);
        // Checks that the answer is the missing value, not an empty map.
        if (!failed && !answerIsMap)
            QVERIFY(Values::isMissing(d.answer));
    }

    void cutOffOrStalledAnswerIsAFailure_data()
    {
        QTest::addColumn<bool>("cutOff");
        QTest::addColumn<QString>("sender");
        // Six rows, one for each of the three senders against a server that cuts off and one that
        // stalls. Row names read, for example, "stalled, form".
        for (const bool cut : {true, false}) {
            for (const char *sender : {"builder", "payment", "form"}) {
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(cut ? "cut off" : "stalled", sender)))
                    << cut << QString::fromLatin1(sender);
            }
        }
    }

    void cutOffOrStalledAnswerIsAFailure()
    {
        QFETCH(bool, cutOff);
        QFETCH(QString, sender);
        BrokenServer broken;
        broken.cutOff = cutOff;
        AppConfig::instance().setValue("base_url", broken.base());
        // With 300 ms, the stalled rows end by the time-out well inside the five-second wait
        // below.
        NetworkHelper::timeOutMs = 300;
        Listener listener;
        bool posted = false, postFailed = false;
        if (sender == "form") {
            FormPostRequest *post = FormPostRequest::requestWithURL(QUrl(broken.base() + "EpkBatchForApkAction_orderCancelForEvcn"));
            post->setPostValue("1", "orderId");
            // The form post has its own time-out in whole seconds, separate from NetworkHelper's.
            post->setTimeOutSeconds(1);
            post->bulidFormBody();
            post->setCompletionBlock([&] { posted = true; });
            post->setFailedBlock([&] { postFailed = true; });
            post->startAsynchronous();
            QTRY_VERIFY_WITH_TIMEOUT(posted || postFailed, 5000);
            QVERIFY(postFailed);
        } else {
            AppDelegateState::shared().isContentAliPay = sender == "payment";
            send(sender == "payment" ? maker.getAliPayRSATrade("", "1", "1", "") : maker.getCityActionListPro(""), &listener, 100);
            QTRY_COMPARE_WITH_TIMEOUT(listener.deliveries.size(), 1, 5000);
            QVERIFY(listener.deliveries[0].failed);
            QCOMPARE(listener.deliveries[0].failure, QStringLiteral("网络连接失败..."));
        }
        // Exactly one request arrived: a cut-off or stalled answer is not sent again by any of the
        // three senders.
        QCOMPARE(broken.requests, 1);
    }

    void statusesAreAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("answer");
        // Any status paired with no error or an HTTP error is an answer. A network error after the
        // status, a garbled body, or no status at all is not. For example, 500 with
        // InternalServerError is an answer, but 500 followed by RemoteHostClosedError is not.
        QTest::newRow("200") << 200 << int(QNetworkReply::NoError) << true;
        QTest::newRow("404") << 404 << int(QNetworkReply::ContentNotFoundError) << true;
        QTest::newRow("500") << 500 << int(QNetworkReply::InternalServerError) << true;
        QTest::newRow("502") << 502 << int(QNetworkReply::UnknownServerError) << true;
        QTest::newRow("200, then closed") << 200 << int(QNetworkReply::RemoteHostClosedError) << false;
        QTest::newRow("500, then closed") << 500 << int(QNetworkReply::RemoteHostClosedError) << false;
        QTest::newRow("200, then timed out") << 200 << int(QNetworkReply::OperationCanceledError) << false;
        QTest::newRow("200, garbled body") << 200 << int(QNetworkReply::ProtocolFailure) << false;
        QTest::newRow("no status") << 0 << int(QNetworkReply::ConnectionRefusedError) << false;
    }

    void statusesAreAnswers()
    {
        QFETCH(int, status);
        QFETCH(int, error);
        QFETCH(bool, answer);
        // The column holds the error as an int, so it is cast back to the enum here.
        QCOMPARE(Transfer::isAnswer(status, QNetworkReply::NetworkError(error)), answer);
    }

    void stateChangingRequestReachesTheServerOnce_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("action");
        QTest::newRow("order (builder GET)") << "builder" << "OrderAction_addOrder";
        QTest::newRow("Alipay trade (payment GET)") << "payment" << "PayAction_alipay";
        QTest::newRow("coupon spend (form post)") << "form" << "EpkBatchForApkAction_getProgrameInformation";
    }

    void stateChangingRequestReachesTheServerOnce()
    {
        QFETCH(QString, sender);
        QFETCH(QString, action);
        // Fresh connections for each row: the access manager's own re-send allowance belongs to a
        // connection, and an earlier row must not have spent it.
        NetworkQueueShared::accessManager()->clearConnectionCache();
        // One dropped connection only: a re-send would get through and be answered.
        QVERIFY(server.injectFault(action, "drop", 0, 1));
        Listener listener;
        bool answered = false, failed = false;
        if (sender == "form") {
            FormPostRequest *post = FormPostRequest::requestWithURL(QUrl(server.baseUrl() + action));
            post->setPostValue("880000000001", "evcnId");
            post->setPostValue("2", "orderId");
            post->setPostValue("1", "zeroStatus");
            post->bulidFormBody();
            post->setCompletionBlock([&] { answered = true; });
            post->setFailedBlock([&] { failed = true; });
            post->startAsynchronous();
        } else {
            AppDelegateState::shared().isContentAliPay = sender == "payment";
            send(sender == "payment" ? maker.getAliPayRSATrade("", "2", "1", "")
                                     : maker.getOrderAction_addOrder("", "20", {"[1, 1, 1]"}, "1", "1", false),
                 &listener, 100);
        }
        // Waits for whichever end the sender reports: one of the form post's blocks, or a listener
        // delivery.
        QTRY_VERIFY(answered || failed || !listener.deliveries.isEmpty());
        // A re-send goes out before the exchange ends: once every exchange ended, it would be in the log.
        QVERIFY(Waits::exchangesEnded());
        if (sender == "form") {
            QVERIFY(failed && !answered);
        } else {
            QCOMPARE(listener.deliveries.size(), 1);
            QVERIFY(listener.deliveries[0].failed);
        }
        // The server log holds the action once. The dropped request was not sent again by the
        // transport or by the access manager.
        QCOMPARE(server.actions(), QStringList{action});
    }

    // Requests in a row share one kept-alive connection, whatever they are.
    void connectionsAreKeptAlive()
    {
        KeepAliveServer keepAlive;
        AppConfig::instance().setValue("base_url", keepAlive.base());
        NetworkQueueShared::accessManager()->clearConnectionCache();
        Listener listener;
        const QList<NetworkRequestPtr> requests{maker.getProgrameAction_selectHot("", "1"),
                                                maker.getOrderAction_addOrder("", "20", {"[1, 1, 1]"}, "1", "1", false),
                                                maker.getProgrameAction_SelectMovie("", "1")};
        // Each request waits for its answer before the next goes out, so the three run in a row
        // and can reuse one open connection.
        for (const NetworkRequestPtr &request : requests) {
            const qsizetype before = listener.deliveries.size();
            send(request, &listener, 100);
            QTRY_COMPARE(listener.deliveries.size(), before + 1);
        }
        QCOMPARE(listener.deliveries.size(), 3);
        // A single connection served all three, including the order request between the two reads.
        QCOMPARE(keepAlive.connections, 1);
    }

    // A read whose connection closes before any answer is asked once more, and only once.
    void readIsAskedOnceMoreAfterAClosedConnection_data()
    {
        QTest::addColumn<int>("drops");
        QTest::addColumn<bool>("answered");
        QTest::newRow("one drop") << 1 << true;
        // With a drop count of one, the second attempt is answered. With −1, every attempt is
        // dropped, so the listener gets a failure.
        QTest::newRow("every time") << -1 << false;
    }

    void readIsAskedOnceMoreAfterAClosedConnection()
    {
        QFETCH(int, drops);
        QFETCH(bool, answered);
        NetworkQueueShared::accessManager()->clearConnectionCache();
        QVERIFY(server.injectFault("ProgrameAction_selectHot", "drop", 0, drops));
        Listener listener;
        send(maker.getProgrameAction_selectHot("", "1"), &listener, 103);
        QTRY_COMPARE(listener.deliveries.size(), 1);
        QVERIFY(Waits::exchangesEnded());   // another re-send would be in the log now
        QCOMPARE(listener.deliveries.size(), 1);
        QCOMPARE(!listener.deliveries[0].failed, answered);
        // Both rows show two arrivals: the first dropped, the repeat answered or dropped, and
        // never a third.
        QCOMPARE(server.actions().count("ProgrameAction_selectHot"), 2);
    }

    void nilRequestTakesThePaymentFlag()
    {
        AppDelegateState *app = &AppDelegateState::shared();
        Listener listener;
        app->isContentAliPay = true;
        // A null request is still handed over, and it clears the payment flag at once, so the next
        // request goes out as an ordinary one.
        send(nullptr, &listener, 112);
        QVERIFY(!app->isContentAliPay);
        send(maker.getProgrameAction_selectPromImgs(""), &listener, 101);
        QTRY_COMPARE(listener.deliveries.size(), 1);
        QCOMPARE(listener.deliveries[0].code, 101);
        // A payment answer is a map holding only a key entry, as paymentCallTakesTheFlag shows; an
        // ordinary answer has no such entry.
        QVERIFY(!listener.deliveries[0].answer.toMap().contains("key"));
        QVERIFY(lastRequest()["suffix"].toBool());
    }

    // A builder request goes out when it is asked, not when the event loop next turns: a screen
    // that asks and then builds its views does not hold its requests back until it is done.
    void requestLeavesBeforeTheEventLoopTurns()
    {
        ArrivalServer arrival;
        arrival.start();
        // Blocks until the server thread has stored its port, so base() below reads a real one.
        arrival.listening.acquire();
        AppConfig::instance().setValue("base_url", arrival.base());
        Listener listener;
        send(maker.getProgrameAction_selectHot("", "1"), &listener, 103);
        // This thread waits here without turning its event loop.
        QVERIFY(arrival.arrived.tryAcquire(1, 10000));
        // The request line shows a GET on the action path with its .action suffix.
        QVERIFY2(arrival.firstLine.startsWith("GET /epg/ProgrameAction_selectHot.action?"), arrival.firstLine.constData());
    }

    // A debug line's arguments are built only when its category's debug output is on: a line
    // that describes a whole answer costs nothing in a run that shows no debug lines.
    void debugLinesAreBuiltOnlyWhenShown()
    {
        int built = 0;
        // Counts how many times a log argument is actually built.
        const auto describe = [&built] {
            ++built;
            return QStringLiteral("the answer");
        };
        QLoggingCategory::setFilterRules(QStringLiteral("corvina.service.debug=false"));
        // Both the stream form and the printf form of qCDebug are tried. With the category off,
        // neither evaluates its arguments, so built stays at zero.
        qCDebug(lcService).noquote() << "dict =" << describe();
        qCDebug(lcService, "dict = %s", qPrintable(describe()));
        QCOMPARE(built, 0);
        LogCapture log;
        qCDebug(lcService).noquote() << "dict =" << describe();
        qCDebug(lcService, "dict = %s", qPrintable(describe()));
        QCOMPARE(built, 2);
        // noquote keeps the stream form's text identical to the printf form's: the space the
        // stream inserts matches the one in the format string.
        QCOMPARE(log.lines(), QStringList({"dict = the answer", "dict = the answer"}));
    }

    void debugLinesMaskSecrets_data()
    {
        QTest::addColumn<NetworkRequestPtr>("request");
        QTest::addColumn<QString>("secret");
        QTest::newRow("password") << maker.getUserAction_login("", "13800138000", "s3cret!pw") << "s3cret!pw";
        QTest::newRow("QQ access token") << maker.getUserAction_loginByQQ("", "DEMOQQTOKEN0001") << "DEMOQQTOKEN0001";
        QTest::newRow("Sina Weibo uid") << maker.getUserAction_loginBySina("", "5000000001") << "5000000001";
    }

    void debugLinesMaskSecrets()
    {
        QFETCH(NetworkRequestPtr, request);
        QFETCH(QString, secret);
        LogCapture log;
        Listener listener;
        send(request, &listener, 100);
        QTRY_COMPARE(listener.deliveries.size(), 1);
        const QStringList lines = log.lines();
        // Exactly one line of each of the two URL log formats appears for the request.
        QCOMPARE(lines.filter("urlString --------").size(), 1);
        QCOMPARE(lines.filter("url = = =").size(), 1);
        for (const QString &line : lines)
            QVERIFY2(!line.contains(secret) && !line.contains(QUrl::toPercentEncoding(secret)), qPrintable(line));
    }

    // An answer past the byte limit is a failure.
    void answerOverTheLimitIsAFailure()
    {
        // The limit is static and would carry into later tests, so it is saved and restored below.
        // The same request under the saved limit is answered, which shows the lowered limit alone
        // caused the first failure.
        const qint64 limit = Transfer::maxAnswerBytes;
        Transfer::maxAnswerBytes = 200;
        Listener listener;
        send(maker.getProgrameAction_SelectMovie("", "1"), &listener, 102);
        QTRY_COMPARE(listener.deliveries.size(), 1);
        QVERIFY(listener.deliveries[0].failed);
        QCOMPARE(listener.deliveries[0].failure, QStringLiteral("网络连接失败..."));
        Transfer::maxAnswerBytes = limit;
        send(maker.getProgrameAction_SelectMovie("", "1"), &listener, 102);
        QTRY_COMPARE(listener.deliveries.size(), 2);
        QVERIFY(!listener.deliveries[1].failed);
    }

    // The log shows the address as it went out: values escaped exactly as on the wire.
    void loggedUrlIsTheWireForm()
    {
        LogCapture log;
        Listener listener;
        const NetworkRequestPtr request = maker.updateUserName("", "7", "a&b c");
        send(request, &listener, 100);
        QTRY_COMPARE(listener.deliveries.size(), 1);
        const QStringList lines = log.lines().filter("url = = =");
        QCOMPARE(lines.size(), 1);
        // encodedUrl with the same base gives the exact bytes sent. Its part from "&info=" on must
        // end the logged line.
        const QByteArray wire = request->encodedUrl(server.baseUrl(), false);
        const QByteArray info = wire.mid(wire.indexOf("&info="));
        // Worked example: "a&b c" becomes a%26b%20c, with the ampersand encoded and the blank
        // turned into %20.
        QVERIFY(info.contains("a%26b%20c"));
        QVERIFY2(lines.first().endsWith(QString::fromLatin1(info)), qPrintable(lines.first()));
    }

    void timeOutIsAFailure()
    {
        NetworkHelper::timeOutMs = 300;
        // The fault holds the answer for 3000 ms, ten times the 300 ms time-out.
        QVERIFY(server.injectFault("ProgrameAction_selectHot", "delay", 3000));
        LogCapture log;
        Listener listener;
        send(maker.getProgrameAction_selectHot("", "1"), &listener, 103);
        QTRY_COMPARE_WITH_TIMEOUT(listener.deliveries.size(), 1, 5000);
        QVERIFY(listener.deliveries[0].failed);
        // Nothing is read from the reply the time-out closed.
        QVERIFY2(log.lines().filter("device not open").isEmpty(), qPrintable(log.lines().join('\n')));
    }

    void trickledAnswer_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<int>("silenceMs");
        QTest::addColumn<int>("byteMs");
        QTest::addColumn<bool>("answered");
        // A byte well within the silence time-out each time, but the whole answer far past the
        // deadline.
        QTest::newRow("builder, past the deadline") << "builder" << 400 << 150 << false;
        QTest::newRow("payment, past the deadline") << "payment" << 400 << 150 << false;
        // The form row uses 1000 ms because the form post's time-out is set as silenceMs / 1000
        // whole seconds, and 400 would give zero.
        QTest::newRow("form, past the deadline") << "form" << 1000 << 150 << false;
        // Longer in all than the silence time-out, complete well before the deadline.
        QTest::newRow("builder, complete before the deadline") << "builder" << 1500 << 4 << true;
    }

    // An answer that keeps trickling in ends at its deadline as a time-out ends; a slow one that
    // is complete before it is an answer.
    void trickledAnswer()
    {
        QFETCH(QString, sender);
        QFETCH(int, silenceMs);
        QFETCH(int, byteMs);
        QFETCH(bool, answered);
        const QString action = sender == "payment" ? "PayAction_alipay"
                               : sender == "form"  ? "EpkBatchForApkAction_orderCancelForEvcn"
                                                   : "ProCityAction_listPro";
        // Applies the trickle fault once to this action, with byteMs milliseconds between bytes.
        QVERIFY(server.injectFault(action, "trickle", byteMs, 1));
        NetworkHelper::timeOutMs = silenceMs;
        Listener listener;
        bool posted = false, postFailed = false;
        if (sender == "form") {
            FormPostRequest *post = FormPostRequest::requestWithURL(QUrl(server.baseUrl() + action));
            post->setPostValue("1", "orderId");
            post->setTimeOutSeconds(silenceMs / 1000);
            post->bulidFormBody();
            post->setCompletionBlock([&] { posted = true; });
            post->setFailedBlock([&] { postFailed = true; });
            post->startAsynchronous();
            // The wait bound grows with the silence time: 400 ms gives 4.2 s, and 1000 ms gives 6
            // s.
            QTRY_VERIFY_WITH_TIMEOUT(posted || postFailed, 3 * silenceMs + 3000);
            QCOMPARE(posted, answered);
        } else {
            AppDelegateState::shared().isContentAliPay = sender == "payment";
            send(sender == "payment" ? maker.getAliPayRSATrade("", "1", "1", "") : maker.getCityActionListPro(""), &listener, 100);
            QTRY_COMPARE_WITH_TIMEOUT(listener.deliveries.size(), 1, 3 * silenceMs + 3000);
            QCOMPARE(listener.deliveries[0].failed, answered == false);
            if (answered)
                QCOMPARE(Values::value(listener.deliveries[0].answer, "list").toList().size(), 10);
            else
                QCOMPARE(listener.deliveries[0].failure, QStringLiteral("网络连接失败..."));
        }
        QCOMPARE(server.actions(), QStringList{action});
    }

    void answersComeInTheServersOrder()
    {
        // Holding the first request 600 ms lets the second, sent after it, be answered first.
        QVERIFY(server.injectFault("ProgrameAction_selectHot", "delay", 600));
        Listener listener;
        send(maker.getProgrameAction_selectHot("", "1"), &listener, 103);
        send(maker.getProgrameAction_selectPromImgs(""), &listener, 101);
        QTRY_COMPARE(listener.deliveries.size(), 2);
        // Deliveries follow the order in which answers arrive, not the order in which requests
        // were sent.
        QCOMPARE(listener.deliveries[0].code, 101);
        QCOMPARE(listener.deliveries[1].code, 103);
    }

    void paymentCallTakesTheFlag()
    {
        AppDelegateState *app = &AppDelegateState::shared();
        Listener listener;
        app->isContentAliPay = true;
        // Sending the payment call clears the flag at once, before any answer comes back.
        send(maker.getAliPayRSATrade("", "1", "1", ""), &listener, 112);
        QVERIFY(!app->isContentAliPay);
        // A request sent while the payment call runs is an ordinary one.
        send(maker.getProgrameAction_selectPromImgs(""), &listener, 101);
        QTRY_COMPARE(listener.deliveries.size(), 2);
        for (const Delivery &d : listener.deliveries) {
            const QVariantMap map = d.answer.toMap();
            if (d.code == 112) {
                // The payment answer is a map with only a key entry, whose value is a string; the
                // ordinary answer sent meanwhile has no key.
                QCOMPARE(map.keys(), QStringList{"key"});
                QCOMPARE(map["key"].metaType().id(), QMetaType::QString);
            } else {
                QVERIFY(!map.contains("key"));
            }
        }
        const QJsonArray seen = server.requests();
        QCOMPARE(seen.size(), 2);
        for (const auto &r : seen) {
            const QJsonObject o = r.toObject();
            // Only the payment action went out without the .action suffix.
            QCOMPARE(o["suffix"].toBool(), o["action"].toString() != "PayAction_alipay");
        }
    }

    void failedPaymentCallLeavesNextRequestOrdinary()
    {
        // The drop has no count here, so every payment attempt fails. What is checked is that
        // nothing of the failed payment call carries over to the next request.
        QVERIFY(server.injectFault("PayAction_alipay", "drop"));
        AppDelegateState::shared().isContentAliPay = true;
        Listener listener;
        send(maker.getAliPayRSATrade("", "1", "1", ""), &listener, 112);
        QTRY_COMPARE(listener.deliveries.size(), 1);
        QVERIFY(listener.deliveries[0].failed);
        send(maker.getProgrameAction_selectPromImgs(""), &listener, 101);
        QTRY_COMPARE(listener.deliveries.size(), 2);
        QCOMPARE(listener.deliveries[1].answer.metaType().id(), QMetaType::QVariantMap);
        QVERIFY(lastRequest()["suffix"].toBool());
    }

    void goneListenerHearsNothing()
    {
        QVERIFY(server.injectFault("ProgrameAction_selectPromImgs", "delay", 300, 1));
        auto *gone = new Listener;
        Listener witness;
        send(maker.getProgrameAction_selectPromImgs(""), gone, 101);
        // Waits until the server holds the request before the listener is deleted, so its answer
        // is still due when the listener goes.
        QTRY_COMPARE(server.requests().size(), 1);
        delete gone;
        // The count is reset after the delete, so only deliveries from here on are counted.
        allDeliveries = 0;
        // A request sent after the first is answered after it (the first is held 300 ms longer).
        QVERIFY(server.injectFault("ProgrameAction_selectPromImgs", "delay", 600, 1));
        send(maker.getProgrameAction_selectPromImgs(""), &witness, 102);
        QTRY_COMPARE(witness.deliveries.size(), 1);
        // One delivery in all means that the deleted listener heard nothing and only the witness
        // did.
        QCOMPARE(allDeliveries, 1);
    }

    void perRequestCall_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("contextGone");
        QTest::addColumn<int>("answers");
        QTest::addColumn<int>("failures");
        // An empty fault means none is injected, and the call is answered normally.
        QTest::newRow("answer") << QString() << false << 1 << 0;
        QTest::newRow("failure") << "drop" << false << 0 << 1;
        QTest::newRow("context gone before the answer") << "delay" << true << 0 << 0;
        QTest::newRow("context gone before the failure") << "drop" << true << 0 << 0;
    }

    void perRequestCall()
    {
        QFETCH(QString, fault);
        QFETCH(bool, contextGone);
        QFETCH(int, answers);
        QFETCH(int, failures);
        if (!fault.isEmpty())
            QVERIFY(server.injectFault("ProgrameAction_selectMovie", fault, 300));
        auto *context = new QObject;
        QList<QVariant> heard;
        QStringList failed;
        // The static send takes a context object and two callbacks. Deleting the context before
        // the end must keep both callbacks from running.
        NetworkHelper::send(maker.getProgrameAction_SelectMovie("", "3"), context,
                            [&heard](const QVariant &answer) { heard.append(answer); },
                            [&failed](const QString &text, QNetworkReply *reply) {
                                // The failure callback receives the reply along with the failure
                                // text.
                                QVERIFY(reply);
                                failed.append(text);
                            });
        QVERIFY(heard.isEmpty() && failed.isEmpty());  // never inside the call that sends
        if (contextGone)
            delete context;
        // A request sent after this one is answered after it, whatever came of this one.
        QVERIFY(server.injectFault("ProgrameAction_selectPromImgs", "delay", 600, 1));
        Listener witness;
        // The witness answer is held 600 ms and so ends after the first request's outcome. Once it
        // arrives, any callback of the first request would already have run.
        send(maker.getProgrameAction_selectPromImgs(""), &witness, 101);
        QTRY_COMPARE_WITH_TIMEOUT(witness.deliveries.size(), 1, 5000);
        QCOMPARE(int(heard.size()), answers);
        QCOMPARE(int(failed.size()), failures);
        if (answers)
            QCOMPARE(Values::text(Values::value(heard.first(), "pageBean"), "currentPage"), QStringLiteral("3"));
        if (failures)
            QCOMPARE(failed.first(), QStringLiteral("网络连接失败..."));
        // A context not deleted earlier is deleted here, after its callbacks have had their chance
        // to run.
        if (!contextGone)
            delete context;
    }

    void valuesReachTheServerIntact_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("chinese") << QString::fromUtf8("北京市 朝阳区");
        QTest::newRow("json marks") << QString("say \"hi\" \\ {ok}");
        QTest::newRow("query marks") << QString("a&info=b+c=d#e%20f%");
        // Covers the common escapes and two raw control characters, which must survive escaping
        // and encoding unchanged.
        QTest::newRow("control characters") << QString("line one\nline two\r\n\ttab \x01\x1f\b\f end");
    }

    void valuesReachTheServerIntact()
    {
        QFETCH(QString, value);
        Listener listener;
        send(maker.updateUserName("", "42", value), &listener, 100);
        QTRY_COMPARE(listener.deliveries.size(), 1);
        // The server's log holds info parsed back into an object, so each value must come back
        // exactly as it was sent.
        const QJsonObject info = lastRequest()["info"].toObject();
        QCOMPARE(info["userId"].toString(), QStringLiteral("42"));
        QCOMPARE(info["userName"].toString(), value);
    }

    void decodesByDeclaredCharset_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("text");
        const QString city = QString::fromUtf8("深圳市");
        const QByteArray utf8 = city.toUtf8();
        const QByteArray gbk = QByteArray::fromHex("c9eedbdacad0");   // 深圳市
        const QByteArray latin1 = QByteArray("caf\xe9 cr\xe8me");
        QTest::newRow("utf-8 declared") << utf8 << QByteArray("application/json; charset=utf-8") << city;
        // Matching ignores case, in both the parameter name and the value, and strips the quotes
        // around the value.
        QTest::newRow("quoted, upper case") << utf8 << QByteArray("text/plain; Charset=\"UTF-8\"") << city;
        QTest::newRow("gbk declared") << gbk << QByteArray("application/json; charset=GBK") << city;
        QTest::newRow("latin-1 declared") << latin1 << QByteArray("text/plain; charset=ISO-8859-1") << QString::fromLatin1(latin1);
        // With no charset or an unknown one, the body is read as UTF-8 when it is valid UTF-8, and
        // otherwise as Latin-1.
        QTest::newRow("none declared, UTF-8 bytes") << utf8 << QByteArray("application/json") << city;
        QTest::newRow("no header, UTF-8 bytes") << utf8 << QByteArray() << city;
        QTest::newRow("none declared, Latin-1 bytes") << latin1 << QByteArray("application/json") << QString::fromLatin1(latin1);
        // Worked example: the city's nine UTF-8 bytes cut to four leave one whole character plus a
        // stray byte. That is not valid UTF-8, so the four bytes come back as four Latin-1
        // characters.
        QTest::newRow("none declared, cut-off UTF-8") << utf8.left(4) << QByteArray("application/json") << QString::fromLatin1(utf8.left(4));
        QTest::newRow("unknown declared, UTF-8 bytes") << utf8 << QByteArray("application/json; charset=x-unheard-of") << city;
        QTest::newRow("unknown declared, Latin-1 bytes") << latin1 << QByteArray("text/plain; charset=x-unheard-of") << QString::fromLatin1(latin1);
    }

    void decodesByDeclaredCharset()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, text);
        // decodeAnswer is called directly on bytes and a header value; no server is involved.
        QCOMPARE(NetworkHelper::decodeAnswer(body, contentType), text);
    }

    void formPostIsMultipartInFieldOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("100.jpg");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64, 'x'));
        file.close();

        // owner lives on the stack past the exchange, so as delegate it lets the completion block
        // run.
        QObject owner;
        FormPostRequest *post = FormPostRequest::requestWithURL(QUrl(server.baseUrl() + "OrderAction_getCityIdByName"));
        post->setPostValue(QString::fromUtf8("北京"), "cityName");
        // A field name containing a blank and a value with line breaks and quotes are both sent as
        // they are, in form parts.
        post->setPostValue("{\n  \"user_id\" : \"\"\n}", "in fo");
        post->addFile(path, "upload");
        post->setDelegate(&owner);
        // The body is built after every value and file is added, and before contentType is read or
        // the post starts.
        post->bulidFormBody();
        QVERIFY(post->contentType().startsWith("multipart/form-data; charset=utf-8; boundary="));
        bool done = false;
        post->setCompletionBlock([&] { done = true; });
        post->startAsynchronous();
        QTRY_VERIFY(done);

        const QJsonObject seen = lastRequest();
        QCOMPARE(seen["method"].toString(), "POST");
        // Text fields keep the order of their setPostValue calls; the file part is reported
        // separately.
        QCOMPARE(seen["fieldOrder"].toArray().toVariantList(), (QVariantList{"cityName", "in fo"}));
        QCOMPARE(seen["fields"].toObject()["cityName"].toString(), QString::fromUtf8("北京"));
        const QJsonObject part = seen["files"].toArray().at(0).toObject();
        QCOMPARE(part["name"].toString(), "upload");
        QCOMPARE(part["filename"].toString(), "100.jpg");
        // The part's type must come from the .jpg name, since the file holds only the letter x
        // repeated.
        QCOMPARE(part["contentType"].toString(), "image/jpeg");
        QCOMPARE(part["size"].toInt(), 64);
    }

    void formPostWithoutFileIsStillMultipart()
    {
        FormPostRequest *post = FormPostRequest::requestWithURL(QUrl(server.baseUrl() + "EpkBatchForApkAction_orderCancelForEvcn"));
        post->setPostValue("1", "orderId");
        post->bulidFormBody();
        bool done = false;
        post->setCompletionBlock([&] { done = true; });
        post->startAsynchronous();
        QTRY_VERIFY(done);
        // Even with a single text field and no file, the body is still multipart.
        QVERIFY(lastRequest()["contentType"].toString().startsWith("multipart/form-data"));
    }

    void formPostFailureAndGoneDelegate()
    {
        QVERIFY(server.injectFault("EpkBatchForApkAction_orderCancelForEvcn", "drop", 0, 1));
        bool failed = false;
        FormPostRequest *post = FormPostRequest::requestWithURL(QUrl(server.baseUrl() + "EpkBatchForApkAction_orderCancelForEvcn"));
        post->setPostValue("1", "orderId");
        post->bulidFormBody();
        post->setFailedBlock([&] { failed = true; });
        post->startAsynchronous();
        QTRY_VERIFY(failed);
        // The drop fault is removed so that the second post reaches the server and is answered.
        QVERIFY(server.clearFaults());

        QVERIFY(server.injectFault("EpkBatchForApkAction_orderCancelForEvcn", "delay", 300, 1));
        auto *owner = new QObject;
        bool called = false;
        post = FormPostRequest::requestWithURL(QUrl(server.baseUrl() + "EpkBatchForApkAction_orderCancelForEvcn"));
        post->setPostValue("1", "orderId");
        // The delegate is deleted right after the post starts, so the delayed answer must find no
        // one to call.
        post->setDelegate(owner);
        post->bulidFormBody();
        post->setCompletionBlock([&] { called = true; });
        post->startAsynchronous();
        delete owner;
        QVERIFY(Waits::exchangesEnded());   // the late answer in, were it still awaited
        QVERIFY(!called);
    }
};

// No widgets are built here, so a core application is enough.
QTEST_GUILESS_MAIN(TestTransport)
#include "tst_transport.moc"
