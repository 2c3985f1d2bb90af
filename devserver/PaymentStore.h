#pragma once
// The SQL of the payment services' side: Alipay trades and UnionPay transaction numbers as the
// services keep them (apart from the merchant's own records), so that a charge outlives a restart.
#include "Db.h"
#include "Money.h"

#include <optional>
#include <string>

class PaymentStore
{
public:
    explicit PaymentStore(Db &db) : m_db(db) {}

    struct AlipayTrade
    {
        std::string id, order, orderNumber; // the order string as given, its out_trade_no
        Cents fee = 0;
        bool done = false;                  // a choice was taken; answer holds what it was answered
        std::string answer;
        std::string tradeNo;                // Alipay's trade number, once the buyer was charged
        std::string notification;           // the signed notification (form-encoded), once made
        bool notified = false;              // the merchant answered "success"
    };
    bool hasAlipayTrade(const std::string &id);
    void addAlipayTrade(const std::string &id, const std::string &order, const std::string &orderNumber, Cents fee);
    std::optional<AlipayTrade> alipayTrade(const std::string &id);
    std::optional<AlipayTrade> alipayChargeOfOrder(const std::string &orderNumber);
    std::optional<AlipayTrade> alipayChargeByTradeNo(const std::string &tradeNo);
    void finishAlipayTrade(const std::string &id, const std::string &answer); // nothing charged
    void chargeAlipayTrade(const std::string &id, const std::string &tradeNo, const std::string &answer);
    void setNotification(const std::string &id, const std::string &notification);
    void markNotified(const std::string &id);

    // A UnionPay number: open, being settled with the merchant, or done with its answer.
    enum class State { Open = 0, Settling = 1, Done = 2 };
    struct UnionPayNumber
    {
        Cents amount = 0;
        std::string settleUrl;
        State state = State::Open;
        std::string answer;
    };
    bool hasUnionPayNumber(const std::string &tn);
    void addUnionPayNumber(const std::string &tn, Cents amount, const std::string &settleUrl);
    std::optional<UnionPayNumber> unionPayNumber(const std::string &tn);
    void setUnionPayState(const std::string &tn, State state, const std::string &answer = {});
    // Numbers whose settlement a restart cut off are open again: the next choice settles them anew
    // (a settlement the merchant took already is answered as the first).
    void reopenUnsettled();

private:
    Db &m_db;
};
