/*
 * Holds the smart-card handlers over one Db shared by a CardsStore and an AccountStore; addActions
 * makes them callable.
 */
#pragma once
// Smart cards: add, rename, remove.
#include "AccountStore.h"
#include "CardsStore.h"
#include "Protocol.h"

class Cards
{
public:
    explicit Cards(Db &db) : m_store(db), m_accounts(db) {}
    void addActions(ActionTable &actions);

private:
    Reply addSmartCard(const Call &);
    Reply updateSmartCard(const Call &);
    Reply deleteSmartCard(const Call &);

    CardsStore m_store;
    AccountStore m_accounts;
};
