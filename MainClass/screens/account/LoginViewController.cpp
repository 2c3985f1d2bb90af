/*
 * Builds the login screen in code: phone and password fields, a forgotten-password link, the login
 * and register buttons, and Weibo and QQ tiles. Each login path sends its own request, under
 * kPhoneLogin, kQQLogin or kSinaLogin. For QQ, the authorisation must finish first, in
 * qqLoginDidComplete; for Weibo, getUserInfo's callback must run first. requestUserCallBack routes
 * each answer to the phone or the social handler, and AccountModel::takeLoginAnswer decides the
 * outcome. The social id is shared through AppDelegate's openLoginID, which a bind screen later
 * receives.
 */
#include "screens/account/LoginViewController.h"

#include "core/base/Logging.h"
#include "core/base/NotificationNames.h"
#include "core/account/AccountModel.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "core/base/AppConfig.h"
#include "core/base/Utils.h"
#include "core/base/Values.h"
#include "Platform/ui/AlertView.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/core/ShareService.h"
#include "service/RequestMaker.h"
#include "ui/widgets/Painted.h"

#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>

namespace {

constexpr int kTitleBarHeight = 64;
constexpr int kFormTop = 70;  // under the base screen's hairline
constexpr int kFormHeight = 440;

// The permissions asked of QQ on each authorisation.
const QStringList kPermissions{
    QStringLiteral("get_user_info"), QStringLiteral("get_simple_userinfo"), QStringLiteral("add_album"),
    QStringLiteral("add_one_blog"),  QStringLiteral("add_share"),           QStringLiteral("add_topic"),
    QStringLiteral("check_page_fans"), QStringLiteral("get_info"),          QStringLiteral("get_other_info"),
    QStringLiteral("list_album"),    QStringLiteral("upload_pic"),          QStringLiteral("get_vip_info"),
    QStringLiteral("get_vip_rich_info")};

// A round badge with a short word, for the social login buttons.
QPixmap badge(const QColor &color, const QString &word, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(0, 0, size, size);
    QFont font;
    // The word is 3/8 of the badge: a 52-pixel badge gets a 19-pixel font.
    font.setPixelSize(size * 3 / 8);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, word);
    return pixmap;
}

// A login answer the screen can read at all: a JSON object.
bool isReadable(const QVariant &answer)
{
    // Used to tell an unreadable answer, answered with the retry text, from a refusal that carries
    // its own message.
    return Values::isMap(answer);
}

} // namespace

const QStringList LoginViewController::kQQPermissions = kPermissions;

LoginViewController::LoginViewController(QWidget *parent) : CommandController(parent)
{
    setObjectName(QStringLiteral("LoginViewController"));
}

LoginViewController::~LoginViewController() = default;

void LoginViewController::viewDidLoad()
{
    CommandController::viewDidLoad();
    loadLayout();

    // The filter sees presses on the bare form, outside any child widget, and drops the keyboard
    // for them.
    scView->widget()->installEventFilter(this);

    QPalette forgot = btnWangJiMiMa->palette();
    forgot.setColor(QPalette::ButtonText, Utils::colorWithHexString(QStringLiteral("#0091a8")));
    btnWangJiMiMa->setPalette(forgot);
    Painted::fill(backGroundView, Utils::colorWithHexString(QStringLiteral("#ececec")));

    // The QQ tile is shown only when QQ is installed; the icon is its child and goes with it.
    const bool qqInstalled = QQLogin::shared().isQQInstalled();
    qqButton->setVisible(qqInstalled);
    qqIcon->setVisible(qqInstalled);
    // A login kept from before that could not be used (its password unreadable at start) is
    // offered again by its phone number.
    tfUserText->setText(AccountModel::storedUserName());
}

