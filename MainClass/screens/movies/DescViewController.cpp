/*
 * Drives a movie's detail screen. viewDidLoad builds the title bar, the buy bar and a table, then
 * asks for the movie's detail. takeDetail fills in the price, banner, badge, picture list and
 * trailer list, then reloads the table. The table has a banner row, a price row, the segment row
 * and, except under comments, a content row showing either the director, actors and summary or the
 * trailers. The first three rows and the trailer strip are views the screen owns: it lends them to
 * cells through holdInCell and takes them back in didEndDisplayingCell. Both buy buttons need a
 * signed-in user and open one shared WatchSelectViewController that slides in from the right. The
 * cart count follows the cart-change notification.
 */
#include "screens/movies/DescViewController.h"

#include "core/base/Logging.h"
#include "core/cart/ShopCar.h"
#include "core/base/NotificationNames.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "core/base/AppConfig.h"
#include "core/base/Utils.h"
#include "core/base/Money.h"
#include "core/base/Values.h"
#include "screens/movies/WatchSelectViewController.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/ui/PhotoBrowser.h"
#include "Platform/core/ShareService.h"
#include "Platform/ui/TabBarController.h"
#include "service/RequestMaker.h"
#include "ui/widgets/LinkWebView.h"
#include "ui/widgets/Painted.h"
#include "ui/ViewParts.h"
#include "ui/widgets/WidgetImages.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace {

constexpr int kTitleHeight = 64;
constexpr int kTopHeight = 150;
constexpr int kRowHeight = 35;
// A trailer row is the strip's height plus 5 points above and 5 below.
constexpr int kTrailerRowHeight = 5 + DescViewController::kTrailerHeight + 5;
// The table height used on screens other than 568 points high.
constexpr int kShortTableHeight = 361;
const QString kNetworkTrouble = QStringLiteral("网络不给力，请稍候重试");

void paintButton(QPushButton *button, const QColor &background, const QColor &text)
{
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; font-size: 15px; }")
                              .arg(background.name(), text.name()));
}

// Cuts text to the label's current width with a trailing ellipsis, so the label must already have
// its final geometry.
QString elided(const QLabel *label, const QString &text)
{
    return label->fontMetrics().elidedText(text, Qt::ElideRight, label->width());
}

} // namespace

using ViewParts::plainLabel;

DescViewController::DescViewController(QWidget *parent) : CommandController(parent)
{
    setObjectName(QStringLiteral("DescViewController"));
    // The cart count is refreshed whenever the cart-change notification is posted, which can
    // happen before the view has loaded.
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::kChangeNumShopCar,
                                                    [this](const Notification &) { changeShopCarNum(); });
}

DescViewController::~DescViewController()
{
    // The table is a child widget, so it is destroyed by QObject's destructor after this body
    // runs. Clearing its data source and delegate first leaves it no pointers to this controller.
    if (_tableView) {
        _tableView->setDataSource(nullptr);
        _tableView->setDelegate(nullptr);
    }
}

void DescViewController::viewDidLoad()
{
    CommandController::viewDidLoad();
    loadLayout();

    Painted::fill(tittleGroundView, backGroundColor);
    // The title uses model.name, which is set before the view loads. The detail answer does not
    // change it.
    tittleLabel->setText(elided(tittleLabel, model.name));
    paintButton(_btnIndex0, backGroundColor, textTittleColor);
    // Details starts out selected: the first segment gets the title background colour and the
    // other two a lighter one.
    paintButton(_btnIndex1, Utils::colorWithHexString(QStringLiteral("#faf9f9")), textTittleColor);
    paintButton(_btnIndex2, Utils::colorWithHexString(QStringLiteral("#faf9f9")), textTittleColor);
    connect(_btnBack, &QPushButton::clicked, this, [this] {
        if (navigationController())
            navigationController()->popViewController(true);
    });
    connect(_btnShare, &QPushButton::clicked, this, &DescViewController::shareAction);

    // One detail request is sent per load. Its answer arrives in requestUserCallBack, or its
    // failure in requestOnComplete, with code kDetail.
    getDataFromNetWork(RequestMaker::sharedInstance().getProgrameAction_SelectDetail(
                           _netWorkState, model.programeid, AppDelegate::getAppDelegate()->currCityID),
                       this, kDetail);

    // The table starts on the details segment. numberOfRows, cellForRow and heightForRow all read
    // the segment from its tag.
    _tableView->setTag(kDetails);
    if (AppConfig::instance().screenSize().height() != 568)
        _tableView->resize(_tableView->width(), kShortTableHeight);
    _tableView->reloadData();
}

