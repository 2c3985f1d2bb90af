/*
 * Base screen controller. viewDidLoad subscribes to reachability changes and records the current
 * network state in _netWorkState. It also sets the shared colours and lays the title-bar hairline
 * that uncoveredTop measures from. There is one tracked progress HUD (_baseProgRessHUD) that a
 * newer show replaces and a timer can close, plus untracked toasts that remove themselves. There
 * are also a reusable status tip, cart helpers on ShopCar's shared instance, and the stamp-age
 * helper. The default requestOnComplete only hides the tracked HUD. Much of this depends on
 * viewDidLoad having run first.
 */
#include "ui/CommandController.h"

#include "core/base/Logging.h"
#include "core/base/NotificationNames.h"
#include "core/base/Clock.h"
#include "core/cart/ShopCar.h"
#include "core/base/StringUtils.h"
#include "core/base/Utils.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/ui/ProgressHUD.h"
#include "Platform/core/Reachability.h"
#include "Platform/ui/StatusTip.h"
#include "service/NetworkHelper.h"
#include "service/NetworkQueueShared.h"
#include "ui/widgets/Painted.h"

#include <QDebug>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QTimer>

namespace {
const QString kStampFormat = QStringLiteral("yyyyMMddHHmmss");
const QString kNoNetwork = QStringLiteral("网络连接失败");
} // namespace

CommandController::CommandController(QWidget *parent) : ViewController(parent)
{
}

CommandController::~CommandController() = default;

void CommandController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // Reset before the first check, so that checkNetWork, run just below, decides the starting
    // state.
    _isNetWork = false;
    _currCity = QStringLiteral("");

    // The observer is added before _reachability exists, which is why changeNetwork checks it for
    // null.
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::kReachabilityChanged,
                                                    [this](const Notification &) { changeNetwork(); });
    _reachability = Reachability::reachabilityForInternetConnection(this);
    // On a missing network, this first check already shows the one-second "no network" HUD.
    checkNetWork(_reachability->currentReachabilityStatus());

    backGroundColor = Utils::colorWithHexString(QStringLiteral("#ececec"));
    blueColor = Utils::colorWithHexString(QStringLiteral("#0091a8"));
    cellBackGroundColor = Utils::colorWithHexString(QStringLiteral("#dbdbdb"));
    textTittleColor = Utils::colorWithHexString(QStringLiteral("#303030"));

    // The hairline under the title bar (half a point drawn as the thinnest line a widget has).
    line = new QLabel(this);
    line->setTextFormat(Qt::PlainText);
    line->setObjectName(QStringLiteral("line"));
    // bottom() of this rectangle is 69, so uncoveredTop gives 70 while the line is shown.
    line->setGeometry(0, 69, 320, 1);
    Painted::fill(line, Utils::colorWithHexString(QStringLiteral("#bfbfbf")));
    line->show();
}

void CommandController::changeNetwork()
{
    if (_reachability)
        checkNetWork(_reachability->currentReachabilityStatus());
}

void CommandController::checkNetWork(int status)
{
    // Any status not listed sets "4g" and leaves _isNetWork as it was.
    switch (status) {
    case Reachability::ReachableViaWWAN:
        _isNetWork = true;
        _netWorkState = QStringLiteral("3g");
        qCDebug(lcUi) << "3G/2G";
        break;
    case Reachability::ReachableViaWiFi:
        _netWorkState = QStringLiteral("wifi");
        _isNetWork = true;
        qCDebug(lcUi) << "WIFI";
        break;
    case Reachability::NotReachable:
        _isNetWork = false;
        _netWorkState = kNoNetwork;
        showProgressHUD(kNoNetwork, 1);
        break;
    default:
        _netWorkState = QStringLiteral("4g");
        break;
    }
}

void CommandController::getDataFromNetWork(NetworkRequestPtr request, QObject *listener, int requestCode)
{
    // Hands the request, listener and code to NetworkHelper on the shared queue and starts it at
    // once. Nothing is kept here.
    NetworkHelper::setWithRequest(std::move(request), listener, NetworkQueueShared::shared(), requestCode)
        ->startURLInBackground();
}

ProgressHUD *CommandController::showProgressHUD(const QString &text)
{
    // Only one tracked HUD at a time: the previous one is hidden before a new one appears.
    if (_baseProgRessHUD)
        hideProgressHUD();
    auto *hud = new ProgressHUD(this);
    hud->setObjectName(QStringLiteral("_baseProgRessHUD"));
    hud->setUncoveredTop(uncoveredTop());
    // A null text leaves the label unset, while an empty but non-null text sets an empty label.
    if (!text.isNull())
        hud->setLabelText(text);
    hud->show(true);
    hud->raise();
    _baseProgRessHUD = hud;
    return hud;
}

int CommandController::uncoveredTop() const
{
    // An explicit hudUncoveredTop wins over the hairline. Without either of them the HUD covers
    // from the top, at 0.
    if (hudUncoveredTop)
        return *hudUncoveredTop;
    // Every screen's title bar ends on the hairline the base lays under it.
    return line && !line->isHidden() ? line->geometry().bottom() + 1 : 0;
}

ProgressHUD *CommandController::showProgressHUD(const QString &text, int ForCloseToSec)
{
    ProgressHUD *hud = showProgressHUD(text);
    // Example: calling with 2 shows the HUD, then closes it after two seconds unless another HUD
    // has replaced it.
    closeHideHUD_ToSec(ForCloseToSec);
    return hud;
}

