/*
 * Drives the orders tab. Each time the tab appears with a logged-in user, it sends two requests,
 * for status "1" (paid) and "0" (unpaid), that share one ticket from OrderLists. Answers and
 * failures go into lists, whose paid and unpaid lists mArrayDataOne and mArrayDataTwo refer to.
 * The table's tag picks which of the two the data source reads: each order is a section, and each
 * of its details is a row. Every change ends in showNotice, which places the notice and the table
 * again. Tapping an unpaid order's price fills the app's arrayOrders and pushes the payment screen
 * with a PaymentOpening.
 */
#include "screens/payment/OrderController.h"

#include "core/base/Logging.h"
#include "core/account/AccountModel.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "core/base/AppConfig.h"
#include "core/base/NotificationNames.h"
#include "core/base/Values.h"
#include "core/cart/PaymentOpening.h"
#include "screens/payment/OrderCells.h"
#include "core/payment/OrderDetailModel.h"
#include "core/payment/OrderModel.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/core/UserDefaults.h"
#include "service/NetworkHelper.h"
#include "service/RequestMaker.h"
#include "ui/ViewParts.h"
#include "ui/widgets/Painted.h"
#include "ui/widgets/WidgetImages.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kWidth = 320;
// 110 is the bottom of the list buttons (y 70, 40 high), where the table starts.
constexpr int kTableTop = 110;
constexpr int kNoticeStrip = 30;   // a failed list's notice over the orders it still shows
constexpr int kTabBarHeight = 49;
// The layout is made for the 568-point screen; a shorter one shortens the table at load.
constexpr int kLayoutHeight = 568;

QString yuan(const QVariant &amount)
{
    // The amount goes through OrderModel::shownCents and then yuanText, so every price on the tab
    // is formatted in one way.
    return OrderModel::yuanText(OrderModel::shownCents(amount));
}

QString priceLine(const QString &title, const QVariant &amount)
{
    // For example ("点播费用", amount) gives "点播费用 : <yuan>元"; showsDiscount compares these exact
    // strings.
    return QStringLiteral("%1 : %2元").arg(title, yuan(amount));
}

} // namespace

OrderController::OrderController(QWidget *parent) : CommandController(parent)
{
    setObjectName(QStringLiteral("OrderController"));
}

OrderController::~OrderController() = default;

QString OrderController::loadFailedText()
{
    // The texts come from OrderLists, so what the lists put into their notice and what these
    // return are the same strings.
    return OrderLists::kLoadFailed;
}

QString OrderController::networkFailedText()
{
    return OrderLists::kNetworkFailed;
}

QString OrderController::cannotPayText()
{
    return QStringLiteral("订单信息有误，暂不能支付");
}

void OrderController::viewDidLoad()
{
    CommandController::viewDidLoad();
    // buildViews comes first, because every step after it touches the widgets it creates.
    buildViews();
    TiShiLable->hide();
    mArrayDataOne.clear();
    mArrayDataTwo.clear();
    // The paid list is the one marked.
    sccessLabel->show();
    noPayLabel->hide();
    // With the paid tag, shownList and shownKind both read the paid list.
    tableViewOne->setTag(kPaidList);
    if (AppConfig::instance().screenSize().height() != 568)
        tableViewOne->resize(tableViewOne->width(), tableViewOne->height() - 88);
    // showNotice sizes the table from this value, never from the table's current height, so
    // pushing the table down for the strip can be undone exactly.
    m_tableHeight = tableViewOne->height();
    // Another account's orders are never shown: emptied at once, answers on their way dropped.
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::kAccountChanged, [this](const Notification &) {
        lists.clear();
        userID.clear();
        // A "请稍候" progress display started for the previous account is taken down along with its
        // lists.
        hideProgressHUD();
        tableViewOne->reloadData();
        showNotice();
    });
}