void DescViewController::loadLayout()
{
    const int width = AppConfig::instance().screenSize().width();
    const int height = AppConfig::instance().screenSize().height();
    Painted::fill(this, backGroundColor);

    // Title bar.
    const ViewParts::TitleBar bar = ViewParts::titleBar(this, width, kTitleHeight, QStringLiteral("_btnBack"), QString(), textTittleColor);
    tittleGroundView = bar.ground;
    _btnBack = bar.back;
    tittleLabel = bar.title;
    _btnShare = new QPushButton(QStringLiteral("分享"), tittleGroundView);
    _btnShare->setObjectName(QStringLiteral("_btnShare"));
    _btnShare->setGeometry(width - 60, 20, 55, 44);
    _btnShare->setFlat(true);
    _btnShare->setFocusPolicy(Qt::NoFocus);
    _btnShare->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 15px; }").arg(blueColor.name()));

    // Row 0: the banner and the badge.
    topView = new QWidget(this);
    topView->setObjectName(QStringLiteral("topView"));
    topView->setGeometry(0, 0, width, kTopHeight);
    // The row views are made hidden and parented to the screen. They appear only while a cell
    // holds them.
    topView->hide();
    _btnIconImage = new QPushButton(topView);
    _btnIconImage->setObjectName(QStringLiteral("_btnIconImage"));
    _btnIconImage->setGeometry(0, 0, width, kTopHeight);
    _btnIconImage->setFlat(true);
    _btnIconImage->setStyleSheet(QStringLiteral("QPushButton { border: none; }"));
    bannerImage = new ImageView(WidgetImages::imageNamed(QStringLiteral("640300.png")), _btnIconImage);
    bannerImage->setObjectName(QStringLiteral("bannerImage"));
    bannerImage->setGeometry(_btnIconImage->rect());
    bannerImage->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    // The banner ignores taps so the button under it receives them and opens the photo browser.
    bannerImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(_btnIconImage, &QPushButton::clicked, this, &DescViewController::openPhotoBrowser);
    hotTagView = new ImageView(topView);
    hotTagView->setObjectName(QStringLiteral("hotTagView"));
    hotTagView->setGeometry(0, 0, 57, 57);
    hotTagView->setAttribute(Qt::WA_TransparentForMouseEvents);
    hotTagView->hide();

    // Row 1: the price.
    _showPriceView = new QWidget(this);
    _showPriceView->setObjectName(QStringLiteral("_showPriceView"));
    _showPriceView->setGeometry(0, 0, width, kRowHeight);
    _showPriceView->hide();
    LabelName = plainLabel(_showPriceView, QStringLiteral("_LabelName"));
    LabelName->setGeometry(10, 0, width - 20, kRowHeight);
    LabelName->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: #ff6a00;"));
    // Arrows of the trailer strip; the strip never needs them (three trailers fit).
    _btnLeft = new QPushButton(QStringLiteral("‹"), _showPriceView);
    _btnLeft->setObjectName(QStringLiteral("_btnLeft"));
    _btnLeft->setGeometry(width - 60, 5, 25, 25);
    _btnLeft->setFlat(true);
    _btnLeft->hide();
    _btnRight = new QPushButton(QStringLiteral("›"), _showPriceView);
    _btnRight->setObjectName(QStringLiteral("_btnRight"));
    _btnRight->setGeometry(width - 30, 5, 25, 25);
    _btnRight->setFlat(true);
    _btnRight->hide();

    // Row 2: the segment buttons.
    thirdRowView = new QWidget(this);
    thirdRowView->setObjectName(QStringLiteral("thirdRowView"));
    thirdRowView->setGeometry(0, 0, width, kRowHeight);
    thirdRowView->hide();
    const QStringList segments{QStringLiteral("详情"), QStringLiteral("预告片"), QStringLiteral("评论")};
    QPushButton **buttons[] = {&_btnIndex0, &_btnIndex1, &_btnIndex2};
    for (int i = 0; i < 3; ++i) {
        auto *button = new QPushButton(segments.at(i), thirdRowView);
        button->setObjectName(QStringLiteral("_btnIndex%1").arg(i));
        // Each edge is computed from i * width / 3 so the widths add up exactly. On 320 points the
        // buttons are 106, 107 and 107 wide.
        button->setGeometry(i * width / 3, 0, (i + 1) * width / 3 - i * width / 3, kRowHeight);
        *buttons[i] = button;
    }

    // The trailers (row 3 of the trailers segment): one item per trailer, made when first shown.
    _collectionView = new QWidget(this);
    _collectionView->setObjectName(QStringLiteral("_collectionView"));
    _collectionView->setGeometry(13, 5, width - 10, kTrailerHeight);
    _collectionView->hide();

    _tableView = new TableView(this);
    _tableView->setObjectName(QStringLiteral("_tableView"));
    // The table fills the space between the 64-point title bar and the buy bar, which is
    // kBarHeight high.
    _tableView->setGeometry(0, kTitleHeight, width, height - kTitleHeight - kBarHeight);
    _tableView->setDataSource(this);
    _tableView->setDelegate(this);

    // The bar at the bottom: the cart with its count, and the buy buttons.
    buyBarView = new QWidget(this);
    buyBarView->setObjectName(QStringLiteral("buyBarView"));
    buyBarView->setGeometry(0, height - kBarHeight, width, kBarHeight);
    Painted::fill(buyBarView, textTittleColor);
    btnShopCar = new QPushButton(buyBarView);
    btnShopCar->setObjectName(QStringLiteral("btnShopCar"));
    btnShopCar->setGeometry(10, 5, 40, 40);
    btnShopCar->setFlat(true);
    btnShopCar->setIcon(QIcon(WidgetImages::imageNamed(QStringLiteral("shopCar.png"))));
    btnShopCar->setIconSize(QSize(30, 30));
    connect(btnShopCar, &QPushButton::clicked, this, &DescViewController::shopCarClickAction);
    numShopCarBtn = new QPushButton(buyBarView);
    numShopCarBtn->setObjectName(QStringLiteral("numShopCarBtn"));
    numShopCarBtn->setGeometry(52, 10, 30, 30);
    numShopCarBtn->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 15px; }")
                                     .arg(blueColor.name()));
    connect(numShopCarBtn, &QPushButton::clicked, this, &DescViewController::shopCarClickAction);
    numShopCar = plainLabel(numShopCarBtn, QStringLiteral("numShopCar"));
    numShopCar->setGeometry(0, 0, 30, 30);
    numShopCar->setAlignment(Qt::AlignCenter);
    numShopCar->setStyleSheet(QStringLiteral("color: white; font-size: 13px;"));
    // The count label lets taps through to its round button, which opens the cart just as the cart
    // icon does.
    numShopCar->setAttribute(Qt::WA_TransparentForMouseEvents);
    numShopCar->setText(QStringLiteral("0"));
    btnAddShopCar = new QPushButton(QStringLiteral("加入购物车"), buyBarView);
    btnAddShopCar->setObjectName(QStringLiteral("btnAddShopCar"));
    btnAddShopCar->setGeometry(width - 220, 7, 100, 36);
    btnAddShopCar->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: white; font-size: 15px; "
                                                "border: 1px solid white; border-radius: 4px; }"));
    // The values 1 and 2 pick, in showWatchSelect, the chooser's add-to-cart title or its
    // order-now title.
    connect(btnAddShopCar, &QPushButton::clicked, this, [this] { clickBtnBuy(1); });
    btnOrderNow = new QPushButton(QStringLiteral("立即点播"), buyBarView);
    btnOrderNow->setObjectName(QStringLiteral("btnOrderNow"));
    btnOrderNow->setGeometry(width - 110, 7, 100, 36);
    btnOrderNow->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-size: 15px; "
                                              "border: none; border-radius: 4px; }")
                                   .arg(blueColor.name()));
    connect(btnOrderNow, &QPushButton::clicked, this, [this] { clickBtnBuy(2); });

    // Buttons take taps only; no focus frame on a phone screen.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setFocusPolicy(Qt::NoFocus);

    // Made after the screen may already be on show: show them explicitly.
    for (QWidget *w : {tittleGroundView, static_cast<QWidget *>(_tableView), buyBarView})
        w->show();
}

