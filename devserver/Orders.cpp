/*
 * Implements the order, payment and coupon actions over the state kept in m_store. addOrder reads
 * the castdetail fields through readItems and closeShowing, prices the items from the stored
 * showings and inserts the order. Alipay payments then pass through alipayTrade, alipayCharge and
 * alipayNotify, and UnionPay payments through purchaseReceiver and unionpaySettle. Status 0 is
 * unpaid and 1 is paid; status 2 or a missing order counts as expired. Before an unpaid order is
 * answered for or changed, bookHeldCharge books any charge the payment services already hold, and
 * releaseRunOutCoupons runs before orders or coupons are listed or spent.
 */
#include "Orders.h"

#include "Clock.h"
#include "Crypto.h"
#include "PaymentServices.h"

#include <algorithm>
#include <set>

namespace {

// Upper bound on num in addOrder, which also bounds the quadratic duplicate and closeness checks.
constexpr int kMaxOrderItems = 20;
constexpr long long kCloseMinutes = 120;   // showings on one card closer than this need a forced order
constexpr long long kTnLifetime = 30 * 60; // seconds a UnionPay transaction number stays good

// Order actions answer with their result object wrapped as the only element of an array.
Json orderAnswer(const Json &object)
{
    Json a = Json::array();
    a.push(object);
    return a;
}

// Text that survives the trade-parameter reading: no "=", "&" or double quote.
std::string tradeText(const std::string &s)
{
    // Strips "=", "&" and the double quote before percentEncode, so a movie name cannot add or
    // split trade pairs.
    std::string out;
    for (char c : s)
        if (c != '=' && c != '&' && c != '"')
            out += c;
    return percentEncode(out);
}

// "a,b,c" into its trimmed parts.
std::vector<std::string> commaParts(const std::string &text)
{
    // Each part is trimmed and empty parts are kept: "a, b,,c" gives a, b, an empty part and c,
    // and an empty text gives one empty part.
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        parts.push_back(trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return parts;
}

} // namespace

void Orders::addActions(ActionTable &actions)
{
    // Each handler captures this, so the Orders object must outlive the table it fills.
    actions["OrderAction_addOrder"] = [this](const Call &c) { return addOrder(c); };
    actions["OrderAction_selectOrderByStatus"] = [this](const Call &c) { return ordersByStatus(c); };
    actions["OrderAction_empowerPayZero"] = [this](const Call &c) { return empowerPayZero(c); };
    actions["PayAction_alipay"] = [this](const Call &c) { return alipayTrade(c); };
    actions["servlet/PurchaseReceiver"] = [this](const Call &c) { return purchaseReceiver(c); };
    // servlet/callback always answers code 0 and touches no state.
    actions["servlet/callback"] = [](const Call &) { return jsonReply(result(0, "")); };
    actions["EpkBatchForApkAction_getEvcnInformationByUserId"] = [this](const Call &c) { return evcnList(c); };
    actions["EpkBatchForApkAction_evcnRecharge"] = [this](const Call &c) { return evcnRecharge(c); };
    actions["EpkBatchForApkAction_getProgrameInformation"] = [this](const Call &c) { return evcnSpend(c); };
    actions["EpkBatchForApkAction_orderCancelForEvcn"] = [this](const Call &c) { return orderCancel(c); };
}

bool Orders::orderExpired(long long order)
{
    const auto status = m_store.status(order);
    // A missing order or status 2 counts as expired, as does any order holding a showing whose
    // start minute has come.
    if (!status || *status == 2)
        return true;
    const long long now = Clock::nowMinutes();
    for (const auto &[date, time] : m_store.starts(order))
        if (Clock::minutesOf(date, time) <= now)
            return true;
    return false;
}

std::variant<std::vector<Orders::Item>, Json> Orders::readItems(const Call &c, long long user, long long count)
{
    std::vector<Item> items;
    const long long now = Clock::nowMinutes();
    for (long long i = 1; i <= count; ++i) {
        // "[castdetailId, cityId, cardId]"
        std::string entry = trim(c.get("castdetail" + std::to_string(i)));
        // Brackets are optional, so "[12, 3, 7]" and "12,3,7" both give showing 12, city 3 and
        // card 7. Any other number of parts refuses the order.
        if (!entry.empty() && entry.front() == '[')
            entry.erase(0, 1);
        if (!entry.empty() && entry.back() == ']')
            entry.pop_back();
        const std::vector<std::string> parts = commaParts(entry);
        if (parts.size() != 3)
            return result(-1, "订单信息有误");
        Item item;
        item.stored.showing = idFrom(parts[0]);
        item.stored.card = idFrom(parts[2]);
        item.city = idFrom(parts[1]);
        // An id of 0 skips the lookup and reads as an unknown showing.
        const auto showing = item.stored.showing ? m_store.showing(item.stored.showing) : std::nullopt;
        if (!showing)
            return result(-1, "该场次不存在");
        if (showing->cityId != item.city)
            return result(-1, "场次与城市不符");
        // Price and start come from the stored showing, never from the request.
        item.stored.price = showing->price;
        item.start = Clock::minutesOf(showing->date, showing->time);
        if (item.start <= now)
            return result(-1, "该场次已开始，请选择其他场次");
        // The card must resolve through m_cards for this user; otherwise no describe is found and
        // the order is refused.
        const auto describe = item.stored.card ? m_cards.describeOf(item.stored.card, user) : std::nullopt;
        if (!describe)
            return result(-1, "请选择观看客厅");
        item.stored.describe = *describe;
        // The same showing on the same card twice refuses the whole order, while the same showing
        // on different cards is allowed.
        for (const auto &other : items)
            if (other.stored.showing == item.stored.showing && other.stored.card == item.stored.card)
                return result(-1, "订单中有重复的场次");
        items.push_back(item);
    }
    return items;
}

// Two showings on one card starting less than two hours apart, within the order or against the
// user's paid and open orders.
bool Orders::closeShowing(long long user, const std::vector<Item> &items)
{
    // Distances are absolute minutes, so 19:00 and 20:30 on one card (90 apart) are close, while
    // 19:00 and 21:00 (exactly 120 apart) are not.
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j)
            if (items[i].stored.card == items[j].stored.card && std::llabs(items[i].start - items[j].start) < kCloseMinutes)
                return true;
    const long long now = Clock::nowMinutes();
    for (const auto &booked : m_store.bookedShowings(user)) {
        const long long start = Clock::minutesOf(booked.date, booked.time);
        // Booked showings that have already started are ignored, so only future ones can clash.
        for (const auto &item : items)
            if (item.stored.card == booked.card && start > now && std::llabs(item.start - start) < kCloseMinutes)
                return true;
    }
    return false;
}

