/*
 * Runs the sliding sheet where a viewer picks a date, a showing and a card for one movie, then
 * either puts that showing in the cart or opens payment for it. A ShowingChoice held in m_choice
 * keeps the lists and the choices. ask() sends its requests and feeds each answer back by ticket,
 * and every change ends in choiceChanged(), which reloads the four-section table built by the
 * data-source methods. The card section can swap its add button for an inline form; confirmCard()
 * sends the new card, and a refreshed login then reloads the account's cards through appear().
 * Focused text fields lift the table above the keyboard through moveTable(), and the sheet enters
 * and leaves through slideTo().
 */
#include "screens/movies/WatchSelectViewController.h"

#include "core/base/Logging.h"
#include "core/base/NotificationNames.h"
#include "core/account/AccountModel.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "core/base/AppConfig.h"
#include "core/base/CommandModel.h"
#include "core/base/Utils.h"
#include "core/base/Values.h"
#include "core/cart/CastDetailModel.h"
#include "screens/movies/DetailTableViewCell.h"
#include "screens/movies/MovieDetailTableViewCell.h"
#include "core/cart/PaymentOpening.h"
#include "core/cards/CardForm.h"
#include "core/base/Money.h"
#include "ui/RefreshLogin.h"
#include "ui/widgets/CodeScan.h"
#include "Platform/ui/Animations.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/core/UserDefaults.h"
#include "service/NetworkHelper.h"
#include "service/RequestMaker.h"
#include "ui/widgets/Painted.h"
#include "ui/ViewParts.h"
#include "ui/widgets/WidgetImages.h"

#include <QDebug>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>

namespace {

const QString kWait = QStringLiteral("请稍候");
const QString kNetworkTrouble = ShowingChoice::networkTroubleText();
const QString kOptionColor = QStringLiteral("#656565");
constexpr int kTitleBarHeight = 64;   // the host's title bar shows dimmed above the sheet
constexpr int kConfirmBarHeight = 50;
constexpr int kHeaderHeight = 30;
constexpr int kAddRowHeight = 43;
// Height of the add row while the inline form is open; the form widget is sized to it as well.
constexpr int kAddFormHeight = 300;
// Where the keyboard's top is taken to be when the input method reports no rectangle.
constexpr int kKeyboardHeight = 300;
// Duration of the table's lift above the keyboard, in milliseconds.
constexpr int kLiftMs = 500;

// Option buttons start at 13 px and fittedPixels never goes below 9 px; card titles are never
// started below 11 px.
constexpr int kOptionFontPixels = 13;
constexpr int kOptionSmallestPixels = 9;
constexpr int kCardSmallestPixels = 11;   // below it a remark is shortened instead
constexpr int kOptionPadding = 4;     // keeps the text off the button's frame

// The highlighted option gets the selected background image. Both kinds share the grey text
// colour, the given font size and the side padding that placeOptions subtracts from the button
// width.
QString optionStyle(bool highlighted, int fontPixels)
{
    return QStringLiteral("QPushButton { border-image: url(:/images/%1); color: %2; font-size: %3px; padding: 0 %4px; }")
        .arg(highlighted ? QStringLiteral("selectBtnGround.png") : QStringLiteral("btnGround.png"), kOptionColor)
        .arg(fontPixels)
        .arg(kOptionPadding);
}

// The option's font size: smaller where the system's face would cut the text at both edges.
int fittedPixels(QFont font, const QString &text, int width)
{
    // Tries 13, 12, 11 and 10 px in turn and stops at the first that fits. If even 10 px is too
    // wide, the loop ends at 9 without measuring, so 9 px comes back whether or not the text fits.
    int pixels = kOptionFontPixels;
    for (; pixels > kOptionSmallestPixels; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(text) <= width)
            break;
    }
    return pixels;
}

// An option button. Its text is the option's title as it stands; what it paints may be shorter:
// a card's remark elided where the title is wider than the button, never its city.
class OptionButton : public QPushButton
{
public:
    // The full title stays the button's text, so text() still gives the whole option; m_shown is
    // only what gets painted, and it is also stored as a property.
    OptionButton(const QString &title, const QString &shown, QWidget *parent) : QPushButton(parent), m_shown(shown)
    {
        setText(title);
        setProperty("shownText", shown);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        // Starts from the button's own style options, so frame, state and style sheet still apply;
        // only the text is replaced.
        initStyleOption(&option);
        // User and server texts as they are: "&" is no shortcut mark here.
        option.text = QString(m_shown).replace(u'&', QStringLiteral("&&"));
        painter.drawControl(QStyle::CE_PushButton, option);
    }

private:
    QString m_shown;
};

// The leading spaces are part of the shown text, as with the network trouble text in
// emptyListText.
const QString kNoDates = QStringLiteral("     暂时没有观看日期");
const QString kNoShowings = QStringLiteral("     暂时没有观看场次");