void DescViewController::viewWillAppear(bool animated)
{
    CommandController::viewWillAppear(animated);
    shopCarDate();
    changeShopCarNum();
}

void DescViewController::changeShopCarNum()
{
    // The notification can arrive before viewDidLoad has made the label, and then there is nothing
    // to update.
    if (!numShopCar)
        return;
    checkDateBase();
    // The count is the number of entries in the shared cart, read after checkDateBase.
    numShopCar->setText(QString::number(ShopCar::shared().arrayShopCar().size()));
}

void DescViewController::shopCarClickAction()
{
    if (TabBarController *tabs = tabBarController())
        tabs->setSelectedIndex(1);
}

void DescViewController::requestUserCallBack(const QVariant &answer, int requestCode)
{
    if (requestCode == kDetail)
        takeDetail(answer);
}

void DescViewController::requestOnComplete(const QVariant &result, const QString &text, int requestCode,
                                           QNetworkReply *reply)
{
    CommandController::requestOnComplete(result, text, requestCode, reply);
    // Only the detail request shows a dialog. Other codes get the base class handling alone.
    if (requestCode == kDetail)
        showFailure(text);
}

void DescViewController::showFailure(const QString &message)
{
    hideProgressHUD();
    // A blank message, such as one of only spaces, falls back to the network-trouble text.
    showAllTextDialog(message.trimmed().isEmpty() ? kNetworkTrouble : message);
}