void OrderController::buildViews()
{
    const ViewParts::TabTitleBar bar = ViewParts::tabTitleBar(this, kWidth, QStringLiteral("订单"), backGroundColor, textTittleColor,
                                                              blueColor);
    tittleGroundView = bar.ground;
    loginButton = bar.account;
    connect(loginButton, &QPushButton::clicked, this, &OrderController::logInBtnClick);

    const QString listButtonLook = QStringLiteral("QPushButton { color: %1; font-size: 15px; background: white; border: none; }")
                                       .arg(textTittleColor.name());
    paidButton = new QPushButton(QStringLiteral("已支付"), this);
    paidButton->setObjectName(QStringLiteral("paidButton"));
    // The tag property, read back by the click handler below, is the 1 or 2 that btnClickAction
    // expects.
    paidButton->setProperty("tag", 1);
    unpaidButton = new QPushButton(QStringLiteral("未支付"), this);
    unpaidButton->setObjectName(QStringLiteral("unpaidButton"));
    unpaidButton->setProperty("tag", 2);
    int x = 0;
    for (QPushButton *button : {paidButton, unpaidButton}) {
        // Each button is half the width: paid at x 0, unpaid at x 160.
        button->setGeometry(x, 70, kWidth / 2, 40);
        button->setStyleSheet(listButtonLook);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, button] { btnClickAction(button->property("tag").toInt()); });
        x += kWidth / 2;
    }
    // The two 2-point marks sit at y 108 under their buttons, ending at 110, where the table
    // starts; viewDidLoad and btnClickAction show only one of them.
    sccessLabel = Painted::strip(this, QRect(0, 108, kWidth / 2, 2), blueColor, QStringLiteral("sccessLabel"));
    noPayLabel = Painted::strip(this, QRect(kWidth / 2, 108, kWidth / 2, 2), blueColor, QStringLiteral("noPayLabel"));

    tableViewOne = new TableView(this);
    tableViewOne->setObjectName(QStringLiteral("tableViewOne"));
    // The design height is 568 − 49 − 110 = 409; viewDidLoad shortens it on other screens.
    tableViewOne->setGeometry(0, kTableTop, kWidth, kLayoutHeight - kTabBarHeight - kTableTop);
    tableViewOne->setDataSource(this);
    tableViewOne->setDelegate(this);

    TiShiLable = new QLabel(QStringLiteral("暂无订单"), this);
    // Plain text, so notices never render as markup.
    TiShiLable->setTextFormat(Qt::PlainText);
    TiShiLable->setObjectName(QStringLiteral("TiShiLable"));
    TiShiLable->setGeometry(0, 230, kWidth, 30);
    TiShiLable->setAlignment(Qt::AlignCenter);
    TiShiLable->setStyleSheet(QStringLiteral("font-size: 15px; color: #bfbfbf;"));

    // Made after the screen may already be on show: show them explicitly.
    for (QWidget *w : std::initializer_list<QWidget *>{tittleGroundView, paidButton, unpaidButton, sccessLabel, noPayLabel, tableViewOne, TiShiLable})
        w->show();
    line->raise();
    TiShiLable->raise();
}

void OrderController::viewDidAppear(bool animated)
{
    CommandController::viewDidAppear(animated);
    AppDelegate *app = AppDelegate::getAppDelegate();
    // Without the stored login flag the lists are emptied and a login prompt is shown. Without the
    // app's login state only the notice is refreshed, and the lists are left as they are. With an
    // empty user id nothing happens; otherwise the orders are fetched.
    if (!UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("userlogin"))) {
        lists.clear();
        tableViewOne->reloadData();
        showNotice();
        showProgressHUD(QStringLiteral("请登录..."), 2);
        return;
    }
    // The id is read again on every appearance, before the requests that carry it are sent.
    userID = AccountModel::userId(app->userModel);
    if (!app->isUserLogin) {
        showNotice();
        return;
    }
    if (userID.isEmpty())
        return;
    showProgressHUD(QStringLiteral("请稍候"));
    fetchOrders();
    showNotice();
}