// The text of a date or showing row without options: none listed, or why not.
QString emptyListText(ShowingChoice::ListState state, const QString &none)
{
    // A failed request shows the network trouble text, indented like the no-options texts. While a
    // request is awaited the row stays blank; otherwise the given "none" text is used.
    switch (state) {
    case ShowingChoice::ListState::Failed:
        return QStringLiteral("     ") + ShowingChoice::networkTroubleText();
    case ShowingChoice::ListState::Awaited:
        return QString();
    default:
        return none;
    }
}

} // namespace

// The city in brackets always survives whole; only the remark is cut. Example: if remark plus
// "(city)" measures 100 px against a width of 82, and "(city)" alone is 40 px, the remark is
// elided to 42 px with a trailing ellipsis and the bracket is appended. qMax keeps the elide width
// from going negative when the city alone is wider than the button.
QString WatchSelectViewController::cardOptionText(const QFont &font, const QString &remark, const QString &city, int width)
{
    const QString kept = QStringLiteral("(") + city + QStringLiteral(")");
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(remark + kept) <= width)
        return remark + kept;
    return metrics.elidedText(remark, Qt::ElideRight, qMax(0, width - metrics.horizontalAdvance(kept))) + kept;
}

WatchSelectViewController::WatchSelectViewController(QWidget *parent) : CommandController(parent)
{
    setObjectName(QStringLiteral("WatchSelectViewController"));
    // A card city chosen for any card form lands in this one too.
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::kNewCardCity, [this](const Notification &) { localCity(); });
    // Nothing chosen for another account stays: its cards, its card's dates, its form.
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::kAccountChanged, [this](const Notification &) {
        // Forgets the chosen dates, showings and cards and closes the inline form. The fields
        // exist only once buildCardForm has run, hence the check.
        m_choice.clear();
        isAddView = false;
        if (cardnumTextField) {
            cardnumTextField->clear();
            cityTextField->clear();
            remarkTextField->clear();
        }
        // Any HUD still up for the earlier account's requests is taken down before the table is
        // reloaded.
        hideProgressHUD();
        if (tabView)
            tabView->reloadData();
    });
}

WatchSelectViewController::~WatchSelectViewController() = default;

int WatchSelectViewController::optionRowHeight(int count, bool emptyHasText)
{
    // Two buttons per 45 px line, rounded up: 3 options give (3+1)/2 = 2 lines, 90 px, and 4 give
    // 90 px too. With no options, the date and showing rows keep 43 px for their explanatory text,
    // while the card row (emptyHasText false) collapses to 0.
    if (count <= 0)
        return emptyHasText ? 43 : 0;
    return (count + 1) / 2 * 45;
}

QRect WatchSelectViewController::optionButtonFrame(int index)
{
    // Even indexes go in the left column at x 15 and odd ones at x 120, each 90×35. The 45 px line
    // pitch matches optionRowHeight, so index 3 lands at (120, 50).
    return QRect(index % 2 == 0 ? 15 : 120, 5 + 45 * (index / 2), 90, 35);
}

void WatchSelectViewController::viewDidLoad()
{
    CommandController::viewDidLoad();
    // A 568-point-high screen gets the taller layout; any other height gets the 480 one.
    if (AppConfig::instance().screenSize().height() == 568)
        loadLayout();
    else
        loadLayout_4();

    tabView->setDataSource(this);
    tabView->setDelegate(this);
    isAddView = false;
    AppDelegate::getAppDelegate()->arrayOrders.clear();
    tabView->reloadData();
}

void WatchSelectViewController::loadLayout()
{
    buildLayout(568);
}

void WatchSelectViewController::loadLayout_4()
{
    buildLayout(480);
}

void WatchSelectViewController::buildLayout(int height)
{
    const int width = 320;
    resize(width, height);

    tabView = new TableView(this);
    tabView->setObjectName(QStringLiteral("tabView"));
    // The table fills the space between the title band and the confirm bar: for a height of 568 it
    // runs from y 64 to 518 and is 454 high.
    tabView->setGeometry(0, kTitleBarHeight, width, height - kTitleBarHeight - kConfirmBarHeight);

    QWidget *bar = Painted::strip(this, QRect(0, height - kConfirmBarHeight, width, kConfirmBarHeight), Qt::white,
                                  QStringLiteral("ensureBar"));
    Painted::strip(bar, QRect(0, 0, width, 1), Utils::colorWithHexString(QStringLiteral("#dbdbdb")));
    // ensureBtn's text starts as kAddTitle; ensureAdd reads it back to choose between adding to
    // the cart and ordering at once.
    ensureBtn = new QPushButton(kAddTitle, bar);
    ensureBtn->setObjectName(QStringLiteral("ensureBtn"));
    ensureBtn->setGeometry(20, 6, width - 40, 38);
    ensureBtn->setIcon(QIcon(WidgetImages::imageNamed(QStringLiteral("sureAdd.png"))));
    ensureBtn->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-size: 16px; border-radius: 4px; }")
                                 .arg(Utils::colorWithHexString(QStringLiteral("#0091a8")).name()));
    connect(ensureBtn, &QPushButton::clicked, this, &WatchSelectViewController::ensureAdd);

    // The dimmed band over the host's title bar stays usable under the HUD: a touch there closes
    // the sheet, as it does without one.
    hudUncoveredTop = kTitleBarHeight;
    // m_tableY and m_tableBottom record the table's rest position, and keyboard lifts always
    // compute from them, not from the table's current geometry. geometry().bottom() is the last
    // pixel row, so +1 gives the bar's top: 518 for the 568 layout.
    m_tableY = kTitleBarHeight;
    m_tableBottom = tabView->geometry().bottom() + 1;
    // The add-card form is built here but hidden; it is parented into a table row only while the
    // add view is open.
    buildCardForm();

    // Made after the screen may already be on show: show them explicitly.
    tabView->show();
    bar->show();
}

