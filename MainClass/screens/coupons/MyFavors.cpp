/*
 * Shows the account's coupons in one expandable table, acting as its own data source and
 * delegates. loadLayout builds the title bar, two switch buttons with underline strips, a column
 * header, the table, an empty-list tip and a spinner. The table's tag (kUnusedTag or kUsedTag)
 * decides which of the two row lists shownList serves. loadList posts the user id, and
 * takeListAnswer sorts the returned coupons into the two lists through unusedRow and usedRow.
 * Answers that arrive after the account ticket has changed are dropped, and the account-changed
 * observer empties everything. A tapped row expands in place into an UnusedCell or UsedExpendCell
 * whose own cellHeight sets its height.
 */
#include "screens/coupons/MyFavors.h"

#include "core/base/Logging.h"
#include "core/account/AccountModel.h"
#include "core/base/AppConfig.h"
#include "core/base/NotificationNames.h"
#include "core/base/Utils.h"
#include "core/base/Values.h"
#include "core/coupons/EvcnCharge.h"
#include "core/coupons/EvcnModel.h"
#include "screens/app/AppDelegate.h"
#include "screens/coupons/MyFavorsCells.h"
#include "screens/coupons/PlusFavors.h"
#include "service/FormPostRequest.h"
#include "ui/ViewParts.h"
#include "ui/widgets/Painted.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/core/UserDefaults.h"
#include "Platform/ui/ActivityIndicatorView.h"
#include "Platform/ui/NavigationController.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

namespace {

// The layout uses a fixed 320-point width; only the table's height follows the screen.
constexpr int kWidth = 320;
constexpr int kTitleHeight = 69;
constexpr int kSwitchHeight = 40;
constexpr int kHeadHeight = 30;

// The accent colour shared by the plus button and the two underline strips.
QString marker()
{
    return QStringLiteral("#0091a8");
}

} // namespace

MyFavors::MyFavors(QWidget *parent) : CommandController(parent)
{
    setObjectName(QStringLiteral("MyFavors"));
}

// name, price and deadline fill the collapsed row in cellForRow; the whole map, with its other
// keys, goes to UnusedCell when the row expands.
QVariantMap MyFavors::unusedRow(const QVariantMap &coupon)
{
    const EvcnModel c(coupon);
    return {{QStringLiteral("name"), c.epkName()},
            {QStringLiteral("price"), c.epkPerval()},
            {QStringLiteral("deadline"), c.epkDateEnd()},
            {QStringLiteral("epkRemark"), c.epkRemark()},
            {QStringLiteral("programeList"), c.programeList()},
            {QStringLiteral("epkDateStart"), c.epkDateStart()},
            {QStringLiteral("cityList"), c.cityList()}};
}

// Used rows carry city, use time and programme name in place of remark, dates and lists;
// UsedExpendCell receives the whole map.
QVariantMap MyFavors::usedRow(const QVariantMap &coupon)
{
    const EvcnModel c(coupon);
    return {{QStringLiteral("name"), c.epkName()},
            {QStringLiteral("price"), c.epkPerval()},
            {QStringLiteral("deadline"), c.epkDateEnd()},
            {QStringLiteral("cityName"), c.cityName()},
            {QStringLiteral("evcnUsetime"), c.evcnUsetime()},
            {QStringLiteral("programeName"), c.programeName()}};
}

void MyFavors::viewDidLoad()
{
    CommandController::viewDidLoad();
    loadLayout();
    // The screen opens on the unused list, which matches line1 being shown and line2 hidden.
    tableView_->setTag(kUnusedTag);
    Painted::fill(line1, Utils::colorWithHexString(marker()));
    line2->hide();
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    tableView_->setDelegate_extend(this);
    Painted::fill(tittleGroundView, Utils::colorWithHexString(QStringLiteral("#ececec")));
    // Another account's coupons are never shown: emptied at once, answers on their way dropped.
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::kAccountChanged, [this](const Notification &) {
        // The expanded row is collapsed without animation before the lists are emptied, so no row
        // stays open over data that is gone.
        tableView_->shrinkCellWithAnimated(false);
        arrayTicketUnused.clear();
        arrayFavorUsed.clear();
        // userID is cleared here and set again by the next loadList.
        userID.clear();
        LoadingActivity->stopAnimating();
        tableView_->reloadData();
    });
    loadList();
}

