/*
 * Runs a UI test over every screen class in the app. Each data row names a way to reach a screen:
 * the test launches the tab shell at one phone height, opens that screen, waits for it to settle
 * and saves a screenshot. It then checks that each visible button and field can be reached and
 * that no label renders rich text. launch() must run before open(), because open() works through
 * root and its tabs; pushed() and tabScreen() are the two ways open() brings a screen up. A second
 * test scans the screen headers to prove rows() names every concrete screen class.
 */
#include "core/account/AccountModel.h"
#include "core/base/AppConfig.h"
#include "core/base/CommandModel.h"
#include "core/cart/PaymentOpening.h"
#include "core/cart/ShopCarStore.h"
#include "core/movies/HomePageModel.h"
#include "common/AppEnvironment.h"
#include "common/FixedNow.h"
#include "common/WidgetTest.h"
#include "screens/account/BindViewController.h"
#include "screens/account/ChangePwdController.h"
#include "screens/account/FindPwdController.h"
#include "screens/account/LoginViewController.h"
#include "screens/account/MyController.h"
#include "screens/account/RegViewController.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/RootViewController.h"
#include "screens/app/ScreenRegistry.h"
#include "screens/cards/BindNewCardController.h"
#include "screens/cards/ManageNewCardViewController.h"
#include "screens/cart/ShopCarController.h"
#include "screens/cart/SureBuyViewController.h"
#include "screens/cart/WatchViewController.h"
#include "screens/cities/CityViewController.h"
#include "screens/cities/CitysListViewController.h"
#include "screens/cities/CitysViewController.h"
#include "screens/coupons/MyFavors.h"
#include "screens/coupons/PlusFavors.h"
#include "screens/movies/ActivityDetailViewController.h"
#include "screens/movies/ActivityViewController.h"
#include "screens/movies/DescViewController.h"
#include "screens/movies/HomePageController.h"
#include "screens/movies/WatchSelectViewController.h"
#include "screens/payment/OrderController.h"
#include "screens/payment/PayOkViewController.h"
#include "screens/payment/PaymentViewController.h"
#include "Platform/core/UserDefaults.h"
#include "Platform/ui/ProgressHUD.h"
#include "Platform/ui/StatusTip.h"
#include "Platform/ui/TableView.h"

#include <QAbstractButton>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScroller>
#include <QTest>

