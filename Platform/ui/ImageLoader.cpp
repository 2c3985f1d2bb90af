/*
 * Loads pictures from URLs into widgets through three layers: a cost-limited memory cache keyed by
 * URL and fit size, files under the cache directory for http(s) URLs, and the network. load
 * answers from memory, a local file or the disk at once. Otherwise it records the target's Binding
 * with a fresh token, adds a Waiter to the URL's shared Download and starts at most one request
 * per URL. finished hands the bytes to a worker thread, which decodes them, writes the disk copy
 * and makes the fitted sizes. deliver then runs back on the loader's thread and applies the
 * picture only to waiters whose token still matches their target's binding. detach runs on each
 * new load, on cancel and when a target is destroyed; it removes the target's waiter and aborts a
 * download that nobody waits for any more.
 */
#include "Platform/ui/ImageLoader.h"

#include "Platform/core/ApplicationOwned.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPromise>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// ImageView

ImageView::ImageView(QWidget *parent) : QWidget(parent) {}

ImageView::ImageView(const QPixmap &image, QWidget *parent) : QWidget(parent), m_image(image) {}

void ImageView::setImage(const QPixmap &image)
{
    m_image = image;
    update();
}

void ImageView::setContentMode(ContentMode mode)
{
    m_mode = mode;
    update();
}

void ImageView::paintEvent(QPaintEvent *)
{
    // Nothing is drawn for a null picture or for a widget with no area.
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Device-independent size: a 200x100 pixmap with device pixel ratio 2 counts as 100x50, so
    // Center draws it at its logical size.
    const QSizeF imageSize = m_image.deviceIndependentSize();
    QRectF target(rect());
    switch (m_mode) {
    // ScaleToFill stretches the picture over the whole widget and ignores the aspect.
    case ContentMode::ScaleToFill:
        break;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // Fit picks the largest size inside the widget and Fill the smallest size that covers it;
        // both are centred. For a 400x200 picture in a 100x100 widget, Fit gives 100x50 at (0,25)
        // and Fill gives 200x100 at (-50,0).
        const QSizeF scaled = imageSize.scaled(size(), m_mode == ContentMode::ScaleAspectFit ? Qt::KeepAspectRatio
                                                                                            : Qt::KeepAspectRatioByExpanding);
        target = QRectF(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
        break;
    }
    case ContentMode::Center:
        // Drawn at natural size and centred; a picture larger than the widget gets negative
        // offsets and is cropped on both sides.
        target = QRectF(QPointF((width() - imageSize.width()) / 2, (height() - imageSize.height()) / 2), imageSize);
        break;
    }
    // The clip keeps Fill and Center pictures that overhang the widget from painting outside it.
    painter.setClipRect(rect());
    painter.drawPixmap(target, m_image, QRectF(m_image.rect()));
}

// ---------------------------------------------------------------------------------------------
// ImageLoader

namespace {
// Cost is in kilobytes at 4 bytes a pixel, so the memory cache limit is counted in KB: a 300x450
// pixmap costs 300*450*4/1024 = 527. A tiny pixmap still costs 1, so every entry counts against
// the limit.
int costOf(const QPixmap &pixmap)
{
    // In kilobytes, at least one.
    return qMax(1, int(qint64(pixmap.width()) * pixmap.height() * 4 / 1024));
}

// A downloaded picture, decoded in the format the screen paints so that making the pixmap on the
// main thread copies nothing; a null image when the data is no picture.
QImage decode(const QByteArray &data)
{
    QImage image;
    // Empty data, or bytes Qt cannot decode, give a null image, which deliver treats as a failed
    // download.
    if (data.isEmpty() || !image.loadFromData(data))
        return {};
    const QImage::Format paint = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != paint)
        image.convertTo(paint);
    return image;
}

