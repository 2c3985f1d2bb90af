/*
 * Runs the cart tab. The table shows the shared cart's items and a tap ticks or unticks one. The
 * bottom bar offers tick-all, delete after confirmation, and checkout, next to the total of the
 * ticked items. Every change goes to the shared cart and then through upDateContentForReloadData,
 * which rewrites the total and reloads the rows. Order and payment notifications remove ordered
 * items or untick everything, and an account change redraws from the cart as it now stands.
 * Checkout sends a logged-out user to the login screen; otherwise it opens the payment screen with
 * the ticked items and their total.
 */
#include "screens/cart/ShopCarController.h"

#include "core/base/NotificationNames.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "core/base/Utils.h"
#include "core/base/Money.h"
#include "core/base/Values.h"
#include "core/cart/PaymentOpening.h"
#include "core/cart/ShopCar.h"
#include "screens/cart/ShopCarCell.h"
#include "core/cart/ShopCarSelection.h"
#include "Platform/ui/AlertView.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/core/NotificationCenter.h"
#include "ui/widgets/Painted.h"
#include "ui/ViewParts.h"
#include "ui/widgets/WidgetImages.h"

#include <QLabel>
#include <QPushButton>

namespace {
const QString kYuan = QStringLiteral("￥");
} // namespace

using namespace ViewParts;

ShopCarController::ShopCarController(QWidget *parent) : CommandController(parent)
{
    setObjectName(QStringLiteral("ShopCarController"));
}

ShopCarController::~ShopCarController() = default;

void ShopCarController::viewDidLoad()
{
    CommandController::viewDidLoad();
    buildLayout();
    _labelAllPrice->setFont(getFont());
    // The app-wide order list is emptied each time this screen loads.
    AppDelegate::getAppDelegate()->arrayOrders.clear();
    Painted::fill(tittleGroundView, backGroundColor);
    checkDateBase();

    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, NotificationNames::kPayResult, [this](const Notification &n) { payResultNotification(n); });
    center.addObserver(this, NotificationNames::kCreatOrder, [this](const Notification &n) { creatOrderNotification(n); });
    // The cart emptied itself: nothing of the earlier account stays drawn.
    center.addObserver(this, NotificationNames::kAccountChanged, [this](const Notification &) { drawCart(); });
}

