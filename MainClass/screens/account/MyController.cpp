/*
 * The account screen: a title bar, a table whose rows are widgets built once and kept in m_rows,
 * and a log-out button. viewDidLoad builds the layout and subscribes to "UpDateMyView" and to
 * account changes; viewWillAppear and that notification both run showAccount, which copies the
 * app's user record and loads the avatar. cellForRow lends a prebuilt row to a fresh cell and
 * didEndDisplayingCell takes it back. A tap on the avatar opens an action sheet, then an image
 * picker, then upload, which writes a JPEG to the documents folder and posts it as a form. Avatar
 * answers are checked against an account ticket taken at request time, so an answer for an earlier
 * account is dropped.
 */
#include "screens/account/MyController.h"

#include "core/base/Logging.h"
#include "core/account/AccountModel.h"
#include "screens/account/ChangePwdController.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "core/base/AppConfig.h"
#include "core/base/CommandFileManager.h"
#include "core/base/NotificationNames.h"
#include "core/base/Values.h"
#include "Platform/ui/ActionSheet.h"
#include "Platform/ui/AlertView.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/ImagePicker.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/ui/SystemBrowser.h"
#include "service/FormPostRequest.h"
#include "ui/widgets/Painted.h"
#include "ui/ViewParts.h"
#include "ui/widgets/WidgetImages.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSaveFile>

namespace {

// The table starts just under the title bar of this height and ends 60 pixels above the screen's
// bottom.
constexpr int kTitleHeight = 64;
// Height of row 0. The settings button fills this row from y = 110 down, which is 82 pixels.
constexpr int kAccountRowHeight = 192;
constexpr int kRowHeight = 60;
// Side of the avatar in pixels, used for the round pixmap, the button, its icon size and its
// elliptic mask.
constexpr int kHeadSide = 80;
// Kept clear on each side when the nickname is elided: a 375-wide label leaves 343 pixels for the
// text.
constexpr int kNameMargin = 16;

// Name of the file in the documents folder that each upload overwrites before posting it.
const QString kAvatarFile = QStringLiteral("100.jpg");

// The picture cut to the avatar's round.
QPixmap roundHead(const QPixmap &picture)
{
    // A transparent start keeps the corners outside the circle see-through, and a null picture
    // gives an empty transparent round.
    QPixmap round(kHeadSide, kHeadSide);
    round.fill(Qt::transparent);
    if (picture.isNull())
        return round;
    QPainter p(&round);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(0, 0, kHeadSide, kHeadSide);
    p.setClipPath(circle);
    // The middle of a picture that is not square.
    const QPixmap filled = picture.scaled(kHeadSide, kHeadSide, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.drawPixmap((kHeadSide - filled.width()) / 2, (kHeadSide - filled.height()) / 2, filled);
    return round;
}

} // namespace

MyController::MyController(QWidget *parent) : CommandController(parent)
{
    setObjectName(QStringLiteral("MyController"));
}

MyController::~MyController() = default;

void MyController::viewDidLoad()
{
    // The base setup runs first, then the widgets are built, then the observers are added, so
    // their handlers always find the labels and the table.
    CommandController::viewDidLoad();
    loadLayout();
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("UpDateMyView"),
                                                    [this](const Notification &) { updateView(); });
    // Nothing of another account stays: its record, its picture, a picture uploaded for it.
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::kAccountChanged, [this](const Notification &) {
        // Dropping the copied record and the kept upload means showAccount can no longer match a
        // picture to the previous user. The avatar falls back to the default picture only once its
        // button exists.
        userCenter.clear();
        m_uploaded = QPixmap();
        m_uploadedUser.clear();
        accountNameLabel->clear();
        accountLabel->clear();
        if (btnHeadView)
            setHeadImage(WidgetImages::imageNamed(QStringLiteral("默认头像图片.png")));
        myTableView->reloadData();
    });
    // The title band is repainted only when a user is logged in at load time.
    if (AppDelegate::getAppDelegate()->isUserLogin)
        Painted::fill(tittleViewGround, backGroundColor);
}

