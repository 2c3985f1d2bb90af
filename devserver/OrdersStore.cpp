/*
 * Reads and writes the orders, order lines, coupons and UnionPay transaction numbers held in the
 * database through prepared statements. Orders are created with their lines in one transaction and
 * identified both by row id and by a dated order number derived from that id. Multi-step changes
 * (a coupon spend, a cancel, a UnionPay settlement, freeing coupons of run-out orders) each run
 * inside a `Transaction`, so their updates are committed together. Payment is recorded only on the
 * move from status 0 to status 1, and status 2 marks a cancelled order.
 */
#include "OrdersStore.h"

#include "Clock.h"

#include <algorithm>
#include <cstdio>

namespace {

// The ids in the first column of a query of one parameter.
std::vector<long long> idsOf(Db &db, const char *sql, const DbValue &param)
{
    std::vector<long long> ids;
    Stmt s(db.handle(), sql);
    s.bind(1, param);
    // Every row's first column is read as an integer; a query matching nothing yields an empty
    // list.
    while (s.step())
        ids.push_back(s.integer(0));
    return ids;
}

} // namespace

std::string OrdersStore::orderNumber(long long orderId)
{
    // The date has its hyphens removed, so yyyy-MM-dd becomes yyyyMMdd, and is followed by the
    // id's last six digits, zero-padded: id 42 gives the suffix 000042 and id 1234567 gives
    // 234567. Numbers can therefore repeat across ids a million apart only if they fall on the
    // same day.
    std::string date = Clock::today();
    date.erase(std::remove(date.begin(), date.end(), '-'), date.end());
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%06lld", date.c_str(), orderId % 1000000);
    return buf;
}

