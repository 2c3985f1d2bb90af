/*
 * Shows how a payment ended and lets the user leave the page or share the purchase. loadLayout
 * builds a fixed layout: title bar, result picture and text, main button, four share buttons, and
 * a table from y 340 down. viewDidLoad then switches to the failure look when isSuccess is false.
 * The table asks this page for its rows: one per arrayItems entry when isOrder or isShopCar is
 * set, otherwise a single row made from value. Each row's three texts come from orderItemTexts,
 * cartRowTexts or valueTexts. The payment screen must set the public fields before viewDidLoad
 * runs, because both the failure look and the first table load read them there.
 */
#include "screens/payment/PayOkViewController.h"

#include "core/base/Logging.h"
#include "core/account/AccountModel.h"
#include "core/base/NotificationNames.h"
#include "screens/app/AppDelegate.h"
#include "core/base/AppConfig.h"
#include "core/base/Values.h"
#include "core/cart/ShopCar.h"
#include "screens/payment/PayOkCell.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/core/ShareService.h"
#include "ui/widgets/Painted.h"
#include "ui/ViewParts.h"
#include "ui/widgets/WidgetImages.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>

#include <exception>

namespace {

// Every x coordinate and width below assumes a 320-pixel-wide screen.
constexpr int kWidth = 320;
constexpr int kTitleHeight = 69;
constexpr int kRowHeight = 80;
// The share block ends at 264 + 70 = 334. The table starts at 340, with a grey rule on the pixel
// row just above it.
constexpr int kTableTop = 340;

// The remark of the account's card a cart row was chosen for (its card id); nothing when the
// account no longer lists that card.
QString cardNameOf(const CommandModel &item)
{
    // The card list of the current account is searched anew for each row. The first card whose id
    // equals the row's command4 gives the remark.
    for (const SmartCardModel &card : AccountModel::cards(AppDelegate::getAppDelegate()->userModel)) {
        if (card.id == item.command4)
            return card.discribe;
    }
    // An empty name still fills the bracket in cartRowTexts, so the channel line ends in "()".
    return {};
}

} // namespace

PayOkViewController::PayOkViewController(QWidget *parent) : CommandController(parent)
{
    setObjectName(QStringLiteral("PayOkViewController"));
}

PayOkViewController::~PayOkViewController() = default;

QString PayOkViewController::shareText(const QString &link)
{
    // The sentence is fixed and the link is appended with no separator between them.
    return QStringLiteral("画面爽爆了，体验妥妥的。现在起光荣宣布，俺家也有私人电影院了！猛戳→_→") + link;
}

PayOkViewController::RowTexts PayOkViewController::orderItemTexts(const CommandModel &item)
{
    // Order rows: name from command9, date line from command2 followed by command3 in brackets,
    // channel line from command8 with no card.
    return {item.command9, QStringLiteral("观看时间: %1 (%2)").arg(item.command2, item.command3),
            QStringLiteral("观看频道: %1").arg(item.command8)};
}

PayOkViewController::RowTexts PayOkViewController::cartRowTexts(const CommandModel &item, const QString &cardName)
{
    // Cart rows are the same as order rows, except that the card's remark is added in brackets
    // after the channel.
    return {item.command9, QStringLiteral("观看时间: %1 (%2)").arg(item.command2, item.command3),
            QStringLiteral("观看频道: %1 (%2)").arg(item.command8, cardName)};
}

PayOkViewController::RowTexts PayOkViewController::valueTexts(const QVariantMap &value)
{
    // Every text is read from the map by key through Values::shownText. The keys are the ones the
    // payment screen's resultPage fills, and "cardname" is present only when it had a card name.
    const auto text = [&value](const char *key) { return Values::shownText(value, QLatin1String(key)); };
    return {text("name"), QStringLiteral("观看时间: %1 (%2)").arg(text("desc"), text("time")),
            QStringLiteral("观看频道: %1 (%2)").arg(text("tv"), text("cardname"))};
}

void PayOkViewController::viewDidLoad()
{
    // Base setup runs first, then the layout, so every outlet used below exists before it is
    // restyled.
    CommandController::viewDidLoad();
    loadLayout();
    Painted::fill(tittleGroundView, backGroundColor);
    // The failure look swaps the picture, the headline and the main button's text, and hides the
    // whole share block. On success, the texts set in loadLayout stay.
    if (!isSuccess) {
        successImage->setImage(WidgetImages::imageNamed(QStringLiteral("fail")));
        payLabel->setText(QStringLiteral("订单支付失败！"));
        // The order has been closed: nothing is left to pay on the screen below.
        payButton->setText(closedOrderText());
        shareView->hide();
    }
    // numberOfRows and cellForRow read isOrder, isShopCar, arrayItems and value, so these must be
    // set before this first load.
    tableView->reloadData();
}

