/*
 * Lets the user choose a date, a showing and a smart card for the program in model, asks the
 * server for each step's options, and then either orders the showing at once or puts it in the
 * cart. viewDidLoad asks for the dates and picking a date asks for its showings; once date and
 * showing are set, choosing a showing or a card, or opening the showings sheet, asks for channel
 * and price, in the card's city when a card is chosen. The three labels hold the choices, with
 * kNoDate, kNoTime and kNoCard meaning not chosen, and each answer is checked against them so that
 * one asked for older choices is dropped. Price, channel, castdetail id, city and card fill from
 * answers and the card choice, and each new choice clears the price fields first. Ordering and
 * adding to the cart both need every choice and a known price.
 */
#include "screens/cart/WatchViewController.h"

#include "core/base/Logging.h"
#include "core/account/AccountModel.h"
#include "core/account/SmartCardModel.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "core/base/Values.h"
#include "core/cart/CastDetailModel.h"
#include "core/cart/PaymentOpening.h"
#include "core/base/Money.h"
#include "Platform/ui/ActionSheet.h"
#include "Platform/ui/NavigationController.h"
#include "service/NetworkHelper.h"
#include "service/RequestMaker.h"
#include "ui/widgets/Painted.h"
#include "ui/ViewParts.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kWidth = 320;
constexpr int kTitleHeight = 64;
const QString kWait = QStringLiteral("请稍候");
const QString kNetworkTrouble = QStringLiteral("网络不给力，请稍候重试");

} // namespace

WatchViewController::WatchViewController(QWidget *parent) : CommandController(parent)
{
    setObjectName(QStringLiteral("WatchViewController"));
}

WatchViewController::~WatchViewController() = default;

void WatchViewController::viewDidLoad()
{
    CommandController::viewDidLoad();
    buildViews();
    // The option lists start empty on each load, and so does the app-wide arrayOrders.
    _array1Date.clear();
    _array2Time.clear();
    _array3Card.clear();
    AppDelegate::getAppDelegate()->arrayOrders.clear();
    // This is the first request, for the dates; either its answer or its failure enables the date
    // button.
    send(kCastDates);
    showProgressHUD(kWait, 2);
}