void DescViewController::takeDetail(const QVariant &answer)
{
    hideProgressHUD();
    qCDebug(lcMovies).noquote() << "dict =" << Values::describe(answer);
    // Only a movie the server vouches for gets a price: a refusal would read as "￥0.00 起".
    if (!Values::errCodeIsZero(answer)) {
        showFailure(Values::shownText(answer, QStringLiteral("msg")));
        return;
    }

    // The price is read from the key minPirce. A missing or unreadable value becomes 0.
    const Money::Cents price = Money::read(Values::value(answer, QStringLiteral("minPirce"))).value_or(0);
    LabelName->setText(elided(LabelName, QStringLiteral("￥%1 起").arg(Money::yuan(price))));

    const QVariant programe = Values::value(answer, QStringLiteral("programe"));
    // Anything other than a map leaves the details empty, so the details row shows blank values.
    _mutableDict = Values::isMap(programe) ? programe.toMap() : QVariantMap();

    // The segment buttons are wired on the first good answer only, so a second answer cannot
    // connect them twice. Until then, taps on them do nothing.
    if (!m_segmentsWired) {
        m_segmentsWired = true;
        const QList<QPushButton *> segmentButtons{_btnIndex0, _btnIndex1, _btnIndex2};
        for (int tag = 0; tag < segmentButtons.size(); ++tag)
            connect(segmentButtons.at(tag), &QPushButton::clicked, this, [this, tag] { swapSegment(tag); });
    }

    // These lists are appended to, not replaced. Empty pieces are skipped, so "a.jpg,,b.jpg" gives
    // two pictures and an empty field gives none.
    _arrayCollection.append(Values::shownText(answer, QStringLiteral("imgurl")).split(u',', Qt::SkipEmptyParts));
    _arrayVideo.append(Values::shownText(answer, QStringLiteral("url")).split(u',', Qt::SkipEmptyParts));

    url = stringContent_ZH_To_URL(Values::shownText(answer, QStringLiteral("posthengUrl")));
    qCDebug(lcMovies).noquote() << "hottag" << model.hotImgTag;
    // An empty badge name hides the badge view. The name is also stored in the view's imageName
    // property.
    const QString badge = HomePageModel::badgeImageName(model.hotImgTag, HomePageModel::BadgePlace::Detail);
    hotTagView->setImage(WidgetImages::imageNamed(badge));
    hotTagView->setProperty("imageName", badge);
    hotTagView->setVisible(!badge.isEmpty());

    ImageLoader::shared().setImageWithURL(bannerImage, url, WidgetImages::imageNamed(QStringLiteral("640300.png")));

    imageUrl = stringContent_ZH_To_URL(Values::shownText(answer, QStringLiteral("movieImgUrl")));
    // The photo browser gets one converted address per picture, in the same order.
    for (const QString &address : std::as_const(_arrayCollection))
        _arrayPhotoBrowser.append(stringContent_ZH_To_URL(address));

    // Drops the built trailer items so the strip is rebuilt from the new video list the next time
    // it is shown.
    reloadCollection();
    _tableView->reloadData();

    // A chooser opened before the answer takes the poster and price now.
    if (watchSelectView) {
        watchSelectView->imageUrl = imageUrl;
        watchSelectView->moviePrice = LabelName->text();
        watchSelectView->tabView->reloadData();
    }
}

