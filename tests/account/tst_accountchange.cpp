// One account's data stays with that account: every account-scoped screen, shown with the demo
// account's data (A), then the account changes, and nothing of A shows there, also when the new
// account's answers fail and when an answer asked for A comes late. A login of A again empties
// nothing.
#include "core/account/AccountModel.h"
#include "core/cart/ShopCar.h"
#include "screens/account/MyController.h"
#include "screens/app/AppDelegate.h"
#include "screens/cards/ManageNewCardViewController.h"
#include "screens/cart/ShopCarController.h"
#include "screens/coupons/MyFavors.h"
#include "screens/movies/WatchSelectViewController.h"
#include "screens/payment/OrderController.h"
#include "ui/widgets/WidgetImages.h"
#include "AccountTestSupport.h"

#include <QLabel>

namespace {

// The demo account's phone, which the user centre's account label must no longer show after A
// leaves.
const QString kDemoPhone = AppEnvironment::kDemoPhone;

// A new account for each case (the server keeps its accounts between them).
QString newPhone()
{
    // Counts up across all cases: the first call gives "1371000" followed by "0001", an 11-digit
    // number, the next one "0002", so no case reuses an account.
    static int next = 0;
    return QStringLiteral("1371000%1").arg(++next, 4, 10, QChar(u'0'));
}

// True while the user centre's avatar is pixel for pixel the default image; a picture of A's makes
// it false.
bool defaultHead(MyController *centre)
{
    return centre->headImage().toImage() == WidgetImages::imageNamed(QStringLiteral("默认头像图片.png")).toImage();
}

} // namespace

// Each data row opens one account-scoped screen, shows A's data (or leaves A's answer in flight),
// changes the account, and checks the screen at each step.
class TestAccountChange : public QObject
{
    Q_OBJECT

    AppEnvironment env;
    // Owns the phone window; destroying it destroys every screen on it, and the QPointers below
    // then read null.
    std::unique_ptr<QWidget> window;
    QPointer<NavigationController> nav;
    QPointer<CommandController> screen;
    // Only set for the "chooser" kind; shownOfA reads it only for that kind.
    QPointer<WatchSelectViewController> chooser;

    // The screen of that kind, first on a navigation of its own.
    void open(const QString &kind)
    {
        // Assigning a new window destroys the window of any earlier open.
        window = WidgetTest::phoneWindow();
        // "chooser" and any unlisted kind get a plain CommandController, which for the chooser
        // plays the detail screen hosting it.
        if (kind == "orders")
            screen = new OrderController;
        else if (kind == "cart")
            screen = new ShopCarController;
        else if (kind == "cards")
            screen = new ManageNewCardViewController;
        else if (kind == "wallet")
            screen = new MyFavors;
        else if (kind == "user centre")
            screen = new MyController;
        else
            screen = new CommandController;
        nav = WidgetTest::navigationIn(window.get(), screen);
        // Every kind but the chooser is ready once it is on the navigation.
        if (kind != "chooser")
            return;
        // As the detail screen hosts it.
        HomePageModel movie;
        movie.programeid = QStringLiteral("1");
        movie.name = QStringLiteral("星河奇遇");
        chooser = new WatchSelectViewController;
        chooser->view();
        chooser->model = movie;
        chooser->uithis = screen;
        chooser->setParent(screen);
        // 320 wide at the top of its host, keeping the height it already has.
        chooser->setGeometry(0, 0, 320, chooser->height());
        chooser->show();
    }

    // Another screen over it and gone: it appears again.
    void reappear()
    {
        // Pushing and popping without animation makes the screen appear again, as when the user
        // comes back to it.
        nav->pushViewController(new ViewController, false);
        nav->popViewController(false);
    }

    // The server action whose answer brings A's data to the screen; "" none.
    static QString actionOf(const QString &kind)
    {
        // Only orders, wallet and user centre name an action, and only their rows inject faults or
        // wait for answers.
        if (kind == "orders")
            return QStringLiteral("OrderAction_selectOrderByStatus");
        if (kind == "wallet")
            return QStringLiteral("EpkBatchForApkAction_getEvcnInformationByUserId");
        if (kind == "user centre")
            return QStringLiteral("UserAction_saveUpload");
        return {};
    }

