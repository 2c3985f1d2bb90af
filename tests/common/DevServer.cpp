/*
 * Runs a development server as a child process and talks to it over a blocking HTTP control
 * channel. start launches the program named by CORVINA_DEVSERVER on port 0, adds the demo key
 * files and the fixed day unless the caller passes them, then reads the process's standard output
 * until it reports the port it listens on. m_port is the state every other call shares; stop sets
 * it back to 0. control sends one JSON request per call, and the fault, request-log, handling and
 * SMS helpers only read its answers.
 */
#include "common/DevServer.h"

#include "common/FixedNow.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QUrlQuery>

#include <httplib.h>

DevServer::~DevServer() { stop(); }

bool DevServer::start(const QStringList &args)
{
    const QString program = qEnvironmentVariable("CORVINA_DEVSERVER");
    // With no program named there is no server, and start reports failure at once.
    if (program.isEmpty())
        return false;
    m_process.setProgram(program);
    // The payment services' keys are the demo's unless the test names them; a key option
    // followed by "" leaves that key out.
    QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--control")};
    // A key option followed by an empty value is dropped together with that value, e.g.
    // {"--alipay-public-key", ""} adds nothing; because args still contains the option, the demo
    // key below is not added either, so the server runs without that key.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i].endsWith(QLatin1String("-key")) && i + 1 < args.size() && args[i + 1].isEmpty())
            ++i;
        else
            arguments << args[i];
    }
    const QList<QPair<QString, QString>> keys{{QStringLiteral("--alipay-public-key"), QStringLiteral("alipay_public.pem")},
                                              {QStringLiteral("--alipay-private-key"), QStringLiteral("alipay_private.pem")},
                                              {QStringLiteral("--merchant-public-key"), QStringLiteral("merchant_public.pem")}};
    // Each demo key is added only when the caller did not name that option.
    for (const auto &[option, file] : keys)
        if (!args.contains(option))
            arguments << option << demoKey(file);
    if (!args.contains(QStringLiteral("--today")))
        arguments << QStringLiteral("--today") << FixedNow::serverOption();
    m_process.setArguments(arguments);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setReadChannel(QProcess::StandardOutput);
    m_process.start();
    if (!m_process.waitForStarted(10000))
        return false;
    static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)/"));
    // Output is collected across reads so that a listening line split between two reads still
    // matches.
    QByteArray seen;
    QElapsedTimer timer;
    timer.start();
    // Up to 20 s in 200 ms waits; a process that exits before printing the line ends the wait with
    // false.
    while (timer.elapsed() < 20000) {
        if (!m_process.waitForReadyRead(200) && m_process.state() != QProcess::Running)
            return false;
        seen += m_process.readAll();
        const auto match = listening.match(QString::fromUtf8(seen));
        if (match.hasMatch()) {
            m_port = match.captured(1).toUShort();
            // A reported port of 0 counts as failure.
            return m_port != 0;
        }
    }
    return false;
}

void DevServer::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        // The server gets 3 s to end after terminate before it is killed.
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    m_port = 0;
}

QString DevServer::demoKey(const QString &name) { return QStringLiteral(CORVINA_DEMO_KEY_DIR "/") + name; }

QString DevServer::root() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
QString DevServer::baseUrl() const { return root() + QStringLiteral("epg/"); }

QJsonDocument DevServer::control(const QByteArray &method, const QString &path, const QJsonObject &body)
{
    // A blocking client of its own, not the app's event loop: while a test waits for the server,
    // the app stands still, so what the test reads is the state at the moment it asked.
    httplib::Client client("127.0.0.1", m_port);
    // Each time-out is 10 s, so a server that does not answer makes a control call return after
    // about that long.
    client.set_connection_timeout(10);
    client.set_read_timeout(10);
    client.set_write_timeout(10);
    client.set_url_encode(false);  // the path comes encoded
    httplib::Request request;
    request.method = method.toStdString();
    request.path = "/" + path.toStdString();
    if (!body.isEmpty()) {
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
        request.set_header("Content-Type", "application/json");
    }
    const httplib::Result answer = client.send(request);
    // No answer gives an empty document, and a body that is not JSON gives a null one; either way
    // the callers read "ok" as false and requests() as empty.
    if (!answer)
        return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(answer->body));
}

bool DevServer::injectFault(const QString &action, const QString &kind, int ms, int times)
{
    const auto doc = control("POST", QStringLiteral("control/fault"),
                             {{"action", action}, {"kind", kind}, {"ms", ms}, {"times", times}});
    return doc.object().value("ok").toBool();
}

void DevServer::addFaultRows()
{
    // Adds a "fault" column with one row per fault kind the server takes, so a data-driven test
    // runs once for each kind.
    QTest::addColumn<QString>("fault");
    QTest::newRow("HTTP 500") << QStringLiteral("http500");
    QTest::newRow("not JSON") << QStringLiteral("nonjson");
    QTest::newRow("dropped connection") << QStringLiteral("drop");
    QTest::newRow("time-out") << QStringLiteral("delay");
    QTest::newRow("trickled answer") << QStringLiteral("trickle");
}

bool DevServer::clearFaults()
{
    return control("POST", QStringLiteral("control/faults/clear")).object().value("ok").toBool();
}

QJsonArray DevServer::requests()
{
    return control("GET", QStringLiteral("control/requests")).array();
}

QStringList DevServer::actions()
{
    QStringList names;
    for (const auto &request : requests())
        names << request.toObject().value("action").toString();
    return names;
}

QList<QJsonObject> DevServer::requestsOf(const QString &action)
{
    QList<QJsonObject> found;
    for (const auto &request : requests())
        if (request.toObject().value("action").toString() == action)
            found.append(request.toObject());
    return found;
}

QJsonObject DevServer::lastRequestOf(const QString &action)
{
    const QList<QJsonObject> found = requestsOf(action);
    return found.isEmpty() ? QJsonObject() : found.last();
}

bool DevServer::clearRequests()
{
    return control("POST", QStringLiteral("control/requests/clear")).object().value("ok").toBool();
}

int DevServer::handling()
{
    const QJsonValue count = control("GET", QStringLiteral("control/handling")).object().value("handling");
    // A missing or non-numeric count becomes -1, which waitUntilHandled treats as failure instead
    // of waiting out its deadline.
    return count.isDouble() ? count.toInt() : -1;
}

bool DevServer::waitUntilHandled(int timeoutMs)
{
    // Without the event loop, as every call to the server: the server's hold does not need it.
    QDeadlineTimer deadline(timeoutMs);
    // Polls every 10 ms until the server reports no request in hand; a control failure or the
    // deadline ends the loop with false.
    for (;;) {
        const int count = handling();
        if (count == 0)
            return true;
        if (count < 0 || deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
}

QStringList DevServer::smsCodes(const QString &phone)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("phone"), phone);
    // The phone is encoded here because the client sends the path as it is given, with URL
    // encoding turned off.
    const auto doc = control("GET", QStringLiteral("control/sms?") + query.toString(QUrl::FullyEncoded));
    QStringList codes;
    for (const auto &code : doc.object().value("codes").toArray())
        codes << code.toString();
    return codes;
}
