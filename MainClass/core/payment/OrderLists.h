#pragma once
// The orders tab's two lists, paid and unpaid, as their answers leave them in whatever order those
// come, and what the page says over the list on show. An answer that cannot be read, a refusal and
// a request that failed leave the list as it was and mark it failed until it is asked for again;
// a failed list says so, an empty one says "暂无订单", one with orders or still on its way says
// nothing.
//
// The lists are the account's: each asking gives the two requests a ticket, and only the answers
// of the last asking, for the account it was made for, are taken (awaits); emptying them drops
// every answer still on its way.
#include <QString>
#include <QVariant>
#include <QVariantList>

class OrderLists
{
public:
    enum class List { Paid, Unpaid };

    static inline const QString kNoOrders = QStringLiteral("暂无订单");
    static inline const QString kLoadFailed = QStringLiteral("获取订单失败，请稍后重试");
    static inline const QString kNetworkFailed = QStringLiteral("网络不给力，请稍候重试");

    QVariantList paid;
    QVariantList unpaid;

    QVariantList &orders(List list) { return list == List::Paid ? paid : unpaid; }
    const QVariantList &orders(List list) const { return list == List::Paid ? paid : unpaid; }

    // Both lists are asked for again: what failed before is forgotten, and nothing is said of
    // either until its answer. The ticket of the two requests.
    int asking();
    // Whether answers of that ticket are still to be taken: the last asking's, made for the
    // account the app holds now, the lists not emptied since.
    bool awaits(int ticket) const;
    // The answer to one list's request (OrderModel::readListAnswer); false when it failed.
    bool takeAnswer(List list, const QVariant &answer);
    // One list's request got no answer.
    void failed(List list);
    // Both lists emptied (logged out, another account), and nothing awaited.
    void clear();

    // Why the list failed; empty while it has not.
    QString failure(List list) const { return m_failure[index(list)]; }
    // What the page says over the list on show; empty: nothing, it lists orders.
    QString notice(List list) const;

private:
    static int index(List list) { return list == List::Paid ? 0 : 1; }
    QString m_failure[2];
    bool m_waiting[2] = {false, false};
    int m_ticket = 0;         // of the last asking; 0 none
    int m_lastTicket = 0;
    int m_accountTicket = 0;  // the account's when it asked
};
