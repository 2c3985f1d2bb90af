#pragma once
// A web page view over Qt WebEngine. Under test, QTWEBENGINE_DISABLE_SANDBOX=1 must be set
// before the first web view is made.
//
// Every load reports didStartLoad and then either didFinishLoad or didFailLoad.
#include <QString>
#include <QUrl>
#include <QWebEngineView>

class WebView : public QWebEngineView
{
    Q_OBJECT
public:
    explicit WebView(QWidget *parent = nullptr);
    ~WebView() override;

    void loadRequest(const QUrl &url);
    void loadFile(const QString &path);
    void loadHTMLString(const QString &html, const QUrl &baseUrl = {});

    bool isLoading() const { return m_loading; }

    // Off: the page cannot be scrolled (its overflow is hidden).
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled);
    // Qt::transparent lets the widgets behind show through.
    void setBackgroundColor(const QColor &color);

signals:
    void didStartLoad();
    void didFinishLoad();
    void didFailLoad(const QString &error);

private:
    void applyScrollSetting();

    bool m_loading = false;
    bool m_scrollEnabled = true;
};
