/*
 * A form screen that binds a new smart card to the logged-in account, taking a card number (typed
 * or scanned), a city from the card-city picker, and a remark. The picker's choice arrives through
 * the kNewCardCity notification, and localCity copies UserDefaults' "OtherCity" into the read-only
 * city field. clickOK checks the form and sends one add request. Every outcome, answer or failure,
 * ends in a refreshed login that fetches the account's cards again. m_adding blocks a second send
 * meanwhile, and m_closing keeps it blocked while the screen closes after a success.
 */
#include "screens/cards/BindNewCardController.h"

#include "core/base/Logging.h"
#include "core/account/AccountModel.h"
#include "core/base/NotificationNames.h"
#include "core/base/Values.h"
#include "core/cards/CardForm.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "service/NetworkHelper.h"
#include "service/RequestMaker.h"
#include "ui/RefreshLogin.h"
#include "ui/ViewParts.h"
#include "ui/widgets/CodeScan.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/core/UserDefaults.h"
#include "Platform/ui/NavigationController.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

namespace {
const QString kNetworkTrouble = QStringLiteral("网络不给力，请稍候重试");
}

BindNewCardController::BindNewCardController(QWidget *parent) : CommandController(parent)
{
    setObjectName(QStringLiteral("BindNewCardController"));
    // Observed from construction, before viewDidLoad builds the fields; localCity allows for the
    // city field not existing yet.
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::kNewCardCity, [this](const Notification &) { localCity(); });
}

void BindNewCardController::viewDidLoad()
{
    CommandController::viewDidLoad();
    const int width = 320;
    // The layout uses a fixed 320 width, and a height not yet set falls back to 568.
    const int height = this->height() > 0 ? this->height() : 568;
    const ViewParts::TitleBar bar =
        ViewParts::titleBar(this, width, kTitleHeight, QStringLiteral("backBtn"), QStringLiteral("添加机顶盒"), textTittleColor);
    tittleGroundView = bar.ground;
    tittleGroundView->setAutoFillBackground(true);
    QPalette pal = tittleGroundView->palette();
    pal.setColor(QPalette::Window, backGroundColor);
    tittleGroundView->setPalette(pal);
    connect(bar.back, &QPushButton::clicked, this, &BindNewCardController::clickBackBtn);

    scView = new QScrollArea(this);
    scView->setObjectName(QStringLiteral("scView"));
    scView->setGeometry(0, kTitleHeight, width, height - kTitleHeight);
    scView->setFrameShape(QFrame::NoFrame);
    scView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("form"));
    form->resize(width, 300);
    // The filter on form lets eventFilter close the keyboard on a press in its empty areas.
    form->installEventFilter(this);

    const QString fieldStyle = QStringLiteral("QLineEdit { border: 1px solid #dbdbdb; border-radius: 3px; padding: 0 6px; "
                                              "font-size: 14px; color: #303030; background: white; }");
    const QString buttonStyle = QStringLiteral("QPushButton { background: #0091a8; color: white; font-size: 15px; border-radius: 3px; }");
    // Each field is a 45-wide caption at x 15 and an edit from x 60. A width of 168 ends at 228,
    // leaving room for a 70-wide button at 235, and the remark's 245 ends at 305, the buttons'
    // right edge.
    auto field = [&](const QString &name, const QString &caption, const QString &placeholder, int y, int fieldWidth) {
        QLabel *label = ViewParts::plainLabel(form, name + QStringLiteral("Caption"), QRect(15, y, 45, 40));
        label->setText(caption);
        label->setStyleSheet(QStringLiteral("font-size: 15px; color: #303030;"));
        auto *edit = new QLineEdit(form);
        edit->setObjectName(name);
        edit->setPlaceholderText(placeholder);
        edit->setGeometry(60, y, fieldWidth, 40);
        edit->setStyleSheet(fieldStyle);
        // Return in any field closes the keyboard; it does not submit the form.
        connect(edit, &QLineEdit::returnPressed, this, &BindNewCardController::closeKey);
        return edit;
    };
    auto button = [&](const QString &name, const QString &title, const QRect &frame) {
        auto *b = new QPushButton(title, form);
        b->setObjectName(name);
        b->setGeometry(frame);
        b->setStyleSheet(buttonStyle);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    textNewCard = field(QStringLiteral("textNewCard"), QStringLiteral("卡号"), QStringLiteral("机顶盒卡号"), 20, 168);
    btnSaoMiao = button(QStringLiteral("btnSaoMiao"), QStringLiteral("扫一扫"), QRect(235, 20, 70, 40));
    textNewCity = field(QStringLiteral("textNewCity"), QStringLiteral("城市"), QStringLiteral("机顶盒所在城市"), 75, 168);
    // Filled only by the card-city picker, which also stores the city's id.
    textNewCity->setReadOnly(true);
    btnCity = button(QStringLiteral("btnCity"), QStringLiteral("选择"), QRect(235, 75, 70, 40));
    textNewDesc = field(QStringLiteral("textNewDesc"), QStringLiteral("备注"), QStringLiteral("如：客厅（12个字以内）"), 130, 245);
    clickOk = button(QStringLiteral("clickOk"), QStringLiteral("确定"), QRect(15, 200, 290, 44));
    connect(btnSaoMiao, &QPushButton::clicked, this, &BindNewCardController::clickSaoMiao);
    connect(btnCity, &QPushButton::clicked, this, &BindNewCardController::clickCityBtn);
    connect(clickOk, &QPushButton::clicked, this, &BindNewCardController::clickOK);
    scView->setWidget(form);

    tittleGroundView->show();
    scView->show();
}