void WatchSelectViewController::buildCardForm()
{
    addCardView = new QWidget(this);
    addCardView->setObjectName(QStringLiteral("addCardView"));
    addCardView->resize(320, kAddFormHeight);
    addCardView->hide();

    const QString fieldStyle = QStringLiteral("QLineEdit { border: 1px solid #dbdbdb; border-radius: 3px; padding: 0 6px; "
                                              "font-size: 14px; color: #303030; background: white; }");
    const QString buttonStyle = QStringLiteral("QPushButton { background: %1; color: white; font-size: 14px; border-radius: 3px; }")
                                    .arg(Utils::colorWithHexString(QStringLiteral("#0091a8")).name());
    // Each field reports its focus changes through this controller's eventFilter, which drives the
    // keyboard lift; Return only drops the keyboard.
    auto field = [&](const QString &name, const QString &placeholder, const QRect &frame) {
        auto *edit = new QLineEdit(addCardView);
        edit->setObjectName(name);
        edit->setPlaceholderText(placeholder);
        edit->setGeometry(frame);
        edit->setStyleSheet(fieldStyle);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::returnPressed, this, &WatchSelectViewController::hiddenKeyBord);
        return edit;
    };
    auto button = [&](const QString &name, const QString &title, int tag, const QRect &frame) {
        auto *b = new QPushButton(title, addCardView);
        b->setObjectName(name);
        b->setProperty("tag", tag);
        b->setGeometry(frame);
        b->setStyleSheet(buttonStyle);
        // NoFocus keeps a tap on a form button from taking focus off a field, which would
        // otherwise lower the table in the middle of an edit.
        b->setFocusPolicy(Qt::NoFocus);
        // Each button passes its tag to btnClickAction, which dispatches on it.
        connect(b, &QPushButton::clicked, this, [this, tag] { btnClickAction(tag); });
        return b;
    };
    cardnumTextField = field(QStringLiteral("cardnumTextField"), QStringLiteral("请输入16位机顶盒卡号"), QRect(15, 10, 200, 35));
    button(QStringLiteral("scanBtn"), QStringLiteral("扫一扫"), kScanButton, QRect(225, 10, 80, 35));
    cityTextField = field(QStringLiteral("cityTextField"), QStringLiteral("请选择机顶盒所属城市"), QRect(15, 55, 200, 35));
    // Filled only by the card-city picker, which also stores the city's id.
    cityTextField->setReadOnly(true);
    button(QStringLiteral("cityBtn"), QStringLiteral("选择城市"), kCityButton, QRect(225, 55, 80, 35));
    remarkTextField = field(QStringLiteral("remarkTextField"), QStringLiteral("备注，如：客厅（12个字以内）"), QRect(15, 100, 290, 35));
    button(QStringLiteral("addConfirmBtn"), QStringLiteral("确认绑定"), kConfirmButton, QRect(15, 150, 290, 38));
}

void WatchSelectViewController::viewWillAppear(bool animated)
{
    CommandController::viewWillAppear(animated);
    appear();
}

void WatchSelectViewController::appear()
{
    AppDelegate *app = AppDelegate::getAppDelegate();
    // With no logged-in user the card list is empty; the stored currentCityId goes to the choice
    // along with the cards.
    const QList<SmartCardModel> cards = app->userModel.isEmpty() ? QList<SmartCardModel>() : AccountModel::cards(app->userModel);
    m_choice.appear(cards, UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("currentCityId")));
    // The payment result page names the card the showing plays on.
    if (m_choice.cardIndex() >= 0)
        app->currCardName = m_choice.cards().at(m_choice.cardIndex()).discribe;
    choiceChanged();
}