// The picture scaled down to the least size that covers fit, the aspect kept; as it is when fit is
// invalid or the picture is no larger.
QImage fitted(const QImage &image, QSize fit)
{
    if (image.isNull() || !fit.isValid() || fit.isEmpty())
        return image;
    // cover is the smallest size with the picture's aspect that covers fit: a 2000x1000 picture
    // with fit 300x300 gives 600x300.
    const QSize cover = image.size().scaled(fit, Qt::KeepAspectRatioByExpanding);
    // The picture is scaled only when the cover is smaller in both directions. With fit 3000x100
    // the cover is 3000x1500, wider than the picture, so the picture comes back as it is.
    if (cover.width() >= image.width() || cover.height() >= image.height())
        return image;
    return image.scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Written whole under a temporary name, then renamed into place; what the user looked at is
// readable by the owner only.
void writeWhole(const QString &path, const QByteArray &data)
{
    // Without the directory nothing is written, and the picture is simply not cached on disk.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write discards the temporary file, so a partial picture never appears under the
    // final name.
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return;
    }
    file.commit();
}
} // namespace

ImageLoader::ImageLoader(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this))
{
    // A transfer that receives no data for kTimeoutMs is aborted and ends as a failed download.
    m_network->setTransferTimeout(kTimeoutMs);
    // The cache's cost unit is the kilobyte, matching costOf.
    m_memory.setMaxCost(kDefaultMemoryCacheBytes / 1024);
}

ImageLoader::~ImageLoader()
{
    // Each reply is disconnected before abort, so the finished signal that abort emits reaches
    // neither finished nor deliver on a loader that is going away.
    for (auto &download : m_downloads) {
        if (download.reply) {
            download.reply->disconnect(this);
            download.reply->abort();
        }
    }
    // Drops the destroyed-signal connections on targets that outlive the loader.
    for (const auto &connection : std::as_const(m_watches))
        disconnect(connection);
}

ImageLoader &ImageLoader::shared()
{
    // Built by the factory passed to applicationOwned. The disk cache goes in an images folder
    // under the platform cache location, and stays off when that location is empty.
    return applicationOwned<ImageLoader>([] {
        auto *loader = new ImageLoader;
        const QString caches = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        if (!caches.isEmpty())
            loader->setCacheDirectory(caches + QStringLiteral("/images"));
        return loader;
    });
}

void ImageLoader::setCacheDirectory(const QString &directory)
{
    m_cacheDirectory = directory;
}

void ImageLoader::setMemoryCacheLimit(qint64 bytes)
{
    // Bytes become kilobyte cost units clamped to 1..INT_MAX: a limit of 500 bytes gives 1, and a
    // very large limit does not overflow the int cost.
    m_memory.setMaxCost(int(qBound(qint64(1), bytes / 1024, qint64(INT_MAX))));
}

void ImageLoader::setImageWithURL(QLabel *target, const QUrl &url, const QPixmap &placeholder)
{
    setImageWithURL(target, url, placeholder, [target](const QPixmap &pixmap) { target->setPixmap(pixmap); });
}

void ImageLoader::setImageWithURL(QAbstractButton *target, const QUrl &url, const QPixmap &placeholder)
{
    setImageWithURL(target, url, placeholder, [target](const QPixmap &pixmap) {
        target->setIcon(QIcon(pixmap));
        // The icon size follows the button's size at the moment the picture arrives, not any later
        // resize.
        target->setIconSize(target->size());
    });
}

void ImageLoader::setImageWithURL(ImageView *target, const QUrl &url, const QPixmap &placeholder)
{
    setImageWithURL(target, url, placeholder, [target](const QPixmap &pixmap) { target->setImage(pixmap); });
}

void ImageLoader::setFittedImageWithURL(ImageView *target, const QUrl &url, const QPixmap &placeholder)
{
    if (!target)
        return;
    QSize fit;
    // A Center view draws the picture unscaled, so it gets the whole picture; a view with no size
    // yet also does, since there is nothing to fit.
    if (target->contentMode() != ImageView::ContentMode::Center && !target->size().isEmpty())
        fit = (QSizeF(target->size()) * target->devicePixelRatioF()).toSize();
    load(target, url, placeholder, [target](const QPixmap &pixmap) { target->setImage(pixmap); }, fit);
}

