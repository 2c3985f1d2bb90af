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
// answered as the first time.
#include "Money.h"
#include "Protocol.h"

#include <functional>
#include <map>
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
    explicit PaymentServices(Keys keys);

    // The merchant asks UnionPay for a transaction number of an amount, to be settled at settleUrl.
    std::string issueTransaction(Cents amount, const std::string &settleUrl);

    // The merchant's word before Alipay charges an order: "" once it held the order (by its
    // number) unpaid for the amount and the charge went through, else why not. It makes the
    // charge inside the call (charge() is false when this trade or order was charged already),
    // so that nothing is booked between its word and the charge.
    using MerchantCheck =
        std::function<std::string(const std::string &orderNumber, Cents amount, const std::function<bool()> &charge)>;
    void setMerchant(MerchantCheck check) { m_merchant = std::move(check); }

    // What Alipay holds paid: the order number and amount of a paid trade (by Alipay's trade_no).
    struct PaidTrade
    {
        std::string orderNumber;
        Cents amount = 0;
    };
    std::optional<PaidTrade> alipayPaid(const std::string &tradeNo);
    // Whether Alipay charged a trade for the order (notified or not).
    bool alipayCharged(const std::string &orderNumber);

    // path: what follows "/services/"; nothing when the path is not one of the routes.
    std::optional<Reply> handle(const std::string &method, const std::string &path, const Fields &fields);

    // The signature of a settlement: HMAC-SHA256 of "amount=A&result=R&tn=T".
    static std::string settlementSignature(const std::string &secret, const std::string &tn, const std::string &result,
                                           const std::string &amount);

private:
    enum class State { Open, Busy, Done };
    struct AlipayTrade
    {
        std::string order;  // the order string as given
        std::map<std::string, std::string> pairs;
        Cents fee = 0;
        State state = State::Open;
        Reply answer;
        std::string tradeNo;  // Alipay's number, once charged
        Fields notification;  // signed, once charged
        bool notified = false; // the merchant answered "success"
    };
    struct UnionPayTrade
    {
        Cents amount = 0;
        std::string settleUrl;
        State state = State::Open;
        Reply answer;
    };

    Reply alipayTrade(const Fields &fields);
    Reply alipayPay(const Fields &fields);
    Reply unionpayTrade(const Fields &fields);
    Reply unionpayPay(const Fields &fields);
    void notifyMerchant(const std::string &id);

    Keys m_keys;
    MerchantCheck m_merchant;
    std::mutex m_mutex;
    std::map<std::string, AlipayTrade> m_alipay;
    std::map<std::string, std::string> m_alipayPaid; // order number -> the trade that charged it
    std::map<std::string, UnionPayTrade> m_unionpay;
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