void WatchSelectViewController::ask(const ShowingChoice::Request &request)
{
    const RequestMaker &maker = RequestMaker::sharedInstance();
    NetworkRequestPtr sent;
    switch (request.ask) {
    case ShowingChoice::Ask::Dates:
        // Every request carries the program id and the request's city id; showing requests add the
        // chosen date, and price requests add both the date and the time.
        sent = maker.getCastDetailAction_getCastDate(_netWorkState, model.programeid, request.cityId);
        break;
    case ShowingChoice::Ask::Showings:
        sent = maker.getCastDetailAction_getCastNums(_netWorkState, request.date, model.programeid, request.cityId);
        break;
    case ShowingChoice::Ask::Price:
        sent = maker.getCastDetailAction_getChannelAndCastTime(_netWorkState, request.date, model.programeid, request.cityId,
                                                                request.time);
        break;
    }
    // takeAnswer and takeNoAnswer decide by ticket whether an answer still counts. When it does
    // not, the table is left alone, and the HUD is taken down only once no request is awaited.
    const int ticket = request.ticket;
    NetworkHelper::send(
        sent, this,
        [this, ticket](const QVariant &answer) {
            if (m_choice.takeAnswer(ticket, answer))
                choiceChanged();
            else if (!m_choice.awaitsAny())
                hideProgressHUD();
        },
        [this, ticket](const QString &, QNetworkReply *) {
            if (m_choice.takeNoAnswer(ticket))
                choiceChanged();
            else if (!m_choice.awaitsAny())
                hideProgressHUD();
        });
    if (request.ask == ShowingChoice::Ask::Price)
        showProgressHUD(kWait, 2);
    else
        showProgressHUD(kWait);
}

void WatchSelectViewController::say(const QString &text)
{
    showAllTextDialog(text);
}

void WatchSelectViewController::choiceChanged()
{
    // Every choose step ends here. This one place hides the HUD once nothing is awaited and
    // reloads all sections, so the price row and the highlights follow the choice.
    if (!m_choice.awaitsAny())
        hideProgressHUD();
    tabView->reloadData();
}

void WatchSelectViewController::selectDate(int tag)
{
    m_choice.chooseDate(tag);
    choiceChanged();
}

void WatchSelectViewController::selectTime(int tag)
{
    m_choice.chooseShowing(tag);
    choiceChanged();
}

void WatchSelectViewController::selectCard(int tag)
{
    m_choice.chooseCard(tag);
    // chooseCard may keep the earlier card. The app-wide card name and city id follow only when
    // the tapped card actually became the chosen one.
    if (m_choice.cardIndex() == tag) {
        AppDelegate *app = AppDelegate::getAppDelegate();
        const SmartCardModel &card = m_choice.cards().at(tag);
        app->currCardName = card.discribe;
        app->CardCityID = card.cityId;
    }
    choiceChanged();
}

void WatchSelectViewController::addCardClickAction()
{
    // The limit is checked against the cards the choice holds, before the form opens; confirmCard
    // checks again against the account's cards.
    if (m_choice.cards().size() >= CardForm::kMaxCards) {
        showProgressHUD(QStringLiteral("您最多能绑定五个机顶盒卡号。"), 2);
        return;
    }
    // isAddView makes the next reload put the form in place of the add button in section 3.
    isAddView = true;
    tabView->reloadData();
}

void WatchSelectViewController::btnClickAction(int tag)
{
    switch (tag) {
    case kScanButton: {
        // Over the host screen: the chooser is a sheet inside it, not a screen of its own.
        ViewController *over = uithis ? static_cast<ViewController *>(uithis.data()) : this;
        const CodeScan::Scan scan = CodeScan::start(this, over, [this](const CodeReader::Symbol &symbol) { imagePickerController(symbol.text); });
        _reader = scan.reader;
        _clickDism = scan.cancel;
        break;
    }
    case kCityButton:
        // Without loaded cities there is nothing to pick, so the tap does nothing.
        if (AppDelegate::getAppDelegate()->arrayWithCity.isEmpty())
            return;
        // Dropping the card-number field's focus lowers the table before the picker is pushed.
        cardnumTextField->clearFocus();
        ScreenRegistry::push(uithis, [] {
            const auto &make = ScreenRegistry::shared().cardCityPicker;
            // When no picker factory is registered, push is handed nullptr.
            return make ? make(AppDelegate::getAppDelegate()->arrayWithCity) : nullptr;
        });
        break;
    case kConfirmButton:
        confirmCard();
        break;
    default:
        break;
    }
}

void WatchSelectViewController::localCity()
{
    // The picker's city name is read from the OtherCity default; the form may not exist yet when
    // the notification arrives, hence the check.
    if (cityTextField)
        cityTextField->setText(UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("OtherCity")));
}

void WatchSelectViewController::clickDim()
{
    if (_reader)
        _reader->dismiss();
}

void WatchSelectViewController::imagePickerController(const QString &text)
{
    // Checked like typed text when the form is confirmed.
    cardnumTextField->setText(text);
}

void WatchSelectViewController::confirmCard()
{
    hiddenKeyBord();
    // m_adding blocks a second submit while one is in flight; the answer handlers and the login's
    // end step clear it again.
    if (m_adding)
        return;
    const QString number = cardnumTextField->text();
    const QString remark = remarkTextField->text();
    AppDelegate *app = AppDelegate::getAppDelegate();
    // The form checks run first, against the account's current card count. Only when they pass is
    // the stored card city checked, with its own message.
    QString problem = CardForm::inlineFormProblem(number, cityTextField->text(), remark,
                                                  int(AccountModel::cards(app->userModel).size()));
    if (problem.isEmpty())
        problem = CardForm::requestProblem(QStringLiteral("请选择机顶卡所属城市"));
    if (!problem.isEmpty()) {
        showProgressHUD(problem, 2);
        return;
    }
    m_adding = true;
    // An answer for the account before adds nothing to the one shown now.
    const int account = AccountModel::accountTicket();
    NetworkHelper::send(
        RequestMaker::sharedInstance().getSmartCardAction_addSmartCard(_netWorkState, number, CardForm::storedCardCityId(), remark,
                                                                       AccountModel::userId(app->userModel)),
        this,
        [this, number, account](const QVariant &answer) {
            // An answer that arrives after the account changed only releases m_adding.
            if (AccountModel::isCurrentAccountTicket(account))
                takeAddAnswer(answer, number);
            else
                m_adding = false;
        },
        [this, number, account](const QString &, QNetworkReply *) {
            if (AccountModel::isCurrentAccountTicket(account))
                addFailed(number);
            else
                m_adding = false;
        });
    showProgressHUD(QStringLiteral("正在添加..."));
}

