#include "common/AppEnvironment.h"

#include "account/AccountModel.h"
#include "app/AppDelegate.h"
#include "app/DataDirectory.h"
#include "app/RootViewController.h"
#include "base/AppConfig.h"
#include "base/ShopCarStore.h"
#include "base/Clock.h"
#include "common/FixedNow.h"
#include "platform/AlipayClient.h"
#include "platform/CredentialStore.h"
#include "platform/Reachability.h"
#include "platform/UnionPayClient.h"
#include "platform/UserDefaults.h"
#include "service/NetworkHelper.h"
#include "service/NetworkQueueShared.h"
#include "service/RequestMaker.h"

#include <QFile>
#include <QNetworkReply>
#include <QTest>

#include <algorithm>

bool AppEnvironment::start(bool withServer)
{
    if (!m_dir.isValid())
        return false;
    AppConfig &config = AppConfig::instance();
    config.load({{QStringLiteral("data_dir"), m_dir.path()}});
    DataDirectory::use(config.dataDir());
    QObject::connect(NetworkQueueShared::accessManager(), &QNetworkAccessManager::finished, &m_watch,
                     [this](QNetworkReply *reply) { m_ended << reply->url().toString(); });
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
    QFile::remove(ShopCarStore::databasePath());
    CredentialStore::install(CredentialStore::makeInMemory());
    CredentialStore::readTimeOutMs = 3000;
    Reachability::setForcedStatus(Reachability::ReachableViaWiFi);
    Clock::setNow([] { return FixedNow::moment(); });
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
    m_ended.clear();
}

int AppEnvironment::endedExchanges(const QString &action) const
{
    return int(std::count_if(m_ended.cbegin(), m_ended.cend(), [&](const QString &url) { return url.contains(action); }));
}

QVariant AppEnvironment::ask(NetworkRequestPtr request, bool paymentCall, int timeoutMs)
{
    if (paymentCall)
        AppDelegate::getAppDelegate()->isContentAliPay = true;
    QVariant answer;
    bool done = false;
    // Its end drops an answer that comes after the wait.
    QObject context;
    NetworkHelper::send(request, &context, [&](const QVariant &a) { answer = a; done = true; },
                        [&](const QString &, QNetworkReply *) { done = true; });
    [&] { QTRY_VERIFY_WITH_TIMEOUT(done, timeoutMs); }();
    return answer;
}

bool AppEnvironment::logIn()
{
    const QVariant answer = ask(RequestMaker::sharedInstance().getUserAction_login(QStringLiteral("wifi"), kDemoPhone, kDemoPassword));
    const AccountModel::Outcome outcome =
        AccountModel::takeLoginAnswer(AccountModel::LoginAnswer::PhoneLogin, answer, kDemoPhone, kDemoPassword);
    server.clearRequests();
    return outcome == AccountModel::Outcome::Success && AppDelegate::getAppDelegate()->isUserLogin;
}

void AppEnvironment::laterLaunch()
{
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    defaults.setBool(true, QStringLiteral("isStart"));
    defaults.setObject(QStringLiteral("1"), QStringLiteral("islodding"));
}

RootViewController *AppEnvironment::launchShell(QWidget *window)
{
    auto *root = new RootViewController(window);
    root->setGeometry(window->rect());
    root->loadViewIfNeeded();
    window->show();
    return root;
}

void AppEnvironment::locateAt(const QString &coordinate)
{
    AppConfig &config = AppConfig::instance();
    config.setValue(QStringLiteral("location_services"), QStringLiteral("on"));
    config.setValue(QStringLiteral("location_coordinate"), coordinate);
}
