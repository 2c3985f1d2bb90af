/*
 * Declares the catalogue handler: addActions registers the private handlers, which read from the
 * CatalogueStore it owns, while reverse and pictureTitle are public entry points. movieJson is
 * static and needs only a movie row and the base URL.
 */
#pragma once
// The catalogue: provinces and cities, movies, showings, comments, activities, splash pictures,
// reverse geocoding, and the names the generated pictures show.
#include "CatalogueStore.h"
#include "Protocol.h"

#include <optional>

class Catalogue
{
public:
    explicit Catalogue(Db &db) : m_store(db) {}
    void addActions(ActionTable &actions);

    Reply reverse(double lat, double lon);
    // kind is a picture-name prefix such as poster or still; sub is only looked at for still.
    std::optional<std::string> pictureTitle(const std::string &kind, long long id, long long sub);

private:
    Reply listPro(const Call &);
    Reply listCity(const Call &);
    Reply cityIdByName(const Call &);
    Reply movies(const Call &, CatalogueStore::Flag flag);
    Reply selectMovie(const Call &);
    Reply showDetail(const Call &);
    Reply selectPrice(const Call &);
    Reply showComments(const Call &);
    Reply castDate(const Call &);
    Reply castNums(const Call &);
    Reply channelAndCastTime(const Call &);
    Reply activities(const Call &);
    Reply loadingPics(const Call &);
    Reply getIndexImage(const Call &);

    static Json movieJson(const CatalogueStore::Movie &movie, const std::string &base);

    CatalogueStore m_store;
};
