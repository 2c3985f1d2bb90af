/*
 * Builds one trailer player view. The constructor reads the bundled player template and, only when
 * the id passes isTrailerId, fills it with the id and a signed value made from the current time
 * and a configured key, writes it into the cache folder and loads that file. A cover picture sits
 * over the view until a single-shot timer removes it, and until then childEvent raises it above
 * every child the engine adds. The static helpers hold the signing, the id check, the path and the
 * template steps, so each can be called on its own.
 */
#include "ui/widgets/LinkWebView.h"

#include "core/base/AppConfig.h"
#include "core/base/Clock.h"
#include "core/base/CommandFileManager.h"
#include "Platform/ui/ImageLoader.h"
#include "ui/widgets/WidgetImages.h"

#include <QChildEvent>
#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <QWebEngineSettings>

LinkWebView::LinkWebView(const QRect &frame, const QString &youkuVid, int index, QWidget *parent) : WebView(parent)
{
    setObjectName(QStringLiteral("LinkWebView%1").arg(index));
    setGeometry(frame);
    setScrollEnabled(false);

    imageView = new ImageView(WidgetImages::imageNamed(QStringLiteral("300300.png")), this);
    imageView->setObjectName(QStringLiteral("imageView"));
    imageView->setGeometry(QRect(QPoint(0, 0), frame.size()));
    timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(kCoverMs);
    connect(timer, &QTimer::timeout, this, &LinkWebView::removeImageView);
    // The timer starts at construction, so the cover time counts from when the view is built, not
    // from when the page finishes loading.
    timer->start();

    // The player page comes from the video site; the site's script runs in a page of our own
    // file, so that page may reach no other file (remote pages never reach files at all).
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    setBackgroundColor(Qt::transparent);

    QFile templateFile(QStringLiteral(":/YoukuPlayer.html"));
    // A template that cannot be read gives an empty page, which skips writing and loading
    // altogether.
    const QString page = templateFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(templateFile.readAll()) : QString();
    if (!page.isEmpty() && isTrailerId(youkuVid)) {
        const qint64 seconds = Clock::now().toSecsSinceEpoch();
        const QString key = AppConfig::instance().value(QStringLiteral("trailer_sign_key"));
        const QString path = pagePath(index);
        QFile out(path);
        // With id "abc", 42 seconds and key K, the value is "1_42_" followed by the md5 of
        // "abc_42_K".
        const QByteArray bytes = fillTemplate(page, youkuVid, signedValue(youkuVid, seconds, key)).toUtf8();
        // The page is loaded only when every byte was written and flushed; otherwise m_pageFile
        // stays empty and nothing is requested.
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size() && out.flush()) {
            out.close();
            m_pageFile = path;
            loadRequest(QUrl::fromLocalFile(path));
        }
    }

    // Raised after loadRequest so the cover sits above whatever the load has created by now.
    imageView->raise();
    imageView->show();
}

LinkWebView::~LinkWebView() = default;

QString LinkWebView::md5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString LinkWebView::signedValue(const QString &vid, qint64 seconds, const QString &key)
{
    const QString stamp = QString::number(seconds);
    return QStringLiteral("1_%1_%2").arg(stamp, md5(QStringLiteral("%1_%2_%3").arg(vid, stamp, key)));
}

bool LinkWebView::isTrailerId(const QString &vid)
{
    // anchoredPattern makes the whole id match, and "+" needs one character, so an empty id fails;
    // "ab=_-9" passes, "a b" and "a/b" do not.
    static const QRegularExpression allowed(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9=_-]+")));
    return allowed.match(vid).hasMatch();
}

QString LinkWebView::pagePath(int index)
{
    // The cache path is joined as it is, with no separator added: index 2 gives the cache path
    // followed by "123_2.html". A second view with the same index truncates and rewrites the same
    // file.
    return CommandFileManager::sharedFileManager()->getCachePath() + QStringLiteral("123_%1.html").arg(index);
}

QString LinkWebView::fillTemplate(const QString &page, const QString &vid, const QString &signedValue)
{
    QString filled = page;
    // The id goes in first, then the signed value, each replacing every occurrence.
    filled.replace(QStringLiteral("11111"), vid);
    filled.replace(QStringLiteral("22222"), signedValue);
    return filled;
}

void LinkWebView::childEvent(QChildEvent *event)
{
    WebView::childEvent(event);
    // The engine adds its page widget when it starts rendering: the cover stays on top of it.
    if (event->type() == QEvent::ChildAdded && imageView && event->child() != imageView.data())
        QTimer::singleShot(0, this, [this] {
            if (imageView)
                imageView->raise();
        });
}

void LinkWebView::removeImageView()
{
    if (imageView) {
        imageView->hide();
        imageView->deleteLater();
    }
    // Cleared so childEvent stops raising, and a second call finds no cover and does nothing.
    imageView = nullptr;
}
