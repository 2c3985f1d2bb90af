// The demo catalogue: cities, movies, showings, activities, splash pictures and a demo account.
#include "Demo.h"

#include "AccountStore.h"
#include "Clock.h"
#include "Crypto.h"
#include "Money.h"
#include "OrdersStore.h"

#include <string>
#include <vector>

namespace {

// One row of the cities table; `province` holds an id from kProvinces, so the city lands under
// that province.
struct City
{
    long long id;
    long long province;
    const char *name;
    double lat, lon;
};

// Inserted in vector order, which also gives each province its sort key: the first pair gets 1 and
// the last gets 10.
const std::vector<std::pair<long long, const char *>> kProvinces = {
    {1, "北京市"},  {2, "上海市"},  {3, "天津市"},  {4, "重庆市"},           {11, "广东省"},
    {12, "浙江省"}, {13, "江苏省"}, {14, "四川省"}, {15, "广西壮族自治区"}, {16, "内蒙古自治区"},
};

// A municipality is its own province: the city keeps the province's id.
const std::vector<City> kCities = {
    {1, 1, "北京市", 39.9042, 116.4074},    {2, 2, "上海市", 31.2304, 121.4737},
    {3, 3, "天津市", 39.3434, 117.3616},    {4, 4, "重庆市", 29.5630, 106.5516},
    {101, 11, "广州市", 23.1291, 113.2644}, {102, 11, "深圳市", 22.5431, 114.0579},
    {103, 11, "珠海市", 22.2710, 113.5767}, {104, 12, "杭州市", 30.2741, 120.1551},
    {105, 12, "宁波市", 29.8683, 121.5440}, {106, 13, "南京市", 32.0603, 118.7969},
    {107, 13, "苏州市", 31.2990, 120.5853}, {108, 14, "成都市", 30.5728, 104.0668},
    {109, 14, "绵阳市", 31.4675, 104.6796}, {110, 15, "南宁市", 22.8170, 108.3665},
    {111, 15, "桂林市", 25.2736, 110.2900}, {112, 16, "呼和浩特市", 40.8426, 111.7490},
    {113, 16, "包头市", 40.6574, 109.8403},
};

// kFirst and kSecond combine into the 64 movie names. kSurnames and kGiven build person names.
// kTypes gives each movie's genre.
const char *kFirst[] = {"星河", "雪原", "长街", "海港", "山城", "荒漠", "雨夜", "晨光"};
const char *kSecond[] = {"之歌", "往事", "迷踪", "奇遇", "归途", "守望者", "来信", "秘密"};
const char *kTypes[] = {"剧情", "动作", "喜剧", "科幻", "悬疑", "爱情", "动画", "纪录"};
const char *kSurnames[] = {"林", "陈", "赵", "周", "吴", "郑", "孙", "钱"};
const char *kGiven[] = {"子谦", "明远", "晓风", "若川", "一鸣", "思源", "景行", "嘉禾"};
// The four showing slots of a day, indexed by `slot` in ensureShowings; slots 2 and 3 count as
// evening.
const char *kTimes[] = {"10:00", "14:30", "19:30", "21:00"};

// Showings cover day offsets 0 to 6 from today.
constexpr int kDays = 7;

// Both indices are taken modulo 8. For example, person(3, 9) joins kSurnames[3] with kGiven[1].
std::string person(int a, int b) { return std::string(kSurnames[a % 8]) + kGiven[b % 8]; }

// The price is in cents. Movie 16 is free, movie 5 gives 500 + 1*500 = 1000, and movie 3 gives 500
// + 3*500 = 2000.
Cents basePrice(int movie)
{
    if (movie % 16 == 0)
        return 0; // a few free showings
    return 500 + (movie % 4) * 500;
}

} // namespace

// 64 names; a larger catalogue numbers the later rounds ("星河之歌 2").
std::string movieName(int id)
{
    // Ids start at 1. Id 10 gives kFirst[1] + kSecond[1] with round 0, so it has no suffix. Id 65
    // gives round 1, so it gets " 2".
    const int round = (id - 1) / 64;
    return std::string(kFirst[(id - 1) / 8 % 8]) + kSecond[(id - 1) % 8] + (round ? " " + std::to_string(round + 1) : "");
}

