/*
 * Answers the catalogue actions by reading through CatalogueStore and shaping the rows into the
 * JSON the client expects, with result code 0, or -1 and a message. Picture and page URLs are
 * built from the call's base plus fixed patterns such as pics/poster_<id>.png, and pictureTitle
 * gives the name behind each of those picture kinds. Every movie row passes through movieJson,
 * which turns the stills count and the comma-separated trailer ids into comma-joined URL lists.
 * reverse takes a latitude and longitude and finds the nearest city that has coordinates.
 */
#include "Catalogue.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int kPageSize = 10;

// Puts commas only between parts, so an empty vector gives "" and one part comes back unchanged.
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

// The city a showing query is narrowed to: 0 for none given (every city), -1 for one not readable.
long long cityFilter(const Call &c)
{
    const std::string city = c.get("cityId");
    // Text that idFrom reads as 0 becomes -1, which keeps it out of the every-city case that the
    // store's (?4 = 0 OR ...) filter gives for 0.
    return city.empty() ? 0 : idFrom(city) ? idFrom(city) : -1;
}

// Turns a list of strings into a JSON array of strings, in the same order.
Json texts(const std::vector<std::string> &list)
{
    Json out = Json::array();
    for (const auto &t : list)
        out.push(t);
    return out;
}

} // namespace

// Each lambda captures this, so the Catalogue must outlive the table it fills.
void Catalogue::addActions(ActionTable &actions)
{
    actions["ProCityAction_listPro"] = [this](const Call &c) { return listPro(c); };
    actions["ProCityAction_listCity"] = [this](const Call &c) { return listCity(c); };
    actions["OrderAction_getCityIdByName"] = [this](const Call &c) { return cityIdByName(c); };
    actions["ProgrameAction_selectHot"] = [this](const Call &c) { return movies(c, CatalogueStore::Flag::Hot); };
    actions["ProgrameAction_selectMovie"] = [this](const Call &c) { return selectMovie(c); };
    actions["ProgrameAction_selectPromImgs"] = [this](const Call &c) { return movies(c, CatalogueStore::Flag::Promoted); };
    actions["ProgrameAction_showDetail"] = [this](const Call &c) { return showDetail(c); };
    actions["CastDetailAction_selectPrice"] = [this](const Call &c) { return selectPrice(c); };
    actions["CommentAction_showComments"] = [this](const Call &c) { return showComments(c); };
    actions["CastDetailAction_getCastDate"] = [this](const Call &c) { return castDate(c); };
    actions["CastDetailAction_getCastNums"] = [this](const Call &c) { return castNums(c); };
    actions["CastDetailAction_getChannelAndCastTime"] = [this](const Call &c) { return channelAndCastTime(c); };
    actions["ActivityAction_getActivitiesByCityId"] = [this](const Call &c) { return activities(c); };
    actions["LoadingPicAction_listOnlinePic"] = [this](const Call &c) { return loadingPics(c); };
    actions["UserAction_getIndexImage"] = [this](const Call &c) { return getIndexImage(c); };
}

Json Catalogue::movieJson(const CatalogueStore::Movie &m, const std::string &base)
{
    const std::string id = std::to_string(m.id);
    const std::string pics = base + "pics/";
    std::vector<std::string> stills;
    // Still n of a movie is named by movie id and n. For id 42 with 3 stills this gives
    // still_42_1.png to still_42_3.png; a count of zero or less gives none.
    for (long long n = 1; n <= m.stills; ++n)
        stills.push_back(pics + "still_" + id + "_" + std::to_string(n) + ".png");
    std::vector<std::string> trailers;
    const std::string &vids = m.trailers;
    size_t start = 0;
    // Empty pieces are skipped, so "7,,9," yields only the pages id_7.html and id_9.html.
    while (start < vids.size()) {
        size_t comma = vids.find(',', start);
        if (comma == std::string::npos)
            comma = vids.size();
        if (comma > start)
            trailers.push_back(base + "pages/trailer/id_" + vids.substr(start, comma - start) + ".html");
        start = comma + 1;
    }
    // Numbers go out as strings here, and the asset id is the movie id prefixed with "A".
    return Json::object({
        {"programeid", id},
        {"name", m.name},
        {"summaryshort", m.summaryShort},
        {"summarymedium", m.summaryMedium},
        {"movieImgUrl", pics + "poster_" + id + ".png"},
        {"hotImgUrl", pics + "hot_" + id + ".png"},
        {"promImgUrl", pics + "prom_" + id + ".png"},
        {"hotImgTag", std::to_string(m.hotTag)},
        {"director", m.director},
        {"actor", m.actor},
        {"actress", m.actress},
        {"imgurl", join(stills)},
        {"url", join(trailers)},
        {"duration", std::to_string(m.duration)},
        {"type", m.type},
        {"starlevel", m.starLevel},
        {"isHot", std::to_string(m.isHot)},
        {"updateTime", m.updateTime},
        {"assetid", "A" + id},
    });
}