long long OrdersStore::orderOf(const std::string &orderText, long long user)
{
    // At most 18 digits always fits in a long long, so `std::stoll` cannot overflow here. Anything
    // else, including an empty string, gives 0, the same value as an order that is missing or
    // belongs to another user.
    if (orderText.empty() || orderText.size() > 18 || orderText.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return m_db.scalarInt("SELECT id FROM orders WHERE id = ? AND user_id = ?", {std::stoll(orderText), user}).value_or(0);
}

std::optional<long long> OrdersStore::byNumber(const std::string &orderNum)
{
    return m_db.scalarInt("SELECT id FROM orders WHERE order_num = ?", {orderNum});
}

std::optional<long long> OrdersStore::status(long long order)
{
    return m_db.scalarInt("SELECT status FROM orders WHERE id = ?", {order});
}

// Price minus the coupon's share, never below zero: a price of 3000 with a coupon share of 5000 is
// due 0. A missing order is also due 0.
Cents OrdersStore::amountDue(long long order)
{
    Stmt s(m_db.handle(), "SELECT price, evcn_price FROM orders WHERE id = ?");
    s.bind(1, order);
    if (!s.step())
        return 0;
    return std::max(0LL, s.integer(0) - s.integer(1));
}

std::vector<std::pair<std::string, std::string>> OrdersStore::starts(long long order)
{
    std::vector<std::pair<std::string, std::string>> list;
    Stmt s(m_db.handle(), "SELECT s.cast_date, s.cast_num FROM order_details d JOIN showings s ON s.id = d.showing_id "
                          "WHERE d.order_id = ?");
    s.bind(1, order);
    while (s.step())
        list.emplace_back(s.text(0), s.text(1));
    return list;
}

void OrdersStore::markPaid(long long order, const std::string &way, Cents paid, const std::string &tradeNo)
{
    // The `status = 0` guard makes repeated calls harmless: only the first one for an unpaid order
    // records the way, amount and time. An empty trade number is stored as NULL, which `tradeNoOf`
    // turns back into "".
    m_db.run("UPDATE orders SET status = 1, pay_way = ?, pay_price = ?, trade_no = ?, paid_time = ? "
             "WHERE id = ? AND status = 0",
             {way, paid, tradeNo.empty() ? DbValue(nullptr) : DbValue(tradeNo), Clock::nowText(), order});
}

std::string OrdersStore::numberOf(long long order)
{
    return m_db.scalarText("SELECT order_num FROM orders WHERE id = ?", {order}).value_or("");
}

std::string OrdersStore::tradeNoOf(long long order)
{
    return m_db.scalarText("SELECT COALESCE(trade_no, '') FROM orders WHERE id = ?", {order}).value_or("");
}

std::vector<std::string> OrdersStore::movieNames(long long order)
{
    std::vector<std::string> names;
    Stmt s(m_db.handle(), "SELECT m.name FROM order_details d JOIN showings s ON s.id = d.showing_id "
                          "JOIN movies m ON m.id = s.movie_id WHERE d.order_id = ? ORDER BY d.position");
    s.bind(1, order);
    while (s.step())
        names.push_back(s.text(0));
    return names;
}

std::optional<OrdersStore::Showing> OrdersStore::showing(long long id)
{
    Stmt s(m_db.handle(), "SELECT city_id, price, cast_date, cast_num FROM showings WHERE id = ?");
    s.bind(1, id);
    if (!s.step())
        return std::nullopt;
    return Showing{s.integer(0), s.integer(1), s.text(2), s.text(3)};
}

std::vector<OrdersStore::Booked> OrdersStore::bookedShowings(long long user)
{
    // Only unpaid (0) and paid (1) orders count as booked; cancelled orders (2) do not.
    std::vector<Booked> list;
    Stmt s(m_db.handle(), "SELECT d.card_id, s.cast_date, s.cast_num FROM order_details d "
                          "JOIN orders o ON o.id = d.order_id JOIN showings s ON s.id = d.showing_id "
                          "WHERE o.user_id = ? AND o.status IN (0, 1)");
    s.bind(1, user);
    while (s.step())
        list.push_back({s.integer(0), s.text(1), s.text(2)});
    return list;
}

std::pair<long long, std::string> OrdersStore::insert(long long user, Cents total, const std::vector<Item> &items)
{
    ::Transaction t(m_db);
    // The order number depends on the new row id, so the row is first inserted with an empty
    // number and then updated once `lastId` is known, all inside the same transaction.
    m_db.run("INSERT INTO orders(order_num, user_id, price, created) VALUES('', ?, ?, ?)", {user, total, Clock::nowSeconds()});
    const long long orderId = m_db.lastId();
    const std::string number = orderNumber(orderId);
    m_db.run("UPDATE orders SET order_num = ? WHERE id = ?", {number, orderId});
    // Positions start at 1 and follow the order of `items`; `details`, `movieNames` and `places`
    // read the lines back in this order.
    long long position = 0;
    for (const auto &item : items)
        m_db.run("INSERT INTO order_details(order_id, showing_id, card_id, card_describe, price, position) "
                 "VALUES(?, ?, ?, ?, ?, ?)",
                 {orderId, item.showing, item.card, item.describe, item.price, ++position});
    t.commit();
    return {orderId, number};
}

std::vector<OrdersStore::Order> OrdersStore::ofUser(long long user, long long status)
{
    std::vector<Order> list;
    Stmt o(m_db.handle(), "SELECT id, order_num, price, evcn_price, pay_price FROM orders "
                          "WHERE user_id = ? AND status = ? ORDER BY id DESC");
    o.bind(1, user).bind(2, status);
    while (o.step())
        list.push_back({o.integer(0), o.text(1), o.integer(2), o.integer(3),
                        o.isNull(4) ? std::nullopt : std::optional<Cents>(o.integer(4))});
    return list;
}

std::vector<long long> OrdersStore::unpaidOf(long long user)
{
    return idsOf(m_db, "SELECT id FROM orders WHERE user_id = ? AND status = 0", user);
}

std::vector<OrdersStore::Detail> OrdersStore::details(long long order)
{
    std::vector<Detail> list;
    // The card's current description wins; the description copied into the line at ordering time
    // is used when the card row no longer exists.
    Stmt d(m_db.handle(),
           "SELECT d.id, m.id, m.name, ci.id, ci.name, d.card_id, COALESCE(ca.describe, d.card_describe), "
           "s.cast_date, s.cast_num, ch.number, ch.name, d.price FROM order_details d "
           "JOIN showings s ON s.id = d.showing_id JOIN movies m ON m.id = s.movie_id "
           "JOIN cities ci ON ci.id = s.city_id JOIN channels ch ON ch.id = s.channel_id "
           "LEFT JOIN cards ca ON ca.id = d.card_id WHERE d.order_id = ? ORDER BY d.position");
    d.bind(1, order);
    while (d.step()) {
        Detail x;
        x.id = d.integer(0);
        x.movieId = d.integer(1);
        x.movieName = d.text(2);
        x.cityId = d.integer(3);
        x.cityName = d.text(4);
        x.cardId = d.integer(5);
        x.cardDescribe = d.text(6);
        x.date = d.text(7);
        x.time = d.text(8);
        x.channelNumber = d.text(9);
        x.channel = d.text(10);
        x.price = d.integer(11);
        list.push_back(x);
    }
    return list;
}

void OrdersStore::addTransaction(const std::string &tn, long long order, Cents amount)
{
    m_db.run("INSERT INTO unionpay_tn(tn, order_id, amount, created) VALUES(?, ?, ?, ?)",
             {tn, order, amount, Clock::nowSeconds()});
}

void OrdersStore::voidTransactions(long long order, const std::string &answer)
{
    // Only pending numbers (state 0) are voided, to state 2, each carrying the given answer;
    // numbers already settled keep their state and answer.
    m_db.run("UPDATE unionpay_tn SET state = 2, answer = ? WHERE order_id = ? AND state = 0", {answer, order});
}

std::optional<OrdersStore::Transaction> OrdersStore::transaction(const std::string &tn)
{
    Stmt s(m_db.handle(), "SELECT order_id, amount, created, answer FROM unionpay_tn WHERE tn = ?");
    s.bind(1, tn);
    if (!s.step())
        return std::nullopt;
    // A NULL answer, meaning the number has not yet been answered, becomes an empty optional.
    return Transaction{s.integer(0), s.integer(2), s.integer(1),
                       s.isNull(3) ? std::nullopt : std::optional<std::string>(s.text(3))};
}

void OrdersStore::settle(const std::string &tn, int state, const std::string &answer)
{
    m_db.run("UPDATE unionpay_tn SET state = ?, answer = ? WHERE tn = ?", {(long long)state, answer, tn});
}

void OrdersStore::settlePaid(const std::string &tn, long long order, Cents amount, const std::string &answer)
{
    ::Transaction t(m_db);
    // Recording the payment and settling the number in one transaction keeps an order from being
    // marked paid by UnionPay without its number reaching state 1, and the reverse.
    markPaid(order, "unionpay", amount, tn);
    settle(tn, 1, answer);
    t.commit();
}

namespace {

// The last column is a flag telling whether the coupon has been given to a user.
#define COUPON_COLUMNS                                                                                             \
    "id, name, perval, date_start, date_end, city_ids, programe_list, remark, void, use_status, "                  \
    "COALESCE(used_time, ''), COALESCE(used_city, ''), COALESCE(used_programe, ''), user_id IS NOT NULL"

OrdersStore::Coupon couponOfRow(Stmt &s)
{
    OrdersStore::Coupon c;
    c.id = s.text(0);
    c.name = s.text(1);
    c.value = s.integer(2);
    c.dateStart = s.text(3);
    c.dateEnd = s.text(4);
    c.cityIds = s.text(5);
    c.programeList = s.text(6);
    c.remark = s.text(7);
    c.voided = s.integer(8) != 0;
    c.useStatus = s.integer(9);
    c.usedTime = s.text(10);
    c.usedCity = s.text(11);
    c.usedMovie = s.text(12);
    c.owned = s.integer(13) != 0;
    return c;
}

} // namespace

std::vector<OrdersStore::Coupon> OrdersStore::couponsOf(long long user, const std::optional<std::string> &only)
{
    // With `only`, at most that one coupon of the user is returned. Otherwise the list sorts
    // unused coupons first, then by end date and id.
    Stmt s(m_db.handle(), only ? "SELECT " COUPON_COLUMNS " FROM evcns WHERE user_id = ? AND id = ?"
                               : "SELECT " COUPON_COLUMNS " FROM evcns WHERE user_id = ? ORDER BY use_status, date_end, id");
    s.bind(1, user);
    if (only)
        s.bind(2, *only);
    std::vector<Coupon> list;
    while (s.step())
        list.push_back(couponOfRow(s));
    return list;
}

std::optional<OrdersStore::Coupon> OrdersStore::coupon(const std::string &id)
{
    Stmt s(m_db.handle(), "SELECT " COUPON_COLUMNS " FROM evcns WHERE id = ?");
    s.bind(1, id);
    if (!s.step())
        return std::nullopt;
    return couponOfRow(s);
}

std::optional<OrdersStore::Coupon> OrdersStore::couponOf(const std::string &id, long long user)
{
    Stmt s(m_db.handle(), "SELECT " COUPON_COLUMNS " FROM evcns WHERE id = ? AND user_id = ?");
    s.bind(1, id).bind(2, user);
    if (!s.step())
        return std::nullopt;
    return couponOfRow(s);
}

void OrdersStore::charge(const std::string &id, long long user)
{
    // Only an unowned coupon is assigned; one that already has a user is left unchanged, with no
    // error.
    m_db.run("UPDATE evcns SET user_id = ? WHERE id = ? AND user_id IS NULL", {user, id});
}

std::optional<OrdersStore::Spending> OrdersStore::spending(long long order)
{
    Stmt o(m_db.handle(), "SELECT user_id, status, price, evcn_id FROM orders WHERE id = ?");
    o.bind(1, order);
    if (!o.step())
        return std::nullopt;
    // The last field tells only whether a coupon is attached, not which one.
    return Spending{o.integer(0), o.integer(1), o.integer(2), !o.isNull(3)};
}

std::vector<OrdersStore::Place> OrdersStore::places(long long order)
{
    std::vector<Place> list;
    Stmt d(m_db.handle(), "SELECT s.city_id, ci.name, m.name FROM order_details d JOIN showings s ON s.id = d.showing_id "
                          "JOIN cities ci ON ci.id = s.city_id JOIN movies m ON m.id = s.movie_id "
                          "WHERE d.order_id = ? ORDER BY d.position");
    d.bind(1, order);
    while (d.step())
        list.push_back({d.integer(0), d.text(1), d.text(2)});
    return list;
}

bool OrdersStore::spend(long long order, const std::string &coupon, Cents share, Cents rest, const Place &first)
{
    ::Transaction t(m_db);
    // The `use_status = 0` guard lets a coupon be claimed once: when it is already used, or when
    // no such id exists, no row changes and the call returns false before the order is touched.
    m_db.run("UPDATE evcns SET use_status = 1, used_order_id = ?, used_time = ?, used_city = ?, used_programe = ? "
             "WHERE id = ? AND use_status = 0",
             {order, Clock::nowText(), first.cityName, first.movieName, coupon});
    if (m_db.changes() != 1)
        return false;
    m_db.run("UPDATE orders SET evcn_id = ?, evcn_price = ? WHERE id = ?", {coupon, share, order});
    // When the coupon covers the whole price, for example a share of 3000 on a price of 3000
    // leaving a rest of 0, the order is paid at once by way of "evcn" with a paid amount of 0.
    if (rest <= 0)
        markPaid(order, "evcn", 0, "");
    t.commit();
    return true;
}

void OrdersStore::cancel(long long order, const std::string &voidAnswer)
{
    ::Transaction t(m_db);
    // Every coupon tied to the order is returned to unused and its usage details are cleared
    // before the order moves to status 2. The order's pending UnionPay numbers are voided in the
    // same transaction.
    m_db.run("UPDATE evcns SET use_status = 0, used_order_id = NULL, used_time = NULL, used_city = NULL, "
             "used_programe = NULL WHERE used_order_id = ?",
             {order});
    m_db.run("UPDATE orders SET status = 2, evcn_id = NULL, evcn_price = 0 WHERE id = ?", {order});
    voidTransactions(order, voidAnswer);
    t.commit();
}

namespace {

// "yyyy-MM-dd HH:mm" sorts before now from the first second of that minute.
const char *kRunOutWithCoupon = "SELECT o.id FROM orders o WHERE o.status = 0 AND o.evcn_id IS NOT NULL AND EXISTS("
                                "SELECT 1 FROM order_details d JOIN showings s ON s.id = d.showing_id "
                                "WHERE d.order_id = o.id AND s.cast_date || ' ' || s.cast_num <= ?)";

} // namespace

std::vector<long long> OrdersStore::runOutWithCoupon(const std::string &now)
{
    // A `now` in the same yyyy-MM-dd HH:mm form as the showings is expected, since the query
    // compares the texts directly.
    return idsOf(m_db, kRunOutWithCoupon, now);
}

void OrdersStore::releaseRunOutCoupons(const std::string &now)
{
    // The run-out query is copied into a string so it can be embedded as a subquery; its single
    // placeholder is bound to `now` in each update.
    const std::string runOut = kRunOutWithCoupon;
    ::Transaction t(m_db);
    const std::string coupons = std::string("UPDATE evcns SET use_status = 0, used_order_id = NULL, used_time = NULL, "
                                            "used_city = NULL, used_programe = NULL WHERE used_order_id IN (")
                                + runOut + ")";
    const std::string orders = std::string("UPDATE orders SET evcn_id = NULL, evcn_price = 0 WHERE id IN (") + runOut + ")";
    // Coupons must be freed first. The subquery picks orders by `evcn_id IS NOT NULL`, so clearing
    // the orders first would leave it matching nothing and the coupons would stay used.
    m_db.run(coupons.c_str(), {now});
    m_db.run(orders.c_str(), {now});
    t.commit();
}
