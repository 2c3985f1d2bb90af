#pragma once
// The state the screens share, held by the application's delegate: the account record, the login
// flags, the current city, the province list, the orders in progress, the flags of the payment
// road and the splash list. The cart's rows and ticks are the cart's own (core/cart/ShopCar.h).
//
// It has no widgets, so the account rules and the service read it too. AppDelegate
// (screens/app/AppDelegate.h) is this state plus the window and the start-up; once it exists,
// shared() is the delegate itself, so AppDelegate::getAppDelegate()->userModel and
// AppDelegateState::shared().userModel are the same field. Before that (and in tests that make
// no delegate) shared() is a state of its own, which the delegate takes over when it is made.
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

class CityListModel;
class CommandModel;

class AppDelegateState
{
public:
    static AppDelegateState &shared();

    // Every field back to its first value (tests do this between cases).
    void resetSharedState();

    QVariantMap userModel;               // the account record; empty when nobody logged in
    bool isUserLogin = false;
    QString currCity;
    QString currCityID;
    QList<QSharedPointer<CityListModel>> arrayWithCity;
    QList<QSharedPointer<CommandModel>> arrayOrders;   // the items of the order being paid
    bool isContentAliPay = false;        // the next builder request is a payment call
    bool isBuyPayOk = false;
    bool isOrderBuy = false;
    // The UnionPay result code and the transaction number it is for.
    std::function<void(const QString &code, const QString &tn)> lisenUPPayResult;
    QString currCardName;
    QString CardCityID;                  // the chooser's card's city; nothing reads it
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

protected:
    AppDelegateState() = default;
    ~AppDelegateState();
    AppDelegateState(const AppDelegateState &) = default;
    AppDelegateState &operator=(const AppDelegateState &) = default;

    // Takes over the state there is and becomes shared() (the delegate's constructor calls it).
    void becomeShared();
};