void ShopCarController::buildLayout()
{
    tittleGroundView = new QWidget(this);
    tittleGroundView->setObjectName(QStringLiteral("tittleGroundView"));
    auto *title = new QLabel(QStringLiteral("购物车"), tittleGroundView);
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(QStringLiteral("tittleLabel"));
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(0, 20, 320, 44);
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 18px;").arg(textTittleColor.name()));

    _tableView = new TableView(this);
    _tableView->setObjectName(QStringLiteral("_tableView"));
    _tableView->setBackgroundColor(Qt::transparent);
    _tableView->setDataSource(this);
    _tableView->setDelegate(this);

    TiShiImg = new ImageView(WidgetImages::imageNamed(QStringLiteral("shopCar.png")), this);
    TiShiImg->setObjectName(QStringLiteral("_TiShiImg"));
    TiShiImg->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    TiShiLabel = new QLabel(QStringLiteral("购物车里还没有影片"), this);
    TiShiLabel->setTextFormat(Qt::PlainText);
    TiShiLabel->setObjectName(QStringLiteral("_TiShiLabel"));
    TiShiLabel->setAlignment(Qt::AlignCenter);
    TiShiLabel->setStyleSheet(QStringLiteral("color: #656565; font-size: 15px;"));

    allCountView = Painted::strip(this, QRect(), Qt::white, QStringLiteral("allCountView"));
    // A one-pixel strip along the top of the bottom bar serves as its border.
    Painted::strip(allCountView, QRect(0, 0, 320, 1), cellBackGroundColor);

    btnClickAll = new QPushButton(QStringLiteral("全选"), allCountView);
    btnClickAll->setObjectName(QStringLiteral("btnClickAll"));
    btnClickAll->setGeometry(6, 7, 70, 31);
    btnClickAll->setIconSize(QSize(22, 22));
    btnClickAll->setFlat(true);
    btnClickAll->setStyleSheet(QStringLiteral("QPushButton { color: #303030; font-size: 14px; border: none; }"));
    connect(btnClickAll, &QPushButton::clicked, this, &ShopCarController::clickBtnAll);

    _labelAllPrice = new QLabel(allCountView);
    _labelAllPrice->setTextFormat(Qt::PlainText);
    _labelAllPrice->setObjectName(QStringLiteral("_labelAllPrice"));
    _labelAllPrice->setGeometry(78, 0, 130, kBottomBarHeight);
    _labelAllPrice->setStyleSheet(QStringLiteral("color: %1;").arg(blueColor.name()));

    deleteShopCar = new QPushButton(QStringLiteral("删除"), allCountView);
    deleteShopCar->setObjectName(QStringLiteral("deleteShopCar"));
    deleteShopCar->setGeometry(208, 7, 48, 31);
    deleteShopCar->setFlat(true);
    connect(deleteShopCar, &QPushButton::clicked, this, &ShopCarController::deleteClickAction);

    btnBuy = new QPushButton(QStringLiteral("结算"), allCountView);
    btnBuy->setObjectName(QStringLiteral("btnBuy"));
    btnBuy->setGeometry(258, 6, 56, 33);
    btnBuy->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-size: 15px; border-radius: 4px; }")
                              .arg(blueColor.name()));
    connect(btnBuy, &QPushButton::clicked, this, &ShopCarController::clickBtnBuy);

    // Starts with the unticked icon and delete disabled; drawCart sets the real state when the
    // screen appears.
    setAllSelected(false);
    setDeleteEnabled(false);
    layoutViews();
    // Made after the screen may already be on show: show them explicitly.
    for (QWidget *w : {tittleGroundView, static_cast<QWidget *>(_tableView), static_cast<QWidget *>(TiShiImg),
                       static_cast<QWidget *>(TiShiLabel), allCountView})
        w->show();
    line->raise();
}

void ShopCarController::resizeEvent(QResizeEvent *event)
{
    CommandController::resizeEvent(event);
    layoutViews();
}

void ShopCarController::layoutViews()
{
    // A resize can come before viewDidLoad has built the views; until then there is nothing to
    // place.
    if (!tittleGroundView)
        return;
    const int w = width();
    const int h = height();
    tittleGroundView->setGeometry(0, 0, w, 64);
    // The rows run under the bottom bar; the last row is taller so that it clears the bar.
    _tableView->setGeometry(0, 64, w, qMax(0, h - 64));
    allCountView->setGeometry(0, h - kBottomBarHeight, w, kBottomBarHeight);
    // The empty-cart image and hint are centred in the space below the title. For example, with h
    // 568 the image goes to y 64 + 252 - 70 = 246 and the hint to y 316.
    TiShiImg->setGeometry((w - 60) / 2, 64 + (h - 64) / 2 - 70, 60, 60);
    TiShiLabel->setGeometry(0, 64 + (h - 64) / 2, w, 30);
}

void ShopCarController::viewWillAppear(bool animated)
{
    CommandController::viewWillAppear(animated);
    // What the cart file holds for whoever is logged in now.
    checkDateBase();
    drawCart();
}

void ShopCarController::drawCart()
{
    const ShopCar &cart = ShopCar::shared();
    showEmptyState();
    // Delete is enabled exactly when something is ticked.
    setDeleteEnabled(!cart.arrayShopCarSelect().isEmpty());
    setAllSelected(false);
    // The flag is reset to false first, so clickBtnAll flips it to true when every item is ticked.
    // That shows the ticked icon, re-ticks all items (already ticked) and keeps delete enabled.
    if (!cart.arrayShopCarSelect().isEmpty() && cart.arrayShopCarSelect().size() == cart.arrayShopCar().size())
        clickBtnAll();
    upDateContentForReloadData();
}

void ShopCarController::showEmptyState()
{
    const bool empty = ShopCar::shared().arrayShopCar().isEmpty();
    TiShiLabel->setVisible(empty);
    TiShiImg->setVisible(empty);
    allCountView->setVisible(!empty);
}

