/*
 * Runs the home tab: a city and account header over a two-page slider, one page a single-row table
 * holding the hot-movie pager, the other a pull-to-refresh table of the promotion carousel row and
 * the paged movie catalogue. viewDidLoad sends the province, hot-movie, first-page and promotion
 * requests, starts automatic login and builds the views. Page answers come through
 * requestMoviePage's callbacks, the rest through requestUserCallBack. The counter m_generation
 * tags page requests so stale answers are dropped; the m_ask flags mark lists to send again at the
 * next refresh.
 */
#include "screens/movies/HomePageController.h"

#include "core/base/NotificationNames.h"
#include "ui/RefreshLogin.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "core/base/AppConfig.h"
#include "core/base/Utils.h"
#include "core/base/Values.h"
#include "screens/movies/HomePageCell.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/ui/PagingScrollView.h"
#include "Platform/ui/TableView.h"
#include "Platform/core/UserDefaults.h"
#include "service/NetworkHelper.h"
#include "service/RequestMaker.h"
#include "ui/widgets/PageControl.h"
#include "ui/widgets/PageScrollView.h"
#include "ui/widgets/Painted.h"
#include "ui/widgets/SliderScrollView.h"
#include "ui/widgets/WidgetImages.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <utility>

HomePageController::HomePageController(QWidget *parent) : CommandController(parent)
{
    setObjectName(QStringLiteral("HomePageController"));
    isShow = false;
    _currCityId = QStringLiteral("0");
    // The button may not exist yet when the notification comes, as the views are built in
    // viewDidLoad.
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::kLocalCity, [this](const Notification &) {
        if (_homeBtnLeft)
            _homeBtnLeft->setText(AppDelegate::getAppDelegate()->currCity);
    });
}

HomePageController::~HomePageController() = default;

int HomePageController::pageHeight() const
{
    // Screen height minus 114 and the slider's tab strip: for a 600-point screen and a 40-point
    // strip, 600 - 114 - 40 = 446.
    return AppConfig::instance().screenSize().height() - 114 - SliderScrollView::kStripHeight;
}

void HomePageController::viewDidLoad()
{
    CommandController::viewDidLoad();
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("0"), QStringLiteral("locationCity"));

    // Paging restarts at 1 and every list is emptied before the first wave of requests.
    _pageNum = 1;
    _arrayData.clear();
    _cityListArray.clear();
    _arrayImage.clear();
    _arrayHot.clear();

    RequestMaker &maker = RequestMaker::sharedInstance();
    showProgressHUD(QStringLiteral("正在获取"));
    getDataFromNetWork(maker.getCityActionListPro(_netWorkState), this, kProvinceList);
    getDataFromNetWork(maker.getProgrameAction_selectHot(_netWorkState, QStringLiteral("new")), this, kHotMovies);
    // The movie list and the promotions need nothing from the province list: they go in the same
    // wave, so the first page waits one round trip instead of two.
    requestMoviePage(_pageNum);
    getDataFromNetWork(maker.getProgrameAction_selectPromImgs(_netWorkState), this, kPromotions);
    RefreshLogin::Steps steps;
    // The login steps may run after this screen is gone; the guarded pointer turns them into
    // no-ops then.
    QPointer<HomePageController> self(this);
    steps.answered = [self](const QVariant &, int) {
        if (self)
            self->hideProgressHUD();
    };
    steps.succeeded = [self](const QVariant &answer) {
        if (self)
            self->showStatusTip(true, Values::text(answer, QStringLiteral("msg")), 2);
    };
    RefreshLogin::start(this, kAutoLogin, kAutoLoginAgain, steps);

    // Stamps the time of loading; sliderSettled compares against it to decide on an automatic
    // refresh.
    timeString = timeStamp();
    buildViews();

    refreshLocalCity();

    // Each time the slider settles, the carousel is wired and an overdue refresh is started.
    scrollView->setListenScrollHandle([this] { sliderSettled(); });
}

