#pragma once
// The cart: the logged-in account's rows (arrayShopCar), the rows ticked for purchase
// (arrayShopCarSelect) and the store they are kept in, with one owner for the whole app. Screens
// draw it and change it through it; none opens the store of its own.
//
// The rows are the account's: stored under its key ("id:" and its user id), loaded only while
// somebody is logged in, and emptied, with the ticks, when the account changes (another user id,
// a registration, a log-out). At a load, rows an earlier build stored under a nickname move to the
// account when their card is one of its cards (once per account and card list).
//
// A ticked row is one of the rows: after each load a ticked row becomes the loaded row that
// stands for the same stored row, or is dropped when there is none.
#include "core/base/CommandModel.h"
#include "core/cart/ShopCarStore.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class ShopCar
{
public:
    using Rows = QList<QSharedPointer<CommandModel>>;

    static ShopCar &shared();

    // The key of the record's rows; null when the record has no user id to key them by.
    static QString keyFor(const QVariantMap &record);
    // The logged-in account's key; null while nobody is logged in.
    static QString currentKey();

    const Rows &arrayShopCar() const { return m_rows; }
    const Rows &arrayShopCarSelect() const { return m_ticked; }

    // The logged-in account's rows again from the store (none while nobody is logged in).
    void load();
    // Deletes the loaded rows whose showing began before nowMinute ("yyyyMMddHHmm"; a row whose
    // date does not read stays), then loads.
    void expire(const QString &nowMinute);

    enum class Added { Added, AlreadyThere, NotLoggedIn, Failed };
    // The showing into the logged-in account's cart (item's userName is set to its key), unless
    // that cart holds it for the same card already; then loads.
    Added add(CommandModel item);

    // Ticks. tick appends a row of the cart that is not ticked; tickAll ticks every row in order.
    void tick(const QSharedPointer<CommandModel> &row);
    void untick(const QSharedPointer<CommandModel> &row);
    void tickAll();
    void untickAll();
    bool isTicked(const CommandModel *row) const;
    // The ticked rows deleted from the store, then a load (only the load when nothing is ticked);
    // nothing ticked after.
    void deleteTicked();
    // A cart order was created of the ticked rows: they leave the store and the rows; nothing
    // ticked after.
    void removeOrdered();

    // Nothing loaded and nothing ticked, no adoption remembered (an account change does it).
    void clear();
    // As at launch: emptied and the store closed, opened again when next used (tests, between
    // cases that replace the file).
    void reset();

private:
    ShopCar();
    bool openStore();
    void rebindTicks();

    ShopCarStore m_store;
    Rows m_rows;
    Rows m_ticked;
    // What the nickname rows were last adopted for.
    QString m_adoptedKey;
    QStringList m_adoptedCards;
    QObject m_context;   // observes the account changes
};
