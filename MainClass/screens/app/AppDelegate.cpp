/*
 * Sets up the single AppDelegate. The constructor makes it the shared instance and installs the
 * settings reader and the URL handler that the host services call. didFinishLaunching builds the
 * fixed-size window, loads the defaults, configures the share, login and cloud services, starts
 * the splash-list post, builds the RootViewController shell and starts watching the host's
 * reachability. The splash answer fills loddingImages, loddingTimes and loddingUrls side by side,
 * and loddingListFinished is emitted on failure as well. Returning URLs go to UnionPay first, then
 * to QQ login, Alipay or the share service.
 */
#include "screens/app/AppDelegate.h"

#include "core/base/Logging.h"
#include "core/base/NotificationNames.h"
#include "core/account/AccountModel.h"
#include "screens/app/RootViewController.h"
#include "core/base/AppConfig.h"
#include "core/base/Values.h"
#include "core/cities/CityStore.h"
#include "Platform/ui/AlipayClient.h"
#include "Platform/core/ApplicationOwned.h"
#include "Platform/core/CloudBackend.h"
#include "Platform/core/HostApplication.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/core/QQLogin.h"
#include "Platform/core/Reachability.h"
#include "Platform/core/ShareService.h"
#include "Platform/ui/SocialLoginDialogs.h"
#include "Platform/ui/ShareSheet.h"
#include "Platform/ui/UnionPayClient.h"
#include "Platform/core/UserDefaults.h"
#include "Platform/ui/PhoneLooks.h"
#include "service/FormPostRequest.h"
#include "ui/widgets/Painted.h"
#include "ui/widgets/WidgetImages.h"

#include <QDebug>

#include <algorithm>

AppDelegate::AppDelegate()
{
    becomeShared();
    // The stand-ins of outside services read the settings and return to the app through here.
    HostApplication::installSettings([](const QString &name) {
        const AppConfig &config = AppConfig::instance();
        // The name "base_url" is answered by baseUrl(); every other name gets the raw config
        // value.
        return name == QLatin1String("base_url") ? config.baseUrl() : config.value(name);
    });
    // The QPointer capture means the handler returns false once the delegate has been destroyed.
    HostApplication::installURLHandler([self = QPointer<AppDelegate>(this)](const QUrl &url, const QString &source) {
        return self && self->openURL(url, source);
    });
}

AppDelegate *AppDelegate::getAppDelegate()
{
    // The delegate is created on the first call; every later call returns that same instance.
    return &applicationOwned<AppDelegate>([] { return new AppDelegate; });
}

void AppDelegate::initDefault()
{
    // The lists and flags are reset before the stored city is read.
    arrayWithCity.clear();
    arrayOrders.clear();
    loddingImages.clear();
    loddingTimes.clear();
    loddingUrls.clear();
    isUserLogin = false;
    isBuyPayOk = false;

    const UserDefaults &defaults = UserDefaults::standardUserDefaults();
    const QString city = defaults.stringForKey(QStringLiteral("currentCity"));
    const QString cityId = defaults.stringForKey(QStringLiteral("currentCityId"));
    qCDebug(lcApp).noquote() << QStringLiteral("localCity%1 localCityId %2").arg(city, cityId);
    // A name is a chosen city only together with its id; alone it counts as no city chosen.
    if (!city.isEmpty() && CityStore::isCityId(cityId)) {
        currCity = city;
        currCityID = cityId;
    } else {
        currCity = QStringLiteral("请选择");
        currCityID = QStringLiteral("1");
    }
}