void HomePageController::buildViews()
{
    const int width = AppConfig::instance().screenSize().width();
    const int screenHeight = AppConfig::instance().screenSize().height();

    localAndLoginBackView = Painted::strip(this, QRect(0, 0, width, 64), backGroundColor, QStringLiteral("localAndLoginBackView"));

    _homeBtnLeft = new QPushButton(AppDelegate::getAppDelegate()->currCity, localAndLoginBackView);
    _homeBtnLeft->setObjectName(QStringLiteral("_homeBtnLeft"));
    _homeBtnLeft->setGeometry(6, 24, 100, 36);
    _homeBtnLeft->setFlat(true);
    _homeBtnLeft->setFocusPolicy(Qt::NoFocus);
    connect(_homeBtnLeft, &QPushButton::clicked, this, &HomePageController::clickBtnLeft);

    _homeBtnRight = new QPushButton(QStringLiteral("我的"), localAndLoginBackView);
    _homeBtnRight->setObjectName(QStringLiteral("_homeBtnRight"));
    _homeBtnRight->setGeometry(width - 66, 24, 60, 36);
    _homeBtnRight->setFlat(true);
    _homeBtnRight->setFocusPolicy(Qt::NoFocus);
    connect(_homeBtnRight, &QPushButton::clicked, this, &HomePageController::logInBtnClick);

    const QString accent = QStringLiteral("QPushButton { color: %1; font-size: 15px; }").arg(blueColor.name());
    _homeBtnLeft->setStyleSheet(accent);
    _homeBtnRight->setStyleSheet(accent);

    _buttomView1 = Painted::strip(this, QRect(0, 62, width, 2), blueColor, QStringLiteral("_buttomView1"));
    // A second strip on the same spot as the first, kept hidden.
    _buttomView2 = Painted::strip(this, QRect(0, 62, width, 2), blueColor, QStringLiteral("_buttomView2"));
    _buttomView2->hide();

    _btnIndex0 = new QPushButton(QStringLiteral("热播推荐"));
    _btnIndex0->setObjectName(QStringLiteral("_btnIndex0"));
    _btnIndex1 = new QPushButton(QStringLiteral("全部影片"));
    _btnIndex1->setObjectName(QStringLiteral("_btnIndex1"));
    for (QPushButton *b : {_btnIndex0, _btnIndex1}) {
        b->setFlat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 15px; background: white; }").arg(textTittleColor.name()));
    }

    _homeTableViewHot = new TableView;
    _homeTableViewHot->setObjectName(QStringLiteral("_homeTableViewHot"));
    // Tags 200 and 100 mark the hot table and the catalogue table; the table callbacks below tell
    // them apart by pointer.
    _homeTableViewHot->setTag(200);
    // The hot table has a single page-high row, so it does not scroll; the pager inside it does.
    _homeTableViewHot->setScrollEnabled(false);
    _homeTableViewHot->setDataSource(this);
    _homeTableViewHot->setDelegate(this);

    _homeTableView = new PullTableView;
    _homeTableView->setObjectName(QStringLiteral("_homeTableView"));
    _homeTableView->setTag(100);
    _homeTableView->setDataSource(this);
    _homeTableView->setDelegate(this);
    _homeTableView->setPullDelegate(this);
    // The catalogue can grow to any length: only the rows near the view are kept.
    _homeTableView->setDropsFarCells(true);

    // The slider starts under the 64-point header and takes the tab buttons and the two tables as
    // its pages, in the same order.
    scrollView = new SliderScrollView(QRect(0, 64, width, screenHeight - 114), {_btnIndex0, _btnIndex1},
                                      {_homeTableViewHot, _homeTableView}, this);
    scrollView->setObjectName(QStringLiteral("scrollView"));
    // A thin divider centred between the two tab titles.
    Painted::strip(scrollView, QRect(width / 2, 15, 2, 20), QColor(Qt::lightGray));

    // Built here so the catalogue table's first row finds it ready.
    carouselHolder();
    _homeTableViewHot->reloadData();
    _homeTableView->reloadData();
    // Made after the screen may already be on show: show them explicitly.
    for (QWidget *w : {localAndLoginBackView, _buttomView1, static_cast<QWidget *>(scrollView)})
        w->show();
    line->raise();
}