void WatchSelectViewController::takeAddAnswer(const QVariant &answer, const QString &number)
{
    hideProgressHUD();
    qCDebug(lcMovies).noquote() << "dict = " << AccountModel::loggable(answer);
    // A reply that is not a map is handled like a lost answer, since the card may still have been
    // bound.
    if (!Values::isMap(answer)) {
        addFailed(number);
        return;
    }
    const QVariant code = Values::value(answer, QStringLiteral("errCode"));
    const QString msg = Values::shownText(answer, QStringLiteral("msg"));
    // An answer without any errCode ends the attempt silently.
    if (Values::isNull(code)) {
        m_adding = false;
        return;
    }
    // With -1 the server's message is shown and the form stays open for another try. With 0 the
    // message goes over the navigation controller and a login refresh follows with added set to
    // true. Any other code only ends the attempt.
    switch (Values::integerValue(code)) {
    case -1:
        showProgressHUD(msg, 2);
        m_adding = false;
        break;
    case 0: {
        // Over the whole screen, where the "请稍候" of the login that follows does not replace it.
        NavigationController *nav = uithis ? uithis->navigationController() : nullptr;
        showMessageOver(nav ? static_cast<QWidget *>(nav) : this, msg, 2);
        relogin(number, true);
        break;
    }
    default:
        m_adding = false;
        break;
    }
}

void WatchSelectViewController::addFailed(const QString &number)
{
    hideProgressHUD();
    showAllTextDialog(kNetworkTrouble);
    // The server may have bound the card before the answer was lost: the login brings its list.
    relogin(number, false);
}

void WatchSelectViewController::relogin(const QString &number, bool added)
{
    RefreshLogin::Steps steps;
    // After the login, the card counts as added when the server said so, or when its number now
    // appears among the account's cards. A lost answer with no listed card leaves the form and its
    // fields as they were.
    steps.succeeded = [this, number, added](const QVariant &) {
        bool listed = false;
        for (const SmartCardModel &card : AccountModel::cards(AppDelegate::getAppDelegate()->userModel))
            listed = listed || card.smartCardID == number;
        if (added || listed)
            cardAdded();
    };
    // ended runs however the login finishes and releases m_adding; only a login that got no answer
    // adds the network trouble dialog.
    steps.ended = [this](RefreshLogin::End end) {
        m_adding = false;
        if (end == RefreshLogin::End::NoAnswer)
            showAllTextDialog(kNetworkTrouble);
    };
    // A login that does not start releases the lock here.
    if (!RefreshLogin::start(this, kLogin, kLoginAgain, steps))
        m_adding = false;
}

void WatchSelectViewController::cardAdded()
{
    // Closes the form and empties it before appear() reloads everything.
    isAddView = false;
    cardnumTextField->clear();
    cityTextField->clear();
    remarkTextField->clear();
    // The appearing steps again: the cards anew, the first one chosen, the dates asked again.
    appear();
}

bool WatchSelectViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Only the three form fields are watched for focus. The event always goes on to the base
    // filter, so none is swallowed here.
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (field && (field == cardnumTextField || field == cityTextField || field == remarkTextField)) {
        if (event->type() == QEvent::FocusIn)
            textFieldDidBeginEditing(field);
        else if (event->type() == QEvent::FocusOut)
            textFieldDidEndEditing(field);
    }
    return CommandController::eventFilter(watched, event);
}

int WatchSelectViewController::keyboardTop() const
{
    // The input method's rectangle is in window coordinates and is mapped into this widget. With
    // no valid rectangle the keyboard is taken to be 300 px tall from the bottom, which puts its
    // top at 268 in the 568 layout.
    const QRectF keyboard = QGuiApplication::inputMethod()->keyboardRectangle();
    if (keyboard.isValid() && !keyboard.isEmpty() && window())
        return mapFrom(window(), keyboard.topLeft().toPoint()).y();
    return height() - kKeyboardHeight;
}

void WatchSelectViewController::textFieldDidBeginEditing(QLineEdit *textField)
{
    // Where the field's bottom is with the table at rest, whatever a lift under way has done.
    const int bottom = m_tableY + textField->mapTo(tabView, QPoint(0, textField->height())).y();
    const int top = keyboardTop();
    // Example: a field whose bottom is 400 px down the table gives 464; with the keyboard top at
    // 268, the table moves to 64 − 196 = −132. A field already above the keyboard returns the
    // table to rest.
    moveTable(bottom > top ? m_tableY - (bottom - top) : m_tableY);
}