void WatchViewController::buildViews()
{
    const ViewParts::TitleBar bar = ViewParts::titleBar(this, kWidth, kTitleHeight, QStringLiteral("backButton"), model.name,
                                                        textTittleColor);
    tittleGroundView = bar.ground;
    Painted::fill(tittleGroundView, backGroundColor);
    connect(bar.back, &QPushButton::clicked, this, &WatchViewController::clickBackBtn);

    // One line per choice: what is chosen on the left, the button that opens its sheet on the right.
    const auto choiceLine = [this](int y, const QString &caption, const QString &labelName, const QString &start,
                                   const QString &buttonName, const QString &buttonTitle, QLabel *&label, QPushButton *&button) {
        auto *title = ViewParts::plainLabel(this, labelName + QStringLiteral("Caption"), QRect(15, y, 70, 40));
        title->setText(caption);
        title->setStyleSheet(QStringLiteral("color: #303030; font-size: 14px;"));
        label = ViewParts::plainLabel(this, labelName, QRect(85, y, 140, 40));
        label->setText(start);
        label->setStyleSheet(QStringLiteral("color: #656565; font-size: 14px;"));
        if (buttonName.isEmpty())
            return;
        button = new QPushButton(buttonTitle, this);
        button->setObjectName(buttonName);
        button->setGeometry(230, y + 3, 75, 34);
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(QStringLiteral("QPushButton { border-image: url(:/images/btnGround.png); color: #656565; font-size: 13px; }"
                                             "QPushButton:disabled { color: #bfbfbf; }"));
    };
    // This is a throwaway out-parameter for the channel line, which has no button, so it stays
    // null.
    QPushButton *none = nullptr;
    choiceLine(84, QStringLiteral("观看日期"), QStringLiteral("_label1Date"), kNoDate, QStringLiteral("_btn1Date"),
               QStringLiteral("选择"), _label1Date, _btn1Date);
    choiceLine(134, QStringLiteral("观看场次"), QStringLiteral("_label2Time"), kNoTime, QStringLiteral("_btn2Time"),
               QStringLiteral("选择"), _label2Time, _btn2Time);
    choiceLine(184, QStringLiteral("观看客厅"), QStringLiteral("_label3Card"), kNoCard, QStringLiteral("_btn3Card"),
               QStringLiteral("选择"), _label3Card, _btn3Card);
    choiceLine(234, QStringLiteral("频道"), QStringLiteral("_labelDesc"), kNoChannel, QString(), QString(), _labelDesc, none);
    connect(_btn1Date, &QPushButton::clicked, this, &WatchViewController::clickBtn1Date);
    connect(_btn2Time, &QPushButton::clicked, this, &WatchViewController::clickBtn2Time);
    connect(_btn3Card, &QPushButton::clicked, this, &WatchViewController::clickBtn3Card);
    // The dates are there to choose once their first answer came.
    _btn1Date->setEnabled(false);

    const QString look = QStringLiteral("QPushButton { background: %1; color: white; font-size: 16px; border-radius: 4px; }");
    _btnShopCar = new QPushButton(QStringLiteral("加入购物车"), this);
    _btnShopCar->setObjectName(QStringLiteral("_btnShopCar"));
    _btnShopCar->setGeometry(20, 300, 130, 40);
    _btnShopCar->setStyleSheet(look.arg(blueColor.name()));
    _btnOk = new QPushButton(QStringLiteral("立即点播"), this);
    _btnOk->setObjectName(QStringLiteral("_btnOk"));
    _btnOk->setGeometry(170, 300, 130, 40);
    _btnOk->setStyleSheet(look.arg(blueColor.name()));
    for (QPushButton *button : {_btnShopCar, _btnOk})
        button->setFocusPolicy(Qt::NoFocus);
    connect(_btnShopCar, &QPushButton::clicked, this, &WatchViewController::clickBtnAddShopCar);
    connect(_btnOk, &QPushButton::clicked, this, &WatchViewController::clickBtnOk);

    // Made after the screen may already be on show: show them explicitly.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->show();
    line->raise();
}

void WatchViewController::clickBackBtn()
{
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(false);
}

// The tag is what actionSheet_clickedButtonAtIndex switches on to tell which choice the sheet
// answers; the sheet is a child of this screen.
ActionSheet *WatchViewController::showSheet(int tag, const QStringList &titles)
{
    auto *sheet = new ActionSheet(QStringLiteral("选择"), QStringLiteral("取消"), QString(), titles, this);
    sheet->setObjectName(QStringLiteral("sheet%1").arg(tag));
    sheet->setTag(tag);
    sheet->setClickHandler([this](ActionSheet *chosen, int index) { actionSheet_clickedButtonAtIndex(chosen, index); });
    sheet->showInView(this);
    return sheet;
}

void WatchViewController::clickBtn1Date()
{
    // The sheet shows the dates already held while they are asked for again; a newer list only
    // appears the next time the sheet is opened.
    showSheet(kDateSheet, _array1Date);
    send(kCastDates);
}

void WatchViewController::clickBtn2Time()
{
    // Like the dates, the showings sheet uses the list at hand, and the price is asked for again
    // if date and showing are already set.
    showSheet(kTimeSheet, _array2Time);
    requestPrice();
}

void WatchViewController::clickBtn3Card()
{
    showSheet(kCardSheet, {QStringLiteral("绑定新智能卡"), QStringLiteral("选择已绑定智能卡")});
}

// Only cards with a description are kept; the bound-card sheet is built from this same filtered
// list, so chooseBoundCard can pair a sheet index with a card.
QList<SmartCardModel> WatchViewController::boundCards() const
{
    QList<SmartCardModel> named;
    for (const SmartCardModel &card : AccountModel::cards(AppDelegate::getAppDelegate()->userModel))
        if (!card.discribe.isEmpty())
            named.append(card);
    return named;
}

