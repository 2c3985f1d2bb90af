/*
 * Runs the catalogue's SQL on the shared Db and turns the rows into CatalogueStore structs. All
 * movie queries share one column list and one row reader, so the list and the indices in movieOf
 * must stay in step. Showing queries splice in kUpcoming, whose numbered parameters ?1 and ?2 are
 * bound by upcoming() from Clock. Each query then binds its own filters from ?3 on.
 */
#include "CatalogueStore.h"

#include "Clock.h"

namespace {

// movieOf reads these by position, id at 0 through update_time at 15; a column added in the middle
// shifts every index after it.
#define MOVIE_COLUMNS                                                                                              \
    "m.id, m.name, m.summary_short, m.summary_medium, m.director, m.actor, m.actress, m.duration, m.type, "        \
    "m.star_level, m.hot_tag, m.is_hot, m.is_prom, m.trailers, m.stills, m.update_time"

// Showings still to come: later days, or today after the current minute (?1 today, ?2 "HH:mm").
const char *kUpcoming = "(s.cast_date > ?1 OR (s.cast_date = ?1 AND s.cast_num > ?2))";

CatalogueStore::Movie movieOf(Stmt &s)
{
    CatalogueStore::Movie m;
    m.id = s.integer(0);
    m.name = s.text(1);
    m.summaryShort = s.text(2);
    m.summaryMedium = s.text(3);
    m.director = s.text(4);
    m.actor = s.text(5);
    m.actress = s.text(6);
    m.duration = s.integer(7);
    m.type = s.text(8);
    m.starLevel = s.text(9);
    m.hotTag = s.integer(10);
    m.isHot = s.integer(11);
    m.trailers = s.text(13);
    m.stills = s.integer(14);
    m.updateTime = s.text(15);
    return m;
}

std::vector<CatalogueStore::Movie> moviesOf(Stmt &s)
{
    std::vector<CatalogueStore::Movie> movies;
    while (s.step())
        movies.push_back(movieOf(s));
    return movies;
}

std::vector<std::string> texts(Stmt &s)
{
    std::vector<std::string> out;
    while (s.step())
        out.push_back(s.text(0));
    return out;
}

// Binds today and the current minute to ?1 and ?2 and returns the statement, so the caller can
// chain the later binds.
Stmt &upcoming(Stmt &s) { return s.bind(1, Clock::today()).bind(2, Clock::nowHHMM()); }

} // namespace

std::vector<CatalogueStore::Place> CatalogueStore::provinces()
{
    std::vector<Place> list;
    Stmt s(m_db.handle(), "SELECT id, name, sign FROM provinces ORDER BY sort, id");
    while (s.step()) {
        Place p;
        p.id = s.integer(0);
        p.name = s.text(1);
        p.sign = s.integer(2);
        list.push_back(p);
    }
    return list;
}

bool CatalogueStore::provinceExists(long long id)
{
    return m_db.scalarInt("SELECT id FROM provinces WHERE id = ?", {id}).has_value();
}

std::vector<CatalogueStore::Place> CatalogueStore::citiesOf(long long province)
{
    std::vector<Place> list;
    Stmt s(m_db.handle(), "SELECT id, name, province_id FROM cities WHERE province_id = ? ORDER BY sort, id");
    s.bind(1, province);
    while (s.step()) {
        Place p;
        p.id = s.integer(0);
        p.name = s.text(1);
        p.provinceId = s.integer(2);
        list.push_back(p);
    }
    return list;
}

std::vector<CatalogueStore::Place> CatalogueStore::citiesWithCoordinates()
{
    std::vector<Place> list;
    Stmt s(m_db.handle(), "SELECT c.id, c.name, p.name, c.lat, c.lon FROM cities c JOIN provinces p ON p.id = c.province_id "
                          "WHERE c.lat IS NOT NULL AND c.lon IS NOT NULL");
    while (s.step()) {
        Place p;
        p.id = s.integer(0);
        p.name = s.text(1);
        p.provinceName = s.text(2);
        p.lat = s.real(3);
        p.lon = s.real(4);
        list.push_back(p);
    }
    return list;
}

std::optional<long long> CatalogueStore::cityByName(const std::string &name)
{
    return m_db.scalarInt("SELECT id FROM cities WHERE name = ?", {name});
}

std::optional<std::string> CatalogueStore::cityName(long long id)
{
    return m_db.scalarText("SELECT name FROM cities WHERE id = ?", {id});
}

long long CatalogueStore::cityCount() { return m_db.scalarInt("SELECT COUNT(*) FROM cities").value_or(0); }

std::vector<CatalogueStore::Movie> CatalogueStore::flagged(Flag flag)
{
    // Both branches are whole literals joined to the macro at compile time. Any flag other than
    // Hot takes the is_prom query.
    Stmt s(m_db.handle(), flag == Flag::Hot
                              ? "SELECT " MOVIE_COLUMNS " FROM movies m WHERE m.is_hot = 1 ORDER BY m.sort, m.id"
                              : "SELECT " MOVIE_COLUMNS " FROM movies m WHERE m.is_prom = 1 ORDER BY m.sort, m.id");
    return moviesOf(s);
}

