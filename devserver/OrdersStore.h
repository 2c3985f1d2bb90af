#pragma once
// The SQL of orders and coupons: orders and their showings, payments, UnionPay transaction numbers
// as the merchant keeps them, coupons and their spending.
#include "Db.h"
#include "Money.h"

#include <optional>
#include <string>
#include <vector>

class OrdersStore
{
public:
    explicit OrdersStore(Db &db) : m_db(db) {}

    static std::string orderNumber(long long orderId); // "yyyyMMdd" + six digits

    // The order of this user that a text names, or 0.
    long long orderOf(const std::string &orderText, long long user);
    std::optional<long long> byNumber(const std::string &orderNum);
    std::optional<long long> status(long long order); // 0 open, 1 paid, 2 cancelled
    Cents amountDue(long long order);                  // price less the coupon's share
    // Start ("yyyy-MM-dd", "HH:mm") of each showing of the order.
    std::vector<std::pair<std::string, std::string>> starts(long long order);
    void markPaid(long long order, const std::string &way, Cents paid, const std::string &tradeNo);
    std::string numberOf(long long order);
    std::string tradeNoOf(long long order); // the payment's trade number ("" none)
    std::vector<std::string> movieNames(long long order); // in the order's own order

    struct Showing
    {
        long long cityId = 0;
        Cents price = 0;
        std::string date, time;
    };
    std::optional<Showing> showing(long long id);
    struct Booked
    {
        long long card = 0;
        std::string date, time;
    };
    std::vector<Booked> bookedShowings(long long user); // of the user's paid and open orders
    struct Item
    {
        long long showing = 0, card = 0;
        Cents price = 0;
        std::string describe;
    };
    // Inserts the order and its items at once: its id and number.
    std::pair<long long, std::string> insert(long long user, Cents total, const std::vector<Item> &items);

    struct Order
    {
        long long id = 0;
        std::string number;
        Cents price = 0, couponShare = 0;
        std::optional<Cents> paid;
    };
    std::vector<Order> ofUser(long long user, long long status); // newest first
    std::vector<long long> unpaidOf(long long user);
    struct Detail
    {
        long long id = 0, movieId = 0, cityId = 0, cardId = 0;
        std::string movieName, cityName, cardDescribe, date, time, channelNumber, channel;
        Cents price = 0;
    };
    std::vector<Detail> details(long long order);

    // UnionPay transaction numbers as the merchant keeps them (state 0 open, 1 paid, 2 over), with
    // the answer given when one was settled.
    void addTransaction(const std::string &tn, long long order, Cents amount);
    void voidTransactions(long long order, const std::string &answer); // the open ones of the order
    struct Transaction
    {
        long long order = 0, created = 0;
        Cents amount = 0;
        std::optional<std::string> answer;
    };
    std::optional<Transaction> transaction(const std::string &tn);
    void settle(const std::string &tn, int state, const std::string &answer);
    // Marks the order paid by the number and settles the number at once.
    void settlePaid(const std::string &tn, long long order, Cents amount, const std::string &answer);

    struct Coupon
    {
        std::string id, name, dateStart, dateEnd, cityIds, programeList, remark, usedTime, usedCity, usedMovie;
        Cents value = 0;
        bool voided = false, owned = false;
        long long useStatus = 0;
    };
    std::vector<Coupon> couponsOf(long long user, const std::optional<std::string> &only); // unspent first
    std::optional<Coupon> coupon(const std::string &id);
    std::optional<Coupon> couponOf(const std::string &id, long long user);
    void charge(const std::string &id, long long user); // into the wallet when in none

    struct Spending
    {
        long long user = 0, status = 0;
        Cents price = 0;
        bool hasCoupon = false;
    };
    std::optional<Spending> spending(long long order);
    struct Place
    {
        long long cityId = 0;
        std::string cityName, movieName;
    };
    std::vector<Place> places(long long order);
    // Spends the coupon on the order at once (false when it was spent meanwhile); a coupon that
    // leaves nothing to pay settles the order.
    bool spend(long long order, const std::string &coupon, Cents share, Cents rest, const Place &first);
    void cancel(long long order, const std::string &voidAnswer); // the coupon back, numbers void
    // Unpaid orders with a coupon that ran out by now ("yyyy-MM-dd HH:mm:ss": a showing began).
    std::vector<long long> runOutWithCoupon(const std::string &now);
    // Their coupons go back to their wallets whole; those orders keep no coupon.
    void releaseRunOutCoupons(const std::string &now);

private:
    Db &m_db;
};
