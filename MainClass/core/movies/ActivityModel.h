#pragma once
// An activity of the activities tab is the server's dictionary itself ("actSort", "actName",
// "actStatus", "actSimpleImgUrl", "actDetailImgUrl"); these are the readings the tab makes of it.
#include <QVariant>
#include <QVariantList>

namespace ActivityModel {

// The activities of an answer's "activityList" (only its objects), highest "actSort" first.
// The key is read as a number whether the server sends it as a number or as text (10 before 9);
// activities of equal keys keep the server's order.
QVariantList listFrom(const QVariant &answer);
void sortBySortKey(QVariantList &activities);

// "actStatus" read as a whole number is 2.
bool isEnded(const QVariant &activity);

} // namespace ActivityModel
