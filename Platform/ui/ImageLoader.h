#pragma once
// Pictures from URLs into widgets, with a placeholder and a memory and disk cache.
//
// setImageWithURL(target, url, placeholder): the target shows the placeholder at once (or the
// cached picture, from memory or disk, at once); the download runs on the main loop and the
// picture replaces the placeholder when it arrives. A failed download, an answer that is not a
// picture, or an empty URL keeps the placeholder. Giving the same target a new URL cancels its
// previous load: only the last URL given to a target ever reaches it. A target that goes away
// cancels its load. Downloads of one URL are shared by every target waiting for it. Downloaded
// pictures are decoded (and written to disk) on a worker thread; the targets get them on the main
// thread.
//
// setFittedImageWithURL gives a view of a fixed size (a poster in a long list) the picture scaled
// down to what the view draws, so that neither the view nor the memory cache holds more of it than
// shows; the disk keeps the picture as it came, and a target that asks for the whole picture gets it.
//
// Pictures of http(s) URLs are kept on disk under cacheDirectory() (written whole or not at
// all); file and qrc URLs are read where they are.
#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <utility>

class QAbstractButton;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;

// A picture drawn in the widget's bounds by a content mode (the picture never spills out).
class ImageView : public QWidget
{
    Q_OBJECT
public:
    enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center };

    explicit ImageView(QWidget *parent = nullptr);
    explicit ImageView(const QPixmap &image, QWidget *parent = nullptr);

    QPixmap image() const { return m_image; }
    void setImage(const QPixmap &image);
    ContentMode contentMode() const { return m_mode; }
    void setContentMode(ContentMode mode);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_image;
    ContentMode m_mode = ContentMode::ScaleToFill;
};

class ImageLoader : public QObject
{
    Q_OBJECT
public:
    using Apply = std::function<void(const QPixmap &)>;
    static constexpr qint64 kMaxDownloadBytes = 20 * 1024 * 1024;
    static constexpr int kTimeoutMs = 30000;
    // Decoded pictures kept in memory: a few hundred list posters fitted to their rows, or a
    // few dozen pictures as they came; pictures beyond it come back from the disk cache.
    static constexpr qint64 kDefaultMemoryCacheBytes = 12 * 1024 * 1024;

    explicit ImageLoader(QObject *parent = nullptr);
    ~ImageLoader() override;

    // The application's loader.
    static ImageLoader &shared();

    // Empty: no disk cache. The shared loader starts with the platform's cache location.
    QString cacheDirectory() const { return m_cacheDirectory; }
    void setCacheDirectory(const QString &directory);
    void setMemoryCacheLimit(qint64 bytes);

    // QLabel: setPixmap (scaled to the label by the label's own settings).
    void setImageWithURL(QLabel *target, const QUrl &url, const QPixmap &placeholder = {});
    // Buttons: the icon, sized to the button.
    void setImageWithURL(QAbstractButton *target, const QUrl &url, const QPixmap &placeholder = {});
    void setImageWithURL(ImageView *target, const QUrl &url, const QPixmap &placeholder = {});
    // The picture no larger than needed to cover the view at its present size (in device pixels,
    // the aspect kept); never scaled up. For a view that scales its picture (not Center).
    void setFittedImageWithURL(ImageView *target, const QUrl &url, const QPixmap &placeholder = {});
    // Any target: apply is called with the placeholder (when not null) and with the picture.
    void setImageWithURL(QObject *target, const QUrl &url, const QPixmap &placeholder, Apply apply);

    void cancel(QObject *target);
    // The URL the target is waiting for, or empty.
    QUrl pendingURL(QObject *target) const;
    int pendingDownloads() const { return m_downloads.size(); }

    // From memory or disk, as it came; null when not cached.
    QPixmap cachedImage(const QUrl &url);
    // What the memory cache holds: pictures and their decoded bytes.
    int memoryCacheCount() const { return int(m_memory.count()); }
    qint64 memoryCacheBytes() const { return qint64(m_memory.totalCost()) * 1024; }
    void clearMemory();
    void clearDisk();
    QString diskPathForURL(const QUrl &url) const;

signals:
    void imageLoaded(QObject *target, const QUrl &url);
    void imageFailed(QObject *target, const QUrl &url);

private:
    // A picture in memory: the URL's picture as it came (fit invalid) or fitted to cover fit.
    struct CacheKey
    {
        QUrl url;
        QSize fit;
        friend bool operator==(const CacheKey &, const CacheKey &) = default;
        friend size_t qHash(const CacheKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.url, key.fit.width(), key.fit.height());
        }
    };
    // The decoded picture and the fitted ones the waiters asked for when decoding began.
    struct Decoded
    {
        QImage picture;
        QList<std::pair<QSize, QImage>> fitted;
    };
    struct Waiter
    {
        QPointer<QObject> target;
        quint64 token;
        Apply apply;
        QSize fit;
    };
    struct Download
    {
        QNetworkReply *reply = nullptr;
        bool decoding = false;   // downloaded, being decoded on a worker thread
        QList<Waiter> waiters;
    };
    struct Binding
    {
        QUrl url;
        quint64 token = 0;
    };

    void load(QObject *target, const QUrl &url, const QPixmap &placeholder, Apply apply, QSize fit);
    void finished(QNetworkReply *reply, const QUrl &url);
    // The picture (null when there is none) to everyone still waiting for the URL.
    void deliver(const QUrl &url, Decoded decoded);
    void keep(const QUrl &url, QSize fit, const QPixmap &pixmap);
    void detach(QObject *target);
    void watch(QObject *target);
    QImage fromDisk(const QUrl &url);
    static bool cachesOnDisk(const QUrl &url);

    QNetworkAccessManager *m_network;
    QString m_cacheDirectory;
    QCache<CacheKey, QPixmap> m_memory;
    QHash<QUrl, Download> m_downloads;
    QHash<QObject *, Binding> m_bindings;
    QHash<QObject *, QMetaObject::Connection> m_watches;
    quint64 m_nextToken = 1;
};