QWidget *HomePageController::carouselHolder()
{
    // Built once; every later call returns the same holder, so the carousel is never rebuilt when
    // its row is remade.
    if (m_carouselHolder)
        return m_carouselHolder;
    const int width = AppConfig::instance().screenSize().width();
    auto *holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("carouselHolder"));
    holder->resize(width, kCarouselHeight);
    // Hidden until cellForRow lends it to the carousel row.
    holder->hide();
    // Until the first promotion pictures come, the row shows the placeholder picture.
    auto *placeholder = new ImageView(WidgetImages::imageNamed(QStringLiteral("640300.png")), holder);
    placeholder->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    placeholder->setGeometry(0, 0, width, kCarouselHeight);
    _homeScrollView = new LQCycleScrollView(QRect(0, 0, width, kCarouselHeight), holder);
    _homeScrollView->setObjectName(QStringLiteral("_homeScrollView"));
    connect(_homeScrollView, &PagingScrollView::tapped, this, &HomePageController::carouselTapped);
    // The dots sit at y 160 inside the holder and are raised over the carousel's pictures.
    pageController = new PageControl(QRect(0, 160, width, 10), holder);
    pageController->setObjectName(QStringLiteral("pageController"));
    pageController->setBackgroundColor(QColor(Qt::lightGray));
    pageController->setAlpha(0.63);
    pageController->setPageIndicatorTintColor(Qt::black);
    pageController->setCurrentPageIndicatorTintColor(Qt::white);
    pageController->setCurrentPage(0);
    pageController->raise();
    _homeScrollView->setPageController(pageController);
    m_carouselHolder = holder;
    return holder;
}

void HomePageController::viewWillAppear(bool animated)
{
    CommandController::viewWillAppear(animated);
    if (_homeBtnLeft)
        _homeBtnLeft->setText(AppDelegate::getAppDelegate()->currCity);
    // Registered on each appearance, not once in the constructor like the city observer.
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::kChangeCity, [this](const Notification &) { changeCity(); });
}

void HomePageController::requestMoviePage(int page)
{
    // The answer is matched with its own request: which page, asked in which refresh. Only an
    // answer of the current refresh opens the way for the next page or touches the HUD.
    m_pageInFlight = true;
    // The generation is copied now; a refresh bumps m_generation, so both callbacks can tell
    // whether they still belong to the current refresh.
    const int generation = m_generation;
    NetworkHelper::send(
        RequestMaker::sharedInstance().getProgrameAction_SelectMovie(_netWorkState, QString::number(page)), this,
        [this, page, generation](const QVariant &answer) { takePageAnswer(answer, page, generation); },
        [this, generation](const QString &text, QNetworkReply *reply) {
            // A failure of an older refresh is dropped and leaves m_pageInFlight to the newer
            // request.
            if (generation != m_generation)
                return;
            m_pageInFlight = false;
            // The failure goes to the base handler under kMoviePage, which this class's own
            // override does not flag for a retry.
            CommandController::requestOnComplete(QVariant(), text, kMoviePage, reply);
        });
}

void HomePageController::requestOnComplete(const QVariant &result, const QString &text, int requestCode, QNetworkReply *request)
{
    // Once a refresh is on, its own page answer ends its HUD: a list asked again with it does not.
    if (m_generation == 0)
        CommandController::requestOnComplete(result, text, requestCode, request);
    // Flags the list so askAgainForFailedLists sends it at the next refresh; the answer handlers
    // below set the flag again from the answer they get.
    switch (requestCode) {
    case kProvinceList:
        m_askProvinces = true;
        break;
    case kHotMovies:
        m_askHot = true;
        break;
    case kPromotions:
        m_askPromotions = true;
        break;
    default:
        break;
    }
}

