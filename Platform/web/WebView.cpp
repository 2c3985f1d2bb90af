/*
 * Wraps QWebEngineView so that each load reports didStartLoad and then didFinishLoad or
 * didFailLoad, with m_loading true between the two. Scrolling is turned off by a named page script
 * that hides the document's overflow. setScrollEnabled stores the flag, and applyScrollSetting
 * replaces the script to match it.
 */
#include "Platform/web/WebView.h"

#include <QFileInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {
const QString kNoScrollScript = QStringLiteral("corvina-no-scroll");
}

WebView::WebView(QWidget *parent) : QWebEngineView(parent)
{
    setObjectName(QStringLiteral("WebView"));
    connect(this, &QWebEngineView::loadStarted, this, [this] {
        m_loading = true;
        emit didStartLoad();
    });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        // A finish that arrives while m_loading is false is dropped, so each didFinishLoad or
        // didFailLoad pairs with an earlier didStartLoad.
        if (!m_loading)
            return;
        m_loading = false;
        if (ok)
            emit didFinishLoad();
        else
            emit didFailLoad(QStringLiteral("the page could not be loaded: %1").arg(url().toString()));
    });
}

WebView::~WebView() = default;

void WebView::loadRequest(const QUrl &url)
{
    load(url);
}

void WebView::loadFile(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        // Nothing to load; reported like a failed load.
        emit didStartLoad();
        // Both signals are emitted before loadFile returns and m_loading is never set, so
        // isLoading stays false throughout.
        emit didFailLoad(QStringLiteral("no such file: %1").arg(path));
        return;
    }
    // The file URL is built from the absolute path, so a relative path is resolved against the
    // current working directory.
    load(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void WebView::loadHTMLString(const QString &html, const QUrl &baseUrl)
{
    setHtml(html, baseUrl);
}

void WebView::setScrollEnabled(bool enabled)
{
    m_scrollEnabled = enabled;
    applyScrollSetting();
}

void WebView::applyScrollSetting()
{
    QWebEngineScriptCollection &scripts = page()->scripts();
    // Every script with this name is removed first, so repeated calls leave at most one copy.
    const auto existing = scripts.find(kNoScrollScript);
    for (const QWebEngineScript &script : existing)
        scripts.remove(script);
    if (m_scrollEnabled)
        return;
    QWebEngineScript script;
    script.setName(kNoScrollScript);
    // The script is injected at DocumentReady into the application world. It sets overflow hidden
    // on the root element, and on the body when there is one.
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setSourceCode(QStringLiteral(
        "document.documentElement.style.overflow='hidden';if(document.body)document.body.style.overflow='hidden';"));
    scripts.insert(script);
}

void WebView::setBackgroundColor(const QColor &color)
{
    page()->setBackgroundColor(color);
}