Reply Orders::addOrder(const Call &c)
{
    const long long user = m_accounts.userId(c.get("userId"));
    if (!user)
        return jsonReply(orderAnswer(result(-1, "请先登录")));
    // num must be 1 to 20, and exactly that many castdetailN fields are read, numbered from 1.
    const long long num = idFrom(c.get("num"));
    if (num < 1 || num > kMaxOrderItems)
        return jsonReply(orderAnswer(result(-1, "订单信息有误")));
    auto read = readItems(c, user, num);
    if (const Json *refusal = std::get_if<Json>(&read))
        return jsonReply(orderAnswer(*refusal));
    const auto &items = std::get<std::vector<Item>>(read);
    // createStatus "1" skips the closeness check, which is how a client continues after the -3
    // answer; any other value runs the check.
    if (c.get("createStatus") != "1" && closeShowing(user, items))
        return jsonReply(orderAnswer(result(-3, "您的订单中已有时间相近的影片，是否继续?")));

    // The order costs its showings' prices, whatever the client says.
    Cents total = 0;
    std::vector<OrdersStore::Item> stored;
    for (const auto &item : items) {
        total += item.stored.price;
        stored.push_back(item.stored);
    }
    // insert returns the new id and the order number; the price is reported in yuan, so 2550 cents
    // shows as 25.5.
    const auto [orderId, number] = m_store.insert(user, total, stored);
    Json j = result(0, "订单创建成功");
    j.set("orderNum", number);
    j.set("orderId", orderId);
    j.set("price", yuan(total));
    return jsonReply(orderAnswer(j));
}

