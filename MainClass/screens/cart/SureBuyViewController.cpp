/*
 * Shows an order for confirmation: a title bar with a back button, a table of rows, and a footer
 * with the total and a buy button that leads on to the payment screen. The table has one row for
 * the showing in commandModel, or, when isShopCar is set, one row per ticked row of the shared
 * cart. viewDidLoad and the table both read isShopCar and commandModel, so these are set before
 * the screen loads. Buying packs the rows and the amount due into a PaymentOpening and pushes,
 * without animation, the payment screen that the screen registry makes.
 */
#include "screens/cart/SureBuyViewController.h"

#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "core/base/AppConfig.h"
#include "core/cart/PaymentOpening.h"
#include "core/cart/ShopCarSelection.h"
#include "core/cart/ShopCar.h"
#include "screens/cart/SureBuyCell.h"
#include "core/base/Money.h"
#include "Platform/ui/NavigationController.h"
#include "ui/widgets/Painted.h"
#include "ui/ViewParts.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {
constexpr int kWidth = 320;
constexpr int kTitleHeight = 64;
constexpr int kBarHeight = 50;
} // namespace

SureBuyViewController::SureBuyViewController(QWidget *parent) : CommandController(parent)
{
    setObjectName(QStringLiteral("SureBuyViewController"));
}

SureBuyViewController::~SureBuyViewController() = default;

void SureBuyViewController::viewDidLoad()
{
    CommandController::viewDidLoad();
    buildViews();
    // For a single showing, the total is the price text exactly as it came in command5.
    if (!isShopCar && commandModel)
        _labelAllPrice->setText(commandModel->command5);
    _tableView->reloadData();
}

void SureBuyViewController::buildViews()
{
    const int screenHeight = AppConfig::instance().screenSize().height();
    const ViewParts::TitleBar bar = ViewParts::titleBar(this, kWidth, kTitleHeight, QStringLiteral("backButton"),
                                                        QStringLiteral("确认订单"), textTittleColor);
    tittleGroundView = bar.ground;
    Painted::fill(tittleGroundView, backGroundColor);
    connect(bar.back, &QPushButton::clicked, this, &SureBuyViewController::clickBtnBack);

    _tableView = new TableView(this);
    _tableView->setObjectName(QStringLiteral("_tableView"));
    // The table fills the height between the title bar with its one-pixel line and the bottom bar:
    // on a 568-high screen, 568 - 64 - 1 - 50 = 453.
    _tableView->setGeometry(0, kTitleHeight + 1, kWidth, screenHeight - kTitleHeight - 1 - kBarHeight);
    _tableView->setDataSource(this);
    _tableView->setDelegate(this);

    QWidget *footer = Painted::strip(this, QRect(0, screenHeight - kBarHeight, kWidth, kBarHeight), Qt::white, QStringLiteral("buyBar"));
    auto *caption = ViewParts::plainLabel(footer, QStringLiteral("allPriceCaption"), QRect(15, 10, 50, 30));
    caption->setText(QStringLiteral("合计:"));
    _labelAllPrice = ViewParts::plainLabel(footer, QStringLiteral("_labelAllPrice"), QRect(65, 10, 120, 30));
    _labelAllPrice->setStyleSheet(QStringLiteral("color: red; font-size: 15px;"));
    _btnBuy = new QPushButton(QStringLiteral("确认购买"), footer);
    _btnBuy->setObjectName(QStringLiteral("_btnBuy"));
    _btnBuy->setGeometry(kWidth - 130, 6, 115, 38);
    _btnBuy->setFocusPolicy(Qt::NoFocus);
    _btnBuy->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-size: 16px; border-radius: 4px; }")
                               .arg(blueColor.name()));
    connect(_btnBuy, &QPushButton::clicked, this, &SureBuyViewController::clickBtnBuy);

    // Made after the screen may already be on show: show them explicitly.
    tittleGroundView->show();
    _tableView->show();
    footer->show();
    // line is raised above the views just added, which as later siblings would otherwise be drawn
    // over it.
    line->raise();
}

void SureBuyViewController::clickBtnBack()
{
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(false);
}

void SureBuyViewController::clickBtnBuy()
{
    // The amount due goes with the items: an order of unknown price is not bought (the payment
    // screen would take it as free).
    PaymentOpening opening;
    opening.isShopCar = isShopCar;
    opening.model = commandModel;
    if (isShopCar) {
        opening.items = ShopCar::shared().arrayShopCarSelect();
        // The order counts as priced only if at least one row is ticked and each row is non-null
        // with a price Money::read can read; a single row with an empty price text makes all_of
        // false and leaves amountDue empty.
        const bool priced = !opening.items.isEmpty() && std::all_of(opening.items.begin(), opening.items.end(), [](const auto &row) {
            return row && Money::read(row->command5).has_value();
        });
        if (priced)
            opening.amountDue = ShopCarSelection::totalCents(opening.items);
    } else if (commandModel) {
        // The single showing's amount is its own price text read as money.
        opening.items = {commandModel};
        opening.amountDue = Money::read(commandModel->command5);
    }
    if (!opening.amountDue) {
        showProgressHUD(QStringLiteral("暂未获取到价格..."), 2);
        return;
    }
    const auto &make = ScreenRegistry::shared().paymentScreen;
    NavigationController *navigation = navigationController();
    // Without a registered payment screen or a navigation stack, buying does nothing.
    if (!make || !navigation)
        return;
    ViewController *screen = make(opening);
    if (!screen)
        return;
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, false);
}

int SureBuyViewController::numberOfRows(TableView *, int)
{
    // Cart mode reads the shared selection on each call, so a reload follows the cart as it is at
    // that moment.
    return isShopCar ? int(ShopCar::shared().arrayShopCarSelect().size()) : 1;
}

int SureBuyViewController::heightForRow(TableView *, const IndexPath &)
{
    return SureBuyCell::kRowHeight;
}

QWidget *SureBuyViewController::cellForRow(TableView *, const IndexPath &)
{
    auto *cell = new SureBuyCell;
    if (isShopCar || !commandModel)
        return cell;
    cell->cellRtTitle->setFont(ViewParts::systemFont(13));
    cell->cellRtTitle->setText(commandModel->command9);
    cell->cellRtDescTV->setFont(ViewParts::systemFont(12));
    // Date, showing and channel come from command2, command3 and command8, with four spaces after
    // the date and three after the showing.
    cell->cellRtDescTV->setText(
        QStringLiteral("%1    %2   频道:%3").arg(commandModel->command2, commandModel->command3, commandModel->command8));
    cell->cellRtPrice->setFont(ViewParts::systemFont(13));
    cell->cellRtPrice->setStyleSheet(QStringLiteral("color: red;"));
    cell->cellRtPrice->setText(commandModel->command5);
    return cell;
}
