#pragma once
// The service's actions over the database. The HTTP front turns requests into Calls.
#include "Crypto.h"
#include "Db.h"
#include "Json.h"
#include "Money.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class PaymentServices;

struct UploadedFile
{
    std::string name;
    std::string filename;
    std::string contentType;
    std::string data;
};

using Fields = std::vector<std::pair<std::string, std::string>>;

// One request to an action: its fields come from "info" (GET) or the form (POST).
struct Call
{
    std::string action;  // e.g. "UserAction_login", "servlet/PurchaseReceiver"
    std::string method;  // "GET" or "POST"
    bool suffix = false; // ".action" was present
    Fields fields;
    std::vector<UploadedFile> files;
    std::string host;    // Host header, for absolute addresses

    bool has(const std::string &key) const;
    std::string get(const std::string &key) const; // "" when absent
    std::string base() const { return "http://" + host + "/"; }
};

struct Reply
{
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
};

Reply jsonReply(const Json &j);
Reply textReply(std::string text);
// The usual answer: {"errCode": code, "msg": msg}
Json result(int errCode, const std::string &msg);

class Service
{
public:
    Service(Db &db, bool demo);

    bool hasAction(const std::string &action) const { return m_actions.count(action) != 0; }
    Reply handle(const Call &call);

    // Merchant side of the payment stand-ins.
    Reply alipayNotify(const Call &call);
    Reply unionpaySettle(const Call &call);

    // Reverse geocoding of a position to the nearest service city (Nominatim shape).
    Reply reverse(double lat, double lon);

    // Avatar bytes by picture name ("avatar_<user>_<rev>"); false when unknown.
    bool avatar(const std::string &name, std::string &bytes, std::string &contentType);

    std::vector<std::string> smsCodes(const std::string &phone);

    // The text of a generated picture, or nothing when what it shows does not exist.
    std::optional<std::string> pictureTitle(const std::string &kind, long long id, long long sub);

    bool demo() const { return m_demo; }
    // Waits for the action in progress and keeps every later one out.
    void lockForExit() { m_mutex.lock(); }
    // Without it every Alipay notification is refused.
    void setAlipayPublicKey(std::string pem) { m_alipayPublicKeyPem = std::move(pem); }
    // The UnionPay side: it issues transaction numbers and signs settlements with the secret.
    void setUnionPay(PaymentServices *services, std::string secret)
    {
        m_unionpay = services;
        m_unionpaySecret = std::move(secret);
    }

    // Shared with the demo seeding.
    static std::string hashPassword(const std::string &salt, const std::string &password);
    static std::string today(int offsetDays = 0); // "yyyy-MM-dd", local time
    static std::string nowText();                 // "yyyy-MM-dd HH:mm:ss"
    static long long nowSeconds();                // the machine's clock, or the fixed moment
    // From then on "now" is that local moment ("yyyy-MM-ddTHH:mm[:ss]") and stands still; false
    // when it is not a real date and time.
    static bool fixNow(const std::string &localTime);
    static std::string orderNumber(long long orderId); // "yyyyMMdd" + six digits

private:
    using Action = Reply (Service::*)(const Call &);
    void add(const char *name, Action action) { m_actions[name] = action; }

    // Accounts (ServiceAccount.cpp)
    Reply login(const Call &);
    Reply loginBySina(const Call &);
    Reply loginByQQ(const Call &);
    Reply addBySina(const Call &);
    Reply addByQQ(const Call &);
    Reply getVeriCode(const Call &);
    Reply addUser(const Call &);
    Reply lostPwdGetVeriCode(const Call &);
    Reply lostPwd(const Call &);
    Reply updatePwd(const Call &);
    Reply updateUserName(const Call &);
    Reply saveUpload(const Call &);
    Reply getIndexImage(const Call &);
    Reply addSmartCard(const Call &);
    Reply updateSmartCard(const Call &);
    Reply deleteSmartCard(const Call &);

    // Catalogue (ServiceCatalogue.cpp)
    Reply listPro(const Call &);
    Reply listCity(const Call &);
    Reply cityIdByName(const Call &);
    Reply selectHot(const Call &);
    Reply selectMovie(const Call &);
    Reply selectPromImgs(const Call &);
    Reply flaggedMovies(const Call &, const char *sql);
    Reply showDetail(const Call &);
    Reply selectPrice(const Call &);
    Reply showComments(const Call &);
    Reply castDate(const Call &);
    Reply castNums(const Call &);
    Reply channelAndCastTime(const Call &);
    Reply activities(const Call &);
    Reply loadingPics(const Call &);

    // Orders, coupons, payment (ServiceOrders.cpp)
    Reply addOrder(const Call &);
    Reply ordersByStatus(const Call &);
    Reply empowerPayZero(const Call &);
    Reply alipayTrade(const Call &);
    Reply purchaseReceiver(const Call &);
    Reply servletCallback(const Call &);
    Reply evcnList(const Call &);
    Reply evcnRecharge(const Call &);
    Reply evcnSpend(const Call &);
    Reply orderCancel(const Call &);

    // Helpers
    Json loginAnswer(long long userId, const std::string &msg, const std::string &base);
    Json userJson(long long userId, const std::string &base);
    Json cardsJson(long long userId);
    std::string issueCode(const std::string &phone);
    bool checkCode(const std::string &phone, const std::string &code); // consumes it when right
    long long findLogin(const std::string &phone, const std::string &pwd);
    long long userIdFrom(const std::string &text);
    Json movieJson(Stmt &row, const std::string &base);
    Json evcnJson(Stmt &row);
    Cents amountDue(long long orderId);
    bool orderExpired(long long orderId);
    void voidTransactions(long long orderId); // pending UnionPay numbers of the order die
    void markPaid(long long orderId, const std::string &way, Cents paid, const std::string &tradeNo);

    Db &m_db;
    bool m_demo;
    std::mutex m_mutex;
    std::map<std::string, Action> m_actions;
    std::string m_alipayPublicKeyPem;
    PaymentServices *m_unionpay = nullptr;
    std::string m_unionpaySecret;
};

// Percent-decoding; "+" stays "+".
std::string percentDecode(const std::string &s, bool *ok = nullptr);
std::string percentEncode(const std::string &s);
