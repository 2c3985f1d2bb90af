// The payment result page on its own: its rows, its buttons and sharing a success. It sends no
// request.
#include "screens/app/AppDelegate.h"
#include "core/base/AppConfig.h"
#include "common/AppEnvironment.h"
#include "core/cart/ShopCar.h"
#include "common/WidgetTest.h"
#include "screens/payment/PayOkCell.h"
#include "screens/payment/PayOkViewController.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/core/ShareService.h"

#include <QLabel>
#include <QPushButton>

namespace {

// In the page's rows, command9 gives the name, command2 and command3 give the date and time,
// command8 gives the channel, and command4 is the card id looked up in the account's cards. The
// date and channel are fixed for every item.
QSharedPointer<CommandModel> item(const QString &name, const QString &time, const QString &cardId = {})
{
    auto model = QSharedPointer<CommandModel>::create();
    model->command4 = cardId;
    model->command9 = name;
    model->command2 = QStringLiteral("2030-01-02");
    model->command3 = time;
    model->command8 = QStringLiteral("院线二台");
    return model;
}

} // namespace

// Each test builds a PayOkViewController, pushes it through push() and checks its table, buttons
// or sharing.
class TestPayOk : public QObject
{
    Q_OBJECT

    AppEnvironment env;
    // The app-wide delegate whose user, cards and orders the page reads.
    AppDelegate *app = AppDelegate::getAppDelegate();
    // Owns the window and, through it, the navigation controller and its pages. cleanup resets it,
    // which destroys them all.
    std::unique_ptr<QWidget> window;
    // Guarded pointers become null once the window that owns them is destroyed.
    QPointer<NavigationController> nav;
    QPointer<ViewController> middle;

    // The page pushed over a root and a screen in place of the payment screen.
    PayOkViewController *push(PayOkViewController *page)
    {
        window = WidgetTest::phoneWindow();
        nav = WidgetTest::navigationIn(window.get(), new ViewController);
        middle = new ViewController;
        nav->pushViewController(middle, false);
        nav->pushViewController(page, false);
        return page;
    }

    // Reads each row of section 0 as "name | date | channel", which is the form the
    // rowsOfThePage_data rows are written in.
    static QStringList rows(PayOkViewController *page)
    {
        QStringList texts;
        for (int row = 0; row < page->tableView->numberOfRowsInSection(0); ++row) {
            auto *cell = qobject_cast<PayOkCell *>(page->tableView->cellForRowAtIndexPath(IndexPath(0, row)));
            texts << cell->_labelName->text() + QStringLiteral(" | ") + cell->_labelDate->text() + QStringLiteral(" | ")
                         + cell->_labelTv->text();
        }
        return texts;
    }

private slots:
    void initTestCase() { QVERIFY(env.start(false)); }

    void init()
    {
        env.reset();
        ShareService::shared().reset();
    }

    // Destroying the window after each test removes the page before the next one pushes a new one.
    void cleanup() { window.reset(); }

