#include "screens/payment/PaymentViewController.h"

#include "core/base/NotificationNames.h"
#include "core/account/AccountModel.h"
#include "screens/app/AppDelegate.h"
#include "core/base/AppConfig.h"
#include "core/base/Values.h"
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
#include "Platform/core/NotificationCenter.h"
#include "Platform/ui/UnionPayClient.h"
#include "service/FormPostRequest.h"
#include "service/RequestMaker.h"
#include "ui/widgets/Painted.h"
#include "ui/ViewParts.h"
#include "ui/widgets/WidgetImages.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace {

constexpr int kWidth = 320;
constexpr int kTitleHeight = 69;
constexpr int kBottomHeight = 60;
constexpr int kHeaderHeight = 40;
constexpr int kItemHeight = 110;
constexpr int kCouponHeight = 75;
constexpr int kWayHeight = 150;

const QString kRequestError = QStringLiteral("请求错误，请重新选择...");

// The account record for the debug log, its login key masked.
QString loggableAccount(const QVariantMap &record)
{
    QVariantMap copy = record;
    QVariantMap user = copy.value(QStringLiteral("user")).toMap();
    if (user.contains(QStringLiteral("pwd"))) {
        user.insert(QStringLiteral("pwd"), QStringLiteral("***"));
        copy.insert(QStringLiteral("user"), user);
    }
    return Values::describe(copy);
}

// The UnionPay payment under way: the screen that started it and the order it pays. The result
// of the payment goes to that screen alone, whichever screen installed the result block last.
struct UnionPayRoute
{
    QPointer<PaymentViewController> screen;
    QString orderId;
};

UnionPayRoute &unionPayUnderWay()
{
    static UnionPayRoute route;
    return route;
}

void routeUnionPayResult(const QString &code)
{
    const UnionPayRoute route = std::exchange(unionPayUnderWay(), UnionPayRoute());
    if (!route.screen || route.screen->orderId != route.orderId) {
        qDebug().noquote() << "UnionPay result" << code << "dropped: its payment screen is gone";
        return;
    }
    route.screen->takeUPPayResult(code);
}

} // namespace

using namespace ViewParts;

PaymentViewController::PaymentViewController(QWidget *parent) : CommandController(parent)
{
    setObjectName(QStringLiteral("PaymentViewController"));
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, NotificationNames::kPayAliSuccess, [this](const Notification &) { paySuccess(); });
    center.addObserver(this, NotificationNames::kPayFail, [this](const Notification &) { cancelOrder(); });
}

PaymentViewController::PaymentViewController(const PaymentOpening &opening, QWidget *parent) : PaymentViewController(parent)
{
    isShopCar = opening.isShopCar;
    isOrder = opening.isOrder;
    strShopPrice = opening.strShopPrice;
    model = opening.model;
    orderId = opening.orderId;
    orderNum = opening.orderNum;
    // Its pay button sits where the tab bar would be.
    setHidesBottomBarWhenPushed(true);
}

PaymentViewController::~PaymentViewController() = default;

QString PaymentViewController::networkFailedText()
{
    return QStringLiteral("网络不给力，请稍候重试");
}

QString PaymentViewController::creationFailedText()
{
    return QStringLiteral("订单创建失败，请稍后重试");
}

QString PaymentViewController::payRequestFailedText()
{
    return QStringLiteral("支付请求失败，请稍后重试");
}

QList<QSharedPointer<CommandModel>> PaymentViewController::items() const
{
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
    CommandController::viewDidLoad();
    loadLayout();
    AppDelegate *app = AppDelegate::getAppDelegate();

    Painted::fill(tittleGroundView, backGroundColor);
    arrayEvnc.clear();
    arraySelectPay.clear();
    isChargeIn = true;
    payWay = PayWayNone;
    PreEvnc = QStringLiteral("");
    prePrice = PaymentAnswers::cents(strShopPrice);

    // The coupon list's button shows once the account has a coupon to pick.
    paycheckincell->_myEvncs->hide();

    qDebug().noquote() << "model  =" << loggableAccount(app->userModel);
    userID = AccountModel::userId(app->userModel);

    tableView->setTag(kTableItems);
    tableView->reloadData();

    if (isOrder) {
        m_orderItems = app->arrayOrders;
        writePriceLabel();
        tableView->setTag(kTableOrder);
        tableView->reloadData();
    } else if (isShopCar) {
        shopCarOfArray = app->arrayShopCarSelect;
        tableView->reloadData();
        creatOrder(kOrderCart, false);
        writePriceLabel();
    } else {
        creatOrder(kOrderOne, false);
        writePriceLabel();
    }
}

