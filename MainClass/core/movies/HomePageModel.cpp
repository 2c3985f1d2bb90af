/*
 * Maps a movie dictionary onto the gadget's properties through ModelMapper and reads its badge
 * code.
 */
#include "core/movies/HomePageModel.h"

#include "core/base/ModelMapper.h"
#include "core/base/Values.h"

HomePageModel HomePageModel::fromMap(const QVariantMap &object)
{
    return ModelMapper::make<HomePageModel>(object);
}

QList<HomePageModel> HomePageModel::listFrom(const QVariant &array)
{
    return ModelMapper::makeList<HomePageModel>(array);
}

int HomePageModel::hotTag() const
{
    return Values::intValue(hotImgTag);
}

QString HomePageModel::badgeImageName(const QString &hotImgTag, BadgePlace place)
{
    switch (Values::intValue(hotImgTag)) {
    case 1:
        return QStringLiteral("新片.png");
    case 2:
        // Only code 2 depends on the place; code 1 gives the same picture on both screens.
        return place == BadgePlace::Detail ? QStringLiteral("新播.png") : QStringLiteral("热播.png");
    default:
        return {};
    }
}
