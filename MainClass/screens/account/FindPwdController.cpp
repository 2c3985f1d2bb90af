/*
 * Builds the password reset form and sends two requests. The code request is kCheckCode and the
 * reset is kReset. The countdown starts when the code request is sent, and requestFailed finishes
 * it if that request fails. Both answers end in the server's own message.
 */
#include "screens/account/FindPwdController.h"

#include "screens/account/SmsCountdown.h"
#include "core/base/AppConfig.h"
#include "core/base/FormValidateUtil.h"
#include "core/base/Values.h"
#include "Platform/ui/NavigationController.h"
#include "service/RequestMaker.h"
#include "ui/widgets/Painted.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

FindPwdController::FindPwdController(QWidget *parent) : AccountFormController(parent)
{
    setObjectName(QStringLiteral("FindPwdController"));
}

FindPwdController::~FindPwdController() = default;

void FindPwdController::viewDidLoad()
{
    AccountFormController::viewDidLoad();
    loadLayout();
    Painted::fill(tittleGroundView, backGroundColor);
}

void FindPwdController::loadLayout()
{
    const int width = AppConfig::instance().screenSize().width();
    Painted::fill(this, backGroundColor);
    const ViewParts::TitleBar bar = makeTitleBar(QStringLiteral("找回密码"), QStringLiteral("btnBack"));
    tittleGroundView = bar.ground;
    connect(bar.back, &QPushButton::clicked, this, &FindPwdController::clickback);

    // The form area begins at y 70 and is 300 high, enough for the confirm button, whose bottom is
    // at 236 + 44 = 280.
    scView = makeFormArea(QStringLiteral("scView"), 70, 300);
    QWidget *form = scView->widget();
    userPhone = formField(form, QStringLiteral("userPhone"), QStringLiteral("请输入手机号"), QRect(20, 10, width - 40, 44));
    userPhone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    dataCode = formField(form, QStringLiteral("dataCode"), QStringLiteral("请输入验证码"), QRect(20, 64, width - 150, 44));
    btnClick = formButton(form, QStringLiteral("btnClick"), SmsCountdown::kRestingTitle, QRect(width - 120, 64, 100, 44), false);
    connect(btnClick, &QPushButton::clicked, this, &FindPwdController::clickCodeBtn);
    newPwd = formField(form, QStringLiteral("newPwd"), QStringLiteral("请输入8-16位新密码"), QRect(20, 118, width - 40, 44), true);
    newPwd2 = formField(form, QStringLiteral("newPwd2"), QStringLiteral("请再次输入新密码"), QRect(20, 172, width - 40, 44), true);
    auto *confirm = formButton(form, QStringLiteral("btnFindPwd"), QStringLiteral("确定"), QRect(20, 236, width - 40, 44));
    connect(confirm, &QPushButton::clicked, this, &FindPwdController::clickFindPwdBtn);
    countdown = new SmsCountdown(btnClick, false, this);
    scView->show();
}

void FindPwdController::mouseReleaseEvent(QMouseEvent *event)
{
    closeKey();
    AccountFormController::mouseReleaseEvent(event);
}

void FindPwdController::clickback()
{
    if (NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void FindPwdController::clickCodeBtn()
{
    closeKey();
    if (!FormValidateUtil::isMobilePhoneVerify(userPhone->text())) {
        showProgressHUD(QStringLiteral("请输入手机号或者您输入号码有误"), 2);
        return;
    }
    // A pending code request blocks a second one, so one tap cannot start the countdown twice.
    if (isSending(kCheckCode))
        return;
    // The countdown starts before any answer, unlike on the account settings screen, so a failure
    // has to undo it.
    countdown->start();
    sendOnce(RequestMaker::sharedInstance().getLostPwdGetVeriCode(_netWorkState, userPhone->text()), kCheckCode);
    showProgressHUD(QStringLiteral("正在发送验证码..."), 5);
}

void FindPwdController::clickFindPwdBtn()
{
    closeKey();
    QString refusal;
    // The first failing rule gives the message; the phone is checked again because it may have
    // changed since the code was sent.
    if (!FormValidateUtil::isMobilePhoneVerify(userPhone->text()))
        refusal = QStringLiteral("请输入手机号或者您输入号码有误。");
    else if (!FormValidateUtil::isPasswordVerify(newPwd->text()))
        refusal = QStringLiteral("密码为8-16为字母加数字...");
    else if (newPwd->text() != newPwd2->text())
        refusal = QStringLiteral("密码不一致");
    if (!refusal.isEmpty()) {
        showProgressHUD(refusal, 2);
        return;
    }
    // newPwd equals newPwd2 here. The reset shows no wait HUD.
    sendOnce(RequestMaker::sharedInstance().getUserAction_lostPwd(_netWorkState, userPhone->text(), dataCode->text(),
                                                                  newPwd->text()),
             kReset);
}

void FindPwdController::requestUserCallBack(const QVariant &answer, int requestCode)
{
    if (!takeAnswer(answer, requestCode))
        return;
    hideProgressHUD();
    // Both known codes show the answer's msg.
    if (requestCode == kCheckCode || requestCode == kReset)
        showProgressHUD(Values::shownText(answer, QStringLiteral("msg")), 2);
}

void FindPwdController::requestFailed(int requestCode)
{
    // Only the code request's failure resets the countdown; a failed reset leaves it running.
    if (requestCode == kCheckCode)
        countdown->finish();
}

void FindPwdController::upDateBtn()
{
    countdown->upDateBtn();
}

void FindPwdController::okTimeBtn()
{
    countdown->finish();
}
