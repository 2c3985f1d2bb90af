/*
 * Routes Calls to the four areas' actions and runs all database work one at a time through
 * m_mutex. The constructor fills one action table from every area. handle looks up the action,
 * decodes any avatar, then runs the action under the lock; the other entry points take the same
 * lock before forwarding.
 */
#include "Service.h"

#include "PaymentServices.h"

#include <iostream>

Service::Service(Db &db, bool demo) : m_demo(demo), m_account(db, demo), m_cards(db), m_catalogue(db), m_orders(db)
{
    m_account.addActions(m_actions);
    m_cards.addActions(m_actions);
    m_catalogue.addActions(m_actions);
    m_orders.addActions(m_actions);
}

Reply Service::handle(Call call)
{
    const auto it = m_actions.find(call.action);
    // Unknown names are answered with errCode -1 and status 200, without the lock or decoding.
    if (it == m_actions.end())
        return jsonReply(result(-1, "未知的接口"));
    // An avatar is decoded before the action's turn, outside the lock: a picture slow to decode
    // keeps no other client waiting.
    Account::decodeAvatar(call);
    std::lock_guard<std::mutex> lock(m_mutex);
    // An action that throws still gets an answer: its name and message go to stderr, and the
    // client gets errCode -1 with status 500.
    try {
        return it->second(call);
    } catch (const std::exception &e) {
        std::cerr << "corvina-devserver: " << call.action << ": " << e.what() << std::endl;
        Reply r = jsonReply(result(-1, "服务器内部错误"));
        r.status = 500;
        return r;
    }
}

Reply Service::alipayNotify(const Call &call)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_orders.alipayNotify(call);
}

Reply Service::unionpaySettle(const Call &call)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_orders.unionpaySettle(call);
}

void Service::setPaymentServices(PaymentServices &services, std::string unionpaySecret)
{
    m_orders.setPaymentServices(&services, std::move(unionpaySecret));
    // These callbacks do not take m_mutex, because the services call them with the lock already
    // held and a second lock on a std::mutex would deadlock. They capture this, so the Service
    // must outlive the services' use of them.
    services.setMerchant({[this](const std::string &orderNumber, Cents amount) { return m_orders.alipayCharge(orderNumber, amount); },
                          [this](const std::string &tn) { return m_orders.unionpayAnswer(tn); }});
}

Reply Service::reverse(double lat, double lon)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_catalogue.reverse(lat, lon);
}

bool Service::avatar(const std::string &name, std::string &bytes, std::string &contentType)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_account.avatar(name, bytes, contentType);
}

std::vector<std::string> Service::smsCodes(const std::string &phone)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_account.smsCodes(phone);
}

std::optional<std::string> Service::pictureTitle(const std::string &kind, long long id, long long sub)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_catalogue.pictureTitle(kind, id, sub);
}
