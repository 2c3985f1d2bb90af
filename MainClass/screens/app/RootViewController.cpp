/*
 * Runs the app's launch sequence and then hosts the four tabs. startUp is the one decision point,
 * and it is entered again whenever the introduction or the splash pages end: the stored "isStart"
 * flag and isAccess choose the introduction (first launch), the splash pages from the
 * AppDelegate's server list, or the tabs. Both picture runs are paging views laid over the shell
 * by pictureRun. The splash run turns its pages on a single-shot timer whose length comes from
 * timeArray, and the timer pauses while the user drags. A tap on a page with an http(s) link
 * covers the run with a web page, and its back button restarts the timer. Overlays are held in
 * QPointers and removed with dismiss, so later checks see them gone at once.
 */
#include "screens/app/RootViewController.h"

#include "core/base/Logging.h"
#include "core/base/NotificationNames.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "core/base/AppConfig.h"
#include "ui/CommandController.h"
#include "core/base/Utils.h"
#include "core/base/Values.h"
#include "screens/movies/HomePageController.h"
#include "Platform/ui/ActivityIndicatorView.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/ui/PagingScrollView.h"
#include "Platform/core/UserDefaults.h"
#include "Platform/web/WebView.h"
#include "ui/widgets/Painted.h"
#include "ui/widgets/WidgetImages.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// A tab whose screens come later: its title, nothing else.
class EmptyTab : public CommandController
{
public:
    // Used when a tab's maker is missing or makes nothing; the label spans the configured screen
    // width at y 20, 44 high, and its text is shown as plain text.
    explicit EmptyTab(const QString &title)
    {
        setTitle(title);
        auto *label = new QLabel(title, this);
        label->setTextFormat(Qt::PlainText);
        label->setObjectName(QStringLiteral("emptyTabTitle"));
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(0, 20, AppConfig::instance().screenSize().width(), 44);
        label->setStyleSheet(QStringLiteral("font-size: 17px; color: #303030;"));
    }
};

// Falls back to an EmptyTab when make is unset or returns null, then sets title in both cases, so
// the tab always carries the title passed here even if the made screen set its own.
ViewController *tabScreen(const std::function<ViewController *()> &make, const QString &title)
{
    ViewController *screen = make ? make() : nullptr;
    if (!screen)
        screen = new EmptyTab(title);
    screen->setTitle(title);
    return screen;
}

QPixmap picture(const QString &name)
{
    return WidgetImages::imageNamed(name);
}

// Off the screen at once and deleted once the event loop turns; the pointer reads null from then.
template <typename T>
void dismiss(QPointer<T> &view)
{
    if (view) {
        // Hidden before deleteLater so it leaves the screen in the same frame; the pointer is
        // cleared by hand below because callers go on to startUp straight away, before the
        // deferred delete would clear it.
        view->hide();
        view->deleteLater();
    }
    view = nullptr;
}

} // namespace

RootViewController::RootViewController(QWidget *parent) : TabBarController(parent)
{
    setObjectName(QStringLiteral("RootViewController"));
}

RootViewController::~RootViewController() = default;

QUrl RootViewController::stringContent_ZH_To_URL(const QString &text)
{
    // Only forwards; showSplashPages uses it to turn each trimmed image entry into the address to
    // load.
    return CommandController::stringContent_ZH_To_URL(text);
}

void RootViewController::viewDidLoad()
{
    TabBarController::viewDidLoad();
    // Chooses what the shell shows first; see startUp.
    startUp();
}

