#include "widgets/WidgetImages.h"

#include "base/StringUtils.h"

#include <QFileInfo>

namespace WidgetImages {

QPixmap imageNamed(const QString &name)
{
    if (name.isEmpty())
        return {};
    QString file = name;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".png");
    return QPixmap(QStringLiteral(":/images/") + file);
}

QUrl urlFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // The same escaping as every other address the app makes from text.
    return QUrl::fromEncoded(StringUtils::escapeUrl(trimmed));
}

} // namespace WidgetImages
