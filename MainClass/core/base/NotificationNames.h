#pragma once
// Every notification name the app posts or observes, in one place. Who posts each and who
// observes it is noted beside it; a name with no poster or no observer is kept on purpose.
#include "Platform/core/Reachability.h"

#include <QString>

namespace NotificationNames {

// The reachability monitor's change (object: the monitor) -> the delegate, every screen.
inline const QString &kReachabilityChanged = Reachability::kReachabilityChangedNotification;
// The account the app's data belongs to changed: another user id logged in, a registration, a
// log-out (AccountModel, after the record changed) -> the cart, the order lists, the wallet, the
// card list, the chooser's cards and the user centre empty themselves.
inline const QString kAccountChanged = QStringLiteral("AccountChanged");
// The login screen after a login answer -> the user centre shows the account again.
inline const QString kUpDateMyView = QStringLiteral("UpDateMyView");
// The user centre when it should return to the home tab -> the tab shell selects the home tab.
inline const QString kBackDescView = QStringLiteral("BackDescView");
// A current-city choice -> the home tab and registration show the city.
inline const QString kLocalCity = QStringLiteral("localCity");
// A card-city choice (the card-city picker) -> the card forms show "OtherCity".
inline const QString kNewCardCity = QStringLiteral("newCardCity");
// The older city picker when it goes away -> the add-card form takes the current city.
inline const QString kZhiNengKaCity = QStringLiteral("ZhiNengKaCity");
// The home tab's city lookup found the GPS city's id -> the home tab offers to switch.
inline const QString kChangeCity = QStringLiteral("changeCity");
// The showing chooser closed -> the detail screen reloads the cart count.
inline const QString kChangeNumShopCar = QStringLiteral("changeNumShopCar");
// A cart order was created (object {"creatOrder": "creatsuccess"}) -> the cart drops its rows.
inline const QString kCreatOrder = QStringLiteral("creatOrder");
// A successful result page was left (object {"payresult": "paysuccess"}) -> the cart reloads.
inline const QString kPayResult = QStringLiteral("payresult");
// Observed by the payment screen (success, failure); nothing posts them.
inline const QString kPayAliSuccess = QStringLiteral("payaliSuccess");
inline const QString kPayFail = QStringLiteral("payfail");
// Posted by the delegate's upDateIsBuy; nothing observes it.
inline const QString kSendIsBuyOk = QStringLiteral("SEND_IS_BUY_OK");
// The drawing view after a finished stroke -> the shape tools save their shape.
inline const QString kTouchEnd = QStringLiteral("TOUCHEND");
// Observed by the drawing view in image-fill mode (it does nothing); nothing posts it.
inline const QString kDrawing = QStringLiteral("drawing");

} // namespace NotificationNames
