#include "core/account/AccountModel.h"
#include "ui/RefreshLogin.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "ui/CommandController.h"
#include "core/cart/ShopCar.h"
#include "core/cart/ShopCarStore.h"
#include "screens/movies/DetailTableViewCell.h"
#include "screens/movies/MovieDetailTableViewCell.h"
#include "core/cart/PaymentOpening.h"
#include "screens/cart/ShopCarController.h"
#include "core/cart/ShopCarSelection.h"
#include "screens/movies/WatchSelectViewController.h"
#include "core/base/AppConfig.h"
#include "core/base/Values.h"
#include "core/cities/CityListModel.h"
#include "screens/cities/CitysViewController.h"
#include "common/AppEnvironment.h"
#include "common/CodePictures.h"
#include "common/WidgetTest.h"
#include "core/base/Money.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/core/UserDefaults.h"
#include "service/NetworkHelper.h"
#include "service/RequestMaker.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <sqlite3.h>

namespace {

// A plain screen in the place of the movie detail screen.
class Host : public CommandController
{
public:
    Host() { setObjectName(QStringLiteral("host")); }
};

// What an option button paints: its text, or the shorter text it shows in its place.
QString shownText(QPushButton *button)
{
    const QVariant shown = button->property("shownText");
    return shown.isValid() ? shown.toString() : button->text();
}

// Whether what the button paints fits in the room its style leaves for it (a text that does not
// is cut at both edges).
bool textFits(QPushButton *button)
{
    button->ensurePolished();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = shownText(button);
    const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    return button->fontMetrics().horizontalAdvance(option.text) <= room.width();
}

QString hudText(CommandController *screen)
{
    return screen->_baseProgRessHUD ? screen->_baseProgRessHUD->labelText() : QString();
}

} // namespace

// The showing chooser hosted in a plain screen, against the stand-in server, logged in as the
// demo account (cards: 1 "客厅" in 北京市 (1), 2 "卧室" in 广州市 (101)).
class TestWatchSelect : public QObject
{
    Q_OBJECT

    AppEnvironment env;
    AppDelegate *app = AppDelegate::getAppDelegate();
    UserDefaults &defaults = UserDefaults::standardUserDefaults();

    std::unique_ptr<QWidget> window;
    QPointer<NavigationController> nav;
    QPointer<Host> host;
    QPointer<WatchSelectViewController> chooser;

    void logIn()
    {
        AccountModel::storeLogin(AppEnvironment::kDemoPhone, AppEnvironment::kDemoPassword);
        CommandController screen;
        screen.loadViewIfNeeded();
        QVERIFY(RefreshLogin::start(&screen, 300, 400));
        QTRY_VERIFY(app->isUserLogin);
    }

    void setCurrentCity(const QString &id)
    {
        defaults.setObject(QStringLiteral("城市") + id, QStringLiteral("currentCity"));
        defaults.setObject(id, QStringLiteral("currentCityId"));
    }

    // What the detail screen's buy buttons do, in a plain host.
    void open(const QString &programeid, const QString &mode)
    {
        window = WidgetTest::phoneWindow(AppConfig::instance().screenSize().height());
        host = new Host;
        nav = WidgetTest::navigationIn(window.get(), host);

        HomePageModel movie;
        movie.programeid = programeid;
        movie.name = QStringLiteral("星河奇遇");
        movie.hotImgTag = QStringLiteral("1");
        chooser = new WatchSelectViewController;
        chooser->view();
        chooser->model = movie;
        chooser->imageUrl = QUrl(env.server.root() + QStringLiteral("pics/poster_") + programeid + QStringLiteral(".png"));
        chooser->moviePrice = QStringLiteral("￥10.00 起");
        chooser->uithis = host;
        chooser->setParent(host);
        chooser->setGeometry(320, 0, 320, chooser->height());
        chooser->show();
        chooser->ensureBtn->setText(mode);
        chooser->slideIn();
        QCOMPARE(chooser->pos(), QPoint(0, 0));
    }

    QPushButton *option(const QString &name)
    {
        for (int section = 1; section <= 3; ++section)
            chooser->tabView->cellForRowAtIndexPath(IndexPath(section, 0));
        return chooser->tabView->findChild<QPushButton *>(name);
    }

    // A tap as a user makes it: after the HUD, which takes the touches while it shows, has gone.
    void tap(const QString &name)
    {
        QTRY_VERIFY(!chooser->_baseProgRessHUD);
        QPushButton *button = option(name);
        QVERIFY2(button, qPrintable(name));
        WidgetTest::tap(button);
    }

    void confirm()
    {
        QTRY_VERIFY(!chooser->_baseProgRessHUD);
        QTest::mouseClick(chooser->ensureBtn, Qt::LeftButton);
    }

    int count(const QString &action) { return int(env.server.actions().count(action)); }

    QJsonObject lastInfo(const QString &action) { return env.server.lastRequestOf(action).value("info").toObject(); }

    // Dates of the current choice, the last date (its showings are all still to come), a showing.
    void chooseShowing(int showing)
    {
        QTRY_VERIFY(!chooser->_arrayDate().isEmpty());
        STEP(tap(QStringLiteral("dateBtn%1").arg(chooser->_arrayDate().size() - 1)));
        QTRY_VERIFY(chooser->_arrayTime().size() > showing);
        STEP(tap(QStringLiteral("timeBtn%1").arg(showing)));
        QTRY_VERIFY(!chooser->price().isEmpty());
    }

    // The index of the highlighted one of the buttons prefix0, prefix1 ...; -1 none.
    int highlighted(const QString &prefix, int count)
    {
        int found = -1;
        for (int i = 0; i < count; ++i) {
            QPushButton *button = option(prefix + QString::number(i));
            if (button && button->styleSheet().contains("selectBtnGround.png"))
                found = i;
        }
        return found;
    }

    // What the sheet draws is what the chooser holds: the highlighted date is the chosen one and
    // has its showings listed (or says why not), the highlighted showing is the chosen one, and
    // the price shows only with it.
    void drawnAsHeld()
    {
        QTRY_VERIFY(!chooser->_baseProgRessHUD);
        const int date = highlighted("dateBtn", int(chooser->_arrayDate().size()));
        const int showing = highlighted("timeBtn", int(chooser->_arrayTime().size()));
        QCOMPARE(date < 0 ? QString() : chooser->_arrayDate().at(date), chooser->dateStr());
        QCOMPARE(showing < 0 ? QString() : chooser->_arrayTime().at(showing), chooser->timeStr());
        if (date >= 0 && chooser->_arrayTime().isEmpty()) {
            chooser->tabView->cellForRowAtIndexPath(IndexPath(2, 0));
            auto *row = qobject_cast<DetailTableViewCell *>(chooser->tabView->cellForRowAtIndexPath(IndexPath(2, 0)));
            QVERIFY(row && !row->textLabel->text().trimmed().isEmpty());
        }
        auto *movie = qobject_cast<MovieDetailTableViewCell *>(chooser->tabView->cellForRowAtIndexPath(IndexPath(0, 0)));
        QVERIFY(movie);
        QCOMPARE(!movie->moviePrice->isHidden(), !chooser->price().isEmpty());
        QVERIFY(chooser->price().isEmpty() || showing >= 0);
    }

