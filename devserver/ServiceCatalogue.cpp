// Provinces and cities, the movie catalogue, showings, activities, splash pictures.
#include "Service.h"

#include <cmath>
#include <ctime>

namespace {

// Rows per catalogue page in selectMovie: it is both the LIMIT and the divisor for pageCount.
constexpr int kPageSize = 10;

// movieJson reads these columns by position: 0 id, 1–9 text and numbers, 10 hot_tag, 11 is_hot, 13
// trailers, 14 stills, 15 update_time. Any query that feeds movieJson must select exactly this
// list in this order, and reordering it means updating every index there.
#define MOVIE_COLUMNS                                                                                              \
    "m.id, m.name, m.summary_short, m.summary_medium, m.director, m.actor, m.actress, m.duration, m.type, "        \
    "m.star_level, m.hot_tag, m.is_hot, m.is_prom, m.trailers, m.stills, m.update_time"

// Gives the local wall-clock minute of Service::nowSeconds() as zero-padded "HH:MM". It is bound
// next to cast_num in the upcoming-showing filter, which compares the two as text, so the padding
// is what makes text order match time order ("09:05" < "14:00").
std::string nowHHMM()
{
    std::time_t t = std::time_t(Service::nowSeconds());
    std::tm tm{};
    // localtime_r fills the caller's own tm instead of a shared static buffer.
    localtime_r(&t, &tm);
    // "HH:MM" takes six bytes with its terminator, so eight is enough.
    char buf[8];
    std::strftime(buf, sizeof buf, "%H:%M", &tm);
    return buf;
}

// Whole positive number or 0.
long long idFrom(const std::string &text)
{
    // Up to 18 digits keeps the value below the long long maximum (about 9.22e18), so stoll cannot
    // throw. A sign, space, empty text or longer text gives 0, and "007" gives 7. Callers treat 0,
    // including a literal "0", as no id.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoll(text);
}

// The city a showing query is narrowed to: 0 for none given (every city), -1 for one not readable.
long long cityFilter(const Call &c)
{
    // Traced: "" gives 0, "12" gives 12, "abc" or "0" gives -1.
    const std::string city = c.get("cityId");
    // -1 means an unreadable city is not widened to every city the way an absent one is, because
    // the showing queries test "?4 = 0 OR s.city_id = ?4".
    return city.empty() ? 0 : idFrom(city) ? idFrom(city) : -1;
}

// Joins with commas and no spaces. An empty vector gives "", and one element is returned
// unchanged.
std::string join(const std::vector<std::string> &parts)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += ',';
        out += parts[i];
    }
    return out;
}

} // namespace

// Builds the client's movie object from a row read with MOVIE_COLUMNS. Every picture URL is
// derived from the id under base + "pics/", and numbers are sent as strings. The stills column is
// a count, so id 7 with 3 stills gives still_7_1.png through still_7_3.png, joined by commas.
Json Service::movieJson(Stmt &s, const std::string &base)
{
    const std::string id = std::to_string(s.integer(0));
    const std::string pics = base + "pics/";
    std::vector<std::string> stills;
    // A count of 0 or less yields no stills, and "imgurl" becomes "".
    for (long long n = 1; n <= s.integer(14); ++n)
        stills.push_back(pics + "still_" + id + "_" + std::to_string(n) + ".png");
    std::vector<std::string> trailers;
    const std::string vids = s.text(13);
    size_t start = 0;
    // The trailers column is a comma-separated list, each piece becoming
    // pages/trailer/id_<piece>.html. "4,,5," gives two URLs.
    while (start < vids.size()) {
        size_t comma = vids.find(',', start);
        if (comma == std::string::npos)
            comma = vids.size();
        // Skips the empty pieces left by doubled or trailing commas.
        if (comma > start)
            trailers.push_back(base + "pages/trailer/id_" + vids.substr(start, comma - start) + ".html");
        start = comma + 1;
    }
    // The key spellings ("programeid", "assetid" as "A" plus the id) are the ones the client
    // reads.
    return Json::object({
        {"programeid", id},
        {"name", s.text(1)},
        {"summaryshort", s.text(2)},
        {"summarymedium", s.text(3)},
        {"movieImgUrl", pics + "poster_" + id + ".png"},
        {"hotImgUrl", pics + "hot_" + id + ".png"},
        {"promImgUrl", pics + "prom_" + id + ".png"},
        {"hotImgTag", std::to_string(s.integer(10))},
        {"director", s.text(4)},
        {"actor", s.text(5)},
        {"actress", s.text(6)},
        {"imgurl", join(stills)},
        {"url", join(trailers)},
        {"duration", std::to_string(s.integer(7))},
        {"type", s.text(8)},
        {"starlevel", s.text(9)},
        {"isHot", std::to_string(s.integer(11))},
        {"updateTime", s.text(15)},
        {"assetid", "A" + id},
    });
}