void ensureShowings(Db &db)
{
    // Does nothing until both movies and cities exist, because every showing needs one of each.
    if (!db.scalarInt("SELECT COUNT(*) FROM movies").value_or(0) || !db.scalarInt("SELECT COUNT(*) FROM cities").value_or(0))
        return;
    Transaction t(db);
    // Ids and prices are read into memory first, so the insert statement below is not interleaved
    // with open reads.
    Stmt movies(db.handle(), "SELECT id, base_price FROM movies ORDER BY id");
    std::vector<std::pair<long long, Cents>> list;
    while (movies.step())
        list.emplace_back(movies.integer(0), movies.integer(1));
    Stmt cities(db.handle(), "SELECT id FROM cities ORDER BY id");
    std::vector<long long> cityIds;
    while (cities.step())
        cityIds.push_back(cities.integer(0));
    // With OR IGNORE, a row the table refuses, such as one breaking a uniqueness constraint, is
    // skipped instead of failing the whole run.
    Stmt insert(db.handle(), "INSERT OR IGNORE INTO showings(movie_id, city_id, cast_date, cast_num, channel_id, price) "
                             "VALUES(?, ?, ?, ?, ?, ?)");
    for (int day = 0; day < kDays; ++day) {
        const std::string date = Clock::today(day);
        for (const auto &[movie, price] : list) {
            for (long long city : cityIds) {
                // Movie 3 in city 1 gives (3+1)%4 == 0, so it is skipped. Movie 1 in city 101
                // gives 102%4 == 2, so it is shown.
                if ((movie + city) % 4 == 0)
                    continue; // not every city shows every movie
                for (int slot = 0; slot < 4; ++slot) {
                    // Slot runs over 0 to 3, so exactly one slot satisfies this on each day and
                    // three remain. For movie 1 on day 0, slot 3 drops out; on day 1, slot 2 does.
                    if ((movie + day + slot) % 4 == 0)
                        continue; // three showings a day
                    const bool evening = slot >= 2;
                    // The one prepared statement is reused for every row, so it must be reset
                    // before it is bound again.
                    insert.reset();
                    // The channel is (movie + slot) % 3 + 1, always 1 to 3, matching the three
                    // channels seedDemo inserts. Evening adds 500 cents unless the movie is free:
                    // a base of 1000 becomes 1500, and 0 stays 0.
                    insert.bindAll({movie, city, date, std::string(kTimes[slot]), (long long)((movie + slot) % 3 + 1),
                                    price > 0 && evening ? price + 500 : price});
                    insert.run();
                }
            }
        }
    }
    t.commit();
}

// The last showing of a movie in a city on a date.
static long long showingOf(Db &db, long long movie, long long city, const std::string &date)
{
    // cast_num is the HH:MM text from kTimes, so ordering it descending picks the latest slot. The
    // result is 0 when the movie has no showing there, for example when ensureShowings skipped
    // that movie and city pair.
    return db.scalarInt("SELECT id FROM showings WHERE movie_id = ? AND city_id = ? AND cast_date = ? "
                        "ORDER BY cast_num DESC LIMIT 1",
                        {movie, city, date})
        .value_or(0);
}

