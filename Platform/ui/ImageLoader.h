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
// Pictures of http(s) URLs are kept on disk under cacheDirectory() (written whole or not at
// all); file and qrc URLs are read where they are.
#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>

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
    // Decoded pictures kept in memory: about a hundred posters, some twenty screens of a movie
    // list; pictures beyond it come back from the disk cache.
    static constexpr qint64 kDefaultMemoryCacheBytes = 32 * 1024 * 1024;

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
    // Any target: apply is called with the placeholder (when not null) and with the picture.
    void setImageWithURL(QObject *target, const QUrl &url, const QPixmap &placeholder, Apply apply);

    void cancel(QObject *target);
    // The URL the target is waiting for, or empty.
    QUrl pendingURL(QObject *target) const;
    int pendingDownloads() const { return m_downloads.size(); }

    // From memory or disk; null when not cached.
    QPixmap cachedImage(const QUrl &url);
    void clearMemory();
    void clearDisk();
    QString diskPathForURL(const QUrl &url) const;

signals:
    void imageLoaded(QObject *target, const QUrl &url);
    void imageFailed(QObject *target, const QUrl &url);

private:
    struct Waiter
    {
        QPointer<QObject> target;
        quint64 token;
        Apply apply;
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

    void finished(QNetworkReply *reply, const QUrl &url);
    // The picture (null when there is none) to everyone still waiting for the URL.
    void deliver(const QUrl &url, QImage image);
    void detach(QObject *target);
    void watch(QObject *target);
    QPixmap fromDisk(const QUrl &url);
    static bool cachesOnDisk(const QUrl &url);

    QNetworkAccessManager *m_network;
    QString m_cacheDirectory;
    QCache<QUrl, QPixmap> m_memory;
    QHash<QUrl, Download> m_downloads;
    QHash<QObject *, Binding> m_bindings;
    QHash<QObject *, QMetaObject::Connection> m_watches;
    quint64 m_nextToken = 1;
};