    // What of A the screen shows; "" nothing.
    QString shownOfA(const QString &kind)
    {
        if (kind == "orders") {
            auto *orders = qobject_cast<OrderController *>(screen);
            // Any order kept in either list, or any section in the table, counts as A's orders.
            if (!orders->lists.paid.isEmpty() || !orders->lists.unpaid.isEmpty() || orders->tableViewOne->numberOfSections() > 0)
                return QStringLiteral("orders");
        } else if (kind == "cart") {
            auto *cart = qobject_cast<ShopCarController *>(screen);
            // The shared cart store counts as well as the table, so rows left in the store fail
            // the check even when the table is empty.
            if (!ShopCar::shared().arrayShopCar().isEmpty() || cart->_tableView->numberOfRowsInSection(0) > 0)
                return QStringLiteral("cart rows");
        } else if (kind == "cards") {
            auto *cards = qobject_cast<ManageNewCardViewController *>(screen);
            // One row is not counted; only a second row shows a card of A's.
            if (cards->tbView->numberOfRowsInSection(0) > 1)
                return QStringLiteral("cards");
        } else if (kind == "wallet") {
            auto *wallet = qobject_cast<MyFavors *>(screen);
            if (!wallet->arrayTicketUnused.isEmpty() || !wallet->arrayFavorUsed.isEmpty() || wallet->tableView_->numberOfRowsInSection(0) > 0)
                return QStringLiteral("coupons");
        } else if (kind == "user centre") {
            auto *centre = qobject_cast<MyController *>(screen);
            // A's name or phone on the labels counts first, then any avatar other than the default
            // one.
            if (centre->accountNameLabel->text() == AppEnvironment::kDemoUser || centre->accountLabel->text() == kDemoPhone)
                return QStringLiteral("name or phone");
            if (!defaultHead(centre))
                return QStringLiteral("avatar");
        } else if (kind == "chooser") {
            // A loaded card list or a selected card id both count as A's.
            if (!chooser->_arrayCard().isEmpty() || !chooser->selectCardId().isEmpty())
                return QStringLiteral("cards");
        }
        return {};
    }

    // The screen shows A's data.
    void showA(const QString &kind)
    {
        if (kind == "cart") {
            // The cart starts empty, so a row is added for A and the screen is made to appear
            // again to load it.
            STEP(AccountTest::addCartRow());
            reappear();
        } else if (kind == "user centre") {
            // A picture of A's: the server keeps it for A.
            auto *centre = qobject_cast<MyController *>(screen);
            // A red 60 by 40 picture uploaded as A's avatar; the wait makes sure the screen shows
            // it before the account changes.
            QImage picture(60, 40, QImage::Format_RGB32);
            picture.fill(Qt::red);
            centre->didFinishPickingImage(picture);
            QTRY_VERIFY(!defaultHead(centre));
        }
        // Up to 10 s for A's data to arrive, then until the progress HUD is gone, so no load of
        // A's is still running when the account changes.
        QTRY_VERIFY_WITH_TIMEOUT(!shownOfA(kind).isEmpty(), 10000);
        QTRY_VERIFY(!screen->_baseProgRessHUD);
    }

    void nothingOfA(const QString &kind, const char *when)
    {
        const QString shown = shownOfA(kind);
        // With when "logged out" and orders still shown, the message reads "logged out: orders of
        // A shown".
        QVERIFY2(shown.isEmpty(), qPrintable(QStringLiteral("%1: %2 of A shown").arg(QLatin1String(when), shown)));
    }

    // B, new on the server, logs in on the login screen.
    void logInB(bool registration)
    {
        const QString phone = newPhone();
        // B is registered on the server directly, then its answer is taken as the login screen
        // would take a registration or a phone login.
        const QVariant answer = AccountTest::registerAccount(env, phone, QStringLiteral("bpass123"));
        QVERIFY(AccountModel::isSuccess(answer));
        const auto kind = registration ? AccountModel::LoginAnswer::Registration : AccountModel::LoginAnswer::PhoneLogin;
        QCOMPARE(AccountModel::takeLoginAnswer(kind, answer, phone, QStringLiteral("bpass123")), AccountModel::Outcome::Success);
    }

private slots:
    void initTestCase() { QVERIFY(env.start()); }
    void init() { env.reset(); }