void PayOkViewController::loadLayout()
{
    // The screen height from the configuration is used only to stretch the table down to the
    // bottom edge.
    const int height = AppConfig::instance().screenSize().height();
    Painted::fill(this, Qt::white);

    const ViewParts::TitleBar bar =
        ViewParts::titleBar(this, kWidth, kTitleHeight, QStringLiteral("btnBack"), QStringLiteral("支付结果"), textTittleColor);
    tittleGroundView = bar.ground;
    btnBack = bar.back;
    // The title bar's back button leads to clickBackBtn, which returns to the root screen.
    connect(btnBack, &QPushButton::clicked, this, &PayOkViewController::clickBackBtn);

    successImage = new ImageView(WidgetImages::imageNamed(QStringLiteral("paysuccess")), this);
    successImage->setObjectName(QStringLiteral("successImage"));
    successImage->setGeometry(120, 88, 80, 80);
    successImage->setContentMode(ImageView::ContentMode::ScaleAspectFit);

    payLabel = new QLabel(QStringLiteral("订单支付成功！"), this);
    payLabel->setTextFormat(Qt::PlainText);
    payLabel->setObjectName(QStringLiteral("payLabel"));
    payLabel->setGeometry(0, 176, kWidth, 28);
    payLabel->setAlignment(Qt::AlignCenter);
    payLabel->setStyleSheet(QStringLiteral("font-size: 17px; color: %1;").arg(textTittleColor.name()));

    payButton = new QPushButton(QStringLiteral("完成"), this);
    payButton->setObjectName(QStringLiteral("payButton"));
    payButton->setGeometry(60, 214, 200, 40);
    payButton->setFocusPolicy(Qt::NoFocus);
    payButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-size: 16px; border-radius: 5px; }")
                                 .arg(blueColor.name()));
    // One slot serves both looks; continueToPayClick branches on isSuccess.
    connect(payButton, &QPushButton::clicked, this, &PayOkViewController::continueToPayClick);

    shareView = new QWidget(this);
    shareView->setObjectName(QStringLiteral("shareView"));
    shareView->setGeometry(0, 264, kWidth, 70);
    auto *shareTitle = new QLabel(QStringLiteral("分享给好友"), shareView);
    shareTitle->setTextFormat(Qt::PlainText);
    shareTitle->setGeometry(0, 0, kWidth, 22);
    shareTitle->setAlignment(Qt::AlignCenter);
    shareTitle->setStyleSheet(QStringLiteral("font-size: 13px; color: #656565;"));
    // The buttons and actions lists are paired by index. A new share button needs an entry in
    // both, at the same position, or actions[i] would belong to another button or lie past the end
    // of the list.
    const QList<std::pair<QString, QString>> buttons{{QStringLiteral("shareSina"), QStringLiteral("新浪微博")},
                                                     {QStringLiteral("shareQQ"), QStringLiteral("QQ空间")},
                                                     {QStringLiteral("shareWeChat"), QStringLiteral("微信好友")},
                                                     {QStringLiteral("shareWeChatFriends"), QStringLiteral("朋友圈")}};
    const QList<void (PayOkViewController::*)()> actions{&PayOkViewController::clickShareSina, &PayOkViewController::clickShareQQ,
                                                         &PayOkViewController::clickWeChat, &PayOkViewController::clickWeChatFriends};
    for (int i = 0; i < buttons.size(); ++i) {
        auto *button = new QPushButton(buttons[i].second, shareView);
        button->setObjectName(buttons[i].first);
        // x = 12 + i × 76 gives 12, 88, 164 and 240. The fourth 68-pixel button ends at 308,
        // inside the 320-pixel width.
        button->setGeometry(12 + i * 76, 28, 68, 34);
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 13px; border: 1px solid %1; border-radius: 4px; }")
                                  .arg(blueColor.name()));
        connect(button, &QPushButton::clicked, this, actions[i]);
    }

    tableView = new TableView(this);
    tableView->setObjectName(QStringLiteral("tableView"));
    // For example, a 568-pixel-high screen leaves 568 − 340 = 228 pixels for the table.
    tableView->setGeometry(0, kTableTop, kWidth, height - kTableTop);
    tableView->setBackgroundColor(Qt::transparent);
    // The page itself answers the table's row questions through the overrides below.
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    Painted::strip(this, QRect(0, kTableTop - 1, kWidth, 1), cellBackGroundColor, QStringLiteral("tableRule"));

    // Made after the screen may already be on show: show them explicitly.
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w != line)
            w->show();
    line->raise();
}