void RootViewController::startUp()
{
    // The tab bar stays hidden under the introduction and splash runs; buildTabs shows it.
    setTabBarHidden(true);
    // Cleared on each pass because showSplashPages appends to these lists, so every splash run
    // starts from empty.
    imagesArray.clear();
    urlArray.clear();
    timeArray.clear();

    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    // Three outcomes. With isStart unset it is the first launch: the flag is stored and the
    // introduction runs with isAccess already true, so the pass after it builds the tabs. With
    // isStart set and isAccess false it is a later launch's first pass, which goes to the splash.
    // With both set, a run has ended and the tabs are built.
    const bool started = defaults.boolForKey(QStringLiteral("isStart"));
    if (started && isAccess) {
        buildTabs();
        return;
    }
    if (started) {
        showLoddingView();
        return;
    }
    isAccess = true;
    defaults.setBool(true, QStringLiteral("isStart"));
    showFirstView();
}

void RootViewController::buildTabs()
{
    // startUp can reach here more than once (after the introduction, the splash, or the islodding
    // skip), and this guard makes the tabs and their navigation controllers only once.
    if (m_tabsBuilt)
        return;
    m_tabsBuilt = true;
    setTabBarHidden(false);

    const ScreenRegistry &screens = ScreenRegistry::shared();
    auto *home = new HomePageController;
    home->setTitle(QStringLiteral("首页"));
    // The order fixes the tab indices: home is 0, which backDescView selects, and icons below
    // pairs with tabs by the same index, so both lists must keep the same length.
    const QList<ViewController *> tabs{
        home,
        tabScreen(screens.cartTab, QStringLiteral("购物车")),
        tabScreen(screens.ordersTab, QStringLiteral("订单")),
        tabScreen(screens.activitiesTab, QStringLiteral("活动")),
    };
    const QStringList icons{QStringLiteral("home.png"), QStringLiteral("shopCar.png"), QStringLiteral("order.png"),
                            QStringLiteral("activity.png")};
    QList<ViewController *> navigations;
    for (int i = 0; i < tabs.size(); ++i) {
        ViewController *screen = tabs.at(i);
        TabBarItem *item = screen->tabBarItem();
        item->setTitle(screen->title());
        item->setImage(QIcon(picture(icons.at(i))));
        item->setTag(i);
        // Each tab gets its own navigation stack, which is what ScreenRegistry::push pushes onto;
        // the title, image and tag are set again on the navigation controller's item because the
        // navigation controllers are what setViewControllers receives.
        auto *navigation = new NavigationController(screen);
        navigation->setObjectName(QStringLiteral("tabNavigation%1").arg(i));
        navigation->setNavigationBarHidden(true);
        navigation->tabBarItem()->setTitle(screen->title());
        navigation->tabBarItem()->setImage(QIcon(picture(icons.at(i))));
        navigation->tabBarItem()->setTag(i);
        navigations.append(navigation);
    }
    setViewControllers(navigations);
    tabBar()->setBackgroundImage(picture(QStringLiteral("tabbarBackGround.jpg")));
    tabBar()->setTintColor(Qt::white);
    tabBar()->setSelectionIndicatorImage(picture(QStringLiteral("tabItemBackGround.png")));
}

void RootViewController::viewDidAppear(bool animated)
{
    TabBarController::viewDidAppear(animated);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Removed before adding because viewDidAppear runs on every appearance; without it each
    // appearance would add another observer and one post would run backDescView several times.
    center.removeObserver(this, NotificationNames::kBackDescView);
    center.addObserver(this, NotificationNames::kBackDescView, [this](const Notification &) { backDescView(); });
}

void RootViewController::backDescView()
{
    // Index 0 is the home tab as ordered in buildTabs.
    setSelectedIndex(0);
}

void RootViewController::showFirstView()
{
    const int width = AppConfig::instance().screenSize().width();
    // There are only two picture heights: 568 when the configured screen is 568 high, and 480 for
    // any other height, so a 320x480 screen gets 320x480 pages.
    const int height = AppConfig::instance().screenSize().height() == 568 ? 568 : 480;
    const QStringList pages{QStringLiteral("001.jpg"), QStringLiteral("002.jpg"), QStringLiteral("003.jpg")};
    // pages is captured by reference, which works because pictureRun calls fill inside its own
    // loop before it returns.
    _scView = pictureRun(QStringLiteral("_scView"), QStringLiteral("introPage"), QSize(width, height), int(pages.size()),
                         [&pages](ImageView *page, int i) { page->setImage(picture(pages.at(i))); });
    // A tap anywhere on the introduction ends it, whatever page is shown.
    connect(_scView, &PagingScrollView::tapped, this, &RootViewController::remoScView);
    _scView->show();
    _scView->raise();
}

