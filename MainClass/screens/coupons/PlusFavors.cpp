/*
 * Lets the user type a coupon number and post it, with the account's user id, to the server's
 * recharge action. clickCheckin is reached from the button or from Return, and it builds and
 * starts the post. A completed post goes to takeAnswer, which reads the server's verdict through
 * EvcnCharge, and a failed one goes to chargeFailed. m_charging is set just before the post starts
 * and cleared on either path, so a second tap while a post is out does nothing.
 */
#include "screens/coupons/PlusFavors.h"

#include "core/base/Logging.h"
#include "core/account/AccountModel.h"
#include "core/base/AppConfig.h"
#include "core/base/Values.h"
#include "core/coupons/EvcnCharge.h"
#include "screens/app/AppDelegate.h"
#include "service/FormPostRequest.h"
#include "ui/ViewParts.h"
#include "ui/widgets/Painted.h"
#include "Platform/ui/NavigationController.h"

#include <QDebug>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace {

constexpr int kWidth = 320;
constexpr int kTitleHeight = 69;

} // namespace

PlusFavors::PlusFavors(QWidget *parent) : CommandController(parent)
{
    setObjectName(QStringLiteral("PlusFavors"));
}

void PlusFavors::viewDidLoad()
{
    CommandController::viewDidLoad();
    Painted::fill(this, Qt::white);
    const ViewParts::TitleBar bar =
        ViewParts::titleBar(this, kWidth, kTitleHeight, QStringLiteral("btnBack"), QStringLiteral("充值电子券"), textTittleColor);
    tittleGroundView = bar.ground;
    btnBack = bar.back;
    connect(btnBack, &QPushButton::clicked, this, &PlusFavors::clickBackBtn);
    Painted::fill(tittleGroundView, backGroundColor);

    favorsNum = new QLineEdit(this);
    favorsNum->setObjectName(QStringLiteral("favorsNum"));
    // The field and the button sit 30 and 90 points below the 69-point title bar. Each is 280
    // wide, with 20-point margins on both sides.
    favorsNum->setGeometry(20, kTitleHeight + 30, kWidth - 40, 40);
    favorsNum->setPlaceholderText(QStringLiteral("请输入电子券号码"));
    favorsNum->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #c8c8c8; border-radius: 4px; padding: 0 8px; font-size: 15px; }"));

    confirm = new QPushButton(QStringLiteral("确定"), this);
    confirm->setObjectName(QStringLiteral("confirm"));
    confirm->setGeometry(20, kTitleHeight + 90, kWidth - 40, 40);
    confirm->setFocusPolicy(Qt::NoFocus);
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-size: 16px; border-radius: 5px; }")
                               .arg(blueColor.name()));
    connect(confirm, &QPushButton::clicked, this, &PlusFavors::clickCheckin);
    connect(favorsNum, &QLineEdit::returnPressed, this, &PlusFavors::clickCheckin);
    // The screen may be shown already.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->show();
}

void PlusFavors::mousePressEvent(QMouseEvent *event)
{
    // A touch on the background closes the keyboard.
    if (favorsNum)
        favorsNum->clearFocus();
    CommandController::mousePressEvent(event);
}

void PlusFavors::clickCheckin()
{
    // Taps and Return are ignored while a post is out, so the same number is not sent twice at
    // once.
    if (m_charging)
        return;
    const QString number = favorsNum->text();
    // Only an empty field is refused here. Any other text is posted as typed and left for the
    // server to judge.
    if (number.isEmpty()) {
        showAllTextDialog(QStringLiteral("电子券输入不正确..."));
        return;
    }
    FormPostRequest *post = FormPostRequest::requestWithURL(
        QUrl(AppConfig::instance().baseUrl() + QStringLiteral("EpkBatchForApkAction_evcnRecharge")));
    post->setPostValue(AccountModel::userId(AppDelegate::getAppDelegate()->userModel), QStringLiteral("userId"));
    post->setPostValue(number, QStringLiteral("evcnId"));
    post->setDelegate(this);
    post->setTimeOutSeconds(timeOutSeconds);
    qCDebug(lcCoupons).noquote() << QStringLiteral("formdata = %1").arg(post->url().toString());
    post->bulidFormBody();
    // The completion hands over the response body and the HTTP status. takeAnswer decides success
    // from the status, not from this block having been called.
    post->setCompletionBlock([this, post] { takeAnswer(post->responseData(), post->responseStatusCode()); });
    post->setFailedBlock([this] { chargeFailed(); });
    showProgressHUD(QStringLiteral("请求中..."));
    m_charging = true;
    post->startAsynchronous();
}

void PlusFavors::takeAnswer(const QByteArray &text, int status)
{
    qCDebug(lcCoupons).noquote() << QStringLiteral("=====%1").arg(EvcnCharge::loggedAnswer(text));
    // The flag is cleared first so the next tap works whatever the answer is. A status outside 200
    // to 299, such as 500, takes the same path as a network failure, which also hides the HUD.
    m_charging = false;
    if (status < 200 || status >= 300) {
        chargeFailed();
        return;
    }
    hideProgressHUD();
    const EvcnCharge::Verdict verdict = EvcnCharge::verdictOf(Values::fromJson(text));
    // The verdict decides both what is said and whether the field is emptied. An empty message
    // shows no dialog.
    if (!verdict.message.isEmpty())
        showAllTextDialog(verdict.message);
    if (verdict.clearsNumber)
        favorsNum->clear();
}

void PlusFavors::chargeFailed()
{
    m_charging = false;
    hideProgressHUD();
    showAllTextDialog(QStringLiteral("网络不稳定，请稍后再试。"));
}

void PlusFavors::clickBackBtn()
{
    // Does nothing when the screen is not inside a navigation stack.
    if (NavigationController *nav = navigationController())
        nav->popViewController(true);
}