// Lists all provinces by sort then id. Unlike listCity, ids and sign stay numbers here.
Reply Service::listPro(const Call &)
{
    Json list = Json::array();
    // The Call argument is not used; the list does not depend on the request.
    Stmt s(m_db.handle(), "SELECT id, name, sign FROM provinces ORDER BY sort, id");
    while (s.step())
        list.push(Json::object({{"id", s.integer(0)}, {"name", s.text(1)}, {"sign", s.integer(2)}}));
    Json j = result(0, "");
    j.set("list", list);
    return jsonReply(j);
}

// province_id must parse to a nonzero id and exist. Otherwise the answer is -1 with an empty
// "list", so the key is present either way.
Reply Service::listCity(const Call &c)
{
    const long long province = idFrom(c.get("province_id"));
    Json list = Json::array();
    // scalarInt yields an optional, and "!" here tests that a row came back, not the id's value.
    if (!province || !m_db.scalarInt("SELECT id FROM provinces WHERE id = ?", {province})) {
        Json j = result(-1, "省份不存在");
        j.set("list", list);
        return jsonReply(j);
    }
    Stmt s(m_db.handle(), "SELECT id, name, province_id FROM cities WHERE province_id = ? ORDER BY sort, id");
    s.bind(1, province);
    // cityIndex is the 1-based position in this answer (first city "1"). ipAddr and sign are fixed
    // values.
    int index = 0;
    while (s.step())
        list.push(Json::object({{"cityIndex", std::to_string(++index)},
                                {"id", std::to_string(s.integer(0))},
                                {"name", s.text(1)},
                                {"ipAddr", ""},
                                {"provinceId", std::to_string(s.integer(2))},
                                {"sign", "0"}}));
    Json j = result(0, "");
    j.set("list", list);
    return jsonReply(j);
}

// Tries the exact name, then the name with the city suffix added, then with it removed. Each try
// runs only if the earlier ones found nothing. Traced: "广州" with no exact row tries "广州市".
Reply Service::cityIdByName(const Call &c)
{
    std::string name = c.get("cityName");
    auto id = m_db.scalarInt("SELECT id FROM cities WHERE name = ?", {name});
    // "广州" finds "广州市" and the other way round.
    const std::string shi = "市";
    // An empty name is not given the suffix, so it never looks up the suffix alone.
    if (!id && !name.empty())
        id = m_db.scalarInt("SELECT id FROM cities WHERE name = ?", {name + shi});
    // The name must be longer than the suffix, so stripping never leaves an empty name. The
    // comparison works on the suffix's bytes at the end of the string.
    if (!id && name.size() > shi.size() && name.compare(name.size() - shi.size(), shi.size(), shi) == 0)
        id = m_db.scalarInt("SELECT id FROM cities WHERE name = ?", {name.substr(0, name.size() - shi.size())});
    if (!id) {
        Json j = result(-1, "未找到该城市");
        // On failure cityId is "0" and no cityName is sent.
        j.set("cityId", "0");
        return jsonReply(j);
    }
    Json j = result(0, "");
    j.set("cityId", std::to_string(*id));
    // The stored name is read back, so the client gets the table's spelling, not the one it sent.
    j.set("cityName", m_db.scalarText("SELECT name FROM cities WHERE id = ?", {*id}).value_or(""));
    return jsonReply(j);
}