bool ImageLoader::cachesOnDisk(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // Only http and https are fetched over the network and stored on disk; load fails any other
    // scheme except file and qrc.
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void ImageLoader::setImageWithURL(QObject *target, const QUrl &url, const QPixmap &placeholder, Apply apply)
{
    // An invalid fit means the picture as it came.
    load(target, url, placeholder, std::move(apply), {});
}

void ImageLoader::keep(const QUrl &url, QSize fit, const QPixmap &pixmap)
{
    // Null pixmaps are never cached, so a failed picture is tried again on the next load.
    if (!pixmap.isNull())
        m_memory.insert(CacheKey{url, fit}, new QPixmap(pixmap), costOf(pixmap));
}

void ImageLoader::load(QObject *target, const QUrl &url, const QPixmap &placeholder, Apply apply, QSize fit)
{
    if (!target || !apply)
        return;
    // Whatever the target waited for before is no longer wanted.
    detach(target);

    const QString scheme = url.scheme().toLower();
    const bool local = scheme == QLatin1String("file") || scheme == QLatin1String("qrc");
    // Empty, invalid and unsupported URLs fail before load returns: the placeholder is applied and
    // imageFailed is emitted synchronously.
    if (url.isEmpty() || !url.isValid() || (!local && !cachesOnDisk(url))) {
        if (!placeholder.isNull())
            apply(placeholder);
        emit imageFailed(target, url);
        return;
    }

    // The key is URL and fit, so a fitted copy and the whole picture of one URL are separate
    // entries.
    if (QPixmap *cached = m_memory.object(CacheKey{url, fit})) {
        // The pixmap is copied out before apply, because apply may start another load whose insert
        // evicts and deletes this cache entry.
        const QPixmap pixmap = *cached;
        apply(pixmap);
        emit imageLoaded(target, url);
        return;
    }

    if (local) {
        // A qrc URL becomes a resource path by putting a colon before its path. File and qrc
        // pictures are read on the calling thread and never written to the disk cache.
        const QString path = scheme == QLatin1String("qrc") ? QStringLiteral(":") + url.path() : url.toLocalFile();
        QImage image;
        if (image.load(path)) {
            const QPixmap pixmap = QPixmap::fromImage(fitted(image, fit));
            keep(url, fit, pixmap);
            apply(pixmap);
            emit imageLoaded(target, url);
        } else {
            if (!placeholder.isNull())
                apply(placeholder);
            emit imageFailed(target, url);
        }
        return;
    }

    // The disk holds the picture as downloaded; the fit is made here on the calling thread, and
    // the result is kept in memory.
    const QImage fromCache = fromDisk(url);
    if (!fromCache.isNull()) {
        const QPixmap disk = QPixmap::fromImage(fitted(fromCache, fit));
        keep(url, fit, disk);
        apply(disk);
        emit imageLoaded(target, url);
        return;
    }

    if (!placeholder.isNull())
        apply(placeholder);

    // Each wait gets a new token. deliver compares it with the target's binding, so only the
    // target's latest request is applied.
    const quint64 token = m_nextToken++;
    m_bindings.insert(target, Binding{url, token});
    watch(target);
    // operator[] creates the Download on first use, and later requests for the same URL join its
    // waiters. No second request starts while a reply runs or decoding is under way.
    Download &download = m_downloads[url];
    download.waiters.append(Waiter{target, token, std::move(apply), fit});
    if (download.reply || download.decoding)
        return;

    QNetworkRequest request(url);
    // Redirects are followed unless one goes from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network->get(request);
    download.reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] { finished(reply, url); });
    // Both the count received so far and the announced total are checked. abort ends the reply
    // with an error, which delivers a failure to every waiter.
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
        // A "picture" larger than any poster is not kept in memory.
        if (received > kMaxDownloadBytes || total > kMaxDownloadBytes)
            reply->abort();
    });
}

