/*
 * Builds the account settings screen: nickname and phone rows, a "修改密码" button that opens a panel
 * for the SMS code and the new password twice, then the confirm and log-out buttons, all inside
 * one scroll area. The panel's visibility is the state the methods share. changeView toggles it
 * and relayout moves the two buttons under it. clickOk picks a nickname-only save or a password
 * save by it, and the nickname answer reads it too. Requests go out under kCheckCode, kNickname
 * and kPassword, and their answers come back through requestUserCallBack.
 */
#include "screens/account/ChangePwdController.h"

#include "core/account/AccountModel.h"
#include "screens/account/SmsCountdown.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "core/base/AppConfig.h"
#include "core/base/FormValidateUtil.h"
#include "core/base/Values.h"
#include "Platform/ui/NavigationController.h"
#include "service/RequestMaker.h"
#include "ui/widgets/Painted.h"
#include "ui/widgets/WidgetImages.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace {
// Screen y of the form's top; every place() call and relayout subtract it to turn screen positions
// into positions inside the scrolled form.
constexpr int kFormTop = 70;
// Screen y of the "修改密码" button; the panel starts 44 below it, at 318, and is kPanelHeight tall.
constexpr int kPanelTop = 274;
constexpr int kPanelHeight = 150;
}

ChangePwdController::ChangePwdController(QWidget *parent) : AccountFormController(parent)
{
    setObjectName(QStringLiteral("ChangePwdController"));
}

ChangePwdController::~ChangePwdController() = default;

// Compared with the nickname field by both saves, so an unchanged nickname never sends an update
// request.
QString ChangePwdController::currentNickname()
{
    return Values::shownText(AccountModel::user(AppDelegate::getAppDelegate()->userModel), QStringLiteral("userName"));
}

void ChangePwdController::viewDidLoad()
{
    AccountFormController::viewDidLoad();
    loadLayout();
    Painted::fill(tittleGroundView, backGroundColor);
    const QVariant user = AccountModel::user(AppDelegate::getAppDelegate()->userModel);
    const QVariant name = Values::value(user, QStringLiteral("userName"));
    // A null userName leaves the field empty, so its placeholder shows; the phone is always set,
    // read through shownText.
    if (!Values::isNull(name))
        nicknameTextField->setText(Values::shownText(name));
    userPhone->setText(Values::shownText(user, QStringLiteral("phone")));
}

