/*
 * Runs the activities tab. On each appearance it asks the service for the current city's list and
 * shows it in a table of ActivityTableViewCell rows, or a notice when the list is empty.
 * viewWillAppear starts the request and viewDidDisappear empties the table. Both move m_visit, so
 * an answer is used only if it belongs to the latest request and the tab is still on screen.
 * Server refusals and network failures show a short HUD message and leave the list as it was.
 * Selecting a row pushes an ActivityDetailViewController for that activity.
 */
#include "screens/movies/ActivityViewController.h"

#include "core/base/Logging.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "core/base/AppConfig.h"
#include "core/base/Utils.h"
#include "core/base/Values.h"
#include "screens/movies/ActivityDetailViewController.h"
#include "core/movies/ActivityModel.h"
#include "screens/movies/ActivityTableViewCell.h"
#include "Platform/ui/ImageLoader.h"
#include "service/NetworkHelper.h"
#include "service/RequestMaker.h"
#include "ui/ViewParts.h"
#include "ui/widgets/Painted.h"
#include "ui/widgets/WidgetImages.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kWidth = 320;
constexpr int kTitleHeight = 69;
constexpr int kTabBarHeight = 49;
// The layout is made for the 568-point screen; a shorter one shortens the table at load.
constexpr int kLayoutHeight = 568;

} // namespace

ActivityViewController::ActivityViewController(QWidget *parent) : CommandController(parent)
{
    setObjectName(QStringLiteral("ActivityViewController"));
}

ActivityViewController::~ActivityViewController() = default;

QString ActivityViewController::networkFailedText()
{
    return QStringLiteral("网络不给力，请稍候重试");
}

QString ActivityViewController::loadFailedText()
{
    return QStringLiteral("获取活动失败，请稍后重试");
}

void ActivityViewController::viewDidLoad()
{
    CommandController::viewDidLoad();
    buildViews();
    activityArray.clear();
    // The table is built 449 high for the 568-point screen, from 568 - 49 - 69 - 1. Other screens
    // get 88 fewer points, leaving 361.
    if (AppConfig::instance().screenSize().height() != kLayoutHeight)
        activityTableView->resize(activityTableView->width(), activityTableView->height() - 88);
}

void ActivityViewController::buildViews()
{
    const ViewParts::TabTitleBar bar = ViewParts::tabTitleBar(this, kWidth, QStringLiteral("活动"), backGroundColor, textTittleColor,
                                                              blueColor);
    tittleGroundView = bar.ground;
    loginButton = bar.account;
    connect(loginButton, &QPushButton::clicked, this, &ActivityViewController::logInBtnClick);

    activityTableView = new TableView(this);
    activityTableView->setObjectName(QStringLiteral("activityTableView"));
    activityTableView->setGeometry(0, kTitleHeight + 1, kWidth, kLayoutHeight - kTabBarHeight - kTitleHeight - 1);
    activityTableView->setDataSource(this);
    activityTableView->setDelegate(this);

    notificationLabel = new QLabel(QStringLiteral("当前城市暂无活动"), this);
    notificationLabel->setTextFormat(Qt::PlainText);
    notificationLabel->setObjectName(QStringLiteral("notificationLabel"));
    notificationLabel->setGeometry(0, 230, kWidth, 30);
    notificationLabel->setAlignment(Qt::AlignCenter);
    notificationLabel->setStyleSheet(QStringLiteral("font-size: 15px; color: #bfbfbf;"));
    notificationLabel->hide();

    // Made after the screen may already be on show: show them explicitly.
    tittleGroundView->show();
    activityTableView->show();
    line->raise();
    notificationLabel->raise();
}

void ActivityViewController::viewWillAppear(bool animated)
{
    CommandController::viewWillAppear(animated);
    m_onScreen = true;
    requestList();
}

void ActivityViewController::viewDidDisappear(bool animated)
{
    CommandController::viewDidDisappear(animated);
    m_onScreen = false;
    // Bumping the visit makes any request still in flight stale, so its answer is dropped when it
    // comes back.
    ++m_visit;
    activityArray.clear();
    activityTableView->reloadData();
}

