#pragma once
// The movie detail screen: banner (a tap opens the movie's pictures), title and badge, the lowest
// price in the current city, three segments (details, trailers, comments) in one table, the
// number of showings in the cart, sharing, and the two buy buttons.
//
// The home tab pushes it with a movie record. It asks for the movie's detail once; a failed or
// refused answer shows a message and leaves the screen without price or pictures. The trailer
// views are made the first time the trailers segment shows, at most three of them.
#include "ui/CommandController.h"
#include "core/movies/HomePageModel.h"
#include "Platform/ui/TableView.h"

#include <QList>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

class ImageView;
class LinkWebView;
class WatchSelectViewController;
class QLabel;
class QPushButton;

class DescViewController : public CommandController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    enum RequestCode { kDetail = 10 };
    // The table's tag says which segment it shows.
    enum Segment { kDetails = 100, kTrailers = 200, kComments = 300 };
    static constexpr int kMaxTrailers = 3;
    static constexpr int kTrailerWidth = 84;
    static constexpr int kTrailerHeight = 90;
    static constexpr int kTrailerSpacing = 20;
    static constexpr int kBarHeight = 50;

    explicit DescViewController(QWidget *parent = nullptr);
    ~DescViewController() override;

    // The movie, set by the opener before the push (the screen keeps its own copy).
    void setModel(const HomePageModel &model) { this->model = model; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void requestUserCallBack(const QVariant &answer, int requestCode) override;
    void requestOnComplete(const QVariant &result, const QString &text, int requestCode, QNetworkReply *reply) override;

    // Actions.
    void clickBtnBuy(int tag);        // 1: add to the cart, 2: order now
    void shopCarClickAction();        // the cart tab
    void swapSegment(int tag);        // 0 details, 1 trailers, 2 comments
    void shareAction();
    void openPhotoBrowser();
    void clickMp4Player();
    // The cart count, read again from the cart store.
    void changeShopCarNum();

    // The trailer id of a trailer page address: what follows the last "id_" (all of it when there
    // is none), without ".html".
    static QString trailerId(const QString &address);
    // The share text with the service's web site address.
    static QString shareText(const QString &siteUrl);

    // Table.
    int numberOfRows(TableView *tableView, int section) override;
    QWidget *cellForRow(TableView *tableView, const IndexPath &indexPath) override;
    int heightForRow(TableView *tableView, const IndexPath &indexPath) override;
    void didEndDisplayingCell(TableView *tableView, QWidget *cell, const IndexPath &indexPath) override;

    // State.
    HomePageModel model;
    QVariantMap _mutableDict;           // the detail's "programe"
    QStringList _arrayCollection;       // picture addresses
    QList<QUrl> _arrayPhotoBrowser;     // one photo per picture address
    QStringList _arrayVideo;            // trailer page addresses
    QUrl url;                           // the banner picture
    QUrl imageUrl;                      // the poster (for the showing chooser)
    QSize cellSize;                     // its height: the details row's measured height

    // Views.
    QWidget *tittleGroundView = nullptr;
    QLabel *tittleLabel = nullptr;
    QPushButton *_btnBack = nullptr;
    QPushButton *_btnShare = nullptr;
    QWidget *topView = nullptr;
    QPushButton *_btnIconImage = nullptr;
    ImageView *bannerImage = nullptr;
    ImageView *hotTagView = nullptr;
    QWidget *_showPriceView = nullptr;
    QLabel *LabelName = nullptr;        // "_LabelName": the price
    QPushButton *_btnLeft = nullptr;
    QPushButton *_btnRight = nullptr;
    QWidget *thirdRowView = nullptr;
    QPushButton *_btnIndex0 = nullptr;
    QPushButton *_btnIndex1 = nullptr;
    QPushButton *_btnIndex2 = nullptr;
    TableView *_tableView = nullptr;
    QWidget *_collectionView = nullptr;
    QWidget *buyBarView = nullptr;
    QPushButton *btnShopCar = nullptr;
    QPushButton *numShopCarBtn = nullptr;
    QLabel *numShopCar = nullptr;
    QPushButton *btnAddShopCar = nullptr;   // tag 1
    QPushButton *btnOrderNow = nullptr;     // tag 2
    QList<QPointer<LinkWebView>> trailerViews;
    QPointer<WatchSelectViewController> watchSelectView;   // the showing chooser, made on first use

private:
    void loadLayout();
    void takeDetail(const QVariant &answer);
    void showFailure(const QString &message);
    void reloadCollection();
    void fillCollection();
    QWidget *detailsRow() const;
    int detailsRowHeight() const;
    QWidget *holdInCell(QWidget *view);
    // Steps after the login check of a buy button: the showing chooser slides in, its confirm
    // button titled for the tag.
    void showWatchSelect(int tag);

    bool m_segmentsWired = false;
    bool m_collectionFilled = false;
};
