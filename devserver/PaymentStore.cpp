/*
 * Keeps Alipay trades and UnionPay numbers in the alipay_trades and unionpay_numbers tables, one
 * query per method, run through Db. An Alipay trade is inserted bare, then finished with its
 * answer, plus a trade number when it charged; its notification and notified flag are written
 * later. A UnionPay number moves between states through setUnionPayState, and reopenUnsettled
 * sends Settling ones back to Open.
 */
#include "PaymentStore.h"

namespace {

// The column order must match the indices alipayOfRow reads. COALESCE turns unset text columns
// into "", so an empty field means it was never written.
#define ALIPAY_COLUMNS "id, order_string, out_trade_no, fee, done, COALESCE(answer, ''), COALESCE(trade_no, ''), " \
                       "COALESCE(notification, ''), notified"

PaymentStore::AlipayTrade alipayOfRow(Stmt &s)
{
    PaymentStore::AlipayTrade t;
    t.id = s.text(0);
    t.order = s.text(1);
    t.orderNumber = s.text(2);
    t.fee = s.integer(3);
    t.done = s.integer(4) != 0;
    t.answer = s.text(5);
    t.tradeNo = s.text(6);
    t.notification = s.text(7);
    t.notified = s.integer(8) != 0;
    return t;
}

// Binds the one parameter and reads the first matching row, or nothing when no row matches.
std::optional<PaymentStore::AlipayTrade> oneAlipayTrade(Db &db, const char *sql, const std::string &key)
{
    Stmt s(db.handle(), sql);
    s.bind(1, key);
    if (!s.step())
        return std::nullopt;
    return alipayOfRow(s);
}

} // namespace

bool PaymentStore::hasAlipayTrade(const std::string &id)
{
    return m_db.scalarInt("SELECT 1 FROM alipay_trades WHERE id = ?", {id}).has_value();
}

void PaymentStore::addAlipayTrade(const std::string &id, const std::string &order, const std::string &orderNumber, Cents fee)
{
    m_db.run("INSERT INTO alipay_trades(id, order_string, out_trade_no, fee) VALUES(?, ?, ?, ?)", {id, order, orderNumber, fee});
}

std::optional<PaymentStore::AlipayTrade> PaymentStore::alipayTrade(const std::string &id)
{
    return oneAlipayTrade(m_db, "SELECT " ALIPAY_COLUMNS " FROM alipay_trades WHERE id = ?", id);
}

// Only trades with a trade number count, and only chargeAlipayTrade writes one, so a cancelled or
// failed trade of the same order is not a charge.
std::optional<PaymentStore::AlipayTrade> PaymentStore::alipayChargeOfOrder(const std::string &orderNumber)
{
    return oneAlipayTrade(m_db, "SELECT " ALIPAY_COLUMNS " FROM alipay_trades WHERE out_trade_no = ? AND trade_no IS NOT NULL",
                          orderNumber);
}

std::optional<PaymentStore::AlipayTrade> PaymentStore::alipayChargeByTradeNo(const std::string &tradeNo)
{
    return oneAlipayTrade(m_db, "SELECT " ALIPAY_COLUMNS " FROM alipay_trades WHERE trade_no = ?", tradeNo);
}

// Done without a trade number: the trade ended without charging.
void PaymentStore::finishAlipayTrade(const std::string &id, const std::string &answer)
{
    m_db.run("UPDATE alipay_trades SET done = 1, answer = ? WHERE id = ?", {answer, id});
}

void PaymentStore::chargeAlipayTrade(const std::string &id, const std::string &tradeNo, const std::string &answer)
{
    m_db.run("UPDATE alipay_trades SET done = 1, answer = ?, trade_no = ? WHERE id = ?", {answer, tradeNo, id});
}

void PaymentStore::setNotification(const std::string &id, const std::string &notification)
{
    m_db.run("UPDATE alipay_trades SET notification = ? WHERE id = ?", {notification, id});
}

void PaymentStore::markNotified(const std::string &id) { m_db.run("UPDATE alipay_trades SET notified = 1 WHERE id = ?", {id}); }

bool PaymentStore::hasUnionPayNumber(const std::string &tn)
{
    return m_db.scalarInt("SELECT 1 FROM unionpay_numbers WHERE tn = ?", {tn}).has_value();
}

void PaymentStore::addUnionPayNumber(const std::string &tn, Cents amount, const std::string &settleUrl)
{
    m_db.run("INSERT INTO unionpay_numbers(tn, amount, settle_url) VALUES(?, ?, ?)", {tn, amount, settleUrl});
}

std::optional<PaymentStore::UnionPayNumber> PaymentStore::unionPayNumber(const std::string &tn)
{
    Stmt s(m_db.handle(), "SELECT amount, settle_url, state, COALESCE(answer, '') FROM unionpay_numbers WHERE tn = ?");
    s.bind(1, tn);
    if (!s.step())
        return std::nullopt;
    // The stored state integer is cast straight to State.
    return UnionPayNumber{s.integer(0), s.text(1), State(s.integer(2)), s.text(3)};
}

void PaymentStore::setUnionPayState(const std::string &tn, State state, const std::string &answer)
{
    m_db.run("UPDATE unionpay_numbers SET state = ?, answer = ? WHERE tn = ?", {(long long)state, answer, tn});
}

void PaymentStore::reopenUnsettled()
{
    // Called from the PaymentServices constructor, before any request is handled.
    m_db.run("UPDATE unionpay_numbers SET state = ? WHERE state = ?", {(long long)State::Open, (long long)State::Settling});
}
