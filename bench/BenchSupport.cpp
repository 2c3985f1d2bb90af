#include "BenchSupport.h"

#include "screens/app/DataDirectory.h"
#include "core/base/AppConfig.h"
#include "Platform/core/CredentialStore.h"

#include "common/DevServer.h"

#include <QFile>
#include <QTemporaryDir>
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

void useFreshApp(const QTemporaryDir &dir, const QString &base)
{
    AppConfig &config = AppConfig::instance();
    config.load({{QStringLiteral("data_dir"), dir.path()}, {QStringLiteral("base_url"), base}});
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