void RootViewController::remoScView()
{
    dismiss(_scView);
    // isAccess was set in startUp's first-launch branch, so this pass builds the tabs.
    startUp();
}

void RootViewController::showLoddingView()
{
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    // A stored "1" skips the splash once: it is reset to "0" and isAccess is set, so the next
    // startUp pass builds the tabs.
    if (defaults.stringForKey(QStringLiteral("islodding")) == QLatin1String("1")) {
        defaults.setObject(QStringLiteral("0"), QStringLiteral("islodding"));
        isAccess = true;
        startUp();
        return;
    }
    AppDelegate *app = AppDelegate::getAppDelegate();
    if (!app->loddingListDone) {
        // This launch's splash list is still on its way: wait for it (its post has a time-out).
        // What its answer stores under "islodding" is meant for the next launch.
        if (!m_waitingForSplash) {
            m_waitingForSplash = true;
            showLaunchView();
            // The flag stops a second connection while one is pending. The slot clears the flag,
            // shows the pages, and only then removes the launch picture, so the picture stays
            // until what follows it is in place.
            connect(app, &AppDelegate::loddingListFinished, this, [this] {
                if (!m_waitingForSplash)
                    return;
                m_waitingForSplash = false;
                showSplashPages();
                dismiss(launchView);
            }, Qt::SingleShotConnection);
        }
        return;
    }
    showSplashPages();
}

void RootViewController::showSplashPages()
{
    AppDelegate *app = AppDelegate::getAppDelegate();
    // No more pages than are shown.
    const qsizetype pages = AppDelegate::kMaxSplashPages;
    // Each list is cut at kMaxSplashPages separately, and page i uses entry i of all three. A time
    // list or URL list that is shorter leaves the later pages with 0 s or with no link.
    imagesArray += app->loddingImages.mid(0, pages);
    timeArray += app->loddingTimes.mid(0, pages);
    urlArray += app->loddingUrls.mid(0, pages);
    if (imagesArray.isEmpty()) {
        // Nothing to show this time: on to the tabs.
        isAccess = true;
        startUp();
        return;
    }

    const QPixmap placeholder = picture(QStringLiteral("640900.png"));
    // The pages take the shell's own size(), unlike the introduction's fixed sizes; each page is
    // given the placeholder along with its picture's address.
    scrollView = pictureRun(QStringLiteral("scrollView"), QStringLiteral("splashPage"), size(), int(imagesArray.size()),
                            [this, &placeholder](ImageView *page, int i) {
                                ImageLoader::shared().setImageWithURL(page, stringContent_ZH_To_URL(imagesArray.at(i).trimmed()),
                                                                      placeholder);
                            });
    connect(scrollView, &PagingScrollView::tapped, this, &RootViewController::tapClick);
    // Dragging stops the page timer so a page is not turned under the finger. The timer restarts
    // for the page then visible once the scroll settles, either after a fling (didEndDecelerating)
    // or after scrollImageView's animated step (didEndScrollingAnimation).
    connect(scrollView, &PagingScrollView::willBeginDragging, this, [this] {
        qCDebug(lcApp, "BeginDragging %f", double(scrollView->contentOffset().x()));
        if (handletimer)
            handletimer->stop();
    });
    connect(scrollView, &PagingScrollView::didEndDecelerating, this, [this] {
        qCDebug(lcApp, "EndDragging %f", double(scrollView->contentOffset().x()));
        startPageTimer();
    });
    connect(scrollView, &PagingScrollView::didEndScrollingAnimation, this, &RootViewController::startPageTimer);
    scrollView->show();
    scrollView->raise();
    // With an empty time list no timer starts here, so the pages do not turn by themselves until a
    // scroll end or the web page's back button calls startPageTimer.
    if (!timeArray.isEmpty())
        startPageTimer();
}

