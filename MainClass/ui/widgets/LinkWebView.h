#pragma once
// One movie trailer in the detail screen: the player page template (":/YoukuPlayer.html") filled
// with the trailer's video id and a signed value, written as "123_<index>.html" into the Caches
// folder and loaded from there. A cover picture hides the page for its first three seconds.
//
// The page runs from a local file with access to the video site, so only a video id made of
// letters, digits, "=", "_" and "-" goes into it; any other id (or none) writes no page and
// loads nothing, and the view stays blank under its cover.
#include "Platform/web/WebView.h"

#include <QPointer>
#include <QRect>
#include <QString>

class ImageView;
class QTimer;

class LinkWebView : public WebView
{
    Q_OBJECT
public:
    static constexpr int kCoverMs = 3000;

    LinkWebView(const QRect &frame, const QString &youkuVid, int index, QWidget *parent = nullptr);
    ~LinkWebView() override;

    // MD5 of the text's UTF-8 bytes, 32 lowercase hexadecimal digits.
    static QString md5(const QString &text);
    // "1_<seconds>_<md5 of "<vid>_<seconds>_<key>">".
    static QString signedValue(const QString &vid, qint64 seconds, const QString &key);
    // Letters, digits, "=", "_" and "-", at least one.
    static bool isTrailerId(const QString &vid);
    // The page file of an index in the Caches folder.
    static QString pagePath(int index);
    // The template with every "11111" replaced by the id, then every "22222" by the signed value.
    static QString fillTemplate(const QString &page, const QString &vid, const QString &signedValue);

    // Takes the cover away (the timer's action).
    void removeImageView();

    QPointer<ImageView> imageView;   // the cover, until it is removed
    QTimer *timer = nullptr;
    // The page file this view wrote and loads; empty when it wrote none.
    QString pageFile() const { return m_pageFile; }

protected:
    void childEvent(QChildEvent *event) override;

private:
    QString m_pageFile;
};