void HomePageController::requestUserCallBack(const QVariant &answer, int requestCode)
{
    // Before any refresh the first wave's HUD is closed by whichever answer comes; after one, only
    // the page answer closes it.
    if (m_generation == 0)
        hideProgressHUD();
    switch (requestCode) {
    case kProvinceList:
        takeProvinceAnswer(answer);
        break;
    case kPromotions:
        takePromotionAnswer(answer);
        break;
    case kHotMovies:
        takeHotAnswer(answer);
        break;
    default:
        break;
    }
}

void HomePageController::takeProvinceAnswer(const QVariant &answer)
{
    // A failed answer (an error, or a province whose id or name is not one) is asked again later.
    const std::optional<QList<CityListModel>> provinces = CityListModel::provincesOf(answer);
    // Only an answer that yields a province list clears the retry flag.
    m_askProvinces = !provinces;
    if (provinces) {
        for (const CityListModel &province : *provinces)
            _cityListArray.append(QSharedPointer<CityListModel>::create(province));
        // The provinces are also added to the app delegate's shared city list, but only when at
        // least one came.
        if (!_cityListArray.isEmpty())
            AppDelegate::getAppDelegate()->arrayWithCity.append(_cityListArray);
    } else {
        showProgressHUD(Values::text(answer, QStringLiteral("msg")), 2);
    }
}

void HomePageController::askAgainForFailedLists()
{
    RequestMaker &maker = RequestMaker::sharedInstance();
    // std::exchange clears each flag and returns its old value, so a flagged list is sent once per
    // call and must fail again to be flagged again.
    if (std::exchange(m_askProvinces, false))
        getDataFromNetWork(maker.getCityActionListPro(_netWorkState), this, kProvinceList);
    if (std::exchange(m_askHot, false))
        getDataFromNetWork(maker.getProgrameAction_selectHot(_netWorkState, QStringLiteral("new")), this, kHotMovies);
    if (std::exchange(m_askPromotions, false))
        getDataFromNetWork(maker.getProgrameAction_selectPromImgs(_netWorkState), this, kPromotions);
}

void HomePageController::takePromotionAnswer(const QVariant &answer)
{
    // An error code keeps the list flagged; an error-free answer with no records clears the flag
    // but changes nothing.
    m_askPromotions = !Values::errCodeIsZero(answer);
    if (!Values::errCodeIsZero(answer))
        return;
    const QList<HomePageModel> records = HomePageModel::listFrom(Values::value(answer, QStringLiteral("programes")));
    if (records.isEmpty())
        return;
    // Records are appended, then both picture lists are rebuilt from all of _arrayImage, so index
    // i of arrayImg and arrayImgTags always describes _arrayImage[i].
    _arrayImage.append(records);
    arrayImg.clear();
    arrayImgTags.clear();
    for (const HomePageModel &record : std::as_const(_arrayImage)) {
        arrayImg.append(record.promImgUrl);
        arrayImgTags.append(record.hotImgTag);
    }
    // Tells sliderSettled to drop the carousel's cached picture views, which were made for the old
    // list.
    m_promotionsChanged = true;
}

void HomePageController::takePageAnswer(const QVariant &answer, int page, int generation)
{
    if (generation != m_generation)
        return;  // a refresh has come since this was asked: its own answer closes the HUD
    hideProgressHUD();
    m_pageInFlight = false;
    // An error answer still frees the way for the next page but keeps _pageNum, so the same page
    // is asked again.
    if (!Values::errCodeIsZero(answer))
        return;
    const QVariant pageBean = Values::value(answer, QStringLiteral("pageBean"));
    _intCountAll = Values::intValue(Values::value(pageBean, QStringLiteral("recordCount")));
    const QList<HomePageModel> records = HomePageModel::listFrom(Values::value(pageBean, QStringLiteral("recordList")));
    // An empty page leaves the rows and _pageNum as they were.
    if (records.isEmpty())
        return;
    // Page 1 replaces the rows, as after a refresh; later pages append. With 20 rows, page 2
    // bringing 10 gives 30 rows and _pageNum 3.
    if (page == 1)
        _arrayData = records;
    else
        _arrayData.append(records);
    _pageNum = page + 1;
    _homeTableView->reloadData();
}

