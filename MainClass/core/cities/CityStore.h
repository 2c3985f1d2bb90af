#pragma once
// Where the city choices are kept: the current city (the delegate's currCity / currCityID and the
// preferences "currentCity" / "currentCityId"), the card city ("OtherCity" / "OtherCityId") and
// the city found by GPS ("locationCity" / "locationCityId"). A name is always kept together
// with a usable id, never alone and never with the "0" that means "no such city".
#include <QString>
#include <optional>

namespace CityStore {

struct City
{
    QString name;
    QString id;
};

// A city (or province) id as the service gives one: a whole positive number, in digits (no
// sign, no leading zero, at most nine digits). "0" means no city.
bool isCityId(const QString &id);
// A city (or province) name to show and keep: plain text of at most kMaxNameLength characters,
// not blank, without markup ("<", ">") and without control or invisible formatting characters.
constexpr int kMaxNameLength = 30;
bool isCityName(const QString &name);

// The current city, in memory and in the preferences (synchronised). False, and nothing
// written, for a city whose name or id is not one (isCityName, isCityId).
bool keepCurrentCity(const QString &name, const QString &id);
// The first current city: when no current city id is stored yet, the name and id are stored
// together (memory untouched). False, and nothing written, otherwise.
bool storeFirstCurrentCity(const QString &name, const QString &id);
// The same as keepCurrentCity, then "localCity" is posted.
bool chooseCurrentCity(const QString &name, const QString &id);
// The city of a new smart card: "OtherCity" / "OtherCityId" (synchronised), then "newCardCity".
bool chooseCardCity(const QString &name, const QString &id);

// The city found by GPS, when one was found and its id is known.
std::optional<City> locatedCity();
// Stores the GPS city with its id; a city whose name or id is not one is stored as none ("0").
void storeLocatedCity(const QString &name, const QString &id);

} // namespace CityStore
