/*
 * Runs the confirm-payment screen: it lists the showings being bought, takes a coupon number and a
 * way to pay, and hands the payment itself to a PaymentRoad, serving as its Host. The screen sends
 * the requests the road asks for through the request maker or couponPost, and hands each answer or
 * failure back with takeAnswer or takeNoAnswer under its request code. It redraws on the road's
 * callbacks (amountChanged, attemptChanged, closed, paid, failed and the coupon ones). The road is
 * built in viewDidLoad, so calls guarded by `if (m_road)` do nothing before then. A payment ends
 * by pushing a PayOkViewController built from the same items.
 */
#include "screens/payment/PaymentViewController.h"

#include "core/base/Logging.h"
#include "core/base/NotificationNames.h"
#include "core/account/AccountModel.h"
#include "screens/app/AppDelegate.h"
#include "core/base/AppConfig.h"
#include "core/base/Values.h"
#include "core/cart/ShopCar.h"
#include "core/coupons/EvcnCharge.h"
#include "core/payment/AlipayOrder.h"
#include "core/payment/AlipaySigner.h"
#include "core/payment/AlipayTrade.h"
#include "core/payment/OrderModel.h"
#include "screens/payment/PayOkViewController.h"
#include "core/payment/PaymentAnswers.h"
#include "Platform/ui/AlertView.h"
#include "Platform/ui/AlipayClient.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/ui/PopoverList.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/ui/UnionPayClient.h"
#include "service/FormPostRequest.h"
#include "service/RequestMaker.h"
#include "ui/widgets/Painted.h"
#include "ui/ViewParts.h"
#include "ui/widgets/WidgetImages.h"

#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace {

constexpr int kWidth = 320;
constexpr int kTitleHeight = 69;
// The bottom pay bar is 60 pixels high; the table stops just above it.
constexpr int kBottomHeight = 60;
// These heights match the sizes the row widgets give themselves: 40 for the header, 110 for a
// showing, 75 for the coupon row, 150 for the way-to-pay row.
constexpr int kHeaderHeight = 40;
constexpr int kItemHeight = 110;
constexpr int kCouponHeight = 75;
constexpr int kWayHeight = 150;

} // namespace

using namespace ViewParts;

PaymentViewController::PaymentViewController(QWidget *parent) : CommandController(parent)
{
    setObjectName(QStringLiteral("PaymentViewController"));
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Two notifications drive the screen from outside: Alipay success goes to paySuccess, and a
    // payment failure goes to cancelOrder, which asks the road to cancel. Both are registered
    // here, so the opening constructor below gets them too.
    center.addObserver(this, NotificationNames::kPayAliSuccess, [this](const Notification &) { paySuccess(); });
    center.addObserver(this, NotificationNames::kPayFail, [this](const Notification &) { cancelOrder(); });
}

PaymentViewController::PaymentViewController(const PaymentOpening &opening, QWidget *parent) : PaymentViewController(parent)
{
    // The opening is only stored here; viewDidLoad later builds the road from these values.
    isShopCar = opening.isShopCar;
    isOrder = opening.isOrder;
    model = opening.model;
    m_openingItems = opening.items;
    m_openingDue = opening.amountDue;
    m_openingCarriesCoupon = opening.carriesCoupon;
    m_openingOrderId = opening.orderId;
    m_openingOrderNum = opening.orderNum;
    // Its pay button sits where the tab bar would be.
    setHidesBottomBarWhenPushed(true);
}

// The coupon list over the screen: one row per coupon of arrayEvnc; a choice puts its number in
// the coupon field, to be checked without being charged.
struct PaymentViewController::EvncListSource : TableViewDataSource, TableViewDelegate
{
    // A plain back pointer to the screen. The screen owns this object through m_evncSource.
    PaymentViewController *screen;
    explicit EvncListSource(PaymentViewController *s) : screen(s) {}

    // The row count follows arrayEvnc live, so a list shown after a recharge includes the coupon
    // just added.
    int numberOfRows(TableView *, int) override { return int(screen->arrayEvnc.size()); }
    int heightForRow(TableView *, const IndexPath &) override { return 60; }
    QWidget *cellForRow(TableView *, const IndexPath &indexPath) override
    {
        // QList::value gives an empty QVariant for an index out of range, so a stale row yields
        // blank texts rather than a crash.
        const QVariant row = screen->arrayEvnc.value(indexPath.row);
        auto *cell = new QWidget;
        cell->setObjectName(QStringLiteral("cell"));
        cell->resize(280, 60);
        const auto label = [cell](const QString &name, const QRect &frame, const QString &text) {
            QLabel *l = ViewParts::plainLabel(cell, name, frame);
            l->setFont(ViewParts::systemFont(13));
            l->setText(text);
        };
        label(QStringLiteral("epkName"), QRect(20, 10, 140, 20), Values::shownText(row, QStringLiteral("epkName")));
        // The face value is shown with " 元" appended.
        label(QStringLiteral("epkPerval"), QRect(160, 10, 100, 20), Values::shownText(row, QStringLiteral("epkPerval")) + QStringLiteral(" 元"));
        label(QStringLiteral("evcnId"), QRect(20, 30, 140, 20), Values::shownText(row, QStringLiteral("evcnId")));
        label(QStringLiteral("epkDateEnd"), QRect(160, 30, 100, 20), Values::shownText(row, QStringLiteral("epkDateEnd")));
        return cell;
    }
    void didSelectRow(TableView *, const IndexPath &indexPath) override
    {
        qCDebug(lcPayment).noquote() << QStringLiteral("didSelectRow : %1").arg(indexPath.row);
        // The chosen number goes into the coupon field, and isChargeIn is cleared. The next
        // confirm therefore only checks this coupon and does not try to charge it into the account
        // again.
        screen->paycheckincell->_inputNum->setText(Values::shownText(screen->arrayEvnc.value(indexPath.row), QStringLiteral("evcnId")));
        screen->isChargeIn = false;
        if (screen->popoverList)
            screen->popoverList->dismiss();
    }
};

PaymentViewController::~PaymentViewController()
{
    // The list lies over the window and reads this screen's rows: it goes with the screen.
    delete popoverList.data();
}

QString PaymentViewController::networkFailedText()
{
    return QStringLiteral("网络不给力，请稍候重试");
}