void WatchViewController::actionSheet_clickedButtonAtIndex(ActionSheet *actionSheet, int buttonIndex)
{
    // A null sheet or the cancel button changes nothing.
    if (!actionSheet || buttonIndex == actionSheet->cancelButtonIndex())
        return;
    switch (actionSheet->tag()) {
    // The option as the sheet showed it: the list may have been asked again meanwhile.
    case kDateSheet:
        if (buttonIndex < 0 || buttonIndex >= actionSheet->numberOfButtons())
            return;
        _label1Date->setText(actionSheet->buttonTitleAtIndex(buttonIndex));
        // A new date makes the channel and price unknown and asks for that date's showings.
        clearPrice();
        send(kCastNums);
        break;
    case kTimeSheet:
        if (buttonIndex < 0 || buttonIndex >= actionSheet->numberOfButtons())
            return;
        _label2Time->setText(actionSheet->buttonTitleAtIndex(buttonIndex));
        clearPrice();
        requestPrice();
        break;
    case kCardSheet:
        // Index 0 opens the add-card screen; index 1 lists the bound cards, each shown as
        // "description (city)".
        if (buttonIndex == 0) {
            ScreenRegistry::push(this, ScreenRegistry::shared().addCardScreen);
        } else if (buttonIndex == 1) {
            _array3Card.clear();
            for (const SmartCardModel &card : boundCards())
                _array3Card.append(QStringLiteral("%1 (%2)").arg(card.discribe, card.cityName));
            showSheet(kBoundCardSheet, _array3Card);
        }
        break;
    case kBoundCardSheet:
        chooseBoundCard(buttonIndex);
        break;
    default:
        break;
    }
}

void WatchViewController::chooseBoundCard(int index)
{
    const QList<SmartCardModel> cards = boundCards();
    // The index has to exist both in the cards read now and in the texts the sheet was built from;
    // if the cards changed in between, an index past either end is ignored.
    if (index < 0 || index >= cards.size() || index >= _array3Card.size())
        return;
    const SmartCardModel &card = cards.at(index);
    _label3Card->setText(_array3Card.at(index));
    // The payment result page names the card the showing plays on.
    AppDelegate::getAppDelegate()->currCardName = _label3Card->text();
    // City and card id feed the request made in the card's city and the item that gets ordered.
    _cityID = card.cityId;
    _selectCard = card.id;
    clearPrice();
    requestPrice();
}

void WatchViewController::clearPrice()
{
    // Putting the channel label back to its placeholder makes choicesComplete refuse until a new
    // price answer arrives.
    _labelDesc->setText(kNoChannel);
    _strChannel = QStringLiteral("");
    _strPrice = QStringLiteral("");
    _strCastdetailId = QStringLiteral("");
}

void WatchViewController::requestPrice()
{
    // A showing is asked for only once a date and a showing are chosen; with a card, in its city.
    if (_label1Date->text() == kNoDate || _label2Time->text() == kNoTime)
        return;
    // For example, with date and showing set but the card still at kNoCard, the request without a
    // city is sent; once a card is chosen, the one carrying _cityID is sent.
    send(_label3Card->text() == kNoCard ? kChannelWithoutCity : kChannelAndCastTime);
}