void PaymentViewController::viewWillAppear(bool animated)
{
    CommandController::viewWillAppear(animated);
    if (priceLabel)
        writePriceLabel();
}

void PaymentViewController::writePriceLabel()
{
    const std::optional<qint64> cents = PaymentAnswers::cents(strShopPrice);
    priceLabel->setText(QStringLiteral("¥ ") + OrderModel::yuanText(cents.value_or(0)));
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
    tableView->setGeometry(0, kTitleHeight + 1, kWidth, height - kTitleHeight - 1 - kBottomHeight);
    tableView->setBackgroundColor(Qt::transparent);
    tableView->setDataSource(this);
    tableView->setDelegate(this);

    paycheckincell = new PayCheckinCellTableViewCell(this);
    paycheckincell->hide();

    auto *bottom = Painted::strip(this, QRect(0, height - kBottomHeight, kWidth, kBottomHeight), Qt::white,
                                  QStringLiteral("payBar"));
    Painted::strip(bottom, QRect(0, 0, kWidth, 1), cellBackGroundColor);
    auto *due = new QLabel(QStringLiteral("应付金额："), bottom);
    due->setObjectName(QStringLiteral("dueLabel"));
    due->setGeometry(12, 8, 76, 24);
    due->setStyleSheet(QStringLiteral("font-size: 14px; color: %1;").arg(textTittleColor.name()));
    priceLabel = new QLabel(bottom);
    priceLabel->setObjectName(QStringLiteral("priceLabel"));
    priceLabel->setGeometry(88, 8, 120, 24);
    priceLabel->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold; color: %1;").arg(blueColor.name()));
    payPriceLabel = new QLabel(bottom);
    payPriceLabel->setObjectName(QStringLiteral("payPriceLabel"));
    payPriceLabel->setGeometry(12, 34, 196, 20);
    payPriceLabel->setTextFormat(Qt::PlainText);
    payPriceLabel->setStyleSheet(QStringLiteral("font-size: 12px; color: #d0021b;"));
    goPayBtn = new QPushButton(QStringLiteral("确认支付"), bottom);
    goPayBtn->setObjectName(QStringLiteral("goPayBtn"));
    goPayBtn->setGeometry(214, 10, 96, 40);
    goPayBtn->setFocusPolicy(Qt::NoFocus);
    goPayBtn->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-size: 16px; border-radius: 5px; }")
                                .arg(blueColor.name()));
    connect(goPayBtn, &QPushButton::clicked, this, &PaymentViewController::goPayBtnClick);

    // Made after the screen may already be on show: show them explicitly.
    for (QWidget *w : std::initializer_list<QWidget *>{tittleGroundView, tableView, bottom})
        w->show();
    line->raise();
}

// ---------------------------------------------------------------------------------------------
// Order creation

void PaymentViewController::creatOrder(int requestCode, bool isForce)
{
    QStringList entries;
    QString price;
    QString num;
    if (requestCode == kOrderCart) {
        for (const auto &row : std::as_const(shopCarOfArray))
            entries << PaymentAnswers::castDetailEntry(*row);
        price = strShopPrice;
        num = QString::number(shopCarOfArray.size());
    } else {
        if (!model)
            return;
        entries << PaymentAnswers::castDetailEntry(*model);
        price = model->command5;
        num = QStringLiteral("1");
    }
    getDataFromNetWork(RequestMaker::sharedInstance().getOrderAction_addOrder(_netWorkState, price, entries, userID, num, isForce),
                       this, requestCode);
}