QString PaymentViewController::creationFailedText()
{
    // The failure texts come from PaymentRoad, so the screen's alerts and the road use the same
    // wording.
    return PaymentRoad::creationFailedText();
}

QString PaymentViewController::payRequestFailedText()
{
    return PaymentRoad::payRequestFailedText();
}

QList<QSharedPointer<CommandModel>> PaymentViewController::items() const
{
    // Order payments read m_orderItems and cart payments read shopCarOfArray. A single-showing
    // payment reads the model alone, or nothing when no model was set.
    if (isOrder)
        return m_orderItems;
    if (isShopCar)
        return shopCarOfArray;
    return model ? QList<QSharedPointer<CommandModel>>{model} : QList<QSharedPointer<CommandModel>>();
}

// ---------------------------------------------------------------------------------------------
// Loading

void PaymentViewController::viewDidLoad()
{
    // Base setup first, then the layout, so the outlets used below exist.
    CommandController::viewDidLoad();
    loadLayout();
    AppDelegate *app = AppDelegate::getAppDelegate();

    Painted::fill(tittleGroundView, backGroundColor);
    // Each load starts clean: no coupon list, no way cells, confirm in charge mode, no way chosen.
    arrayEvnc.clear();
    arraySelectPay.clear();
    isChargeIn = true;
    payWay = PaymentRoad::PayNone;

    // The coupon list's button shows once the account has a coupon to pick.
    paycheckincell->_myEvncs->hide();

    qCDebug(lcPayment).noquote() << "model  =" << AccountModel::loggable(app->userModel);
    // The user id read here goes into every order, payment and coupon request below.
    userID = AccountModel::userId(app->userModel);

    // The order handed over: its items and its amount due.
    QList<QSharedPointer<CommandModel>> handed = m_openingItems;
    // Items the opening did not bring are taken from elsewhere. Order payments use the app's order
    // list, cart payments the shared cart's selection, and single-showing payments items(), which
    // is the model.
    if (handed.isEmpty())
        handed = isOrder ? app->arrayOrders : isShopCar ? ShopCar::shared().arrayShopCarSelect() : items();
    const std::optional<Money::Cents> due = m_openingDue;
    const PaymentRoad::WayIn wayIn = isOrder ? PaymentRoad::WayIn::UnpaidOrder
                                             : isShopCar ? PaymentRoad::WayIn::Cart : PaymentRoad::WayIn::OneShowing;
    // The list is stored before the road is made, so items() and the table show exactly the list
    // the road was given.
    if (isOrder)
        m_orderItems = handed;
    else if (isShopCar)
        shopCarOfArray = handed;
    PaymentRoad::Host &host = *this;
    m_road = std::make_unique<PaymentRoad>(host, wayIn, handed, due, m_openingOrderId, m_openingOrderNum);
    // An opening that already carries a coupon closes the coupon row straight away.
    if (m_openingCarriesCoupon)
        m_road->closeCoupon();
    // The ids come from the road, which may have them from the opening. orderCreated refreshes
    // them later.
    orderId = m_road->orderId();
    orderNum = m_road->orderNum();
    // The amount is mirrored into the screen's fields before the first table load and before the
    // pay button can be pressed.
    amountChanged();

    // The tag tells cellForRow which list section 0 shows.
    tableView->setTag(isOrder ? kTableOrder : kTableItems);
    tableView->reloadData();
    // The road starts only after the ids, the amount and the rows are in place.
    m_road->start();
    connect(paycheckincell->_myEvncs, &QPushButton::clicked, this, &PaymentViewController::popClickAction);
    enableCouponRow();
    // An open coupon row fetches the account's coupons for the list button. A closed row on an
    // opening that carried a coupon shows the rest-to-pay text instead.
    if (m_road->couponOpen())
        requestmyEvnc();
    else if (m_openingCarriesCoupon)
        showVerdict(PaymentRoad::restToPayText());
}

void PaymentViewController::viewWillAppear(bool animated)
{
    CommandController::viewWillAppear(animated);
    // The price is redrawn each time the screen appears, but only once the layout exists.
    if (priceLabel)
        writePriceLabel();
}

void PaymentViewController::writePriceLabel()
{
    // With no road, or an amount the road cannot tell, the label shows 0.
    const std::optional<Money::Cents> rest = m_road ? m_road->rest() : std::nullopt;
    priceLabel->setText(QStringLiteral("¥ ") + Money::yuan(rest.value_or(0)));
}

void PaymentViewController::enableCouponRow()
{
    // The row is enabled only while a road exists, no payment is under way and the coupon is still
    // open. Changing this triggers the row's changeEvent, which sets the placeholder.
    paycheckincell->setEnabled(m_road && !m_road->underWay() && m_road->couponOpen());
}

bool PaymentViewController::payable() const
{
    // With no road yet, the screen counts as payable. Otherwise nothing may be under way and the
    // road must not be closed.
    return !m_road || (!m_road->underWay() && !m_road->closed());
}

void PaymentViewController::enablePayment()
{
    // arraySelectPay keeps every way cell ever built. Cells the table has since deleted are null
    // QPointers and are skipped.
    for (const QPointer<PaySelectCell> &cell : std::as_const(arraySelectPay))
        if (cell)
            cell->setEnabled(payable());
    if (goPayBtn)
        goPayBtn->setEnabled(payable());
    if (paycheckincell)
        enableCouponRow();
}

void PaymentViewController::showVerdict(const QString &text, bool usable)
{
    // A usable verdict is drawn in the title colour; any other is drawn in red.
    payPriceLabel->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(usable ? textTittleColor.name() : QStringLiteral("#d0021b")));
    payPriceLabel->setText(text);
}