void WatchSelectViewController::textFieldDidEndEditing(QLineEdit *)
{
    // Losing focus always puts the table back at rest. When another field takes focus right after,
    // its lift replaces this one.
    moveTable(m_tableY);
}

void WatchSelectViewController::moveTable(int y)
{
    // A lift already running is stopped, so the new one starts from wherever the table is now and
    // only one animation drives its geometry.
    if (auto *running = findChild<QPropertyAnimation *>(QStringLiteral("lift"), Qt::FindDirectChildrenOnly)) {
        running->stop();
        running->deleteLater();
    }
    // The table's bottom stays on the confirm bar: no strip of the sheet opens under the lifted
    // form for a tap to fall through to.
    const QRect target(0, y, tabView->width(), m_tableBottom - y);
    // With animations off, the table jumps straight to its target.
    if (!Animations::enabled()) {
        tabView->setGeometry(target);
        return;
    }
    auto *lift = new QPropertyAnimation(tabView, "geometry", this);
    lift->setObjectName(QStringLiteral("lift"));
    lift->setDuration(kLiftMs);
    lift->setEndValue(target);
    lift->start(QAbstractAnimation::DeleteWhenStopped);
}

void WatchSelectViewController::ensureAdd()
{
    // confirmProblem covers what the choice itself lacks; each branch below then checks that the
    // lists hold options.
    if (const QString problem = m_choice.confirmProblem(); !problem.isEmpty()) {
        showProgressHUD(problem, 2);
        return;
    }
    // The button's text picks the action: the add title adds to the cart, and any other text
    // orders at once.
    if (ensureBtn->text() == kAddTitle)
        addToCart();
    else
        orderNow();
}

void WatchSelectViewController::addToCart()
{
    if (!m_choice.listsHoldOptions()) {
        showProgressHUD(QStringLiteral("请选择观看时间"), 2);
        return;
    }

    // The cart row carries name, price, city, program, date, time, card, channel, image address,
    // showing detail id and badge in the numbered fields; orderNow fills the same fields for
    // payment.
    CommandModel item;
    item.command9 = model.name;
    item.command5 = price();
    item.command11 = cityId();
    item.command1 = model.programeid;
    item.command2 = dateStr();
    item.command3 = timeStr();
    item.command4 = selectCardId();
    item.command8 = strChannel();
    item.setImageUrlText(imageUrl.isEmpty() ? QStringLiteral("") : imageUrl.toString(QUrl::FullyEncoded));
    item.command10 = strCastdetailId();
    item.hotImgTag = model.hotImgTag;

    // Success is said only for a row that was written.
    if (!putInCart(item))
        return;
    // Said on the screen that stays: the sheet slides away half a second later.
    auto *stays = qobject_cast<CommandController *>(uithis.data());
    (stays ? stays : this)->showProgressHUD(QStringLiteral("成功添加到购物车"), 2);
    QTimer::singleShot(kCloseAfterAddMs, this, &WatchSelectViewController::hiddenView);
}

void WatchSelectViewController::orderNow()
{
    if (!m_choice.listsHoldOptions()) {
        showProgressHUD(QStringLiteral("请选择观看时间"), 2);
        return;
    }
    auto item = QSharedPointer<CommandModel>::create();
    item->command1 = model.programeid;
    item->command2 = dateStr();
    item->command3 = timeStr();
    item->command4 = selectCardId();
    item->command5 = price();
    item->command8 = strChannel();
    item->command9 = model.name;
    item->command10 = strCastdetailId();
    item->command11 = cityId();
    item->imageUrl = imageUrl;
    item->hotImgTag = model.hotImgTag;

    // The sheet starts sliding away 100 ms later, after the payment screen has been pushed over
    // the host.
    QTimer::singleShot(100, this, &WatchSelectViewController::hiddenView);

    const auto &make = ScreenRegistry::shared().paymentScreen;
    // The payment screen is built from a one-item opening marked as not coming from the cart, with
    // the choice's price in cents as the amount due. When no factory is registered, push receives
    // nullptr.
    ScreenRegistry::push(uithis, [&]() -> ViewController * {
        if (!make)
            return nullptr;
        PaymentOpening opening;
        opening.isShopCar = false;
        opening.model = item;
        opening.items = {item};
        opening.amountDue = m_choice.priceCents();
        return make(opening);
    });
}

void WatchSelectViewController::slideIn()
{
    // The sheet is raised first so it slides in over its sibling widgets.
    raise();
    slideTo(0);
}

void WatchSelectViewController::hiddenView()
{
    // x 320 puts the sheet just past the right edge of the 320-wide layout. The cart count
    // notification goes out on every close.
    slideTo(320);
    NotificationCenter::defaultCenter().postNotification(NotificationNames::kChangeNumShopCar);
}