void ShopCarController::setDeleteEnabled(bool enabled)
{
    deleteShopCar->setEnabled(enabled);
    deleteShopCar->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 15px; border: none; }")
                                     .arg(enabled ? QStringLiteral("black") : QStringLiteral("lightgray")));
}

void ShopCarController::setAllSelected(bool selected)
{
    m_allSelected = selected;
    btnClickAll->setIcon(QIcon(WidgetImages::imageNamed(selected ? QStringLiteral("select.png") : QStringLiteral("unselecte.png"))));
}

void ShopCarController::clickBtnAll()
{
    ShopCar &cart = ShopCar::shared();
    // Flips the flag, then ticks everything or unticks everything.
    setAllSelected(!m_allSelected);
    if (m_allSelected) {
        cart.tickAll();
        setDeleteEnabled(true);
    } else if (!cart.arrayShopCarSelect().isEmpty()) {
        cart.untickAll();
        setDeleteEnabled(false);
    }
    upDateContentForReloadData();
}

void ShopCarController::upDateContentForReloadData()
{
    // The total is summed in cents over the ticked items only and then formatted as yuan.
    const Money::Cents cents = ShopCarSelection::totalCents(ShopCar::shared().arrayShopCarSelect());
    _labelAllPrice->setText(QStringLiteral(" 合计：") + kYuan + Money::yuan(cents));
    _tableView->reloadData();
}

int ShopCarController::numberOfRows(TableView *, int)
{
    return int(ShopCar::shared().arrayShopCar().size());
}

int ShopCarController::heightForRow(TableView *, const IndexPath &indexPath)
{
    // Only the last row gets kLastRowHeight. With an empty cart the comparison is against -1,
    // which no row matches.
    return indexPath.row == numberOfRows(nullptr, 0) - 1 ? kLastRowHeight : kRowHeight;
}

QWidget *ShopCarController::cellForRow(TableView *, const IndexPath &indexPath)
{
    const ShopCar &cart = ShopCar::shared();
    auto *cell = new ShopCarCell;
    cell->setObjectName(QStringLiteral("ShopCarCell"));
    // An index outside the cart gets an empty cell rather than failing.
    if (indexPath.row < 0 || indexPath.row >= cart.arrayShopCar().size())
        return cell;
    const CommandModel &item = *cart.arrayShopCar().at(indexPath.row);

    // The tick button is transparent to the mouse, so these properties only record the row and its
    // state; the tap is handled in didSelectRow.
    cell->cellBtnCheck->setProperty("tag", indexPath.row);
    // The rule sits on y 119, the last pixel line of the 120-pixel-high row.
    cell->sepreatLine->setGeometry(10, 119, 300, 1);

    // The placeholder image is shown until the poster has loaded.
    ImageLoader::shared().setImageWithURL(cell->movieImage, item.imageUrl, WidgetImages::imageNamed(QStringLiteral("240264.png")));

    cell->cellRtTitle->setText(item.command9);
    cell->cellRtTitle->setFont(systemFont(17, true));
    cell->cellRtTitle->setStyleSheet(QStringLiteral("color: %1;").arg(textTittleColor.name()));
    cell->cellRtDate->setText(QStringLiteral("观看频道 : %1").arg(item.command8));
    cell->cellRtDate->setFont(systemFont(14));
    cell->cellRtDescTV->setText(QStringLiteral("观看时间 : ") + item.command2 + QStringLiteral("  ") + item.command3);
    cell->cellRtDescTV->setFont(systemFont(14));
    // The price shown comes from the item's command5 field, converted through priceCents.
    cell->cellRtPrice->setText(QStringLiteral("¥") + Money::yuan(ShopCarSelection::priceCents(item.command5)));
    cell->cellRtPrice->setFont(systemFont(14, true));
    cell->cellRtPrice->setStyleSheet(QStringLiteral("color: %1;").arg(blueColor.name()));

    showBadge(cell->hotImgTag, item.hotImgTag);

    const bool ticked = cart.isTicked(&item);
    cell->cellBtnCheck->setIcon(QIcon(WidgetImages::imageNamed(ticked ? QStringLiteral("select.png") : QStringLiteral("unselecte.png"))));
    cell->cellBtnCheck->setProperty("ticked", ticked);
    return cell;
}