void ChangePwdController::loadLayout()
{
    const QSize screen = AppConfig::instance().screenSize();
    const int width = screen.width();
    Painted::fill(this, backGroundColor);
    const ViewParts::TitleBar bar = makeTitleBar(QStringLiteral("账户管理"), QStringLiteral("btnBack"));
    tittleGroundView = bar.ground;
    connect(bar.back, &QPushButton::clicked, this, &ChangePwdController::clickBackBtn);

    // Everything under the title bar scrolls, so the buttons under the open password panel can
    // be reached on the smaller screen. Places below are the screen's; the form sits kFormTop down.
    scView = makeFormArea(QStringLiteral("scView"), kFormTop, screen.height() - kFormTop);
    QWidget *form = scView->widget();
    // Takes screen coordinates and shifts them up by kFormTop into the form, e.g. the button at
    // screen y 274 lands at form y 204.
    const auto place = [](QWidget *widget, const QRect &onScreen) { widget->setGeometry(onScreen.translated(0, -kFormTop)); };

    // Screen y 74 becomes form y 4; this white strip, 190 high, holds the nickname and phone rows
    // whose captions and fields are placed in its own coordinates.
    managerGroundView = Painted::strip(form, QRect(0, 74 - kFormTop, width, 190), Qt::white, QStringLiteral("managerGroundView"));
    const auto caption = [this](const QString &text, int y) {
        auto *label = new QLabel(text, managerGroundView);
        label->setTextFormat(Qt::PlainText);
        label->setGeometry(20, y, 60, 44);
        label->setStyleSheet(QStringLiteral("font-size: 15px; color: %1;").arg(textTittleColor.name()));
    };
    caption(QStringLiteral("昵称"), 25);
    caption(QStringLiteral("手机号"), 120);
    nicknameTextField = formField(managerGroundView, QStringLiteral("nicknameTextField"), QStringLiteral("请输入昵称"),
                                  QRect(80, 25, width - 100, 44));
    userPhone = formField(managerGroundView, QStringLiteral("userPhone"), QStringLiteral("请输入手机号"),
                          QRect(80, 120, width - 100, 44));
    Painted::strip(managerGroundView, QRect(20, 95, 280, 1), QColor(QStringLiteral("#bfbfbf")), QStringLiteral("separator"));

    changePassWordBtn = new QPushButton(QStringLiteral("修改密码"), form);
    changePassWordBtn->setObjectName(QStringLiteral("changePassWordBtn"));
    place(changePassWordBtn, QRect(0, kPanelTop, width, 44));
    changePassWordBtn->setFocusPolicy(Qt::NoFocus);
    // Right-to-left puts the arrow icon after the caption, at the button's right edge.
    changePassWordBtn->setLayoutDirection(Qt::RightToLeft);
    changePassWordBtn->setIcon(QIcon(WidgetImages::imageNamed(QStringLiteral("down.png"))));
    changePassWordBtn->setIconSize(QSize(16, 16));
    changePassWordBtn->setStyleSheet(QStringLiteral("QPushButton { background: white; border: none; font-size: 15px; "
                                                    "color: %1; text-align: left; padding: 0 20px; }")
                                         .arg(textTittleColor.name()));
    connect(changePassWordBtn, &QPushButton::clicked, this, &ChangePwdController::changPasswordClick);

    changePasswordView = new QWidget(form);
    changePasswordView->setObjectName(QStringLiteral("changePasswordView"));
    Painted::fill(changePasswordView, Qt::white);
    place(changePasswordView, QRect(0, kPanelTop + 44, width, kPanelHeight));
    checkCodeTextField = formField(changePasswordView, QStringLiteral("checkCodeTextField"), QStringLiteral("请输入验证码"),
                                   QRect(20, 4, width - 150, 40));
    getCheckCodeButton = formButton(changePasswordView, QStringLiteral("getCheckCodeButton"), SmsCountdown::kRestingTitle,
                                    QRect(width - 120, 4, 100, 40), false);
    connect(getCheckCodeButton, &QPushButton::clicked, this, &ChangePwdController::getCheckCodeClick);
    userOldPwd = formField(changePasswordView, QStringLiteral("userOldPwd"), QStringLiteral("请输入新密码"),
                           QRect(20, 52, width - 40, 40), true);
    userNewPwd = formField(changePasswordView, QStringLiteral("userNewPwd"), QStringLiteral("请再次输入新密码"),
                           QRect(20, 100, width - 40, 40), true);
    // The countdown drives getCheckCodeButton's title; it is started only once the server accepts
    // the code request, in requestUserCallBack.
    countdown = new SmsCountdown(getCheckCodeButton, false, this);

    // Both buttons are made at y 0; relayout gives them their real places.
    userBtn = formButton(form, QStringLiteral("userBtn"), QStringLiteral("确定"), QRect(20, 0, width - 40, 40));
    connect(userBtn, &QPushButton::clicked, this, &ChangePwdController::clickOk);
    logoutBTn = formButton(form, QStringLiteral("logoutBTn"), QStringLiteral("退出登录"), QRect(20, 0, width - 40, 40), false);
    connect(logoutBTn, &QPushButton::clicked, this, &ChangePwdController::clickLoginBtn);

    // The panel must be hidden before relayout, which reads its visibility to lay out the closed
    // form.
    changePasswordView->hide();
    relayout();
    scView->show();
}