void MyFavors::viewWillAppear(bool animated)
{
    CommandController::viewWillAppear(animated);
    // The list is fetched again on every appearance, so a coupon charged on PlusFavors appears on
    // return.
    loadList();
}

void MyFavors::loadLayout()
{
    const int height = AppConfig::instance().screenSize().height();
    Painted::fill(this, Qt::white);
    // The screen may be shown already: what is made here shows at once, but for the tip and the
    // indicator.
    const auto shown = qScopeGuard([this] {
        // The guard runs when loadLayout returns, after every child exists: each direct child is
        // made visible except the tip and the spinner, which their own logic shows.
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->setVisible(child != TiShiLable && child != LoadingActivity);
    });

    const ViewParts::TitleBar bar =
        ViewParts::titleBar(this, kWidth, kTitleHeight, QStringLiteral("btnBack"), QStringLiteral("我的电子券"), textTittleColor);
    tittleGroundView = bar.ground;
    btnBack = bar.back;
    connect(btnBack, &QPushButton::clicked, this, &MyFavors::clickBackBtn);

    plusBtn = new QPushButton(QStringLiteral("+"), tittleGroundView);
    plusBtn->setObjectName(QStringLiteral("plusBtn"));
    // With kWidth 320 and kTitleHeight 69, the plus button sits at x 266, y 20, 44 by 44.
    plusBtn->setGeometry(kWidth - 54, kTitleHeight - 49, 44, 44);
    plusBtn->setFocusPolicy(Qt::NoFocus);
    plusBtn->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; font-size: 28px; }").arg(marker()));
    connect(plusBtn, &QPushButton::clicked, this, &MyFavors::clickplusBtn);

    // Each switch button takes half the width (160) in the row under the title, starting at y 69.
    const auto switchButton = [this](const QString &name, const QString &text, int x) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(name);
        button->setGeometry(x, kTitleHeight, kWidth / 2, kSwitchHeight);
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: white; color: #303030; font-size: 15px; }"));
        return button;
    };
    unusedBtn = switchButton(QStringLiteral("unusedBtn"), QStringLiteral("未使用"), 0);
    usedBtn = switchButton(QStringLiteral("usedBtn"), QStringLiteral("已使用"), kWidth / 2);
    connect(unusedBtn, &QPushButton::clicked, this, &MyFavors::unusedClick);
    connect(usedBtn, &QPushButton::clicked, this, &MyFavors::usedClick);
    // The underline strips are 2 points high at the bottom of the switch row: y = 69 + 40 - 2 =
    // 107.
    line1 = Painted::strip(this, QRect(0, kTitleHeight + kSwitchHeight - 2, kWidth / 2, 2), Utils::colorWithHexString(marker()),
                           QStringLiteral("line1"));
    line2 = Painted::strip(this, QRect(kWidth / 2, kTitleHeight + kSwitchHeight - 2, kWidth / 2, 2),
                           Utils::colorWithHexString(marker()), QStringLiteral("line2"));

    // The header starts at y 109 and is 30 high; its three columns, 108 + 104 + 108, cover the
    // full 320.
    const int headTop = kTitleHeight + kSwitchHeight;
    QWidget *head = Painted::strip(this, QRect(0, headTop, kWidth, kHeadHeight), backGroundColor, QStringLiteral("headView"));
    const auto headLabel = [head](const QString &name, const QString &text, int x, int width) {
        QLabel *label = ViewParts::plainLabel(head, name, QRect(x, 0, width, kHeadHeight));
        label->setAlignment(Qt::AlignCenter);
        label->setFont(ViewParts::systemFont(13));
        label->setText(text);
        return label;
    };
    _name = headLabel(QStringLiteral("_name"), QStringLiteral("名称"), 0, 108);
    _price = headLabel(QStringLiteral("_price"), QStringLiteral("面值（元）"), 108, 104);
    _date = headLabel(QStringLiteral("_date"), QStringLiteral("有效期至"), 212, 108);

    // The table starts at y 139 and runs to the bottom of the screen.
    const int tableTop = headTop + kHeadHeight;
    tableView_ = new ExtensibleTableView(this);
    tableView_->setObjectName(QStringLiteral("tableView_"));
    tableView_->setGeometry(0, tableTop, kWidth, height - tableTop);
    tableView_->setBackgroundColor(Qt::white);

    TiShiLable = new QLabel(QStringLiteral("暂无电子券"), this);
    TiShiLable->setTextFormat(Qt::PlainText);
    TiShiLable->setObjectName(QStringLiteral("TiShiLable"));
    // The tip sits 40 points and the spinner 80 points below the table top; numberOfRows controls
    // the tip from then on.
    TiShiLable->setGeometry(0, tableTop + 40, kWidth, 30);
    TiShiLable->setAlignment(Qt::AlignCenter);
    TiShiLable->setStyleSheet(QStringLiteral("color: #999999; font-size: 15px;"));
    TiShiLable->hide();

    LoadingActivity = new ActivityIndicatorView(this);
    LoadingActivity->setObjectName(QStringLiteral("LoadingActivity"));
    LoadingActivity->setGeometry(kWidth / 2 - 15, tableTop + 80, 30, 30);
    // Because the spinner hides when stopped, each stopAnimating call also removes it from view.
    LoadingActivity->setHidesWhenStopped(true);
}

