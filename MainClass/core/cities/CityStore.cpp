#include "core/cities/CityStore.h"

#include "core/base/NotificationNames.h"
#include "core/app/AppDelegateState.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/core/UserDefaults.h"

namespace {
const QString kNone = QStringLiteral("0");
}

bool CityStore::isCityId(const QString &id)
{
    const QString trimmed = id.trimmed();
    return !trimmed.isEmpty() && trimmed != kNone;
}

bool CityStore::keepCurrentCity(const QString &name, const QString &id)
{
    if (name.isEmpty() || !isCityId(id))
        return false;
    AppDelegateState &state = AppDelegateState::shared();
    state.currCity = name;
    state.currCityID = id;
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(name, QStringLiteral("currentCity"));
    defaults.setObject(id, QStringLiteral("currentCityId"));
    defaults.synchronize();
    return true;
}

bool CityStore::storeFirstCurrentCity(const QString &name, const QString &id)
{
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    if (name.isEmpty() || !isCityId(id) || isCityId(defaults.stringForKey(QStringLiteral("currentCityId"))))
        return false;
    defaults.setObject(name, QStringLiteral("currentCity"));
    defaults.setObject(id, QStringLiteral("currentCityId"));
    defaults.synchronize();
    return true;
}

bool CityStore::chooseCurrentCity(const QString &name, const QString &id)
{
    if (!keepCurrentCity(name, id))
        return false;
    NotificationCenter::defaultCenter().postNotification(NotificationNames::kLocalCity);
    return true;
}

bool CityStore::chooseCardCity(const QString &name, const QString &id)
{
    if (name.isEmpty() || !isCityId(id))
        return false;
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(name, QStringLiteral("OtherCity"));
    defaults.setObject(id, QStringLiteral("OtherCityId"));
    defaults.synchronize();
    NotificationCenter::defaultCenter().postNotification(NotificationNames::kNewCardCity);
    return true;
}

std::optional<CityStore::City> CityStore::locatedCity()
{
    const UserDefaults &defaults = UserDefaults::standardUserDefaults();
    const QString name = defaults.stringForKey(QStringLiteral("locationCity"));
    const QString id = defaults.stringForKey(QStringLiteral("locationCityId"));
    if (name.isEmpty() || name == kNone || !isCityId(id))
        return std::nullopt;
    return City{name, id};
}

void CityStore::storeLocatedCity(const QString &name, const QString &id)
{
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    const bool known = !name.isEmpty() && isCityId(id);
    defaults.setObject(known ? name : kNone, QStringLiteral("locationCity"));
    defaults.setObject(known ? id : kNone, QStringLiteral("locationCityId"));
}
