#pragma once
// The service's actions, one area each: account, cards, catalogue, orders and coupons (with the
// merchant's side of the payments). The HTTP front turns requests into Calls; this routes them
// by action name, one at a time.
#include "Account.h"
#include "Cards.h"
#include "Catalogue.h"
#include "Db.h"
#include "Orders.h"
#include "Protocol.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

class Service
{
public:
    Service(Db &db, bool demo);

    bool hasAction(const std::string &action) const { return m_actions.count(action) != 0; }
    // Taken by value: the uploaded picture's type is filled in on the call itself.
    Reply handle(Call call);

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
    // The lock that lets one action run at a time, over the database: the payment services keep
    // their trades there and take it too.
    std::mutex &lock() { return m_mutex; }
    // Waits for the action in progress and keeps every later one out.
    void lockForExit() { m_mutex.lock(); }
    void setAlipayPublicKey(std::string pem) { m_orders.setAlipayPublicKey(std::move(pem)); }
    // The payment services and the merchant's side ask each other in process, with the lock held.
    void setPaymentServices(PaymentServices &services, std::string unionpaySecret);

private:
    bool m_demo;
    Account m_account;
    Cards m_cards;
    Catalogue m_catalogue;
    Orders m_orders;
    ActionTable m_actions;
    std::mutex m_mutex;
};
