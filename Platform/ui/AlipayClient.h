#pragma once
// Stand-in of the Alipay client library. The service's side (checking the merchant's signature,
// notifying the merchant) is played by the stand-in server; this side only shows and asks.
//
// pay(orderString, scheme, resultBlock): the order string (key="value" pairs joined by "&",
// ending in &sign="..."&sign_type="RSA") goes to the service (StandInTransfer::serviceUrl
// "alipay/trade"). An order the service refuses (not signed by the merchant, or lacking what a
// trade needs) ends with resultStatus 4000, no dialog. Otherwise a dialog shows the order's
// subject and amount (or a test's scripted outcome is taken), and the choice goes to the service
// ("alipay/pay"), which tells the result:
//  - pay: the service posts its signed trade notification to the order's notify_url; once the
//    merchant answers "success": 9000, otherwise 4000.
//  - cancel: 6001, nothing posted.
//  - fail: 4000, nothing posted.
// A service that does not answer: 4000 (6001 for a cancel).
// The outcome returns as the service's app returns: the URL "<scheme>://safepay/?resultStatus=..."
// through the application's URL callback, then the result block, on the main loop (never from
// inside pay()). The block's dictionary: "resultStatus" (text), "memo", "result".
//
// The dialog is an AlertView named "AlipayPaymentSheet", at the foot of the window: button 0
// "取消" (cancel), 1 "确认支付" (pay), 2 "支付失败" (fail). `shown` runs when it comes up (or when
// a test's scripted outcome stands in for the user's choice); an order refused before it never
// runs it.
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>

class AlipayClient
{
public:
    enum class Outcome { Pay, Cancel, Fail };

    static AlipayClient &shared();

    using ResultBlock = std::function<void(const QVariantMap &resultDic)>;
    void pay(const QString &orderString, const QString &scheme, ResultBlock resultBlock, std::function<void()> shown = {});

    // A URL returning from the service's app (host "safepay"): its query is the result.
    void processOrderWithPaymentResult(const QUrl &url, const ResultBlock &completion);

    // Tests: the next payment takes this outcome without a dialog.
    static void scriptNextOutcome(Outcome outcome);
    static void clearScript();

    QUrl lastResultURL;  // what it was last handed, for tests
};