Reply Catalogue::listPro(const Call &)
{
    Json list = Json::array();
    for (const auto &p : m_store.provinces())
        list.push(Json::object({{"id", p.id}, {"name", p.name}, {"sign", p.sign}}));
    Json j = result(0, "");
    j.set("list", list);
    return jsonReply(j);
}

Reply Catalogue::listCity(const Call &c)
{
    const long long province = idFrom(c.get("province_id"));
    Json list = Json::array();
    // An unreadable id (0) or an unknown province still gets an empty list set on the failure
    // reply.
    if (!province || !m_store.provinceExists(province)) {
        Json j = result(-1, "省份不存在");
        j.set("list", list);
        return jsonReply(j);
    }
    // cityIndex is the 1-based position in the store's sort, id order.
    int index = 0;
    for (const auto &city : m_store.citiesOf(province))
        list.push(Json::object({{"cityIndex", std::to_string(++index)},
                                {"id", std::to_string(city.id)},
                                {"name", city.name},
                                {"ipAddr", ""},
                                {"provinceId", std::to_string(city.provinceId)},
                                {"sign", "0"}}));
    Json j = result(0, "");
    j.set("list", list);
    return jsonReply(j);
}

Reply Catalogue::cityIdByName(const Call &c)
{
    std::string name = c.get("cityName");
    auto id = m_store.cityByName(name);
    // "广州" finds "广州市" and the other way round.
    const std::string shi = "市";
    // Tries the name with 市 appended: "广州" not found retries as "广州市".
    if (!id && !name.empty())
        id = m_store.cityByName(name + shi);
    // Then tries without 市: "广州市" not found retries as "广州". Requiring a longer name keeps a lone
    // "市" from being stripped to an empty string.
    if (!id && name.size() > shi.size() && name.compare(name.size() - shi.size(), shi.size(), shi) == 0)
        id = m_store.cityByName(name.substr(0, name.size() - shi.size()));
    if (!id) {
        Json j = result(-1, "未找到该城市");
        j.set("cityId", "0");
        return jsonReply(j);
    }
    Json j = result(0, "");
    j.set("cityId", std::to_string(*id));
    // Sends back the stored name, which can differ from the name that was asked for.
    j.set("cityName", m_store.cityName(*id).value_or(""));
    return jsonReply(j);
}

// The movies of a flag, answered as "programes".
Reply Catalogue::movies(const Call &c, CatalogueStore::Flag flag)
{
    Json list = Json::array();
    for (const auto &m : m_store.flagged(flag))
        list.push(movieJson(m, c.base()));
    Json j = result(0, "");
    j.set("programes", list);
    return jsonReply(j);
}

Reply Catalogue::selectMovie(const Call &c)
{
    const long long page = idFrom(c.get("pageNum"));
    // A page of 1 to 100000 keeps the offset (page-1)*10 small; unreadable text reads as 0 and
    // fails.
    if (page < 1 || page > 100000)
        return jsonReply(result(-1, "页码错误"));
    const long long count = m_store.movieCount();
    Json list = Json::array();
    for (const auto &m : m_store.page(kPageSize, (page - 1) * kPageSize))
        list.push(movieJson(m, c.base()));
    Json bean = Json::object({{"currentPage", page},
                              {"pageSize", kPageSize},
                              {"recordCount", count},
                              {"pageCount", (count + kPageSize - 1) / kPageSize},
                              {"recordList", list}});
    Json j = result(0, "");
    j.set("pageBean", bean);
    return jsonReply(j);
}

