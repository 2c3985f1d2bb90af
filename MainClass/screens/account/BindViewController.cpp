/*
 * Lets the user bind a mobile number to a QQ or Sina login: isSina picks which bind request is
 * sent, and openID goes with it. The number is checked before an SMS code is requested, and
 * checked again together with the typed code before the bind. Both requests go out through
 * sendOnce, and their answers come back to requestUserCallBack. That method passes code answers to
 * takeCodeAnswer and ends a successful bind by going back to the first screen. Card number, card
 * city and note fields are built but hidden; the scan button and two city notifications still fill
 * them.
 */
#include "screens/account/BindViewController.h"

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
#include "Platform/core/UserDefaults.h"
#include "service/RequestMaker.h"
#include "ui/widgets/Painted.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

BindViewController::BindViewController(QWidget *parent) : AccountFormController(parent)
{
    setObjectName(QStringLiteral("BindViewController"));
    // Registered before loadLayout has made cityID, which is why localCity checks it for null.
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("newCardCity"), [this](const Notification &) { localCity(); });
}

BindViewController::~BindViewController() = default;

void BindViewController::viewDidLoad()
{
    AccountFormController::viewDidLoad();
    loadLayout();
    // This observer is added after loadLayout, so ZhiNengKaCity can use cityID without a check.
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("ZhiNengKaCity"),
                                                    [this](const Notification &) { ZhiNengKaCity(); });
    Painted::fill(tittleGroundView, backGroundColor);
}

void BindViewController::loadLayout()
{
    const int width = AppConfig::instance().screenSize().width();
    Painted::fill(this, backGroundColor);
    const ViewParts::TitleBar bar = makeTitleBar(QStringLiteral("绑定手机号"), QStringLiteral("btnBack"));
    tittleGroundView = bar.ground;
    connect(bar.back, &QPushButton::clicked, this, &BindViewController::backBtnClick);

    scView = makeFormArea(QStringLiteral("scView"), 70, 400);
    QWidget *form = scView->widget();
    userPhone = formField(form, QStringLiteral("userPhone"), QStringLiteral("请输入手机号"), QRect(20, 10, width - 40, 44));
    userPhone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    checkCodeField = formField(form, QStringLiteral("checkCodeField"), QStringLiteral("请输入验证码"), QRect(20, 64, width - 150, 44));
    getCheckCodeBtn = formButton(form, QStringLiteral("getCheckCodeBtn"), QStringLiteral("获取验证码"),
                                 QRect(width - 120, 64, 100, 44), false);
    connect(getCheckCodeBtn, &QPushButton::clicked, this, &BindViewController::getCheckCodeCliclAction);

    // The bind sends no smart card: its fields are kept for the scan and the card-city picker
    // but not shown, so that no card typed there is lost without a word. The scan stays, for the
    // web addresses and Wi-Fi codes it reads.
    userCardID = formField(form, QStringLiteral("userCardID"), QStringLiteral("机顶盒卡号"), QRect(20, 118, width - 40, 44));
    cityID = formField(form, QStringLiteral("cityID"), QStringLiteral("所属城市"), QRect(20, 118, width - 40, 44));
    cityID->setReadOnly(true);
    // All the hidden fields share the scan button's frame at y 118. Only the scan button shows
    // there, above the bind button at y 182.
    btnCarIDCity = formButton(form, QStringLiteral("btnCarIDCity"), QStringLiteral("选择"), QRect(20, 118, width - 40, 44), false);
    connect(btnCarIDCity, &QPushButton::clicked, this, &BindViewController::clickBtnCarIDCity);
    discribe = formField(form, QStringLiteral("discribe"), QStringLiteral("备注"), QRect(20, 118, width - 40, 44));
    for (QWidget *unsent : std::initializer_list<QWidget *>{userCardID, cityID, btnCarIDCity, discribe})
        unsent->hide();
    btnSaoMiao = formButton(form, QStringLiteral("btnSaoMiao"), QStringLiteral("扫描"), QRect(20, 118, width - 40, 44), false);
    connect(btnSaoMiao, &QPushButton::clicked, this, &BindViewController::clickSaoMiao);

    auto *bind = formButton(form, QStringLiteral("btnBind"), QStringLiteral("绑定"), QRect(20, 182, width - 40, 44));
    connect(bind, &QPushButton::clicked, this, &BindViewController::clickRegBtn);
    countdown = new SmsCountdown(getCheckCodeBtn, true, this);
    scView->show();
}

void BindViewController::backBtnClick()
{
    if (NavigationController *nav = navigationController())
        nav->popToRootViewController(true);
}