void MyController::loadLayout()
{
    // Every size comes from the configured screen size, not from this widget's size.
    const QSize screen = AppConfig::instance().screenSize();
    const int width = screen.width();
    Painted::fill(this, backGroundColor);

    const ViewParts::TitleBar bar = ViewParts::titleBar(this, width, kTitleHeight, QStringLiteral("btnBack"),
                                                        QStringLiteral("个人中心"), textTittleColor);
    bar.ground->setObjectName(QStringLiteral("tittleViewGround"));
    tittleViewGround = bar.ground;
    connect(bar.back, &QPushButton::clicked, this, &MyController::backClick);

    // Row 0: the account, over a band of the theme's blue; a tap below the avatar opens the settings.
    accountView = new QWidget(this);
    accountView->setObjectName(QStringLiteral("accountView"));
    accountView->resize(width, kAccountRowHeight);
    headView = new ImageView(accountView);
    headView->setObjectName(QStringLiteral("headView"));
    headView->setGeometry(0, 0, width, kAccountRowHeight);
    Painted::fill(headView, blueColor);
    auto *settings = new QPushButton(accountView);
    settings->setObjectName(QStringLiteral("accountSettingsBtn"));
    // The button covers the lower 82 pixels of the row, and its top padding pushes its text down.
    settings->setGeometry(0, 110, width, kAccountRowHeight - 110);
    settings->setFlat(true);
    settings->setFocusPolicy(Qt::NoFocus);
    settings->setProperty("tag", kSettingsTag);
    settings->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: white; "
                                           "font-size: 13px; text-align: right; padding-right: 14px; padding-top: 40px; }"));
    settings->setText(QStringLiteral("账户管理 >"));
    connect(settings, &QPushButton::clicked, this, [this] { pushClickAction(kSettingsTag); });
    accountNameLabel = ViewParts::plainLabel(accountView, QStringLiteral("accountNameLabel"), QRect(0, 112, width, 24));
    accountLabel = ViewParts::plainLabel(accountView, QStringLiteral("accountLabel"), QRect(0, 138, width, 20));
    for (QLabel *label : {accountNameLabel.data(), accountLabel.data()}) {
        label->setAlignment(Qt::AlignCenter);
        // Mouse events pass through both labels, so a tap on the name or the phone number reaches
        // the settings button lying under them.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    accountNameLabel->setStyleSheet(QStringLiteral("color: white; font-size: 17px; font-weight: bold;"));
    accountLabel->setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));

    // Tag -1 makes rowCell connect nothing. The website row is wired on its own below, through the
    // one button that rowCell puts in a cell.
    STBView = rowCell(QStringLiteral("STBView"), QStringLiteral("我的机顶盒"), kCardsTag);
    myFavor = rowCell(QStringLiteral("myFavor"), QStringLiteral("我的电子券"), kCouponsTag);
    webUrlCell = rowCell(QStringLiteral("webUrlCell"), QStringLiteral("官方网站"), -1);
    connect(webUrlCell->findChild<QPushButton *>(), &QPushButton::clicked, this, &MyController::webUrlClick);

    // The information row: the two social-login switches.
    infoCell = new QWidget(this);
    infoCell->setObjectName(QStringLiteral("infoCell"));
    infoCell->resize(width, kRowHeight);
    Painted::fill(infoCell, Qt::white);
    qqLoginSwitch = new QCheckBox(QStringLiteral("QQ登录"), infoCell);
    qqLoginSwitch->setObjectName(QStringLiteral("qqSwitch"));
    qqLoginSwitch->setGeometry(20, 15, 130, 30);
    sinaLoginSwitch = new QCheckBox(QStringLiteral("新浪登录"), infoCell);
    sinaLoginSwitch->setObjectName(QStringLiteral("sinaSwitch"));
    sinaLoginSwitch->setGeometry(170, 15, 130, 30);
    // The switches keep no setting: a click only shows an alert that depends on the new check
    // state.
    for (QCheckBox *box : {qqLoginSwitch, sinaLoginSwitch}) {
        box->setFocusPolicy(Qt::NoFocus);
        box->setStyleSheet(QStringLiteral("font-size: 15px; color: %1;").arg(textTittleColor.name()));
    }
    connect(qqLoginSwitch, &QCheckBox::clicked, this, &MyController::qqSwitch);
    connect(sinaLoginSwitch, &QCheckBox::clicked, this, &MyController::sinaSwitch);

    // The order here is the table's row order. heightForRow and cellForRow treat index 0 as the
    // account row, so accountView must stay first. The rows stay hidden until a cell shows them.
    m_rows = {accountView, STBView, myFavor, webUrlCell, infoCell};
    for (QWidget *row : m_rows)
        row->hide();

    logoutBtn = new QPushButton(QStringLiteral("退出登录"), this);
    logoutBtn->setObjectName(QStringLiteral("logoutBtn"));
    // Pinned 52 pixels above the bottom, under the table, which ends 60 pixels above it.
    logoutBtn->setGeometry(20, screen.height() - 52, width - 40, 40);
    logoutBtn->setFocusPolicy(Qt::NoFocus);
    logoutBtn->setStyleSheet(QStringLiteral("QPushButton { background: #e05a4f; color: white; border: none; "
                                            "border-radius: 4px; font-size: 16px; }"));
    // The log-out button calls clickLoginBtn, which logs out and then shows the login screen.
    connect(logoutBtn, &QPushButton::clicked, this, &MyController::clickLoginBtn);

    myTableView = new TableView(this);
    myTableView->setObjectName(QStringLiteral("myTableView"));
    myTableView->setGeometry(0, kTitleHeight, width, screen.height() - kTitleHeight - 60);
    myTableView->setBackgroundColor(Qt::transparent);
    myTableView->setDataSource(this);
    myTableView->setDelegate(this);

    for (QWidget *w : {static_cast<QWidget *>(bar.ground), static_cast<QWidget *>(logoutBtn),
                       static_cast<QWidget *>(myTableView)})
        w->show();
    line->raise();
    myTableView->reloadData();
}