void MyFavors::loadList()
{
    // With the stored login flag off, the tip and a prompt are shown and nothing is sent.
    if (!UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("userlogin"))) {
        TiShiLable->show();
        showAllTextDialog(QStringLiteral("请登录..."));
        return;
    }
    AppDelegate *app = AppDelegate::getAppDelegate();
    // userID is read before the isUserLogin check, so it is kept even when that check stops the
    // load.
    userID = AccountModel::userId(app->userModel);
    // Nothing is sent before this run's login: the tip says the wallet is empty and nothing turns.
    if (!app->isUserLogin) {
        TiShiLable->show();
        return;
    }
    // An empty id sends nothing and leaves the spinner off.
    if (userID.isEmpty())
        return;
    LoadingActivity->startAnimating();
    FormPostRequest *post = FormPostRequest::requestWithURL(
        QUrl(AppConfig::instance().baseUrl() + QStringLiteral("EpkBatchForApkAction_getEvcnInformationByUserId")));
    post->setPostValue(userID, QStringLiteral("userId"));
    post->setDelegate(this);
    post->setTimeOutSeconds(timeOutSeconds);
    qCDebug(lcCoupons).noquote() << QStringLiteral("formdata = %1").arg(post->url().toString());
    post->bulidFormBody();
    // The account ticket is captured now; if it has changed by the time the answer arrives, both
    // blocks do nothing, and the account-changed observer has already stopped the spinner and
    // emptied the lists.
    const int account = AccountModel::accountTicket();
    post->setCompletionBlock([this, post, account] {
        if (AccountModel::isCurrentAccountTicket(account))
            takeListAnswer(post->responseData(), post->responseStatusCode());
    });
    post->setFailedBlock([this, account] {
        if (AccountModel::isCurrentAccountTicket(account))
            listFailed();
    });
    post->startAsynchronous();
}

void MyFavors::takeListAnswer(const QByteArray &text, int status)
{
    qCDebug(lcCoupons).noquote() << QStringLiteral("=====%1").arg(EvcnCharge::loggedAnswer(text));
    hideProgressHUD();
    const QVariant answer = Values::fromJson(text);
    // A server error or a broken answer is no list: what is shown stays.
    if (status < 200 || status >= 300 || !Values::isMap(answer)) {
        listFailed();
        return;
    }
    // A non-zero errCode stops the spinner and keeps the old lists, with no message.
    if (Values::intValue(Values::value(answer, QStringLiteral("errCode"))) != 0) {
        LoadingActivity->stopAnimating();
        return;
    }
    // The open row collapses before both lists are replaced.
    tableView_->shrinkCellWithAnimated(true);
    arrayTicketUnused.clear();
    arrayFavorUsed.clear();
    // Each coupon lands in at most one list; one that is neither unused nor used is dropped.
    for (const EvcnModel &coupon : EvcnModel::listFrom(Values::value(answer, QStringLiteral("evcnList")))) {
        if (coupon.isUnused())
            arrayTicketUnused.append(unusedRow(coupon.record()));
        else if (coupon.isUsed())
            arrayFavorUsed.append(usedRow(coupon.record()));
    }
    LoadingActivity->stopAnimating();
    tableView_->reloadData();
}

void MyFavors::listFailed()
{
    // A failure keeps whatever lists are shown and tells the user to try again.
    LoadingActivity->stopAnimating();
    showAllTextDialog(QStringLiteral("网络不稳定，请稍后再试。"));
}

