/*
 * Builds one flat table from setting name to text, in layers where each later layer overwrites the
 * earlier: the bundled ini, the data directory's ini, environment variables, then command-line
 * values. The accessors read that table and supply fallbacks.
 */
#include "core/base/AppConfig.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

AppConfig &AppConfig::instance()
{
    static AppConfig config;
    return config;
}

QString AppConfig::environmentName(const QString &name)
{
    return QStringLiteral("CORVINA_") + name.toUpper();
}

void AppConfig::readIni(const QString &path)
{
    if (!QFile::exists(path))
        return;
    QSettings ini(path, QSettings::IniFormat);
    for (const QString &key : ini.allKeys()) {
        // Only the part after the last "/" is kept, so a name repeated in two sections ends with
        // whichever value allKeys lists later.
        const QString name = key.section(u'/', -1);
        m_values.insert(name, ini.value(key).toString());
    }
}

void AppConfig::load(const QHash<QString, QString> &commandLine)
{
    m_values.clear();
    readIni(QStringLiteral(":/config.ini"));

    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The data directory decides where the user config file is, so settle it first.
    QString dir = commandLine.value(QStringLiteral("data_dir"));
    // The data directory is chosen from the command line, then the environment, then the platform
    // location; an ini's own data_dir is not consulted here.
    if (dir.isEmpty())
        dir = env.value(environmentName(QStringLiteral("data_dir")));
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    readIni(QDir(dir).filePath(QStringLiteral("config.ini")));

    // The environment overrides only names some ini already defined, plus base_url and screen
    // below; for example, CORVINA_SCREEN=375x667 applies even when no ini has "screen".
    const QStringList names = m_values.keys();
    for (const QString &name : names) {
        const QString fromEnv = env.value(environmentName(name));
        if (!fromEnv.isEmpty())
            m_values.insert(name, fromEnv);
    }
    for (const QString &extra : {QStringLiteral("base_url"), QStringLiteral("screen")}) {
        const QString fromEnv = env.value(environmentName(extra));
        if (!fromEnv.isEmpty())
            m_values.insert(extra, fromEnv);
    }
    for (auto it = commandLine.constBegin(); it != commandLine.constEnd(); ++it) {
        // An empty option is skipped, so it cannot blank a value from an earlier layer.
        if (!it.value().isEmpty())
            m_values.insert(it.key(), it.value());
    }
    // Always overwrites data_dir with the directory actually chosen above, made absolute.
    m_values.insert(QStringLiteral("data_dir"), QDir(dir).absolutePath());
}

QString AppConfig::value(const QString &name, const QString &fallback) const
{
    return m_values.value(name, fallback);
}

void AppConfig::setValue(const QString &name, const QString &value)
{
    m_values.insert(name, value);
}

QString AppConfig::baseUrl() const
{
    QString url = value(QStringLiteral("base_url"), QStringLiteral("http://127.0.0.1:8080/epg/"));
    if (!url.endsWith(u'/'))
        url += u'/';
    return url;
}

QString AppConfig::dataDir() const
{
    const QString dir = value(QStringLiteral("data_dir"));
    return dir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : dir;
}

QSize AppConfig::screenSize() const
{
    // "375x667" gives 375 by 667; "375x", "0x5", "-1x2" or "abc" fall through to 320 by 568.
    const QStringList parts = value(QStringLiteral("screen"), QStringLiteral("320x568")).split(u'x');
    if (parts.size() == 2) {
        bool okW = false, okH = false;
        const int w = parts[0].toInt(&okW), h = parts[1].toInt(&okH);
        if (okW && okH && w > 0 && h > 0)
            return {w, h};
    }
    return {320, 568};
}

QString AppConfig::reachabilityHost() const
{
    const QString host = value(QStringLiteral("reachability_host"));
    return host.isEmpty() ? QUrl(baseUrl()).host() : host;
}