    QList<QSharedPointer<CommandModel>> cartRows()
    {
        ShopCarStore store;
        store.open();
        return store.load(AppEnvironment::kDemoCartKey);
    }

    // The card form opened from the add row, its city chosen as the card-city picker chooses it.
    void openCardForm()
    {
        QTRY_VERIFY(!chooser->_arrayCard().isEmpty());
        QTRY_VERIFY(!chooser->_baseProgRessHUD);
        chooser->tabView->scrollToRowAtIndexPath(IndexPath(3, 1), TableView::ScrollPosition::Bottom, false);
        auto *add = chooser->tabView->cellForRowAtIndexPath(IndexPath(3, 1))->findChild<QPushButton *>("addCardBtn");
        QVERIFY(add);
        QTest::mouseClick(add, Qt::LeftButton);
        QVERIFY(chooser->isAddView);
        QCOMPARE(chooser->tabView->rectForRowAtIndexPath(IndexPath(3, 1)).height(), 300);
        QVERIFY(chooser->tabView->cellForRowAtIndexPath(IndexPath(3, 1))->isAncestorOf(chooser->addCardView));
    }

    void chooseCardCity(const QString &name, const QString &id)
    {
        defaults.setObject(name, QStringLiteral("OtherCity"));
        defaults.setObject(id, QStringLiteral("OtherCityId"));
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("newCardCity"));
    }

    // The form's 选择城市: the card-city picker over the host, 北京市 chosen there (or its back
    // button tapped), back to the host. With scrolled, the form's row is scrolled into view first;
    // without, the button is tapped where the table shows it now.
    void pickCardCity(bool choose = true, bool scrolled = true)
    {
        const QVariant provinces = env.ask(RequestMaker::sharedInstance().getCityActionListPro("wifi"));
        for (const CityListModel &province : CityListModel::listFrom(Values::value(provinces, "list")))
            app->arrayWithCity.append(QSharedPointer<CityListModel>::create(province));
        const QString before = chooser->cityTextField->text();
        if (scrolled)
            QTest::mouseClick(formButton("cityBtn"), Qt::LeftButton);
        else
            STEP(WidgetTest::tap(chooser->addCardView->findChild<QPushButton *>("cityBtn")));
        QPointer<CitysViewController> picker = qobject_cast<CitysViewController *>(nav->topViewController());
        QVERIFY(picker);
        int beijing = -1;
        for (int i = 0; i < app->arrayWithCity.size(); ++i)
            beijing = app->arrayWithCity.at(i)->name == QStringLiteral("北京市") ? i : beijing;
        if (choose)
            QTest::mouseClick(picker->cityListTableView->cellForRowAtIndexPath({1, beijing}), Qt::LeftButton, {}, QPoint(5, 5));
        else
            QTest::mouseClick(picker->backBtn, Qt::LeftButton);
        QTRY_COMPARE(nav->topViewController(), static_cast<ViewController *>(host.data()));
        QCOMPARE(chooser->cityTextField->text(), choose ? QStringLiteral("北京市") : before);
    }

    // A button of the card form, in the row that shows the form now, scrolled into view.
    QPushButton *formButton(const QString &name)
    {
        const IndexPath row(3, chooser->_arrayCard().isEmpty() ? 0 : 1);
        chooser->tabView->scrollToRowAtIndexPath(row, TableView::ScrollPosition::Bottom, false);
        chooser->tabView->cellForRowAtIndexPath(row);
        return chooser->addCardView->findChild<QPushButton *>(name);
    }

    void fillCardForm(const QString &number, const QString &remark)
    {
        chooser->cardnumTextField->setText(number);
        chooser->remarkTextField->setText(remark);
    }

    void confirmCard()
    {
        // After the HUD and the toasts, which take the touches while they show.
        QTRY_VERIFY(!chooser->_baseProgRessHUD);
        QTRY_VERIFY(WidgetTest::toastTexts(chooser).isEmpty());
        QTest::mouseClick(formButton("addConfirmBtn"), Qt::LeftButton);
    }

    static QStringList numbersOf(const QList<SmartCardModel> &cards)
    {
        QStringList numbers;
        for (const SmartCardModel &card : cards)
            numbers << card.smartCardID;
        return numbers;
    }