bool AppDelegate::didFinishLaunching()
{
    const AppConfig &config = AppConfig::instance();

    // The fonts and the large placeholders the first screens show are read on workers meanwhile.
    PhoneLooks::prepareFonts();
    WidgetImages::preload({QStringLiteral("640900.png"), QStringLiteral("640300.png"), QStringLiteral("300300.png")});

    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("window"));
    root->setFixedSize(config.screenSize());
    Painted::fill(root, Qt::white);
    root->setWindowTitle(QStringLiteral("Corvina"));
    window = root;

    // initDefault runs before the login restore and before the shell is built, so the first
    // screens already see the city.
    initDefault();
    // The stored password comes from the credential store in the background; the home tab's
    // automatic login waits for it.
    AccountModel::restoreStoredLogin();

    ShareService &share = ShareService::shared();
    share.registerApp(config.value(QStringLiteral("share_app_key")));
    share.connectSinaWeibo(config.value(QStringLiteral("sina_app_key")), config.value(QStringLiteral("sina_app_secret")),
                           config.value(QStringLiteral("sina_redirect_uri")));
    share.connectQZone(config.value(QStringLiteral("qq_app_id")), config.value(QStringLiteral("qq_app_key")));
    share.connectQQ(config.value(QStringLiteral("qq_app_id")));
    share.connectWeChat(config.value(QStringLiteral("wechat_app_id")), config.value(QStringLiteral("wechat_app_secret")));
    ShareSheet::install();
    QQLogin::shared().setAppId(config.value(QStringLiteral("qq_app_id")));
    // Only "false", "0" or "no" (case and surrounding spaces ignored) count as not installed. Any
    // other value, including an empty one, counts as installed.
    const QString qqInstalled = config.value(QStringLiteral("qq_installed")).trimmed().toLower();
    QQLogin::shared().setQQInstalled(qqInstalled != QLatin1String("false") && qqInstalled != QLatin1String("0")
                                     && qqInstalled != QLatin1String("no"));
    SocialLoginDialogs::install();

    CloudBackend::setApplicationId(config.value(QStringLiteral("cloud_app_id")), config.value(QStringLiteral("cloud_client_key")));

    // The post starts before the shell exists, so its answer may arrive at any time after this
    // point.
    requestLoddingList();

    auto *shell = new RootViewController(root);
    shell->setGeometry(root->rect());
    shell->loadViewIfNeeded();
    m_root = shell;

    NotificationCenter::defaultCenter().addObserver(
        this, NotificationNames::kReachabilityChanged,
        [this](const Notification &n) { reachabilityChanged(n.object.value<QObject *>()); });
    // The watched host is the service's own unless a setting names another (then its web port).
    const QUrl service(config.baseUrl());
    const bool ownHost = config.value(QStringLiteral("reachability_host")).isEmpty();
    m_hostReach = Reachability::reachabilityWithHostName(config.reachabilityHost(),
                                                         quint16(ownHost ? service.port(80) : 80), this);
    m_hostReach->startNotifier();
    // The first status is read at once; later changes arrive through kReachabilityChanged.
    remoteHoseStatus = m_hostReach->currentReachabilityStatus();

    root->show();
    return true;
}

RootViewController *AppDelegate::rootViewController() const
{
    return qobject_cast<RootViewController *>(m_root.data());
}

void AppDelegate::requestLoddingList()
{
    // Clearing the flag lets screens that read it know the list is being fetched again.
    loddingListDone = false;
    FormPostRequest *post = FormPostRequest::requestWithURL(QUrl(AppConfig::instance().baseUrl() + QStringLiteral("LoadingPicAction_listOnlinePic")));
    // The field name carries a blank; the value is a pretty-printed JSON object.
    post->setPostValue(QStringLiteral("{\n  \"user_id\" : \"\"\n}"), QStringLiteral("in fo"));
    post->setDelegate(this);
    post->setTimeOutSeconds(loddingTimeOutSeconds);
    post->bulidFormBody();
    qCDebug(lcApp).noquote() << "formdata" << post->url().toString();
    post->setCompletionBlock([this, post] {
        takeLoddingAnswer(Values::fromJson(post->responseString().toUtf8()));
    });
    // A failure marks islodding as "1", the same as an empty list, and still ends the wait.
    post->setFailedBlock([this] {
        UserDefaults::standardUserDefaults().setObject(QStringLiteral("1"), QStringLiteral("islodding"));
        loddingListDone = true;
        emit loddingListFinished();
    });
    post->startAsynchronous();
}

