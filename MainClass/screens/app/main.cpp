#include "screens/app/AppDelegate.h"
#include "screens/app/DataDirectory.h"
#include "core/base/AppConfig.h"
#include "Platform/core/CredentialStore.h"
#include "Platform/ui/PhoneLooks.h"

#include <QApplication>
#include <QCommandLineParser>

// Starts the client: sets up the application and its names, reads the base-url, data-dir and
// screen options into AppConfig, and points the app's stores at the data directory. It then
// installs the system credential store and hands control to the AppDelegate before entering the
// event loop. Configuration is loaded before the data directory is used, and both happen before
// the delegate launches.
int main(int argc, char *argv[])
{
    // Web views need shared GL contexts set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvina"));
    QApplication::setOrganizationName(QStringLiteral("corvina"));
    QApplication::setApplicationVersion(QStringLiteral(CORVINA_VERSION));
    PhoneLooks::apply();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Movie-on-demand client"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption baseUrl(QStringLiteral("base-url"), QStringLiteral("The service's address, ending in epg/."), QStringLiteral("URL"));
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("Folder for documents, caches and settings."), QStringLiteral("DIR"));
    const QCommandLineOption screen(QStringLiteral("screen"), QStringLiteral("Screen size in points (320x568 or 320x480)."), QStringLiteral("WxH"));
    parser.addOptions({baseUrl, dataDir, screen});
    // process ends the program itself for --help and --version; an option that is not given reads
    // as an empty string in the map below.
    parser.process(app);

    AppConfig &config = AppConfig::instance();
    config.load({{QStringLiteral("base_url"), parser.value(baseUrl)},
                 {QStringLiteral("data_dir"), parser.value(dataDir)},
                 {QStringLiteral("screen"), parser.value(screen)}});

    // Done before didFinishLaunching so the stores the delegate uses already point under the
    // chosen directory.
    DataDirectory::use(config.dataDir());
    CredentialStore::install(CredentialStore::makeSystem(QStringLiteral("corvina")));

    AppDelegate::getAppDelegate()->didFinishLaunching();
    return app.exec();
}