void WatchSelectViewController::slideTo(int x)
{
    // As in moveTable, a running slide is stopped so the new one starts from the current position.
    if (auto *running = findChild<QPropertyAnimation *>(QStringLiteral("slide"), Qt::FindDirectChildrenOnly)) {
        running->stop();
        running->deleteLater();
    }
    const QPoint target(x, 0);
    if (!Animations::enabled()) {
        move(target);
        return;
    }
    auto *slide = new QPropertyAnimation(this, "pos", this);
    slide->setObjectName(QStringLiteral("slide"));
    slide->setDuration(kSlideMs);
    slide->setEndValue(target);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void WatchSelectViewController::hiddenKeyBord()
{
    // Only a line edit inside this sheet loses focus; a focused widget elsewhere is left alone.
    if (auto *field = qobject_cast<QLineEdit *>(focusWidget()); field && isAncestorOf(field))
        field->clearFocus();
}

void WatchSelectViewController::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // A press that the table or its rows left unhandled passes up to here: it is no touch on the
    // sheet's own area, and never falls through to close it. Where it is comes from the window,
    // as the table may have moved under it since (its field gave up the keyboard).
    if (childAt(mapFrom(window(), event->scenePosition().toPoint())))
        return;
    // A touch on the sheet's own area, outside the table and the confirm bar, closes it.
    hiddenView();
    hiddenKeyBord();
}

void WatchSelectViewController::paintEvent(QPaintEvent *event)
{
    CommandController::paintEvent(event);
    QPainter painter(this);
    // A black band at alpha 90 of 255 over the top 64 px dims the host's title bar behind the
    // sheet.
    painter.fillRect(QRect(0, 0, width(), kTitleBarHeight), QColor(0, 0, 0, 90));
}

int WatchSelectViewController::numberOfSections(TableView *)
{
    // Section 0 is the movie row, 1 the dates, 2 the showings and 3 the cards with the add row;
    // only section 3 has a second row.
    return 4;
}

int WatchSelectViewController::numberOfRows(TableView *, int section)
{
    return section == 3 ? 2 : 1;
}

int WatchSelectViewController::heightForHeader(TableView *, int section)
{
    // The movie row has no header; the other sections get a 30 px title label.
    return section == 0 ? 0 : kHeaderHeight;
}

QWidget *WatchSelectViewController::viewForHeader(TableView *, int section)
{
    static const QStringList titles{QString(), QStringLiteral("观看日期"), QStringLiteral("观看场次"), QStringLiteral("观看客厅")};
    if (section <= 0 || section >= titles.size())
        return nullptr;
    auto *header = new QLabel(QStringLiteral("  ") + titles.at(section));
    header->setTextFormat(Qt::PlainText);
    header->setObjectName(QStringLiteral("sectionHeader%1").arg(section));
    Painted::fill(header, backGroundColor);
    header->setStyleSheet(QStringLiteral("color: #303030; font-size: 14px;"));
    return header;
}

void WatchSelectViewController::didEndDisplayingCell(TableView *, QWidget *cell, const IndexPath &)
{
    // The form outlives the rows that show it.
    if (addCardView && cell->isAncestorOf(addCardView)) {
        addCardView->hide();
        // The form is reparented to the controller so that deleting the row does not delete the
        // form with it.
        addCardView->setParent(this);
    }
}

int WatchSelectViewController::heightForRow(TableView *, const IndexPath &indexPath)
{
    // The add row is 300 px high with the form open and 43 px as a button.
    const int addRow = isAddView ? kAddFormHeight : kAddRowHeight;
    switch (indexPath.section) {
    case 0:
        return MovieDetailTableViewCell::kHeight;
    case 1:
        return optionRowHeight(int(_arrayDate().size()), true);
    case 2:
        return optionRowHeight(int(_arrayTime().size()), true);
    case 3:
        // With no cards, the add row takes row 0 and row 1 is 0 px high; with cards, row 0 holds
        // the card options and row 1 the add row.
        if (indexPath.row == 0)
            return _arrayCard().isEmpty() ? addRow : optionRowHeight(int(_arrayCard().size()), false);
        return _arrayCard().isEmpty() ? 0 : addRow;
    default:
        return 0;
    }
}

