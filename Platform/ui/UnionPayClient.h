#pragma once
// Stand-in of the UnionPay client library. The service's side (the transaction numbers the
// merchant asked for, settling them with the merchant) is played by the stand-in server; this side
// only shows and asks.
//
// startPay(tn, scheme, mode, screen): the service is asked for the transaction's amount
// (StandInTransfer::serviceUrl "unionpay/trade"); a dialog over the screen shows it (or a test's
// scripted outcome is taken) and offers to pay, to cancel, or to fail. The choice goes to the
// service ("unionpay/pay"), which settles the number with the merchant's server and tells the
// code. The result code then returns through the application's URL callback as
// "<scheme>://uppayresult?code=success|fail|cancel&tn=...": "success" only when the merchant
// settled the number as paid (a refused or unanswered settlement is "fail"); "fail" and "cancel"
// as chosen. A missing transaction number, or one the service does not know, fails without a
// dialog. Nothing returns when there is no scheme to return to.
//
// The dialog is an AlertView named "UnionPayPaymentSheet", at the foot of the window: button 0
// "取消" (cancel), 1 "确认支付" (pay), 2 "支付失败" (fail). `shown` runs when it comes up (or when
// a test's scripted outcome stands in for the user's choice); a payment that fails before it
// never runs it.
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>
#include <functional>

class UnionPayClient
{
public:
    enum class Outcome { Success, Fail, Cancel };

    static UnionPayClient &shared();

    // mode: "00" the service's production system, "01" its test system (both settle alike here).
    // False when nothing was started (no transaction number).
    bool startPay(const QString &tn, const QString &scheme, const QString &mode, QWidget *screen,
                  std::function<void()> shown = {});

    using ResultBlock = std::function<void(const QString &code, const QVariantMap &data)>;
    // Offered every returning URL; reports the result when the URL is one of its own.
    bool handlePaymentResult(const QUrl &url, const ResultBlock &completion);

    // Tests: the next payment takes this outcome without a dialog.
    static void scriptNextOutcome(Outcome outcome);
    static void clearScript();
};
