#pragma once
// Orders and coupons, with the merchant's side of the payments: the zero-price settlement, the
// Alipay trade parameters and notifications, UnionPay transaction numbers and their settlement.
#include "AccountStore.h"
#include "CardsStore.h"
#include "CatalogueStore.h"
#include "CouponTries.h"
#include "OrdersStore.h"
#include "Protocol.h"

#include <optional>
#include <variant>

class PaymentServices;

class Orders
{
public:
    explicit Orders(Db &db) : m_store(db), m_accounts(db), m_cards(db), m_catalogue(db), m_couponTries(db) {}
    void addActions(ActionTable &actions);

    // Without it every Alipay notification is refused.
    void setAlipayPublicKey(std::string pem) { m_alipayPublicKeyPem = std::move(pem); }
    // The payment services: UnionPay issues transaction numbers and signs settlements with the
    // secret; Alipay is asked what it holds paid.
    void setPaymentServices(PaymentServices *services, std::string unionpaySecret)
    {
        m_services = services;
        m_unionpaySecret = std::move(unionpaySecret);
    }

    // The merchant's routes of the payment services' posts.
    Reply alipayNotify(const Call &);
    Reply unionpaySettle(const Call &);
    // Alipay asks before it charges an order: "" when the merchant holds it unpaid for the amount.
    std::string alipayCharge(const std::string &orderNumber, Cents amount);
    // UnionPay asks what the merchant answered to the settlement of a number, if it settled it.
    std::optional<std::string> unionpayAnswer(const std::string &tn);

private:
    Reply addOrder(const Call &);
    Reply ordersByStatus(const Call &);
    Reply empowerPayZero(const Call &);
    Reply alipayTrade(const Call &);
    Reply purchaseReceiver(const Call &);
    Reply evcnList(const Call &);
    Reply evcnRecharge(const Call &);
    Reply evcnSpend(const Call &);
    Reply orderCancel(const Call &);

    struct Item
    {
        OrdersStore::Item stored;
        long long city = 0;
        long long start = 0; // minutes
    };
    // The entries of an order as sent, checked; or the refusal.
    std::variant<std::vector<Item>, Json> readItems(const Call &c, long long user, long long count);
    bool closeShowing(long long user, const std::vector<Item> &items);
    bool orderExpired(long long order); // ran out (a showing began) or cancelled
    // The order's status once a held charge is booked; nothing when there is no such order. The
    // number is looked up when not given.
    std::optional<long long> bookHeldCharge(long long order, const std::string &number = {});
    void releaseRunOutCoupons();
    Json couponJson(const OrdersStore::Coupon &coupon);

    OrdersStore m_store;
    AccountStore m_accounts;
    CardsStore m_cards;
    CatalogueStore m_catalogue;
    CouponTries m_couponTries;
    std::string m_alipayPublicKeyPem;
    PaymentServices *m_services = nullptr;
    std::string m_unionpaySecret;
};