void RootViewController::showLaunchView()
{
    // Returns early when a launch picture is already up, so repeated calls add no second one.
    if (launchView)
        return;
    auto *view = new ImageView(picture(QStringLiteral("launch.png")), this);
    view->setObjectName(QStringLiteral("launchView"));
    view->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    view->setGeometry(rect());
    // The overlay is a child of the picture, so dismissing launchView removes the indicator with
    // it.
    loadingOverlay(view, view->rect());
    view->show();
    view->raise();
    launchView = view;
}

QWidget *RootViewController::loadingOverlay(QWidget *parent, const QRect &geometry)
{
    auto *overlay = new QWidget(parent);
    overlay->setObjectName(QStringLiteral("loadingOverlay"));
    overlay->setProperty("tag", 108);
    overlay->setGeometry(geometry);
    overlay->setAttribute(Qt::WA_StyledBackground);
    overlay->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 51);"));
    auto *indicator = new ActivityIndicatorView(overlay);
    indicator->setColor(Qt::white);
    // Centred in the overlay: on a 320x568 overlay the 32x32 indicator sits at (144, 268).
    indicator->setGeometry(overlay->width() / 2 - 16, overlay->height() / 2 - 16, 32, 32);
    indicator->startAnimating();
    overlay->show();
    overlay->raise();
    return overlay;
}

PagingScrollView *RootViewController::pictureRun(const QString &name, const QString &pageName, QSize page, int count,
                                                 const std::function<void(ImageView *, int)> &fill)
{
    auto *run = new PagingScrollView(this);
    run->setObjectName(name);
    run->setGeometry(QRect(QPoint(0, 0), page));
    run->setBounces(false);
    // The pages lie side by side, so three 320-wide pages give a content width of 960.
    run->setContentSize(QSize(count * page.width(), page.height()));
    for (int i = 0; i < count; ++i) {
        auto *view = new ImageView(run->contentView());
        view->setObjectName(pageName + QString::number(i));
        view->setContentMode(ImageView::ContentMode::ScaleAspectFill);
        view->setGeometry(i * page.width(), 0, page.width(), page.height());
        fill(view, i);
    }
    return run;
}

int RootViewController::visiblePage() const
{
    if (!scrollView || scrollView->width() <= 0)
        return 0;
    // Integer division rounds down, so offset 640 over width 320 gives page 2, and offset 500 in
    // mid-scroll gives page 1; with no run or no width the answer is 0.
    return scrollView->contentOffset().x() / scrollView->width();
}

void RootViewController::startPageTimer()
{
    // Every call replaces the timer: the old one goes to deleteLater and the new one below takes
    // the pointer.
    if (handletimer)
        handletimer->deleteLater();
    const int page = visiblePage();
    // Each page stays at most the longest display time, whatever the list says.
    const qint64 seconds = std::clamp<qint64>(page >= 0 && page < timeArray.size() ? Values::integerValue(timeArray.at(page)) : 0,
                                              0, AppDelegate::kMaxSplashSeconds);
    qCDebug(lcApp, "TimeInterval %d", int(seconds));
    handletimer = new QTimer(this);
    handletimer->setObjectName(QStringLiteral("handletimer"));
    handletimer->setSingleShot(true);
    connect(handletimer, &QTimer::timeout, this, &RootViewController::scrollImageView);
    // For example, a time of "5" with msPerSecond 1000 gives 5000 ms, and a page with no time
    // gives 0 ms, which turns it on the next loop pass. The min keeps a large msPerSecond from
    // overflowing int.
    handletimer->start(int(std::min<qint64>(seconds * msPerSecond, std::numeric_limits<int>::max())));
}

