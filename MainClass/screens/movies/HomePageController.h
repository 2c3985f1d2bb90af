#pragma once
// The home tab: a two-page slider with the hot movies on the first page and the catalogue on the
// second (a list that loads page by page, with the promotion carousel as its first row). At load
// it also fetches the province list into the shared state and logs in again with the stored
// login.
#include "ui/CommandController.h"
#include "core/cities/CityListModel.h"
#include "core/movies/HomePageModel.h"
#include "Platform/ui/PullTableView.h"
#include "ui/widgets/LQCycleScrollView.h"

#include <QGeoCoordinate>
#include <QList>
#include <QPointer>
#include <QSharedPointer>
#include <QStringList>

class LocationService;
class PageControl;
class PageScrollView;
class QPushButton;
class QTimer;
class SliderScrollView;
class TableView;

class HomePageController : public CommandController,
                           public TableViewDataSource,
                           public TableViewDelegate,
                           public PullTableViewDelegate,
                           public CycleScrollViewDataSource,
                           public CycleScrollViewDelegate
{
    Q_OBJECT
public:
    enum RequestCode {
        kProvinceList = 100,
        kPromotions = 101,
        kMoviePage = 102,
        kHotMovies = 103,
        kAutoLogin = 300,
        kAutoLoginAgain = 400,
    };
    static constexpr int kCarouselHeight = 170;
    static constexpr int kMovieRowHeight = 110;
    static constexpr int kAutoRefreshMinutes = 31;

    explicit HomePageController(QWidget *parent = nullptr);
    ~HomePageController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void requestUserCallBack(const QVariant &answer, int requestCode) override;
    // A start-up list that failed is asked again at the next refresh; a failed province list
    // still leads to the movie list and the promotions.
    void requestOnComplete(const QVariant &result, const QString &text, int requestCode, QNetworkReply *request) override;

    // Buttons of the title bar.
    void clickBtnLeft();
    void logInBtnClick();

    // The list's two pulls.
    void pullTableViewDidTriggerRefresh(PullTableView *tableView) override;
    void pullTableViewDidTriggerLoadMore(PullTableView *tableView) override;

    // Tables.
    int numberOfSections(TableView *tableView) override;
    int numberOfRows(TableView *tableView, int section) override;
    QWidget *cellForRow(TableView *tableView, const IndexPath &indexPath) override;
    int heightForRow(TableView *tableView, const IndexPath &indexPath) override;
    void didSelectRow(TableView *tableView, const IndexPath &indexPath) override;
    void didEndDisplayingCell(TableView *tableView, QWidget *cell, const IndexPath &indexPath) override;

    // Carousel.
    int numberOfViews(LQCycleScrollView *cycleScrollView) override;
    QWidget *cycleScrollView_ViewAtIndex(LQCycleScrollView *cycleScrollView, int index) override;
    void cycleScrollView_didScrollIndex(LQCycleScrollView *cycleScrollView, int index) override;
    void rollImage();

    // What a settled page change of the slider does.
    void sliderSettled();

    // The city by location (HomePageLocation.cpp): one position, its city name, the city's id,
    // then "changeCity", whose handler takes the city over or asks to switch to it.
    void refreshLocalCity();
    void locationManager_didUpdateLocations(const QList<QGeoCoordinate> &locations);
    void changeCity();
    static inline int cityIdTimeOutSeconds = 10;

    // State, as the screen keeps it.
    QList<HomePageModel> _arrayData;
    int _pageNum = 1;
    int _intCountAll = 0;
    QList<QSharedPointer<CityListModel>> _cityListArray;
    QList<HomePageModel> _arrayImage;
    QStringList arrayImg;
    QStringList arrayImgTags;
    int imageIndex = 0;
    QList<HomePageModel> _arrayHot;
    QPointer<QTimer> imageTimer;
    QString timeString;
    bool isShow = false;
    QPointer<LocationService> locationManager;

    // Views.
    QPushButton *_homeBtnLeft = nullptr;
    QPushButton *_homeBtnRight = nullptr;
    QPushButton *_btnIndex0 = nullptr;
    QPushButton *_btnIndex1 = nullptr;
    QWidget *localAndLoginBackView = nullptr;
    QWidget *_buttomView1 = nullptr;
    QWidget *_buttomView2 = nullptr;
    SliderScrollView *scrollView = nullptr;
    TableView *_homeTableViewHot = nullptr;
    QPointer<PageScrollView> _homeScrollViewHot;
    PullTableView *_homeTableView = nullptr;
    LQCycleScrollView *_homeScrollView = nullptr;
    PageControl *pageController = nullptr;
    QPointer<ViewController> cityListViewController;   // the current-city panel (ScreenRegistry)

private:
    void buildViews();
    void requestMoviePage(int page);
    void takeProvinceAnswer(const QVariant &answer);
    void takePromotionAnswer(const QVariant &answer);
    void takePageAnswer(const QVariant &answer, int page, int generation);
    void takeHotAnswer(const QVariant &answer);
    void showHotPager();
    void refreshTable();
    void openDetail(const HomePageModel &model);
    void carouselTapped();
    void hotPagerTapped();
    QWidget *carouselHolder();
    int pageHeight() const;
    void lookUpCityId(const QString &cityName);
    void takeCityId(const QString &cityName, const QVariant &answer);

    void askAgainForFailedLists();

    QPointer<QWidget> m_carouselHolder;
    int m_generation = 0;          // a refresh starts a new one; older page answers are dropped
    bool m_pageInFlight = false;   // a page of this generation is asked and not answered yet
    bool m_promotionsChanged = false;
    // The start-up lists to ask again at the next refresh (failed, or came back unreadable).
    bool m_askProvinces = false;
    bool m_askHot = false;
    bool m_askPromotions = false;
};