// The movies a query selects, answered as "programes".
Reply Service::flaggedMovies(const Call &c, const char *sql)
{
    // sql must select MOVIE_COLUMNS in order, because movieJson reads by index. Nothing is bound,
    // so sql must have no parameters.
    Json list = Json::array();
    Stmt s(m_db.handle(), sql);
    while (s.step())
        list.push(movieJson(s, c.base()));
    Json j = result(0, "");
    j.set("programes", list);
    return jsonReply(j);
}

// Only movies flagged is_hot = 1, in sort then id order.
Reply Service::selectHot(const Call &c)
{
    return flaggedMovies(c, "SELECT " MOVIE_COLUMNS " FROM movies m WHERE m.is_hot = 1 ORDER BY m.sort, m.id");
}

// Same as selectHot but for the is_prom flag.
Reply Service::selectPromImgs(const Call &c)
{
    return flaggedMovies(c, "SELECT " MOVIE_COLUMNS " FROM movies m WHERE m.is_prom = 1 ORDER BY m.sort, m.id");
}

// pageNum must parse to 1..100000; junk gives 0 from idFrom and is refused. Page 3 reads rows
// 20–29. A page past the end still succeeds, with an empty recordList.
Reply Service::selectMovie(const Call &c)
{
    const long long page = idFrom(c.get("pageNum"));
    // The upper bound keeps (page - 1) * kPageSize small.
    if (page < 1 || page > 100000)
        return jsonReply(result(-1, "页码错误"));
    // The total comes from a separate query, so recordCount and pageCount describe the whole
    // table, not this page.
    const long long count = m_db.scalarInt("SELECT COUNT(*) FROM movies").value_or(0);
    Json list = Json::array();
    Stmt s(m_db.handle(), "SELECT " MOVIE_COLUMNS " FROM movies m ORDER BY m.sort, m.id LIMIT ? OFFSET ?");
    // The OFFSET for page p is (p - 1) * 10.
    s.bind(1, (long long)kPageSize).bind(2, (page - 1) * kPageSize);
    while (s.step())
        list.push(movieJson(s, c.base()));
    // pageCount rounds up: 25 movies gives (25 + 9) / 10 = 3, and 0 movies gives 0.
    Json bean = Json::object({{"currentPage", page},
                              {"pageSize", kPageSize},
                              {"recordCount", count},
                              {"pageCount", (count + kPageSize - 1) / kPageSize},
                              {"recordList", list}});
    Json j = result(0, "");
    j.set("pageBean", bean);
    return jsonReply(j);
}

// Showings still to come: later days, or today after the current minute.
static const char *kUpcoming = "(s.cast_date > ?1 OR (s.cast_date = ?1 AND s.cast_num > ?2))";

// Looks up the movie by pid, adds its banner URL, and finds the lowest price among its upcoming
// showings in the given city. An absent or unreadable cityId binds 0 here, unlike castDate, which
// then takes every city.
Reply Service::showDetail(const Call &c)
{
    const long long pid = idFrom(c.get("pid"));
    Stmt s(m_db.handle(), "SELECT " MOVIE_COLUMNS " FROM movies m WHERE m.id = ?");
    s.bind(1, pid);
    // The bind happens first, but pid 0 is refused without stepping. The failure answer still
    // carries "minPirce" (spelled as the client reads it) as null.
    if (!pid || !s.step()) {
        Json j = result(-1, "影片不存在");
        j.set("minPirce", Json());
        return jsonReply(j);
    }
    Json movie = movieJson(s, c.base());
    const std::string banner = c.base() + "pics/banner_" + std::to_string(pid) + ".png";
    movie.set("posthengUrl", banner);
    // kUpcoming uses numbered parameters ?1 (today) and ?2 (current "HH:MM"), so the query's own
    // parameters start at ?3. A showing at exactly the current minute counts as begun.
    const std::string sql = std::string("SELECT MIN(s.price) FROM showings s WHERE ") + kUpcoming
                            + " AND s.movie_id = ?3 AND s.city_id = ?4";
    Stmt price(m_db.handle(), sql.c_str());
    // Dates and times are compared as text, so they must share a zero-padded layout with the
    // stored cast_date and cast_num.
    price.bind(1, today()).bind(2, nowHHMM()).bind(3, pid).bind(4, idFrom(c.get("cityId")));
    Json minPrice;
    // MIN always returns one row and gives NULL when nothing matches. That NULL is what yields a
    // null minPirce, and yuan formats the stored integer price.
    if (price.step() && !price.isNull(0))
        minPrice = Json(yuan(price.integer(0)));
    Json j = result(0, "");
    j.set("minPirce", minPrice);
    // These fields repeat values from "programe" at the top level.
    j.set("imgurl", movie["imgurl"]);
    j.set("url", movie["url"]);
    j.set("posthengUrl", banner);
    j.set("movieImgUrl", movie["movieImgUrl"]);
    j.set("programe", movie);
    return jsonReply(j);
}