void DescViewController::swapSegment(int tag)
{
    // The tag is the button's position: 0 is details, 1 trailers and 2 comments. Any other tag is
    // ignored.
    static constexpr Segment kSegments[] = {kDetails, kTrailers, kComments};
    if (tag < 0 || tag > 2)
        return;
    _tableView->setTag(kSegments[tag]);
    const QColor idle = Utils::colorWithHexString(QStringLiteral("#f9f9f9"));
    const QList<QPushButton *> segmentButtons{_btnIndex0, _btnIndex1, _btnIndex2};
    for (int i = 0; i < segmentButtons.size(); ++i)
        paintButton(segmentButtons.at(i), i == tag ? backGroundColor : idle, textTittleColor);
    _tableView->reloadData();
}

QString DescViewController::trailerId(const QString &address)
{
    // Takes the text after the last "id_" and drops ".html", so ".../id_abc.html" gives "abc".
    // Without "id_", the whole address is kept, minus any ".html".
    const qsizetype at = address.lastIndexOf(QStringLiteral("id_"));
    QString id = at < 0 ? address : address.mid(at + 3);
    id.remove(QStringLiteral(".html"));
    return id;
}

void DescViewController::reloadCollection()
{
    const auto cells = _collectionView->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *cell : cells) {
        // The items are hidden now because deleteLater removes them only when control returns to
        // the event loop.
        cell->hide();
        cell->deleteLater();
    }
    trailerViews.clear();
    // The strip is refilled by the next fillCollection, which runs the next time the trailer row
    // is asked for.
    m_collectionFilled = false;
}

void DescViewController::fillCollection()
{
    // The strip is filled once per reloadCollection. Later calls, when the row scrolls back in,
    // reuse the items already built.
    if (m_collectionFilled)
        return;
    m_collectionFilled = true;
    // With no videos, the strip shows a single centred notice instead of trailers.
    if (_arrayVideo.isEmpty()) {
        auto *none = plainLabel(_collectionView, QStringLiteral("noTrailerLabel"));
        none->setText(QStringLiteral("暂无相关视频"));
        none->setAlignment(Qt::AlignCenter);
        none->setGeometry(_collectionView->rect());
        none->show();
        return;
    }
    // At most kMaxTrailers items are made, placed side by side kTrailerWidth + kTrailerSpacing
    // apart.
    const int items = int(qMin<qsizetype>(kMaxTrailers, _arrayVideo.size()));
    for (int i = 0; i < items; ++i) {
        auto *cell = new QWidget(_collectionView);
        cell->setObjectName(QStringLiteral("cell"));
        cell->setGeometry(i * (kTrailerWidth + kTrailerSpacing), 0, kTrailerWidth, kTrailerHeight);
        Painted::fill(cell, Qt::white);
        const QString vid = trailerId(_arrayVideo.at(i));
        qCDebug(lcMovies).noquote() << "vid =" << vid;
        trailerViews.append(new LinkWebView(QRect(0, 0, kTrailerWidth, kTrailerHeight), vid, i, cell));
        cell->show();
    }
}

int DescViewController::numberOfRows(TableView *tableView, int)
{
    // Comments shows only the banner, price and segment rows. The other segments add a fourth,
    // content row.
    return tableView->tag() == kComments ? 3 : 4;
}

QWidget *DescViewController::holdInCell(QWidget *view)
{
    // The cell is new and owned by the caller. The row view is moved into it and shown, since it
    // was made hidden.
    auto *cell = new QWidget;
    view->setParent(cell);
    view->show();
    return cell;
}