// Before the merchant answers for or changes an unpaid order, it asks the payment services
// whether they hold a charge for it (as a merchant queries a trade): one whose notification has
// not come yet, or was lost, is booked first. Otherwise the order could be cancelled, paid by a
// coupon or given its coupon back underneath a charge that then no longer fits.
std::optional<long long> Orders::bookHeldCharge(long long order, const std::string &number)
{
    const auto status = m_store.status(order);
    // status != 0 also holds for a missing order. So missing, paid and status-2 orders, or a run
    // without payment services, return the stored status untouched.
    if (!m_services || status != 0)
        return status;
    // An empty number means the caller has only the id, so the stored number is looked up.
    const auto charge = m_services->alipayChargeOfOrder(number.empty() ? m_store.numberOf(order) : number);
    if (!charge)
        return status;
    // The charge is booked at the amount and trade number the service holds, not at the amount
    // due.
    m_store.markPaid(order, "alipay", charge->amount, charge->tradeNo);
    return 1;
}

// A coupon spent on an order that ran out unpaid is unspent again from that moment, as on a cancel.
void Orders::releaseRunOutCoupons()
{
    const std::string now = Clock::nowText();
    // Each run-out order is checked for a held charge first. Releasing before that would return a
    // coupon on an order that turns out to be paid.
    for (long long order : m_store.runOutWithCoupon(now))
        bookHeldCharge(order); // charged before it ran out: the coupon stays spent
    m_store.releaseRunOutCoupons(now);
}

Reply Orders::ordersByStatus(const Call &c)
{
    const long long user = m_accounts.userId(c.get("userId"));
    // Held charges are booked for every unpaid order of the user before listing, so a charge whose
    // notification is late already shows as paid.
    for (long long order : user ? m_store.unpaidOf(user) : std::vector<long long>{})
        bookHeldCharge(order);
    releaseRunOutCoupons();
    const std::string status = c.get("status");
    if (!user || (status != "0" && status != "1")) {
        Json j = result(-1, user ? "订单状态有误" : "请先登录");
        j.set("orders", Json::array());
        return jsonReply(orderAnswer(j));
    }
    Json orders = Json::array();
    for (const auto &o : m_store.ofUser(user, idFrom(status))) {
        Json details = Json::array();
        for (const auto &d : m_store.details(o.id))
            details.push(Json::object({{"orderdetailid", d.id},
                                       {"programeid", std::to_string(d.movieId)},
                                       {"name", d.movieName},
                                       {"cityName", d.cityName},
                                       {"cityId", d.cityId},
                                       {"smartCard", Json::object({{"id", d.cardId}, {"discribe", d.cardDescribe}})},
                                       {"movieImgUrl", c.base() + "pics/poster_" + std::to_string(d.movieId) + ".png"},
                                       {"castdate", d.date},
                                       {"castnum", d.time},
                                       {"channelNumber", d.channelNumber},
                                       {"channel", d.channel},
                                       {"odprice", yuan(d.price)},
                                       {"price", formatMoney(d.price)}}));
        // Paid orders show what was paid. Unpaid ones show the price less the coupon share,
        // floored at 0, so price 3000 with a share of 5000 shows 0.
        const Cents paid = status == "1" ? o.paid.value_or(0) : std::max(0LL, o.price - o.couponShare);
        Json order = Json::object({{"orderid", o.id},
                                   {"ordernum", o.number},
                                   {"price", yuan(o.price)},
                                   {"evcnPrice", yuan(o.couponShare)},
                                   {"payPrice", yuan(paid)},
                                   {"status", idFrom(status)},
                                   {"orderDetails", details}});
        // Only unpaid orders carry timeover.
        if (status == "0")
            order.set("timeover", orderExpired(o.id));
        orders.push(order);
    }
    Json j = result(0, "");
    j.set("orders", orders);
    return jsonReply(orderAnswer(j));
}

