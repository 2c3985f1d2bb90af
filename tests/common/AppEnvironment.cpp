#include "common/AppEnvironment.h"

#include "core/account/AccountModel.h"
#include "screens/account/SmsCountdown.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/DataDirectory.h"
#include "screens/app/RootViewController.h"
#include "core/base/AppConfig.h"
#include "core/cart/ShopCar.h"
#include "core/cart/ShopCarStore.h"
#include "core/base/Clock.h"
#include "core/base/Values.h"
#include "Platform/ui/AlipayClient.h"
#include "Platform/ui/CodeReader.h"
#include "Platform/core/CredentialStore.h"
#include "Platform/ui/ImagePicker.h"
#include "Platform/ui/PhoneLooks.h"
#include "Platform/ui/SystemBrowser.h"
#include "Platform/core/Reachability.h"
#include "Platform/ui/UnionPayClient.h"
#include "Platform/core/UserDefaults.h"
#include "common/FixedNow.h"
#include "common/Waits.h"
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
    // The screens as the app shows them.
    PhoneLooks::apply();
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

bool AppEnvironment::settle(int timeoutMs)
{
    // The server logs a request as it receives it: once the exchange ended, it is in the log.
    return Waits::exchangesEnded(nullptr, timeoutMs);
}

void AppEnvironment::reset()
{
    // What the previous test started ends first, so that none of it comes into the server's log
    // or its data after they were emptied for this one.
    // One still open after a while (held by a delay) reached the server long ago; it is cancelled.
    if (server.port() != 0)
        server.clearFaults();
    if (!settle(3000))
        for (QNetworkReply *reply : Waits::openExchanges(QCoreApplication::instance()))
            reply->abort();
    // The server too is done with what it received: a request it held and handles later would
    // change its data under this test (a card bound after the test that asked for it ended).
    if (server.port() != 0 && !server.waitUntilHandled())
        QTest::qFail("the server still handles a request of an earlier test", __FILE__, __LINE__);
    // Whoever the previous test logged in is gone, and the cart lets go of its file.
    AccountModel::logOutFromSettings();
    ShopCar::shared().reset();
    UserDefaults::standardUserDefaults().clear();
    QFile::remove(ShopCarStore::databasePath());
    CredentialStore::install(CredentialStore::makeInMemory());
    CredentialStore::readTimeOutMs = 3000;
    Reachability::setForcedStatus(Reachability::ReachableViaWiFi);
    Clock::setNow([] { return FixedNow::moment(); });
    AlipayClient::clearScript();
    UnionPayClient::clearScript();
    CodeReader::clearScriptedPicture();
    ImagePicker::clearScript();
    // No browser is ever started by a test: the system's browser is replaced by one that opens nothing.
    SystemBrowser::setOpener([](const QUrl &) { return true; });
    SmsCountdown::lockMs = SmsCountdown::kSeconds * 1000;
    SmsCountdown::tickMs = 1000;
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
    if (server.port() != 0)
        server.clearRequests();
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
    // It waits for the app's own request, which only the app's event loop sends and answers, so it
    // runs that loop (unlike the server's control calls); a test reads its baselines before it.
    // The context's end drops an answer that comes after the wait.
    QObject context;
    NetworkHelper::send(request, &context, [&](const QVariant &a) { answer = a; done = true; },
                        [&](const QString &, QNetworkReply *) { done = true; });
    [&] { QTRY_VERIFY_WITH_TIMEOUT(done, timeoutMs); }();
    return answer;
}

namespace {
QVariant demoLogin(AppEnvironment &env)
{
    return env.ask(RequestMaker::sharedInstance().getUserAction_login(QStringLiteral("wifi"), AppEnvironment::kDemoPhone,
                                                                      AppEnvironment::kDemoPassword));
}
QString userIdOf(const QVariant &login)
{
    return Values::describe(Values::value(Values::value(login, QStringLiteral("user")), QStringLiteral("userId")));
}
} // namespace

QStringList AppEnvironment::demoCardNumbers()
{
    QStringList numbers;
    for (const SmartCardModel &card : SmartCardModel::listFromVariant(Values::value(demoLogin(*this), QStringLiteral("cards"))))
        numbers << card.smartCardID;
    return numbers;
}

void AppEnvironment::bindDemoCards(int count)
{
    const QString userId = userIdOf(demoLogin(*this));
    for (int i = 0; i < count; ++i) {
        const QVariant answer = ask(RequestMaker::sharedInstance().getSmartCardAction_addSmartCard(
            QStringLiteral("wifi"), QStringLiteral("11112222333344%1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("1"),
            QStringLiteral("卡%1").arg(i), userId));
        QVERIFY(Values::errCodeIsZero(answer));
    }
}

void AppEnvironment::restoreDemoCards()
{
    const QString second = QStringLiteral("8757003012340002");
    const QVariant login = demoLogin(*this);
    const QList<SmartCardModel> cards = SmartCardModel::listFromVariant(Values::value(login, QStringLiteral("cards")));
    const RequestMaker &maker = RequestMaker::sharedInstance();
    for (const SmartCardModel &card : cards) {
        if (card.id != QStringLiteral("1") && card.id != QStringLiteral("2") && card.smartCardID != second)
            ask(maker.getSmartCardAction_deleteSmartCard(QStringLiteral("wifi"), card.id));
    }
    ask(maker.getSmartCardAction_updateSmartCard(QStringLiteral("wifi"), QStringLiteral("1"), QStringLiteral("客厅")));
    if (SmartCardModel::listFromVariant(Values::value(demoLogin(*this), QStringLiteral("cards"))).size() < 2)
        ask(maker.getSmartCardAction_addSmartCard(QStringLiteral("wifi"), second, QStringLiteral("101"), QStringLiteral("卧室"), userIdOf(login)));
    server.clearRequests();
}

QSharedPointer<CommandModel> AppEnvironment::showingOfMovie1(int day)
{
    const RequestMaker &maker = RequestMaker::sharedInstance();
    const QString date = FixedNow::day(day);
    const QString time = Values::value(ask(maker.getCastDetailAction_getCastNums("wifi", date, "1", "1")), "castNums").toStringList().value(0);
    const QVariant detail = ask(maker.getCastDetailAction_getChannelAndCastTime("wifi", date, "1", "1", time));
    auto item = QSharedPointer<CommandModel>::create();
    item->command1 = QStringLiteral("1");
    item->command2 = date;
    item->command3 = time;
    item->command4 = QStringLiteral("1");
    item->command5 = Values::text(detail, "price");
    item->command8 = Values::text(detail, "channel");
    item->command9 = QStringLiteral("星河之歌");
    item->command10 = Values::text(detail, "castdetailId");
    item->command11 = QStringLiteral("1");
    item->imageUrl = QUrl(server.root() + QStringLiteral("pics/poster_1.png"));
    item->hotImgTag = QStringLiteral("1");
    item->userName = kDemoCartKey;
    return item;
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
