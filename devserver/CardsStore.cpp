/*
 * Runs the smart-card SQL on the shared Db: it lists, counts, looks up, inserts, updates and
 * deletes rows of the cards table, and joins the city name in for listings.
 */
#include "CardsStore.h"

std::vector<CardsStore::Card> CardsStore::ofUser(long long user)
{
    std::vector<Card> cards;
    Stmt s(m_db.handle(), "SELECT c.id, c.number, c.city_id, COALESCE(ci.name, ''), c.describe FROM cards c "
                          "LEFT JOIN cities ci ON ci.id = c.city_id WHERE c.user_id = ? ORDER BY c.id");
    s.bind(1, user);
    // Card's field order is id, cityId, number, cityName, describe, so the columns are read as 0,
    // 2, 1, 3, 4. COALESCE gives an empty name when the city is not in cities.
    while (s.step())
        cards.push_back({s.integer(0), s.integer(2), s.text(1), s.text(3), s.text(4)});
    return cards;
}

long long CardsStore::count(long long user)
{
    return m_db.scalarInt("SELECT COUNT(*) FROM cards WHERE user_id = ?", {user}).value_or(0);
}

bool CardsStore::has(long long user, const std::string &number)
{
    // Only whether some row matches matters; the id it returns is discarded.
    return m_db.scalarInt("SELECT id FROM cards WHERE user_id = ? AND number = ?", {user, number}).has_value();
}

long long CardsStore::cardId(const std::string &text)
{
    // At most 18 digits keeps std::stoll in range. An id in range that has no row still gives 0
    // through value_or.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return m_db.scalarInt("SELECT id FROM cards WHERE id = ?", {std::stoll(text)}).value_or(0);
}

std::optional<std::string> CardsStore::describeOf(long long card, long long user)
{
    return m_db.scalarText("SELECT describe FROM cards WHERE id = ? AND user_id = ?", {card, user});
}

void CardsStore::add(long long user, const std::string &number, long long city, const std::string &describe)
{
    m_db.run("INSERT INTO cards(user_id, number, city_id, describe) VALUES(?, ?, ?, ?)", {user, number, city, describe});
}

void CardsStore::setDescribe(long long card, const std::string &describe)
{
    m_db.run("UPDATE cards SET describe = ? WHERE id = ?", {describe, card});
}

void CardsStore::remove(long long card) { m_db.run("DELETE FROM cards WHERE id = ?", {card}); }

bool CardsStore::cityAllowed(long long city)
{
    if (city <= 0)
        return false;
    // When the cities table is empty, any positive id passes; city 7 is allowed then. Once cities
    // has rows, 7 must be one of them.
    const bool anyCities = m_db.scalarInt("SELECT COUNT(*) FROM cities").value_or(0) > 0;
    return !anyCities || m_db.scalarInt("SELECT id FROM cities WHERE id = ?", {city}).has_value();
}
