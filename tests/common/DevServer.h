#pragma once
// A real stand-in server process for tests: own port, own in-memory database.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

class DevServer
{
public:
    DevServer() = default;
    ~DevServer();
    DevServer(const DevServer &) = delete;
    DevServer &operator=(const DevServer &) = delete;

    // Starts the server with its control routes (with "--demo" unless told otherwise, with the
    // demo's payment keys unless args name a key option ("--alipay-public-key" "" leaves that key
    // out), and with the tests' fixed now unless the arguments give a "--today"); false when it
    // did not come up.
    bool start(const QStringList &args = {QStringLiteral("--demo")});
    // The path of one of the demo's key files (made by the build), e.g. "alipay_private.pem".
    static QString demoKey(const QString &name);
    void stop();

    quint16 port() const { return m_port; }
    QString root() const;     // "http://127.0.0.1:PORT/"
    QString baseUrl() const;  // "http://127.0.0.1:PORT/epg/"

    // Control endpoint. kind: "delay", "trickle" (the answer's body a byte every ms), "http500",
    // "nonjson", "drop". times < 0: until cleared.
    // addFaultRows: in a _data() function, the column "fault" with a row for each kind.
    static void addFaultRows();
    bool injectFault(const QString &action, const QString &kind, int ms = 0, int times = -1);
    bool clearFaults();
    QJsonArray requests();                 // what the server received, oldest first
    QStringList actions();                 // the action of each of them, oldest first
    QList<QJsonObject> requestsOf(const QString &action);   // those of one action, oldest first
    QJsonObject lastRequestOf(const QString &action);       // the last of one action, or {}
    bool clearRequests();
    QStringList smsCodes(const QString &phone);
    // How many requests the server is handling now (one held by a delay fault counts until its
    // hold is over and it was handled); -1 when it did not say.
    int handling();
    // Blocks until the server handles no request: what it received has been handled, and its data
    // stand still. False when some were still being handled after timeoutMs.
    bool waitUntilHandled(int timeoutMs = 30000);

    // A request to the server that blocks without running the event loop: the app does not move on
    // while a test waits for it. The answer as JSON, null when none came.
    QJsonDocument control(const QByteArray &method, const QString &path, const QJsonObject &body = {});

private:
    QProcess m_process;
    quint16 m_port = 0;
};
