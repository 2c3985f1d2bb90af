#include "common/AppEnvironment.h"

#include "app/AppDelegate.h"
#include "app/DataDirectory.h"
#include "base/AppConfig.h"
#include "base/Clock.h"
#include "platform/AlipayClient.h"
#include "platform/CredentialStore.h"
#include "platform/Reachability.h"
#include "platform/UnionPayClient.h"
#include "platform/UserDefaults.h"

bool AppEnvironment::start(bool withServer)
{
    if (!m_dir.isValid())
        return false;
    AppConfig &config = AppConfig::instance();
    config.load({{QStringLiteral("data_dir"), m_dir.path()}});
    DataDirectory::use(config.dataDir());
    if (withServer) {
        if (!server.start())
            return false;
        config.setValue(QStringLiteral("base_url"), server.baseUrl());
    }
    reset();
    return true;
}

void AppEnvironment::reset()
{
    UserDefaults::standardUserDefaults().clear();
    CredentialStore::install(CredentialStore::makeInMemory());
    CredentialStore::readTimeOutMs = 3000;
    Reachability::setForcedStatus(Reachability::ReachableViaWiFi);
    Clock::reset();
    AlipayClient::clearScript();
    UnionPayClient::clearScript();
    // No position unless a test gives one: the machine's own positioning plays no part.
    AppConfig &config = AppConfig::instance();
    config.setValue(QStringLiteral("location_services"), QStringLiteral("off"));
    config.setValue(QStringLiteral("location_coordinate"), QString());
    config.setValue(QStringLiteral("location_nmea_log"), QString());
    config.setValue(QStringLiteral("geocoder_url"), QString());
    AppDelegate *app = AppDelegate::getAppDelegate();
    app->resetSharedState();
    app->initDefault();
    app->remoteHoseStatus = Reachability::ReachableViaWiFi;
    if (server.port() != 0) {
        server.clearFaults();
        server.clearRequests();
    }
}