namespace {

const QString kDemoUser = AppEnvironment::kDemoUser;

// The screen classes the app's sources declare: every class that derives, at any depth, from the
// base screen, less the bases other screens derive from.
QSet<QString> declaredScreenClasses()
{
    // Maps each declared class to the first public base the pattern captured. A class declared
    // twice keeps its last match, since insert replaces the value.
    QMap<QString, QString> baseOf;
    // For example, "class Foo final : public CommandController" records Foo -> CommandController.
    // A declaration with no base, or whose first base is not public, is not matched.
    const QRegularExpression declaration(QStringLiteral(R"(class\s+(\w+)\s*(?:final\s*)?:\s*public\s+(\w+))"));
    // Recursive walk over every header under the directory named by the compile-time macro.
    QDirIterator headers(QStringLiteral(CORVINA_SCREENS_DIR), {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (headers.hasNext()) {
        QFile file(headers.next());
        // An unreadable header is skipped. The size check in everyScreenClassHasARow still fails a
        // scan that finds almost nothing.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch &m : declaration.globalMatch(text))
            baseOf.insert(m.captured(1), m.captured(2));
    }
    QSet<QString> screens;
    // Every class that some other class derives from. These count as bases, not as screens in
    // their own right.
    const QList<QString> bases = baseOf.values();
    for (auto it = baseOf.cbegin(); it != baseOf.cend(); ++it) {
        QString base = it.value();
        // Climbs the chain until it reaches CommandController or a base not declared in these
        // headers, such as a Qt class. With A : B and B : CommandController, A climbs B ->
        // CommandController.
        while (base != QLatin1String("CommandController") && baseOf.contains(base))
            base = baseOf.value(base);
        // Keeps only leaves. In the example, B is in bases and is dropped, while A is kept.
        if (base == QLatin1String("CommandController") && !bases.contains(it.key()))
            screens.insert(it.key());
    }
    return screens;
}

} // namespace

// Every screen class of the app, opened in the tab shell as the app opens it (pushed on a tab,
// its tab bar hidden) with its panels and forms open, at the two screen heights the app is made
// for: every button and field the user sees can be reached, and every label shows its text as
// plain text, never as markup.
class TestScreens : public QObject
{
    Q_OBJECT

    AppEnvironment env;
    AppDelegate *app = AppDelegate::getAppDelegate();
    // Owns the phone-sized top-level window. Resetting it in cleanup() destroys the window and the
    // screens inside it before the next row launches.
    std::unique_ptr<QWidget> window;
    // A QPointer, so it reads null once the shell object is deleted rather than dangling.
    QPointer<RootViewController> root;
    // everyScreen() sets this from the data tag before launch(). launch() and showing() both read
    // it.
    int height = 568;

    // The navigation stack on a tab. It is null when the index is out of range, because value()
    // returns a default, or when that tab holds another kind of controller.
    NavigationController *tab(int index) const
    {
        return qobject_cast<NavigationController *>(root->viewControllers().value(index));
    }

    // The shell straight to its tabs, logged in as the demo account in 广州市, the home tab up.
    void launch()
    {
        // Written before login and launch so the shell lays itself out for this height, for
        // example "320x480".
        AppConfig::instance().setValue(QStringLiteral("screen"), QStringLiteral("320x%1").arg(height));
        QVERIFY(env.logIn());
        UserDefaults &defaults = UserDefaults::standardUserDefaults();
        // Logged in with no login to repeat: the home tab's automatic login and its tip stay out
        // of the way.
        defaults.removeObjectForKey(QStringLiteral("username"));
        // The city is stored in the defaults and mirrored on the delegate, so the home tab finds
        // it from either source.
        defaults.setObject(QStringLiteral("广州市"), QStringLiteral("currentCity"));
        defaults.setObject(QStringLiteral("101"), QStringLiteral("currentCityId"));
        app->currCity = QStringLiteral("广州市");
        app->currCityID = QStringLiteral("101");
        AppEnvironment::laterLaunch();
        window = WidgetTest::phoneWindow(height);
        root = AppEnvironment::launchShell(window.get());
        // Waits for the four tabs that open() uses by index: 0 home, 1 cart, 2 orders, 3
        // activities.
        QTRY_COMPARE(root->viewControllers().size(), 4);
        auto *home = WidgetTest::topOfTab<HomePageController>(root, 0);
        QVERIFY(home);
        // Waits up to 10 s for both the home list and the delegate's city list. The card-city
        // picker row builds its screen from that city list.
        QTRY_VERIFY_WITH_TIMEOUT(!home->_arrayData.isEmpty() && !app->arrayWithCity.isEmpty(), 10000);
    }

    template <typename T>
    T *pushed(T *screen, int tabIndex = 0)
    {
        // Selecting the tab first puts the pushed screen on the stack the user is looking at. The
        // push is not animated, so the screen is in place at once.
        root->setSelectedIndex(tabIndex);
        screen->setHidesBottomBarWhenPushed(true);
        tab(tabIndex)->pushViewController(screen, false);
        // QTest macros return from the function that encloses them, and pushed() returns T*, so
        // the wait runs in a void lambda. A failure only marks the test; everyScreen() checks for
        // it after open().
        [screen] { QTRY_VERIFY(screen->isVisible()); }();
        return screen;
    }

    template <typename T>
    T *tabScreen(int index)
    {
        root->setSelectedIndex(index);
        // Null when the top of the tab is a different class; the wait below then fails.
        T *screen = WidgetTest::topOfTab<T>(root, index);
        [screen] { QTRY_VERIFY(screen && screen->isVisible()); }();
        return screen;
    }

    // No progress HUD, toast or tip over the window: what a user sees once a screen has settled.
    void settle()
    {
        // True while any progress HUD in the window is showing or any status tip is visible.
        const auto busy = [this] {
            for (auto *hud : window->findChildren<ProgressHUD *>())
                if (hud->isShowing())
                    return true;
            for (auto *tip : window->findChildren<StatusTip *>())
                if (tip->isVisible())
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(!busy(), 10000);
    }

    QSharedPointer<CommandModel> showing()
    {
        // Each run orders a showing of its own: the server remembers the last run's order.
        return env.showingOfMovie1(height == 480 ? 2 : 3);
    }

    DescViewController *detail()
    {
        // A model with only the id and name set is enough for the registry to build the detail
        // screen.
        HomePageModel movie;
        movie.programeid = QStringLiteral("1");
        movie.name = QStringLiteral("星河之歌");
        auto *screen = pushed(qobject_cast<DescViewController *>(ScreenRegistry::shared().detailScreen(movie)));
        // Waits up to 10 s until the name label ends with " 起"; the test takes that as the sign
        // the screen has loaded.
        [screen] { QTRY_VERIFY_WITH_TIMEOUT(screen->LabelName->text().endsWith(QStringLiteral(" 起")), 10000); }();
        return screen;
    }

    WatchSelectViewController *chooser()
    {
        DescViewController *movie = detail();
        // The sheet is created as a child of the detail screen, so findChild locates it after the
        // click.
        QTest::mouseClick(movie->btnOrderNow, Qt::LeftButton);
        auto *sheet = movie->findChild<WatchSelectViewController *>();
        [sheet] {
            QVERIFY(sheet);
            // The sheet has slid fully into place once its x reaches 0. It is then ready once its
            // card list is filled and its HUD is gone.
            QTRY_COMPARE(sheet->x(), 0);
            QTRY_VERIFY_WITH_TIMEOUT(!sheet->_arrayCard().isEmpty() && !sheet->_baseProgRessHUD, 10000);
        }();
        return sheet;
    }

    // Opens the row's screen; the widget whose buttons are the user's now (a panel or sheet over
    // a screen takes its place).
    QWidget *open(const QString &row)
    {
        // Each branch returns the widget that holds the buttons the user can act on. An unknown
        // row returns nullptr, which everyScreen() reports with the row's name.
        if (row == "home tab")
            return tabScreen<HomePageController>(0);
        if (row == "home tab, city panel") {
            auto *home = tabScreen<HomePageController>(0);
            home->_homeBtnLeft->click();
            QWidget *panel = home->cityListViewController;
            // Checks that the panel exists and has slid in to x 0 before it is returned in place
            // of the home screen.
            [panel] { QTRY_VERIFY(panel && panel->x() == 0); }();
            return panel;
        }
        if (row == "cart tab") {
            // Opens the local cart table and creates it when missing, then adds three copies of a
            // showing that differ only in command3, the time.
            ShopCarStore store;
            store.open();
            if (!store.tableExists())
                store.createTable();
            for (const QString &time : {QStringLiteral("10:00"), QStringLiteral("14:30"), QStringLiteral("20:00")}) {
                CommandModel row = *showing();
                row.command3 = time;
                store.insert(row);
            }
            auto *cart = tabScreen<ShopCarController>(1);
            // The empty-cart tip hides once the rows are shown.
            [cart] { QTRY_VERIFY(!cart->TiShiLabel->isVisible()); }();
            return cart;
        }
        if (row == "orders tab") {
            auto *orders = tabScreen<OrderController>(2);
            [orders] { QTRY_VERIFY_WITH_TIMEOUT(!orders->mArrayDataOne.isEmpty(), 10000); }();
            return orders;
        }
        if (row == "activities tab") {
            auto *activities = tabScreen<ActivityViewController>(3);
            [activities] { QTRY_VERIFY_WITH_TIMEOUT(!activities->activityArray.isEmpty(), 10000); }();
            return activities;
        }
        if (row == "activity") {
            auto *activities = tabScreen<ActivityViewController>(3);
            [activities] { QTRY_VERIFY_WITH_TIMEOUT(!activities->activityArray.isEmpty(), 10000); }();
            auto *page = new ActivityDetailViewController;
            // The activity list was just waited for, so value(0) is a real activity.
            page->setDetailDict(activities->activityArray.value(0));
            return pushed(page, 3);
        }
        if (row == "movie detail")
            return detail();
        if (row == "showing chooser")
            return chooser();
        if (row == "showing chooser, card form") {
            WatchSelectViewController *sheet = chooser();
            // Scrolls the cell into view before looking it up, so the cell whose button is clicked
            // is laid out.
            sheet->tabView->scrollToRowAtIndexPath(IndexPath(3, 1), TableView::ScrollPosition::Bottom, false);
            sheet->tabView->cellForRowAtIndexPath(IndexPath(3, 1))->findChild<QPushButton *>("addCardBtn")->click();
            // The click switches the sheet at once, so a plain QVERIFY is enough.
            [sheet] { QVERIFY(sheet->isAddView); }();
            return sheet;
        }
        if (row == "older chooser") {
            auto *watch = new WatchViewController;
            watch->model.programeid = QStringLiteral("1");
            watch->model.name = QStringLiteral("星河之歌");
            pushed(watch);
            // The date button becomes enabled once the screen has loaded its data.
            [watch] { QTRY_VERIFY(watch->_btn1Date->isEnabled()); }();
            return watch;
        }
        if (row == "older confirmation") {
            auto *sure = new SureBuyViewController;
            sure->commandModel = showing();
            return pushed(sure);
        }
        if (row == "payment") {
            PaymentOpening opening;
            opening.model = showing();
            opening.items = {opening.model};
            opening.amountDue = 1000;
            // Built through the registry, as the app opens payment, rather than by constructing
            // the class directly.
            auto *payment = pushed(qobject_cast<PaymentViewController *>(ScreenRegistry::shared().paymentScreen(opening)));
            [payment] { QTRY_VERIFY_WITH_TIMEOUT(!payment->_baseProgRessHUD, 10000); }();
            return payment;
        }
        if (row == "payment result, success" || row == "payment result, failure") {
            auto *page = new PayOkViewController;
            // The two result rows differ only in this flag.
            page->isSuccess = row.endsWith("success");
            page->value = {{"name", "星河之歌"}, {"desc", FixedNow::day(1)}, {"tv", "院线二台"}, {"time", "19:30"}};
            return pushed(page);
        }
        if (row == "login")
            return pushed(new LoginViewController);
        if (row == "registration")
            return pushed(new RegViewController);
        if (row == "registration, city panel") {
            auto *reg = pushed(new RegViewController);
            reg->selectCityClick();
            QWidget *panel = reg->cityListViewController;
            [panel] { QTRY_VERIFY(panel && panel->x() == 0); }();
            return panel;
        }
        if (row == "password reset")
            return pushed(new FindPwdController);
        if (row == "social binding") {
            auto *bind = new BindViewController;
            bind->openID = QStringLiteral("sinaUid1");
            bind->isSina = true;
            return pushed(bind);
        }
        if (row == "user centre")
            return pushed(new MyController);
        if (row == "account settings")
            return pushed(new ChangePwdController);
        if (row == "account settings, password panel") {
            auto *settings = pushed(new ChangePwdController);
            // Opening the panel is synchronous, so visibility is checked at once rather than
            // polled.
            settings->changPasswordClick();
            [settings] { QVERIFY(settings->changePasswordView->isVisible()); }();
            return settings;
        }
        if (row == "card list") {
            auto *cards = pushed(new ManageNewCardViewController);
            // Expects the demo cards. cleanup() restores them after every row, so a row that adds
            // a card does not change this count.
            [cards] { QTRY_VERIFY(cards->tbView->numberOfRowsInSection(0) > 2); }();
            return cards;
        }
        if (row == "adding a card")
            return pushed(new BindNewCardController);
        // Built from the delegate's city list, which launch() waited for.
        if (row == "card-city picker")
            return pushed(CitysViewController::withProvinces(app->arrayWithCity));
        if (row == "older city list")
            return pushed(new CityViewController);
        if (row == "coupon wallet")
            return pushed(new MyFavors);
        if (row == "coupon wallet, a coupon open") {
            auto *wallet = pushed(new MyFavors);
            [wallet] { QTRY_VERIFY_WITH_TIMEOUT(!wallet->arrayTicketUnused.isEmpty(), 10000); }();
            // Calls the table's selection handler directly, as a tap on the first row would.
            wallet->didSelectRow(wallet->tableView_, IndexPath(0, 0));
            return wallet;
        }
        if (row == "coupon charge")
            return pushed(new PlusFavors);
        return nullptr;
    }

    // The buttons and fields under the screen that show but cannot be reached: outside the
    // window, or under another widget, once every scroll area around them has scrolled them into
    // view. A widget slid out sideways (a panel put away, a slider's other page) is not on show.
    QStringList unreachable(QWidget *screen)
    {
        QStringList out;
        QWidget *top = screen->window();
        for (QWidget *w : screen->findChildren<QWidget *>()) {
            // Only visible buttons and line edits are checked; labels and other widgets are left
            // out.
            if ((!qobject_cast<QAbstractButton *>(w) && !qobject_cast<QLineEdit *>(w)) || !w->isVisible())
                continue;
            // A button drawn in a row that takes the tap itself is the row's picture, not a button.
            bool drawnOnly = false;
            // Walks up to the window. If any ancestor passes mouse events through, taps reach the
            // widget beneath, so this widget is only drawn.
            for (QWidget *above = w; above && above != top && !drawnOnly; above = above->parentWidget())
                drawnOnly = above->testAttribute(Qt::WA_TransparentForMouseEvents);
            if (drawnOnly)
                continue;
            // Scrolled into view as a finger would: an area that must scroll to show it has to
            // follow a drag.
            QStringList stuck;
            // Checks each enclosing scroll area whose content holds the widget. Nested areas are
            // each scrolled in turn.
            for (QWidget *above = w->parentWidget(); above && above != top; above = above->parentWidget()) {
                auto *area = qobject_cast<QScrollArea *>(above);
                if (!area || !area->widget() || !area->widget()->isAncestorOf(w))
                    continue;
                const QPoint before = area->widget()->pos();
                // Scrolls with zero margins, so the content moves only if the widget was out of
                // view. The scroll is kept, so the checks below see the widget in place.
                area->ensureWidgetVisible(w, 0, 0);
                // The content moved, so scrolling was needed. Without a QScroller on the viewport,
                // a finger drag cannot do that scroll.
                if (area->widget()->pos() != before && !QScroller::hasScroller(area->viewport()))
                    stuck << WidgetTest::nameOf(area);
            }
            if (!stuck.isEmpty()) {
                out << QStringLiteral("%1 in %2, which no drag scrolls").arg(WidgetTest::nameOf(w), stuck.join(QStringLiteral(", ")));
                continue;
            }
            // The widget's rectangle in window coordinates, taken after the scrolling above.
            const QRect shown(w->mapTo(top, QPoint(0, 0)), w->size());
            // Only sideways placement counts as slid out. A widget below the window is still
            // checked and reported as outside the window; at height 480, a centre at y 500 fails
            // the contains test.
            if (shown.right() < 0 || shown.left() >= top->width())
                continue;
            const QPoint centre = shown.center();
            // childAt gives the topmost widget under the centre. The widget is reachable when that
            // is the widget itself or one of its own children, such as a button's label.
            QWidget *there = top->rect().contains(centre) ? top->childAt(centre) : nullptr;
            if (there != w && !w->isAncestorOf(there))
                out << QStringLiteral("%1 at (%2, %3) %4").arg(WidgetTest::nameOf(w)).arg(centre.x()).arg(centre.y())
                           .arg(there ? QStringLiteral("under ") + WidgetTest::nameOf(there) : QStringLiteral("outside the window"));
        }
        return out;
    }

    // The rows: what is opened, and the screen class that shows it.
    static QList<QPair<const char *, const char *>> rows()
    {
        // The first string must match open()'s branches exactly. The second string is the
        // className the opened widget must report.
        return {
            {"home tab", "HomePageController"},
            {"home tab, city panel", "CitysListViewController"},
            {"cart tab", "ShopCarController"},
            {"orders tab", "OrderController"},
            {"activities tab", "ActivityViewController"},
            {"activity", "ActivityDetailViewController"},
            {"movie detail", "DescViewController"},
            {"showing chooser", "WatchSelectViewController"},
            {"showing chooser, card form", "WatchSelectViewController"},
            {"older chooser", "WatchViewController"},
            {"older confirmation", "SureBuyViewController"},
            {"payment", "PaymentViewController"},
            {"payment result, success", "PayOkViewController"},
            {"payment result, failure", "PayOkViewController"},
            {"login", "LoginViewController"},
            {"registration", "RegViewController"},
            {"registration, city panel", "CitysListViewController"},
            {"password reset", "FindPwdController"},
            {"social binding", "BindViewController"},
            {"user centre", "MyController"},
            {"account settings", "ChangePwdController"},
            {"account settings, password panel", "ChangePwdController"},
            {"card list", "ManageNewCardViewController"},
            {"adding a card", "BindNewCardController"},
            {"card-city picker", "CitysViewController"},
            {"older city list", "CityViewController"},
            {"coupon wallet", "MyFavors"},
            {"coupon wallet, a coupon open", "MyFavors"},
            {"coupon charge", "PlusFavors"},
        };
    }

private slots:
    // Starts the environment once for the whole run; init() resets it before each row.
    void initTestCase() { QVERIFY(env.start()); }
    void init() { env.reset(); }
    void cleanup()
    {
        // Destroys the window and its screens, then puts the screen setting back to the default
        // height.
        window.reset();
        AppConfig::instance().setValue(QStringLiteral("screen"), QStringLiteral("320x568"));
        env.restoreDemoCards();
    }

    void everyScreen_data()
    {
        QTest::addColumn<QString>("screenClass");
        // Every row runs at both heights, with tags such as "home tab, 320x480".
        for (const int h : {480, 568}) {
            for (const auto &[row, screenClass] : rows())
                QTest::addRow("%s, 320x%d", row, h) << QString::fromLatin1(screenClass);
        }
    }

    // Every button and field can be reached (inside the window, or in a scroll area that scrolls
    // to it), and every label is plain text: the server's and the user's texts show as written.
    void everyScreen()
    {
        QFETCH(QString, screenClass);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        height = tag.endsWith(QLatin1String("480")) ? 480 : 568;
        // Splitting on ", 320x" keeps commas inside row names: "home tab, city panel, 320x480"
        // gives "home tab, city panel".
        const QString row = tag.section(QStringLiteral(", 320x"), 0, 0);
        STEP(launch());
        QWidget *screen = open(row);
        // Waits inside open() fail only from their lambdas, so the failure is picked up here
        // before the screen is used.
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(screen, qPrintable(row));
        QCOMPARE(QString::fromLatin1(screen->metaObject()->className()), screenClass);
        STEP(settle());
        // "home tab, city panel, 320x480" becomes "screen-home tab-city panel-320x480" and then
        // "screen-home-tab-city-panel-320x480".
        WidgetTest::saveScreenshot(window.get(), QStringLiteral("screen-%1").arg(tag).replace(QStringLiteral(", "), QStringLiteral("-")).replace(QLatin1Char(' '), QLatin1Char('-')));

        const QStringList cannotReach = unreachable(screen);
        QVERIFY2(cannotReach.isEmpty(), qPrintable(cannotReach.join(QStringLiteral("; "))));

        // The base screen's own HUDs, toast and tip among them.
        for (QWidget *w = screen; w; w = w->parentWidget()) {
            // Uses the first CommandController among the screen and its parents, only once. The
            // markup texts make a label that renders rich text show up in the check below.
            if (auto *base = qobject_cast<CommandController *>(w)) {
                base->showStatusTip(true, QStringLiteral("<b>提示</b>"), 2);
                base->showAllTextDialog(QStringLiteral("<a href=\"x\">链接</a>"));
                base->showProgressHUD(QStringLiteral("<i>请稍候</i>"), 2);
                break;
            }
        }
        QStringList markup;
        // Checks every label in the window, including the tip, dialog and HUD just shown. A label
        // left at QLabel's default Qt::AutoText fails too, since only Qt::PlainText passes.
        for (QLabel *label : window->findChildren<QLabel *>())
            if (label->textFormat() != Qt::PlainText)
                markup << WidgetTest::nameOf(label) + QStringLiteral(" \"") + label->text() + QLatin1Char('"');
        QVERIFY2(markup.isEmpty(), qPrintable(markup.join(QStringLiteral("; "))));
    }

    // The table above has a row for every screen class the sources declare.
    void everyScreenClassHasARow()
    {
        const QSet<QString> declared = declaredScreenClasses();
        // Guards against a scan of the wrong directory, which would make the set difference below
        // empty and the test pass.
        QVERIFY(declared.size() > 20);
        QSet<QString> walked;
        for (const auto &[row, screenClass] : rows())
            walked.insert(QString::fromLatin1(screenClass));
        // Fails only on declared classes with no row. A row naming an unknown class fails instead
        // in everyScreen's class comparison.
        QCOMPARE(declared - walked, QSet<QString>());
    }
};

// QTEST_MAIN builds a widget application, which the screens need.
QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