void RootViewController::scrollImageView()
{
    if (!scrollView)
        return;
    const int width = scrollView->width();
    const QPoint offset = scrollView->contentOffset();
    // The last page's offset is the content width minus one page, for example 960 − 320 = 640 with
    // three pages. Before that, the run steps one page with animation, and
    // didEndScrollingAnimation then starts the next page's timer.
    if (offset.x() != scrollView->contentSize().width() - width) {
        scrollView->setContentOffset(QPoint(offset.x() + width, offset.y()), true);
        return;
    }
    // On the last page the run ends: the splash and any open web page are removed, and isAccess
    // makes startUp build the tabs.
    dismiss(scrollView);
    if (handletimer)
        handletimer->stop();
    dismiss(picView);
    isAccess = true;
    startUp();
}

void RootViewController::tapClick()
{
    if (!scrollView)
        return;
    const int page = visiblePage();
    // A page without an entry in urlArray does nothing when tapped.
    if (page < 0 || page >= urlArray.size())
        return;
    // The server's link opens only as a web page; any other kind of address opens nothing.
    const QUrl link(urlArray.at(page));
    const QString scheme = link.scheme().toLower();
    if (!link.isValid() || link.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    const int width = this->width();
    // picView covers the whole shell, and its children (bar, back button, web view) go with it
    // when backClickAction dismisses it.
    picView = new QWidget(this);
    picView->setObjectName(QStringLiteral("picView"));
    picView->setGeometry(rect());
    Painted::fill(picView, Qt::white);

    // The bar runs from y 20 to 70, a 1-point line sits at 70, and the web view fills from 71 to
    // the shell's bottom.
    QWidget *bar = Painted::strip(picView, QRect(0, 20, width, 50), Utils::colorWithHexString(QStringLiteral("#ececec")));
    auto *back = new QPushButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setGeometry(0, 0, 50, 50);
    back->setFlat(true);
    back->setFocusPolicy(Qt::NoFocus);
    back->setIcon(QIcon(picture(QStringLiteral("back.png"))));
    back->setIconSize(QSize(50, 50));
    connect(back, &QPushButton::clicked, this, &RootViewController::backClickAction);

    Painted::strip(picView, QRect(0, 70, width, 1), Utils::colorWithHexString(QStringLiteral("#bfbfbf")));

    picWebView = new WebView(picView);
    picWebView->setObjectName(QStringLiteral("picWebView"));
    picWebView->setGeometry(0, 71, width, height() - 71);
    connect(picWebView, &WebView::didStartLoad, this, &RootViewController::webViewDidStartLoad);
    connect(picWebView, &WebView::didFinishLoad, this, &RootViewController::webViewDidFinishLoad);
    // A failed load removes the loading overlay the same way a finished one does.
    connect(picWebView, &WebView::didFailLoad, this, &RootViewController::webViewDidFinishLoad);
    picWebView->loadRequest(link);

    picView->show();
    picView->raise();
    // The timer stays stopped while the page is read; backClickAction restarts it for the page
    // then shown.
    if (handletimer)
        handletimer->stop();
}

void RootViewController::webViewDidStartLoad()
{
    // Only one overlay at a time: a page that starts several loads shows it once, and none is made
    // once the web view is gone.
    if (!picWebView || activityIndicator)
        return;
    activityIndicator = loadingOverlay(picView, picWebView->geometry());
}

void RootViewController::webViewDidFinishLoad()
{
    if (activityIndicator)
        activityIndicator->deleteLater();
    // Cleared now rather than when the deferred delete runs, so the next load start makes a fresh
    // overlay.
    activityIndicator = nullptr;
}

void RootViewController::backClickAction()
{
    dismiss(picView);
    // The web view and overlay are children of picView and go with it; their pointers are cleared
    // now instead of after the deferred delete.
    picWebView = nullptr;
    activityIndicator = nullptr;
    startPageTimer();
}
