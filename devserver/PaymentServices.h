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
// Paying posts the signed trade notification (Alipay) or the signed settlement (UnionPay) to the
// merchant over HTTP, once; a choice sent again is answered as the first time.
#include "Money.h"
#include "Protocol.h"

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
        State state = State::Open;
        Reply answer;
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

    Keys m_keys;
    std::mutex m_mutex;
    std::map<std::string, AlipayTrade> m_alipay;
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