void seedDemo(Db &db, int movies)
{
    // The 'demo' meta row is written in the same transaction as the catalogue. Once it exists,
    // later starts only add showings for new dates.
    if (db.scalarText("SELECT value FROM meta WHERE key = 'demo'")) {
        ensureShowings(db);
        return;
    }
    {
        Transaction t(db);
        // The sort keys count 1, 2, … in vector order. The counter restarts for the cities.
        int sort = 0;
        for (const auto &[id, name] : kProvinces)
            db.run("INSERT INTO provinces(id, name, sign, sort) VALUES(?, ?, 0, ?)", {id, std::string(name), (long long)++sort});
        sort = 0;
        for (const auto &c : kCities)
            db.run("INSERT INTO cities(id, province_id, name, lat, lon, sort) VALUES(?, ?, ?, ?, ?, ?)",
                   {c.id, c.province, std::string(c.name), c.lat, c.lon, (long long)++sort});
        // Channel ids 1 to 3 are the values ensureShowings computes for channel_id.
        db.run("INSERT INTO channels(id, name, number) VALUES(1, '院线一台', '801'), (2, '院线二台', '802'), "
               "(3, '点播专区', '803')");

        for (int i = 1; i <= movies; ++i) {
            const std::string name = movieName(i);
            // Uses i % 8, so movie 8 takes kTypes[0].
            const std::string type = kTypes[i % 8];
            const std::string shortText = "一部关于" + name + "的" + type + "片。";
            const std::string medium = name + "讲述了一段发生在" + std::string(kFirst[(i + 3) % 8])
                                       + "的故事：平凡的人们在意想不到的相遇中找回了勇气与温暖。"
                                       + "影片以细腻的镜头记录下每一次选择与告别，适合全家人在客厅一同观看。";
            char vid[24];
            // %04d pads to four digits. The buffer also holds longer numbers.
            std::snprintf(vid, sizeof vid, "XNzAw%04d", i);
            std::string trailers = std::string(vid) + "," + vid + "b";
            // Movie 1 gets four trailer ids; every other movie gets two.
            if (i == 1)
                trailers += std::string(",") + vid + "c," + vid + "d"; // more trailers than the detail shows
            // Duration is 90 + (i*7) % 50, giving 90 to 139; movie 8 gets 90 + 6 = 96. Star level
            // is the text "3" to "5". Movies 1 to 6 are hot and movies 7 to 10 promoted. hot_tag
            // is 1 when i % 5 == 1, 2 when it is 2, and 0 otherwise.
            db.run("INSERT INTO movies(id, name, summary_short, summary_medium, director, actor, actress, duration, type, "
                   "star_level, hot_tag, is_hot, is_prom, base_price, trailers, stills, update_time, sort) "
                   "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {(long long)i, name, shortText, medium, person(i, i * 3), person(i + 1, i + 2) + "," + person(i + 4, i + 5),
                    person(i + 2, i + 6), (long long)(90 + (i * 7) % 50), type, std::to_string(3 + i % 3),
                    (long long)(i % 5 == 1 ? 1 : i % 5 == 2 ? 2 : 0), (long long)(i <= 6), (long long)(i >= 7 && i <= 10),
                    basePrice(i), trailers, 3LL, Clock::today(), (long long)i});
        }

        // Each city gets three activities: two with status 1 and one with status 2.
        for (const auto &c : kCities) {
            const std::string city = c.name;
            // In the order the service keeps them, not by their sort keys; one key comes as text,
            // as the service sends some.
            db.run("INSERT INTO activities(city_id, name, status, sort) VALUES(?, ?, 1, 9), (?, ?, 1, '10'), (?, ?, 2, 1)",
                   {c.id, city + "新片首映会", c.id, city + "周末影院狂欢夜", c.id, city + "暑期观影季"});
        }
        db.run("INSERT INTO splash(id, display_time, sort) VALUES(1, 3, 1), (2, 4, 2)");

        const char *comments[] = {"画面很美，全家都喜欢。", "故事有点慢，但结尾很感人。"};
        // Movies 1 to 10 each get two comments. Comment k scores 4 - k and is dated i + k days
        // ago, so movie 1's second comment is two days old.
        for (int i = 1; i <= 10; ++i)
            for (int k = 0; k < 2; ++k)
                db.run("INSERT INTO comments(movie_id, fake_name, comment, score, postdate) VALUES(?, ?, ?, ?, ?)",
                       {(long long)i, person(i + k, i + 2 * k), std::string(comments[k]), std::to_string(4 - k),
                        Clock::today(-(i + k))});
        db.run("INSERT INTO meta(key, value) VALUES('demo', '1')");
        t.commit();
    }
    // Showings must exist before the orders below look them up.
    ensureShowings(db);

    // The account, its cards, the coupons and the orders are committed together at the end.
    Transaction t(db);
    // A fresh random salt is hashed with the fixed demo password, so only the hash is stored.
    const std::string salt = randomHex(16);
    db.run("INSERT INTO users(phone, user_name, pwd_salt, pwd_hash, login_key, city_id, created) VALUES(?, ?, ?, ?, ?, ?, ?)",
           {std::string(kDemoPhone), std::string("演示用户"), salt, AccountStore::hashPassword(salt, kDemoPassword),
            randomHex(16), std::string("1"), Clock::nowText()});
    // The new user's id ties together the social ids, the cards, the owned coupons and the orders.
    const long long user = db.lastId();
    db.run("UPDATE users SET qq_id = ?, sina_id = ? WHERE id = ?", {std::string(kDemoQQToken), std::string(kDemoSinaUid), user});
    db.run("INSERT INTO cards(user_id, number, city_id, describe) VALUES(?, '8757003012345678', 1, '客厅')", {user});
    // The first card, in city 1, is the one both orders use.
    const long long card1 = db.lastId();
    db.run("INSERT INTO cards(user_id, number, city_id, describe) VALUES(?, '8757003087654321', 101, '卧室')", {user});

    std::string allCities;
    // The result is "1,2,3,4,101,…,113", every city in kCities.
    for (const auto &c : kCities)
        allCities += (allCities.empty() ? "" : ",") + std::to_string(c.id);
    // Valid coupons run from 30 days ago to 60 days ahead.
    const std::string from = Clock::today(-30), until = Clock::today(60);
    // A null `owner` leaves the coupon unowned. An isVoid of 1 marks it void.
    auto coupon = [&](const char *id, const char *name, Cents value, const std::string &start, const std::string &end,
                      const std::string &cities, const char *cityText, DbValue owner, long long isVoid) {
        db.run("INSERT INTO evcns(id, name, perval, date_start, date_end, city_ids, programe_list, remark, void, user_id) "
               "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {std::string(id), std::string(name), value, start, end, cities,
                std::string("全部影片"), std::string("每张订单限用一张；适用于") + cityText, isVoid, owner});
    };
    coupon("880000000001", "十元观影券", 1000, from, until, allCities, "全部城市", user, 0);
    coupon("880000000002", "二十元观影券", 2000, from, until, "1", "北京市", user, 0);
    coupon("880000000003", "五元观影券", 500, from, until, allCities, "全部城市", user, 0);
    // This one is owned but its window ended yesterday.
    coupon("880000000004", "十五元观影券", 1500, Clock::today(-90), Clock::today(-1), allCities, "全部城市", user, 0);
    // Numbers to charge into an account.
    coupon("880000000101", "十元观影券", 1000, from, until, allCities, "全部城市", nullptr, 0);
    coupon("880000000102", "二十元观影券", 2000, from, until, allCities, "全部城市", nullptr, 0);
    coupon("880000000103", "三十元观影券", 3000, from, until, allCities, "全部城市", nullptr, 0);
    coupon("880000000104", "五十元观影券", 5000, from, until, allCities, "全部城市", nullptr, 0);
    coupon("880000000105", "一百元观影券", 10000, from, until, allCities, "全部城市", nullptr, 0);
    // Code 198 has an expired window, and code 199 below is valid in date but void.
    coupon("880000000198", "过期观影券", 1000, Clock::today(-90), Clock::today(-1), allCities, "全部城市", nullptr, 0);
    coupon("880000000199", "作废观影券", 1000, from, until, allCities, "全部城市", nullptr, 1);

    // One paid order (with coupon 880000000003 spent on it) and one unpaid order.
    const long long paidShowing = showingOf(db, 1, 1, Clock::today(1));
    // Movie 2 in city 1 in two days: slot 0 is skipped, so 21:00 remains. Its price is
    // basePrice(2) 1500 + 500 = 2000.
    const long long openShowing = showingOf(db, 2, 1, Clock::today(2));
    // Only status 1 fills pay_price, pay_way and paid_time. Other statuses leave them null.
    auto order = [&](long long showing, long long status, const char *evcn, Cents evcnPrice) {
        const Cents price = db.scalarInt("SELECT price FROM showings WHERE id = ?", {showing}).value_or(0);
        // order_num starts empty and is set once the row id exists, because orderNumber is
        // computed from the id.
        db.run("INSERT INTO orders(order_num, user_id, price, evcn_price, pay_price, status, pay_way, evcn_id, created, "
               "paid_time) VALUES('', ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {user, price, evcnPrice, status == 1 ? DbValue(price - evcnPrice) : DbValue(nullptr), status,
                status == 1 ? DbValue(std::string("alipay")) : DbValue(nullptr),
                evcn ? DbValue(std::string(evcn)) : DbValue(nullptr), Clock::nowSeconds(),
                status == 1 ? DbValue(Clock::nowText()) : DbValue(nullptr)});
        const long long id = db.lastId();
        db.run("UPDATE orders SET order_num = ? WHERE id = ?", {OrdersStore::orderNumber(id), id});
        db.run("INSERT INTO order_details(order_id, showing_id, card_id, card_describe, price, position) "
               "VALUES(?, ?, ?, '客厅', ?, 1)",
               {id, showing, card1, price});
        return id;
    };
    // showingOf returns 0 when no showing matches, and no order is made in that case.
    if (paidShowing && openShowing) {
        const long long paid = order(paidShowing, 1, "880000000003", 500);
        // This marks coupon 003 as spent on the paid order, matching that order's evcn_id.
        db.run("UPDATE evcns SET use_status = 1, used_order_id = ?, used_time = ?, used_city = '北京市', used_programe = ? "
               "WHERE id = '880000000003'",
               {paid, Clock::nowText(), movieName(1)});
        order(openShowing, 0, nullptr, 0LL);
    }
    t.commit();
}