// Builds one white row: a flat full-width button with the title, a ">" label that ignores the
// mouse, and a one-pixel rule at the bottom. Only a non-negative tag is wired to pushClickAction.
QWidget *MyController::rowCell(const QString &name, const QString &title, int tag)
{
    const int width = AppConfig::instance().screenSize().width();
    auto *cell = new QWidget(this);
    cell->setObjectName(name);
    cell->resize(width, kRowHeight);
    Painted::fill(cell, Qt::white);
    auto *button = new QPushButton(title + QStringLiteral("\u3000"), cell);
    button->setObjectName(name + QStringLiteral("Btn"));
    // One pixel short of the row, so the rule in the last pixel row stays visible.
    button->setGeometry(0, 0, width, kRowHeight - 1);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setProperty("tag", tag);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; padding-left: 20px; font-size: 16px; "
                                         "color: %1; }")
                              .arg(textTittleColor.name()));
    auto *arrow = new QLabel(QStringLiteral(">"), cell);
    arrow->setTextFormat(Qt::PlainText);
    arrow->setGeometry(width - 30, 0, 20, kRowHeight);
    arrow->setStyleSheet(QStringLiteral("color: #bfbfbf; font-size: 18px;"));
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    QLabel *rule = ViewParts::ruleLabel(cell, name + QStringLiteral("Rule"));
    rule->setGeometry(0, kRowHeight - 1, width, 1);
    if (tag >= 0)
        connect(button, &QPushButton::clicked, this, [this, tag] { pushClickAction(tag); });
    return cell;
}

void MyController::viewWillAppear(bool animated)
{
    CommandController::viewWillAppear(animated);
    // Each time the screen appears, the record and the avatar are read again.
    showAccount();
}

void MyController::updateView()
{
    showAccount();
}