void WatchSelectViewController::placeOptions(QWidget *cell, const QStringList &titles, int highlight,
                                             void (WatchSelectViewController::*action)(int), const QString &namePrefix)
{
    // Card options are told apart by the action passed in. They get the shrinking and eliding
    // below, while dates and showings only get a fitted font size.
    const bool cards = action == &WatchSelectViewController::selectCard;
    for (int i = 0; i < titles.size(); ++i) {
        const QString &title = titles.at(i);
        const QRect frame = optionButtonFrame(i);
        // room is the button width less both paddings: 90 − 8 = 82 px.
        const int room = frame.width() - 2 * kOptionPadding;
        QString shown = title;
        int pixels = kOptionFontPixels;
        if (cards) {
            // The title shrinks a little to fit; what still does not fit loses the end of its
            // remark, and a smaller face keeps the start of a remark beside a long city.
            const SmartCardModel &card = _arrayCard().at(i);
            QFont font = this->font();
            // Starts at the fitted size but no lower than 11 px, then steps down to 9. Example: a
            // title that fits at 12 px starts there; if its remark shrinks to a bare ellipsis at
            // 12, the loop tries 11 and 10 and stops at 9 whatever the result.
            for (pixels = qMax(kCardSmallestPixels, fittedPixels(font, title, room));; --pixels) {
                font.setPixelSize(pixels);
                shown = cardOptionText(font, card.discribe, card.cityName, room);
                // A remark counts as lost only when it is non-empty and the shown text begins with
                // the ellipsis, meaning nothing of it is left.
                const bool keepsRemark = card.discribe.isEmpty() || !shown.startsWith(QChar(0x2026));
                if ((keepsRemark && QFontMetrics(font).horizontalAdvance(shown) <= room) || pixels <= kOptionSmallestPixels)
                    break;
            }
        } else {
            pixels = fittedPixels(font(), title, room);
        }
        auto *button = new OptionButton(title, shown, cell);
        button->setObjectName(namePrefix + QString::number(i));
        button->setGeometry(frame);
        button->setStyleSheet(optionStyle(i == highlight, pixels));
        button->setProperty("tag", i);
        button->setFocusPolicy(Qt::NoFocus);
        // Each button calls the given member with its index, which is also its tag.
        connect(button, &QPushButton::clicked, this, [this, action, i] { (this->*action)(i); });
    }
}

QWidget *WatchSelectViewController::cellForRow(TableView *, const IndexPath &indexPath)
{
    // The movie row is rebuilt on each reload, so its price follows the current choice.
    if (indexPath.section == 0) {
        auto *cell = new MovieDetailTableViewCell;
        cell->movieName->setText(model.name);
        ViewParts::showBadge(cell->hotImageView, model.hotImgTag);
        // The price label shows only when price() has text; the amount comes from the choice in
        // cents, or 0 when the choice holds none.
        if (price().isEmpty()) {
            cell->moviePrice->hide();
        } else {
            cell->moviePrice->setText(QStringLiteral("￥") + Money::yuan(m_choice.priceCents().value_or(0)));
            cell->moviePrice->show();
        }
        ImageLoader::shared().setImageWithURL(cell->movieImage, imageUrl, WidgetImages::imageNamed(QStringLiteral("300300.png")));
        return cell;
    }

    // True for row 1 when there are cards and for row 0 when there are none: the add row moves up
    // when the card list is empty.
    const bool addRowHere = indexPath.section == 3 && (indexPath.row == 1) != _arrayCard().isEmpty();
    if (addRowHere && isAddView) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("addCardRow"));
        // The long-lived form moves into the new row; didEndDisplayingCell takes it back when the
        // row goes away.
        addCardView->setParent(row);
        addCardView->setGeometry(0, 0, 320, kAddFormHeight);
        addCardView->show();
        return row;
    }
    if (addRowHere) {
        // Showing the button again closes the form and drops whatever was typed in it.
        addCardView->hide();
        cardnumTextField->clear();
        cityTextField->clear();
        remarkTextField->clear();
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("addCell"));
        auto *button = new QPushButton(QStringLiteral("+ 添加观看客厅"), row);
        button->setObjectName(QStringLiteral("addCardBtn"));
        button->setGeometry(15, 4, 200, 35);
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("QPushButton { color: #0091a8; font-size: 14px; text-align: left; }"));
        connect(button, &QPushButton::clicked, this, &WatchSelectViewController::addCardClickAction);
        // addCell keeps the most recently built button row.
        addCell = row;
        return row;
    }

    auto *cell = new DetailTableViewCell;
    if (indexPath.section == 3 && indexPath.row == 1)
        return cell;   // no cards: the empty second row
    QFont font;
    font.setPixelSize(14);
    cell->textLabel->setFont(font);
    cell->textLabel->setStyleSheet(QStringLiteral("color: %1;").arg(kOptionColor));
    switch (indexPath.section) {
    case 1:
        // An empty list gets its explanatory text, and placeOptions then adds no buttons for it.
        if (_arrayDate().isEmpty())
            cell->textLabel->setText(emptyListText(m_choice.datesState(), kNoDates));
        // dataTag, timeTag and cardTag give the index of the option to highlight.
        placeOptions(cell, _arrayDate(), dataTag(), &WatchSelectViewController::selectDate, QStringLiteral("dateBtn"));
        break;
    case 2:
        if (_arrayTime().isEmpty())
            cell->textLabel->setText(emptyListText(m_choice.showingsState(), kNoShowings));
        placeOptions(cell, _arrayTime(), timeTag(), &WatchSelectViewController::selectTime, QStringLiteral("timeBtn"));
        break;
    case 3: {
        QStringList titles;
        for (const SmartCardModel &card : _arrayCard())
            titles.append(card.discribe + QStringLiteral("(%1)").arg(card.cityName));
        placeOptions(cell, titles, cardTag(), &WatchSelectViewController::selectCard, QStringLiteral("cardBtn"));
        break;
    }
    default:
        break;
    }
    return cell;
}