void BindNewCardController::clickBackBtn()
{
    // Pops only while this screen is on top, so the delayed close after a successful add does
    // nothing if another screen was pushed meanwhile or this one has already left.
    if (navigationController() && navigationController()->topViewController() == this)
        navigationController()->popViewController(true);
}

void BindNewCardController::localCity()
{
    if (textNewCity)
        textNewCity->setText(UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("OtherCity")));
}

void BindNewCardController::closeKey()
{
    // Only focus inside this screen is cleared.
    if (QWidget *focused = focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
}

void BindNewCardController::mousePressEvent(QMouseEvent *event)
{
    closeKey();
    CommandController::mousePressEvent(event);
}

bool BindNewCardController::eventFilter(QObject *watched, QEvent *event)
{
    // A touch on the form outside its fields and buttons closes the keyboard.
    if (event->type() == QEvent::MouseButtonPress && watched->objectName() == QStringLiteral("form"))
        closeKey();
    return CommandController::eventFilter(watched, event);
}

void BindNewCardController::clickSaoMiao()
{
    // The scanned symbol's text goes into the card field; the reader and its cancel control are
    // kept for clickDim.
    const CodeScan::Scan scan = CodeScan::start(this, this, [this](const CodeReader::Symbol &symbol) { imagePickerController(symbol.text); });
    reader = scan.reader;
    clickDism = scan.cancel;
}

void BindNewCardController::clickDim()
{
    if (reader)
        reader->dismiss();
}

void BindNewCardController::imagePickerController(const QString &text)
{
    // Checked like typed text when the form is confirmed.
    textNewCard->setText(text);
}

void BindNewCardController::clickCityBtn()
{
    // A copy is taken before the push because the lambda captures it by reference, which works
    // since push calls the maker before returning. Nothing opens while the list is empty.
    const auto provinces = AppDelegate::getAppDelegate()->arrayWithCity;
    if (provinces.isEmpty())
        return;
    ScreenRegistry::push(this, [&provinces] {
        const auto &make = ScreenRegistry::shared().cardCityPicker;
        return make ? make(provinces) : nullptr;
    });
}

void BindNewCardController::clickOK()
{
    closeKey();
    // A send in flight, or a successful one whose screen is closing, ignores further taps.
    if (m_adding)
        return;
    const QString number = textNewCard->text();
    const QString remark = textNewDesc->text();
    // The form check runs first, and the second check runs only when the form check finds nothing,
    // with the given text as its message.
    QString problem = CardForm::bindScreenProblem(number, textNewCity->text(), remark);
    if (problem.isEmpty())
        problem = CardForm::requestProblem(QStringLiteral("请选择机顶盒城市"));
    if (!problem.isEmpty()) {
        // The first problem found is shown and nothing is sent.
        showProgressHUD(problem, 2);
        return;
    }
    m_adding = true;
    const QString userId = AccountModel::userId(AppDelegate::getAppDelegate()->userModel);
    NetworkHelper::send(
        RequestMaker::sharedInstance().getSmartCardAction_addSmartCard(_netWorkState, number, CardForm::storedCardCityId(), remark, userId),
        this, [this](const QVariant &answer) { takeAnswer(answer); }, [this](const QString &, QNetworkReply *) { addFailed(); });
    showProgressHUD(QStringLiteral("正在添加..."), 3);
}

void BindNewCardController::takeAnswer(const QVariant &answer)
{
    qCDebug(lcCards).noquote() << "dict =" << AccountModel::loggable(answer);
    // Any answer that is not a map counts as a failed add.
    if (!Values::isMap(answer)) {
        addFailed();
        return;
    }
    const QVariant code = Values::value(answer, QStringLiteral("errCode"));
    const QString msg = Values::shownText(answer, QStringLiteral("msg"));
    if (!Values::isNull(code)) {
        // A missing errCode reads as 0.
        const qint64 value = Values::integerValue(code);
        // -1 shows the server's message; 0 shows it and schedules the close after kCloseAfterMs;
        // any other code, or a null one, only hides the progress.
        if (value == -1) {
            showProgressHUD(msg, 2);
        } else if (value == 0) {
            showProgressHUD(msg, 2);
            m_closing = true;
            QTimer::singleShot(kCloseAfterMs, this, &BindNewCardController::clickBackBtn);
        } else {
            hideProgressHUD();
        }
    } else {
        hideProgressHUD();
    }
    // The login refresh runs after every map answer, success or not.
    relogin();
}

void BindNewCardController::addFailed()
{
    hideProgressHUD();
    showAllTextDialog(kNetworkTrouble);
    // The server may have bound the card before the answer was lost: the login brings its list.
    relogin();
}

void BindNewCardController::relogin()
{
    RefreshLogin::Steps steps;
    // Logs the cards list that the refreshed login returns.
    steps.answered = [](const QVariant &answer, int) {
        qCDebug(lcCards).noquote() << "dict cards =" << AccountModel::loggable(Values::value(answer, QStringLiteral("cards")));
    };
    steps.ended = [this](RefreshLogin::End end) {
        m_adding = m_closing;   // a bound card is not sent again while the screen closes
        if (end == RefreshLogin::End::NoAnswer)
            showAllTextDialog(kNetworkTrouble);
    };
    // When start returns false, the guard is released here instead of in ended.
    if (!RefreshLogin::start(this, kLogin, kLoginAgain, steps))
        m_adding = false;
}