void BindViewController::getCheckCodeCliclAction()
{
    const QString phone = userPhone->text();
    if (phone.isEmpty()) {
        showProgressHUD(QStringLiteral("请输入手机号..."), 2);
        return;
    }
    if (!FormValidateUtil::isMobilePhoneVerify(phone)) {
        showProgressHUD(QStringLiteral("请输入正确的手机号..."), 2);
        return;
    }
    // A code request still out returns false here, and then neither the HUD nor a new countdown
    // starts.
    if (!sendOnce(RequestMaker::sharedInstance().getVeriCodeByPhone(_netWorkState, phone), kCheckCode))
        return;
    showProgressHUD(QStringLiteral("正在获取"));
    countdown->start();
}

void BindViewController::clickRegBtn()
{
    const QString phone = userPhone->text();
    QString refusal;
    // The checks run in order and the first one that fails gives the message. An empty number is
    // reported before a bad one, and the code field is looked at only for a valid number.
    if (phone.isEmpty())
        refusal = QStringLiteral("请输入手机号码");
    else if (!FormValidateUtil::isMobilePhoneVerify(phone))
        refusal = QStringLiteral("请输入正确的手机号码");
    else if (checkCodeField->text().isEmpty())
        refusal = QStringLiteral("请输入验证码");
    if (!refusal.isEmpty()) {
        showProgressHUD(refusal, 2);
        return;
    }
    // A bind still out of either kind blocks a new one, before the HUD is shown.
    if (isSending(kSinaBind) || isSending(kQQBind))
        return;
    showProgressHUD(QStringLiteral("绑定中，请稍候"));
    RequestMaker &maker = RequestMaker::sharedInstance();
    if (isSina)
        sendOnce(maker.getUserAction_addBySina(_netWorkState, phone, openID, checkCodeField->text()), kSinaBind);
    else
        sendOnce(maker.getUserAction_addByQQ(_netWorkState, phone, openID, checkCodeField->text()), kQQBind);
}

void BindViewController::requestUserCallBack(const QVariant &answer, int requestCode)
{
    // takeAnswer frees the code and handles an answer that is not a map, so everything below reads
    // a map.
    if (!takeAnswer(answer, requestCode))
        return;
    const QString msg = Values::shownText(answer, QStringLiteral("msg"));
    if (requestCode == kCheckCode) {
        takeCodeAnswer(answer, countdown);
        return;
    }
    if (requestCode != kSinaBind && requestCode != kQQBind)
        return;
    hideProgressHUD();
    const auto kind = requestCode == kQQBind ? AccountModel::LoginAnswer::QQBind : AccountModel::LoginAnswer::SinaBind;
    // A failed bind shows the server's message only for error code -1. Any other outcome leaves
    // the HUD hidden here with nothing shown.
    if (AccountModel::takeLoginAnswer(kind, answer) != AccountModel::Outcome::Success) {
        if (AccountModel::errCodeIs(answer, -1))
            showProgressHUD(msg, 2);
        return;
    }
    countdown->finish();
    NavigationController *nav = navigationController();
    if (!nav) {
        showProgressHUD(msg, 2);
        return;
    }
    // The bound account's message stays over the first screen it goes back to.
    nav->popToRootViewController(true);
    // Shown over the navigation controller rather than over this screen, which the pop takes off
    // the stack.
    showMessageOver(nav, msg, 2);
}

void BindViewController::requestFailed(int requestCode)
{
    // Only the code request has a countdown to end; a failed bind has nothing to undo here.
    if (requestCode == kCheckCode)
        countdown->finish();
}

void BindViewController::clickBtnCarIDCity()
{
    const auto &provinces = AppDelegate::getAppDelegate()->arrayWithCity;
    const auto &make = ScreenRegistry::shared().cardCityPicker;
    // Nothing happens without the city list, a registered picker factory or a navigation
    // controller; the factory may also return no picker.
    if (provinces.isEmpty() || !make || !navigationController())
        return;
    if (ViewController *picker = make(provinces))
        navigationController()->pushViewController(picker, true);
}

void BindViewController::localCity()
{
    if (cityID)
        cityID->setText(UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("OtherCity")));
}

void BindViewController::ZhiNengKaCity()
{
    cityID->setText(AppDelegate::getAppDelegate()->currCity);
}

void BindViewController::upDateBtn()
{
    countdown->upDateBtn();
}

void BindViewController::okBtnYanZhengMa()
{
    countdown->finish();
}

void BindViewController::clickSaoMiao()
{
    reader = CodeScanning::presentReader(this, clickDism, userCardID);
}

void BindViewController::takeScannedSymbol(const QString &text, const QString &typeName)
{
    // Hands the scanned text and its type to CodeScanning, with the hidden card field as the
    // target.
    CodeScanning::takeSymbol(this, userCardID, text, typeName);
}
