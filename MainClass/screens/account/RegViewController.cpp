/*
 * Builds and drives the registration form. viewDidLoad lays out the fields and takes the current
 * city and the city list from the shared AppDelegate state, and the "localCity" notification keeps
 * the city button in step afterwards. The code button asks the server for an SMS code and starts
 * the SmsCountdown lock. The register button checks the whole form locally before it sends a
 * single request. Answers come back through requestUserCallBack, keyed by kCheckCode or kRegister;
 * a successful registration logs the account in and goes back to the root screen two seconds
 * later.
 */
#include "screens/account/RegViewController.h"

#include "core/account/AccountModel.h"
#include "screens/account/CodeScanning.h"
#include "screens/account/SmsCountdown.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "core/base/AppConfig.h"
#include "core/base/FormValidateUtil.h"
#include "core/base/Values.h"
#include "Platform/ui/CodeReader.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/core/NotificationCenter.h"
#include "service/RequestMaker.h"
#include "ui/widgets/Painted.h"

#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

RegViewController::RegViewController(QWidget *parent) : AccountFormController(parent)
{
    setObjectName(QStringLiteral("RegViewController"));
    // The observer lives as long as the screen does. localCity checks that the button exists,
    // because the notification can arrive before viewDidLoad has built it.
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("localCity"), [this](const Notification &) { localCity(); });
}

RegViewController::~RegViewController() = default;

void RegViewController::viewDidLoad()
{
    AccountFormController::viewDidLoad();
    loadLayout();
    AppDelegate *app = AppDelegate::getAppDelegate();
    // The city field is read once, at load. Later changes reach only the button, through
    // localCity.
    city = app->currCity;
    localCityButton->setText(city);
    cityArray = app->arrayWithCity;
    // This must run after loadLayout, which is what sets tittleGroundView.
    Painted::fill(tittleGroundView, backGroundColor);
}

void RegViewController::loadLayout()
{
    const QSize screen = AppConfig::instance().screenSize();
    const int width = screen.width();
    Painted::fill(this, backGroundColor);
    const ViewParts::TitleBar bar = makeTitleBar(QStringLiteral("注册"), QStringLiteral("btnBack"));
    tittleGroundView = bar.ground;
    btnBack = bar.back;
    connect(btnBack, &QPushButton::clicked, this, &RegViewController::clickBackBtn);

    // The form scrolls a little further than the screen, so the keyboard never hides a field.
    scView = makeFormArea(QStringLiteral("scView"), kFormTop, screen.height() + 50);
    QWidget *form = scView->widget();
    // The rows stack 54 pixels apart (44 high with a 10-pixel gap), at 10, 64, 118, 172, 226 and
    // 280. The register button sits lower, at 344.
    userPhone = formField(form, QStringLiteral("userPhone"), QStringLiteral("请输入手机号"), QRect(20, 10, width - 40, 44));
    userPhone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // The field is width - 150 wide, so it ends at width - 130. That leaves a 10-pixel gap before
    // the 100-wide button at width - 120.
    userVeriCode = formField(form, QStringLiteral("userVeriCode"), QStringLiteral("请输入验证码"), QRect(20, 64, width - 150, 44));
    btnYanZhengMa = formButton(form, QStringLiteral("btnYanZhengMa"), SmsCountdown::kRestingTitle, QRect(width - 120, 64, 100, 44),
                               false);
    connect(btnYanZhengMa, &QPushButton::clicked, this, &RegViewController::clickVeriCodeBtn);
    userPass = formField(form, QStringLiteral("userPass"), QStringLiteral("请输入8-16位密码"), QRect(20, 118, width - 40, 44), true);
    userPassRE = formField(form, QStringLiteral("userPassRE"), QStringLiteral("请再次输入密码"), QRect(20, 172, width - 40, 44), true);

    auto *cityCaption = new QLabel(QStringLiteral("所在城市"), form);
    cityCaption->setTextFormat(Qt::PlainText);
    cityCaption->setGeometry(20, 226, 90, 44);
    cityCaption->setStyleSheet(QStringLiteral("font-size: 15px; color: %1;").arg(textTittleColor.name()));
    // The button starts with no text; viewDidLoad fills in the city name after loadLayout returns.
    localCityButton = formButton(form, QStringLiteral("localCityButton"), QString(), QRect(110, 226, width - 130, 44), false);
    connect(localCityButton, &QPushButton::clicked, this, &RegViewController::selectCityClick);

    // Registration sends no smart card: the field a scanned card goes into is not shown, so that
    // no card typed there is lost without a word. The scan stays, for the web addresses and Wi-Fi
    // codes it reads.
    userCardID = formField(form, QStringLiteral("userCardID"), QStringLiteral("机顶盒卡号"), QRect(20, 280, width - 40, 44));
    userCardID->hide();
    // The scan button takes the hidden card field's rectangle, so it stands in that field's place.
    btnSaoMiao = formButton(form, QStringLiteral("btnSaoMiao"), QStringLiteral("扫描"), QRect(20, 280, width - 40, 44), false);
    connect(btnSaoMiao, &QPushButton::clicked, this, &RegViewController::clickSaoMiao);

    clickReg = formButton(form, QStringLiteral("clickReg"), QStringLiteral("注册"), QRect(20, 344, width - 40, 44));
    connect(clickReg, &QPushButton::clicked, this, &RegViewController::clickRegBtn);

    // Passing true lays the grey cover over the code button while it counts down.
    countdown = new SmsCountdown(btnYanZhengMa, true, this);
    scView->show();
}