private slots:
    void initTestCase() { QVERIFY(env.start()); }

    void init()
    {
        env.reset();
        env.restoreDemoCards();
    }

    void cleanup()
    {
        window.reset();
        ScreenRegistry::shared().paymentScreen = nullptr;
        AppConfig::instance().setValue(QStringLiteral("screen"), QStringLiteral("320x568"));
    }

    void twoShowingsIntoTheCart()
    {
        STEP(logIn());
        setCurrentCity("1");
        STEP(open("1", WatchSelectViewController::kAddTitle));
        QTRY_VERIFY(!chooser->_arrayDate().isEmpty());
        QCOMPARE(lastInfo("CastDetailAction_getCastDate")["cityId"].toString(), QStringLiteral("1"));
        QCOMPARE(chooser->selectCardId(), QStringLiteral("1"));
        QCOMPARE(app->currCardName, QStringLiteral("客厅"));
        // Option buttons two to a line.
        const int dates = int(chooser->_arrayDate().size());
        QCOMPARE(chooser->tabView->rectForRowAtIndexPath(IndexPath(1, 0)).height(), (dates + 1) / 2 * 45);
        QCOMPARE(option("dateBtn1")->geometry(), QRect(120, 5, 90, 35));
        QCOMPARE(option("cardBtn1")->text(), QStringLiteral("卧室(广州市)"));

        STEP(tap("cardBtn0"));
        QTRY_COMPARE(count("CastDetailAction_getCastDate"), 2);
        STEP(chooseShowing(0));
        const QString firstPrice = chooser->price();
        const QString firstShowing = chooser->timeStr();
        QCOMPARE(option("timeBtn0")->styleSheet().contains("selectBtnGround.png"), true);
        WidgetTest::saveScreenshot(window.get(), "chooser");

        int closed = 0;
        QObject counter;
        NotificationCenter::defaultCenter().addObserver(&counter, "changeNumShopCar", [&](const Notification &) { ++closed; });
        STEP(confirm());
        // Said on the host, which stays when the sheet slides away.
        QCOMPARE(hudText(host), QStringLiteral("成功添加到购物车"));
        QVERIFY(!chooser->_baseProgRessHUD);
        QCOMPARE(ShopCar::shared().arrayShopCar().size(), 1);
        QTRY_COMPARE(chooser->x(), 320);
        QCOMPARE(closed, 1);

        // The sheet keeps its choices: a second showing of the same date.
        chooser->slideIn();
        STEP(tap("timeBtn1"));
        QTRY_VERIFY(!chooser->price().isEmpty());
        const QString secondPrice = chooser->price();
        STEP(confirm());
        QCOMPARE(hudText(host), QStringLiteral("成功添加到购物车"));
        QTRY_COMPARE(chooser->x(), 320);
        QCOMPARE(closed, 2);

        const auto rows = cartRows();
        QCOMPARE(rows.size(), 2);
        const CommandModel &first = *rows.first();
        QCOMPARE(first.userName, AppEnvironment::kDemoCartKey);
        QCOMPARE(first.command9, QStringLiteral("星河奇遇"));
        QCOMPARE(first.command1, QStringLiteral("1"));
        QCOMPARE(first.command3, firstShowing);
        QCOMPARE(first.command4, QStringLiteral("1"));
        QCOMPARE(first.command5, firstPrice);
        QCOMPARE(*first.storedCityId, QStringLiteral("1"));
        QVERIFY(!first.command8.isEmpty());
        QVERIFY(!first.command10.isEmpty());
        QCOMPARE(first.hotImgTag, QStringLiteral("1"));
        QCOMPARE(first.imageUrlText(), chooser->imageUrl.toString());

        // The same showing for the same card again is refused.
        chooser->slideIn();
        STEP(confirm());
        QCOMPARE(WidgetTest::toastTexts(chooser), QStringList{QStringLiteral("您的购物车已有当前场次!")});
        QCOMPARE(cartRows().size(), 2);
        QCOMPARE(chooser->x(), 0);

        // The cart tab lists both with their total.
        auto *cart = new ShopCarController;
        auto *cartNav = new NavigationController(cart, window.get());
        cartNav->setGeometry(0, 0, 320, 519);
        cartNav->show();
        cartNav->raise();
        QCOMPARE(cart->_tableView->numberOfRowsInSection(0), 2);
        QTest::mouseClick(cart->btnClickAll, Qt::LeftButton);
        const qint64 cents = ShopCarSelection::priceCents(firstPrice) + ShopCarSelection::priceCents(secondPrice);
        QCOMPARE(cart->_labelAllPrice->text(), QStringLiteral(" 合计：￥") + Money::yuan(cents));
    }

    void optionTextsFitAWiderFont()
    {
        // A phone's system font may run wider than this machine's.
        const QFont before = QApplication::font();
        const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
        QFont wide = before;
        wide.setStretch(130);
        QApplication::setFont(wide);

        STEP(logIn());
        setCurrentCity("1");
        STEP(open("1", WatchSelectViewController::kAddTitle));
        QTRY_VERIFY(!chooser->_arrayDate().isEmpty());
        option("dateBtn0");
        const auto buttons = chooser->tabView->findChildren<QPushButton *>(QRegularExpression("^(date|card)Btn"));
        QCOMPARE(buttons.size(), chooser->_arrayDate().size() + 2);
        for (QPushButton *button : buttons)
            QVERIFY2(textFits(button), qPrintable(button->text()));
        WidgetTest::saveScreenshot(window.get(), "chooser-wide-font");
    }

    // A card's button keeps the title "remark(city)"; where that is wider than the button, what it
    // paints loses the end of the remark, never the city.
    void cardButtonsElideTheRemark()
    {
        const QStringList remarks{QStringLiteral("客厅"), QStringLiteral("livingroom1234"), QStringLiteral("一二三四五六七八九十一二"),
                                  QStringLiteral("A&B 卧室")};
        const QStringList cities{QStringLiteral("北京市"), QStringLiteral("北京市"), QStringLiteral("乌鲁木齐市"), QStringLiteral("广州市")};
        QVariantList cards;
        for (int i = 0; i < remarks.size(); ++i)
            cards.append(QVariantMap{{"id", i + 1}, {"cityId", 1}, {"cityName", cities[i]}, {"discribe", remarks[i]}});
        app->isUserLogin = true;
        app->userModel = {{"user", QVariantMap{{"userId", 1}, {"userName", AppEnvironment::kDemoUser}}}, {"cards", cards}};
        setCurrentCity("1");
        STEP(open("1", WatchSelectViewController::kAddTitle));
        QTRY_VERIFY(!chooser->_baseProgRessHUD);
        chooser->tabView->scrollToRowAtIndexPath(IndexPath(3, 0), TableView::ScrollPosition::Bottom, false);
        for (int i = 0; i < remarks.size(); ++i) {
            QPushButton *button = option(QStringLiteral("cardBtn%1").arg(i));
            QVERIFY(button);
            const QString city = QStringLiteral("(") + cities[i] + QStringLiteral(")");
            QCOMPARE(button->text(), remarks[i] + city);
            const QString shown = shownText(button);
            QVERIFY2(shown.endsWith(city), qPrintable(shown));
            QVERIFY2(textFits(button), qPrintable(shown));
            if (shown != button->text())
                QVERIFY2(remarks[i].startsWith(shown.chopped(city.size() + 1)), qPrintable(shown));
        }
        QCOMPARE(shownText(option("cardBtn0")), QStringLiteral("客厅(北京市)"));
        QVERIFY(shownText(option("cardBtn1")).contains(QChar(0x2026)));
        WidgetTest::saveScreenshot(window.get(), "chooser-card-buttons");
    }

    void orderNowHandsOneItem_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::newRow("payment screen registered") << true;
        QTest::newRow("no payment screen") << false;
    }

    void orderNowHandsOneItem()
    {
        QFETCH(bool, registered);
        QList<PaymentOpening> openings;
        if (registered) {
            ScreenRegistry::shared().paymentScreen = [&openings](const PaymentOpening &opening) -> ViewController * {
                openings.append(opening);
                auto *screen = new CommandController;
                screen->setObjectName(QStringLiteral("paymentRecorder"));
                return screen;
            };
        }
        STEP(logIn());
        setCurrentCity("1");
        STEP(open("1", WatchSelectViewController::kOrderTitle));
        STEP(chooseShowing(0));
        STEP(confirm());
        QTRY_COMPARE(chooser->x(), 320);

        QVERIFY(cartRows().isEmpty());
        if (!registered) {
            QCOMPARE(nav->viewControllers().size(), 1);
            return;
        }
        QCOMPARE(openings.size(), 1);
        const PaymentOpening &opening = openings.first();
        QVERIFY(!opening.isShopCar);
        QCOMPARE(opening.amountDue, Money::read(chooser->price()));
        QCOMPARE(opening.amountDue, chooser->choice().priceCents());
        QCOMPARE(opening.items, QList<QSharedPointer<CommandModel>>{opening.model});
        QVERIFY(opening.model);
        const CommandModel &item = *opening.model;
        QCOMPARE(item.command1, QStringLiteral("1"));
        QCOMPARE(item.command2, chooser->dateStr());
        QCOMPARE(item.command3, chooser->timeStr());
        QCOMPARE(item.command4, QStringLiteral("1"));
        QCOMPARE(item.command5, chooser->price());
        QCOMPARE(item.command8, chooser->strChannel());
        QCOMPARE(item.command10, chooser->strCastdetailId());
        QCOMPARE(item.command11, QStringLiteral("1"));
        QCOMPARE(item.imageUrl, chooser->imageUrl);
        QCOMPARE(nav->topViewController()->objectName(), QStringLiteral("paymentRecorder"));

        // Back on the host, the chooser appears again: cards and dates anew.
        const int asked = count("CastDetailAction_getCastDate");
        nav->popViewController(false);
        QTRY_COMPARE(count("CastDetailAction_getCastDate"), asked + 1);
    }

    void cardCityChangesTheDates()
    {
        // Movie 2 shows in 广州市 but not in 上海市 (2).
        STEP(logIn());
        setCurrentCity("2");
        STEP(open("2", WatchSelectViewController::kAddTitle));
        QTRY_COMPARE(count("CastDetailAction_getCastDate"), 1);
        QTRY_VERIFY(!chooser->_baseProgRessHUD);
        QVERIFY(chooser->_arrayDate().isEmpty());
        chooser->tabView->cellForRowAtIndexPath(IndexPath(1, 0));
        auto *row = chooser->tabView->findChild<DetailTableViewCell *>();
        QVERIFY(row);
        QCOMPARE(row->textLabel->text(), QStringLiteral("     暂时没有观看日期"));

        STEP(tap("cardBtn1"));
        QCOMPARE(chooser->cityId(), QStringLiteral("101"));
        QTRY_VERIFY(!chooser->_arrayDate().isEmpty());
        QCOMPARE(lastInfo("CastDetailAction_getCastDate")["cityId"].toString(), QStringLiteral("101"));
        QCOMPARE(app->currCardName, QStringLiteral("卧室"));
        STEP(chooseShowing(0));
        QCOMPARE(lastInfo("CastDetailAction_getChannelAndCastTime")["cityId"].toString(), QStringLiteral("101"));

        // A touch on the sheet above its table closes it.
        QTRY_VERIFY(!chooser->_baseProgRessHUD);
        QTest::mouseClick(chooser, Qt::LeftButton, {}, QPoint(160, 30));
        QCOMPARE(chooser->x(), 320);
    }

    void lateAnswerDropped_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("another date") << "date";
        QTest::newRow("another showing") << "showing";
        QTest::newRow("another card") << "card";
    }

    void lateAnswerDropped()
    {
        QFETCH(QString, change);
        STEP(logIn());
        setCurrentCity("1");
        STEP(open("1", WatchSelectViewController::kAddTitle));
        QTRY_VERIFY(chooser->_arrayDate().size() >= 2);
        STEP(tap(QStringLiteral("dateBtn%1").arg(chooser->_arrayDate().size() - 1)));
        QTRY_VERIFY(chooser->_arrayTime().size() >= 2);

        // The price of the first showing comes after its HUD has gone (2 s) and the user went on.
        QVERIFY(env.server.injectFault("CastDetailAction_getChannelAndCastTime", "delay", 2800, 1));
        STEP(tap("timeBtn0"));
        QString kept;
        if (change == "date") {
            STEP(tap(QStringLiteral("dateBtn%1").arg(chooser->_arrayDate().size() - 2)));
        } else if (change == "showing") {
            STEP(tap("timeBtn1"));
            QTRY_VERIFY(!chooser->price().isEmpty());
            kept = chooser->strCastdetailId();
        } else {
            STEP(tap("cardBtn1"));
        }
        const int asked = change == "showing" ? 2 : 1;
        QTRY_COMPARE(count("CastDetailAction_getChannelAndCastTime"), asked);
        QTRY_COMPARE_WITH_TIMEOUT(env.endedExchanges("CastDetailAction_getChannelAndCastTime"), asked, 15000);
        if (change == "showing") {
            QCOMPARE(chooser->strCastdetailId(), kept);
        } else {
            QVERIFY(chooser->price().isEmpty());
            QVERIFY(chooser->strCastdetailId().isEmpty());
        }
    }

    // Appearing again (a screen such as the card-city picker pushed over the host and gone, the
    // detail opened again from another tab) keeps the chosen card, with its city when the user
    // chose it, else the current city, and a date and showing that are still listed, whose
    // showings and price are asked again; anything else goes. What the sheet draws is what it
    // holds, and a row stores what was drawn.
    void appearingAgainKeepsRowsConsistent_data()
    {
        QTest::addColumn<QString>("tapped");   // the card button tapped before, "" none
        QTest::addColumn<bool>("withCity");    // a current city is stored when it appears again
        QTest::addColumn<QString>("card");     // the card then chosen, and its city
        QTest::addColumn<QString>("city");
        QTest::addColumn<bool>("viaPicker");   // away through the card form's city picker
        QTest::newRow("the first card, as offered") << "" << true << "1" << "1" << false;
        QTest::newRow("the first card, tapped") << "cardBtn0" << true << "1" << "1" << false;
        QTest::newRow("the second card, tapped: kept with its city") << "cardBtn1" << true << "2" << "101" << false;
        QTest::newRow("the second card, through the city picker") << "cardBtn1" << true << "2" << "101" << true;
        QTest::newRow("no current city, no card tapped") << "" << false << "1" << "" << false;
        QTest::newRow("no current city, the card's city") << "cardBtn1" << false << "2" << "101" << false;
    }

    void appearingAgainKeepsRowsConsistent()
    {
        QFETCH(QString, tapped);
        QFETCH(bool, withCity);
        QFETCH(QString, card);
        QFETCH(QString, city);
        QFETCH(bool, viaPicker);
        STEP(logIn());
        setCurrentCity("1");
        STEP(open("1", WatchSelectViewController::kAddTitle));
        QTRY_COMPARE(count("CastDetailAction_getCastDate"), 1);
        if (!tapped.isEmpty()) {
            STEP(tap(tapped));
            QTRY_COMPARE(count("CastDetailAction_getCastDate"), 2);
        }
        STEP(chooseShowing(0));
        const QString chosenDate = chooser->dateStr();
        const QString chosenShowing = chooser->timeStr();
        if (!withCity)
            defaults.removeObjectForKey(QStringLiteral("currentCityId"));

        // A screen over the host and back: the chooser appears again.
        QTRY_VERIFY(!chooser->_baseProgRessHUD);
        const int pricesAsked = count("CastDetailAction_getChannelAndCastTime");
        if (viaPicker) {
            STEP(openCardForm());
            STEP(pickCardCity());
        } else {
            nav->pushViewController(new ViewController, false);
            nav->popViewController(false);
        }
        QTRY_VERIFY(!chooser->choice().awaitsAny());
        STEP(drawnAsHeld());
        QCOMPARE(chooser->selectCardId(), card);
        QCOMPARE(app->currCardName, chooser->_arrayCard().at(chooser->cardTag()).discribe);
        if (city.isEmpty()) {
            QVERIFY(chooser->dateStr().isEmpty());
            QVERIFY(chooser->timeStr().isEmpty());
        } else {
            // Movie 1 shows at the same times in both cities: the choice stands, priced anew.
            QCOMPARE(chooser->dateStr(), chosenDate);
            QCOMPARE(chooser->timeStr(), chosenShowing);
            QCOMPARE(count("CastDetailAction_getChannelAndCastTime"), pricesAsked + 1);
            QCOMPARE(lastInfo("CastDetailAction_getChannelAndCastTime")["cityId"].toString(), city);
            QVERIFY(!chooser->price().isEmpty());
        }
        chooser->slideIn();
        STEP(confirm());
        const auto rows = cartRows();
        if (city.isEmpty()) {
            QCOMPARE(hudText(chooser), QStringLiteral("请选择日期..."));
            QVERIFY(rows.isEmpty());
            return;
        }
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first()->command4, card);
        QCOMPARE(rows.first()->cityIdText(), city);
        QCOMPARE(rows.first()->command3, chosenShowing);
        QCOMPARE(rows.first()->command5, chooser->price());
    }

    // A login answer with more cards than the service binds: the chooser offers the first five.
    void cardsPastTheServicesLimit()
    {
        QVariantList cards;
        for (int i = 1; i <= 2000; ++i)
            cards.append(QVariantMap{{"id", i}, {"cityId", 1}, {"cityName", "北京市"}, {"discribe", QString("卡%1").arg(i)}});
        app->isUserLogin = true;
        app->userModel = {{"user", QVariantMap{{"userId", 1}, {"userName", AppEnvironment::kDemoUser}}}, {"cards", cards}};
        setCurrentCity("1");
        STEP(open("1", WatchSelectViewController::kAddTitle));
        QTRY_VERIFY(!chooser->_baseProgRessHUD);   // the dates have come
        QCOMPARE(chooser->_arrayCard().size(), SmartCardModel::kMaxCards);
        QVERIFY(option("cardBtn4"));
        QVERIFY(!option("cardBtn5"));
    }

    void noCurrentCityStored()
    {
        STEP(logIn());
        STEP(open("1", WatchSelectViewController::kAddTitle));
        QCOMPARE(WidgetTest::toastTexts(chooser), QStringList{QStringLiteral("请选择您的城市")});
        QCOMPARE(chooser->selectCardId(), QStringLiteral("1"));
        QVERIFY(env.settle());
        QCOMPARE(count("CastDetailAction_getCastDate"), 0);
        STEP(confirm());
        QCOMPARE(hudText(chooser), QStringLiteral("请选择日期..."));

        // The card's city gives the dates.
        STEP(tap("cardBtn0"));
        QTRY_VERIFY(!chooser->_arrayDate().isEmpty());
        QCOMPARE(lastInfo("CastDetailAction_getCastDate")["cityId"].toString(), QStringLiteral("1"));
    }

    // The checks run in their order on what the choice holds (the choice's own table has every
    // order); the screen says the first that fails.
    void confirmChecksInOrder_data()
    {
        QTest::addColumn<int>("steps");   // 0 nothing chosen, 1 a date, 2 a showing whose price has not come
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << 0 << "请选择日期...";
        QTest::newRow("date") << 1 << "请选择场次...";
        QTest::newRow("no price yet") << 2 << "暂未获取到价格...";
    }

    void confirmChecksInOrder()
    {
        QFETCH(int, steps);
        QFETCH(QString, text);
        STEP(logIn());
        setCurrentCity("1");
        STEP(open("1", WatchSelectViewController::kAddTitle));
        QTRY_VERIFY(!chooser->_arrayDate().isEmpty());
        if (steps >= 1) {
            STEP(tap(QStringLiteral("dateBtn%1").arg(chooser->_arrayDate().size() - 1)));
            QTRY_VERIFY(!chooser->_arrayTime().isEmpty());
        }
        if (steps >= 2) {
            // The price comes after its two-second HUD has gone.
            QVERIFY(env.server.injectFault("CastDetailAction_getChannelAndCastTime", "delay", 3000, 1));
            STEP(tap("timeBtn0"));
            QVERIFY(chooser->choice().awaits(ShowingChoice::Ask::Price));
        }
        STEP(confirm());
        QCOMPARE(hudText(chooser), text);
        QVERIFY(cartRows().isEmpty());
    }

    // A failed dates, showings or price request is said; a list that could not be had says the
    // network text, not that there are none.
    void answerFaults_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("kind");
        for (const QString action : {"CastDetailAction_getCastDate", "CastDetailAction_getCastNums", "CastDetailAction_getChannelAndCastTime"}) {
            for (const QString kind : {"http500", "nonjson", "drop"})
                QTest::newRow(qPrintable(action.section('_', 1) + " " + kind)) << action << kind;
        }
    }

    void answerFaults()
    {
        QFETCH(QString, action);
        QFETCH(QString, kind);
        STEP(logIn());
        setCurrentCity("1");
        const bool dates = action == "CastDetailAction_getCastDate";
        const bool showings = action == "CastDetailAction_getCastNums";
        if (dates)
            QVERIFY(env.server.injectFault(action, kind));
        STEP(open("1", WatchSelectViewController::kAddTitle));
        if (!dates) {
            QTRY_VERIFY(!chooser->_arrayDate().isEmpty());
            if (showings)
                QVERIFY(env.server.injectFault(action, kind));
            STEP(tap(QStringLiteral("dateBtn%1").arg(chooser->_arrayDate().size() - 1)));
        }
        if (!dates && !showings) {
            QTRY_VERIFY(!chooser->_arrayTime().isEmpty());
            QVERIFY(env.server.injectFault(action, kind));
            STEP(tap("timeBtn0"));
        }
        // The failure is said, and the HUD goes with it.
        QTRY_VERIFY(!WidgetTest::toastTexts(chooser).isEmpty());
        QTRY_VERIFY(!chooser->_baseProgRessHUD);
        QVERIFY(chooser->price().isEmpty());
        const QString trouble = QStringLiteral("     网络不给力，请稍候重试");
        const auto rowText = [this](int section) {
            auto *row = qobject_cast<DetailTableViewCell *>(chooser->tabView->cellForRowAtIndexPath(IndexPath(section, 0)));
            return row ? row->textLabel->text() : QStringLiteral("(no row)");
        };
        if (dates) {
            QVERIFY(chooser->_arrayDate().isEmpty());
            QCOMPARE(rowText(1), trouble);
        }
        if (showings) {
            QVERIFY(!chooser->dateStr().isEmpty());
            QVERIFY(chooser->_arrayTime().isEmpty());
            QCOMPARE(rowText(2), trouble);
        }
        STEP(drawnAsHeld());
        STEP(confirm());
        QVERIFY(cartRows().isEmpty());
    }

    void failedInsertSaysSo()
    {
        // A cart file whose table Movie has other columns: the insert cannot be written.
        {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(ShopCarStore::databasePath().toUtf8().constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "CREATE TABLE Movie(x text)", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        STEP(logIn());
        setCurrentCity("1");
        STEP(open("1", WatchSelectViewController::kAddTitle));
        STEP(chooseShowing(0));
        int closed = 0;
        QObject counter;
        NotificationCenter::defaultCenter().addObserver(&counter, "changeNumShopCar", [&](const Notification &) { ++closed; });
        STEP(confirm());
        QCOMPARE(hudText(chooser), QStringLiteral("添加到购物车失败，请稍后重试"));
        // Past the moment a sheet that added slides away.
        QVERIFY(Waits::pastTimer(WatchSelectViewController::kCloseAfterAddMs));
        QVERIFY(Waits::animationsEnded(chooser));
        QCOMPARE(chooser->x(), 0);
        QCOMPARE(closed, 0);
        QVERIFY(ShopCar::shared().arrayShopCar().isEmpty());
    }

    void inlineFormBindsACard()
    {
        STEP(logIn());
        setCurrentCity("1");
        STEP(open("1", WatchSelectViewController::kAddTitle));
        STEP(openCardForm());

        // The city comes from the card-city picker, pushed on the host's navigation.
        STEP(pickCardCity());
        QVERIFY(chooser->isAddView);

        fillCardForm("8757003099990001", "书房");
        QTRY_VERIFY(!chooser->_baseProgRessHUD);
        WidgetTest::saveScreenshot(window.get(), "chooser-card-form");
        const int datesAsked = count("CastDetailAction_getCastDate");
        STEP(confirmCard());
        QCOMPARE(hudText(chooser), QStringLiteral("正在添加..."));
        QTRY_COMPARE(count("SmartCardAction_addSmartCard"), 1);
        const QJsonObject info = lastInfo("SmartCardAction_addSmartCard");
        QCOMPARE(info["smartCardID"].toString(), QStringLiteral("8757003099990001"));
        QCOMPARE(info["cityId"].toString(), QStringLiteral("1"));
        QCOMPARE(info["describe"].toString(), QStringLiteral("书房"));
        QCOMPARE(info["userId"].toString(), AccountModel::userId(app->userModel));

        // The server's "添加成功" stays over the screen while the login and the dates follow.
        QTRY_VERIFY(nav->findChild<ProgressHUD *>("closingMessage"));
        QPointer<ProgressHUD> added = nav->findChild<ProgressHUD *>("closingMessage");
        QCOMPARE(added->labelText(), QStringLiteral("添加成功"));
        QTRY_COMPARE(count("CastDetailAction_getCastDate"), datesAsked + 1);
        QVERIFY(added && added->isShowing());

        // The login brings the new card: the form closes empty, the chooser appears again.
        QTRY_COMPARE(chooser->_arrayCard().size(), 3);
        QVERIFY(!chooser->isAddView);
        QVERIFY(chooser->cardnumTextField->text().isEmpty());
        QVERIFY(chooser->cityTextField->text().isEmpty());
        QVERIFY(chooser->remarkTextField->text().isEmpty());
        QCOMPARE(chooser->tabView->rectForRowAtIndexPath(IndexPath(3, 1)).height(), 43);
        QCOMPARE(chooser->selectCardId(), QStringLiteral("1"));
        QTRY_COMPARE(count("CastDetailAction_getCastDate"), datesAsked + 1);
        QCOMPARE(option("cardBtn2")->text(), QStringLiteral("书房(北京市)"));
        WidgetTest::saveScreenshot(window.get(), "chooser-card-added");
    }

    void inlineFormChecks_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("city");      // "OtherCity"; empty: none chosen
        QTest::addColumn<QString>("cityId");    // "OtherCityId"; empty: none stored
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("text");
        const QString n16 = "8757003099990001";
        QTest::newRow("empty form") << "" << "" << "" << "" << true << "请输入16位机顶盒卡号";
        QTest::newRow("remark of 13") << n16 << "一二三四五六七八九十一二三" << "北京市" << "1" << true << "请限制在12个字以内";
        QTest::newRow("15 characters") << "875700309999000" << "客厅" << "北京市" << "1" << true << "请输入16位机顶盒卡号";
        QTest::newRow("17 characters") << "87570030999900011" << "客厅" << "北京市" << "1" << true << "请输入16位机顶盒卡号";
        QTest::newRow("no city") << n16 << "客厅" << "" << "" << true << "请选择机顶卡所属城市";
        QTest::newRow("no remark") << n16 << "" << "北京市" << "1" << true << "请输入机顶卡号备注";
        QTest::newRow("city name without id") << n16 << "客厅" << "北京市" << "" << true << "请选择机顶卡所属城市";
        QTest::newRow("logged out") << n16 << "客厅" << "北京市" << "1" << false << "请先登录";
    }

    void inlineFormChecks()
    {
        QFETCH(QString, number);
        QFETCH(QString, remark);
        QFETCH(QString, city);
        QFETCH(QString, cityId);
        QFETCH(bool, loggedIn);
        QFETCH(QString, text);
        STEP(logIn());
        setCurrentCity("1");
        STEP(open("1", WatchSelectViewController::kAddTitle));
        STEP(openCardForm());
        if (!city.isEmpty())
            chooseCardCity(city, cityId);
        if (cityId.isEmpty())
            defaults.removeObjectForKey(QStringLiteral("OtherCityId"));
        app->isUserLogin = loggedIn;
        fillCardForm(number, remark);
        STEP(confirmCard());
        QCOMPARE(hudText(chooser), text);
        QVERIFY(env.settle());
        QCOMPARE(count("SmartCardAction_addSmartCard"), 0);
        QVERIFY(chooser->isAddView);
        QCOMPARE(chooser->cardnumTextField->text(), number);
    }

    void fiveCardsAreTheMost()
    {
        STEP(env.bindDemoCards(2));
        env.server.clearRequests();
        STEP(logIn());
        setCurrentCity("1");
        STEP(open("1", WatchSelectViewController::kAddTitle));
        // A form opened with four cards refuses once the account holds five.
        STEP(openCardForm());
        chooseCardCity("北京市", "1");
        fillCardForm("8757003099990001", "书房");
        QVariantMap record = app->userModel;
        QVariantList cards = record.value("cards").toList();
        cards.append(cards.first());
        record["cards"] = cards;
        app->userModel = record;
        STEP(confirmCard());
        QCOMPARE(hudText(chooser), QStringLiteral("您最多可以绑定五个机顶盒卡号"));
        QVERIFY(env.settle());
        QCOMPARE(count("SmartCardAction_addSmartCard"), 0);

        // With five listed (the chooser appears again over the record), the add row opens no form.
        chooser->isAddView = false;
        QTRY_VERIFY(!chooser->_baseProgRessHUD);
        nav->pushViewController(new ViewController, false);
        nav->popViewController(false);
        QCOMPARE(chooser->_arrayCard().size(), 5);
        QTRY_VERIFY(!chooser->_baseProgRessHUD);
        chooser->tabView->scrollToRowAtIndexPath(IndexPath(3, 1), TableView::ScrollPosition::Bottom, false);
        chooser->tabView->cellForRowAtIndexPath(IndexPath(3, 1));
        QTRY_VERIFY(!chooser->_baseProgRessHUD);
        QTest::mouseClick(chooser->tabView->findChild<QPushButton *>("addCardBtn"), Qt::LeftButton);
        QVERIFY(!chooser->isAddView);
        QCOMPARE(hudText(chooser), QStringLiteral("您最多能绑定五个机顶盒卡号。"));
    }

    void scannedNumber_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QString>("number");   // what lands in the number field
        QTest::addColumn<QString>("text");     // what the user is told; empty: the card is added
        QTest::addColumn<bool>("sent");
        // Marks travel as the value they are and the server's refusal is shown.
        const QString marks = QStringLiteral("87\"5}{&info={x}'");
        QTest::newRow("QR with marks") << CodePictures::qr(marks) << marks << "请输入16位机顶盒卡号" << true;
        QTest::newRow("EAN-13") << CodePictures::ean13("690123456789") << "6901234567892" << "请输入16位机顶盒卡号" << false;
        QTest::newRow("QR card number") << CodePictures::qr("8757003099990002") << "8757003099990002" << "" << true;
        QTest::newRow("QR card number with a line end") << CodePictures::qr("8757003099990002\n") << "8757003099990002" << "" << true;
    }

    void scannedNumber()
    {
        QFETCH(QImage, picture);
        QFETCH(QString, number);
        QFETCH(QString, text);
        QFETCH(bool, sent);
        STEP(logIn());
        setCurrentCity("1");
        STEP(open("1", WatchSelectViewController::kAddTitle));
        STEP(openCardForm());
        chooseCardCity("北京市", "1");
        fillCardForm("typed", "卧室二");

        // Cancelling the reader keeps what was typed.
        QTest::mouseClick(formButton("scanBtn"), Qt::LeftButton);
        QVERIFY(chooser->_reader);
        QCOMPARE(host->presentedViewController(), static_cast<ViewController *>(chooser->_reader.data()));
        QVERIFY(!chooser->_reader->findChild<QWidget *>("readerControls")->isVisible());
        QCOMPARE(chooser->_clickDism->geometry(), QRect(0, 528, 320, 40));
        QTest::mouseClick(chooser->_clickDism, Qt::LeftButton);
        QVERIFY(!host->presentedViewController());
        QCOMPARE(chooser->cardnumTextField->text(), QStringLiteral("typed"));

        CodeReader::scriptNextPicture(picture);
        QTest::mouseClick(formButton("scanBtn"), Qt::LeftButton);
        QTRY_COMPARE(chooser->cardnumTextField->text(), number);
        QVERIFY(!host->presentedViewController());
        STEP(confirmCard());
        if (text.isEmpty())
            QTRY_COMPARE(chooser->_arrayCard().size(), 3);
        else
            QTRY_COMPARE(hudText(chooser), text);
        QTRY_COMPARE(count("SmartCardAction_addSmartCard"), sent ? 1 : 0);
        if (sent)
            QCOMPARE(lastInfo("SmartCardAction_addSmartCard")["smartCardID"].toString(), number);
    }

    void showingKeepsItsCardAfterAnAdd()
    {
        STEP(logIn());
        setCurrentCity("1");
        STEP(open("1", WatchSelectViewController::kAddTitle));
        // A showing in 广州市, chosen for the second card.
        STEP(tap("cardBtn1"));
        STEP(chooseShowing(0));
        const QString chosenShowing = chooser->timeStr();
        STEP(openCardForm());
        chooseCardCity("北京市", "1");
        fillCardForm("8757003099990003", "书房");
        STEP(confirmCard());
        QTRY_COMPARE(chooser->_arrayCard().size(), 3);
        QTRY_VERIFY(!chooser->choice().awaitsAny());

        // The second card stays chosen, and the showing is priced again in its city.
        QCOMPARE(chooser->selectCardId(), QStringLiteral("2"));
        QCOMPARE(chooser->cityId(), QStringLiteral("101"));
        QCOMPARE(lastInfo("CastDetailAction_getChannelAndCastTime")["cityId"].toString(), QStringLiteral("101"));
        STEP(drawnAsHeld());
        STEP(confirm());
        QTRY_COMPARE(cartRows().size(), 1);
        const CommandModel &row = *cartRows().first();
        QCOMPARE(row.command4, QStringLiteral("2"));
        QCOMPARE(*row.storedCityId, QStringLiteral("101"));
        QCOMPARE(row.command3, chosenShowing);
        QCOMPARE(row.command5, chooser->price());
    }

    void addAndLoginFaults_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("kind");
        for (const QString action : {"SmartCardAction_addSmartCard", "UserAction_login"}) {
            for (const QString kind : {"http500", "nonjson", "drop", "timeout"})
                QTest::newRow(qPrintable(action.section('_', 1) + " " + kind)) << action << kind;
        }
    }

    void addAndLoginFaults()
    {
        QFETCH(QString, action);
        QFETCH(QString, kind);
        STEP(logIn());
        setCurrentCity("1");
        STEP(open("1", WatchSelectViewController::kAddTitle));
        STEP(openCardForm());
        chooseCardCity("北京市", "1");
        fillCardForm("8757003099990004", "书房");
        const int timeOut = NetworkHelper::timeOutMs;
        auto restore = qScopeGuard([timeOut] { NetworkHelper::timeOutMs = timeOut; });
        if (kind == "timeout") {
            NetworkHelper::timeOutMs = 1000;
            QVERIFY(env.server.injectFault(action, "delay", 2500, -1));
        } else {
            QVERIFY(env.server.injectFault(action, kind, 0, -1));
        }
        STEP(confirmCard());
        QTRY_COMPARE(count("SmartCardAction_addSmartCard"), 1);
        // The HUD goes, the user is told, and the form can be sent again.
        QTRY_VERIFY(!chooser->_baseProgRessHUD || chooser->_baseProgRessHUD->labelText() != QStringLiteral("正在添加..."));
        QTRY_VERIFY(!WidgetTest::lastToast(chooser).isEmpty() || !hudText(chooser).isEmpty());
        if (action == "UserAction_login")
            QTRY_VERIFY(count("UserAction_login") >= 1);
        // The faults hold until what the failure started (the login that follows it) has ended.
        QVERIFY(env.settle());
        env.server.clearFaults();
        QTRY_VERIFY(!chooser->_baseProgRessHUD);

        // The cards shown are the server's: the new one only where the server bound it.
        const QStringList onServer = env.demoCardNumbers();
        if (chooser->isAddView)
            QVERIFY(!numbersOf(chooser->_arrayCard()).contains("8757003099990004"));
        else
            QVERIFY(onServer.contains("8757003099990004"));
        for (const QString &shown : numbersOf(chooser->_arrayCard()))
            QVERIFY(onServer.contains(shown));
        if (chooser->isAddView && app->isUserLogin) {
            QCOMPARE(chooser->cardnumTextField->text(), QStringLiteral("8757003099990004"));
            const int sentBefore = count("SmartCardAction_addSmartCard");
            STEP(confirmCard());
            QTRY_COMPARE(count("SmartCardAction_addSmartCard"), sentBefore + 1);
        }
    }

    void secondTapSendsNothing()
    {
        STEP(logIn());
        setCurrentCity("1");
        STEP(open("1", WatchSelectViewController::kAddTitle));
        STEP(openCardForm());
        chooseCardCity("北京市", "1");
        fillCardForm("8757003099990005", "书房");
        QVERIFY(env.server.injectFault("SmartCardAction_addSmartCard", "delay", 800, 1));
        STEP(confirmCard());
        QTRY_COMPARE(count("SmartCardAction_addSmartCard"), 1);
        // The HUD, which takes touches, is gone before the answer came (another answer hid it).
        chooser->hideProgressHUD();
        STEP(confirmCard());
        QTRY_COMPARE(chooser->_arrayCard().size(), 3);
        QCOMPARE(count("SmartCardAction_addSmartCard"), 1);
    }

    void loginAfterTheChooserWentStillCounts()
    {
        STEP(logIn());
        setCurrentCity("1");
        STEP(open("1", WatchSelectViewController::kAddTitle));
        STEP(openCardForm());
        chooseCardCity("北京市", "1");
        fillCardForm("8757003099990006", "书房");
        QVERIFY(env.server.injectFault("UserAction_login", "delay", 1000, 1));
        const int logins = count("UserAction_login");
        STEP(confirmCard());
        QTRY_COMPARE(count("UserAction_login"), logins + 1);
        window.reset();
        QVERIFY(!chooser);
        QTRY_COMPARE(AccountModel::cards(app->userModel).size(), 3);
        QVERIFY(app->isUserLogin);
    }

    void sheetKeepsItsPlaceThroughTheCityPicker_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("choose");   // a city chosen there; otherwise its back button
        QTest::newRow("568, back") << 568 << false;
        QTest::newRow("568, a city chosen") << 568 << true;
        QTest::newRow("480, back") << 480 << false;
    }

    // 选择城市 with the form where the keyboard would cover its number field, then back: no field
    // of the form takes the focus on the way back, so the sheet is not lifted over the host's
    // title bar. A field the user taps then still lifts it.
    void sheetKeepsItsPlaceThroughTheCityPicker()
    {
        QFETCH(int, height);
        QFETCH(bool, choose);
        AppConfig::instance().setValue(QStringLiteral("screen"), QStringLiteral("320x%1").arg(height));
        STEP(logIn());
        setCurrentCity("1");
        STEP(open("1", WatchSelectViewController::kOrderTitle));
        QCOMPARE(chooser->height(), height);
        STEP(openCardForm());
        const int restY = chooser->tabView->y();
        const QRect row = chooser->tabView->rectForRowAtIndexPath(IndexPath(3, 1));
        chooser->tabView->setContentOffset(QPoint(0, row.y() - 200));
        chooser->tabView->cellForRowAtIndexPath(IndexPath(3, 1));
        QLineEdit *number = chooser->cardnumTextField;
        QVERIFY(number->isVisible());
        QVERIFY(number->mapTo(chooser, QPoint(0, number->height())).y() > height - 300);

        STEP(pickCardCity(choose, false));
        QVERIFY(Waits::turn());
        QTRY_VERIFY(!chooser->findChild<QPropertyAnimation *>(QStringLiteral("lift")));
        QCOMPARE(chooser->tabView->y(), restY);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(!focus || !chooser->isAncestorOf(focus), qPrintable(focus ? focus->objectName() : QString()));
        WidgetTest::saveScreenshot(window.get(), QStringLiteral("chooser-after-city-picker-%1").arg(height));

        QTRY_VERIFY(!chooser->_baseProgRessHUD);
        STEP(WidgetTest::tap(number));
        QTRY_VERIFY(number->hasFocus());
        QTRY_VERIFY(chooser->tabView->y() < restY);
    }

    void fieldLiftsAboveTheKeyboard()
    {
        STEP(logIn());
        setCurrentCity("1");
        STEP(open("1", WatchSelectViewController::kAddTitle));
        STEP(openCardForm());
        QVERIFY(QGuiApplication::inputMethod()->keyboardRectangle().isEmpty());
        const int restY = chooser->tabView->y();
        chooser->tabView->setContentOffset(QPoint(0, 0));
        // Without a reported keyboard: the field's bottom 300 points above the screen's bottom.
        chooser->remarkTextField->setFocus();
        QTRY_VERIFY(chooser->remarkTextField->hasFocus());
        const int bottom = chooser->remarkTextField->mapTo(chooser, QPoint(0, chooser->remarkTextField->height())).y();
        QCOMPARE(bottom, chooser->height() - 300);
        QVERIFY(chooser->tabView->y() < restY);
        // Return ends editing; the table goes back.
        QTest::keyClick(chooser->remarkTextField, Qt::Key_Return);
        QVERIFY(!chooser->remarkTextField->hasFocus());
        QCOMPARE(chooser->tabView->y(), restY);

        // 确认绑定 just above the confirm bar; the remark lifts the form: a tap where the button
        // was lands on the form, not on the sheet behind it, and the sheet stays.
        const QRect row = chooser->tabView->rectForRowAtIndexPath(IndexPath(3, 1));
        QPushButton *bind = formButton("addConfirmBtn");
        chooser->tabView->setContentOffset(QPoint(0, row.y() + bind->geometry().bottom() + 2 - chooser->tabView->height()));
        const QPoint spot = bind->mapTo(window.get(), bind->rect().center());
        QVERIFY(chooser->tabView->geometry().contains(chooser->mapFrom(window.get(), spot)));
        chooser->remarkTextField->setFocus();
        QTRY_VERIFY(chooser->tabView->y() < restY);
        QWidget *there = window->childAt(spot);
        QVERIFY(there);
        QVERIFY2(chooser->tabView->isAncestorOf(there), qPrintable(there->objectName()));
        QTest::mouseClick(there, Qt::LeftButton, {}, there->mapFrom(window.get(), spot));
        QCOMPARE(chooser->x(), 0);
    }
};

QTEST_MAIN(TestWatchSelect)
#include "tst_watchselect.moc"