Reply Orders::empowerPayZero(const Call &c)
{
    auto answer = [](int code, const char *msg) { return textReply(Json::object({{"code", code}, {"msg", msg}}).dump()); };
    // orderOf looks the order up by id and user together, so another user's order reads as
    // missing.
    const long long order = m_store.orderOf(c.get("orderId"), m_accounts.userId(c.get("userId")));
    if (!order)
        return answer(1, "订单不存在");
    // A held charge is booked before the free payment is considered, so an order already charged
    // is never also marked paid at zero.
    if (bookHeldCharge(order) == 1)
        return answer(0, "订单已支付");
    if (orderExpired(order))
        return answer(2, "订单已过期或已取消");
    // Only orders whose amount due is 0 or less may be marked paid this way.
    if (m_store.amountDue(order) > 0)
        return answer(3, "订单金额不为零，不能免费支付");
    m_store.markPaid(order, "zero", 0, "");
    return answer(0, "支付成功");
}

Reply Orders::alipayTrade(const Call &c)
{
    auto refuse = [](const char *msg) { return textReply(result(-1, msg).dump()); };
    const long long order = m_store.orderOf(c.get("orderId"), m_accounts.userId(c.get("userId")));
    if (!order)
        return refuse("订单不存在");
    if (bookHeldCharge(order) == 1)
        return refuse("订单已支付");
    if (orderExpired(order))
        return refuse("订单已过期或已取消");
    // The trade asks for the amount due, which total_fee writes through formatMoney, so 2550 cents
    // becomes "25.50".
    const Cents due = m_store.amountDue(order);
    if (due <= 0)
        return refuse("订单无需支付");
    const std::string number = m_store.numberOf(order);
    const std::vector<std::string> names = m_store.movieNames(order);
    // The subject names the first movie and adds a count suffix when the order holds more than
    // one.
    const std::string subject = "Corvina点播：" + (names.empty() ? std::string() : names.front())
                                + (names.size() > 1 ? "等" + std::to_string(names.size()) + "部" : "");
    // Pairs key="value" joined by "&", with "=", "\"" and "&" escaped as the trade reading expects.
    auto pair = [](const std::string &key, const std::string &value) { return key + "%3D%22" + value + "%22"; };
    // Each pair is key%3D%22value%22 and pairs are joined by %26, the percent-encoded forms of =,
    // " and &. The whole text is then markup-escaped into the content element.
    const std::string content = pair("partner", "2088000000000001") + "%26" + pair("seller", "corvina-merchant")
                                + "%26" + pair("out_trade_no", number) + "%26" + pair("subject", tradeText(subject))
                                + "%26" + pair("body", tradeText("点播订单" + number)) + "%26"
                                + pair("total_fee", formatMoney(due)) + "%26"
                                + pair("notify_url", c.base() + "epg/alipay/notify");
    const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><result><content>" + markupEscape(content)
                            + "</content></result>";
    Json j = result(0, "");
    j.set("result", xml);
    return textReply(j.dump());
}

// An empty string accepts the charge, and any other return is the refusal text. The order number
// is handed to bookHeldCharge so it need not be looked up again.
std::string Orders::alipayCharge(const std::string &orderNumber, Cents amount)
{
    const auto order = m_store.byNumber(orderNumber);
    if (!order)
        return "订单不存在";
    if (bookHeldCharge(*order, orderNumber) == 1)
        return "该订单已支付";
    if (orderExpired(*order))
        return "订单已过期或已取消";
    // The amount must equal the amount due exactly, in cents.
    if (amount != m_store.amountDue(*order))
        return "支付金额与订单不符";
    return "";
}

