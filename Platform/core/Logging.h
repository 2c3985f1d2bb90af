#pragma once
// The platform's log category, corvina.platform, for every layer of Platform/: qCDebug(lcPlatform)
// builds its line only when the category's debug output is on (QT_LOGGING_RULES).
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
