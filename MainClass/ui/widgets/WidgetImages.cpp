#include "ui/widgets/WidgetImages.h"

#include "core/base/StringUtils.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QPixmapCache>
#include <QPromise>
#include <QThreadPool>

#include <memory>

namespace WidgetImages {

namespace {

QString resourcePath(const QString &name)
{
    QString file = name;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".png");
    return QStringLiteral(":/images/") + file;
}

// Pictures being decoded on a worker thread, by resource path (main thread only).
QHash<QString, QFuture<QImage>> &preloads()
{
    static QHash<QString, QFuture<QImage>> pending;
    return pending;
}

} // namespace

QPixmap imageNamed(const QString &name)
{
    if (name.isEmpty())
        return {};
    const QString path = resourcePath(name);
    QPixmap pixmap;
    if (QPixmapCache::find(path, &pixmap))
        return pixmap;
    const auto pending = preloads().constFind(path);
    if (pending != preloads().constEnd()) {
        // Decoded (or being decoded) already: wait for it rather than decode it twice.
        QImage image = pending->result();
        preloads().erase(pending);
        pixmap = QPixmap::fromImage(std::move(image));
    } else {
        pixmap = QPixmap(path);
    }
    if (!pixmap.isNull())
        QPixmapCache::insert(path, pixmap);
    return pixmap;
}

QByteArray pngNamed(const QString &name)
{
    const QPixmap picture = imageNamed(name);
    if (picture.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

void preload(const QStringList &names)
{
    for (const QString &name : names) {
        const QString path = resourcePath(name);
        QPixmap cached;
        if (preloads().contains(path) || QPixmapCache::find(path, &cached))
            continue;
        auto promise = std::make_shared<QPromise<QImage>>();
        // Started here, so that a wait for the result never finds it not begun.
        promise->start();
        preloads().insert(path, promise->future());
        QThreadPool::globalInstance()->start([promise, path] {
            QImage image(path);
            // The format the screen paints, so that making the pixmap copies nothing.
            image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
            promise->addResult(std::move(image));
            promise->finish();
        });
    }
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