void ActivityViewController::requestList()
{
    const QString cityId = AppDelegate::getAppDelegate()->currCityID;
    qCDebug(lcMovies).noquote() << "cityId" << cityId;
    // For example, the first appearance sends with visit 1. Leaving makes it 2, so the answer to 1
    // is ignored, and the next appearance sends with 3.
    const int visit = ++m_visit;
    NetworkHelper::send(
        RequestMaker::sharedInstance().getActivityList(_netWorkState, cityId), this,
        [this, visit](const QVariant &answer) {
            if (visit != m_visit || !m_onScreen) {
                qCDebug(lcMovies) << "late answer dropped, code" << kActivityList;
                return;
            }
            requestUserCallBack(answer, kActivityList);
        },
        [this, visit](const QString &text, QNetworkReply *reply) {
            // Failures follow the same rule, so a stale failure shows no message.
            if (visit == m_visit && m_onScreen)
                requestOnComplete(QVariant(), text, kActivityList, reply);
        });
}

void ActivityViewController::requestUserCallBack(const QVariant &answer, int requestCode)
{
    // The HUD is hidden first on every path, and each failure case then shows its own message.
    hideProgressHUD();
    qCDebug(lcMovies).noquote() << "dict" << Values::describe(answer);
    if (requestCode != kActivityList)
        return;
    if (!Values::isMap(answer)) {
        // Not an answer of the server's at all: the list stays as it is.
        showProgressHUD(loadFailedText(), 2);
        return;
    }
    if (!Values::errCodeIsZero(answer)) {
        const QString msg = Values::shownText(answer, QStringLiteral("msg"));
        // The server's msg is shown when it is present, otherwise the generic load-failure text.
        showProgressHUD(msg.isEmpty() ? loadFailedText() : msg, 2);
        return;
    }
    activityArray = ActivityModel::listFrom(answer);
    // The notice shows only for a successful empty list. A failed request leaves the notice as it
    // was.
    notificationLabel->setVisible(activityArray.isEmpty());
    activityTableView->reloadData();
}

void ActivityViewController::requestOnComplete(const QVariant &result, const QString &text, int requestCode, QNetworkReply *request)
{
    // The base class handles the failure first, and this screen then adds its own network message.
    CommandController::requestOnComplete(result, text, requestCode, request);
    showProgressHUD(networkFailedText(), 2);
}

void ActivityViewController::logInBtnClick()
{
    ScreenRegistry::shared().openAccount(this);
}

int ActivityViewController::numberOfSections(TableView *)
{
    return 1;
}

int ActivityViewController::numberOfRows(TableView *, int)
{
    return int(activityArray.size());
}

int ActivityViewController::heightForRow(TableView *, const IndexPath &)
{
    return ActivityTableViewCell::kRowHeight;
}

QWidget *ActivityViewController::cellForRow(TableView *, const IndexPath &indexPath)
{
    // value() gives an empty QVariant for a row outside the list, so such a row shows only the
    // fallback picture and an empty name.
    const QVariant activity = activityArray.value(indexPath.row);
    auto *cell = new ActivityTableViewCell;
    const QString address = Values::shownText(activity, QStringLiteral("actSimpleImgUrl")).trimmed();
    ImageLoader::shared().setImageWithURL(cell->activityImage, stringContent_ZH_To_URL(address),
                                          WidgetImages::imageNamed(QStringLiteral("load_fail.jpg")));
    cell->activityLabel->setText(QStringLiteral("  ") + Values::shownText(activity, QStringLiteral("actName")));
    // Only an ended activity gets the dark background and the text. Otherwise the mark stays empty
    // and shows nothing.
    if (ActivityModel::isEnded(activity)) {
        Painted::fill(cell->remarkLabel, Utils::colorWithHexString(QStringLiteral("#4b4b4b")));
        cell->remarkLabel->setText(QStringLiteral("已结束"));
    }
    return cell;
}

void ActivityViewController::didSelectRow(TableView *, const IndexPath &indexPath)
{
    // Ignores a row index outside the list, which is emptied each time the tab leaves the screen.
    if (indexPath.row < 0 || indexPath.row >= activityArray.size())
        return;
    const QVariant activity = activityArray.at(indexPath.row);
    ScreenRegistry::push(this, [&activity]() -> ViewController * {
        auto *page = new ActivityDetailViewController;
        page->setDetailDict(activity);
        return page;
    });
}