void HomePageController::takeHotAnswer(const QVariant &answer)
{
    // Starts flagged, so an error answer is asked again at the next refresh yet still rebuilds the
    // pager from the movies already held.
    m_askHot = true;
    if (Values::errCodeIsZero(answer)) {
        const QVariant programes = Values::value(answer, QStringLiteral("programes"));
        QVariantList list;
        // A single movie object is wrapped into a one-item list.
        if (Values::isList(programes))
            list = programes.toList();
        else if (Values::isMap(programes))
            list = {programes};
        // A list, one movie or null is an answer; anything else is asked again at the next refresh.
        m_askHot = list.isEmpty() && !Values::isList(programes) && !Values::isNull(programes);
        const QList<HomePageModel> records = HomePageModel::listFrom(list);
        if (!records.isEmpty())
            _arrayHot.append(records);
        else if (!Values::isNull(programes))
            return;
    }
    showHotPager();
}

void HomePageController::showHotPager()
{
    if (_arrayHot.isEmpty())
        return;
    QStringList pictures;
    for (const HomePageModel &record : std::as_const(_arrayHot))
        pictures.append(record.hotImgUrl);
    // The pager is remade with all hot pictures on every call; the old one is deleted once control
    // returns to the event loop.
    if (_homeScrollViewHot)
        _homeScrollViewHot->deleteLater();
    _homeScrollViewHot = new PageScrollView(QRect(0, 0, AppConfig::instance().screenSize().width(), pageHeight()),
                                            pictures, {}, true, false, this);
    _homeScrollViewHot->setObjectName(QStringLiteral("_homeScrollViewHot"));
    // Hidden until cellForRow lends it to the hot table's row.
    _homeScrollViewHot->hide();
    // The page dots are hidden when there is exactly one picture.
    _homeScrollViewHot->pageControl()->setHidden(pictures.size() == 1);
    connect(_homeScrollViewHot->scrollView(), &PagingScrollView::tapped, this, &HomePageController::hotPagerTapped);
    // Reloading makes the hot row take the new pager.
    _homeTableViewHot->reloadData();
}

void HomePageController::pullTableViewDidTriggerRefresh(PullTableView *)
{
    refreshTable();
}

void HomePageController::refreshTable()
{
    // With a zero remoteHoseStatus only the dialog shows and nothing is asked.
    if (AppDelegate::getAppDelegate()->remoteHoseStatus != 0) {
        showProgressHUD(QStringLiteral("正在获取"));
        _btnIndex0->setEnabled(false);
        // Bumping the generation makes every page answer of an earlier request fall through, so
        // only page 1 of this refresh can close the HUD.
        ++m_generation;
        requestMoviePage(1);
        askAgainForFailedLists();
    } else {
        showAllTextDialog(QStringLiteral("网络不给力，请稍后重试"));
    }
    // Runs on both branches: after one second the tab button is usable again and the pull
    // indicator ends, whether or not the answer has come.
    QTimer::singleShot(1000, this, [this] {
        _btnIndex0->setEnabled(true);
        _homeTableView->setPullTableIsRefreshing(false);
    });
}

void HomePageController::pullTableViewDidTriggerLoadMore(PullTableView *)
{
    // One page at a time: a second pull while a page is on its way would ask it twice.
    if (_isNetWork && _arrayData.size() < _intCountAll && !m_pageInFlight) {
        showProgressHUD(QStringLiteral("正在获取"));
        requestMoviePage(_pageNum);
    }
    // The load-more indicator ends at once; the new rows appear when takePageAnswer reloads the
    // table.
    _homeTableView->setPullTableIsLoadingMore(false);
}