void PaymentViewController::loadLayout()
{
    const int height = AppConfig::instance().screenSize().height();
    Painted::fill(this, Qt::white);

    const ViewParts::TitleBar bar =
        ViewParts::titleBar(this, kWidth, kTitleHeight, QStringLiteral("btnBack"), QStringLiteral("确认支付"), textTittleColor);
    tittleGroundView = bar.ground;
    btnBack = bar.back;
    connect(btnBack, &QPushButton::clicked, this, &PaymentViewController::clickBtnBack);

    tableView = new TableView(this);
    tableView->setObjectName(QStringLiteral("tableView"));
    // The table starts 1 pixel below the title bar and stops at the pay bar. For example, a
    // 568-high screen gives 568 − 69 − 1 − 60 = 438 pixels.
    tableView->setGeometry(0, kTitleHeight + 1, kWidth, height - kTitleHeight - 1 - kBottomHeight);
    tableView->setBackgroundColor(Qt::transparent);
    tableView->setDataSource(this);
    tableView->setDelegate(this);

    // The coupon row is built once, hidden, as a child of the screen; cellForRow later moves it
    // into the table.
    paycheckincell = new PayCheckinCellTableViewCell(this);
    paycheckincell->hide();

    auto *bottom = Painted::strip(this, QRect(0, height - kBottomHeight, kWidth, kBottomHeight), Qt::white,
                                  QStringLiteral("payBar"));
    Painted::strip(bottom, QRect(0, 0, kWidth, 1), cellBackGroundColor);
    auto *due = new QLabel(QStringLiteral("应付金额："), bottom);
    due->setTextFormat(Qt::PlainText);
    due->setObjectName(QStringLiteral("dueLabel"));
    due->setGeometry(12, 8, 76, 24);
    due->setStyleSheet(QStringLiteral("font-size: 14px; color: %1;").arg(textTittleColor.name()));
    priceLabel = new QLabel(bottom);
    priceLabel->setTextFormat(Qt::PlainText);
    priceLabel->setObjectName(QStringLiteral("priceLabel"));
    priceLabel->setGeometry(88, 8, 120, 24);
    priceLabel->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold; color: %1;").arg(blueColor.name()));
    // payPriceLabel is the verdict line under the amount that showVerdict writes.
    payPriceLabel = new QLabel(bottom);
    payPriceLabel->setObjectName(QStringLiteral("payPriceLabel"));
    payPriceLabel->setGeometry(12, 34, 196, 20);
    payPriceLabel->setTextFormat(Qt::PlainText);
    payPriceLabel->setStyleSheet(QStringLiteral("font-size: 12px; color: #d0021b;"));
    goPayBtn = new QPushButton(QStringLiteral("确认支付"), bottom);
    goPayBtn->setObjectName(QStringLiteral("goPayBtn"));
    goPayBtn->setGeometry(214, 10, 96, 40);
    goPayBtn->setFocusPolicy(Qt::NoFocus);
    goPayBtn->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-size: 16px; border-radius: 5px; }"
                                           "QPushButton:disabled { background: #bfbfbf; }")
                                .arg(blueColor.name()));
    connect(goPayBtn, &QPushButton::clicked, this, &PaymentViewController::goPayBtnClick);
    connect(paycheckincell->_inputConfirm, &QPushButton::clicked, this, &PaymentViewController::clickInputTicket);
    // Typing in the coupon field wipes the previous verdict.
    connect(paycheckincell->_inputNum, &QLineEdit::textEdited, this, [this] { showVerdict({}); });
    // The filter lets eventFilter see the field gaining focus.
    paycheckincell->_inputNum->installEventFilter(this);

    // Made after the screen may already be on show: show them explicitly.
    for (QWidget *w : std::initializer_list<QWidget *>{tittleGroundView, tableView, bottom})
        w->show();
    // `line` is raised above the freshly shown parts.
    line->raise();
}

// ---------------------------------------------------------------------------------------------
// Order creation

void PaymentViewController::creatOrder(int, bool isForce)
{
    // The request code is not used. The road decides the re-creation; isForce is true once the
    // user has agreed to continue.
    if (m_road)
        m_road->createAgain(isForce);
}

void PaymentViewController::showForce(int requestCode)
{
    // Button 0 is "不购买" (do not buy) and button 1 is "继续购买" (continue buying).
    auto *alert = new AlertView(QStringLiteral("提示"), QStringLiteral("您的订单中已有时间相近的影片，是否继续?"),
                                QStringLiteral("不购买"), {QStringLiteral("继续购买")}, this);
    alert->setObjectName(QStringLiteral("forceAlert"));
    alert->setClickHandler([this, requestCode](AlertView *, int index) {
        // Declining leaves the payment screen without animation. Continuing asks for the order
        // again with force.
        if (index == 0) {
            if (NavigationController *nav = navigationController())
                nav->popViewController(false);
        } else if (index == 1) {
            forceToPay(requestCode);
        }
    });
    // The dismiss signal only writes a log line.
    connect(alert, &AlertView::didDismissWithButtonIndex, this, [] { qCDebug(lcPayment) << "Do something interesting after dismiss block"; });
    alert->show();
}

void PaymentViewController::forceToPay(int requestCode)
{
    creatOrder(requestCode, true);
}

// ---------------------------------------------------------------------------------------------
// What the payment road asks of the screen

void PaymentViewController::sendCreation(int requestCode, const QString &price, const QStringList &entries, const QString &num, bool isForce)
{
    // The created order carries the price, the entries, the user id, the count and the force flag.
    // The answer arrives in requestUserCallBack under requestCode.
    getDataFromNetWork(RequestMaker::sharedInstance().getOrderAction_addOrder(_netWorkState, price, entries, userID, num, isForce),
                       this, requestCode);
}

void PaymentViewController::sendPayment(int requestCode, const QString &id, const QString &amount)
{
    RequestMaker &maker = RequestMaker::sharedInstance();
    NetworkRequestPtr request;
    // The request code selects the request. kPayZero is the zero-price grant, kAlipayTrade is the
    // signed Alipay trade, and any other code asks for a UnionPay transaction with the amount.
    switch (requestCode) {
    case kPayZero:
        request = maker.empowerPayZero(_netWorkState, id, userID);
        break;
    case kAlipayTrade:
        request = maker.getAliPayRSATrade(_netWorkState, id, userID, QStringLiteral(""));
        break;
    default:
        request = maker.getUnionPayPurchaseReceiver(_netWorkState, id, userID, amount);
        break;
    }
    // When no request can be built, the road is told at once that no answer will come, so it does
    // not keep waiting.
    if (!request) {
        m_road->takeNoAnswer(requestCode);
        return;
    }
    // The mark goes with this request alone: the sender takes it as it sends.
    AppDelegate::getAppDelegate()->isContentAliPay = true;
    getDataFromNetWork(std::move(request), this, requestCode);
    // An unpaid order's payment goes without the waiting display.
    if (!isOrder && requestCode != kPayZero)
        showProgressHUD(QStringLiteral("请稍候"), 8);
}