    void cleanup()
    {
        window.reset();
        QVERIFY(env.settle());
    }

    // 6 kinds times 3 changes gives 18 rows, plus 2 rows where B's answers fail and 3 where A's
    // answer comes late: 23 in all.
    void nothingOfTheAccountBefore_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("change");
        const QStringList kinds{"orders", "wallet", "cart", "cards", "user centre", "chooser"};
        for (const QString &kind : kinds) {
            for (const QString change : {"log-out, B logs in", "registration", "A again"})
                QTest::newRow(qPrintable(kind + ": " + change)) << kind << change;
        }
        for (const QString kind : {"orders", "wallet"})
            QTest::newRow(qPrintable(kind + ": B's answers fail")) << kind << "B's answers fail";
        for (const QString kind : {"orders", "wallet", "user centre"})
            QTest::newRow(qPrintable(kind + ": A's answer late")) << kind << "A's answer late";
    }

    void nothingOfTheAccountBefore()
    {
        QFETCH(QString, kind);
        QFETCH(QString, change);
        // Every row starts logged in as the demo account A.
        QVERIFY(env.logIn());
        const QString action = actionOf(kind);
        const bool late = change == "A's answer late";
        // For orders and wallet the delay covers two requests and is set before opening, so both
        // requests made for A are held for 1500.
        if (late && kind != "user centre")
            QVERIFY(env.server.injectFault(action, "delay", 1500, 2));
        STEP(open(kind));
        // For the user centre the delay is set after opening and covers one request, the avatar
        // upload started below.
        if (late && kind == "user centre")
            QVERIFY(env.server.injectFault(action, "delay", 1500, 1));
        if (late) {
            // A's answer is on its way when the account changes.
            if (kind == "user centre") {
                auto *centre = qobject_cast<MyController *>(screen);
                QImage picture(60, 40, QImage::Format_RGB32);
                picture.fill(Qt::blue);
                centre->didFinishPickingImage(picture);
            }
            // Waits until the delayed requests reached the server (2 for orders and wallet, 1
            // upload for the user centre), so their answers come after the account change.
            QTRY_COMPARE(env.server.requestsOf(action).size(), kind == "orders" || kind == "wallet" ? 2 : 1);
        } else {
            STEP(showA(kind));
        }
        // Exchanges of the action ended so far; the late answers are counted against this below.
        const int ended = env.endedExchanges(action);

        // A logging in again must leave A's data on the screen, and the row ends without any
        // log-out.
        if (change == "A again") {
            QVERIFY(env.logIn());
            QVERIFY(env.settle());
            QVERIFY(!shownOfA(kind).isEmpty());
            return;
        }
        // A registration replaces A without a log-out first.
        if (change != "registration") {
            AccountModel::logOutFromUserCentre();
            STEP(nothingOfA(kind, "logged out"));
        }
        // No count is given, so the fault meets B's requests of that action.
        if (change == "B's answers fail")
            QVERIFY(env.server.injectFault(action, "http500"));
        STEP(logInB(change == "registration"));
        // Checked right after B's login, and again after the screen reappears and the server
        // settles.
        STEP(nothingOfA(kind, "B logged in"));
        reappear();
        if (late)
            QTRY_VERIFY_WITH_TIMEOUT(env.endedExchanges(action) > ended + (kind == "user centre" ? 0 : 1), 10000);
        QVERIFY(env.settle());
        STEP(nothingOfA(kind, "B's screen"));
        // The late upload's success message must show neither as a toast nor in the HUD on B's
        // screen.
        if (late && kind == "user centre")
            QVERIFY(!WidgetTest::toastTexts(screen).contains(QStringLiteral("头像更新成功")) && AccountTest::hudText(screen) != "头像更新成功");
        // Spaces become hyphens, so the user centre's shot is named "account-change-user-centre".
        WidgetTest::saveScreenshot(window.get(), QStringLiteral("account-change-%1").arg(kind).replace(u' ', u'-'));
    }
};

QTEST_MAIN(TestAccountChange)
#include "tst_accountchange.moc"
