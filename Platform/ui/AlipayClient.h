#pragma once
// Stand-in of the Alipay client library, acting like the real service end to end.
//
// pay(orderString, scheme, resultBlock): the order string (key="value" pairs joined by "&",
// ending in &sign="..."&sign_type="RSA") must carry the merchant's RSA-SHA1 signature, checked
// with the merchant's public key (setting alipay_merchant_public_key_file, a PEM file). An order
// that is not signed so, or lacks what a trade needs (partner, out_trade_no, a positive
// total_fee, notify_url), is refused as the service refuses it: resultStatus 4000, no dialog.
// Otherwise a dialog shows the subject and the amount (or a test's scripted outcome is taken):
//  - pay: the trade notification is posted to the order's notify_url, signed with the service's
//    own key (setting alipay_service_key_file); once the merchant answers "success": 9000. A
//    merchant that does not take the notification leaves the trade unpaid: 4000.
//  - cancel: 6001, nothing posted.
//  - fail: 4000, nothing posted.
// The outcome returns as the service's app returns: the URL "<scheme>://safepay/?resultStatus=..."
// through the application's URL callback, then the result block, on the main loop (never from
// inside pay()). The block's dictionary: "resultStatus" (text), "memo", "result".
//
// The dialog is an AlertView named "AlipayPaymentSheet": button 0 "取消" (cancel), 1 "确认支付"
// (pay), 2 "支付失败" (fail).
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
    void pay(const QString &orderString, const QString &scheme, ResultBlock resultBlock);

    // A URL returning from the service's app (host "safepay"): its query is the result.
    void processOrderWithPaymentResult(const QUrl &url, const ResultBlock &completion);

    // Tests: the next payment takes this outcome without a dialog.
    static void scriptNextOutcome(Outcome outcome);
    static void clearScript();

    QUrl lastResultURL;  // what it was last handed, for tests
};