void LoginViewController::loadLayout()
{
    const int width = AppConfig::instance().screenSize().width();
    const int height = AppConfig::instance().screenSize().height();
    const QString blue = blueColor.name();

    // Lowered so the title, the back button and the scroll area paint over it.
    backGroundView = Painted::strip(this, QRect(0, 0, width, height), backGroundColor, QStringLiteral("backGroundView"));
    backGroundView->lower();

    auto *title = new QLabel(QStringLiteral("登录"), this);
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(QStringLiteral("tittleLabel"));
    title->setGeometry(60, 20, width - 120, 44);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 18px; color: %1;").arg(textTittleColor.name()));

    btnBack = new QPushButton(QStringLiteral("返回"), this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnBack->setGeometry(6, 24, 60, 36);
    btnBack->setFlat(true);
    btnBack->setFocusPolicy(Qt::NoFocus);
    btnBack->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 15px; }").arg(blue));
    connect(btnBack, &QPushButton::clicked, this, &LoginViewController::backBtnClick);

    scView = new QScrollArea(this);
    scView->setObjectName(QStringLiteral("scView"));
    scView->setGeometry(0, kFormTop, width, height - kFormTop);
    scView->setFrameShape(QFrame::NoFrame);
    scView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scView->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // The form is a fixed 440 high; the scroll area under the 70-pixel top scrolls only when the
    // screen leaves less room than that.
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("form"));
    form->resize(width, kFormHeight);
    scView->setWidget(form);

    const QString fieldStyle = QStringLiteral(
        "QLineEdit { background: white; border: 1px solid #dbdbdb; border-radius: 4px; padding: 0 10px; font-size: 15px; }");
    tfUserText = new QLineEdit(form);
    tfUserText->setObjectName(QStringLiteral("tfUserText"));
    tfUserText->setPlaceholderText(QStringLiteral("请输入手机号"));
    tfUserText->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    tfUserText->setGeometry(20, 20, width - 40, 44);
    tfUserText->setStyleSheet(fieldStyle);

    tfUserPass = new QLineEdit(form);
    tfUserPass->setObjectName(QStringLiteral("tfUserPass"));
    tfUserPass->setPlaceholderText(QStringLiteral("请输入8-16位密码"));
    tfUserPass->setEchoMode(QLineEdit::Password);
    tfUserPass->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    tfUserPass->setGeometry(20, 74, width - 40, 44);
    tfUserPass->setStyleSheet(fieldStyle);

    for (QLineEdit *field : {tfUserText, tfUserPass})
        connect(field, &QLineEdit::returnPressed, this, [this, field] { textFieldShouldReturn(field); });

    btnWangJiMiMa = new QPushButton(QStringLiteral("忘记密码？"), form);
    btnWangJiMiMa->setObjectName(QStringLiteral("btnWangJiMiMa"));
    btnWangJiMiMa->setGeometry(width - 120, 124, 100, 28);
    btnWangJiMiMa->setFlat(true);
    btnWangJiMiMa->setStyleSheet(QStringLiteral("QPushButton { font-size: 14px; text-align: right; }"));
    connect(btnWangJiMiMa, &QPushButton::clicked, this, &LoginViewController::clickFindPwd);

    btnLogin = new QPushButton(QStringLiteral("登录"), form);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnLogin->setGeometry(20, 164, width - 40, 44);
    btnLogin->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px; font-size: 17px; }").arg(blue));
    connect(btnLogin, &QPushButton::clicked, this, &LoginViewController::clickLoginBtn);

    btnReg = new QPushButton(QStringLiteral("注册新用户"), form);
    btnReg->setObjectName(QStringLiteral("btnReg"));
    btnReg->setGeometry(20, 218, width - 40, 44);
    btnReg->setStyleSheet(
        QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1; border-radius: 4px; font-size: 17px; }")
            .arg(blue));
    connect(btnReg, &QPushButton::clicked, this, &LoginViewController::clickRegBtn);

    auto *others = new QLabel(QStringLiteral("—————  使用合作帐号登录  —————"), form);
    others->setTextFormat(Qt::PlainText);
    others->setObjectName(QStringLiteral("otherLoginLabel"));
    others->setGeometry(20, 290, width - 40, 20);
    others->setAlignment(Qt::AlignCenter);
    others->setStyleSheet(QStringLiteral("font-size: 12px; color: #8a8a8a;"));

    // Each social login is a tile: a round badge with the button's caption under it.
    const QString tileStyle = QStringLiteral(
        "QPushButton { background: transparent; border: none; color: %1; font-size: 13px; padding-top: 58px; }")
                                  .arg(textTittleColor.name());
    const int tileWidth = 90;
    const int tileTop = 326;

    btnSinaLogin = new QPushButton(QStringLiteral("微博登录"), form);
    btnSinaLogin->setObjectName(QStringLiteral("btnSinaLogin"));
    // The two tiles sit 20 either side of the centre: on a 320-wide screen, Weibo covers x 50 to
    // 140 and QQ x 180 to 270.
    btnSinaLogin->setGeometry(width / 2 - tileWidth - 20, tileTop, tileWidth, 84);
    btnSinaLogin->setStyleSheet(tileStyle);
    connect(btnSinaLogin, &QPushButton::clicked, this, &LoginViewController::clickSinaLoginBtn);
    auto *sinaIcon = new QLabel(btnSinaLogin);
    sinaIcon->setTextFormat(Qt::PlainText);
    sinaIcon->setObjectName(QStringLiteral("sinaIcon"));
    sinaIcon->setPixmap(badge(QColor(0xe6, 0x16, 0x2d), QStringLiteral("微博"), 52));
    // (90 − 52) / 2 = 19 centres the badge in the tile.
    sinaIcon->setGeometry((tileWidth - 52) / 2, 4, 52, 52);
    // Transparent to the mouse, so a tap on the badge reaches the button under it.
    sinaIcon->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The QQ tile; hidden as a whole when the phone has no QQ.
    qqButton = new QPushButton(form);
    qqButton->setObjectName(QStringLiteral("qqButton"));
    qqButton->setGeometry(width / 2 + 20, tileTop, tileWidth, 84);
    qqButton->setStyleSheet(tileStyle);
    connect(qqButton, &QPushButton::clicked, this, &LoginViewController::clickQQLoginBtn);
    qqIcon = new QLabel(qqButton);
    qqIcon->setTextFormat(Qt::PlainText);
    qqIcon->setObjectName(QStringLiteral("qqIcon"));
    qqIcon->setPixmap(badge(QColor(0x12, 0xb7, 0xf5), QStringLiteral("QQ"), 52));
    qqIcon->setGeometry((tileWidth - 52) / 2, 4, 52, 52);
    qqIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The QQ tile has no text of its own; its caption is a flat button wired to the same slot, so
    // a tap on either starts the QQ login.
    btnQQLogin = new QPushButton(QStringLiteral("QQ登录"), qqButton);
    btnQQLogin->setObjectName(QStringLiteral("btnQQLogin"));
    btnQQLogin->setGeometry(0, 58, tileWidth, 26);
    btnQQLogin->setFlat(true);
    btnQQLogin->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0px; color: %1; font-size: 13px; }").arg(textTittleColor.name()));
    connect(btnQQLogin, &QPushButton::clicked, this, &LoginViewController::clickQQLoginBtn);

    // Touch buttons, as on the phone: no keyboard focus frame.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setFocusPolicy(Qt::NoFocus);

    // Made after the screen may already be on show: show them explicitly.
    for (QWidget *w : {static_cast<QWidget *>(backGroundView.data()), static_cast<QWidget *>(title),
                       static_cast<QWidget *>(btnBack), static_cast<QWidget *>(scView)})
        w->show();
    line->raise();
}