void PaymentViewController::sendOrderList(int requestCode, const QString &status)
{
    getDataFromNetWork(RequestMaker::sharedInstance().getOrderAction_selectOrderByStatus(_netWorkState, userID, status), this, requestCode);
}

void PaymentViewController::sendCancel(const QString &id)
{
    // Cancelling uses couponPost with its own timeout. Both an answer and a failure reach the road
    // under PaymentRoad::kCancel.
    couponPost(QStringLiteral("EpkBatchForApkAction_orderCancelForEvcn"), {{QStringLiteral("orderId"), id}}, cancelTimeOutSeconds,
               [this](const QVariant &answer) {
                   if (m_road)
                       m_road->takeAnswer(PaymentRoad::kCancel, answer);
               },
               [this] {
                   if (m_road)
                       m_road->takeNoAnswer(PaymentRoad::kCancel);
               });
}

void PaymentViewController::payAlipay(const QString &orderString)
{
    // The return scheme comes from the configuration, with a built-in default.
    const QString scheme = AppConfig::instance().value(QStringLiteral("alipay_scheme"), QStringLiteral("velmoraAlipay"));
    // The result and the sheet belong to this attempt alone.
    const quint64 attempt = m_road->attempt();
    // The callbacks run after the Alipay client returns. The QPointer makes them do nothing once
    // this screen is gone.
    const QPointer<PaymentViewController> self(this);
    AlipayClient::shared().pay(
        orderString, scheme,
        [self, attempt](const QVariantMap &result) {
            if (self && self->m_road)
                self->m_road->alipayResult(Values::intValue(result.value(QStringLiteral("resultStatus"))), attempt);
        },
        [self, attempt] {
            if (self && self->m_road)
                self->m_road->sheetShown(attempt);
        });
}

void PaymentViewController::payUnionPay(const QString &tn)
{
    const QString scheme = AppConfig::instance().value(QStringLiteral("unionpay_scheme"), QStringLiteral("velmoro1.0"));
    const quint64 attempt = m_road->attempt();
    const QPointer<PaymentViewController> self(this);
    const bool started = UnionPayClient::shared().startPay(tn, scheme, QStringLiteral("00"), this, [self, attempt] {
        if (self && self->m_road)
            self->m_road->sheetShown(attempt);
    });
    // When the UnionPay client cannot start, a "fail" result is routed for this transaction
    // number, just as if the client had answered.
    if (!started)
        PaymentRoad::routeUnionPayResult(tn, QStringLiteral("fail"));
}

void PaymentViewController::askCloseShowing(int requestCode)
{
    // The road asks for this when the order clashes with a showing at a similar time; the user
    // decides in showForce.
    showForce(requestCode);
}

void PaymentViewController::offerCreateAgain()
{
    auto *alert = new AlertView(QStringLiteral("提示"), creationFailedText(), QStringLiteral("返回"), {QStringLiteral("重试")}, this);
    alert->setObjectName(QStringLiteral("createAgainAlert"));
    // Button 1 "重试" (retry) asks the road to create the order again. Any other index, including
    // "返回" (back), leaves the screen.
    alert->setClickHandler([this](AlertView *, int index) {
        if (index == 1) {
            m_road->retryCreation();
        } else if (NavigationController *nav = navigationController()) {
            nav->popViewController(true);
        }
    });
    alert->show();
}

void PaymentViewController::orderCreated(bool cart)
{
    // The road may have a new order id and number after creation; the screen mirrors them.
    orderId = m_road->orderId();
    orderNum = m_road->orderNum();
    // Only cart orders announce the new order, through kCreatOrder.
    if (cart)
        NotificationCenter::defaultCenter().postNotification(NotificationNames::kCreatOrder,
                                                             QVariantMap{{QStringLiteral("creatOrder"), QStringLiteral("creatsuccess")}});
}

void PaymentViewController::amountChanged()
{
    // The road's rest and coupon are mirrored into strShopPrice, prePrice and PreEvnc, which
    // goPayBtnClick and the coupon code compare against. An unknown rest gives an empty string and
    // no prePrice.
    const std::optional<Money::Cents> rest = m_road->rest();
    strShopPrice = rest ? Money::yuan(*rest) : QString();
    prePrice = rest;
    PreEvnc = m_road->coupon();
    if (priceLabel)
        writePriceLabel();
    if (paycheckincell)
        enableCouponRow();
}

bool PaymentViewController::onShow() const
{
    // The screen counts as shown while it is visible and either appearing or fully appeared.
    return isVisible()
           && (appearState() == ViewController::AppearState::Appeared || appearState() == ViewController::AppearState::Appearing);
}

void PaymentViewController::attemptChanged(bool)
{
    // While a payment is under way the way to pay, the coupon row and the pay button rest.
    enablePayment();
}

void PaymentViewController::say(const QString &text, int seconds)
{
    // An empty text hides the display, seconds 0 keeps it until hidden, and any other value shows
    // it for that many seconds.
    if (text.isEmpty())
        hideProgressHUD();
    else if (seconds == 0)
        showProgressHUD(text);   // until the answer waited for hides it
    else
        showProgressHUD(text, seconds);
}

void PaymentViewController::closed(const QString &text)
{
    // Nothing more is paid on this screen; the line below the amount keeps saying why.
    enablePayment();
    // The same text goes into the 2-second display and into the verdict line, so the reason stays
    // after the display fades.
    showProgressHUD(text, 2);
    showVerdict(text);
}

void PaymentViewController::paid(PaymentRoad::PaidBy by)
{
    // Alipay and UnionPay successes go through paySuccess, which shows "成功" (success). Zero-price,
    // read-back and coupon payments set the flag and push the result page directly.
    switch (by) {
    case PaymentRoad::PaidBy::Alipay:
        hideProgressHUD();
        showAllTextDialog(QStringLiteral("支付成功"));
        paySuccess();
        break;
    case PaymentRoad::PaidBy::UnionPay:
        paySuccess();
        break;
    case PaymentRoad::PaidBy::ZeroPrice:
    case PaymentRoad::PaidBy::ReadBack:
    case PaymentRoad::PaidBy::Coupon:
        hideProgressHUD();
        AppDelegate::getAppDelegate()->isBuyPayOk = true;
        PayOkView();
        break;
    }
}

