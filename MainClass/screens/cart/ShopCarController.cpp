#include "screens/cart/ShopCarController.h"

#include "core/base/NotificationNames.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "core/base/Utils.h"
#include "core/base/Money.h"
#include "core/base/Values.h"
#include "core/cart/PaymentOpening.h"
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
    AppDelegate::getAppDelegate()->arrayOrders.clear();
    Painted::fill(tittleGroundView, backGroundColor);
    checkDateBase();

    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, NotificationNames::kPayResult, [this](const Notification &n) { payResultNotification(n); });
    center.addObserver(this, NotificationNames::kCreatOrder, [this](const Notification &n) { creatOrderNotification(n); });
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
    if (!tittleGroundView)
        return;
    const int w = width();
    const int h = height();
    tittleGroundView->setGeometry(0, 0, w, 64);
    // The rows run under the bottom bar; the last row is taller so that it clears the bar.
    _tableView->setGeometry(0, 64, w, qMax(0, h - 64));
    allCountView->setGeometry(0, h - kBottomBarHeight, w, kBottomBarHeight);
    TiShiImg->setGeometry((w - 60) / 2, 64 + (h - 64) / 2 - 70, 60, 60);
    TiShiLabel->setGeometry(0, 64 + (h - 64) / 2, w, 30);
}

void ShopCarController::viewWillAppear(bool animated)
{
    CommandController::viewWillAppear(animated);
    // What the cart file holds for whoever is logged in now (a login since the last showing
    // changes whose rows these are).
    checkDateBase();
    syncSelection();
    AppDelegate *app = AppDelegate::getAppDelegate();
    showEmptyState();
    setDeleteEnabled(!app->arrayShopCarSelect.isEmpty());
    setAllSelected(false);
    if (!app->arrayShopCarSelect.isEmpty() && app->arrayShopCarSelect.size() == app->arrayShopCar.size())
        clickBtnAll();
    upDateContentForReloadData();
}

void ShopCarController::syncSelection()
{
    AppDelegate *app = AppDelegate::getAppDelegate();
    app->arrayShopCarSelect = ShopCarSelection::rebind(app->arrayShopCarSelect, app->arrayShopCar);
}

void ShopCarController::showEmptyState()
{
    const bool empty = AppDelegate::getAppDelegate()->arrayShopCar.isEmpty();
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
    syncSelection();
    AppDelegate *app = AppDelegate::getAppDelegate();
    setAllSelected(!m_allSelected);
    if (m_allSelected) {
        app->arrayShopCarSelect.clear();
        app->arrayShopCarSelect = app->arrayShopCar;
        setDeleteEnabled(true);
    } else if (!app->arrayShopCarSelect.isEmpty()) {
        app->arrayShopCarSelect.clear();
        setDeleteEnabled(false);
    }
    upDateContentForReloadData();
}

void ShopCarController::upDateContentForReloadData()
{
    syncSelection();
    const Money::Cents cents = ShopCarSelection::totalCents(AppDelegate::getAppDelegate()->arrayShopCarSelect);
    _labelAllPrice->setText(QStringLiteral(" 合计：") + kYuan + Money::yuan(cents));
    _tableView->reloadData();
}

int ShopCarController::numberOfRows(TableView *, int)
{
    return int(AppDelegate::getAppDelegate()->arrayShopCar.size());
}

int ShopCarController::heightForRow(TableView *, const IndexPath &indexPath)
{
    return indexPath.row == numberOfRows(nullptr, 0) - 1 ? kLastRowHeight : kRowHeight;
}

QWidget *ShopCarController::cellForRow(TableView *, const IndexPath &indexPath)
{
    AppDelegate *app = AppDelegate::getAppDelegate();
    auto *cell = new ShopCarCell;
    cell->setObjectName(QStringLiteral("ShopCarCell"));
    if (indexPath.row < 0 || indexPath.row >= app->arrayShopCar.size())
        return cell;
    const CommandModel &item = *app->arrayShopCar.at(indexPath.row);

    cell->cellBtnCheck->setProperty("tag", indexPath.row);
    cell->sepreatLine->setGeometry(10, 119, 300, 1);

    ImageLoader::shared().setImageWithURL(cell->movieImage, item.imageUrl, WidgetImages::imageNamed(QStringLiteral("240264.png")));

    cell->cellRtTitle->setText(item.command9);
    cell->cellRtTitle->setFont(systemFont(17, true));
    cell->cellRtTitle->setStyleSheet(QStringLiteral("color: %1;").arg(textTittleColor.name()));
    cell->cellRtDate->setText(QStringLiteral("观看频道 : %1").arg(item.command8));
    cell->cellRtDate->setFont(systemFont(14));
    cell->cellRtDescTV->setText(QStringLiteral("观看时间 : ") + item.command2 + QStringLiteral("  ") + item.command3);
    cell->cellRtDescTV->setFont(systemFont(14));
    cell->cellRtPrice->setText(QStringLiteral("¥") + Money::yuan(ShopCarSelection::priceCents(item.command5)));
    cell->cellRtPrice->setFont(systemFont(14, true));
    cell->cellRtPrice->setStyleSheet(QStringLiteral("color: %1;").arg(blueColor.name()));

    showBadge(cell->hotImgTag, item.hotImgTag);

    const bool ticked = ShopCarSelection::containsObject(app->arrayShopCarSelect, &item);
    cell->cellBtnCheck->setIcon(QIcon(WidgetImages::imageNamed(ticked ? QStringLiteral("select.png") : QStringLiteral("unselecte.png"))));
    cell->cellBtnCheck->setProperty("ticked", ticked);
    return cell;
}