void ChangePwdController::relayout()
{
    const QSize screen = AppConfig::instance().screenSize();
    const bool open = !changePasswordView->isHidden();
    // Closed: 274 + 44 + 0 + 10 = 328, so the confirm button sits at form y 258. Open: 274 + 44 +
    // 150 + 10 = 478, form y 408.
    const int buttonsTop = kPanelTop + 44 + (open ? kPanelHeight : 0) + 10;
    userBtn->move(20, buttonsTop - kFormTop);
    // On the smaller screen the log-out stands at y 400 while the panel is closed.
    if (!open && screen.height() != 568)
        logoutBTn->move(20, 400 - kFormTop);
    else
        logoutBTn->move(20, buttonsTop + 48 - kFormTop);
    QWidget *form = scView->widget();
    // The form is never shorter than the viewport and reaches 20 past the log-out's bottom; open,
    // a 40-high button at 456 gives 456 + 40 + 20 = 516, so the area scrolls only when that
    // exceeds its height.
    form->resize(form->width(), qMax(scView->height(), logoutBTn->geometry().bottom() + 1 + 20));
}

void ChangePwdController::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap anywhere on the screen's own area first drops the keyboard, then goes on to the base
    // class.
    closeKey();
    AccountFormController::mouseReleaseEvent(event);
}

void ChangePwdController::changPasswordClick()
{
    changeView();
}

void ChangePwdController::changeView()
{
    closeKey();
    // The panel was hidden, so it now shows, and the arrow turns to up.png; the buttons are moved
    // after every toggle.
    const bool show = changePasswordView->isHidden();
    changePasswordView->setVisible(show);
    changePassWordBtn->setIcon(QIcon(WidgetImages::imageNamed(show ? QStringLiteral("up.png") : QStringLiteral("down.png"))));
    relayout();
}

void ChangePwdController::getCheckCodeClick()
{
    userPhone->clearFocus();
    // The phone is checked before anything is sent; a bad one only shows the hint.
    if (!FormValidateUtil::isMobilePhoneVerify(userPhone->text())) {
        showProgressHUD(QStringLiteral("请输入手机号或者您输入号码有误"), 2);
        return;
    }
    // A server error is no "not the account's phone": it says the network text.
    if (sendOnceFailingOnServerError(RequestMaker::sharedInstance().getLostPwdGetVeriCode(_netWorkState, userPhone->text()),
                                     kCheckCode))
        showProgressHUD(QStringLiteral("正在发送验证码..."), 5);
}

void ChangePwdController::clickOk()
{
    // Closed panel: only the nickname is saved. Open panel: the full password form is checked and
    // sent.
    if (changePasswordView->isHidden())
        saveNicknameOnly();
    else
        savePassword();
}

void ChangePwdController::saveNicknameOnly()
{
    const QString nickname = nicknameTextField->text();
    // An unchanged nickname sends nothing and just goes back; this test comes before the empty
    // check, so an empty field over an empty stored name also goes back.
    if (nickname == currentNickname()) {
        if (NavigationController *nav = navigationController())
            nav->popViewController(true);
        return;
    }
    if (nickname.isEmpty()) {
        showProgressHUD(QStringLiteral("昵称不能为空"), 2);
        return;
    }
    // Lengths 1 to 10 pass here; 11 or more is refused.
    if (nickname.length() >= 11) {
        showProgressHUD(QStringLiteral("请输入1-10位昵称"), 2);
        return;
    }
    const QString userId = AccountModel::userId(AppDelegate::getAppDelegate()->userModel);
    // The wait HUD is shown only when sendOnce reports the request went out.
    if (sendOnce(RequestMaker::sharedInstance().updateUserName(_netWorkState, userId, nickname), kNickname))
        showProgressHUD(QStringLiteral("请稍候"), 8);
}

