// Orders, coupons and the payment roads (zero price, Alipay, UnionPay) with their merchant side.
#include "PaymentServices.h"
#include "Service.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <set>

namespace {

// Upper bound on the num field in addOrder, which also caps how many castdetailN fields are read.
constexpr int kMaxOrderItems = 20;
constexpr long long kCloseMinutes = 120;    // showings on one card closer than this need a forced order
constexpr long long kTnLifetime = 30 * 60;  // seconds a UnionPay transaction number stays good

// Same rule as the catalogue's idFrom: 1 to 18 digits only, so stoll cannot overflow, and anything
// else gives 0.
long long idFrom(const std::string &text)
{
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoll(text);
}

// Strips spaces and tabs only. An all-blank string gives "".
std::string trim(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    // Length is last kept index minus first plus one.
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Minutes since 1970-01-01 of "yyyy-MM-dd" and "HH:mm" (local wall time).
long long minutesOf(const std::string &date, const std::string &time)
{
    // Counts days from the civil date with March as the year's first month, so a leap day falls at
    // the year's end. There are 146097 days per 400-year era, and 719468 days from 0000-03-01 to
    // 1970-01-01. Traced for 1970-01-01 00:00: y=1969, era=4, yoe=369, doy=306, doe=135080,
    // days=0. Unreadable text gives 0, which any check against now treats as already begun.
    int y = 0, m = 0, d = 0, hh = 0, mm = 0;
    if (std::sscanf(date.c_str(), "%d-%d-%d", &y, &m, &d) != 3 || std::sscanf(time.c_str(), "%d:%d", &hh, &mm) != 2)
        return 0;
    // January and February count as months 11 and 12 of the previous year.
    y -= m <= 2;
    // Floors the division for negative years so each era starts on a multiple of 400.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Days since 1970-01-01.
    const long long days = era * 146097 + doe - 719468;
    // Local wall time is taken as it stands; no time zone is applied.
    return days * 1440 + hh * 60 + mm;
}

// Formats the current local time and parses it back with minutesOf, so "now" and showing start
// times are reckoned the same way.
long long nowMinutes()
{
    std::time_t t = std::time_t(Service::nowSeconds());
    std::tm tm{};
    localtime_r(&t, &tm);
    char date[16], time[8];
    std::strftime(date, sizeof date, "%Y-%m-%d", &tm);
    std::strftime(time, sizeof time, "%H:%M", &tm);
    // Local time on both sides keeps differences consistent, even though the result is not UTC.
    return minutesOf(date, time);
}

// Order answers are sent as a one-element array holding the result object.
Json orderAnswer(const Json &object)
{
    Json a = Json::array();
    a.push(object);
    return a;
}

// Escapes text for an XML element. The apostrophe is left as is.
std::string xmlEscape(const std::string &s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Text that survives the trade-parameter reading: no "=", "&" or double quote.
std::string tradeText(const std::string &s)
{
    // Drops '=', '&' and '"' before percent-encoding.
    std::string out;
    for (char c : s)
        if (c != '=' && c != '&' && c != '"')
            out += c;
    return percentEncode(out);
}

} // namespace

// Price minus the coupon part, floored at 0: price 3000 with a 5000 coupon part gives 0. A missing
// order also gives 0, so callers check existence first.
Cents Service::amountDue(long long orderId)
{
    Stmt s(m_db.handle(), "SELECT price, evcn_price FROM orders WHERE id = ?");
    s.bind(1, orderId);
    if (!s.step())
        return 0;
    // Columns 0 and 1 are price and evcn_price, in cents.
    return std::max(0LL, s.integer(0) - s.integer(1));
}

// An unpaid order runs out when its first showing has begun; a cancelled one is over too.
bool Service::orderExpired(long long orderId)
{
    // A missing row or status 2 (cancelled) counts as expired. Otherwise the order expires once
    // any of its showings has begun; an order with no details never does.
    const auto status = m_db.scalarInt("SELECT status FROM orders WHERE id = ?", {orderId});
    // This also holds for paid orders, so callers check for status 1 first.
    if (!status || *status == 2)
        return true;
    Stmt s(m_db.handle(), "SELECT s.cast_date, s.cast_num FROM order_details d JOIN showings s ON s.id = d.showing_id "
                          "WHERE d.order_id = ?");
    s.bind(1, orderId);
    // A start equal to the current minute counts as begun.
    const long long now = nowMinutes();
    while (s.step())
        if (minutesOf(s.text(0), s.text(1)) <= now)
            return true;
    return false;
}

// The status = 0 guard means only an unpaid order changes. Repeats, or calls on cancelled orders,
// leave the row as it was and report nothing. An empty trade number is stored as NULL.
void Service::markPaid(long long orderId, const std::string &way, Cents paid, const std::string &tradeNo)
{
    m_db.run("UPDATE orders SET status = 1, pay_way = ?, pay_price = ?, trade_no = ?, paid_time = ? "
             "WHERE id = ? AND status = 0",
             {way, paid, tradeNo.empty() ? DbValue(nullptr) : DbValue(tradeNo), nowText(), orderId});
}

// Reads num items, each "[showing, city, card]" in castdetail1..castdetailN. It checks each one
// against the database, and unless the user forced it, refuses showings within two hours of each
// other on one card. It then writes the order and its details. The first failing item ends the
// call, before anything is written.
Reply Service::addOrder(const Call &c)
{
    const long long user = userIdFrom(c.get("userId"));
    if (!user)
        return jsonReply(orderAnswer(result(-1, "请先登录")));
    // num must parse to 1..20.
    const long long num = idFrom(c.get("num"));
    if (num < 1 || num > kMaxOrderItems)
        return jsonReply(orderAnswer(result(-1, "订单信息有误")));
    // createStatus "1" is sent again after a -3 answer, to skip the closeness check.
    const bool forced = c.get("createStatus") == "1";

    // start is in minutes from minutesOf. describe is copied from the card when the order is made.
    struct Item
    {
        long long showing, card, city;
        Cents price;
        long long start;
        std::string describe;
    };
    std::vector<Item> items;
    const long long now = nowMinutes();
    // Items are checked in request order.
    for (long long i = 1; i <= num; ++i) {
        // "[castdetailId, cityId, cardId]"
        std::string entry = trim(c.get("castdetail" + std::to_string(i)));
        if (!entry.empty() && entry.front() == '[')
            entry.erase(0, 1);
        if (!entry.empty() && entry.back() == ']')
            entry.pop_back();
        std::vector<std::string> parts;
        size_t start = 0;
        while (true) {
            const size_t comma = entry.find(',', start);
            // Splits on commas and trims each piece. "[12, 3, 40]" gives "12", "3", "40", and an
            // empty entry gives one empty piece, which fails the count check.
            parts.push_back(trim(entry.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        if (parts.size() != 3)
            return jsonReply(orderAnswer(result(-1, "订单信息有误")));
        // Aggregate order is showing, card, city, so parts[2] (card) and parts[1] (city) are
        // crossed on purpose.
        Item item{idFrom(parts[0]), idFrom(parts[2]), idFrom(parts[1]), 0, 0, {}};
        Stmt s(m_db.handle(), "SELECT city_id, price, cast_date, cast_num FROM showings WHERE id = ?");
        s.bind(1, item.showing);
        // The bind happens first, but showing 0 is refused without stepping.
        if (!item.showing || !s.step())
            return jsonReply(orderAnswer(result(-1, "该场次不存在")));
        // The city sent must be the showing's own city.
        if (s.integer(0) != item.city)
            return jsonReply(orderAnswer(result(-1, "场次与城市不符")));
        item.price = s.integer(1);
        item.start = minutesOf(s.text(2), s.text(3));
        // A showing starting this minute is refused too.
        if (item.start <= now)
            return jsonReply(orderAnswer(result(-1, "该场次已开始，请选择其他场次")));
        // The card must belong to this user. A missing card gives nullopt, and card 0 is refused
        // as well.
        const auto describe = m_db.scalarText("SELECT describe FROM cards WHERE id = ? AND user_id = ?", {item.card, user});
        if (!item.card || !describe)
            return jsonReply(orderAnswer(result(-1, "请选择观看客厅")));
        item.describe = *describe;
        // The same showing may appear on different cards, but not twice on one card.
        for (const auto &other : items)
            if (other.showing == item.showing && other.card == item.card)
                return jsonReply(orderAnswer(result(-1, "订单中有重复的场次")));
        items.push_back(item);
    }

    // Skipped when forced; otherwise closeness is checked inside the order first, then against the
    // user's stored orders.
    if (!forced) {
        // Close showings on one card: within this order, or against the user's paid and open orders.
        bool close = false;
        // Close means the same card and less than 120 minutes apart. 19:00 and 20:30 are close;
        // 19:00 and 21:00 are not.
        for (size_t i = 0; i < items.size() && !close; ++i)
            for (size_t j = i + 1; j < items.size() && !close; ++j)
                close = items[i].card == items[j].card && std::llabs(items[i].start - items[j].start) < kCloseMinutes;
        Stmt s(m_db.handle(), "SELECT d.card_id, s.cast_date, s.cast_num FROM order_details d "
                              "JOIN orders o ON o.id = d.order_id JOIN showings s ON s.id = d.showing_id "
                              "WHERE o.user_id = ? AND o.status IN (0, 1)");
        s.bind(1, user);
        // Stored orders in status 0 or 1 count, but only their showings still in the future.
        while (!close && s.step()) {
            const long long start = minutesOf(s.text(1), s.text(2));
            for (const auto &item : items)
                if (item.card == s.integer(0) && start > now && std::llabs(item.start - start) < kCloseMinutes)
                    close = true;
        }
        if (close)
            return jsonReply(orderAnswer(result(-3, "您的订单中已有时间相近的影片，是否继续?")));
    }

    // The total and each detail price are taken from the showings now, so later price changes do
    // not alter the order.
    Cents total = 0;
    for (const auto &item : items)
        total += item.price;
    // The order, its number and all details are grouped under one Transaction and committed
    // together at the end.
    Transaction t(m_db);
    // The row is inserted with an empty number first, because orderNumber needs the new id.
    m_db.run("INSERT INTO orders(order_num, user_id, price, created) VALUES('', ?, ?, ?)", {user, total, nowSeconds()});
    const long long orderId = m_db.lastId();
    const std::string number = orderNumber(orderId);
    // Replaces the placeholder with the number derived from the id.
    m_db.run("UPDATE orders SET order_num = ? WHERE id = ?", {number, orderId});
    long long position = 0;
    // position runs 1..n in request order; other queries sort details by it.
    for (const auto &item : items)
        m_db.run("INSERT INTO order_details(order_id, showing_id, card_id, card_describe, price, position) "
                 "VALUES(?, ?, ?, ?, ?, ?)",
                 {orderId, item.showing, item.card, item.describe, item.price, ++position});
    t.commit();
    Json j = result(0, "订单创建成功");
    j.set("orderNum", number);
    j.set("orderId", orderId);
    j.set("price", yuan(total));
    return jsonReply(orderAnswer(j));
}

// Lists a user's orders in status "0" (unpaid) or "1" (paid), newest id first, each with its
// details. Unpaid orders also get timeover from orderExpired.
Reply Service::ordersByStatus(const Call &c)
{
    const long long user = userIdFrom(c.get("userId"));
    const std::string status = c.get("status");
    // A missing user takes precedence in the message over a bad status.
    if (!user || (status != "0" && status != "1")) {
        Json j = result(-1, user ? "订单状态有误" : "请先登录");
        j.set("orders", Json::array());
        return jsonReply(orderAnswer(j));
    }
    Json orders = Json::array();
    Stmt o(m_db.handle(), "SELECT id, order_num, price, evcn_price, pay_price, created, paid_time FROM orders "
                          "WHERE user_id = ? AND status = ? ORDER BY id DESC");
    o.bind(1, user).bind(2, idFrom(status));
    while (o.step()) {
        const long long orderId = o.integer(0);
        Json details = Json::array();
        // One query per order. The card text prefers the card's current description and falls back
        // to the copy saved at ordering once the card is gone. A detail whose showing, movie, city
        // or channel row is missing is left out by the inner joins.
        Stmt d(m_db.handle(),
               "SELECT d.id, m.id, m.name, ci.id, ci.name, d.card_id, COALESCE(ca.describe, d.card_describe), "
               "s.cast_date, s.cast_num, ch.number, ch.name, d.price FROM order_details d "
               "JOIN showings s ON s.id = d.showing_id JOIN movies m ON m.id = s.movie_id "
               "JOIN cities ci ON ci.id = s.city_id JOIN channels ch ON ch.id = s.channel_id "
               "LEFT JOIN cards ca ON ca.id = d.card_id WHERE d.order_id = ? ORDER BY d.position");
        d.bind(1, orderId);
        while (d.step())
            details.push(Json::object({{"orderdetailid", d.integer(0)},
                                       {"programeid", std::to_string(d.integer(1))},
                                       {"name", d.text(2)},
                                       {"cityName", d.text(4)},
                                       {"cityId", d.integer(3)},
                                       {"smartCard", Json::object({{"id", d.integer(5)}, {"discribe", d.text(6)}})},
                                       {"movieImgUrl", c.base() + "pics/poster_" + std::to_string(d.integer(1)) + ".png"},
                                       {"castdate", d.text(7)},
                                       {"castnum", d.text(8)},
                                       {"channelNumber", d.text(9)},
                                       {"channel", d.text(10)},
                                       {"odprice", yuan(d.integer(11))},
                                       {"price", formatMoney(d.integer(11))}}));
        // Both values are in cents.
        const Cents price = o.integer(2), evcn = o.integer(3);
        // A paid order shows what was recorded (NULL as 0). An unpaid one shows what is still due:
        // price 5000 with a 2000 coupon gives 3000.
        const Cents paid = status == "1" ? (o.isNull(4) ? 0 : o.integer(4)) : std::max(0LL, price - evcn);
        Json order = Json::object({{"orderid", orderId},
                                   {"ordernum", o.text(1)},
                                   {"price", yuan(price)},
                                   {"evcnPrice", yuan(evcn)},
                                   {"payPrice", yuan(paid)},
                                   {"status", idFrom(status)},
                                   {"orderDetails", details}});
        // Only unpaid orders get timeover.
        if (status == "0")
            order.set("timeover", orderExpired(orderId));
        orders.push(order);
    }
    Json j = result(0, "");
    j.set("orders", orders);
    return jsonReply(orderAnswer(j));
}

// The order of this user, or 0.
static long long orderOf(Db &db, const std::string &orderText, long long user)
{
    // Returns 0 for an unreadable id, or one that is not this user's order.
    const long long id = idFrom(orderText);
    if (!id)
        return 0;
    // value_or(0) turns "no row" into the same 0.
    return db.scalarInt("SELECT id FROM orders WHERE id = ? AND user_id = ?", {id, user}).value_or(0);
}

// Marks an order paid when nothing is due, answering a plain-text JSON with code 0 (paid, or
// already paid), 1 (missing), 2 (expired or cancelled) or 3 (money due).
Reply Service::empowerPayZero(const Call &c)
{
    auto answer = [](int code, const char *msg) { return textReply(Json::object({{"code", code}, {"msg", msg}}).dump()); };
    const long long order = orderOf(m_db, c.get("orderId"), userIdFrom(c.get("userId")));
    if (!order)
        return answer(1, "订单不存在");
    // A vanished row reads as 2.
    const long long status = m_db.scalarInt("SELECT status FROM orders WHERE id = ?", {order}).value_or(2);
    // Paid is checked before expiry, so a paid order whose showing has begun still answers code 0.
    if (status == 1)
        return answer(0, "订单已支付");
    if (orderExpired(order))
        return answer(2, "订单已过期或已取消");
    // A coupon that covers the whole price makes amountDue 0.
    if (amountDue(order) > 0)
        return answer(3, "订单金额不为零，不能免费支付");
    markPaid(order, "zero", 0, "");
    return answer(0, "支付成功");
}

// Builds the trade text the client hands to Alipay: percent-encoded key="value" pairs joined by
// "&", wrapped in XML and sent as plain-text JSON. Paid, expired and zero-due orders are refused
// first.
Reply Service::alipayTrade(const Call &c)
{
    auto refuse = [](const char *msg) { return textReply(result(-1, msg).dump()); };
    const long long order = orderOf(m_db, c.get("orderId"), userIdFrom(c.get("userId")));
    if (!order)
        return refuse("订单不存在");
    if (m_db.scalarInt("SELECT status FROM orders WHERE id = ?", {order}).value_or(2) == 1)
        return refuse("订单已支付");
    if (orderExpired(order))
        return refuse("订单已过期或已取消");
    const Cents due = amountDue(order);
    if (due <= 0)
        return refuse("订单无需支付");
    // The order number becomes out_trade_no, which alipayNotify uses to find the order.
    const std::string number = m_db.scalarText("SELECT order_num FROM orders WHERE id = ?", {order}).value_or("");
    std::string names;
    long long count = 0;
    Stmt s(m_db.handle(), "SELECT m.name FROM order_details d JOIN showings s ON s.id = d.showing_id "
                          "JOIN movies m ON m.id = s.movie_id WHERE d.order_id = ? ORDER BY d.position");
    s.bind(1, order);
    // All details are counted, but only the first movie name is kept.
    while (s.step())
        if (count++ == 0)
            names = s.text(0);
    // With three movies the subject is the first name plus "等3部"; with one, just the name.
    std::string subject = "Corvina点播：" + names + (count > 1 ? "等" + std::to_string(count) + "部" : "");
    // Pairs key="value" joined by "&", with "=", "\"" and "&" escaped as the trade reading expects.
    auto pair = [](const std::string &key, const std::string &value) { return key + "%3D%22" + value + "%22"; };
    // %3D, %22 and %26 are the percent-encodings of '=', '"' and '&'. total_fee is the amount due,
    // and notify_url points at this server's base.
    const std::string content = pair("partner", "2088000000000001") + "%26" + pair("seller", "corvina-merchant")
                                + "%26" + pair("out_trade_no", number) + "%26" + pair("subject", tradeText(subject))
                                + "%26" + pair("body", tradeText("点播订单" + number)) + "%26"
                                + pair("total_fee", formatMoney(due)) + "%26"
                                + pair("notify_url", c.base() + "epg/alipay/notify");
    // The percent-encoded content is XML-escaped again before being placed in the element.
    const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><result><content>" + xmlEscape(content)
                            + "</content></result>";
    Json j = result(0, "");
    j.set("result", xml);
    return textReply(j.dump());
}

// Under m_mutex, checks Alipay's RSA-SHA1 signature over the sorted parameters, then marks the
// order paid when the trade succeeded and total_fee equals the amount due. It answers plain
// "success" or "fail".
Reply Service::alipayNotify(const Call &c)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only what Alipay signed counts; without its public key nothing does.
    // Alipay's rule: every parameter but sign and sign_type, non-empty, sorted, "k=v" joined by "&".
    std::vector<std::pair<std::string, std::string>> params;
    // Empty values are left out of the signed text, as are sign and sign_type.
    for (const auto &f : c.fields)
        if (f.first != "sign" && f.first != "sign_type" && !f.second.empty())
            params.push_back(f);
    // Pairs sort by key, then value, byte-wise: b=2, a=1 signs as "a=1&b=2".
    std::sort(params.begin(), params.end());
    std::string data;
    for (const auto &p : params)
        data += (data.empty() ? "" : "&") + p.first + "=" + p.second;
    std::string signature;
    // The checks run left to right: no key, a wrong sign_type or undecodable base64 each fail
    // before verification is attempted.
    if (m_alipayPublicKeyPem.empty() || c.get("sign_type") != "RSA" || !base64Decode(c.get("sign"), signature)
        || !verifySha1(m_alipayPublicKeyPem, data, signature))
        return textReply("fail");
    // The order is found by its number, not its id.
    const auto order = m_db.scalarInt("SELECT id FROM orders WHERE order_num = ?", {c.get("out_trade_no")});
    if (!order || c.get("trade_no").empty())
        return textReply("fail");
    const std::string status = c.get("trade_status");
    // Other trade states are acknowledged without changing the order.
    if (status != "TRADE_SUCCESS" && status != "TRADE_FINISHED")
        return textReply("success"); // noted, nothing to do
    const long long orderStatus = m_db.scalarInt("SELECT status FROM orders WHERE id = ?", {*order}).value_or(2);
    // An order already paid also gets "success", so repeated notices stop.
    if (orderStatus == 1)
        return textReply("success"); // a repeated notification
    // Cancelled orders and any mismatch in amount get "fail".
    if (orderStatus != 0 || parseMoney(c.get("total_fee")) != amountDue(*order))
        return textReply("fail");
    // The amount paid is recorded as the current amount due, with Alipay's trade_no.
    markPaid(*order, "alipay", amountDue(*order), c.get("trade_no"));
    return textReply("success");
}

// Issues a UnionPay transaction number for an unpaid, unexpired order whose totalFee equals the
// amount due, and records it in unionpay_tn. An expired order gets the bare text "timeover" rather
// than JSON.
Reply Service::purchaseReceiver(const Call &c)
{
    auto refuse = [](const char *msg) { return textReply(result(-1, msg).dump()); };
    const long long order = orderOf(m_db, c.get("indentId"), userIdFrom(c.get("userId")));
    if (!order)
        return refuse("订单不存在");
    if (m_db.scalarInt("SELECT status FROM orders WHERE id = ?", {order}).value_or(2) == 1)
        return refuse("订单已支付");
    // Refusals are plain-text JSON with -1, except this one.
    if (orderExpired(order))
        return textReply("timeover");
    const Cents due = amountDue(order);
    if (due <= 0)
        return refuse("订单无需支付");
    // Amounts are compared in cents after parseMoney.
    if (parseMoney(c.get("totalFee")) != due)
        return refuse("支付金额与订单不符");
    if (!m_unionpay)
        return refuse("银联支付暂不可用");
    // A new number for the order voids the earlier ones.
    voidTransactions(order);
    // Earlier numbers are voided before this one is inserted, so the new number stays open. The
    // settlement URL points at this server's base.
    const std::string tn = m_unionpay->issueTransaction(due, c.base() + "epg/unionpay/settle");
    // The amount is stored here, and unionpaySettle later checks the bank's amount against it.
    m_db.run("INSERT INTO unionpay_tn(tn, order_id, amount, created) VALUES(?, ?, ?, ?)", {tn, order, due, nowSeconds()});
    Json j = result(0, "");
    j.set("tn", tn);
    return textReply(j.dump());
}

// Closes every open (state 0) number of the order with state 2 and a stored answer. unionpaySettle
// replays that answer if the bank later settles one of them.
void Service::voidTransactions(long long orderId)
{
    m_db.run("UPDATE unionpay_tn SET state = 2, answer = ? WHERE order_id = ? AND state = 0",
             {result(-1, "交易已失效").dump(), orderId});
}

// Under m_mutex, checks the bank's signature, then settles a transaction number exactly once. A
// number with a stored answer replays it. Otherwise a failed outcome, a stale number, an order no
// longer payable or a wrong amount closes it with state 2, and success marks the order paid with
// state 1.
Reply Service::unionpaySettle(const Call &c)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // All three fields enter the signature, so none can change without it failing.
    const std::string tn = c.get("tn"), outcome = c.get("result"), amountText = c.get("amount");
    // Only the bank's word counts: a settlement signed with the secret shared with UnionPay.
    if (m_unionpaySecret.empty() || tn.empty()
        || !sameSecret(c.get("signature"),
                       PaymentServices::settlementSignature(m_unionpaySecret, tn, outcome, amountText)))
        return jsonReply(result(-1, "交易验证失败"));
    // Columns are order_id, amount, created, state, answer.
    Stmt s(m_db.handle(), "SELECT order_id, amount, created, state, answer FROM unionpay_tn WHERE tn = ?");
    s.bind(1, tn);
    if (!s.step())
        return jsonReply(result(-1, "交易流水号不存在"));
    // A stored answer covers numbers already settled and numbers voided by voidTransactions or
    // orderCancel.
    if (!s.isNull(4)) {
        // Only the body is set from the stored text.
        Reply again; // a settlement sent again is answered as the first and changes nothing
        again.body = s.text(4);
        return again;
    }
    const long long order = s.integer(0);
    const Cents amount = s.integer(1);
    const long long created = s.integer(2);
    // Records the state and the exact answer, so a repeat of this settlement gets the same reply.
    auto settle = [&](int state, const Json &answer) {
        m_db.run("UPDATE unionpay_tn SET state = ?, answer = ? WHERE tn = ?", {(long long)state, answer.dump(), tn});
        return jsonReply(answer);
    };
    // A failed payment still answers code 0, and the number is closed.
    if (outcome != "success")
        return settle(2, result(0, "交易未完成"));
    // A number is good up to exactly 1800 seconds after issue. The order must also be unexpired
    // and still in status 0.
    if (created + kTnLifetime < nowSeconds() || orderExpired(order)
        || m_db.scalarInt("SELECT status FROM orders WHERE id = ?", {order}).value_or(2) != 0)
        return settle(2, result(-1, "交易已失效"));
    // The bank's amount must equal the one recorded, and that must still equal what is due.
    // Spending a coupon after issue changes what is due.
    if (parseMoney(amountText) != amount || amount != amountDue(order))
        return settle(2, result(-1, "支付金额与订单不符"));
    // markPaid and the number's state 1 are grouped in one Transaction, committed after the reply
    // is built.
    Transaction t(m_db);
    markPaid(order, "unionpay", amount, tn);
    Json j = result(0, "支付成功");
    j.set("orderId", order);
    Reply paid = settle(1, j);
    t.commit();
    return paid;
}

// Always answers success and reads nothing from the call.
Reply Service::servletCallback(const Call &) { return jsonReply(result(0, "")); }

// Builds a coupon object from a row read with EVCN_COLUMNS. city_ids is a comma list whose ids are
// looked up one by one and joined with "、". Ids with no city row are skipped.
Json Service::evcnJson(Stmt &s)
{
    // columns: id, name, perval, date_start, date_end, city_ids, programe_list, remark, void, use_status,
    //          used_time, used_city, used_programe
    std::string cityNames;
    // The raw id list is also sent unchanged as cityIdList.
    const std::string ids = s.text(5);
    long long covered = 0;
    size_t start = 0;
    // Using "<=" visits the piece after the last comma. "3,5" gives "3" and "5"; "" gives one
    // empty piece, looked up as id 0.
    while (start <= ids.size()) {
        size_t comma = ids.find(',', start);
        if (comma == std::string::npos)
            comma = ids.size();
        // One lookup per piece, each trimmed and read with idFrom.
        const auto name = m_db.scalarText("SELECT name FROM cities WHERE id = ?", {idFrom(trim(ids.substr(start, comma - start)))});
        if (name) {
            cityNames += (cityNames.empty() ? "" : "、") + *name;
            ++covered;
        }
        start = comma + 1;
    }
    // When more than one city is named and the count equals the whole table, the names are
    // replaced by the all-cities label. value_or(-1) never matches a count.
    if (covered > 1 && covered == m_db.scalarInt("SELECT COUNT(*) FROM cities").value_or(-1))
        cityNames = "全部城市";
    // date_end and today() are compared as text.
    const bool expired = s.text(4) < today();
    return Json::object({{"evcnId", s.text(0)},
                         {"epkName", s.text(1)},
                         {"epkPerval", yuan(s.integer(2))},
                         {"epkDateStart", s.text(3)},
                         {"epkDateEnd", s.text(4)},
                         {"useStatus", s.integer(8) ? 2 : s.integer(9)},
                         {"overTimeTag", expired ? 1 : 0},
                         {"cityList", cityNames},
                         {"cityIdList", ids},
                         {"programeList", s.text(6)},
                         {"epkRemark", s.text(7)},
                         {"cityName", s.text(11)},
                         {"programeName", s.text(12)},
                         {"evcnUsetime", s.text(10)}});
}

// The COALESCE calls turn NULL usage fields into '' for evcnJson, which reads them as text 10–12.
#define EVCN_COLUMNS                                                                                               \
    "id, name, perval, date_start, date_end, city_ids, programe_list, remark, void, use_status, "                  \
    "COALESCE(used_time, ''), COALESCE(used_city, ''), COALESCE(used_programe, '')"

// Lists the user's coupons: unused first, then by end date and id. With an evcnId field present,
// even an empty one, only that coupon is listed.
Reply Service::evcnList(const Call &c)
{
    const long long user = userIdFrom(c.get("userId"));
    Json list = Json::array();
    if (!user) {
        Json j = result(-1, "用户不存在");
        j.set("evcnList", list);
        return jsonReply(j);
    }
    // has() tests presence, not value.
    const bool one = c.has("evcnId");
    Stmt s(m_db.handle(), one ? "SELECT " EVCN_COLUMNS " FROM evcns WHERE user_id = ? AND id = ?"
                              : "SELECT " EVCN_COLUMNS " FROM evcns WHERE user_id = ? ORDER BY use_status, date_end, id");
    s.bind(1, user);
    if (one)
        s.bind(2, trim(c.get("evcnId")));
    while (s.step())
        list.push(evcnJson(s));
    Json j = result(0, "");
    j.set("evcnList", list);
    return jsonReply(j);
}

// Claims an unowned coupon into the user's wallet. The result code is always 0, and msgStatus
// tells the case: 2 missing, 0 void or expired, 1 already owned or used, 3 done; -1 means not
// logged in.
Reply Service::evcnRecharge(const Call &c)
{
    // The helper returns JSON, not a reply, so the success path can add fields first.
    auto answer = [](int status, const char *msg) {
        Json j = result(0, msg);
        j.set("msgStatus", status);
        return j;
    };
    const long long user = userIdFrom(c.get("userId"));
    if (!user)
        return jsonReply(answer(-1, "请先登录"));
    const std::string id = trim(c.get("evcnId"));
    Stmt s(m_db.handle(), "SELECT void, date_end, user_id, use_status, perval, name FROM evcns WHERE id = ?");
    s.bind(1, id);
    if (id.empty() || !s.step())
        return jsonReply(answer(2, "电子券不存在"));
    // Void and expiry are checked before ownership; date_end is compared as text with today().
    if (s.integer(0) || s.text(1) < today())
        return jsonReply(answer(0, "电子券已作废或已过期"));
    // Any owner, the caller included, counts as used.
    if (!s.isNull(2) || s.integer(3) != 0)
        return jsonReply(answer(1, "电子券已被使用"));
    const Cents value = s.integer(4);
    const std::string name = s.text(5);
    // The user_id IS NULL guard only fills a coupon that is still unowned.
    m_db.run("UPDATE evcns SET user_id = ? WHERE id = ? AND user_id IS NULL", {user, id});
    Json j = answer(3, "电子券充入成功");
    j.set("evcnId", id);
    j.set("epkPerval", yuan(value));
    j.set("epkName", name);
    return jsonReply(j);
}

// Applies one of the order owner's coupons to an order. With zeroStatus "0" the coupon must cover
// the whole price; with "1" it may cover part. Traced: value 3000 on price 5000 gives discount
// 3000 and rest 2000, so "0" is refused while "1" stores evcn_price 3000, leaving amountDue 2000.
// Value 6000 gives rest 0, and the order is marked paid.
Reply Service::evcnSpend(const Call &c)
{
    auto status = [](int msgStatus, const char *msg) {
        Json j = result(0, msg);
        j.set("msgStatus", msgStatus);
        return jsonReply(j);
    };
    // The user comes from the order row, not the request.
    const long long order = idFrom(c.get("orderId"));
    Stmt o(m_db.handle(), "SELECT user_id, status, price, evcn_id FROM orders WHERE id = ?");
    o.bind(1, order);
    if (!order || !o.step())
        return jsonReply(result(-1, "订单不存在"));
    // Columns are user_id, status, price, evcn_id.
    const long long user = o.integer(0);
    const Cents price = o.integer(2);
    if (o.integer(1) == 1)
        return jsonReply(result(-1, "订单已支付"));
    if (orderExpired(order))
        return jsonReply(result(-1, "订单已过期或已取消"));
    if (!o.isNull(3))
        return jsonReply(result(-1, "每张订单限用一张电子券"));
    // Only "0" and "1" are accepted.
    const std::string zero = c.get("zeroStatus");
    if (zero != "0" && zero != "1")
        return jsonReply(result(-1, "请求参数错误"));

    const std::string id = trim(c.get("evcnId"));
    Stmt s(m_db.handle(), "SELECT void, date_end, use_status, perval, city_ids FROM evcns WHERE id = ? AND user_id = ?");
    s.bind(1, id).bind(2, user);
    if (id.empty() || !s.step())
        return status(2, "电子券不存在");
    // Being used is checked before expiry, so a used, expired coupon answers 1.
    if (s.integer(2) != 0)
        return status(1, "电子券已被使用");
    if (s.integer(0) || s.text(1) < today())
        return status(0, "电子券已过期");
    const Cents value = s.integer(3);
    std::set<std::string> cities;
    const std::string ids = s.text(4);
    size_t start = 0;
    // Same splitting as evcnJson, but kept as trimmed text. "05" does not match city 5.
    while (start <= ids.size()) {
        size_t comma = ids.find(',', start);
        if (comma == std::string::npos)
            comma = ids.size();
        cities.insert(trim(ids.substr(start, comma - start)));
        start = comma + 1;
    }
    std::string usedCity, usedMovie;
    Stmt d(m_db.handle(), "SELECT s.city_id, ci.name, m.name FROM order_details d JOIN showings s ON s.id = d.showing_id "
                          "JOIN cities ci ON ci.id = s.city_id JOIN movies m ON m.id = s.movie_id "
                          "WHERE d.order_id = ? ORDER BY d.position");
    d.bind(1, order);
    while (d.step()) {
        // Every showing's city must be in the coupon's list.
        if (!cities.count(std::to_string(d.integer(0))))
            return jsonReply(result(-1, "该电子券不适用于订单的城市"));
        // The usage record keeps the first detail's city and movie.
        if (usedCity.empty()) {
            usedCity = d.text(1);
            usedMovie = d.text(2);
        }
    }
    // The discount never exceeds the order price.
    const Cents discount = std::min(value, price);
    const Cents rest = price - discount;
    // This check comes before any write, so a refusal changes nothing.
    if (zero == "0" && rest > 0)
        return jsonReply(result(-1, "电子券面值不足以支付该订单"));

    // Spending the coupon, storing it on the order and, when nothing is left, marking the order
    // paid are committed together.
    Transaction t(m_db);
    // The use_status = 0 guard together with changes() == 1 lets only one spend of a coupon
    // succeed. A lost race answers as used.
    m_db.run("UPDATE evcns SET use_status = 1, used_order_id = ?, used_time = ?, used_city = ?, used_programe = ? "
             "WHERE id = ? AND use_status = 0",
             {order, nowText(), usedCity, usedMovie, id});
    // changes() counts the rows changed by the UPDATE just above.
    if (m_db.changes() != 1)
        return status(1, "电子券已被使用");
    m_db.run("UPDATE orders SET evcn_id = ?, evcn_price = ? WHERE id = ?", {id, discount, order});
    // With nothing left to pay, markPaid records way "evcn" with 0 paid.
    if (rest <= 0)
        markPaid(order, "evcn", 0, "");
    t.commit();
    Json j = result(0, "电子券支付成功");
    j.set("msgStatus", 3);
    j.set("rest", formatMoney(rest));
    return jsonReply(j);
}

// Cancels an unpaid order: its coupon goes back, the order moves to status 2 and any open UnionPay
// numbers are voided, all in one transaction. Paid orders are refused, and an already cancelled
// one answers success again.
Reply Service::orderCancel(const Call &c)
{
    const long long order = idFrom(c.get("orderId"));
    // An unreadable id skips the query and reads as missing.
    const auto st = order ? m_db.scalarInt("SELECT status FROM orders WHERE id = ?", {order}) : std::nullopt;
    if (!st)
        return jsonReply(result(-1, "订单不存在"));
    if (*st == 1)
        return jsonReply(result(-1, "已支付的订单不能取消"));
    // Cancelling twice gives the same success answer.
    if (*st == 2)
        return jsonReply(result(0, "订单已取消"));
    // The coupon release, the status change and the voiding are committed together.
    Transaction t(m_db);
    // A coupon spent on an unpaid order goes back to the wallet.
    m_db.run("UPDATE evcns SET use_status = 0, used_order_id = NULL, used_time = NULL, used_city = NULL, "
             "used_programe = NULL WHERE used_order_id = ?",
             {order});
    // Clearing evcn_id and evcn_price makes amountDue the full price again.
    m_db.run("UPDATE orders SET status = 2, evcn_id = NULL, evcn_price = 0 WHERE id = ?", {order});
    // Later settlements of this order's numbers replay the voided answer.
    voidTransactions(order);
    t.commit();
    return jsonReply(result(0, "订单已取消"));
}
