/*
 * Tracks the paid and unpaid lists through a ticket for each asking and the account ticket
 * captured when asking. takeAnswer and failed clear a list's waiting flag and record its failure
 * text. notice then picks the page text from the waiting flag, the failure and emptiness, in that
 * order.
 */
#include "core/payment/OrderLists.h"

#include "core/account/AccountModel.h"
#include "core/payment/OrderModel.h"

int OrderLists::asking()
{
    for (int i : {0, 1}) {
        m_failure[i].clear();
        m_waiting[i] = true;
    }
    // m_lastTicket only grows, so a ticket is never reused after clear sets m_ticket back to 0,
    // and ticket 0 is never awaited.
    m_ticket = ++m_lastTicket;
    m_accountTicket = AccountModel::accountTicket();
    return m_ticket;
}

bool OrderLists::awaits(int ticket) const
{
    return ticket != 0 && ticket == m_ticket && AccountModel::isCurrentAccountTicket(m_accountTicket);
}

bool OrderLists::takeAnswer(List list, const QVariant &answer)
{
    m_waiting[index(list)] = false;
    const OrderModel::ListAnswer read = OrderModel::readListAnswer(answer);
    // A refusal is treated like unreadable text, so readable alone does not mark the list as
    // loaded.
    if (!read.readable || !read.success) {
        // Neither says anything about the orders: the list keeps what it listed.
        m_failure[index(list)] = kLoadFailed;
        return false;
    }
    orders(list) = read.orders;
    m_failure[index(list)].clear();
    return true;
}

void OrderLists::failed(List list)
{
    m_waiting[index(list)] = false;
    m_failure[index(list)] = kNetworkFailed;
}

void OrderLists::clear()
{
    paid.clear();
    unpaid.clear();
    for (int i : {0, 1}) {
        m_failure[i].clear();
        m_waiting[i] = false;
    }
    m_ticket = 0;
}

QString OrderLists::notice(List list) const
{
    if (m_waiting[index(list)])
        return QString();
    if (!failure(list).isEmpty())
        return failure(list);
    return orders(list).isEmpty() ? kNoOrders : QString();
}
