#pragma once
// The payment screen: a purchase becomes an order on the server and is paid.
//
// Three ways in (PaymentOpening): one showing ordered at once, the ticked cart rows, or an unpaid
// order from the orders tab. For the first two the order is created when the screen loads (the
// server may ask whether to go on with a showing close to another, then the order is created
// again, forced); a created cart order is announced ("creatOrder") so the cart tab drops its
// rows. The user picks a way to pay, confirms his set-top box is a high-definition one, and the
// payment goes to the zero-price, UnionPay or Alipay road. It ends on the result page.
//
// What happens to the order (creation, dispatch, results, the state read back) and its amounts
// (the amount due, the coupon, the rest) are PaymentRoad's; the screen lays them out, asks and
// shows. orderId, orderNum, strShopPrice, prePrice and PreEvnc are copies of the road's, written
// from the road alone: when it is made, and by its callbacks.
#include "ui/CommandController.h"
#include "core/base/CommandModel.h"
#include "core/cart/PaymentOpening.h"
#include "core/payment/PaymentRoad.h"
#include "screens/payment/PaymentCells.h"
#include "service/FormPostRequest.h"
#include "Platform/ui/TableView.h"

#include <QList>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class AlertView;
class PopoverList;
class PayOkViewController;
class QLabel;
class QPushButton;

