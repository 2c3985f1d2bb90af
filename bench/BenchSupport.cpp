#include "BenchSupport.h"

#include "screens/app/DataDirectory.h"
#include "core/base/AppConfig.h"
#include "Platform/core/CredentialStore.h"

#include "common/DevServer.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace BenchSupport {

QString startServer(DevServer &server, const QStringList &args)
{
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
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false"));
    return env;
}

ChildRun::ChildRun()
{
    m_process.setProcessEnvironment(childEnvironment());
}

ChildRun::~ChildRun()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool ChildRun::start(QStringList args)
{
    if (!m_data.isValid())
        return false;
    args.append(m_data.path());
    m_process.start(QCoreApplication::applicationFilePath(), args);
    return m_process.waitForStarted(10000);
}

QString childDataDir(int argc, char **argv)
{
    return QString::fromLocal8Bit(argv[argc - 1]);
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
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

} // namespace BenchSupport