Reply Orders::alipayNotify(const Call &c)
{
    // Only what Alipay signed counts; without its public key nothing does.
    // Alipay's rule: every parameter but sign and sign_type, non-empty, sorted, "k=v" joined by "&".
    // Unescaped, so a key or value holding "&", "=" or a quote could be cut into other pairs
    // under the same signature: such a notification is refused. So is one that gives a key twice:
    // an empty value is left out of the signed text, and could stand before the signed one.
    std::vector<std::pair<std::string, std::string>> params;
    std::set<std::string> keys;
    // A repeated key fails even for sign or sign_type. The check comes before empty values are
    // skipped, so an empty duplicate is caught too.
    for (const auto &f : c.fields) {
        if (!keys.insert(f.first).second)
            return textReply("fail");
        if (f.first == "sign" || f.first == "sign_type" || f.second.empty())
            continue;
        if ((f.first + f.second).find_first_of("&=\"") != std::string::npos)
            return textReply("fail");
        params.push_back(f);
    }
    // Keys are unique here, so the sort orders by key alone: fields b=2, a=1 and sign give the
    // signed text "a=1&b=2".
    std::sort(params.begin(), params.end());
    std::string data;
    for (const auto &p : params)
        data += (data.empty() ? "" : "&") + p.first + "=" + p.second;
    std::string signature;
    // Only sign_type RSA is accepted; the signature arrives base64-encoded in sign and is checked
    // as SHA-1 against the configured key.
    if (m_alipayPublicKeyPem.empty() || c.get("sign_type") != "RSA" || !base64Decode(c.get("sign"), signature)
        || !verifySha1(m_alipayPublicKeyPem, data, signature))
        return textReply("fail");
    const std::string tradeNo = c.get("trade_no");
    const auto order = m_store.byNumber(c.get("out_trade_no"));
    if (!order || tradeNo.empty())
        return textReply("fail");
    const std::string status = c.get("trade_status");
    // Other trade states are acknowledged with success and book nothing.
    if (status != "TRADE_SUCCESS" && status != "TRADE_FINISHED")
        return textReply("success"); // noted, nothing to do
    // Booked only as a trade Alipay holds paid, for this order and this amount.
    const auto paid = m_services ? m_services->alipayChargeByTradeNo(tradeNo) : std::nullopt;
    // The notification's claims are checked against the service's record for this trade number: it
    // must name the same order number, and total_fee must parse to the same cents. An unparsable
    // fee gives nullopt and fails.
    if (!paid || paid->orderNumber != c.get("out_trade_no") || parseMoney(c.get("total_fee")) != paid->amount)
        return textReply("fail");
    // A vanished order reads as status 2 and so fails below.
    const long long orderStatus = m_store.status(*order).value_or(2);
    if (orderStatus == 1) // a repeated notification; a paid order is not paid by another trade
        return textReply(m_store.tradeNoOf(*order) == tradeNo ? "success" : "fail");
    // The amount must still equal what is due now, so a payment that no longer matches the order
    // is not booked.
    if (orderStatus != 0 || paid->amount != m_store.amountDue(*order))
        return textReply("fail");
    m_store.markPaid(*order, "alipay", paid->amount, tradeNo);
    return textReply("success");
}