void MyController::showAccount()
{
    AppDelegate *app = AppDelegate::getAppDelegate();
    // When no user is logged in, nothing shown is touched. Clearing happens only on the
    // account-change notification.
    if (!app->isUserLogin)
        return;
    userCenter = app->userModel;
    // The avatar button is built on the first logged-in pass and reused after that. Its mask
    // limits clicks and painting to the circle.
    if (!btnHeadView) {
        btnHeadView = new QPushButton(accountView);
        btnHeadView->setObjectName(QStringLiteral("btnHeadView"));
        btnHeadView->setGeometry((accountView->width() - kHeadSide) / 2, 26, kHeadSide, kHeadSide);
        btnHeadView->setFlat(true);
        btnHeadView->setFocusPolicy(Qt::NoFocus);
        btnHeadView->setIconSize(QSize(kHeadSide, kHeadSide));
        btnHeadView->setStyleSheet(QStringLiteral("QPushButton { border: none; font-size: 14px; }"));
        btnHeadView->setMask(QRegion(0, 0, kHeadSide, kHeadSide, QRegion::Ellipse));
        setHeadImage(WidgetImages::imageNamed(QStringLiteral("默认头像图片.png")));
        connect(btnHeadView, &QPushButton::clicked, this, &MyController::swapHeadView);
        btnHeadView->show();
    }
    const QVariant user = AccountModel::user(userCenter);
    const QString imageUrl = Values::shownText(user, QStringLiteral("imageUrl")).trimmed();
    // The uploaded picture is reused only when one is kept, it belongs to this user, and the
    // record's imageUrl is still the one seen at upload. A different URL drops the picture and
    // loads the URL instead. With an empty URL and no match, the current picture stays.
    if (!m_uploaded.isNull() && m_uploadedUser == AccountModel::userId(userCenter) && m_uploadedOverUrl == imageUrl) {
        setHeadImage(m_uploaded);
    } else if (!imageUrl.isEmpty()) {
        m_uploaded = QPixmap();
        loadHeadImage(QUrl(imageUrl));
    }
    myTableView->reloadData();
}

void MyController::loadHeadImage(const QUrl &address)
{
    // A picture that comes after the account changed is not the new account's.
    const int account = AccountModel::accountTicket();
    ImageLoader::shared().setImageWithURL(btnHeadView, address, QPixmap(), [this, account](const QPixmap &picture) {
        if (AccountModel::isCurrentAccountTicket(account))
            setHeadImage(picture);
    });
}

void MyController::setHeadImage(const QPixmap &picture)
{
    // A null picture, or a call before the button exists, leaves the current icon unchanged.
    if (!btnHeadView || picture.isNull())
        return;
    m_headImage = picture;
    btnHeadView->setIcon(QIcon(roundHead(picture)));
}

int MyController::numberOfRows(TableView *, int)
{
    // One table row per prebuilt widget, five in all.
    return int(m_rows.size());
}

int MyController::heightForRow(TableView *, const IndexPath &indexPath)
{
    return indexPath.row == 0 ? kAccountRowHeight : kRowHeight;
}

QWidget *MyController::cellForRow(TableView *, const IndexPath &indexPath)
{
    // Each call makes a new empty cell. A row outside m_rows gets it empty, because QList::value
    // returns nullptr there.
    auto *cell = new QWidget;
    cell->setObjectName(QStringLiteral("account"));
    QWidget *content = m_rows.value(indexPath.row);
    if (!content)
        return cell;
    if (indexPath.row == 0) {
        const QVariant user = AccountModel::user(userCenter);
        // A long nickname ends in "…" inside the row.
        const QString name = Values::shownText(user, QStringLiteral("userName"));
        // The label's width minus both margins, for example 375 − 32 = 343. The full name goes
        // into the tooltip.
        const int room = accountNameLabel->width() - 2 * kNameMargin;
        accountNameLabel->setText(accountNameLabel->fontMetrics().elidedText(name, Qt::ElideRight, room));
        accountNameLabel->setToolTip(name);
        accountLabel->setText(Values::shownText(user, QStringLiteral("phone")));
    }
    // A widget has one parent, so reparenting moves the shared row out of any cell that held it
    // before.
    content->setParent(cell);
    content->move(0, 0);
    content->show();
    return cell;
}