void ImageLoader::finished(QNetworkReply *reply, const QUrl &url)
{
    // deleteLater, because the reply is still emitting its finished signal.
    reply->deleteLater();
    auto it = m_downloads.find(url);
    // A reply no longer recorded for this URL's Download is ignored, apart from its deletion.
    if (it == m_downloads.end() || it->reply != reply)
        return;   // cancelled
    it->reply = nullptr;

    // Any network error, including the size abort and timeouts, or any status outside 2xx, fails
    // every waiter with an empty Decoded.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        deliver(url, {});
        return;
    }
    // Decoding (and keeping on disk) runs on a worker thread: the main thread stays free to
    // answer the user and the screens' requests while pictures come in.
    it->decoding = true;
    // The fitted sizes are made on the worker as well; a waiter that comes later with another
    // size has its own made on delivery.
    QList<QSize> fits;
    // Each distinct fit is listed once: three rows asking for 300x200 and one asking for the whole
    // picture give two sizes.
    for (const Waiter &waiter : std::as_const(it->waiters)) {
        if (!fits.contains(waiter.fit))
            fits.append(waiter.fit);
    }
    // The shared QPromise lets the worker task outlive this call; the future's continuation
    // carries the result back.
    auto promise = std::make_shared<QPromise<Decoded>>();
    promise->start();
    QFuture<Decoded> decoded = promise->future();
    const QString diskPath = cachesOnDisk(url) ? diskPathForURL(url) : QString();
    // The bytes are read here and captured by value, so the worker touches neither the reply nor
    // the loader. Only bytes that decode are written, so an answer that is no picture never
    // reaches the disk cache.
    QThreadPool::globalInstance()->start([promise, data = reply->readAll(), diskPath, fits] {
        Decoded result;
        result.picture = decode(data);
        if (!result.picture.isNull()) {
            if (!diskPath.isEmpty())
                writeWhole(diskPath, data);
            for (const QSize &fit : fits)
                result.fitted.append({fit, fitted(result.picture, fit)});
        }
        promise->addResult(std::move(result));
        promise->finish();
    });
    // The continuation is bound to this loader as its context, so deliver and its signals run in
    // the loader's thread.
    decoded.then(this, [this, url](Decoded result) { deliver(url, std::move(result)); });
}

void ImageLoader::deliver(const QUrl &url, Decoded decoded)
{
    // Each size asked for, made into a pixmap once and kept; the whole picture only where a
    // waiter wanted it.
    QList<std::pair<QSize, QPixmap>> pixmaps;
    // pixmapFor makes each fit's pixmap once per delivery. It takes the worker's fitted image with
    // exchange, so the image is not held twice, or fits on this thread for a waiter that joined
    // with a new size during decoding.
    const auto pixmapFor = [&](QSize fit) {
        for (const auto &made : std::as_const(pixmaps)) {
            if (made.first == fit)
                return made.second;
        }
        QImage image;
        const auto ready = std::find_if(decoded.fitted.begin(), decoded.fitted.end(),
                                        [fit](const auto &f) { return f.first == fit; });
        if (ready != decoded.fitted.end())
            image = std::exchange(ready->second, {});
        else
            image = fitted(decoded.picture, fit);
        const QPixmap pixmap = QPixmap::fromImage(std::move(image));
        keep(url, fit, pixmap);
        pixmaps.append({fit, pixmap});
        return pixmap;
    };
    if (!decoded.picture.isNull()) {
        for (const auto &f : std::as_const(decoded.fitted))
            pixmapFor(f.first);   // kept even when nobody waits any more: the row may come back
    }

    auto it = m_downloads.find(url);
    if (it == m_downloads.end())
        return;   // nobody waits any more
    // The Download is moved out and erased before any apply runs. An apply or slot that loads the
    // same URL again then starts a fresh download, and this loop walks its own copy of the
    // waiters.
    const Download download = std::move(*it);
    m_downloads.erase(it);

    for (const Waiter &waiter : download.waiters) {
        QObject *target = waiter.target;
        // A waiter whose target was destroyed has a null QPointer and is skipped.
        if (!target)
            continue;
        auto binding = m_bindings.find(target);
        if (binding == m_bindings.end() || binding->token != waiter.token)
            continue;   // the target has moved on to another URL
        // The binding is removed before apply, so pendingURL is empty for the target during and
        // after delivery.
        m_bindings.erase(binding);
        if (decoded.picture.isNull()) {
            emit imageFailed(target, url);
        } else {
            waiter.apply(pixmapFor(waiter.fit));
            emit imageLoaded(target, url);
        }
    }
}