void PaymentViewController::failed(PaymentRoad::PayWay way)
{
    // The way cells and the pay button are re-enabled before the failure page is pushed over the
    // screen.
    enablePayment();
    pushResultPage(false);
    if (way == PaymentRoad::PayAli) {
        hideProgressHUD();
        showAllTextDialog(QStringLiteral("支付失败"));
    } else {
        showProgressHUD(QStringLiteral("失败"), 2);
    }
    // The flag is cleared so a later PayOkView call pushes no success page.
    AppDelegate::getAppDelegate()->isBuyPayOk = false;
}

// ---------------------------------------------------------------------------------------------
// Answers

void PaymentViewController::requestUserCallBack(const QVariant &answer, int requestCode)
{
    hideProgressHUD();
    // These three codes answer with a UnionPay transaction number, which is logged only in the
    // form loggableReceiver makes.
    const bool receiver = requestCode == kUnionPayOne || requestCode == kUnionPayOrder || requestCode == kUnionPayCart;
    // The transaction number is a payment's key: it stays out of the log.
    qCDebug(lcPayment).noquote() << "dict =" << (receiver ? PaymentAnswers::loggableReceiver(answer) : Values::describe(answer));
    // A false from the road ends handling here. Otherwise, including when there is no road, the
    // UnionPay result handler is installed.
    if (m_road && !m_road->takeAnswer(requestCode, answer))
        return;
    UPPayResult();
}

void PaymentViewController::requestOnComplete(const QVariant &result, const QString &text, int requestCode, QNetworkReply *request)
{
    // After the base class's handling, the road is told this request brought no answer.
    CommandController::requestOnComplete(result, text, requestCode, request);
    if (m_road)
        m_road->takeNoAnswer(requestCode);
}

// ---------------------------------------------------------------------------------------------
// Pay button and dispatch

void PaymentViewController::goPayBtnClick()
{
    // A press during a payment is ignored. An order held by another payment gets a 2-second busy
    // notice.
    if (m_road && m_road->underWay())
        return;
    if (m_road && m_road->heldElsewhere()) {
        showProgressHUD(PaymentRoad::orderBusyText(), 2);
        return;
    }
    // The last way cell in arraySelectPay is the one the table built most recently. If it has been
    // deleted, no way counts as chosen.
    const PaySelectCell *shown = arraySelectPay.isEmpty() ? nullptr : arraySelectPay.last().data();
    const PaymentRoad::PayWay option = shown ? shown->iOption : PaymentRoad::PayNone;
    // A chosen bank or Alipay way is taken. With no way chosen, the press goes on only when the
    // amount due is known to be exactly 0; for example, a prePrice of 0 proceeds with payWay left
    // as it was.
    if (option == PaymentRoad::PayBank || option == PaymentRoad::PayAli) {
        payWay = option;
    } else if (!prePrice || *prePrice != 0) {
        // Something to pay (or an amount that cannot be read) needs a way to pay it.
        payWay = PaymentRoad::PayNone;
        showProgressHUD(QStringLiteral("请选择支付方式..."), 2);
        return;
    }

    // Payment goes on only when the field holds exactly the accepted coupon (PreEvnc), or both are
    // empty. A typed number that has not been accepted gets the reminder instead.
    if (PreEvnc == paycheckincell->_inputNum->text()) {
        showHighDefinitionAlert();
        return;
    }
    // Redrawing and reloading builds fresh way cells with no way chosen, so the user picks the way
    // again after correcting the coupon.
    writePriceLabel();
    tableView->reloadData();
    showVerdict(QStringLiteral("请输入正确的电子券号"));
}

void PaymentViewController::showHighDefinitionAlert()
{
    auto *alert = new AlertView(QStringLiteral("您家中是否是高清机顶盒"),
                                QStringLiteral("仅支持高清机顶盒设备观看，请仔细确认以免造成您的经济损失！"), QStringLiteral("否"),
                                {QStringLiteral("是（继续）")}, this);
    alert->setObjectName(QStringLiteral("highDefinitionAlert"));
    alert->setClickHandler([this](AlertView *, int index) {
        // Only index 1, "是（继续）" (yes, continue), goes on; "否" (no) does nothing.
        if (index != 1)
            return;
        // Both branches end in m_road->pay(payWay).
        if (PreEvnc.isEmpty())
            clickBtnPayment();
        else
            callBackForEncv();
    });
    alert->show();
}

void PaymentViewController::clickBtnPayment()
{
    if (m_road)
        m_road->pay(payWay);
}

// ---------------------------------------------------------------------------------------------
// Payment results

void PaymentViewController::UPPayResult()
{
    // The result goes to the payment its transaction number belongs to, whichever screen that is.
    AppDelegate::getAppDelegate()->lisenUPPayResult = [](const QString &code, const QString &tn) {
        // The handler captures no screen. PaymentRoad routes the result by transaction number to
        // the payment it belongs to.
        PaymentRoad::routeUnionPayResult(tn, code);
    };
}

// ---------------------------------------------------------------------------------------------
// End of a payment

PayOkViewController *PaymentViewController::resultPage(bool success)
{
    // The page's fields are set before it is pushed, so its viewDidLoad sees them.
    auto *page = new PayOkViewController;
    page->isSuccess = success;
    page->isShopCar = isShopCar;
    page->isOrder = isOrder;
    if (isOrder) {
        page->arrayItems = m_orderItems;
    } else if (isShopCar) {
        page->arrayItems = shopCarOfArray;
    } else if (model) {
        // For a single showing, the map gets the keys valueTexts reads: name from command9, desc
        // from command2, tv from command8, time from command3.
        QVariantMap value{{QStringLiteral("name"), model->command9}, {QStringLiteral("desc"), model->command2},
                          {QStringLiteral("tv"), model->command8}, {QStringLiteral("time"), model->command3}};
        const QString cardName = AppDelegate::getAppDelegate()->currCardName;
        // "cardname" is added only when the app has a non-null current card name.
        if (!cardName.isNull())
            value.insert(QStringLiteral("cardname"), cardName);
        page->value = value;
    }
    page->setHidesBottomBarWhenPushed(true);
    return page;
}