void CommandController::closeHideHUD_ToSec(int seconds)
{
    // Only the HUD current now is captured. If a newer HUD is shown before the timer fires, the
    // comparison fails and the newer one stays. Negative seconds clamp to 0, so the close happens
    // on the next event-loop turn.
    const QPointer<ProgressHUD> hud = _baseProgRessHUD;
    if (!hud)
        return;
    QTimer::singleShot(qMax(0, seconds) * 1000, this, [this, hud] {
        if (hud && hud == _baseProgRessHUD)
            hideProgressHUD();
    });
}

// This HUD is not tracked, so hideProgressHUD and later shows leave it alone; it closes itself
// after the delay. A null view shows nothing and returns nullptr.
ProgressHUD *CommandController::showMessageOver(QWidget *view, const QString &text, int seconds)
{
    if (!view)
        return nullptr;
    auto *hud = new ProgressHUD(view);
    hud->setObjectName(QStringLiteral("closingMessage"));
    hud->setLabelText(text);
    hud->show(true);
    hud->raise();
    hud->hideAfterDelay(qMax(0, seconds), false);
    return hud;
}

void CommandController::hideProgressHUD()
{
    if (ProgressHUD *hud = _baseProgRessHUD.data()) {
        // Cleared before hiding, so code reached during the hide sees no current HUD.
        _baseProgRessHUD.clear();
        // Gone from the screen at once; the HUD deletes itself.
        hud->hide(false);
    }
}

void CommandController::showAllTextDialog(const QString &text)
{
    // Untracked text-only toast for two seconds, below the title bar, independent of the tracked
    // HUD.
    auto *hud = new ProgressHUD(this);
    hud->setObjectName(QStringLiteral("allTextDialog"));
    hud->setUncoveredTop(uncoveredTop());
    hud->setMode(ProgressHUD::Mode::Text);
    hud->setLabelText(text);
    hud->show(true);
    hud->raise();
    hud->hideAfterDelay(2.0, false);
}

void CommandController::showStatusTip(bool show, const QString &title, int withSec)
{
    if (!_tipWindow) {
        _tipWindow = new StatusTip(this);
        _tipWindow->setObjectName(QStringLiteral("_tipWindow"));
        _tipWindow->setProgressImage(QPixmap(QStringLiteral(":/images/queue_statusbar_progress.png")));
        // Forget the tip as soon as it is hidden, not only once it is deleted, so the next tip is new.
        StatusTip *tip = _tipWindow;
        connect(tip, &StatusTip::hidden, this, [this, tip] {
            if (_tipWindow == tip)
                _tipWindow.clear();
        });
    }
    // The tip is reused while it exists, and each call restarts its text and delay.
    _tipWindow->showText(title, show);
    _tipWindow->hideAfterDelay(withSec);
}

QFont CommandController::getFont() const
{
    QFont font(QStringLiteral("Heiti SC"));
    font.setPixelSize(16);
    return font;
}

QString CommandController::timeStamp()
{
    return Utils::timeStamp();
}

QString CommandController::intervalSinceNow(const QString &stamp)
{
    // Only the part before the first '.' is parsed, against kStampFormat in the zh_CN locale. A
    // stamp that does not parse gives "0".
    const QString text = stamp.section(u'.', 0, 0);
    const QDateTime then = QLocale(QStringLiteral("zh_CN")).toDateTime(text, kStampFormat);
    if (!then.isValid())
        return QStringLiteral("0");
    // Minutes since the stamp, by the app clock. A stamp in the future gives a negative value.
    const double minutes = double(then.msecsTo(Clock::now())) / 1000.0 / 60.0;
    // "%f" with its six decimals and the point dropped: whole minutes, truncated toward zero.
    QString printed = QString::asprintf("%f", minutes);
    // Removes the point and the six decimals. For example 90.5 minutes prints as "90.500000" and
    // becomes "90". A value of -0.5 becomes "-0".
    printed.chop(7);
    return printed;
}

QUrl CommandController::stringContent_ZH_To_URL(const QString &text)
{
    return QUrl::fromEncoded(StringUtils::escapeUrl(text));
}

void CommandController::checkDateBase()
{
    ShopCar::shared().load();
}

void CommandController::shopCarDate()
{
    // Passes ShopCar the first twelve characters of the current stamp.
    ShopCar::shared().expire(timeStamp().left(12));
}

bool CommandController::putInCart(const CommandModel &item)
{
    // Only a new item returns true. An item already in the cart gives a two-second notice, while
    // "not logged in" and any failure both fall through to the shared failure HUD.
    switch (ShopCar::shared().add(item)) {
    case ShopCar::Added::Added:
        return true;
    case ShopCar::Added::AlreadyThere:
        showAllTextDialog(QStringLiteral("您的购物车已有当前场次!"));
        return false;
    case ShopCar::Added::NotLoggedIn:
    case ShopCar::Added::Failed:
        break;
    }
    showProgressHUD(QStringLiteral("添加到购物车失败，请稍后重试"), 2);
    return false;
}

void CommandController::requestOnComplete(const QVariant &, const QString &, int, QNetworkReply *)
{
    // Ignores the answer and its arguments, and only hides the tracked HUD.
    hideProgressHUD();
}