class PaymentViewController : public CommandController,
                              public TableViewDataSource,
                              public TableViewDelegate,
                              private PaymentRoad::Host
{
    Q_OBJECT
public:
    enum RequestCode {
        kOrderOne = PaymentRoad::kOrderOne,
        kOrderCart = PaymentRoad::kOrderCart,
        kAlipayTrade = PaymentRoad::kAlipayTrade,
        kUnionPayOne = PaymentRoad::kUnionPayOne,
        kUnionPayOrder = PaymentRoad::kUnionPayOrder,
        kUnionPayCart = PaymentRoad::kUnionPayCart,
        kPayZero = PaymentRoad::kPayZero,
    };
    enum TableTag {
        kTableItems = 100,
        kTableOrder = 200,
    };

    explicit PaymentViewController(QWidget *parent = nullptr);
    explicit PaymentViewController(const PaymentOpening &opening, QWidget *parent = nullptr);
    ~PaymentViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void requestUserCallBack(const QVariant &answer, int requestCode) override;
    void requestOnComplete(const QVariant &result, const QString &text, int requestCode, QNetworkReply *request) override;

    // Buttons.
    void clickBtnBack();
    void goPayBtnClick();

    // The way in and what it brings.
    bool isShopCar = false;
    bool isOrder = false;
    QSharedPointer<CommandModel> model;
    QString strShopPrice;                            // the amount still to pay, yuan text
    QString orderId;                                 // null until the order exists
    QString orderNum;
    QList<QSharedPointer<CommandModel>> shopCarOfArray;
    std::optional<QVariantMap> ailpayInfo;           // never set: the road reads each trade itself

    // State.
    QString userID;
    PaymentRoad::PayWay payWay = PaymentRoad::PayNone;
    std::optional<Money::Cents> prePrice;            // the last confirmed amount; none: unreadable
    QString PreEvnc;                                 // the coupon spent on this order ("" none)
    bool isChargeIn = true;
    QVariantList arrayEvnc;
    QList<QPointer<PaySelectCell>> arraySelectPay;   // every way-to-pay row made, the last on screen

    // The payment road.
    void creatOrder(int requestCode, bool isForce);
    void showForce(int requestCode);
    void forceToPay(int requestCode);
    void clickBtnPayment();
    void UPPayResult();
    void paySuccess();
    void PayOkView();
    void cancelOrder();

    // The coupon row: a typed number is charged into the account first, then checked against
    // the order's cities; an accepted coupon is taken off the amount due and spent on the order
    // first when the user pays.
    void requestmyEvnc();
    void popClickAction();
    void clickInputTicket();
    // The coupon field took the keyboard: the way-to-pay row goes to the top, the verdict goes.
    void textFieldDidBeginEditing();
    void checkEncnIsUseful(const QString &evcnId);
    void callBackForEncv();
    // How long the coupon spend and the cancel wait for their answers (tests shorten them).
    static inline int spendTimeOutSeconds = 30;
    static inline int cancelTimeOutSeconds = FormPostRequest::defaultTimeOutSeconds;

    // The payment under way and its order; none before the screen has loaded.
    PaymentRoad *road() const { return m_road.get(); }

    // The showings the screen lists and orders.
    QList<QSharedPointer<CommandModel>> items() const;

    // Texts the screen shows where the request failed or the answer could not be read.
    static QString networkFailedText();
    static QString creationFailedText();
    static QString payRequestFailedText();

    // Table.
    int numberOfSections(TableView *tableView) override;
    int numberOfRows(TableView *tableView, int section) override;
    QWidget *cellForRow(TableView *tableView, const IndexPath &indexPath) override;
    int heightForRow(TableView *tableView, const IndexPath &indexPath) override;
    int heightForHeader(TableView *tableView, int section) override;
    QWidget *viewForHeader(TableView *tableView, int section) override;
    void didSelectRow(TableView *tableView, const IndexPath &indexPath) override;
    void didEndDisplayingCell(TableView *tableView, QWidget *cell, const IndexPath &indexPath) override;

    // Outlets.
    QWidget *tittleGroundView = nullptr;
    QPushButton *btnBack = nullptr;
    TableView *tableView = nullptr;
    PayCheckinCellTableViewCell *paycheckincell = nullptr;
    QLabel *priceLabel = nullptr;
    QLabel *payPriceLabel = nullptr;
    QPushButton *goPayBtn = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadLayout();
    void writePriceLabel();
    // The coupon row takes a coupon only while the order is open to one and no payment is under way.
    void enableCouponRow();
    // The way to pay and the pay button work while no payment is under way and the order is open.
    bool payable() const;
    void enablePayment();
    // The coupon status line: a verdict for the coupon in the text colour, anything else in red.
    void showVerdict(const QString &text, bool usable = false);
    void showHighDefinitionAlert();
    PayOkViewController *resultPage(bool success);
    void pushResultPage(bool success);

    // PaymentRoad::Host
    bool onShow() const override;
    void sendCreation(int requestCode, const QString &price, const QStringList &entries, const QString &num, bool isForce) override;
    void sendPayment(int requestCode, const QString &orderId, const QString &amount) override;
    void sendOrderList(int requestCode, const QString &status) override;
    void sendCancel(const QString &orderId) override;
    void payAlipay(const QString &orderString) override;
    void payUnionPay(const QString &tn) override;
    void askCloseShowing(int requestCode) override;
    void offerCreateAgain() override;
    void orderCreated(bool cart) override;
    void amountChanged() override;
    void attemptChanged(bool underWay) override;
    void say(const QString &text, int seconds) override;
    void paid(PaymentRoad::PaidBy by) override;
    void failed(PaymentRoad::PayWay way) override;
    void closed(const QString &text) override;
    void sendCouponSpend(const QString &orderId, const QString &evcnId, const QString &zeroStatus) override;
    void couponRefused(const QString &text) override;
    void couponDropped(const QString &text) override;
    void restShown(const QString &text) override;

    void couponPost(const QString &action, const QList<QPair<QString, QString>> &fields, int timeOut,
                    std::function<void(const QVariant &)> answered, std::function<void()> failed);
    void takeCharge(const QVariant &answer, const QString &number);
    void takeCheck(const QVariant &answer, const QString &asked);
    void couponPostFailed();
    void dropCoupon();

    QList<QSharedPointer<CommandModel>> m_openingItems;
    std::optional<Money::Cents> m_openingDue;
    QString m_openingOrderId;
    QString m_openingOrderNum;
    // The server takes one coupon an order: an order that has one is offered no coupon entry.
    bool m_openingCarriesCoupon = false;
    std::unique_ptr<PaymentRoad> m_road;
    struct EvncListSource;
    std::unique_ptr<EvncListSource> m_evncSource;   // the rows of the coupon list over the screen
public:
    QPointer<PopoverList> popoverList;
    QList<QSharedPointer<CommandModel>> m_orderItems;   // an unpaid order's items, taken at load
};