void OrderController::fetchOrders()
{
    // Both requests share this ticket. Their handlers go on only while lists.awaits(ticket) holds,
    // so answers to an earlier fetch, or to one made before the lists were cleared, are ignored.
    const int ticket = lists.asking();
    RequestMaker &maker = RequestMaker::sharedInstance();
    for (const int code : {int(kPaidOrders), int(kUnpaidOrders)}) {
        // The request code decides both the status sent ("1" paid, "0" unpaid) and which list the
        // answer fills.
        const QString status = code == kPaidOrders ? QStringLiteral("1") : QStringLiteral("0");
        NetworkHelper::send(
            maker.getOrderAction_selectOrderByStatus(_netWorkState, userID, status), this,
            [this, ticket, code](const QVariant &answer) {
                if (lists.awaits(ticket))
                    requestUserCallBack(answer, code);
            },
            [this, ticket, code](const QString &text, QNetworkReply *reply) {
                if (lists.awaits(ticket))
                    requestOnComplete({}, text, code, reply);
            });
    }
}

void OrderController::requestUserCallBack(const QVariant &answer, int requestCode)
{
    // The progress display is hidden on the first answer of the pair, whichever it is.
    hideProgressHUD();
    qCDebug(lcPayment).noquote() << "dict test" << Values::describe(answer);
    if (requestCode == kUnpaidOrders || requestCode == kPaidOrders)
        takeListAnswer(requestCode == kPaidOrders ? OrderLists::List::Paid : OrderLists::List::Unpaid, answer);
}

void OrderController::takeListAnswer(OrderLists::List list, const QVariant &answer)
{
    // A failure is said once, by the notice of its list.
    lists.takeAnswer(list, answer);
    // The table is reloaded whichever list answered, because only the list on show is drawn.
    tableViewOne->reloadData();
    showNotice();
}

void OrderController::requestOnComplete(const QVariant &result, const QString &text, int requestCode, QNetworkReply *request)
{
    // The base class handles the failure first; then only the two order codes mark their list as
    // failed, and any other code only refreshes the notice.
    CommandController::requestOnComplete(result, text, requestCode, request);
    if (requestCode == kPaidOrders || requestCode == kUnpaidOrders)
        lists.failed(requestCode == kPaidOrders ? OrderLists::List::Paid : OrderLists::List::Unpaid);
    showNotice();
}

void OrderController::btnClickAction(int tag)
{
    // Tags other than 1 and 2 are ignored.
    if (tag != 1 && tag != 2)
        return;
    const bool loggedIn = AppDelegate::getAppDelegate()->isUserLogin;
    sccessLabel->setVisible(tag == 1);
    noPayLabel->setVisible(tag == 2);
    tableViewOne->setTag(tag == 1 ? kPaidList : kUnpaidList);
    // The table is reloaded only when logged in, but the marks, the tag and the notice change
    // either way.
    if (loggedIn)
        tableViewOne->reloadData();
    showNotice();
}

OrderLists::List OrderController::shownKind() const
{
    // Any tag other than kUnpaidList counts as the paid list.
    return tableViewOne->tag() == kUnpaidList ? OrderLists::List::Unpaid : OrderLists::List::Paid;
}

void OrderController::showNotice()
{
    const OrderLists::List shown = shownKind();
    const QString text = lists.notice(shown);
    // The strip form is used when there is a notice and the list still has orders. The label
    // becomes a 30-point band at y 110, and the table moves down by 30 and loses 30 (409 becomes
    // 379 at y 140). Otherwise the label is centred at y 230 and the table gets its full height
    // back.
    const bool strip = !text.isEmpty() && !lists.orders(shown).isEmpty();
    TiShiLable->setText(text);
    // An empty notice hides the label.
    TiShiLable->setVisible(!text.isEmpty());
    TiShiLable->setGeometry(strip ? QRect(0, kTableTop, kWidth, kNoticeStrip) : QRect(0, 230, kWidth, 30));
    TiShiLable->setStyleSheet(strip ? QStringLiteral("font-size: 13px; color: #8a6d3b; background: #fcf3dd;")
                                    : QStringLiteral("font-size: 15px; color: #bfbfbf;"));
    tableViewOne->setGeometry(0, kTableTop + (strip ? kNoticeStrip : 0), kWidth, m_tableHeight - (strip ? kNoticeStrip : 0));
    TiShiLable->raise();
}

void OrderController::logInBtnClick()
{
    ScreenRegistry::shared().openAccount(this);
}

