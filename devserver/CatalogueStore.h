#pragma once
// The SQL of the catalogue: provinces and cities, movies, showings, comments, activities, splash
// pictures.
#include "Db.h"
#include "Json.h"
#include "Money.h"

#include <optional>
#include <string>
#include <vector>

class CatalogueStore
{
public:
    explicit CatalogueStore(Db &db) : m_db(db) {}

    struct Place
    {
        long long id = 0, provinceId = 0, sign = 0;
        std::string name, provinceName;
        double lat = 0, lon = 0;
    };
    std::vector<Place> provinces();
    bool provinceExists(long long id);
    std::vector<Place> citiesOf(long long province);
    std::vector<Place> citiesWithCoordinates(); // with their province's name
    std::optional<long long> cityByName(const std::string &name);
    std::optional<std::string> cityName(long long id);
    long long cityCount();

    struct Movie
    {
        long long id = 0, duration = 0, hotTag = 0, isHot = 0, stills = 0;
        std::string name, summaryShort, summaryMedium, director, actor, actress, type, starLevel, trailers, updateTime;
    };
    enum class Flag { Hot, Promoted };
    std::vector<Movie> flagged(Flag flag);
    std::vector<Movie> page(long long size, long long offset);
    long long movieCount();
    std::optional<Movie> movie(long long id);

    // The lowest price of the movie's showings still to come, in one city or in all.
    std::optional<Cents> minPrice(long long movie, std::optional<long long> city);
    // Dates and start times still to come; city 0: every city, -1: none.
    std::vector<std::string> castDates(long long movie, long long city);
    std::vector<std::string> castTimes(long long movie, long long city, const std::string &date);
    struct Showing
    {
        long long id = 0, cityId = 0;
        Cents price = 0;
        std::string channel, channelNumber;
    };
    // The showing still to come at that date and time; without a city that of the lowest city id.
    std::optional<Showing> showing(long long movie, const std::string &date, const std::string &time,
                                   std::optional<long long> city);

    struct Comment
    {
        long long id = 0, movieId = 0, userId = 0;
        std::string fakeName, comment, score, postdate;
    };
    std::vector<Comment> comments(long long movie);

    struct Activity
    {
        long long id = 0, status = 0;
        std::string name;
        Json sort; // a number or a text, as stored
    };
    std::vector<Activity> activities(long long city);
    std::optional<std::string> activityName(long long id);

    struct Splash
    {
        long long id = 0, displayTime = 0;
    };
    std::vector<Splash> splashes();

private:
    Db &m_db;
};