Reply Catalogue::showDetail(const Call &c)
{
    const long long pid = idFrom(c.get("pid"));
    // A pid of 0 skips the lookup and takes the not-found branch.
    const auto found = pid ? m_store.movie(pid) : std::nullopt;
    if (!found) {
        Json j = result(-1, "影片不存在");
        j.set("minPirce", Json());
        return jsonReply(j);
    }
    Json movie = movieJson(*found, c.base());
    const std::string banner = c.base() + "pics/banner_" + std::to_string(pid) + ".png";
    movie.set("posthengUrl", banner);
    // The city is always passed as a value, so the minimum covers that one city only; selectPrice
    // passes nullopt and so covers every city.
    const auto price = m_store.minPrice(pid, idFrom(c.get("cityId")));
    Json j = result(0, "");
    // minPrice is in cents and yuan converts it; with no upcoming showing the field is JSON null.
    j.set("minPirce", price ? Json(yuan(*price)) : Json());
    // The top level repeats the movie's own picture and trailer fields beside the full programe
    // object.
    j.set("imgurl", movie["imgurl"]);
    j.set("url", movie["url"]);
    j.set("posthengUrl", banner);
    j.set("movieImgUrl", movie["movieImgUrl"]);
    j.set("programe", movie);
    return jsonReply(j);
}

Reply Catalogue::selectPrice(const Call &c)
{
    const auto price = m_store.minPrice(idFrom(c.get("pid")), std::nullopt);
    Json j = result(0, "");
    j.set("minPirce", price ? Json(yuan(*price)) : Json());
    return jsonReply(j);
}

Reply Catalogue::showComments(const Call &c)
{
    Json list = Json::array();
    // Comments arrive newest first, ties broken by higher id.
    for (const auto &m : m_store.comments(idFrom(c.get("pid"))))
        list.push(Json::object({{"commentid", std::to_string(m.id)},
                                {"programeid", std::to_string(m.movieId)},
                                {"userid", std::to_string(m.userId)},
                                {"fakeName", m.fakeName},
                                {"comment", m.comment},
                                {"score", m.score},
                                {"postdate", m.postdate},
                                {"user", Json::object()}}));
    Json j = result(0, "");
    j.set("comments", list);
    // Unlike the other replies, this result object is wrapped in a one-element array.
    Json answer = Json::array();
    answer.push(j);
    return jsonReply(answer);
}

// Without a city (an older chooser sends an empty one) the dates and times of every city count.
Reply Catalogue::castDate(const Call &c)
{
    Json j = result(0, "");
    j.set("castDates", texts(m_store.castDates(idFrom(c.get("pid")), cityFilter(c))));
    return jsonReply(j);
}

Reply Catalogue::castNums(const Call &c)
{
    Json j = result(0, "");
    j.set("castNums", texts(m_store.castTimes(idFrom(c.get("pid")), cityFilter(c), c.get("date"))));
    return jsonReply(j);
}

Reply Catalogue::channelAndCastTime(const Call &c)
{
    // Without a city (older screens) the showing of the lowest city id is taken.
    const std::optional<long long> city =
        c.get("cityId").empty() ? std::nullopt : std::optional<long long>(idFrom(c.get("cityId")));
    // A showing whose date and time have passed fails the store's upcoming test and gets the -1
    // reply.
    const auto s = m_store.showing(idFrom(c.get("pid")), c.get("date"), c.get("castNum"), city);
    if (!s) {
        Json j = result(-1, "该场次不存在或已开始");
        j.set("castdetail", Json::object());
        return jsonReply(j);
    }
    Json detail = Json::object({{"channel", s->channel},
                                {"castdetailId", s->id},
                                {"price", yuan(s->price)},
                                {"channelNumber", s->channelNumber},
                                {"cityId", s->cityId}});
    Json j = result(0, "");
    j.set("channel", s->channel);
    j.set("price", yuan(s->price));
    j.set("castdetailId", s->id);
    j.set("castdetail", detail);
    return jsonReply(j);
}