void MyFavors::chooseList(int tag)
{
    // The chosen half's strip is shown and the other is hidden. The new tag then redirects
    // shownList, and reloadData makes numberOfRows update the tip.
    QWidget *shown = tag == kUnusedTag ? line1 : line2;
    (tag == kUnusedTag ? line2 : line1)->hide();
    Painted::fill(shown, Utils::colorWithHexString(marker()));
    shown->show();
    tableView_->setTag(tag);
    tableView_->reloadData();
}

void MyFavors::unusedClick()
{
    chooseList(kUnusedTag);
}

void MyFavors::usedClick()
{
    chooseList(kUsedTag);
}

void MyFavors::clickplusBtn()
{
    if (NavigationController *nav = navigationController())
        nav->pushViewController(new PlusFavors, true);
}

void MyFavors::clickBackBtn()
{
    if (NavigationController *nav = navigationController())
        nav->popViewController(true);
}

const QList<QVariantMap> *MyFavors::shownList() const
{
    // Before loadLayout, or with a tag other than the two list tags, there is no list, and
    // numberOfRows reports 0.
    if (!tableView_)
        return nullptr;
    if (tableView_->tag() == kUnusedTag)
        return &arrayTicketUnused;
    if (tableView_->tag() == kUsedTag)
        return &arrayFavorUsed;
    return nullptr;
}

int MyFavors::numberOfRows(TableView *, int)
{
    const QList<QVariantMap> *list = shownList();
    const int rows = list ? int(list->size()) : 0;
    // Each reload sets the tip's visibility from the row count, so an empty list shows the tip.
    TiShiLable->setVisible(rows == 0);
    return rows;
}

QWidget *MyFavors::cellForRow(TableView *tableView, const IndexPath &indexPath)
{
    const QList<QVariantMap> *list = shownList();
    // A row index outside the shown list yields no cell.
    if (!list || indexPath.row < 0 || indexPath.row >= list->size())
        return nullptr;
    // The selected row is drawn as its expanded cell in place of the plain row.
    if (tableView_->isEqualToSelectedIndexPath(indexPath))
        return extendedCellForRow(tableView, indexPath);
    const QVariantMap &row = list->at(indexPath.row);
    auto *cell = new MyFavorsColl;
    cell->name->setText(Values::shownText(row.value(QStringLiteral("name"))));
    cell->price->setText(Values::shownText(row.value(QStringLiteral("price"))));
    cell->deadline->setText(Values::shownText(row.value(QStringLiteral("deadline"))));
    return cell;
}

int MyFavors::heightForRow(TableView *tableView, const IndexPath &indexPath)
{
    if (tableView_->isEqualToSelectedIndexPath(indexPath))
        return extendedHeightForRow(tableView, indexPath);
    return kRowHeight;
}

QWidget *MyFavors::extendedCellForRow(TableView *, const IndexPath &indexPath)
{
    const QList<QVariantMap> *list = shownList();
    if (!list || indexPath.row < 0 || indexPath.row >= list->size())
        return nullptr;
    const QVariantMap &row = list->at(indexPath.row);
    if (tableView_->tag() == kUnusedTag)
        return new UnusedCell(row);
    return new UsedExpendCell(row);
}

int MyFavors::extendedHeightForRow(TableView *, const IndexPath &indexPath)
{
    const QList<QVariantMap> *list = shownList();
    // An out-of-range row falls back to the plain row height.
    if (!list || indexPath.row < 0 || indexPath.row >= list->size())
        return kRowHeight;
    const QVariantMap &row = list->at(indexPath.row);
    // A throwaway cell is built only to measure its height; the expanded row is that height plus
    // the 50-point row, so a cellHeight of 80 gives 130.
    if (tableView_->tag() == kUnusedTag)
        return UnusedCell(row).cellHeight + kRowHeight;
    return UsedExpendCell(row).cellHeight + kRowHeight;
}

void MyFavors::didSelectRow(TableView *, const IndexPath &indexPath)
{
    // Tapping the open row collapses it; tapping any other row expands that row instead.
    if (tableView_->isEqualToSelectedIndexPath(indexPath))
        tableView_->shrinkCellWithAnimated(true);
    else
        tableView_->extendCellAtIndexPath(indexPath, true, false);
}