QWidget *DescViewController::cellForRow(TableView *tableView, const IndexPath &indexPath)
{
    const int width = AppConfig::instance().screenSize().width();
    switch (indexPath.row) {
    case 0:
        return holdInCell(topView);
    case 1:
        // The price row's frame is reset each time because the comments segment changes it to 320
        // by 41.
        _showPriceView->setGeometry(0, 0, width, kRowHeight);
        if (tableView->tag() == kTrailers) {
            _btnLeft->move(5, 24);
            _btnRight->move(width - 30, 24);
            _btnLeft->hide();
            _btnRight->hide();
        } else if (tableView->tag() == kComments) {
            _showPriceView->setGeometry(0, 0, 320, 41);
        }
        return holdInCell(_showPriceView);
    case 2:
        return holdInCell(thirdRowView);
    default:
        break;
    }
    // Under trailers, row 3 lends the strip. Its frame is set after reparenting, and it is filled
    // the first time it is needed.
    if (tableView->tag() == kTrailers) {
        QWidget *cell = holdInCell(_collectionView);
        _collectionView->setGeometry(13, 5, width - 10, kTrailerHeight);
        fillCollection();
        return cell;
    }
    // Under details, row 3 is a freshly built details row every time.
    return detailsRow();
}

int DescViewController::heightForRow(TableView *tableView, const IndexPath &indexPath)
{
    switch (indexPath.row) {
    case 0:
        // Returns 150, the banner's height.
        return topView->height();
    case 1:
    case 2:
        return kRowHeight;
    default:
        break;
    }
    if (tableView->tag() == kTrailers)
        return kTrailerRowHeight;
    // The details height is measured by building a throwaway details row. cellSize keeps the last
    // measured size.
    cellSize = QSize(AppConfig::instance().screenSize().width(), detailsRowHeight());
    return cellSize.height();
}

void DescViewController::didEndDisplayingCell(TableView *, QWidget *cell, const IndexPath &)
{
    // The rows' views belong to the screen and outlive the cells that show them.
    for (QWidget *kept : {topView, _showPriceView, thirdRowView, _collectionView}) {
        // The shared views are taken back before the cell is destroyed, so they survive and can be
        // lent again.
        if (kept && cell->isAncestorOf(kept)) {
            kept->hide();
            kept->setParent(this);
        }
    }
}

QWidget *DescViewController::detailsRow() const
{
    const int width = AppConfig::instance().screenSize().width();
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("detailsRow"));
    QFont font = row->font();
    font.setPixelSize(13);
    const QString captionColour = QStringLiteral("color: #656565;");
    const QString valueColour = QStringLiteral("color: #a2a2a2;");
    const struct
    {
        const char *name;
        const char *caption;
        const char *key;
        int y;
    } lines[] = {
        {"director", "导演：", "director", 10},
        {"actor", "演员：", "actor", 30},
        {"summary", "简介：", "summarymedium", 50},
    };
    for (const auto &line : lines) {
        QLabel *caption = plainLabel(row, QStringLiteral("%1Caption").arg(QLatin1String(line.name)));
        caption->setFont(font);
        caption->setStyleSheet(captionColour);
        caption->setText(QString::fromUtf8(line.caption));
        caption->setGeometry(10, line.y, 40, 20);
        QLabel *value = plainLabel(row, QStringLiteral("%1Label").arg(QLatin1String(line.name)));
        value->setFont(font);
        value->setStyleSheet(valueColour);
        value->setText(Values::shownText(_mutableDict, QString::fromLatin1(line.key)));
        // The value starts just after the 40-wide caption at x 10, whose right edge is 49, and
        // ends 10 points before the screen edge. On 320 points that makes it 320 - 10 - 49 - 1 =
        // 260 wide.
        const int valueWidth = width - 10 - caption->geometry().right() - 1;
        // Only the summary, at y 50, wraps, and its height is whatever its text needs at that
        // width.
        if (line.y == 50) {
            value->setWordWrap(true);
            value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            value->setGeometry(caption->geometry().right() + 1, line.y, valueWidth, value->heightForWidth(valueWidth));
        } else {
            value->setGeometry(caption->geometry().right() + 1, line.y, valueWidth, 20);
        }
    }
    // The caller owns the returned row.
    return row;
}

int DescViewController::detailsRowHeight() const
{
    // The row is deleted when this returns; only its summary's bottom edge is kept.
    std::unique_ptr<QWidget> row(detailsRow());
    const QLabel *summary = row->findChild<QLabel *>(QStringLiteral("summaryLabel"));
    // A summary at y 50 with height h ends at 50 + h. The value 70 is used only if that label is
    // not found.
    return summary ? summary->geometry().bottom() + 1 : 70;
}

void DescViewController::openPhotoBrowser()
{
    // The check is made on the picture list, while the browser shows the converted addresses built
    // from it.
    if (_arrayCollection.isEmpty())
        return;
    auto *browser = new PhotoBrowser(_arrayPhotoBrowser);
    browser->setCurrentPhotoIndex(0);
    presentViewController(browser, true);
}