void OrderController::pay(int tag)
{
    // The tag is the section index the header stored; anything outside the unpaid list is ignored.
    if (tag < 0 || tag >= mArrayDataTwo.size())
        return;
    const QVariant order = mArrayDataTwo.at(tag);
    // An order without an id or a readable amount due cannot be paid: an amount that is null is
    // not nothing to pay.
    const QVariant id = Values::value(order, QStringLiteral("orderid"));
    const std::optional<qint64> cents = OrderModel::amountDue(order);
    // The dialog is shown before any state changes, so a failed check leaves the app's orders and
    // this screen's fields untouched.
    if (!Values::isPresent(id) || !cents) {
        showAllTextDialog(cannotPayText());
        return;
    }

    AppDelegate *app = AppDelegate::getAppDelegate();
    // The shared order list is cleared and then refilled with one command model per detail of this
    // order, and isOrderBuy is set, all before the payment screen is made.
    app->arrayOrders.clear();
    orderId = Values::describe(id);
    orderNumber = Values::text(order, QStringLiteral("ordernum"));
    strPrice = OrderModel::yuanText(*cents);
    for (const QVariant &item : OrderModel::details(order)) {
        QSharedPointer<CommandModel> model = OrderDetailModel::commandModel(item);
        qCDebug(lcPayment).noquote() << "detail imageurl" << model->imageUrlText();
        app->arrayOrders.append(model);
    }
    app->isOrderBuy = true;

    const auto &make = ScreenRegistry::shared().paymentScreen;
    ScreenRegistry::push(this, [&]() -> ViewController * {
        // With no payment screen registered the factory gives nullptr, and nothing is opened.
        if (!make)
            return nullptr;
        PaymentOpening opening;
        opening.isOrder = true;
        opening.orderId = orderId;
        opening.orderNum = orderNumber;
        opening.items = app->arrayOrders;
        opening.amountDue = cents;
        opening.carriesCoupon = OrderModel::carriesCoupon(order);
        return make(opening);
    });
}

const QVariantList *OrderController::shownList(TableView *tableView) const
{
    // Any other tag gives no list, which callers treat as zero sections and zero rows.
    switch (tableView->tag()) {
    case kPaidList:
        return &mArrayDataOne;
    case kUnpaidList:
        return &mArrayDataTwo;
    default:
        return nullptr;
    }
}

int OrderController::numberOfSections(TableView *tableView)
{
    const QVariantList *list = shownList(tableView);
    return list ? int(list->size()) : 0;
}

int OrderController::numberOfRows(TableView *tableView, int section)
{
    const QVariantList *list = shownList(tableView);
    if (!list || section < 0 || section >= list->size())
        return 0;
    return int(OrderModel::details(list->at(section)).size());
}

int OrderController::heightForHeader(TableView *tableView, int section)
{
    // Orders without details get a zero-height header and no header view, so they take no space.
    return numberOfRows(tableView, section) > 0 ? kHeaderHeight : 0;
}

QWidget *OrderController::viewForHeader(TableView *tableView, int section)
{
    if (numberOfRows(tableView, section) == 0)
        return nullptr;
    const QVariant order = shownList(tableView)->at(section);
    auto *header = new OrderGroupCell;
    QFont bold;
    bold.setPixelSize(14);
    bold.setBold(true);
    header->_label1->setFont(bold);
    header->_label1->setText(QStringLiteral("订单号 : %1").arg(Values::text(order, QStringLiteral("ordernum"))));
    // The header's price is the order's "price", shown in yuan after "¥".
    header->priceButton->setText(QStringLiteral("¥%1").arg(yuan(Values::value(order, QStringLiteral("price")))));
    // Paid headers lose the pay mark and take the title colour. Unpaid ones store their section
    // and call pay when tapped. Each header is new, so each is connected only once.
    if (tableView->tag() == kPaidList) {
        header->priceButton->setIcon(QIcon());
        header->priceButton->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; font-size: 15px; text-align: right; border: none; }").arg(textTittleColor.name()));
    } else {
        header->priceButton->setProperty("tag", section);
        QPushButton *button = header->priceButton;
        connect(button, &QPushButton::clicked, this, [this, button] { pay(button->property("tag").toInt()); });
    }
    return header;
}