void MyController::didEndDisplayingCell(TableView *, QWidget *cell, const IndexPath &)
{
    // The content rows belong to the screen: taken back before the table drops their cell.
    for (QWidget *row : m_rows) {
        // Only rows still inside the cell being dropped are taken back. A row already lent to a
        // newer cell has another parent and is left there.
        if (row->parentWidget() == cell) {
            row->hide();
            row->setParent(this);
        }
    }
}

void MyController::pushClickAction(int tag)
{
    const ScreenRegistry &screens = ScreenRegistry::shared();
    switch (tag) {
    case kSettingsTag:
        // The settings screen is built on demand, each time this tag is pushed.
        ScreenRegistry::push(this, [] { return new ChangePwdController; });
        break;
    case kCardsTag:
        ScreenRegistry::push(this, screens.cardListScreen);
        break;
    case kCouponsTag:
        ScreenRegistry::push(this, screens.couponWalletScreen);
        break;
    // Tag -1 and any unknown tag do nothing.
    default:
        break;
    }
}

void MyController::backClick()
{
    // Back returns to the navigation root, not just one level up.
    if (NavigationController *nav = navigationController())
        nav->popToRootViewController(true);
}

void MyController::webUrlClick()
{
    // The website address is read from the configuration key share_site_url on each tap.
    SystemBrowser::openURL(QUrl(AppConfig::instance().value(QStringLiteral("share_site_url"))));
}

void MyController::qqSwitch(bool on)
{
    (new AlertView(QStringLiteral("提示"), on ? QStringLiteral("开启QQ登录") : QStringLiteral("请使用手机号登录，初始密码与手机号相同"),
                   QStringLiteral("OK"), {}, this))
        ->show();
}

void MyController::sinaSwitch(bool on)
{
    (new AlertView(QStringLiteral("提示"), on ? QStringLiteral("开启新浪登录") : QStringLiteral("请使用手机号登录，初始密码与手机号相同"),
                   QStringLiteral("OK"), {}, this))
        ->show();
}

void MyController::clickLoginBtn()
{
    // The account is logged out first. The registry then puts the login screen in place of the
    // account's screens.
    AccountModel::logOutFromUserCentre();
    ScreenRegistry::shared().showLoginAfterLogOut(this);
}

void MyController::swapHeadView()
{
    auto *sheet = new ActionSheet(QStringLiteral("选择"), QStringLiteral("取消"), QString(),
                                  {QStringLiteral("拍照"), QStringLiteral("从相册选择")}, this);
    sheet->setObjectName(QStringLiteral("headSheet"));
    sheet->setTag(kActionSheetTag);
    sheet->setClickHandler([this](ActionSheet *shown, int index) { actionSheetClicked(shown->tag(), index); });
    sheet->showInView(this);
}

void MyController::actionSheetClicked(int tag, int buttonIndex)
{
    // Only the two choices go on: 0 opens the camera and 1 the photo library. Cancel and other
    // indexes are ignored.
    if (tag != kActionSheetTag || (buttonIndex != 0 && buttonIndex != 1))
        return;
    // The previous picker, if one is still alive, is deleted before a new one is made. Deleting
    // through an empty QPointer does nothing.
    delete imagePicker.data();
    imagePicker = new ImagePicker(this);
    imagePicker->setSourceType(buttonIndex == 0 ? ImagePicker::SourceType::Camera : ImagePicker::SourceType::PhotoLibrary);
    imagePicker->setAllowsEditing(true);
    connect(imagePicker, &ImagePicker::didFinishPickingImage, this,
            [this](const QImage &edited, const QImage &) { didFinishPickingImage(edited); });
    imagePicker->present(this);
}

void MyController::didFinishPickingImage(const QImage &edited)
{
    touXiangIMG = edited;
    upload(edited);
}