void ShopCarController::didSelectRow(TableView *, const IndexPath &indexPath)
{
    ShopCar &cart = ShopCar::shared();
    if (indexPath.row < 0 || indexPath.row >= cart.arrayShopCar().size())
        return;
    const QSharedPointer<CommandModel> item = cart.arrayShopCar().at(indexPath.row);
    if (cart.isTicked(item.data())) {
        // Unticking any item clears the all-selected state; delete is disabled once nothing is
        // left ticked.
        cart.untick(item);
        if (cart.arrayShopCarSelect().isEmpty())
            setDeleteEnabled(false);
        setAllSelected(false);
    } else {
        cart.tick(item);
        setDeleteEnabled(true);
        // When this tick completes the set, the flag is forced to false so that clickBtnAll turns
        // it on. That path reloads once itself, and the reload below runs a second time.
        if (cart.arrayShopCarSelect().size() == cart.arrayShopCar().size()) {
            setAllSelected(false);
            clickBtnAll();
        }
    }
    upDateContentForReloadData();
}

void ShopCarController::clickBtnBuy()
{
    AppDelegate *app = AppDelegate::getAppDelegate();
    const ShopCar &cart = ShopCar::shared();
    // With nothing ticked, only a notice is shown; the login is not checked.
    if (cart.arrayShopCarSelect().isEmpty()) {
        showProgressHUD(QStringLiteral("请选择商品..."), 2);
        return;
    }
    const ScreenRegistry &screens = ScreenRegistry::shared();
    if (!app->isUserLogin) {
        ScreenRegistry::push(this, screens.loginScreen);
        return;
    }
    ScreenRegistry::push(this, [&]() -> ViewController * {
        // The factory returns null when no payment screen is registered. The amount it passes is
        // the same cent total the bottom bar shows.
        if (!screens.paymentScreen)
            return nullptr;
        PaymentOpening opening;
        opening.isShopCar = true;
        opening.items = cart.arrayShopCarSelect();
        opening.amountDue = ShopCarSelection::totalCents(opening.items);
        return screens.paymentScreen(opening);
    });
}

void ShopCarController::deleteClickAction()
{
    // "确定" is given as the cancel title, so it is button index 0 and "取消" is index 1.
    auto *alert = new AlertView(QStringLiteral("提示"), QStringLiteral("确定要删除吗？"), QStringLiteral("确定"),
                                {QStringLiteral("取消")}, this);
    alert->setObjectName(QStringLiteral("deleteAlert"));
    alert->setClickHandler([this](AlertView *view, int index) { alertView(view, index); });
    alert->show();
}

void ShopCarController::alertView(AlertView *, int buttonIndex)
{
    // Only index 0, "确定", goes on to delete.
    if (buttonIndex != 0)
        return;
    ShopCar &cart = ShopCar::shared();
    // Whether anything was ticked is read before the delete, because the delete empties the ticked
    // list.
    const bool ticked = !cart.arrayShopCarSelect().isEmpty();
    cart.deleteTicked();   // with nothing ticked only a load
    if (ticked)
        setDeleteEnabled(false);
    showEmptyState();
    upDateContentForReloadData();
}

void ShopCarController::creatOrderNotification(const Notification &notification)
{
    // Acts only when the notification's "creatOrder" value is "creatsuccess".
    if (Values::text(notification.object, QStringLiteral("creatOrder")) != QLatin1String("creatsuccess"))
        return;
    // The ordered items are removed from the cart and the rows are reloaded.
    ShopCar::shared().removeOrdered();
    _tableView->reloadData();
}

void ShopCarController::payResultNotification(const Notification &notification)
{
    // Acts only when the notification's "payresult" value is "paysuccess"; all items are then
    // unticked.
    if (Values::text(notification.object, QStringLiteral("payresult")) != QLatin1String("paysuccess"))
        return;
    shopCarDate();
    ShopCar::shared().untickAll();
}