QString OrderController::discountText(const QVariant &order)
{
    return priceLine(QStringLiteral("优惠价格"), Values::value(order, QStringLiteral("evcnPrice")));
}

QString OrderController::paidText(const QVariant &order)
{
    return priceLine(QStringLiteral("实际支付"), Values::value(order, QStringLiteral("payPrice")));
}

bool OrderController::showsDiscount(const QVariant &order)
{
    // The two lines hide only when both formatted texts read exactly "0.00元"; the test depends on
    // yuanText's format.
    return !(discountText(order) == QStringLiteral("优惠价格 : 0.00元") && paidText(order) == QStringLiteral("实际支付 : 0.00元"));
}

int OrderController::heightForRow(TableView *tableView, const IndexPath &indexPath)
{
    // Paid rows are 200 high when they show the discount lines and 158 otherwise; unpaid rows are
    // always 158. cellForRow sizes its cells by the same rule.
    if (tableView->tag() == kPaidList) {
        const QVariant order = shownList(tableView)->value(indexPath.section);
        return showsDiscount(order) ? OrderOkCell::kTallHeight : OrderShowingCell::kShortHeight;
    }
    return OrderShowingCell::kShortHeight;
}

void OrderController::fillShowing(OrderShowingCell *cell, const QVariant &item)
{
    const auto text = [&item](const char *key) { return Values::text(item, QLatin1String(key)); };
    cell->name->setText(text("name"));
    cell->city->setText(QStringLiteral("观看城市 : %1").arg(text("cityName")));
    // The viewing-room line reads "discribe" from the detail's nested "smartCard".
    cell->tv->setText(QStringLiteral("观看客厅 : %1").arg(Values::text(Values::value(item, QStringLiteral("smartCard")), QStringLiteral("discribe"))));
    cell->date->setText(QStringLiteral("观看时间 : %1 %2").arg(text("castdate"), text("castnum")));
    cell->showTv->setText(QStringLiteral("观看频道 : %1").arg(text("channelNumber")));
    cell->showTvName->setText(QStringLiteral("频道名称 : %1").arg(text("channel")));
    cell->price->setText(priceLine(QStringLiteral("点播费用"), Values::value(item, QStringLiteral("odprice"))));
    // The poster URL is built from "movieImgUrl" by stringContent_ZH_To_URL, with the bundled
    // 240264.png passed as the placeholder.
    ImageLoader::shared().setImageWithURL(cell->movieImage, stringContent_ZH_To_URL(text("movieImgUrl")),
                                          WidgetImages::imageNamed(QStringLiteral("240264.png")));
}

QWidget *OrderController::cellForRow(TableView *tableView, const IndexPath &indexPath)
{
    const QVariantList *list = shownList(tableView);
    // A missing list, order or detail gives an empty QVariant, which fills a row with empty texts.
    const QVariant order = list ? list->value(indexPath.section) : QVariant();
    const QVariant item = OrderModel::details(order).value(indexPath.row);
    if (tableView->tag() == kPaidList) {
        auto *cell = new OrderOkCell;
        fillShowing(cell, item);
        const bool discount = showsDiscount(order);
        cell->eprice->setVisible(discount);
        cell->pprice->setVisible(discount);
        if (discount) {
            cell->eprice->setText(discountText(order));
            cell->pprice->setText(paidText(order));
        }
        cell->resize(kWidth, discount ? OrderOkCell::kTallHeight : OrderShowingCell::kShortHeight);
        // The separator goes on the last point of whichever height was chosen, matching
        // heightForRow.
        cell->placeLine(discount ? OrderOkCell::kTallHeight - 1 : OrderShowingCell::kShortHeight - 1);
        return cell;
    }
    auto *cell = new OrderNotCell;
    fillShowing(cell, item);
    // Unpaid rows always show both price lines, even when they read zero.
    cell->preferentialPrice->setText(discountText(order));
    cell->payPrice->setText(paidText(order));
    cell->placeLine(OrderShowingCell::kShortHeight - 1);
    return cell;
}