void AppDelegate::takeLoddingAnswer(const QVariant &answer)
{
    qCDebug(lcApp).noquote() << "dicttest" << Values::describe(answer);
    const int num = Values::intValue(Values::value(answer, QStringLiteral("num")));
    // If num is non-zero but errCode is too, the lists stay empty and islodding is left untouched.
    if (num == 0) {
        UserDefaults::standardUserDefaults().setObject(QStringLiteral("1"), QStringLiteral("islodding"));
    } else if (Values::intValue(Values::value(answer, QStringLiteral("errCode"))) == 0) {
        const QVariant list = Values::value(answer, QStringLiteral("pictures"));
        const QVariantList pictures = Values::isList(list) ? list.toList() : QVariantList();
        // Read only the pictures that are there, whatever "num" claims, and no more than are shown.
        const qsizetype shown = std::min<qsizetype>({qsizetype(num), pictures.size(), qsizetype(kMaxSplashPages)});
        for (qsizetype i = 0; i < shown; ++i) {
            const QVariant &picture = pictures.at(i);
            loddingImages.append(Values::text(picture, QStringLiteral("picPath")));
            // Whole seconds, 3 when there is no positive time, at most the longest time a page stays.
            const qint64 seconds = Values::integerValue(Values::value(picture, QStringLiteral("picDisplayTime")));
            // For example, 25 becomes "10", 5 stays "5", and 0 or a missing time becomes "3".
            loddingTimes.append(seconds > 0 ? QString::number(std::min<qint64>(seconds, kMaxSplashSeconds)) : QStringLiteral("3"));
            loddingUrls.append(Values::text(picture, QStringLiteral("picUrl")));
        }
    }
    loddingListDone = true;
    // Emitted on every answer, so anything waiting on the list always gets released.
    emit loddingListFinished();
}

bool AppDelegate::openURL(const QUrl &url, const QString &sourceApplication, const QVariant &annotation)
{
    // The result goes with the transaction number it is for: it belongs to that payment alone.
    UnionPayClient::shared().handlePaymentResult(url, [this](const QString &code, const QVariantMap &data) {
        const QString tn = data.value(QStringLiteral("tn")).toString();
        if (code == QLatin1String("success") && !data.isEmpty()) {
            if (lisenUPPayResult)
                lisenUPPayResult(QStringLiteral("success"), tn);
        } else if (code == QLatin1String("fail") || code == QLatin1String("cancel")) {
            if (lisenUPPayResult)
                lisenUPPayResult(code, tn);
        }
    });
    // While a QQ login is in progress the URL goes only to QQ login; Alipay and the share service
    // never see it.
    if (isQQLogin)
        return QQLogin::shared().handleOpenURL(url);
    // The Alipay result is only logged. The return value still comes from the share service.
    if (url.host() == QLatin1String("safepay")) {
        AlipayClient::shared().processOrderWithPaymentResult(url, [](const QVariantMap &result) {
            qCDebug(lcApp).noquote() << "result =" << Values::describe(result);
        });
    }
    return ShareService::shared().handleOpenURL(url, sourceApplication, annotation);
}

bool AppDelegate::handleOpenURL(const QUrl &url)
{
    if (isQQLogin) {
        const bool taken = QQLogin::shared().handleOpenURL(url);
        qCDebug(lcApp) << "bol" << int(taken);
        return taken;
    }
    return ShareService::shared().handleOpenURL(url);
}

void AppDelegate::reachabilityChanged(QObject *monitor)
{
    // A monitor that is not a Reachability leaves the stored status unchanged.
    if (auto *reach = qobject_cast<Reachability *>(monitor))
        remoteHoseStatus = reach->currentReachabilityStatus();
}

void AppDelegate::upDateIsBuy()
{
    NotificationCenter::defaultCenter().postNotification(NotificationNames::kSendIsBuyOk);
}
