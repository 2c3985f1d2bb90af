#pragma once
// The application's delegate: start-up, the routing of returning URLs, and the one holder of the
// state the screens share.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QWidget>
#include <functional>

class CityListModel;
class CommandModel;
class Reachability;
class RootViewController;

class AppDelegate : public QObject
{
    Q_OBJECT
public:
    static AppDelegate *getAppDelegate();

    void initDefault();
    bool didFinishLaunching();

    // Returning URLs: the four-argument and the one-argument callbacks.
    bool openURL(const QUrl &url, const QString &sourceApplication = {}, const QVariant &annotation = {});
    bool handleOpenURL(const QUrl &url);

    void reachabilityChanged(QObject *monitor);
    void upDateIsBuy();

    // Starts the splash-list post; its answer fills the lodding lists.
    void requestLoddingList();
    // Reads a splash-list answer (also used by tests).
    void takeLoddingAnswer(const QVariant &answer);

    // Shared state.
    QPointer<QWidget> window;
    QVariantMap userModel;               // the account record; empty when nobody logged in
    bool isUserLogin = false;
    QString currCity;
    QString currCityID;
    QList<QSharedPointer<CityListModel>> arrayWithCity;
    QList<QSharedPointer<CommandModel>> arrayShopCar;
    QList<QSharedPointer<CommandModel>> arrayShopCarSelect;
    QVariantList arrayOrders;
    bool isContentAliPay = false;        // the next builder request is a payment call
    bool isBuyPayOk = false;
    bool isOrderBuy = false;
    std::function<void(const QString &)> lisenUPPayResult;
    QString currCardName;
    QString CardCityID;
    bool isQQLogin = false;
    bool isSinaBind = false;
    QString openLoginID;
    bool isBackDescView = false;
    bool isUploadPic = false;
    quint32 remoteHoseStatus = 0;        // 0 none, 1 mobile data, 2 Wi-Fi
    QStringList loddingImages;
    QStringList loddingTimes;
    QStringList loddingUrls;

    // Whether this launch's splash-list post has ended (answered or failed).
    bool loddingListDone = false;

    Reachability *hostReach() const { return m_hostReach; }
    RootViewController *rootViewController() const;

signals:
    void loddingListFinished();

private:
    AppDelegate() = default;
    Reachability *m_hostReach = nullptr;
    QPointer<QWidget> m_root;
};