// Same lowest upcoming price as showDetail, but across every city. It succeeds with a null price
// even when the movie does not exist.
Reply Service::selectPrice(const Call &c)
{
    // ?3 is the movie, after kUpcoming's ?1 and ?2.
    const std::string sql = std::string("SELECT MIN(s.price) FROM showings s WHERE ") + kUpcoming + " AND s.movie_id = ?3";
    Stmt price(m_db.handle(), sql.c_str());
    price.bind(1, today()).bind(2, nowHHMM()).bind(3, idFrom(c.get("pid")));
    Json j = result(0, "");
    j.set("minPirce", price.step() && !price.isNull(0) ? Json(yuan(price.integer(0))) : Json());
    return jsonReply(j);
}

// Lists the comments for pid, newest postdate first, with ties broken by higher id. A NULL user_id
// is sent as "0", and "user" is always an empty object.
Reply Service::showComments(const Call &c)
{
    Json list = Json::array();
    Stmt s(m_db.handle(), "SELECT id, movie_id, COALESCE(user_id, 0), fake_name, comment, score, postdate FROM comments "
                          "WHERE movie_id = ? ORDER BY postdate DESC, id DESC");
    s.bind(1, idFrom(c.get("pid")));
    while (s.step())
        list.push(Json::object({{"commentid", std::to_string(s.integer(0))},
                                {"programeid", std::to_string(s.integer(1))},
                                {"userid", std::to_string(s.integer(2))},
                                {"fakeName", s.text(3)},
                                {"comment", s.text(4)},
                                {"score", s.text(5)},
                                {"postdate", s.text(6)},
                                {"user", Json::object()}}));
    Json j = result(0, "");
    j.set("comments", list);
    Json answer = Json::array();
    answer.push(j);
    // Unlike the other catalogue answers, this one is wrapped in a one-element array.
    return jsonReply(answer);
}

// Lists the distinct upcoming dates for the movie in ascending text order. cityFilter's 0 opens
// every city, and its -1 matches only city_id -1.
Reply Service::castDate(const Call &c)
{
    // Without a city (an older chooser sends an empty one) the dates of every city count.
    const std::string sql = std::string("SELECT DISTINCT s.cast_date FROM showings s WHERE ") + kUpcoming
                            + " AND s.movie_id = ?3 AND (?4 = 0 OR s.city_id = ?4) ORDER BY s.cast_date";
    // Bind order follows the numbered parameters: ?1 and ?2 for kUpcoming, ?3 movie, ?4 city
    // filter.
    Stmt s(m_db.handle(), sql.c_str());
    s.bind(1, today()).bind(2, nowHHMM()).bind(3, idFrom(c.get("pid"))).bind(4, cityFilter(c));
    Json dates = Json::array();
    while (s.step())
        dates.push(s.text(0));
    Json j = result(0, "");
    j.set("castDates", dates);
    return jsonReply(j);
}