void PaymentViewController::paySuccess()
{
    // The flag is set first because PayOkView pushes the page only while the flag is set.
    showProgressHUD(QStringLiteral("成功"), 2);
    AppDelegate::getAppDelegate()->isBuyPayOk = true;
    PayOkView();
}

void PaymentViewController::PayOkView()
{
    AppDelegate *app = AppDelegate::getAppDelegate();
    // The flag is cleared before the push; a call made while it is unset does nothing.
    if (!app->isBuyPayOk)
        return;
    app->isBuyPayOk = false;
    // isOrderBuy records whether this success paid an unpaid order.
    app->isOrderBuy = isOrder;
    PayOkViewController *page = resultPage(true);
    // The page was given its own copy of the cart list above, so clearing the screen's list does
    // not empty the page's rows.
    if (isShopCar)
        shopCarOfArray.clear();
    if (NavigationController *nav = navigationController())
        nav->pushViewController(page, true);
    else
        delete page;
}

void PaymentViewController::pushResultPage(bool success)
{
    // Unlike PayOkView, this push does not depend on isBuyPayOk; it is used for failure pages.
    PayOkViewController *page = resultPage(success);
    if (NavigationController *nav = navigationController())
        nav->pushViewController(page, true);
    else
        delete page;
}

void PaymentViewController::cancelOrder()
{
    // The road cancels the order and, once the server confirms it, shows the failure page.
    if (m_road)
        m_road->cancel();
}

void PaymentViewController::clickBtnBack()
{
    // The back button only pops the screen; the road is not told.
    if (NavigationController *nav = navigationController())
        nav->popViewController(true);
}

// ---------------------------------------------------------------------------------------------
// Table

int PaymentViewController::numberOfSections(TableView *)
{
    // Section 0 lists the showings; section 1 holds the coupon row and the way-to-pay row.
    return 2;
}

int PaymentViewController::numberOfRows(TableView *, int section)
{
    // Section 0 has as many rows as items() returns; section 1 always has two.
    return section == 0 ? int(items().size()) : 2;
}

int PaymentViewController::heightForRow(TableView *, const IndexPath &indexPath)
{
    if (indexPath.section == 0)
        return kItemHeight;
    // In section 1, row 0 is the coupon row and row 1 is the way row.
    return indexPath.row == 0 ? kCouponHeight : kWayHeight;
}

int PaymentViewController::heightForHeader(TableView *, int)
{
    return kHeaderHeight;
}

QWidget *PaymentViewController::viewForHeader(TableView *, int section)
{
    auto *header = new PayTittleHeadCellTableViewCell;
    // Section 0's header reads "订单详情" (order details) and section 1's "支付方式" (way to pay).
    header->tittleLabel->setText(section == 0 ? QStringLiteral("订单详情") : QStringLiteral("支付方式"));
    return header;
}

QWidget *PaymentViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    if (indexPath.section == 1 && indexPath.row == 0) {
        // The one coupon row lives in a holder the table may drop; the row itself is taken back.
        auto *holder = new QWidget;
        holder->setObjectName(QStringLiteral("couponRow"));
        holder->resize(kWidth, kCouponHeight);
        paycheckincell->setParent(holder);
        paycheckincell->move(0, 0);
        paycheckincell->show();
        return holder;
    }
    if (indexPath.section == 1) {
        // Every load builds a new way cell with no way chosen, enabled according to payable(), and
        // records it so enablePayment and goPayBtnClick can reach it.
        auto *cell = new PaySelectCell;
        cell->iOption = PaymentRoad::PayNone;
        cell->setEnabled(payable());
        arraySelectPay.append(cell);
        return cell;
    }

    auto *cell = new PayDescCellTableViewCell;
    cell->setObjectName(QStringLiteral("PayDescCell"));
    // The order tag reads m_orderItems; any other tag reads items().
    const auto shown = table && table->tag() == kTableOrder ? m_orderItems : items();
    // An index outside the list yields an empty showing cell.
    if (indexPath.row < 0 || indexPath.row >= shown.size())
        return cell;
    const CommandModel &item = *shown.at(indexPath.row);
    // The rule is placed at y 99 across the full width, near the bottom of the 110-pixel row.
    cell->separatorLine->setGeometry(0, 99, kWidth, 1);
    cell->cellName->setFont(systemFont(17, true));
    cell->cellName->setStyleSheet(QStringLiteral("color: %1;").arg(textTittleColor.name()));
    cell->cellName->setText(item.command9);
    cell->cellDate->setFont(systemFont(13));
    cell->cellDate->setText(QStringLiteral("观看时间 : %1 %2").arg(item.command2, item.command3));
    cell->cellTv->setFont(systemFont(13));
    cell->cellTv->setText(QStringLiteral("观看频道 : %1(viza)").arg(item.command8));
    const QPixmap placeholder = WidgetImages::imageNamed(QStringLiteral("240264.png"));
    // Order items load their picture from imageUrlText() through stringContent_ZH_To_URL. Other
    // items use imageUrl and also get the hot badge.
    if (isOrder) {
        ImageLoader::shared().setImageWithURL(cell->movieImage, stringContent_ZH_To_URL(item.imageUrlText()), placeholder);
    } else {
        ImageLoader::shared().setImageWithURL(cell->movieImage, item.imageUrl, placeholder);
        showBadge(cell->hotImgView, item.hotImgTag);
    }
    return cell;
}

void PaymentViewController::didSelectRow(TableView *, const IndexPath &)
{
    // Selecting any row takes focus away from the coupon field.
    paycheckincell->_inputNum->clearFocus();
}

void PaymentViewController::didEndDisplayingCell(TableView *, QWidget *cell, const IndexPath &)
{
    // When the coupon row's holder leaves the display, the row moves back under the screen,
    // hidden, so it survives the holder and can be shown again.
    if (paycheckincell && paycheckincell->parentWidget() == cell) {
        paycheckincell->hide();
        paycheckincell->setParent(this);
    }
}

// ---------------------------------------------------------------------------------------------
// The coupon row