    // Columns: where the page's items come from ("value", "cart" or "order"), the current card
    // name, and the expected row texts.
    void rowsOfThePage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cardName");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one showing") << "value" << "客厅" << QStringList{"星河奇遇 | 观看时间: 2030-01-02 (19:30) | 观看频道: 院线二台 (客厅)"};
        // With no card name at all, the parentheses stay empty.
        QTest::newRow("one showing, no card name") << "value" << QString()
                                                   << QStringList{"星河奇遇 | 观看时间: 2030-01-02 (19:30) | 观看频道: 院线二台 ()"};
        // Each cart row names its own card, whichever card the last chooser showed; a card the
        // account no longer lists is named by nothing.
        QTest::newRow("cart rows") << "cart" << "卧室"
                                   << QStringList{"甲 | 观看时间: 2030-01-02 (10:00) | 观看频道: 院线二台 (客厅)",
                                                  "乙 | 观看时间: 2030-01-02 (14:30) | 观看频道: 院线二台 (卧室)",
                                                  "丙 | 观看时间: 2030-01-02 (20:00) | 观看频道: 院线二台 ()"};
        // Rows of an unpaid order carry no card part at all.
        QTest::newRow("unpaid order's items") << "order" << "卧室"
                                              << QStringList{"甲 | 观看时间: 2030-01-02 (10:00) | 观看频道: 院线二台",
                                                             "乙 | 观看时间: 2030-01-02 (14:30) | 观看频道: 院线二台"};
    }

    void rowsOfThePage()
    {
        QFETCH(QString, kind);
        QFETCH(QString, cardName);
        // Only the "value" rows use this name, and only through page->value.
        app->currCardName = cardName;
        // One card id is the int 1 and the other the string "2". Cart item 甲 with card id "1"
        // still matches the first card and shows 客厅, so the lookup ignores the id's type.
        app->userModel = {{"cards", QVariantList{QVariantMap{{"id", 1}, {"discribe", "客厅"}},
                                                 QVariantMap{{"id", "2"}, {"discribe", "卧室"}}}}};
        // What an earlier unpaid-order payment left behind is not this page's business.
        app->arrayOrders = {item(QStringLiteral("早先的订单"), QStringLiteral("09:00"))};
        auto *page = new PayOkViewController;
        page->isSuccess = true;
        if (kind == QLatin1String("value")) {
            page->value = {{"name", "星河奇遇"}, {"desc", "2030-01-02"}, {"tv", "院线二台"}, {"time", "19:30"}};
            // QString() leaves "cardname" out entirely, while an empty string would insert it.
            if (!cardName.isNull())
                page->value.insert("cardname", cardName);
        } else {
            page->isShopCar = kind == QLatin1String("cart");
            page->isOrder = kind == QLatin1String("order");
            page->arrayItems = {item(QStringLiteral("甲"), QStringLiteral("10:00"), QStringLiteral("1")),
                                item(QStringLiteral("乙"), QStringLiteral("14:30"), QStringLiteral("2"))};
            if (page->isShopCar)
                page->arrayItems.append(item(QStringLiteral("丙"), QStringLiteral("20:00"), QStringLiteral("9")));
        }
        push(page);
        QTEST(rows(page), "expected");
        // A successful page shows the share panel and the success label.
        QVERIFY(!page->shareView->isHidden());
        QCOMPARE(page->payLabel->text(), QStringLiteral("订单支付成功！"));
    }

    // Columns: whether the payment succeeded, whether it was a cart payment, whether the main or
    // the back button is pressed, whether a payresult notification is expected, whether the stack
    // returns to its root, and whether the cart selection survives.
    void buttons_data()
    {
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("cart");
        QTest::addColumn<bool>("mainButton");
        QTest::addColumn<bool>("posts");
        QTest::addColumn<bool>("toRoot");
        QTest::addColumn<bool>("selectionKept");
        QTest::newRow("success, main button") << true << true << true << true << true << true;
        // Only this row empties the cart selection: going back after a successful cart payment.
        QTest::newRow("success, back button of a cart payment") << true << true << false << false << true << false;
        QTest::newRow("success, back button of one showing") << true << false << false << false << true << true;
        // The order is closed: back past the payment screen (here the middle one) to where it began.
        QTest::newRow("failure, main button") << false << false << true << false << true << true;
        QTest::newRow("failure, back button") << false << false << false << false << true << true;
    }

    void buttons()
    {
        QFETCH(bool, success);
        QFETCH(bool, cart);
        QFETCH(bool, mainButton);
        QFETCH(bool, posts);
        QFETCH(bool, toRoot);
        QFETCH(bool, selectionKept);
        // A ticked row of a logged-in account's cart.
        app->userModel = {{QStringLiteral("user"), QVariantMap{{QStringLiteral("userId"), 1}}}};
        app->isUserLogin = true;
        QCOMPARE(ShopCar::shared().add(*item(QStringLiteral("甲"), QStringLiteral("10:00"))), ShopCar::Added::Added);
        ShopCar::shared().tickAll();
        auto *page = new PayOkViewController;
        page->isSuccess = success;
        page->isShopCar = cart;
        push(page);
        // A failed payment hides the share panel and relabels the main button.
        if (!success) {
            QVERIFY(page->shareView->isHidden());
            QCOMPARE(page->payButton->text(), QStringLiteral("订单已关闭，返回"));
        }
        QList<QVariant> posted;
        QObject observer;
        // The observer collects the object of every "payresult" notification; it lives until the
        // test ends.
        NotificationCenter::defaultCenter().addObserver(&observer, "payresult", [&](const Notification &n) { posted << n.object; });
        QTest::mouseClick(mainButton ? page->payButton : page->btnBack, Qt::LeftButton);
        // Only the main button of a successful page posts, with the object {"payresult":
        // "paysuccess"}.
        const QList<QVariant> expected = posts ? QList<QVariant>{QVariantMap{{"payresult", "paysuccess"}}} : QList<QVariant>();
        QCOMPARE(posted, expected);
        // Waited for with QTRY, since the pop may not finish during the click; every current row
        // ends at the root.
        QTRY_COMPARE(nav->viewControllers().size(), toRoot ? 1 : 2);
        if (!toRoot)
            QCOMPARE(nav->topViewController(), middle.data());
        QCOMPARE(ShopCar::shared().arrayShopCarSelect().isEmpty(), !selectionKept);
    }

    // Columns: the share button's object name, the platform it must share to, the scripted
    // response state, and the expected toast.
    void sharing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("platform");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("message");
        QTest::newRow("Sina Weibo, shared") << "shareSina" << int(ShareService::ShareTypeSinaWeibo)
                                            << int(ShareService::ResponseStateSuccess) << "分享成功！";
        QTest::newRow("QZone, failed") << "shareQQ" << int(ShareService::ShareTypeQQSpace) << int(ShareService::ResponseStateFail)
                                       << "分享失败！";
        QTest::newRow("WeChat, shared") << "shareWeChat" << int(ShareService::ShareTypeWeixiSession)
                                        << int(ShareService::ResponseStateSuccess) << "分享成功！";
        // A cancelled share shows an empty toast text.
        QTest::newRow("WeChat moments, cancelled") << "shareWeChatFriends" << int(ShareService::ShareTypeWeixiTimeline)
                                                   << int(ShareService::ResponseStateCancel) << "";
    }

    void sharing()
    {
        QFETCH(QString, button);
        QFETCH(int, platform);
        QFETCH(int, state);
        QFETCH(QString, message);
        auto *page = new PayOkViewController;
        page->isSuccess = true;
        push(page);
        ShareService &share = ShareService::shared();
        // The scripted answer for the next share: the platform and the response state to report.
        share.script = ShareService::ScriptedShare{platform, ShareService::ResponseState(state), {}};
        QTest::mouseClick(page->shareView->findChild<QPushButton *>(button), Qt::LeftButton);
        QTRY_COMPARE(WidgetTest::lastToast(page), message);

        // Exactly one platform is shared to, the one matching the button pressed.
        QCOMPARE(share.lastShareList, QList<int>{platform});
        const QString site = AppConfig::instance().value(QStringLiteral("share_site_url"));
        const ShareService::ShareContent &content = share.lastShareContent;
        // The share text ends with the configured site URL, which is also the link.
        QCOMPARE(content.content, QStringLiteral("画面爽爆了，体验妥妥的。现在起光荣宣布，俺家也有私人电影院了！猛戳→_→") + site);
        QCOMPARE(content.defaultContent, QString(""));
        QCOMPARE(content.description, QString(""));
        QCOMPARE(content.title, QStringLiteral("Corvina"));
        QCOMPARE(content.url, site);
        QVERIFY(content.mediaType == ShareService::MediaType::News);
        // The shared image decodes as a 120x120 PNG.
        QCOMPARE(QImage::fromData(content.image, "PNG").size(), QSize(120, 120));
        // Only the Sina Weibo success row saves a screenshot.
        if (state == ShareService::ResponseStateSuccess && platform == ShareService::ShareTypeSinaWeibo)
            WidgetTest::saveScreenshot(window.get(), "payment-result-shared");
    }
};

// Creates the application object and runs every private slot of TestPayOk.
QTEST_MAIN(TestPayOk)
#include "tst_payok.moc"