std::vector<CatalogueStore::Movie> CatalogueStore::page(long long size, long long offset)
{
    Stmt s(m_db.handle(), "SELECT " MOVIE_COLUMNS " FROM movies m ORDER BY m.sort, m.id LIMIT ? OFFSET ?");
    // page(10, 20) gives rows 21 to 30 in sort, id order.
    s.bind(1, size).bind(2, offset);
    return moviesOf(s);
}

long long CatalogueStore::movieCount() { return m_db.scalarInt("SELECT COUNT(*) FROM movies").value_or(0); }

std::optional<CatalogueStore::Movie> CatalogueStore::movie(long long id)
{
    Stmt s(m_db.handle(), "SELECT " MOVIE_COLUMNS " FROM movies m WHERE m.id = ?");
    s.bind(1, id);
    // No row means no such movie, and the result is nullopt.
    if (!s.step())
        return std::nullopt;
    return movieOf(s);
}

std::optional<Cents> CatalogueStore::minPrice(long long movie, std::optional<long long> city)
{
    const std::string sql = std::string("SELECT MIN(s.price) FROM showings s WHERE ") + kUpcoming
                            + " AND s.movie_id = ?3" + (city ? " AND s.city_id = ?4" : "");
    Stmt s(m_db.handle(), sql.c_str());
    upcoming(s).bind(3, movie);
    if (city)
        s.bind(4, *city);
    // MIN over no rows still yields one row holding NULL, so both the step and the null are
    // checked.
    if (!s.step() || s.isNull(0))
        return std::nullopt;
    return s.integer(0);
}

std::vector<std::string> CatalogueStore::castDates(long long movie, long long city)
{
    const std::string sql = std::string("SELECT DISTINCT s.cast_date FROM showings s WHERE ") + kUpcoming
                            + " AND s.movie_id = ?3 AND (?4 = 0 OR s.city_id = ?4) ORDER BY s.cast_date";
    Stmt s(m_db.handle(), sql.c_str());
    upcoming(s).bind(3, movie).bind(4, city);
    return texts(s);
}

std::vector<std::string> CatalogueStore::castTimes(long long movie, long long city, const std::string &date)
{
    const std::string sql = std::string("SELECT DISTINCT s.cast_num FROM showings s WHERE ") + kUpcoming
                            + " AND s.movie_id = ?3 AND (?4 = 0 OR s.city_id = ?4) AND s.cast_date = ?5 ORDER BY s.cast_num";
    Stmt s(m_db.handle(), sql.c_str());
    upcoming(s).bind(3, movie).bind(4, city).bind(5, date);
    return texts(s);
}

std::optional<CatalogueStore::Showing> CatalogueStore::showing(long long movie, const std::string &date,
                                                               const std::string &time, std::optional<long long> city)
{
    const std::string sql = std::string("SELECT s.id, s.price, ch.name, ch.number, s.city_id FROM showings s "
                                        "JOIN channels ch ON ch.id = s.channel_id WHERE ")
                            + kUpcoming + " AND s.movie_id = ?3 AND s.cast_date = ?4 AND s.cast_num = ?5"
                            + (city ? " AND s.city_id = ?6" : "") + " ORDER BY s.city_id LIMIT 1";
    Stmt s(m_db.handle(), sql.c_str());
    upcoming(s).bind(3, movie).bind(4, date).bind(5, time);
    if (city)
        s.bind(6, *city);
    if (!s.step())
        return std::nullopt;
    // Showing's field order is id, cityId, price, channel name, channel number, so the columns are
    // read as 0, 4, 1, 2, 3.
    return Showing{s.integer(0), s.integer(4), s.integer(1), s.text(2), s.text(3)};
}

std::vector<CatalogueStore::Comment> CatalogueStore::comments(long long movie)
{
    std::vector<Comment> list;
    // COALESCE makes a comment without a user read as user 0.
    Stmt s(m_db.handle(), "SELECT id, movie_id, COALESCE(user_id, 0), fake_name, comment, score, postdate FROM comments "
                          "WHERE movie_id = ? ORDER BY postdate DESC, id DESC");
    s.bind(1, movie);
    while (s.step())
        list.push_back({s.integer(0), s.integer(1), s.integer(2), s.text(3), s.text(4), s.text(5), s.text(6)});
    return list;
}

std::vector<CatalogueStore::Activity> CatalogueStore::activities(long long city)
{
    std::vector<Activity> list;
    // In the service's own order; the app sorts them by their keys.
    Stmt s(m_db.handle(), "SELECT id, name, status, sort FROM activities WHERE city_id = ? ORDER BY id");
    s.bind(1, city);
    while (s.step())
        list.push_back({s.integer(0), s.integer(2), s.text(1), s.isText(3) ? Json(s.text(3)) : Json(s.integer(3))});
    return list;
}

std::optional<std::string> CatalogueStore::activityName(long long id)
{
    return m_db.scalarText("SELECT name FROM activities WHERE id = ?", {id});
}

std::vector<CatalogueStore::Splash> CatalogueStore::splashes()
{
    std::vector<Splash> list;
    // The same sort, id order that getIndexImage relies on when it takes the front entry.
    Stmt s(m_db.handle(), "SELECT id, display_time FROM splash ORDER BY sort, id");
    while (s.step())
        list.push_back({s.integer(0), s.integer(1)});
    return list;
}