Reply Orders::purchaseReceiver(const Call &c)
{
    auto refuse = [](const char *msg) { return textReply(result(-1, msg).dump()); };
    // The order id comes in the indentId field here.
    const long long order = m_store.orderOf(c.get("indentId"), m_accounts.userId(c.get("userId")));
    if (!order)
        return refuse("订单不存在");
    if (bookHeldCharge(order) == 1)
        return refuse("订单已支付");
    // An expired order is answered with the plain text timeover rather than a JSON refusal.
    if (orderExpired(order))
        return textReply("timeover");
    const Cents due = m_store.amountDue(order);
    if (due <= 0)
        return refuse("订单无需支付");
    // totalFee must name the amount due exactly. For 2550 cents, "25.5" and "25.50" pass, while
    // "25.500" does not parse and is refused.
    if (parseMoney(c.get("totalFee")) != due)
        return refuse("支付金额与订单不符");
    if (!m_services)
        return refuse("银联支付暂不可用");
    // A new number for the order voids the earlier ones.
    m_store.voidTransactions(order, result(-1, "交易已失效").dump());
    // Earlier numbers of the order are first voided with a refusal stored as their answer, so a
    // later settlement for one replays it instead of paying. The new number is issued for the
    // amount due and recorded with the order and that amount for unionpaySettle to check.
    const std::string tn = m_services->issueTransaction(due, c.base() + "epg/unionpay/settle");
    m_store.addTransaction(tn, order, due);
    Json j = result(0, "");
    j.set("tn", tn);
    return textReply(j.dump());
}

Reply Orders::unionpaySettle(const Call &c)
{
    // The signature covers the tn, result and amount texts exactly as received and is compared
    // through sameSecret.
    const std::string tn = c.get("tn"), outcome = c.get("result"), amountText = c.get("amount");
    // Only the bank's word counts: a settlement signed with the secret shared with UnionPay.
    if (m_unionpaySecret.empty() || tn.empty()
        || !sameSecret(c.get("signature"),
                       PaymentServices::settlementSignature(m_unionpaySecret, tn, outcome, amountText)))
        return jsonReply(result(-1, "交易验证失败"));
    const auto t = m_store.transaction(tn);
    if (!t)
        return jsonReply(result(-1, "交易流水号不存在"));
    // A stored answer means this tn was already settled or voided, so its body is replayed and
    // nothing else is set on the reply.
    if (t->answer) {
        Reply again; // a settlement sent again is answered as the first and changes nothing
        again.body = *t->answer;
        return again;
    }
    // From here every outcome stores its answer with the tn, with state 2 for each refusal, so any
    // later call replays it.
    auto settle = [&](int state, const Json &answer) {
        m_store.settle(tn, state, answer.dump());
        return jsonReply(answer);
    };
    // UnionPay gave up on it (no answer came in time): it is not settled behind the bank's back.
    if (m_services && !m_services->unionpaySettling(tn))
        return settle(2, result(-1, "交易已失效"));
    if (outcome != "success")
        return settle(2, result(0, "交易未完成"));
    // An order Alipay charged is not charged again, even before its notification came.
    const auto status = bookHeldCharge(t->order);
    // A tn lives 1800 seconds: one created at 1000 is still good at 2800 and void at 2801.
    // bookHeldCharge runs just before this, so an order Alipay already charged is no longer status
    // 0 and the tn is voided.
    if (t->created + kTnLifetime < Clock::nowSeconds() || orderExpired(t->order) || status != 0)
        return settle(2, result(-1, "交易已失效"));
    // The settled amount and the issued amount must match, and the issued amount must still equal
    // the amount due, which may have changed since the number was issued.
    if (parseMoney(amountText) != t->amount || t->amount != m_store.amountDue(t->order))
        return settle(2, result(-1, "支付金额与订单不符"));
    Json j = result(0, "支付成功");
    j.set("orderId", t->order);
    m_store.settlePaid(tn, t->order, t->amount, j.dump());
    return jsonReply(j);
}

std::optional<std::string> Orders::unionpayAnswer(const std::string &tn)
{
    const auto t = m_store.transaction(tn);
    // Returns nullopt both for an unknown tn and for one not yet settled or voided.
    return t ? t->answer : std::nullopt;
}