// Lists the distinct upcoming start times for one movie on one date, with the same city rule as
// castDate. On today's date, only times after the current minute remain.
Reply Service::castNums(const Call &c)
{
    const std::string sql = std::string("SELECT DISTINCT s.cast_num FROM showings s WHERE ") + kUpcoming
                            + " AND s.movie_id = ?3 AND (?4 = 0 OR s.city_id = ?4) AND s.cast_date = ?5 ORDER BY s.cast_num";
    Stmt s(m_db.handle(), sql.c_str());
    s.bind(1, today()).bind(2, nowHHMM()).bind(3, idFrom(c.get("pid"))).bind(4, cityFilter(c));
    // The date is bound as sent, unvalidated. Text that matches no stored cast_date gives an empty
    // list.
    s.bind(5, c.get("date"));
    Json nums = Json::array();
    while (s.step())
        nums.push(s.text(0));
    Json j = result(0, "");
    j.set("castNums", nums);
    return jsonReply(j);
}

// Picks one upcoming showing by movie, date and time. With cityId present, that city is required,
// and an unreadable value binds 0. A showing whose channel_id has no channels row is not found,
// because of the inner join.
Reply Service::channelAndCastTime(const Call &c)
{
    // Without a city (older screens) the showing of the lowest city id is taken.
    const bool withCity = !c.get("cityId").empty();
    // Without a city, ?6 is absent from the SQL and never bound. Ordering by city_id with LIMIT 1
    // then picks the lowest city.
    const std::string sql = std::string("SELECT s.id, s.price, ch.name, ch.number, s.city_id FROM showings s "
                                        "JOIN channels ch ON ch.id = s.channel_id WHERE ")
                            + kUpcoming + " AND s.movie_id = ?3 AND s.cast_date = ?4 AND s.cast_num = ?5"
                            + (withCity ? " AND s.city_id = ?6" : "") + " ORDER BY s.city_id LIMIT 1";
    Stmt s(m_db.handle(), sql.c_str());
    // date and castNum are bound as text and must equal the stored cast_date and cast_num exactly.
    s.bind(1, today()).bind(2, nowHHMM()).bind(3, idFrom(c.get("pid"))).bind(4, c.get("date")).bind(5, c.get("castNum"));
    if (withCity)
        s.bind(6, idFrom(c.get("cityId")));
    // Covers missing showings and ones that have already begun. castdetail is still sent, as an
    // empty object.
    if (!s.step()) {
        Json j = result(-1, "该场次不存在或已开始");
        j.set("castdetail", Json::object());
        return jsonReply(j);
    }
    // channel, price and castdetailId appear both inside castdetail and at the top level.
    Json detail = Json::object({{"channel", s.text(2)},
                                {"castdetailId", s.integer(0)},
                                {"price", yuan(s.integer(1))},
                                {"channelNumber", s.text(3)},
                                {"cityId", s.integer(4)}});
    Json j = result(0, "");
    j.set("channel", s.text(2));
    j.set("price", yuan(s.integer(1)));
    j.set("castdetailId", s.integer(0));
    j.set("castdetail", detail);
    return jsonReply(j);
}

// Lists a city's activities by id. An unknown or unreadable city gives an empty list with success.
// Both image URLs come from the activity id.
Reply Service::activities(const Call &c)
{
    Json list = Json::array();
    // In the service's own order; the app sorts them by their keys.
    Stmt s(m_db.handle(), "SELECT id, name, status, sort FROM activities WHERE city_id = ? ORDER BY id");
    // An unreadable cityId binds 0.
    s.bind(1, idFrom(c.get("cityId")));
    while (s.step()) {
        const std::string id = std::to_string(s.integer(0));
        list.push(Json::object({{"actId", s.integer(0)},
                                {"actSort", s.isText(3) ? Json(s.text(3)) : Json(s.integer(3))},
                                {"actName", s.text(1)},
                                {"actStatus", s.integer(2)},
                                {"actSimpleImgUrl", c.base() + "pics/act_" + id + ".png"},
                                {"actDetailImgUrl", c.base() + "pics/actbig_" + id + ".png"}}));
    }
    Json j = result(0, "");
    j.set("activityList", list);
    return jsonReply(j);
}