int PayOkViewController::numberOfRows(TableView *, int)
{
    // Order and cart payments get one row per handed item. Any other payment gets exactly one row
    // built from value, even when value is empty.
    return isOrder || isShopCar ? int(arrayItems.size()) : 1;
}

int PayOkViewController::heightForRow(TableView *, const IndexPath &)
{
    return kRowHeight;
}

QWidget *PayOkViewController::cellForRow(TableView *, const IndexPath &indexPath)
{
    // A fresh cell is built on every call. Nothing is reused between calls.
    auto *cell = new PayOkCell;
    RowTexts texts;
    if (isOrder || isShopCar) {
        // An index outside arrayItems yields a blank cell instead of reading past the list.
        if (indexPath.row < 0 || indexPath.row >= arrayItems.size())
            return cell;
        const CommandModel &item = *arrayItems.at(indexPath.row);
        // The card remark is looked up only for cart rows, once per row shown.
        texts = isOrder ? orderItemTexts(item) : cartRowTexts(item, cardNameOf(item));
    } else {
        texts = valueTexts(value);
    }
    cell->_labelName->setText(texts.name);
    cell->_labelDate->setText(texts.date);
    cell->_labelTv->setText(texts.tv);
    return cell;
}

QString PayOkViewController::closedOrderText()
{
    return QStringLiteral("订单已关闭，返回");
}

void PayOkViewController::continueToPayClick()
{
    NavigationController *nav = navigationController();
    // On failure the page only navigates: no notification is posted and the cart is left
    // untouched.
    if (!isSuccess) {
        // Back where the purchase began, past the payment screen of the closed order.
        if (nav) {
            const QList<ViewController *> stack = nav->viewControllers();
            const qsizetype at = stack.indexOf(this);
            // For example, with a stack of [root, detail, payment, this page], `at` is 3 and the
            // pop goes to the detail screen. With fewer than two screens below, it goes to the
            // root.
            if (at >= 2)
                nav->popToViewController(stack.at(at - 2), true);
            else
                nav->popToRootViewController(true);
        }
        return;
    }
    // A std::exception thrown while posting kPayResult is only logged, and the pop below still
    // happens.
    try {
        NotificationCenter::defaultCenter().postNotification(NotificationNames::kPayResult,
                                                             QVariantMap{{QStringLiteral("payresult"), QStringLiteral("paysuccess")}});
    } catch (const std::exception &exception) {
        qCDebug(lcPayment) << "exception ====" << exception.what();
    }
    // Without a navigation controller the notification is still posted, but the page stays where
    // it is.
    if (nav)
        nav->popToRootViewController(true);
}

void PayOkViewController::clickBackBtn()
{
    // Leaving a cart payment this way clears the ticks of the shared cart before returning to the
    // root.
    if (isShopCar)
        ShopCar::shared().untickAll();
    if (NavigationController *nav = navigationController())
        nav->popToRootViewController(true);
}

void PayOkViewController::clickShareSina()
{
    // Each share button passes its platform constant and the text to log on failure; everything
    // else is in share().
    share(ShareService::ShareTypeSinaWeibo, "fail...");
}

void PayOkViewController::clickShareQQ()
{
    share(ShareService::ShareTypeQQSpace, "分享失败...");
}

void PayOkViewController::clickWeChat()
{
    share(ShareService::ShareTypeWeixiSession, "分享失败...");
}

void PayOkViewController::clickWeChatFriends()
{
    share(ShareService::ShareTypeWeixiTimeline, "分享失败...");
}

void PayOkViewController::share(int platform, const char *failureLog)
{
    // The configured share link is used twice: appended to the text and as the content's URL.
    const QString site = AppConfig::instance().value(QStringLiteral("share_site_url"));

    ShareService::ShareContent content;
    content.content = shareText(site);
    content.defaultContent = QStringLiteral("");
    content.description = QStringLiteral("");
    // The image is the packaged "120x120" PNG. Description and default content are left empty.
    content.image = WidgetImages::pngNamed(QStringLiteral("120x120"));
    content.title = QStringLiteral("Corvina");
    content.url = site;
    content.mediaType = ShareService::MediaType::News;

    // A list with just the pressed button's platform, so the sheet offers only that one.
    const QList<int> platforms{platform};
    ShareService::shared().showShareActionSheet(
        this, platforms, content, ShareService::ShareOptions(),
        [this, failureLog](int, ShareService::ResponseState state, const QString &) {
            if (state == ShareService::ResponseStateSuccess) {
                showAllTextDialog(QStringLiteral("分享成功！"));
                qCDebug(lcPayment) << "success..";
            } else if (state == ShareService::ResponseStateFail) {
                showAllTextDialog(QStringLiteral("分享失败！"));
                qCDebug(lcPayment) << failureLog;
            }
        });
}