void WatchViewController::send(int requestCode)
{
    // These are the choices as they stand at sending time; stillCurrent compares them with the
    // labels when the answer comes back.
    const Asked asked{requestCode, _label1Date->text(), _label2Time->text(), _label3Card->text()};
    const RequestMaker &maker = RequestMaker::sharedInstance();
    const QString empty = QStringLiteral("");
    NetworkRequestPtr request;
    switch (requestCode) {
    case kCastDates:
        request = maker.getCastDetailAction_getCastDate(_netWorkState, model.programeid, empty);
        break;
    case kCastNums:
        request = maker.getCastDetailAction_getCastNums(_netWorkState, asked.date, model.programeid, empty);
        break;
    case kChannelWithoutCity:
        request = maker.getCastDetailAction_getChannelAndCastTime(_netWorkState, asked.date, asked.time, model.programeid);
        break;
    case kChannelAndCastTime:
        request = maker.getCastDetailAction_getChannelAndCastTime(_netWorkState, asked.date, model.programeid, _cityID, asked.time);
        break;
    default:
        return;
    }
    NetworkHelper::send(
        request, this,
        [this, asked](const QVariant &answer) {
            // A successful answer for choices that have since changed is logged and dropped, so it
            // cannot overwrite newer lists or a newer price.
            if (!stillCurrent(asked)) {
                qCDebug(lcCart) << "late answer dropped, code" << asked.code;
                return;
            }
            requestUserCallBack(answer, asked.code);
        },
        [this, asked](const QString &text, QNetworkReply *reply) {
            if (asked.code == kCastDates)
                _btn1Date->setEnabled(true);   // so that the dates can be asked again
            // A failure for outdated choices only hides the waiting hint and shows no dialog.
            if (!stillCurrent(asked)) {
                hideProgressHUD();
                return;
            }
            requestOnComplete(QVariant(), text, asked.code, reply);
        });
}

// Example: showings are asked for date A, and the user picks date B before the answer; A differs
// from the label's B, so the answer is stale. Answers for the dates always count as current.
bool WatchViewController::stillCurrent(const Asked &asked) const
{
    switch (asked.code) {
    case kCastNums:
        return asked.date == _label1Date->text();
    case kChannelWithoutCity:
    case kChannelAndCastTime:
        return asked.date == _label1Date->text() && asked.time == _label2Time->text() && asked.card == _label3Card->text();
    default:
        return true;
    }
}

void WatchViewController::requestUserCallBack(const QVariant &answer, int requestCode)
{
    hideProgressHUD();
    qCDebug(lcCart).noquote() << "dict =" << Values::describe(answer);
    if (requestCode == kCastDates)
        _btn1Date->setEnabled(true);
    // Any failure text in the answer is shown first; the lists below are still read from that same
    // answer.
    takeAnswerMessage(answer);
    switch (requestCode) {
    case kCastDates:
        // The new list replaces the old one only here; an open sheet keeps the titles it was built
        // with.
        _array1Date = CastDetailModel::optionTexts(Values::value(answer, QStringLiteral("castDates")));
        break;
    case kCastNums:
        _array2Time = CastDetailModel::optionTexts(Values::value(answer, QStringLiteral("castNums")));
        break;
    case kChannelWithoutCity:
    case kChannelAndCastTime: {
        // Only a showing the server has: a refusal leaves channel and price unknown.
        if (!Values::errCodeIsZero(answer))
            break;
        const QVariant channel = Values::value(answer, QStringLiteral("channel"));
        const QVariant price = Values::value(answer, QStringLiteral("price"));
        if (!Values::isPresent(channel) || !CastDetailModel::isPriceValue(price))
            break;
        _strChannel = Values::describe(channel);
        _labelDesc->setText(_strChannel);
        _strPrice = Values::describe(price);
        // Only the request in the card's city gives a castdetail id, and ordering or adding to the
        // cart needs it, so the request without a city yields only a channel and a price.
        if (requestCode == kChannelAndCastTime)
            _strCastdetailId = Values::shownText(answer, QStringLiteral("castdetailId"));
        break;
    }
    default:
        break;
    }
}

void WatchViewController::takeAnswerMessage(const QVariant &answer)
{
    // kNetworkTrouble is handed over as the fallback text; an empty result shows no dialog.
    if (const QString text = CastDetailModel::failureText(answer, kNetworkTrouble); !text.isEmpty())
        showAllTextDialog(text);
}

void WatchViewController::requestOnComplete(const QVariant &result, const QString &text, int requestCode, QNetworkReply *request)
{
    // The base handles the failed request first, then the network-trouble dialog is shown.
    CommandController::requestOnComplete(result, text, requestCode, request);
    showAllTextDialog(kNetworkTrouble);
}