// Lists every splash row by sort then id, with picture and page URLs derived from the id.
Reply Service::loadingPics(const Call &c)
{
    Json pictures = Json::array();
    Stmt s(m_db.handle(), "SELECT id, display_time FROM splash ORDER BY sort, id");
    while (s.step()) {
        const std::string id = std::to_string(s.integer(0));
        pictures.push(Json::object({{"picId", s.integer(0)},
                                    {"picPath", c.base() + "pics/splash_" + id + ".png"},
                                    {"picDisplayTime", s.integer(1)},
                                    {"picUrl", c.base() + "pages/splash_" + id + ".html"}}));
    }
    Json j = result(0, "");
    // num is always the length of pictures.
    j.set("num", (long long)pictures.size());
    j.set("pictures", pictures);
    return jsonReply(j);
}

// Holds m_mutex for the whole scan and returns the nearest city with coordinates, in the shape of
// a reverse-geocoding answer. Distance is planar, with the longitude gap scaled by cos(query
// latitude): at 60° latitude, 2° of longitude counts as 1°. Squared distances are compared, since
// skipping the square root keeps the order.
Reply Service::reverse(double lat, double lon)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Stmt s(m_db.handle(), "SELECT c.id, c.name, p.name, c.lat, c.lon FROM cities c JOIN provinces p ON p.id = c.province_id "
                          "WHERE c.lat IS NOT NULL AND c.lon IS NOT NULL");
    // Starts above any squared degree distance, so the first row always wins, and later rows
    // replace it only when strictly nearer (ties keep the earlier row).
    double best = 1e18;
    Json found;
    while (s.step()) {
        const double dLat = s.real(3) - lat;
        // M_PI comes from <cmath> on POSIX systems and converts degrees to radians.
        const double dLon = (s.real(4) - lon) * std::cos(lat * M_PI / 180.0);
        const double d = dLat * dLat + dLon * dLon;
        // Only a nearer row rebuilds the answer. When the city and province names are equal,
        // display_name lists the name once.
        if (d < best) {
            best = d;
            const std::string city = s.text(1), state = s.text(2);
            char latText[32], lonText[32];
            std::snprintf(latText, sizeof latText, "%.7f", s.real(3));
            std::snprintf(lonText, sizeof lonText, "%.7f", s.real(4));
            found = Json::object({{"place_id", s.integer(0)},
                                  {"licence", "Demo data of corvina-devserver"},
                                  {"osm_type", "relation"},
                                  {"osm_id", s.integer(0)},
                                  {"lat", latText},
                                  {"lon", lonText},
                                  {"display_name", city == state ? city + ", 中国" : city + ", " + state + ", 中国"},
                                  {"address", Json::object({{"city", city},
                                                            {"state", state},
                                                            {"country", "中国"},
                                                            {"country_code", "cn"}})}});
        }
    }
    // No city with both coordinates gives the error object instead.
    if (found.isNull())
        return jsonReply(Json::object({{"error", "Unable to geocode"}}));
    return jsonReply(found);
}

// Gives a title for a picture kind and id, or nullopt. The movie kinds give the movie name, "act"
// and "actbig" give the activity name, and "splash" gives a fixed title if the row exists.
std::optional<std::string> Service::pictureTitle(const std::string &kind, long long id, long long sub)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // These five kinds are the movie picture names that movieJson and showDetail produce.
    if (kind == "poster" || kind == "hot" || kind == "prom" || kind == "banner" || kind == "still") {
        Stmt s(m_db.handle(), "SELECT name, stills FROM movies WHERE id = ?");
        s.bind(1, id);
        // For "still", sub must lie in 1..stills, the numbering used in movieJson's still_<id>_<n>
        // URLs.
        if (!s.step() || (kind == "still" && (sub < 1 || sub > s.integer(1))))
            return std::nullopt;
        return s.text(0);
    }
    // A missing activity comes back as nullopt from scalarText.
    if (kind == "act" || kind == "actbig")
        return m_db.scalarText("SELECT name FROM activities WHERE id = ?", {id});
    // The splash title is the same text for every id.
    if (kind == "splash") {
        if (!m_db.scalarInt("SELECT id FROM splash WHERE id = ?", {id}))
            return std::nullopt;
        return std::string("让快乐重返客厅");
    }
    // Any other kind has no title.
    return std::nullopt;
}