void PaymentViewController::couponPost(const QString &action, const QList<QPair<QString, QString>> &fields, int timeOut,
                                       std::function<void(const QVariant &)> answered, std::function<void()> failed)
{
    // The action name is appended to the configured base URL.
    FormPostRequest *post = FormPostRequest::requestWithURL(QUrl(AppConfig::instance().baseUrl() + action));
    for (const auto &field : fields)
        post->setPostValue(field.second, field.first);
    post->setDelegate(this);
    post->setTimeOutSeconds(timeOut);
    qCDebug(lcPayment).noquote() << QStringLiteral("formdata = %1").arg(post->url().toString());
    post->bulidFormBody();
    // The completion block calls `failed` when the HTTP status is outside 200–299 (for example 404
    // or 500). Otherwise it passes the body parsed as JSON to `answered`.
    post->setCompletionBlock([post, answered, failed] {
        qCDebug(lcPayment).noquote() << QStringLiteral("=====%1").arg(EvcnCharge::loggedAnswer(post->responseData()));
        const int status = post->responseStatusCode();
        if (status < 200 || status >= 300)
            failed();
        else
            answered(Values::fromJson(post->responseData()));
    });
    // A transport failure goes to the same `failed` callback.
    post->setFailedBlock(failed);
    post->startAsynchronous();
}

void PaymentViewController::couponPostFailed()
{
    hideProgressHUD();
    // Any failed coupon post ends with the waiting display hidden and a network notice.
    showAllTextDialog(QStringLiteral("网络不稳定，请稍后再试。"));
}

void PaymentViewController::dropCoupon()
{
    // The road restores the amount due without a coupon.
    if (m_road)
        m_road->dropCoupon();
}

bool PaymentViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Focus arriving in the coupon field starts the editing reaction. The event always passes on
    // to the base class.
    if (watched == paycheckincell->_inputNum && event->type() == QEvent::FocusIn)
        textFieldDidBeginEditing();
    return CommandController::eventFilter(watched, event);
}

void PaymentViewController::textFieldDidBeginEditing()
{
    tableView->scrollToRowAtIndexPath(IndexPath(1, 1), TableView::ScrollPosition::Top, true);
    // Starting to edit also wipes the previous verdict.
    showVerdict({});
}

void PaymentViewController::clickInputTicket()
{
    // A spent coupon stays on the order: nothing is put on it or taken off any more.
    if (!m_road || !m_road->couponOpen() || m_road->underWay())
        return;
    // Focus leaves the field before the number is handled.
    const QString number = paycheckincell->_inputNum->text();
    paycheckincell->_inputNum->clearFocus();
    // An empty field means no coupon: a notice is shown and any accepted coupon is dropped.
    if (number.isEmpty()) {
        // No coupon: the order's own amount again.
        showVerdict(QStringLiteral("电子券输入不正确..."));
        dropCoupon();
        return;
    }
    // A number from the list, or the coupon already accepted, is checked, never charged again.
    if (!isChargeIn || number == m_road->coupon()) {
        // This checks the number without charging it.
        checkEncnIsUseful(number);
        return;
    }
    // The waiting display stays until takeCharge or couponPostFailed hides it.
    showProgressHUD(QStringLiteral("请求中..."));
    couponPost(QStringLiteral("EpkBatchForApkAction_evcnRecharge"), {{QStringLiteral("userId"), userID}, {QStringLiteral("evcnId"), number}},
               FormPostRequest::defaultTimeOutSeconds, [this, number](const QVariant &answer) { takeCharge(answer, number); },
               [this] { couponPostFailed(); });
}

void PaymentViewController::takeCharge(const QVariant &answer, const QString &number)
{
    hideProgressHUD();
    const EvcnCharge::Verdict verdict = EvcnCharge::verdictOf(answer);
    // A readable answer with no message gets a generic "请求错误" (request error); otherwise the
    // answer's own message is shown.
    showVerdict(verdict.readable && verdict.message.isEmpty() ? QStringLiteral("请求错误") : verdict.message);
    // A readable answer with msgStatus 3 means the coupon was charged into the account.
    if (verdict.msgStatus == 3 && verdict.readable) {
        const QString named = Values::shownText(answer, QStringLiteral("evcnId"));
        // A charged coupon whose echoed id differs from the typed number is not used.
        if (!named.isEmpty() && named != number) {
            // The answer is for another coupon than the one typed.
            showVerdict(QStringLiteral("电子券信息有误"));
            tableView->reloadData();
            return;
        }
        // The charged coupon joins arrayEvnc as "刚才充入的电子券" (the coupon just charged), so the list
        // offers it, and it is checked straight away.
        arrayEvnc.append(QVariantMap{{QStringLiteral("epkName"), QStringLiteral("刚才充入的电子券")},
                                     {QStringLiteral("epkPerval"), Values::value(answer, QStringLiteral("epkPerval"))},
                                     {QStringLiteral("evcnId"), number}});
        checkEncnIsUseful(number);
    } else if (verdict.clearsNumber || (verdict.readable && verdict.msgStatus == 2)) {
        // On an order an unknown number goes too (the wallet keeps it to be corrected), and with
        // the field the coupon accepted before: the amount is the one due without it.
        paycheckincell->_inputNum->clear();
        // Clearing the field and dropping the coupon return the amount to what is due without one.
        dropCoupon();
    }
    // The reload rebuilds the way cell with no way chosen.
    tableView->reloadData();
}

void PaymentViewController::checkEncnIsUseful(const QString &evcnId)
{
    // The waiting display stays until takeCheck or couponPostFailed hides it.
    showProgressHUD(QStringLiteral("请求中..."));
    couponPost(QStringLiteral("EpkBatchForApkAction_getEvcnInformationByUserId"),
               {{QStringLiteral("userId"), userID}, {QStringLiteral("evcnId"), evcnId}}, FormPostRequest::defaultTimeOutSeconds,
               [this, evcnId](const QVariant &answer) { takeCheck(answer, evcnId); }, [this] { couponPostFailed(); });
}