// Checks date, showing, card and channel in that order and shows the hint of the first one still
// at its placeholder; for example, a chosen date with no showing gets the showing hint.
bool WatchViewController::choicesComplete()
{
    const QList<std::pair<bool, QString>> checks{
        {_label1Date->text() == kNoDate, QStringLiteral("请选择日期...")},
        {_label2Time->text() == kNoTime, QStringLiteral("请选择场次...")},
        {_label3Card->text() == kNoCard, QStringLiteral("请选择客厅...")},
        {_labelDesc->text() == kNoChannel, QStringLiteral("该影片没有频道")},
    };
    for (const auto &[fails, text] : checks) {
        if (fails) {
            showProgressHUD(text, 2);
            return false;
        }
    }
    return true;
}

// These are the fields the cart and the confirmation screen read: command2 and command3 hold the
// chosen date and showing texts, command5 the price, command8 the channel, command9 the program
// name, command4 the card id and command11 the city.
QSharedPointer<CommandModel> WatchViewController::chosenItem() const
{
    auto item = QSharedPointer<CommandModel>::create();
    item->command1 = model.programeid;
    item->command2 = _label1Date->text();
    item->command3 = _label2Time->text();
    item->command4 = _selectCard;
    item->command5 = _strPrice;
    item->command8 = _strChannel;
    item->command9 = model.name;
    item->command10 = _strCastdetailId;
    item->command11 = _cityID;
    item->setImageUrlText(model.movieImgUrl);
    item->hotImgTag = model.hotImgTag;
    return item;
}

void WatchViewController::resetLabels()
{
    _label1Date->setText(kNoDate);
    _label2Time->setText(kNoTime);
    _label3Card->setText(kNoCard);
    clearPrice();
}

void WatchViewController::clickBtnOk()
{
    if (!choicesComplete())
        return;
    // The option lists must be filled too; _array3Card is filled only by opening the bound-card
    // sheet.
    if (_array1Date.isEmpty() || _array2Time.isEmpty() || _array3Card.isEmpty()) {
        showProgressHUD(QStringLiteral("请选择观看时间"), 2);
        return;
    }
    // A showing whose price is not known is not ordered (the payment screen would take it as free).
    if (_strPrice.isEmpty() || _strCastdetailId.isEmpty()) {
        showProgressHUD(QStringLiteral("暂未获取到价格..."), 2);
        return;
    }
    const QSharedPointer<CommandModel> item = chosenItem();
    // The item already holds the choices, so the form is cleared before the payment screen opens.
    resetLabels();
    const auto &make = ScreenRegistry::shared().paymentScreen;
    if (!make)
        return;
    PaymentOpening opening;
    opening.isShopCar = false;
    opening.items = {item};
    opening.amountDue = Money::read(item->command5);
    opening.model = item;
    pushWithoutAnimation(make(opening));
}

void WatchViewController::clickBtnAddShopCar()
{
    if (!choicesComplete())
        return;
    // Adding to the cart also needs the castdetail id, which only the request in the card's city
    // provides.
    if (_strPrice.isEmpty() || _strCastdetailId.isEmpty()) {
        showProgressHUD(QStringLiteral("暂未获取到价格..."), 2);
        return;
    }
    const QSharedPointer<CommandModel> item = chosenItem();
    // Kept in the cart, as the cart tab reads it; success is said only for a row written.
    if (!putInCart(*item))
        return;
    showProgressHUD(QStringLiteral("添加到购物车成功"), 2);
    // The labels are reset only after a row was written, so a refused add keeps the choices.
    resetLabels();
}

void WatchViewController::pushWithoutAnimation(ViewController *screen)
{
    NavigationController *navigation = navigationController();
    // A screen that cannot be pushed is deleted here; deleting a null screen does nothing.
    if (!screen || !navigation) {
        delete screen;
        return;
    }
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, false);
}