void ImageLoader::detach(QObject *target)
{
    // A target with no binding waits for nothing, as on its first load.
    auto binding = m_bindings.find(target);
    if (binding == m_bindings.end())
        return;
    const QUrl url = binding->url;
    m_bindings.erase(binding);
    auto it = m_downloads.find(url);
    if (it == m_downloads.end())
        return;
    // Waiters whose targets were destroyed are swept out along with this target's waiter.
    it->waiters.removeIf([target](const Waiter &w) { return w.target.isNull() || w.target == target; });
    if (!it->waiters.isEmpty())
        return;
    // Nobody waits for this URL any more.
    QNetworkReply *reply = it->reply;
    m_downloads.erase(it);
    if (reply) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void ImageLoader::watch(QObject *target)
{
    // One destroyed connection per target, however many loads it makes.
    if (m_watches.contains(target))
        return;
    // Inside the destroyed handler, the target's pointer is used only as a key for detach and for
    // the watch map.
    m_watches.insert(target, connect(target, &QObject::destroyed, this, [this, target] {
                         detach(target);
                         m_watches.remove(target);
                     }));
}

void ImageLoader::cancel(QObject *target)
{
    detach(target);
}

QUrl ImageLoader::pendingURL(QObject *target) const
{
    // value() of a missing key gives a default Binding whose URL is empty.
    return m_bindings.value(target).url;
}

QString ImageLoader::diskPathForURL(const QUrl &url) const
{
    if (m_cacheDirectory.isEmpty())
        return {};
    // The file name is the SHA-1 of the encoded URL as 40 hex characters, with no extension.
    const QByteArray key = QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha1).toHex();
    return m_cacheDirectory + QLatin1Char('/') + QString::fromLatin1(key);
}

QImage ImageLoader::fromDisk(const QUrl &url)
{
    const QString path = diskPathForURL(url);
    if (path.isEmpty() || !QFile::exists(path))
        return {};
    QImageReader reader(path);
    // The format is decided from the content, because the hashed name has no extension.
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        QFile::remove(path);   // unreadable: fetch it again next time
        return {};
    }
    return image;
}

QPixmap ImageLoader::cachedImage(const QUrl &url)
{
    // Only the whole-picture entry, the one with an invalid fit, counts here; fitted copies are
    // never returned. A disk hit is not put into memory.
    if (QPixmap *cached = m_memory.object(CacheKey{url, {}}))
        return *cached;
    return cachesOnDisk(url) ? QPixmap::fromImage(fromDisk(url)) : QPixmap();
}

void ImageLoader::clearMemory()
{
    m_memory.clear();
}

void ImageLoader::clearDisk()
{
    if (m_cacheDirectory.isEmpty())
        return;
    QDir dir(m_cacheDirectory);
    // Only plain files at the top of the directory are removed; the memory cache is untouched.
    const QStringList files = dir.entryList(QDir::Files);
    for (const QString &file : files)
        dir.remove(file);
}