// Encodes at quality 100. When that result is larger than kMaxFullQualityBytes, the picture is
// encoded again at quality 20 and sent at whatever size that gives.
QByteArray MyController::avatarJpeg(const QImage &picture)
{
    const auto encode = [&picture](int quality) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPG", quality);
        return bytes;
    };
    QByteArray full = encode(100);
    if (full.size() > kMaxFullQualityBytes)
        return encode(20);
    return full;
}

QString MyController::avatarPath()
{
    return QDir(CommandFileManager::sharedFileManager()->getDocumentPath()).filePath(kAvatarFile);
}

QUrl MyController::uploadUrl()
{
    return QUrl(AppConfig::instance().baseUrl() + QStringLiteral("/UserAction_saveUpload"));
}

void MyController::upload(const QImage &picture)
{
    // Written whole or not at all: a crash or a full disk leaves the previous file.
    const QString path = avatarPath();
    // Creates the documents folder if it is missing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // A failed open, write or commit shows the failure message and sends nothing. QSaveFile
    // replaces the file only on commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(avatarJpeg(picture)) < 0 || !file.commit()) {
        qCDebug(lcAccount).noquote() << "avatar not written:" << file.errorString();
        showProgressHUD(QStringLiteral("更新头像失败"), 2);
        return;
    }
    const QVariantMap record = AppDelegate::getAppDelegate()->userModel;
    qCDebug(lcAccount).noquote() << "dict" << AccountModel::loggable(record);
    // The user id is read now and carried through to the answer, so the answer is applied to the
    // user who uploaded.
    const QString userId = AccountModel::userId(record);

    FormPostRequest *request = FormPostRequest::requestWithURL(uploadUrl());
    qCDebug(lcAccount).noquote() << "formdata =" << request->url().toString();
    // The form carries a JSON object {"user_id": id} in the "info" field and the JPEG file in the
    // "upload" field.
    const QByteArray info = QJsonDocument(QJsonObject{{QStringLiteral("user_id"), userId}}).toJson(QJsonDocument::Indented);
    request->setPostValue(QString::fromUtf8(info), QStringLiteral("info"));
    request->addFile(path, QStringLiteral("upload"));
    request->setDelegate(this);
    // An answer for the account before is no news to the one shown now.
    const int account = AccountModel::accountTicket();
    // The completion block reads the request's reply text and passes it, with the picture and the
    // user id, to uploadAnswered.
    request->setCompletionBlock([this, request, picture, userId, account] {
        if (AccountModel::isCurrentAccountTicket(account))
            uploadAnswered(request->responseString(), picture, userId);
    });
    request->setFailedBlock([this, account] {
        if (AccountModel::isCurrentAccountTicket(account))
            showProgressHUD(QStringLiteral("更新头像失败"), 2);
    });
    // The body is built only after every field and file has been added, and then the request is
    // sent.
    request->bulidFormBody();
    request->startAsynchronous();
}

void MyController::uploadAnswered(const QString &answerText, const QImage &picture, const QString &userId)
{
    const QVariant answer = Values::fromJson(answerText.toUtf8());
    // An answer whose error code is not zero counts as a failed upload.
    if (!Values::errCodeIsZero(answer)) {
        showProgressHUD(QStringLiteral("更新头像失败"), 2);
        return;
    }
    showProgressHUD(QStringLiteral("头像更新成功"), 2);
    const QPixmap chosen = QPixmap::fromImage(picture);
    const QString address = Values::shownText(answer, QStringLiteral("imageUrl")).trimmed();
    // When AccountModel takes the returned address for this user, the kept picture is cleared so
    // that showAccount follows the URL.
    if (AccountModel::takeAvatarAddress(userId, address)) {
        // The new address, with the chosen picture shown while it loads.
        m_uploaded = QPixmap();
        setHeadImage(chosen);
        loadHeadImage(QUrl(address));
        return;
    }
    // No address: the chosen picture stays until a login brings the server's.
    m_uploaded = chosen;
    m_uploadedUser = userId;
    m_uploadedOverUrl = Values::shownText(AccountModel::user(AppDelegate::getAppDelegate()->userModel),
                                          QStringLiteral("imageUrl")).trimmed();
    setHeadImage(chosen);
}
