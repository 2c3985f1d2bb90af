#pragma once
// The window's root: the tab bar with the four tabs, shown after the introduction pictures on
// the first launch, or after the server's splash pictures on later launches.
#include "Platform/ui/TabBarController.h"

#include <QPointer>
#include <QStringList>
#include <functional>

class ImageView;
class PagingScrollView;
class QTimer;
class WebView;

class RootViewController : public TabBarController
{
    Q_OBJECT
public:
    explicit RootViewController(QWidget *parent = nullptr);
    ~RootViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    virtual bool shouldAutorotate() const { return false; }

    // Introduction (first launch).
    void showFirstView();
    void remoScView();
    // Splash pages (later launches).
    void showLoddingView();
    void scrollImageView();
    void tapClick();
    void backClickAction();
    void backDescView();

    static QUrl stringContent_ZH_To_URL(const QString &text);

    // Milliseconds in one second of display time; tests make the pages quicker.
    static inline int msPerSecond = 1000;

    QPointer<PagingScrollView> _scView;
    QPointer<PagingScrollView> scrollView;
    bool isAccess = false;
    QPointer<QTimer> handletimer;
    QStringList imagesArray;
    QStringList urlArray;
    QStringList timeArray;
    QPointer<WebView> picWebView;
    QPointer<QWidget> picView;
    QPointer<QWidget> activityIndicator;
    // The launch picture with the turning indicator, while this launch's splash list is awaited.
    QPointer<QWidget> launchView;

private:
    // What viewDidLoad decides; the shell runs it again when the introduction or the splash ends.
    void startUp();
    void buildTabs();
    void showSplashPages();
    // A paging view over the shell, one picture page per index (objectName pageName + index),
    // each page's picture given by fill.
    PagingScrollView *pictureRun(const QString &name, const QString &pageName, QSize page, int count,
                                 const std::function<void(ImageView *, int)> &fill);
    void showLaunchView();
    // The loading overlay: black at 0.2 opacity (tag 108) with a white 32 x 32 turning indicator
    // in its centre.
    static QWidget *loadingOverlay(QWidget *parent, const QRect &geometry);
    void startPageTimer();
    int visiblePage() const;
    void webViewDidStartLoad();
    void webViewDidFinishLoad();

    bool m_tabsBuilt = false;
    bool m_waitingForSplash = false;
};