void RegViewController::clickBackBtn()
{
    if (NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void RegViewController::selectCityClick()
{
    selectCityView();
}

void RegViewController::selectCityView()
{
    // While the city list is empty there is only the retry message. No panel is built, so a later
    // tap can still build one.
    if (cityArray.isEmpty()) {
        showAllTextDialog(kRetryText);
        return;
    }
    // The panel is built once. If the registry has no factory, or the factory returns null, the
    // tap does nothing.
    if (!cityListViewController) {
        const auto &make = ScreenRegistry::shared().registrationCityPanel;
        cityListViewController = make ? make(cityArray) : nullptr;
        if (!cityListViewController)
            return;
        cityListViewController->setParent(this);
        cityListViewController->loadViewIfNeeded();
        // The panel is placed at x 320, its hidden position, and slides from there.
        cityListViewController->setGeometry(320, kFormTop, 320, cityListViewController->height());
        cityListViewController->show();
        cityListViewController->raise();
    }
    QWidget *panel = cityListViewController;
    QRect to = panel->geometry();
    // Each tap toggles the panel. At x 320 it moves to 0; at any other x it moves to 320. For
    // example, the first tap shows it (320 to 0) and the second hides it (0 to 320). A tap during
    // a slide also sends it to 320.
    to.moveLeft(panel->x() != 320 ? 320 : 0);
    auto *slide = new QPropertyAnimation(panel, "geometry", panel);
    // With animations off, the duration is 0 and the panel jumps straight to its end position.
    slide->setDuration(ViewController::areAnimationsEnabled() ? kPanelSlideMs : 0);
    slide->setEndValue(to);
    // The animation belongs to the panel and deletes itself when it stops, so repeated taps leave
    // no leftovers.
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void RegViewController::localCity()
{
    if (localCityButton)
        localCityButton->setText(AppDelegate::getAppDelegate()->currCity);
}

void RegViewController::clickVeriCodeBtn()
{
    // Only the length is checked here: any 11 characters pass.
    if (userPhone->text().length() != 11) {
        showProgressHUD(QStringLiteral("请输入手机号..."), 2);
        return;
    }
    showProgressHUD(QStringLiteral("正在获取"), 2);
    // The progress message shows either way. The lock starts only when sendOnce returns true.
    if (sendOnce(RequestMaker::sharedInstance().getVeriCodeByPhone(_netWorkState, userPhone->text()), kCheckCode))
        countdown->start();
}

void RegViewController::clickRegBtn()
{
    const QString phone = userPhone->text();
    QString refusal;
    // The checks run in order and the first failure wins. For example, an 11-digit phone with an
    // empty code gets the code message even if the two passwords differ.
    if (phone.isEmpty())
        refusal = QStringLiteral("请输入手机号");
    else if (phone.length() != 11)
        refusal = QStringLiteral("请输入正确的手机号");
    else if (userVeriCode->text().isEmpty())
        refusal = QStringLiteral("请输入正确的密码和验证码");
    else if (!FormValidateUtil::isPasswordVerify(userPass->text()))
        refusal = QStringLiteral("密码为8-16为字母加数字...");
    else if (userPass->text() != userPassRE->text())
        refusal = QStringLiteral("密码输入不一致...");
    else if (AppDelegate::getAppDelegate()->currCityID.isEmpty())
        refusal = QStringLiteral("未能获取城市编码，请重新选择城市");
    if (!refusal.isEmpty()) {
        showProgressHUD(refusal, 2);
        return;
    }
    // The request carries the city id from AppDelegate, not this screen's city field.
    sendOnce(RequestMaker::sharedInstance().getAddUser(_netWorkState, phone, userPass->text(), userVeriCode->text(),
                                                       AppDelegate::getAppDelegate()->currCityID),
             kRegister);
    closeKey();
}

void RegViewController::requestUserCallBack(const QVariant &answer, int requestCode)
{
    // Any answer that takeAnswer refuses stops here.
    if (!takeAnswer(answer, requestCode))
        return;
    const QString msg = Values::shownText(answer, QStringLiteral("msg"));
    if (requestCode == kRegister) {
        // The form scrolls back to the top and the keyboard closes before any message, so the
        // message is not hidden.
        scView->verticalScrollBar()->setValue(0);
        closeKey();
        // An errCode of -1 shows the server's message and keeps the form as it is. Any other
        // failure passes silently here.
        if (AccountModel::errCodeIs(answer, -1)) {
            showProgressHUD(msg, 2);
            return;
        }
        if (!AccountModel::isSuccess(answer))
            return;
        showProgressHUD(msg, 2);
        // userPassRE equals userPass at this point, because clickRegBtn refused any mismatch
        // before sending.
        AccountModel::takeLoginAnswer(AccountModel::LoginAnswer::Registration, answer, userPhone->text(), userPassRE->text());
        countdown->finish();
        showProgressHUD(QStringLiteral("注册成功"), 2);
        // The two-second wait matches the two-second message. The lambda is tied to this screen,
        // so the pop does not run if the screen is gone first.
        QTimer::singleShot(2000, this, [this] {
            if (NavigationController *nav = navigationController())
                nav->popToRootViewController(true);
        });
        return;
    }
    if (requestCode == kCheckCode)
        takeCodeAnswer(answer, countdown);
}

void RegViewController::requestFailed(int requestCode)
{
    // A failed code request ends the lock at once so the user can ask again. A failed registration
    // changes nothing here.
    if (requestCode == kCheckCode)
        countdown->finish();
}

void RegViewController::upDateBtn()
{
    // The countdown's own tick and end do the work; these two methods only forward to them.
    countdown->upDateBtn();
}

void RegViewController::okBtnYanZhengMa()
{
    countdown->finish();
}

void RegViewController::clickSaoMiao()
{
    // A scanned result comes back through takeScannedSymbol into the hidden card field. clickDism
    // is passed as the reader's dismiss button.
    reader = CodeScanning::presentReader(this, clickDism, userCardID);
}

void RegViewController::takeScannedSymbol(const QString &text, const QString &typeName)
{
    CodeScanning::takeSymbol(this, userCardID, text, typeName);
}