Json Orders::couponJson(const OrdersStore::Coupon &c)
{
    std::string cityNames;
    long long covered = 0;
    // Only ids that name a known city are listed, joined by the ideographic comma.
    for (const auto &id : commaParts(c.cityIds)) {
        if (const auto name = m_catalogue.cityName(idFrom(id))) {
            cityNames += (cityNames.empty() ? "" : "、") + *name;
            ++covered;
        }
    }
    // When more than one city is covered and together they are all of the catalogue's cities, the
    // list is replaced by a single label.
    if (covered > 1 && covered == m_catalogue.cityCount())
        cityNames = "全部城市";
    // A voided coupon reports use status 2, and overTimeTag compares the end date as text with
    // Clock::today().
    return Json::object({{"evcnId", c.id},
                         {"epkName", c.name},
                         {"epkPerval", yuan(c.value)},
                         {"epkDateStart", c.dateStart},
                         {"epkDateEnd", c.dateEnd},
                         {"useStatus", c.voided ? 2 : c.useStatus},
                         {"overTimeTag", c.dateEnd < Clock::today() ? 1 : 0},
                         {"cityList", cityNames},
                         {"cityIdList", c.cityIds},
                         {"programeList", c.programeList},
                         {"epkRemark", c.remark},
                         {"cityName", c.usedCity},
                         {"programeName", c.usedMovie},
                         {"evcnUsetime", c.usedTime}});
}

Reply Orders::evcnList(const Call &c)
{
    const long long user = m_accounts.userId(c.get("userId"));
    Json list = Json::array();
    if (!user) {
        Json j = result(-1, "用户不存在");
        j.set("evcnList", list);
        return jsonReply(j);
    }
    // Run-out coupons are released first, so the list shows them as unspent.
    releaseRunOutCoupons();
    // The filter applies whenever evcnId is present, even when it is empty, in which case the
    // trimmed empty id is passed.
    const auto only = c.has("evcnId") ? std::optional<std::string>(trim(c.get("evcnId"))) : std::nullopt;
    for (const auto &coupon : m_store.couponsOf(user, only))
        list.push(couponJson(coupon));
    Json j = result(0, "");
    j.set("evcnList", list);
    return jsonReply(j);
}

Reply Orders::evcnRecharge(const Call &c)
{
    auto answer = [](int status, const char *msg) {
        Json j = result(0, msg);
        j.set("msgStatus", status);
        return j;
    };
    const long long user = m_accounts.userId(c.get("userId"));
    if (!user)
        return jsonReply(answer(-1, "请先登录"));
    // Only unknown coupon ids count against the user's tries; known ones in any state do not use
    // them up.
    if (!m_couponTries.allowed(user))
        return jsonReply(answer(-1, "尝试次数过多，请稍后再试"));
    const std::string id = trim(c.get("evcnId"));
    const auto coupon = id.empty() ? std::nullopt : m_store.coupon(id);
    if (!coupon) {
        m_couponTries.countUnknown(user);
        return jsonReply(answer(2, "电子券不存在"));
    }
    // Voided or expired is checked before ownership, so an expired coupon that someone already
    // charged reports its expiry.
    if (coupon->voided || coupon->dateEnd < Clock::today())
        return jsonReply(answer(0, "电子券已作废或已过期"));
    if (coupon->owned || coupon->useStatus != 0)
        return jsonReply(answer(1, "电子券已被使用"));
    // charge assigns the coupon to this user.
    m_store.charge(id, user);
    Json j = answer(3, "电子券充入成功");
    j.set("evcnId", id);
    j.set("epkPerval", yuan(coupon->value));
    j.set("epkName", coupon->name);
    return jsonReply(j);
}