void PaymentViewController::showForce(int requestCode)
{
    auto *alert = new AlertView(QStringLiteral("提示"), QStringLiteral("您的订单中已有时间相近的影片，是否继续?"),
                                QStringLiteral("不购买"), {QStringLiteral("继续购买")}, this);
    alert->setObjectName(QStringLiteral("forceAlert"));
    alert->setClickHandler([this, requestCode](AlertView *, int index) {
        if (index == 0) {
            if (NavigationController *nav = navigationController())
                nav->popViewController(false);
        } else if (index == 1) {
            forceToPay(requestCode);
        }
    });
    connect(alert, &AlertView::didDismissWithButtonIndex, this, [] { qDebug() << "Do something interesting after dismiss block"; });
    alert->show();
}

void PaymentViewController::forceToPay(int requestCode)
{
    creatOrder(requestCode, true);
    if (requestCode == kOrderOne && model)
        strShopPrice = model->command5;
}

void PaymentViewController::takeCreation(const QVariant &answer, int requestCode)
{
    const PaymentAnswers::Creation read = PaymentAnswers::readCreation(answer, requestCode == kOrderCart);
    switch (read.kind) {
    case PaymentAnswers::Creation::Kind::Created:
        orderNum = read.orderNum;
        orderId = read.orderId;
        // The server prices the order: pay what it charges, not what the rows said.
        if (read.priceCents) {
            strShopPrice = OrderModel::yuanText(*read.priceCents);
            prePrice = read.priceCents;
            writePriceLabel();
        }
        if (requestCode == kOrderCart)
            NotificationCenter::defaultCenter().postNotification(NotificationNames::kCreatOrder,
                                                                 QVariantMap{{QStringLiteral("creatOrder"), QStringLiteral("creatsuccess")}});
        break;
    case PaymentAnswers::Creation::Kind::CloseShowing:
        showForce(requestCode);
        break;
    case PaymentAnswers::Creation::Kind::Refused:
        showProgressHUD(read.msg.isEmpty() ? creationFailedText() : read.msg, 2);
        break;
    case PaymentAnswers::Creation::Kind::Unreadable:
        showProgressHUD(creationFailedText(), 2);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Answers

void PaymentViewController::requestUserCallBack(const QVariant &answer, int requestCode)
{
    hideProgressHUD();
    qDebug().noquote() << "dict =" << Values::describe(answer);
    switch (requestCode) {
    case kOrderOne:
    case kOrderCart:
        takeCreation(answer, requestCode);
        break;
    case kAlipayTrade:
        takeTrade(answer);
        break;
    case kUnionPayOne:
    case kUnionPayOrder:
    case kUnionPayCart:
        if (!takeReceiver(answer, requestCode))
            return;
        break;
    case kPayZero:
        takeZeroPrice(answer);
        break;
    case kUnpaidBack:
    case kPaidBack:
        takeReadBack(answer, requestCode);
        break;
    default:
        break;
    }
    UPPayResult();
}

void PaymentViewController::requestOnComplete(const QVariant &result, const QString &text, int requestCode, QNetworkReply *request)
{
    CommandController::requestOnComplete(result, text, requestCode, request);
    // Without an answer the settlement may or may not have happened: ask the server.
    if (requestCode == kPayZero) {
        readOrderBack();
        return;
    }
    showAllTextDialog(networkFailedText());
}

// ---------------------------------------------------------------------------------------------
// Pay button and dispatch

void PaymentViewController::goPayBtnClick()
{
    const PaySelectCell *shown = arraySelectPay.isEmpty() ? nullptr : arraySelectPay.last().data();
    const int option = shown ? shown->iOption : PayWayNone;
    if (option == PayWayBank || option == PayWayAli) {
        payWay = option;
    } else if (PaymentAnswers::cents(strShopPrice).value_or(-1) != 0) {
        // Something to pay (or an amount that cannot be read) needs a way to pay it.
        payWay = PayWayNone;
        showProgressHUD(QStringLiteral("请选择支付方式..."), 2);
        return;
    }

    if (PreEvnc == paycheckincell->_inputNum->text()) {
        showHighDefinitionAlert();
        return;
    }
    if (prePrice && *prePrice != 0)
        strShopPrice = OrderModel::yuanText(*prePrice);
    writePriceLabel();
    tableView->reloadData();
    payPriceLabel->setText(QStringLiteral("请输入正确的电子券号"));
}

void PaymentViewController::showHighDefinitionAlert()
{
    auto *alert = new AlertView(QStringLiteral("您家中是否是高清机顶盒"),
                                QStringLiteral("仅支持高清机顶盒设备观看，请仔细确认以免造成您的经济损失！"), QStringLiteral("否"),
                                {QStringLiteral("是（继续）")}, this);
    alert->setObjectName(QStringLiteral("highDefinitionAlert"));
    alert->setClickHandler([this](AlertView *, int index) {
        if (index == 1 && PreEvnc.isEmpty())
            clickBtnPayment();
    });
    alert->show();
}

bool PaymentViewController::sendPaymentCall(NetworkRequestPtr request, int requestCode)
{
    if (!request)
        return false;
    // The mark goes with this request alone: the sender takes it as it sends.
    AppDelegate::getAppDelegate()->isContentAliPay = true;
    getDataFromNetWork(std::move(request), this, requestCode);
    return true;
}

void PaymentViewController::clickBtnPayment()
{
    RequestMaker &maker = RequestMaker::sharedInstance();
    if (prePrice && *prePrice == 0) {
        if (orderId.isEmpty()) {
            showProgressHUD(kRequestError, 1);
            return;
        }
        sendPaymentCall(maker.empowerPayZero(_netWorkState, orderId, userID), kPayZero);
        return;
    }
    const std::optional<qint64> cents = PaymentAnswers::cents(strShopPrice);
    if (!cents || orderId.isEmpty()) {
        showProgressHUD(kRequestError, 1);
        return;
    }
    const QString amount = OrderModel::yuanText(*cents);

    if (isOrder) {
        if (payWay == PayWayBank)
            sendPaymentCall(maker.getUnionPayPurchaseReceiver(_netWorkState, orderId, userID, amount), kUnionPayOrder);
        else if (payWay == PayWayAli)
            sendPaymentCall(maker.getAliPayRSATrade(_netWorkState, orderId, userID, QStringLiteral("")), kAlipayTrade);
        return;
    }
    bool sent = false;
    if (payWay == PayWayBank)
        sent = sendPaymentCall(maker.getUnionPayPurchaseReceiver(_netWorkState, orderId, userID, amount),
                               isShopCar ? kUnionPayCart : kUnionPayOne);
    else if (payWay == PayWayAli)
        sent = sendPaymentCall(maker.getAliPayRSATrade(_netWorkState, orderId, userID, QStringLiteral("")), kAlipayTrade);
    if (sent)
        showProgressHUD(QStringLiteral("请稍候"), 8);
}

// ---------------------------------------------------------------------------------------------
// Alipay

void PaymentViewController::takeTrade(const QVariant &answer)
{
    const QVariant object = Values::fromJson(Values::value(answer, QStringLiteral("key")).toString().toUtf8());
    if (Values::intValue(Values::value(object, QStringLiteral("errCode"))) != 0) {
        qDebug() << "fail";
        return;
    }
    ailpayInfo = AlipayTrade::getRealForAlipayFromResult(object);
    aliPay();
}

void PaymentViewController::aliPay()
{
    if (!AlipayTrade::checkAlipayDict(ailpayInfo))
        return;
    const AlipaySignature signature = AlipaySigner::sign(AlipayOrderSpec::build(*ailpayInfo));
    if (!signature.ok()) {
        showAllTextDialog(QStringLiteral("支付请求数据不正确，请与运营商联系。"));
        return;
    }
    const QString scheme = AppConfig::instance().value(QStringLiteral("alipay_scheme"), QStringLiteral("velmoraAlipay"));
    AlipayClient::shared().pay(signature.orderString, scheme, [self = QPointer<PaymentViewController>(this)](const QVariantMap &result) {
        if (self)
            self->alipayResult(result);
    });
}

void PaymentViewController::alipayResult(const QVariantMap &resultDic)
{
    switch (Values::intValue(resultDic.value(QStringLiteral("resultStatus")))) {
    case 9000:
        showAllTextDialog(QStringLiteral("支付成功"));
        paySuccess();
        break;
    case 6001:
        // Cancelled by the user: the order stays open for another try.
        break;
    default:
        cancelOrder();
        showAllTextDialog(QStringLiteral("支付失败"));
        AppDelegate::getAppDelegate()->isBuyPayOk = false;
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// UnionPay and zero price

bool PaymentViewController::takeReceiver(const QVariant &answer, int)
{
    const PaymentAnswers::Receiver read = PaymentAnswers::readReceiver(answer);
    switch (read.kind) {
    case PaymentAnswers::Receiver::Kind::TimeOver:
        showProgressHUD(QStringLiteral("该订单已过期"), 2);
        return false;
    case PaymentAnswers::Receiver::Kind::NoTransaction:
        // No number, no payment: the order stays as the server has it.
        showProgressHUD(read.msg.isEmpty() ? payRequestFailedText() : read.msg, 2);
        return true;
    case PaymentAnswers::Receiver::Kind::Transaction:
        break;
    }
    const QString scheme = AppConfig::instance().value(QStringLiteral("unionpay_scheme"), QStringLiteral("velmoro1.0"));
    unionPayUnderWay() = UnionPayRoute{this, orderId};
    if (!UnionPayClient::shared().startPay(read.tn, scheme, QStringLiteral("00"), this))
        unionPayUnderWay() = UnionPayRoute();
    return true;
}

void PaymentViewController::UPPayResult()
{
    AppDelegate::getAppDelegate()->lisenUPPayResult = [](const QString &code) { routeUnionPayResult(code); };
}

void PaymentViewController::takeUPPayResult(const QString &code)
{
    if (code == QLatin1String("success")) {
        paySuccess();
        return;
    }
    cancelOrder();
    showProgressHUD(QStringLiteral("失败"), 2);
    AppDelegate::getAppDelegate()->isBuyPayOk = false;
}

void PaymentViewController::takeZeroPrice(const QVariant &answer)
{
    switch (PaymentAnswers::readZeroPrice(answer)) {
    case PaymentAnswers::ZeroPrice::Settled:
        AppDelegate::getAppDelegate()->isBuyPayOk = true;
        PayOkView();
        break;
    case PaymentAnswers::ZeroPrice::Refused:
        break;
    case PaymentAnswers::ZeroPrice::Unknown:
        // An answer that says nothing is no success: what does the server hold?
        readOrderBack();
        break;
    }
}

void PaymentViewController::readOrderBack()
{
    showProgressHUD(QStringLiteral("请稍候"));
    getDataFromNetWork(RequestMaker::sharedInstance().getOrderAction_selectOrderByStatus(_netWorkState, userID, QStringLiteral("0")),
                       this, kUnpaidBack);
}

void PaymentViewController::takeReadBack(const QVariant &answer, int requestCode)
{
    const PaymentAnswers::Listed listed = PaymentAnswers::findOrder(answer, orderId);
    if (!listed.readable) {
        showProgressHUD(QStringLiteral("无法确认订单状态，请在订单中查看"), 2);
        return;
    }
    if (requestCode == kUnpaidBack) {
        if (listed.found) {
            showProgressHUD(listed.timeover ? QStringLiteral("该订单已过期") : QStringLiteral("订单尚未支付，请重试"), 2);
            return;
        }
        showProgressHUD(QStringLiteral("请稍候"));
        getDataFromNetWork(RequestMaker::sharedInstance().getOrderAction_selectOrderByStatus(_netWorkState, userID, QStringLiteral("1")),
                           this, kPaidBack);
        return;
    }
    if (!listed.found) {
        showProgressHUD(QStringLiteral("订单已过期或已取消"), 2);
        return;
    }
    AppDelegate::getAppDelegate()->isBuyPayOk = true;
    PayOkView();
}

// ---------------------------------------------------------------------------------------------
// End of a payment

PayOkViewController *PaymentViewController::resultPage(bool success)
{
    auto *page = new PayOkViewController;
    page->isSuccess = success;
    page->isShopCar = isShopCar;
    page->isOrder = isOrder;
    if (isOrder) {
        page->arrayItems = m_orderItems;
    } else if (isShopCar) {
        page->arrayItems = shopCarOfArray;
    } else if (model) {
        QVariantMap value{{QStringLiteral("name"), model->command9}, {QStringLiteral("desc"), model->command2},
                          {QStringLiteral("tv"), model->command8}, {QStringLiteral("time"), model->command3}};
        const QString cardName = AppDelegate::getAppDelegate()->currCardName;
        if (!cardName.isNull())
            value.insert(QStringLiteral("cardname"), cardName);
        page->value = value;
    }
    page->setHidesBottomBarWhenPushed(true);
    return page;
}

void PaymentViewController::paySuccess()
{
    showProgressHUD(QStringLiteral("成功"), 2);
    AppDelegate::getAppDelegate()->isBuyPayOk = true;
    PayOkView();
}

void PaymentViewController::PayOkView()
{
    AppDelegate *app = AppDelegate::getAppDelegate();
    if (!app->isBuyPayOk)
        return;
    app->isBuyPayOk = false;
    app->isOrderBuy = isOrder;
    PayOkViewController *page = resultPage(true);
    if (isShopCar)
        shopCarOfArray.clear();
    if (NavigationController *nav = navigationController())
        nav->pushViewController(page, true);
    else
        delete page;
}

void PaymentViewController::cancelOrderWithoutview()
{
    if (orderId.isEmpty())
        return;
    FormPostRequest *post = FormPostRequest::requestWithURL(QUrl(AppConfig::instance().baseUrl()
                                                                 + QStringLiteral("EpkBatchForApkAction_orderCancelForEvcn")));
    post->setPostValue(orderId, QStringLiteral("orderId"));
    post->setDelegate(this);
    qDebug().noquote() << "formdata =" << post->url().toString();
    post->bulidFormBody();
    // The answer is not read: the order is cancelled or was never payable.
    post->startAsynchronous();
}

void PaymentViewController::cancelOrder()
{
    cancelOrderWithoutview();
    PayOkViewController *page = resultPage(false);
    if (NavigationController *nav = navigationController())
        nav->pushViewController(page, true);
    else
        delete page;
}

void PaymentViewController::clickBtnBack()
{
    if (NavigationController *nav = navigationController())
        nav->popViewController(true);
}

// ---------------------------------------------------------------------------------------------
// Table

int PaymentViewController::numberOfSections(TableView *)
{
    return 2;
}

int PaymentViewController::numberOfRows(TableView *, int section)
{
    return section == 0 ? int(items().size()) : 2;
}

int PaymentViewController::heightForRow(TableView *, const IndexPath &indexPath)
{
    if (indexPath.section == 0)
        return kItemHeight;
    return indexPath.row == 0 ? kCouponHeight : kWayHeight;
}

int PaymentViewController::heightForHeader(TableView *, int)
{
    return kHeaderHeight;
}

QWidget *PaymentViewController::viewForHeader(TableView *, int section)
{
    auto *header = new PayTittleHeadCellTableViewCell;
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
        auto *cell = new PaySelectCell;
        cell->iOption = PayWayNone;
        arraySelectPay.append(cell);
        return cell;
    }

    auto *cell = new PayDescCellTableViewCell;
    cell->setObjectName(QStringLiteral("PayDescCell"));
    const auto shown = table && table->tag() == kTableOrder ? m_orderItems : items();
    if (indexPath.row < 0 || indexPath.row >= shown.size())
        return cell;
    const CommandModel &item = *shown.at(indexPath.row);
    cell->separatorLine->setGeometry(0, 99, kWidth, 1);
    cell->cellName->setFont(systemFont(17, true));
    cell->cellName->setStyleSheet(QStringLiteral("color: %1;").arg(textTittleColor.name()));
    cell->cellName->setText(item.command9);
    cell->cellDate->setFont(systemFont(13));
    cell->cellDate->setText(QStringLiteral("观看时间 : %1 %2").arg(item.command2, item.command3));
    cell->cellTv->setFont(systemFont(13));
    cell->cellTv->setText(QStringLiteral("观看频道 : %1(viza)").arg(item.command8));
    const QPixmap placeholder = WidgetImages::imageNamed(QStringLiteral("240264.png"));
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
    paycheckincell->_inputNum->clearFocus();
}

void PaymentViewController::didEndDisplayingCell(TableView *, QWidget *cell, const IndexPath &)
{
    if (paycheckincell && paycheckincell->parentWidget() == cell) {
        paycheckincell->hide();
        paycheckincell->setParent(this);
    }
}