void ChangePwdController::savePassword()
{
    const QString nickname = nicknameTextField->text();
    const QString phone = userPhone->text();
    const QString code = checkCodeTextField->text();
    const QString password = userOldPwd->text();
    const QString again = userNewPwd->text();
    QString refusal;
    // The first rule that fails gives the one message shown; on this path a nickname of up to 11
    // characters passes.
    if (nickname.isEmpty())
        refusal = QStringLiteral("昵称不能为空");
    else if (nickname.length() >= 12)
        refusal = QStringLiteral("昵称长度不能超过11位");
    else if (phone.isEmpty())
        refusal = QStringLiteral("请输入手机号码");
    else if (!FormValidateUtil::isMobilePhoneVerify(phone))
        refusal = QStringLiteral("请输入正确的手机号码");
    else if (code.length() != 4)
        refusal = QStringLiteral("请输入4位有效验证码");
    else if (password.isEmpty())
        refusal = QStringLiteral("请输入新密码");
    else if (again.isEmpty())
        refusal = QStringLiteral("请重新输入新密码");
    else if (password != again)
        refusal = QStringLiteral("密码不一致");
    else if (!FormValidateUtil::isPasswordVerify(password))
        // The rule of registration and login holds here too.
        refusal = QStringLiteral("密码为8-16为字母加数字...");
    if (!refusal.isEmpty()) {
        showProgressHUD(refusal, 2);
        return;
    }
    // Checked before the nickname request, so a second tap while the password request is pending
    // sends neither request again.
    if (isSending(kPassword))
        return;
    // A changed nickname is sent alongside the password, so both requests can be pending at once.
    if (nickname != currentNickname()) {
        const QString userId = AccountModel::userId(AppDelegate::getAppDelegate()->userModel);
        sendOnce(RequestMaker::sharedInstance().updateUserName(_netWorkState, userId, nickname), kNickname);
    }
    // `again` equals `password` here, since the checks above refused any mismatch.
    sendOnce(RequestMaker::sharedInstance().getUserAction_lostPwd(_netWorkState, phone, code, again), kPassword);
    showProgressHUD(QStringLiteral("请稍候"), 8);
}

void ChangePwdController::requestUserCallBack(const QVariant &answer, int requestCode)
{
    // Answers that takeAnswer refuses end here, HUD and all.
    if (!takeAnswer(answer, requestCode))
        return;
    hideProgressHUD();
    const QString msg = Values::shownText(answer, QStringLiteral("msg"));
    switch (requestCode) {
    case kCheckCode:
        // An errCode of -1 means the phone is not this account's; the countdown then does not
        // start.
        if (AccountModel::errCodeIs(answer, -1)) {
            showProgressHUD(QStringLiteral("该手机号和帐号不对应"), 2);
            return;
        }
        countdown->start();
        showProgressHUD(msg, 2);
        break;
    case kNickname:
        // For any outcome but Success, the server's message is shown only when the answer itself
        // does not report success.
        if (AccountModel::takeLoginAnswer(AccountModel::LoginAnswer::NicknameChange, answer) != AccountModel::Outcome::Success) {
            if (!AccountModel::isSuccess(answer))
                showProgressHUD(msg, 2);
            return;
        }
        // With the panel closed, only the nickname was pending, so the screen goes back and the
        // message is shown over the screen below. With it open, the user stays for the password
        // answer.
        if (NavigationController *nav = navigationController(); nav && changePasswordView->isHidden()) {
            // Said on the user centre, where the user goes back to.
            nav->popViewController(true);
            showMessageOver(nav, QStringLiteral("修改昵称成功"), 2);
        } else {
            showProgressHUD(QStringLiteral("修改昵称成功"), 2);
        }
        break;
    case kPassword:
        // Only the exact text "成功" counts. Its message is put over the navigation because the
        // log-out replaces this screen.
        if (NavigationController *nav = navigationController(); nav && msg == QStringLiteral("成功")) {
            logOutAccount();
            showMessageOver(nav, msg, 2);
            break;
        }
        showProgressHUD(msg, 2);
        // Without a navigation controller, the HUD is shown first and the log-out follows.
        if (msg == QStringLiteral("成功"))
            logOutAccount();
        break;
    default:
        break;
    }
}

void ChangePwdController::clickLoginBtn()
{
    logOutAccount();
}

void ChangePwdController::logOutAccount()
{
    // The countdown is finished before the account is logged out and the login screen takes this
    // one's place.
    countdown->finish();
    AccountModel::logOutFromSettings();
    ScreenRegistry::shared().showLoginAfterLogOut(this);
}

void ChangePwdController::clickBackBtn()
{
    if (NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void ChangePwdController::upDateBtn()
{
    // Forwards one countdown step to the SmsCountdown that owns the button.
    countdown->upDateBtn();
}

void ChangePwdController::okTimeBtn()
{
    countdown->finish();
}
