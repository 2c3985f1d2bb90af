/*
 * Validates city ids and names, and writes the current, card and GPS cities to UserDefaults, and
 * the current city also to AppDelegateState. Every writer checks isCityName and isCityId first and
 * writes nothing when either fails, except storeLocatedCity, which writes "0" for both.
 * chooseCurrentCity builds on keepCurrentCity and posts kLocalCity only after the write succeeded.
 */
#include "core/cities/CityStore.h"

#include "core/base/NotificationNames.h"
#include "core/app/AppDelegateState.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/core/UserDefaults.h"

#include <QRegularExpression>

namespace {
const QString kNone = QStringLiteral("0");
}

bool CityStore::isCityId(const QString &id)
{
    // The id travels in every later request and is kept for good: a number, nothing else.
    static const QRegularExpression whole(QRegularExpression::anchoredPattern(QStringLiteral("[1-9][0-9]{0,8}")));
    return whole.match(id).hasMatch();
}

bool CityStore::isCityName(const QString &name)
{
    // isValidUtf16 rejects unpaired surrogates, so toUcs4 below yields whole code points.
    if (name.trimmed().isEmpty() || !QStringView(name).isValidUtf16())
        return false;
    const QList<uint> characters = name.toUcs4();
    // The limit counts code points, so a character outside the BMP counts once, not twice.
    if (characters.size() > kMaxNameLength)
        return false;
    for (const uint c : characters) {
        if (c == '<' || c == '>')
            return false;
        // Line and paragraph separators and invisible format characters are refused, as well as
        // control characters.
        switch (QChar::category(char32_t(c))) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return false;
        default:
            break;
        }
    }
    return true;
}

bool CityStore::keepCurrentCity(const QString &name, const QString &id)
{
    if (!isCityName(name) || !isCityId(id))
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
    // The stored id is tested with isCityId, so a stored "0" or an unreadable id counts as none
    // and is overwritten.
    if (!isCityName(name) || !isCityId(id) || isCityId(defaults.stringForKey(QStringLiteral("currentCityId"))))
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
    if (!isCityName(name) || !isCityId(id))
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
    // "0" passes isCityName, so the marker that storeLocatedCity writes for "no city" has to be
    // refused by name here.
    if (name == kNone || !isCityName(name) || !isCityId(id))
        return std::nullopt;
    return City{name, id};
}

void CityStore::storeLocatedCity(const QString &name, const QString &id)
{
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    const bool known = isCityName(name) && isCityId(id);
    // Name and id are written as a pair, both known or both "0"; unlike the other writers, no
    // synchronize follows.
    defaults.setObject(known ? name : kNone, QStringLiteral("locationCity"));
    defaults.setObject(known ? id : kNone, QStringLiteral("locationCityId"));
}
