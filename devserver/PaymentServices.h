#pragma once
// The payment services' side (Alipay and UnionPay), played by the stand-in server apart from the
// merchant's protocol. The in-app dialogs only hand over what the user chose; verifying the
// merchant's order, settling and notifying the merchant happen here, with keys the app never holds.
//
// Routes (under /services/, JSON answers):
//   POST alipay/trade    order=<signed order string>  -> {"trade":ID,"total_fee":"20.00"} or a refusal
//   POST alipay/pay      trade=ID&choice=pay|cancel|fail -> {"resultStatus":"9000","memo":"","result":...}
//   GET  unionpay/trade  ?tn=TN                        -> {"tn":TN,"amount":"20.00"} or a refusal
//   POST unionpay/pay    tn=TN&choice=success|fail|cancel -> {"code":"success"|"fail"|"cancel"}
// Alipay charges the buyer first, only while the merchant holds the order unpaid for the amount,
// then posts the signed trade notification to the merchant over HTTP; UnionPay posts the signed
// settlement and counts the number paid when the merchant settled it. A choice sent again is
// answered as the first time. The trades are kept in the database, under the server's one lock
// (the merchant's side asks them with that lock held).
#include "Money.h"
#include "PaymentStore.h"
#include "Protocol.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>

class PaymentServices
{
public:
    struct Keys
    {
        std::string merchantPublicPem; // checks the merchant's Alipay orders
        std::string alipayPrivatePem;  // signs Alipay's trade notifications
        std::string unionpaySecret;    // signs UnionPay's settlements (shared with the merchant side)
    };
    // lock: the server's, over the database the actions share.
    PaymentServices(Keys keys, Db &db, std::mutex &lock);

    // The merchant's side, asked in process with the server's lock held.
    struct Merchant
    {
        // Before Alipay charges an order: "" when the merchant holds it (by its number) unpaid for
        // the amount, else why not. The charge follows under the same lock.
        std::function<std::string(const std::string &orderNumber, Cents amount)> alipayCheck;
        // The merchant's answer to the settlement of a UnionPay number, when it settled it.
        std::function<std::optional<std::string>(const std::string &tn)> unionpayAnswer;
    };
    void setMerchant(Merchant merchant) { m_merchant = std::move(merchant); }

    // Asked by the merchant's side, with the server's lock held:
    // UnionPay's new transaction number of an amount, to be settled at settleUrl.
    std::string issueTransaction(Cents amount, const std::string &settleUrl);
    // An Alipay charge: the order number, Alipay's trade number and the amount.
    struct Charge
    {
        std::string orderNumber, tradeNo;
        Cents amount = 0;
    };
    std::optional<Charge> alipayChargeOfOrder(const std::string &orderNumber); // notified or not
    std::optional<Charge> alipayChargeByTradeNo(const std::string &tradeNo);
    // Whether UnionPay is settling the number now (it posted the settlement and waits for the
    // answer): a number it gave up on is not to be settled any more.
    bool unionpaySettling(const std::string &tn);

    // path: what follows "/services/"; nothing when the path is not one of the routes.
    std::optional<Reply> handle(const std::string &method, const std::string &path, const Fields &fields);

    // The signature of a settlement: HMAC-SHA256 of "amount=A&result=R&tn=T".
    static std::string settlementSignature(const std::string &secret, const std::string &tn, const std::string &result,
                                           const std::string &amount);

private:
    Reply alipayTrade(const Fields &fields);
    Reply alipayPay(const Fields &fields);
    Reply unionpayTrade(const Fields &fields);
    Reply unionpayPay(const Fields &fields);
    void notifyMerchant(const std::string &id);

    Keys m_keys;
    PaymentStore m_store;
    std::mutex &m_lock;
    Merchant m_merchant;
};

// Posts a url-encoded form to a loopback http:// address once (no retry); nothing when no HTTP
// answer came. Shared by the services and their tests' tooling.
struct PostAnswer
{
    int status = 0;
    std::string body;
};
std::optional<PostAnswer> postFormOnce(const std::string &url, const Fields &fields);
std::string formEncode(const Fields &fields);
