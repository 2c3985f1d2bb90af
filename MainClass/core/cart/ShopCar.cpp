/*
 * Holds the one cart: the loaded and ticked rows in memory, mirrored to ShopCarStore under the
 * logged-in account's key. Each change that touches the store ends in load, which refreshes the
 * rows and rebinds the ticks; removeOrdered edits the rows in place instead. An account change
 * empties it.
 */
#include "core/cart/ShopCar.h"

#include "core/account/AccountModel.h"
#include "core/app/AppDelegateState.h"
#include "core/base/NotificationNames.h"
#include "core/cart/ShopCarSelection.h"
#include "Platform/core/NotificationCenter.h"

ShopCar &ShopCar::shared()
{
    static ShopCar cart;
    return cart;
}

ShopCar::ShopCar()
{
    // Only memory is cleared; the store keeps the rows under their own key.
    NotificationCenter::defaultCenter().addObserver(&m_context, NotificationNames::kAccountChanged,
                                                    [this](const Notification &) { clear(); });
}

QString ShopCar::keyFor(const QVariantMap &record)
{
    const QString text = AccountModel::userIdOrNull(record);
    // An empty user id counts as none, so no key is built from it.
    return text.isEmpty() ? QString() : ShopCarStore::accountKey(text);
}

QString ShopCar::currentKey()
{
    const AppDelegateState &app = AppDelegateState::shared();
    return app.isUserLogin ? keyFor(app.userModel) : QString();
}

bool ShopCar::openStore()
{
    return m_store.open();
}

void ShopCar::load()
{
    const QString key = currentKey();
    // Rows are emptied before the store is tried, so a log-out or a store that will not open
    // leaves an empty cart.
    m_rows.clear();
    if (!key.isNull() && openStore()) {
        QStringList cards;
        for (const SmartCardModel &card : AccountModel::cards(AppDelegateState::shared().userModel))
            cards << card.id;
        // Once done for this key and these cards, adopting again finds nothing: the app writes
        // rows only under account keys.
        if ((key != m_adoptedKey || cards != m_adoptedCards) && m_store.adoptByCards(key, cards)) {
            m_adoptedKey = key;
            m_adoptedCards = cards;
        }
        m_rows = m_store.load(key);
    }
    // Runs on every path, so ticks whose rows did not load are dropped.
    rebindTicks();
}

void ShopCar::expire(const QString &nowMinute)
{
    if (!currentKey().isNull() && openStore())
        m_store.expire(m_rows, nowMinute);
    load();
}

ShopCar::Added ShopCar::add(CommandModel item)
{
    const QString key = currentKey();
    if (key.isNull())
        return Added::NotLoggedIn;
    item.userName = key;
    if (!openStore())
        return Added::Failed;
    // A showing already in this account's cart, matched on the four command fields, is not added
    // twice.
    if (m_store.containsShowing(key, item.command1, item.command2, item.command3, item.command4))
        return Added::AlreadyThere;
    // The table is created on first use; the load runs whether or not the insert worked.
    const bool written = (m_store.tableExists() || m_store.createTable()) && m_store.insert(item);
    load();
    return written ? Added::Added : Added::Failed;
}

void ShopCar::tick(const QSharedPointer<CommandModel> &row)
{
    // Pointer identity decides membership: a copy of a row, or a row from an earlier load, is not
    // ticked.
    if (row && m_rows.contains(row) && !m_ticked.contains(row))
        m_ticked.append(row);
}

void ShopCar::untick(const QSharedPointer<CommandModel> &row)
{
    m_ticked.removeAll(row);
}

void ShopCar::tickAll()
{
    m_ticked = m_rows;
}

void ShopCar::untickAll()
{
    m_ticked.clear();
}

bool ShopCar::isTicked(const CommandModel *row) const
{
    return ShopCarSelection::containsObject(m_ticked, row);
}

void ShopCar::deleteTicked()
{
    if (!m_ticked.isEmpty() && openStore()) {
        for (const auto &row : std::as_const(m_ticked))
            m_store.deleteChosen(*row);
    }
    m_ticked.clear();
    load();
}

void ShopCar::removeOrdered()
{
    // The ticks are taken and cleared first; rows leave memory even when the store cannot open,
    // and no load follows.
    const Rows ordered = std::exchange(m_ticked, {});
    if (openStore()) {
        for (const auto &row : ordered)
            m_store.deleteOrdered(*row);
    }
    for (const auto &row : ordered)
        m_rows.removeAll(row);
}

void ShopCar::rebindTicks()
{
    m_ticked = ShopCarSelection::rebind(m_ticked, m_rows);
}

void ShopCar::clear()
{
    m_rows.clear();
    m_ticked.clear();
    // Forgetting the adoption lets the next account's load adopt nickname rows again.
    m_adoptedKey.clear();
    m_adoptedCards.clear();
}

void ShopCar::reset()
{
    clear();
    m_store.close();
}
