#pragma once
// Settings of the application: bundled defaults (":/config.ini"), then the user config file
// (<data dir>/config.ini), the environment (CORVINA_<NAME>) and the command line, each overriding
// the one before. Keys are plain names, unique across the file's sections.
#include <QHash>
#include <QSize>
#include <QString>
#include <QStringList>

class AppConfig
{
public:
    static AppConfig &instance();

    // Reads every layer. commandLine holds the values given as options, by key name.
    void load(const QHash<QString, QString> &commandLine = {});

    QString value(const QString &name, const QString &fallback = {}) const;
    void setValue(const QString &name, const QString &value);  // later layers and tests

    QString baseUrl() const;       // always ends in "/"
    QString dataDir() const;
    QSize screenSize() const;      // logical points, default 320 x 568
    QString reachabilityHost() const;

    static QString environmentName(const QString &name);  // "base_url" -> "CORVINA_BASE_URL"

private:
    QHash<QString, QString> m_values;
    void readIni(const QString &path);
};