Reply Orders::evcnSpend(const Call &c)
{
    auto status = [](int msgStatus, const char *msg) {
        Json j = result(0, msg);
        j.set("msgStatus", msgStatus);
        return jsonReply(j);
    };
    const long long order = idFrom(c.get("orderId"));
    // A held charge is booked before run-out coupons are released, for the same reason as in
    // releaseRunOutCoupons.
    if (order)
        bookHeldCharge(order);
    releaseRunOutCoupons();
    const auto o = order ? m_store.spending(order) : std::nullopt;
    if (!o)
        return jsonReply(result(-1, "订单不存在"));
    if (o->status == 1)
        return jsonReply(result(-1, "订单已支付"));
    if (orderExpired(order))
        return jsonReply(result(-1, "订单已过期或已取消"));
    // Spent on an order that owes nothing (a free showing), a coupon would pay nothing and be gone.
    if (m_store.amountDue(order) <= 0)
        return jsonReply(result(-1, "该订单无需使用电子券"));
    // A second coupon is refused even when the first one left a remainder.
    if (o->hasCoupon)
        return jsonReply(result(-1, "每张订单限用一张电子券"));
    // zeroStatus "0" asks the coupon to cover the whole price, and "1" allows a remainder; any
    // other value is refused.
    const std::string zero = c.get("zeroStatus");
    if (zero != "0" && zero != "1")
        return jsonReply(result(-1, "请求参数错误"));

    const std::string id = trim(c.get("evcnId"));
    // couponOf looks the coupon up for the order's owner, so a coupon in another wallet reads as
    // missing.
    const auto coupon = id.empty() ? std::nullopt : m_store.couponOf(id, o->user);
    if (!coupon)
        return status(2, "电子券不存在");
    if (coupon->useStatus != 0)
        return status(1, "电子券已被使用");
    if (coupon->voided || coupon->dateEnd < Clock::today())
        return status(0, "电子券已过期");
    const std::vector<std::string> ids = commaParts(coupon->cityIds);
    const std::set<std::string> cities(ids.begin(), ids.end());
    const std::vector<OrdersStore::Place> places = m_store.places(order);
    // Every place in the order must be in the coupon's city list, compared as decimal text.
    for (const auto &place : places)
        if (!cities.count(std::to_string(place.cityId)))
            return jsonReply(result(-1, "该电子券不适用于订单的城市"));
    // The share is capped at the order price. A 3000 coupon on a 2500 order pays 2500 and leaves
    // 0, while a 2000 coupon leaves 500, which is refused when zeroStatus is "0".
    const Cents share = std::min(coupon->value, o->price);
    const Cents rest = o->price - share;
    if (zero == "0" && rest > 0)
        return jsonReply(result(-1, "电子券面值不足以支付该订单"));
    // A false return from spend is answered as already used. The order's first place, or an empty
    // one when there is none, is recorded with the use.
    if (!m_store.spend(order, id, share, rest, places.empty() ? OrdersStore::Place{} : places.front()))
        return status(1, "电子券已被使用");
    Json j = result(0, "电子券支付成功");
    j.set("msgStatus", 3);
    j.set("rest", formatMoney(rest));
    return jsonReply(j);
}

Reply Orders::orderCancel(const Call &c)
{
    const long long order = idFrom(c.get("orderId"));
    // The status is read after held charges are booked, so an order Alipay already charged is
    // refused as paid rather than cancelled.
    const auto st = order ? bookHeldCharge(order) : std::nullopt;
    if (!st)
        return jsonReply(result(-1, "订单不存在"));
    if (*st == 1)
        return jsonReply(result(-1, "已支付的订单不能取消"));
    // Cancelling twice answers success again and changes nothing. Otherwise the refusal text given
    // to cancel becomes the stored answer of the order's open UnionPay numbers.
    if (*st == 2)
        return jsonReply(result(0, "订单已取消"));
    // A coupon spent on an unpaid order goes back to the wallet; pending UnionPay numbers die.
    m_store.cancel(order, result(-1, "交易已失效").dump());
    return jsonReply(result(0, "订单已取消"));
}