QString DescViewController::shareText(const QString &siteUrl)
{
    return QStringLiteral("电视不想看了，手机玩儿腻了。现在起下载Corvina手机客户端，用手机遥控电视看院线大片！"
                          "分分钟客厅变成私家电影院哦~#让快乐重返客厅#猛戳→_→ %1")
        .arg(siteUrl);
}

void DescViewController::shareAction()
{
    // The site comes from the configuration key share_site_url and serves both as the link and as
    // the end of the share text.
    const QString site = AppConfig::instance().value(QStringLiteral("share_site_url"));
    const QString text = shareText(site);

    ShareService::ShareContent content;
    content.content = text;
    content.defaultContent = text;
    content.description = text;
    content.image = WidgetImages::pngNamed(QStringLiteral("120x120"));
    content.title = QStringLiteral("CorvinaTV通");
    content.url = site;
    content.mediaType = ShareService::MediaType::News;
    ShareService::ShareUnit moments;
    moments.content = text;
    moments.title = content.title;
    moments.url = site;
    moments.mediaType = ShareService::MediaType::News;
    // The timeline gets its own unit carrying the same text, title and link.
    content.units.insert(ShareService::ShareTypeWeixiTimeline, moments);

    const QList<int> platforms{ShareService::ShareTypeWeixiSession, ShareService::ShareTypeWeixiTimeline,
                               ShareService::ShareTypeQQSpace, ShareService::ShareTypeSinaWeibo};
    ShareService::ShareOptions options;
    options.title = QStringLiteral("分享");
    options.oneKeyShareList = platforms;
    ShareService::shared().showShareActionSheet(
        this, platforms, content, options, [this](int, ShareService::ResponseState state, const QString &) {
            // Only success and failure get a dialog. Any other state shows nothing.
            if (state == ShareService::ResponseStateSuccess) {
                showAllTextDialog(QStringLiteral("分享成功！"));
                qCDebug(lcMovies) << "success...";
            } else if (state == ShareService::ResponseStateFail) {
                qCDebug(lcMovies) << "fail...";
                showAllTextDialog(QStringLiteral("分享失败！"));
            }
        });
}

void DescViewController::clickBtnBuy(int tag)
{
    // When the user is not signed in, the login screen is pushed and the chooser is not opened.
    if (!AppDelegate::getAppDelegate()->isUserLogin) {
        ScreenRegistry::push(this, ScreenRegistry::shared().loginScreen);
        return;
    }
    showWatchSelect(tag);
}

void DescViewController::showWatchSelect(int tag)
{
    if (!watchSelectView) {
        // Made once, kept off the right edge for the screen's life and reused by both buttons.
        watchSelectView = new WatchSelectViewController;
        // view() is called before tabView and ensureBtn are touched below.
        watchSelectView->view();
        watchSelectView->moviePrice = LabelName ? LabelName->text() : QString();
        watchSelectView->imageUrl = imageUrl;
        watchSelectView->model = model;
        watchSelectView->uithis = this;
        watchSelectView->tabView->reloadData();   // its movie row was laid out before the movie came
        watchSelectView->setParent(this);
        // Placed at x 320, just past the right edge of the 320-point screen, ready for slideIn.
        watchSelectView->setGeometry(320, 0, 320, watchSelectView->height());
        watchSelectView->show();
    }
    // Any other tag keeps the title and icon that were last set.
    if (tag == 1) {
        watchSelectView->ensureBtn->setText(WatchSelectViewController::kAddTitle);
        watchSelectView->ensureBtn->setIcon(QIcon(WidgetImages::imageNamed(QStringLiteral("sureAdd.png"))));
    } else if (tag == 2) {
        watchSelectView->ensureBtn->setText(WatchSelectViewController::kOrderTitle);
        watchSelectView->ensureBtn->setIcon(QIcon(WidgetImages::imageNamed(QStringLiteral("sureTV.png"))));
    }
    // Raised so the chooser slides in above the table and the buy bar.
    watchSelectView->raise();
    watchSelectView->slideIn();
}

void DescViewController::clickMp4Player()
{
    // Covers the screen except its bottom 60 points, with an empty video id and index 0.
    auto *player = new LinkWebView(QRect(0, 0, width(), height() - 60), QString(), 0, this);
    player->show();
}