bool LoginViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Only presses sent to the form itself count; presses on the fields go to the fields and do
    // not pass here.
    if (scView && watched == scView->widget() && event->type() == QEvent::MouseButtonPress)
        closeKey();
    return CommandController::eventFilter(watched, event);
}

void LoginViewController::closeKey()
{
    // Focus is cleared only when the focused widget lies inside this screen.
    if (QWidget *focused = focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
}

bool LoginViewController::textFieldShouldReturn(QLineEdit *textField)
{
    if (textField)
        textField->clearFocus();
    return true;
}

void LoginViewController::clickLoginBtn()
{
    closeKey();
    const QString phone = tfUserText->text();
    const QString password = tfUserPass->text();
    QString refusal;
    // The first failing rule gives the dialog: e.g. a 10-digit phone gets the 11-digit message
    // before the password is looked at; passwords of 8 to 16 characters pass.
    if (phone.isEmpty())
        refusal = QStringLiteral("请输入手机号");
    else if (phone.length() != 11)
        refusal = QStringLiteral("请输入11位手机号码");
    else if (password.isEmpty())
        refusal = QStringLiteral("请输入密码");
    else if (password.length() < 8 || password.length() > 16)
        refusal = QStringLiteral("请输入8-16位密码");
    if (!refusal.isEmpty()) {
        showAllTextDialog(refusal);
        return;
    }
    getDataFromNetWork(RequestMaker::sharedInstance().getUserAction_login(_netWorkState, phone, password), this, kPhoneLogin);
    showProgressHUD(QStringLiteral("请稍候"));
}

void LoginViewController::clickQQLoginBtn()
{
    if (!_isNetWork) {
        showAllTextDialog(kRetryText);
        return;
    }
    // A new login object each time; an outcome for the one it replaces is dropped with it.
    delete qqLogin.data();
    qqLogin = new QQLoginSession(QQLogin::shared().appId(), this, this);
    qqLogin->authorize(kQQPermissions, false);
    // Marked true once authorisation starts; qqLoginDidNotComplete sets it back to false.
    AppDelegate::getAppDelegate()->isQQLogin = true;
}

void LoginViewController::qqLoginDidComplete()
{
    // The session may be gone; an empty token is stored as kNoAccessToken, shown, and no request
    // is sent.
    const QString token = qqLogin ? qqLogin->accessToken() : QString();
    if (token.isEmpty()) {
        accessToken = kNoAccessToken;
        showProgressHUD(accessToken, 2);
        return;
    }
    accessToken = token;
    // Stored so that a BindNeeded answer can hand the token to the bind screen.
    AppDelegate::getAppDelegate()->openLoginID = token;
    showProgressHUD(QStringLiteral("授权成功, 正在登录..."), 2);
    getDataFromNetWork(RequestMaker::sharedInstance().getUserAction_loginByQQ(_netWorkState, token), this, kQQLogin);
}

void LoginViewController::qqLoginDidNotComplete(bool)
{
    (new AlertView(QStringLiteral("结果"), QStringLiteral("登录失败"), QStringLiteral("好的"), {}, this))->show();
    AppDelegate::getAppDelegate()->isQQLogin = false;
}

void LoginViewController::qqLoginDidNotNetWork()
{
    // A network failure during QQ authorisation ends like any failed authorisation: an alert and
    // the flag cleared.
    qqLoginDidNotComplete(false);
}

void LoginViewController::clickSinaLoginBtn()
{
    if (!_isNetWork) {
        showAllTextDialog(kRetryText);
        return;
    }
    ShareService::shared().getUserInfo(ShareService::SinaWeibo, this, [this](bool success, const ShareService::SocialUser &user) {
        // A failed lookup or an empty uid ends silently, with no message.
        if (!success || user.uid.isEmpty())
            return;
        sinaUID = user.uid;
        AppDelegate::getAppDelegate()->openLoginID = sinaUID;
        getDataFromNetWork(RequestMaker::sharedInstance().getUserAction_loginBySina(_netWorkState, sinaUID), this, kSinaLogin);
    });
}

void LoginViewController::clickRegBtn()
{
    if (!_isNetWork) {
        showStatusTip(true, QStringLiteral("网络不给力，请稍候重试..."), 2);
        return;
    }
    ScreenRegistry::push(this, ScreenRegistry::shared().regScreen);
}

void LoginViewController::clickFindPwd()
{
    const auto &make = ScreenRegistry::shared().findPwdScreen;
    // Both the factory and a navigation controller are required; lacking either, the tap does
    // nothing.
    if (!make || !navigationController())
        return;
    findPwd = make();
    if (findPwd)
        navigationController()->pushViewController(findPwd, true);
}

void LoginViewController::backBtnClick()
{
    if (NavigationController *nav = navigationController())
        nav->popToRootViewController(true);
}

void LoginViewController::requestUserCallBack(const QVariant &answer, int requestCode)
{
    // The HUD is hidden for every answer before any new message is shown.
    hideProgressHUD();
    switch (requestCode) {
    case kPhoneLogin:
        takePhoneLoginAnswer(answer);
        break;
    case kQQLogin:
    case kSinaLogin:
        takeSocialLoginAnswer(answer, requestCode);
        break;
    default:
        postUpDateMyView();
        break;
    }
}

void LoginViewController::takePhoneLoginAnswer(const QVariant &answer)
{
    const QString msg = Values::shownText(answer, QStringLiteral("msg"));
    // The typed phone and password go to the model along with the answer.
    const auto outcome = AccountModel::takeLoginAnswer(AccountModel::LoginAnswer::PhoneLogin, answer, tfUserText->text(),
                                                       tfUserPass->text());
    if (outcome == AccountModel::Outcome::Success) {
        afterPhoneLogin(msg);
    } else if (!isReadable(answer) || AccountModel::isSuccess(answer)) {
        // An answer that is no JSON object carries no message of its own; nor does one that says
        // yes without a user to log in (its message would call a failed login a success).
        showAllTextDialog(kRetryText);
    } else {
        showProgressHUD(msg, 2);
    }
    // Posted after every phone-login answer, whatever its outcome.
    postUpDateMyView();
}

void LoginViewController::afterPhoneLogin(const QString &msg)
{
    NavigationController *nav = navigationController();
    if (!nav) {
        showProgressHUD(msg, 2);
        return;
    }
    // When the factory returns null, nothing is pushed, but the message is still shown.
    if (const auto &make = ScreenRegistry::shared().userCentre) {
        if (ViewController *centre = make()) {
            setHidesBottomBarWhenPushed(true);
            nav->pushViewController(centre, true);
        }
    } else {
        // Without a user centre to show, back to the screen that opened the login.
        const QList<ViewController *> stack = nav->viewControllers();
        // Only a screen below this one is popped to; at index 0, or when absent from the stack,
        // the screen stays.
        const auto at = stack.indexOf(this);
        if (at > 0)
            nav->popToViewController(stack.at(at - 1), true);
    }
    // Over the screen that comes, as the QQ login's message is.
    showMessageOver(nav, msg, 2);
}

void LoginViewController::takeSocialLoginAnswer(const QVariant &answer, int requestCode)
{
    const bool qq = requestCode == kQQLogin;
    const auto kind = qq ? AccountModel::LoginAnswer::QQLogin : AccountModel::LoginAnswer::SinaLogin;
    const QString msg = Values::shownText(answer, QStringLiteral("msg"));
    AppDelegate *app = AppDelegate::getAppDelegate();

    switch (AccountModel::takeLoginAnswer(kind, answer)) {
    case AccountModel::Outcome::Success:
        if (NavigationController *nav = navigationController()) {
            // On Success, the app goes back to the root screen. Only QQ shows the message, over
            // the screen it returns to. With no navigation controller, QQ shows it as a HUD.
            nav->popToRootViewController(true);
            // The QQ login's message stays over the first screen it goes back to.
            if (qq)
                showMessageOver(nav, msg, 2);
        } else if (qq) {
            showProgressHUD(msg, 2);
        }
        qCDebug(lcAccount).noquote() << "dict =" << AccountModel::loggable(answer);
        postUpDateMyView();
        break;
    case AccountModel::Outcome::BindNeeded:
        if (qq)
            showProgressHUD(msg, 2);
        if (const auto &make = ScreenRegistry::shared().bindScreen) {
            NavigationController *nav = navigationController();
            // The bind screen is made and pushed only with a navigation controller; it gets the
            // stored social id and AppDelegate's isSinaBind.
            if (ViewController *bind = nav ? make(app->openLoginID, app->isSinaBind) : nullptr)
                nav->pushViewController(bind, true);
        }
        break;
    case AccountModel::Outcome::Refused:
        qCDebug(lcAccount).noquote() << "dict =" << AccountModel::loggable(answer);
        // A readable refusal shows nothing here; only an unreadable answer gets the retry text.
        if (!isReadable(answer))
            showAllTextDialog(kRetryText);
        postUpDateMyView();
        break;
    }
}

void LoginViewController::requestOnComplete(const QVariant &result, const QString &text, int requestCode, QNetworkReply *request)
{
    // After the base class's handling, this path always ends in the retry dialog.
    CommandController::requestOnComplete(result, text, requestCode, request);
    showAllTextDialog(kRetryText);
}

void LoginViewController::postUpDateMyView()
{
    // The notification tells listeners to refresh their view of the login state.
    NotificationCenter::defaultCenter().postNotification(NotificationNames::kUpDateMyView);
}
