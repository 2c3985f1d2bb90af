#pragma once
// The SQL of smart cards.
#include "Db.h"

#include <optional>
#include <string>
#include <vector>

class CardsStore
{
public:
    explicit CardsStore(Db &db) : m_db(db) {}

    struct Card
    {
        long long id = 0, cityId = 0;
        std::string number, cityName, describe;
    };
    std::vector<Card> ofUser(long long user);
    long long count(long long user);
    bool has(long long user, const std::string &number);
    // The card a text names, or 0.
    long long cardId(const std::string &text);
    std::optional<std::string> describeOf(long long card, long long user); // the user's card only
    void add(long long user, const std::string &number, long long city, const std::string &describe);
    void setDescribe(long long card, const std::string &describe);
    void remove(long long card);
    // A city a card may lie in: one of the service's, or any while the service lists none.
    bool cityAllowed(long long city);

private:
    Db &m_db;
};