void PaymentViewController::takeCheck(const QVariant &answer, const QString &asked)
{
    hideProgressHUD();
    // A check that answers once the coupon row has closed changes nothing.
    if (!m_road->couponOpen() || m_road->underWay())
        return;
    // The city (command11) of every item being bought is collected; the road checks the coupon
    // against all of them.
    QStringList cities;
    for (const QSharedPointer<CommandModel> &item : items())
        cities.append(item->command11);
    const OrderCoupon::Checked checked = OrderCoupon::readCheck(answer, asked);
    // A coupon read from the answer goes to the road to decide. Otherwise the check's own verdict
    // stands.
    const EvcnModel::Verdict verdict = checked.coupon ? m_road->takeCoupon(*checked.coupon, cities) : checked.verdict;
    switch (verdict) {
    // For a wrong city the method returns before isChargeIn is reset.
    case EvcnModel::Verdict::WrongCity:
        showStatusTip(true, QStringLiteral("该票适用城市不符，请更换"), 2);
        showVerdict(QStringLiteral("该票适用城市不符，请更换"));
        tableView->reloadData();
        return;
    case EvcnModel::Verdict::Usable:
        // The field is rewritten with PreEvnc, the coupon as last mirrored from the road.
        paycheckincell->_inputNum->setText(PreEvnc);
        showStatusTip(true, QStringLiteral("该票可以使用，请享受您的影院时光"), 2);
        showVerdict(QStringLiteral("该票可以使用，请享受您的影院时光"), true);
        break;
    case EvcnModel::Verdict::Expired:
        showVerdict(QStringLiteral("电子券已作废或已过期"));
        break;
    case EvcnModel::Verdict::NotUnused:
        showVerdict(QStringLiteral("电子券不可用"));
        break;
    case EvcnModel::Verdict::Unreadable:
        showVerdict(QStringLiteral("电子券信息有误"));
        break;
    }
    // Every verdict except a wrong city puts confirm back into charge mode.
    isChargeIn = true;
    tableView->reloadData();
}

void PaymentViewController::callBackForEncv()
{
    // Paying with a coupon goes through the same road call as paying without one.
    if (m_road)
        m_road->pay(payWay);
}

void PaymentViewController::sendCouponSpend(const QString &orderId, const QString &evcnId, const QString &zeroStatus)
{
    // The waiting display is hidden in both callbacks below.
    showProgressHUD(QStringLiteral("请求中..."));
    couponPost(QStringLiteral("EpkBatchForApkAction_getProgrameInformation"),
               {{QStringLiteral("evcnId"), evcnId}, {QStringLiteral("orderId"), orderId}, {QStringLiteral("zeroStatus"), zeroStatus}},
               spendTimeOutSeconds,
               [this](const QVariant &answer) {
                   hideProgressHUD();
                   if (m_road)
                       m_road->takeAnswer(PaymentRoad::kCouponSpend, answer);
               },
               [this] {
                   hideProgressHUD();
                   if (m_road)
                       m_road->takeNoAnswer(PaymentRoad::kCouponSpend);
               });
    // The table is reloaded as soon as the post is sent, not when its answer comes.
    tableView->reloadData();
}

void PaymentViewController::couponRefused(const QString &text)
{
    // The order is cancelled on the server: the failure page, as after a failed payment.
    hideProgressHUD();
    // The failure page is pushed before the dialog that says the order is cancelled.
    pushResultPage(false);
    showAllTextDialog(text + QStringLiteral("订单已取消"));
}

void PaymentViewController::couponDropped(const QString &text)
{
    hideProgressHUD();
    // The number is no coupon for this order any more: the field is free for another.
    paycheckincell->_inputNum->clear();
    // The road's text goes to the verdict line, and the reload redraws the rows.
    showVerdict(text);
    tableView->reloadData();
}

void PaymentViewController::restShown(const QString &text)
{
    hideProgressHUD();
    // The row is closed: it shows the coupon that stays on the order, or none.
    if (PreEvnc.isEmpty())
        paycheckincell->_inputNum->clear();
    // The road's text explains what is left to pay.
    showVerdict(text);
}

void PaymentViewController::requestmyEvnc()
{
    // Without a user id no coupon list is asked for, and the list button stays hidden.
    if (userID.isEmpty())
        return;
    couponPost(QStringLiteral("EpkBatchForApkAction_getEvcnInformationByUserId"), {{QStringLiteral("userId"), userID}},
               FormPostRequest::defaultTimeOutSeconds,
               [this](const QVariant &answer) {
                   // A non-zero errCode, or an answer that is not a map, leaves the current list
                   // untouched.
                   if (Values::intValue(Values::value(answer, QStringLiteral("errCode"))) != 0 || !Values::isMap(answer))
                       return;
                   arrayEvnc.clear();
                   for (const EvcnModel &coupon : EvcnModel::listFrom(Values::value(answer, QStringLiteral("evcnList")))) {
                       // Only coupons with useStatus 0 and overTimeTag 0 are kept.
                       if (coupon.useStatus() != 0 || coupon.overTimeTag() != 0)
                           continue;
                       const QVariantMap &record = coupon.record();
                       arrayEvnc.append(QVariantMap{{QStringLiteral("epkName"), record.value(QStringLiteral("epkName"))},
                                                    {QStringLiteral("epkPerval"), record.value(QStringLiteral("epkPerval"))},
                                                    {QStringLiteral("epkDateEnd"), record.value(QStringLiteral("epkDateEnd"))},
                                                    {QStringLiteral("evcnId"), record.value(QStringLiteral("evcnId"))}});
                   }
                   // The coupon row stays as it is: a reload would drop a way to pay chosen meanwhile.
                   if (!arrayEvnc.isEmpty())
                       paycheckincell->_myEvncs->show();
               },
               [] {});
}

void PaymentViewController::popClickAction()
{
    paycheckincell->_inputNum->clearFocus();
    // A list already open is dismissed before the new one is made.
    if (popoverList)
        popoverList->dismiss();
    // The data source is made once and shared by every list opened later.
    if (!m_evncSource)
        m_evncSource = std::make_unique<EvncListSource>(this);
    // The list is centred: on a 320×568 screen it sits at x 30, y (568 − 272) / 2 = 148, 260 wide
    // and 272 high.
    popoverList = new PopoverList(QRect(30, (height() - 272) / 2, width() - 60, 272), this);
    popoverList->tableView()->setDataSource(m_evncSource.get());
    popoverList->tableView()->setDelegate(m_evncSource.get());
    popoverList->setScrollEnabled(true);
    popoverList->setTitle(QStringLiteral("电子券列表"));
    popoverList->show();
}