void ShopCarController::didSelectRow(TableView *, const IndexPath &indexPath)
{
    syncSelection();
    AppDelegate *app = AppDelegate::getAppDelegate();
    if (indexPath.row < 0 || indexPath.row >= app->arrayShopCar.size())
        return;
    const QSharedPointer<CommandModel> item = app->arrayShopCar.at(indexPath.row);
    if (ShopCarSelection::containsObject(app->arrayShopCarSelect, item.data())) {
        app->arrayShopCarSelect.removeAll(item);
        if (app->arrayShopCarSelect.isEmpty())
            setDeleteEnabled(false);
        setAllSelected(false);
    } else {
        app->arrayShopCarSelect.append(item);
        setDeleteEnabled(true);
        if (app->arrayShopCarSelect.size() == app->arrayShopCar.size()) {
            setAllSelected(false);
            clickBtnAll();
        }
    }
    upDateContentForReloadData();
}

void ShopCarController::clickBtnBuy()
{
    syncSelection();
    AppDelegate *app = AppDelegate::getAppDelegate();
    if (app->arrayShopCarSelect.isEmpty()) {
        showProgressHUD(QStringLiteral("请选择商品..."), 2);
        return;
    }
    const ScreenRegistry &screens = ScreenRegistry::shared();
    if (!app->isUserLogin) {
        ScreenRegistry::push(this, screens.loginScreen);
        return;
    }
    ScreenRegistry::push(this, [&]() -> ViewController * {
        if (!screens.paymentScreen)
            return nullptr;
        PaymentOpening opening;
        opening.isShopCar = true;
        opening.items = app->arrayShopCarSelect;
        opening.amountDue = ShopCarSelection::totalCents(opening.items);
        return screens.paymentScreen(opening);
    });
}

void ShopCarController::deleteClickAction()
{
    auto *alert = new AlertView(QStringLiteral("提示"), QStringLiteral("确定要删除吗？"), QStringLiteral("确定"),
                                {QStringLiteral("取消")}, this);
    alert->setObjectName(QStringLiteral("deleteAlert"));
    alert->setClickHandler([this](AlertView *view, int index) { alertView(view, index); });
    alert->show();
}

void ShopCarController::alertView(AlertView *, int buttonIndex)
{
    if (buttonIndex != 0)
        return;
    syncSelection();
    AppDelegate *app = AppDelegate::getAppDelegate();
    for (const auto &item : std::as_const(app->arrayShopCarSelect))
        db.deleteChosen(*item);
    checkDateBase();
    if (!app->arrayShopCarSelect.isEmpty()) {
        app->arrayShopCarSelect.clear();
        setDeleteEnabled(false);
    }
    showEmptyState();
    upDateContentForReloadData();
}

void ShopCarController::creatOrderNotification(const Notification &notification)
{
    if (Values::text(notification.object, QStringLiteral("creatOrder")) != QLatin1String("creatsuccess"))
        return;
    syncSelection();
    AppDelegate *app = AppDelegate::getAppDelegate();
    const auto ordered = app->arrayShopCarSelect;
    for (const auto &item : ordered)
        db.deleteOrdered(*item);
    for (const auto &item : ordered)
        app->arrayShopCar.removeAll(item);
    app->arrayShopCarSelect.clear();
    _tableView->reloadData();
}

void ShopCarController::payResultNotification(const Notification &notification)
{
    if (Values::text(notification.object, QStringLiteral("payresult")) != QLatin1String("paysuccess"))
        return;
    shopCarDate();
    AppDelegate::getAppDelegate()->arrayShopCarSelect.clear();
}