Reply Catalogue::activities(const Call &c)
{
    Json list = Json::array();
    for (const auto &a : m_store.activities(idFrom(c.get("cityId")))) {
        const std::string id = std::to_string(a.id);
        list.push(Json::object({{"actId", a.id},
                                {"actSort", a.sort},
                                {"actName", a.name},
                                {"actStatus", a.status},
                                {"actSimpleImgUrl", c.base() + "pics/act_" + id + ".png"},
                                {"actDetailImgUrl", c.base() + "pics/actbig_" + id + ".png"}}));
    }
    Json j = result(0, "");
    j.set("activityList", list);
    return jsonReply(j);
}

Reply Catalogue::loadingPics(const Call &c)
{
    Json pictures = Json::array();
    for (const auto &p : m_store.splashes()) {
        const std::string id = std::to_string(p.id);
        pictures.push(Json::object({{"picId", p.id},
                                    {"picPath", c.base() + "pics/splash_" + id + ".png"},
                                    {"picDisplayTime", p.displayTime},
                                    {"picUrl", c.base() + "pages/splash_" + id + ".html"}}));
    }
    Json j = result(0, "");
    // num is the count of pictures, sent as a number.
    j.set("num", (long long)pictures.size());
    j.set("pictures", pictures);
    return jsonReply(j);
}

Reply Catalogue::getIndexImage(const Call &c)
{
    const auto splashes = m_store.splashes();
    Json j = result(0, "");
    // Uses the first splash in sort, id order; with none the URL is an empty string.
    j.set("imageUrl", splashes.empty() ? std::string()
                                       : c.base() + "pics/splash_" + std::to_string(splashes.front().id) + ".png");
    return jsonReply(j);
}

Reply Catalogue::reverse(double lat, double lon)
{
    // Starts far above any real squared distance, so the first city always becomes the best.
    double best = 1e18;
    Json found;
    for (const auto &c : m_store.citiesWithCoordinates()) {
        const double dLat = c.lat - lat;
        // The longitude gap is scaled by the cosine of the query latitude, so at 60° one degree
        // east counts as half a degree north. Squared distances are compared directly because only
        // their order matters.
        const double dLon = (c.lon - lon) * std::cos(lat * M_PI / 180.0);
        const double d = dLat * dLat + dLon * dLon;
        if (d < best) {
            best = d;
            const std::string &city = c.name, &state = c.provinceName;
            char latText[32], lonText[32];
            // Coordinates go out as text with seven decimals.
            std::snprintf(latText, sizeof latText, "%.7f", c.lat);
            std::snprintf(lonText, sizeof lonText, "%.7f", c.lon);
            found = Json::object({{"place_id", c.id},
                                  {"licence", "Demo data of corvina-devserver"},
                                  {"osm_type", "relation"},
                                  {"osm_id", c.id},
                                  {"lat", latText},
                                  {"lon", lonText},
                                  {"display_name", city == state ? city + ", 中国" : city + ", " + state + ", 中国"},
                                  {"address", Json::object({{"city", city},
                                                            {"state", state},
                                                            {"country", "中国"},
                                                            {"country_code", "cn"}})}});
        }
    }
    // With no city that has coordinates, nothing is found and an error object is sent.
    if (found.isNull())
        return jsonReply(Json::object({{"error", "Unable to geocode"}}));
    return jsonReply(found);
}

std::optional<std::string> Catalogue::pictureTitle(const std::string &kind, long long id, long long sub)
{
    if (kind == "poster" || kind == "hot" || kind == "prom" || kind == "banner" || kind == "still") {
        const auto m = m_store.movie(id);
        // A still needs sub between 1 and the movie's stills count, matching movieJson's
        // numbering.
        if (!m || (kind == "still" && (sub < 1 || sub > m->stills)))
            return std::nullopt;
        return m->name;
    }
    if (kind == "act" || kind == "actbig")
        return m_store.activityName(id);
    if (kind == "splash") {
        // Any existing splash id gets the same fixed title; an unknown id gets nullopt.
        for (const auto &p : m_store.splashes())
            if (p.id == id)
                return std::string("让快乐重返客厅");
        return std::nullopt;
    }
    return std::nullopt;
}