void HomePageController::sliderSettled()
{
    // An automatic refresh once at least kAutoRefreshMinutes have passed since the last stamp; the
    // stamp is renewed so the next one waits the full interval again.
    if (intervalSinceNow(timeString).toInt() >= kAutoRefreshMinutes) {
        _homeTableView->triggerRefresh();
        timeString = timeStamp();
        _homeTableView->setContentInset(QMargins(0, 0, 0, 50));
    }
    _homeTableView->setDelegate(this);
    if (m_promotionsChanged) {
        // The cached picture views belong to the old pictures.
        _homeScrollView->removeAllViewsFromDictionary();
        m_promotionsChanged = false;
    }
    // The carousel gets a data source only once pictures exist, which also keeps rollImage idle
    // until then.
    if (!arrayImg.isEmpty())
        _homeScrollView->setDataSource(this);
    _homeScrollView->setCycleDelegate(this);
    pageController->setNumberOfPages(int(arrayImg.size()));
    // One picture hides the dots and, below, gets no rolling timer.
    pageController->setHidden(arrayImg.size() == 1);
    // A new timer is made only when none is running, so settling the slider again does not stack
    // timers.
    if (!(imageTimer && imageTimer->isActive()) && arrayImg.size() != 1) {
        imageTimer = new QTimer(this);
        imageTimer->setObjectName(QStringLiteral("imageTimer"));
        imageTimer->setInterval(5000);
        connect(imageTimer, &QTimer::timeout, this, &HomePageController::rollImage);
        imageTimer->start();
    }
}

void HomePageController::rollImage()
{
    if (_homeScrollView->dataSource())
        _homeScrollView->scrollToNext();
}

int HomePageController::numberOfViews(LQCycleScrollView *)
{
    return int(arrayImg.size());
}

QWidget *HomePageController::cycleScrollView_ViewAtIndex(LQCycleScrollView *carousel, int index)
{
    imageIndex = index;
    // With exactly one picture every index looks up the view cached under key 1.
    const int key = arrayImg.size() == 1 ? 1 : index;
    if (QWidget *cached = carousel->viewWithIndex(key))
        return cached;
    const QRect frame = carousel->scrollFrame();
    auto *view = new ImageView;
    view->resize(frame.size());
    view->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    const QPixmap placeholder = WidgetImages::imageNamed(QStringLiteral("640300.png"));
    // Indices outside the pictures get the placeholder instead of a load.
    if (index >= 0 && index < arrayImg.size())
        ImageLoader::shared().setImageWithURL(view, WidgetImages::urlFromText(arrayImg.at(index)), placeholder);
    else
        view->setImage(placeholder);
    carousel->addViewToDictionary(view, index);
    // A tag with a badge image name adds a 57-point badge at the view's top-left corner.
    if (index >= 0 && index < arrayImgTags.size()) {
        const QString badge = HomePageModel::badgeImageName(arrayImgTags.at(index));
        if (!badge.isEmpty()) {
            auto *badgeView = new ImageView(WidgetImages::imageNamed(badge), view);
            badgeView->setGeometry(0, 0, 57, 57);
        }
    }
    return view;
}

void HomePageController::cycleScrollView_didScrollIndex(LQCycleScrollView *, int index)
{
    // The carousel's indices run one ahead of the dots: index 1 is dot 0.
    pageController->setCurrentPage(index - 1);
}

void HomePageController::carouselTapped()
{
    if (!_isNetWork || _arrayImage.isEmpty())
        return;
    // Index 0 is taken as the last promotion and any other index as one before it: with 3
    // promotions, index 0 opens row 2 and index 2 opens row 1.
    int row = imageIndex == 0 ? int(_arrayImage.size()) - 1 : imageIndex - 1;
    // Keeps the row inside the list, e.g. index 5 with 3 promotions gives 4, clamped to 2.
    row = std::clamp(row, 0, int(_arrayImage.size()) - 1);
    openDetail(_arrayImage.at(row));
}

