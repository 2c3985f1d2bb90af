/*
 * Keeps the exact stored picture-address text beside the parsed QUrl, so the store binds what it
 * loaded.
 */
#include "core/base/CommandModel.h"

QString CommandModel::imageUrlText() const
{
    if (storedImageUrl)
        return *storedImageUrl;
    return imageUrl.isEmpty() ? QStringLiteral("") : imageUrl.toString(QUrl::FullyEncoded);
}

void CommandModel::setImageUrlText(const QString &text)
{
    imageUrl = QUrl(text);
    storedImageUrl = text;
}