void HomePageController::hotPagerTapped()
{
    if (!_isNetWork || _arrayHot.isEmpty() || !_homeScrollViewHot)
        return;
    const int row = _homeScrollViewHot->index();
    if (row >= 0 && row < _arrayHot.size())
        openDetail(_arrayHot.at(row));
}

void HomePageController::openDetail(const HomePageModel &model)
{
    const auto &make = ScreenRegistry::shared().detailScreen;
    // Nothing is pushed when no detail screen maker is registered, since the factory then returns
    // null.
    ScreenRegistry::push(this, [&]() -> ViewController * { return make ? make(model) : nullptr; });
}

void HomePageController::clickBtnLeft()
{
    // The city panel needs the province list; before it has come, only the dialog shows.
    if (_cityListArray.isEmpty()) {
        showAllTextDialog(QStringLiteral("网络不给力，请稍候重试"));
        return;
    }
    if (ScreenRegistry::shared().toggleCityPanel)
        ScreenRegistry::shared().toggleCityPanel(this, cityListViewController);
}

void HomePageController::logInBtnClick()
{
    if (cityListViewController && ScreenRegistry::shared().slideCityPanel)
        ScreenRegistry::shared().slideCityPanel(cityListViewController, -ScreenRegistry::kCityPanelWidth);
    ScreenRegistry::shared().openAccount(this);
}

int HomePageController::numberOfSections(TableView *tableView)
{
    // The catalogue table has two sections, section 0 with the carousel row and section 1 with the
    // movies; the hot table has one.
    return tableView == _homeTableView ? 2 : 1;
}

int HomePageController::numberOfRows(TableView *tableView, int section)
{
    if (tableView == _homeTableView)
        return section == 0 ? 1 : int(_arrayData.size());
    return 1;
}

int HomePageController::heightForRow(TableView *tableView, const IndexPath &indexPath)
{
    if (tableView == _homeTableView)
        return indexPath.section == 0 ? kCarouselHeight : kMovieRowHeight;
    // The hot table's single row fills the page.
    return pageHeight();
}

QWidget *HomePageController::cellForRow(TableView *tableView, const IndexPath &indexPath)
{
    if (tableView == _homeTableView) {
        if (indexPath.section == 0) {
            // The shared holder is lent to a new container row each time; didEndDisplayingCell
            // takes it back.
            QWidget *holder = carouselHolder();
            holder->show();
            return HomePageCell::containerCell(holder);
        }
        // Every movie row is a new cell, built for the record and the current network state.
        return HomePageCell::movieCell(_arrayData.at(indexPath.row), _isNetWork);
    }
    if (_homeScrollViewHot) {
        _homeScrollViewHot->show();
        return HomePageCell::containerCell(_homeScrollViewHot);
    }
    // Until the first hot answer, an empty view fills the row.
    return HomePageCell::containerCell(new QWidget);
}

void HomePageController::didEndDisplayingCell(TableView *, QWidget *cell, const IndexPath &)
{
    // The carousel and the hot pager outlive the rows that show them.
    for (QWidget *kept : {static_cast<QWidget *>(m_carouselHolder.data()), static_cast<QWidget *>(_homeScrollViewHot.data())}) {
        // The kept views are hidden and given back to the controller, so they are not deleted with
        // the row and can be lent again.
        if (kept && cell->isAncestorOf(kept)) {
            kept->hide();
            kept->setParent(this);
        }
    }
}

void HomePageController::didSelectRow(TableView *tableView, const IndexPath &indexPath)
{
    if (tableView != _homeTableView || indexPath.section != 1)
        return;
    // Without a network the tap only shows the network state text for 2 seconds.
    if (!_isNetWork) {
        showProgressHUD(_netWorkState, 2);
        return;
    }
    if (indexPath.row >= 0 && indexPath.row < _arrayData.size())
        openDetail(_arrayData.at(indexPath.row));
}
