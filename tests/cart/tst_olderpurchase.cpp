/*
 * Widget tests that drive WatchViewController through its date, showing and card action sheets
 * against the server run by AppEnvironment. They check ordering now, adding to the cart, the order
 * of the label checks, the dropping of late price answers, fault toasts, and
 * SureBuyViewController's confirm-and-buy. init resets the environment, swaps ScreenRegistry's
 * paymentScreen for a lambda that counts calls and records the PaymentOpening, and logs in.
 * cleanup restores the network timeout, destroys the window and clears the hook. The private
 * helpers open the chooser, find a visible sheet by tag and pick one of its buttons, read fields
 * of the last recorded request, and read the cart as stored. chooseAll is the common path that
 * leaves a date, a showing and a card chosen, with a price fetched.
 */
#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "core/cart/ShopCar.h"
#include "core/cart/ShopCarStore.h"
#include "core/cart/PaymentOpening.h"
#include "screens/cart/SureBuyCell.h"
#include "screens/cart/SureBuyViewController.h"
#include "screens/cart/WatchViewController.h"
#include "common/AppEnvironment.h"
#include "common/WidgetTest.h"
#include "Platform/ui/ActionSheet.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/ui/ProgressHUD.h"
#include "Platform/ui/TableView.h"
#include "service/NetworkHelper.h"

#include <QLabel>
#include <QPushButton>

// The older chooser and order confirmation against the stand-in server, logged in as the demo
// account (cards "客厅" in 北京市 (1) and "卧室" in 广州市 (101)). Movie 1 costs 10 or 15.
class TestOlderPurchase : public QObject
{
    Q_OBJECT

    const QString kDates = QStringLiteral("CastDetailAction_getCastDate");
    // Action names under which the server records requests and counts ended exchanges.
    const QString kNums = QStringLiteral("CastDetailAction_getCastNums");
    const QString kChannel = QStringLiteral("CastDetailAction_getChannelAndCastTime");

    // Owns the server, the login and the reset between tests.
    AppEnvironment env;
    // Owns the whole widget tree; resetting it in cleanup deletes every screen, so each test
    // starts fresh.
    std::unique_ptr<QWidget> window;
    // QPointer members turn null once their widgets are deleted along with the window.
    QPointer<NavigationController> nav;
    QPointer<WatchViewController> watch;
    // Filled only by the payment hook installed in init.
    int paymentCalls = 0;
    PaymentOpening opened;

    // Pushes the chooser over a root ViewController. QTRY_VERIFY waits for the date button to
    // become enabled, after which the date list must already be filled.
    void open()
    {
        window = WidgetTest::phoneWindow();
        watch = new WatchViewController;
        watch->model.programeid = QStringLiteral("1");
        watch->model.name = QStringLiteral("星河之歌");
        nav = WidgetTest::navigationIn(window.get(), new ViewController);
        nav->pushViewController(watch, false);
        QTRY_VERIFY(watch->_btn1Date->isEnabled());
        QVERIFY(!watch->_array1Date.isEmpty());
    }

    // Returns the first visible sheet on watch that carries the tag, or nullptr. Callers ask again
    // after each tap because the sheet that is shown changes.
    ActionSheet *sheet(int tag) const
    {
        for (ActionSheet *shown : ActionSheet::visibleSheets(watch))
            if (shown->tag() == tag)
                return shown;
        return nullptr;
    }

    // Taps the button, then picks the sheet's button at index.
    void pick(QPushButton *button, int tag, int index)
    {
        // If the tap opens no sheet, QVERIFY ends pick early, before any button is clicked.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(sheet(tag));
        sheet(tag)->clickButtonAtIndex(index);
    }

    QString info(const QString &action, const char *key)
    {
        // Reads info.key of the last request of the action as a string. A missing key reads as an
        // empty string, so comparing with "" also accepts absence.
        return env.server.lastRequestOf(action).value("info").toObject().value(QLatin1String(key)).toString();
    }

    // The last date (its showings are all to come), its first showing, the card "客厅".
    void chooseAll()
    {
        STEP(open());
        // Before any card is chosen, the dates request carries an empty cityId.
        QCOMPARE(info(kDates, "cityId"), QString(""));
        const QString date = watch->_array1Date.last();
        // Index size minus one is the last button, the same date as the one remembered above.
        STEP(pick(watch->_btn1Date, WatchViewController::kDateSheet, int(watch->_array1Date.size()) - 1));
        QCOMPARE(watch->_label1Date->text(), date);
        QTRY_VERIFY(!watch->_array2Time.isEmpty());
        // Choosing a date asks for that date's showings, still with an empty cityId.
        QCOMPARE(info(kNums, "date"), date);
        QCOMPARE(info(kNums, "cityId"), QString(""));

        STEP(pick(watch->_btn2Time, WatchViewController::kTimeSheet, 0));
        QCOMPARE(watch->_label2Time->text(), watch->_array2Time.first());
        // Without a card, the showing's channel and price of any city.
        QTRY_VERIFY(watch->_labelDesc->text() != WatchViewController::kNoChannel);
        QVERIFY(!env.server.lastRequestOf(kChannel).value("info").toObject().contains("cityId"));

        QTest::mouseClick(watch->_btn3Card, Qt::LeftButton);
        // The card sheet offers binding a new card at index 0 and choosing a bound card at index
        // 1, with cancel at index 2.
        QCOMPARE(sheet(WatchViewController::kCardSheet)->buttonTitleAtIndex(0), QStringLiteral("绑定新智能卡"));
        QCOMPARE(sheet(WatchViewController::kCardSheet)->buttonTitleAtIndex(1), QStringLiteral("选择已绑定智能卡"));
        QCOMPARE(sheet(WatchViewController::kCardSheet)->cancelButtonIndex(), 2);
        sheet(WatchViewController::kCardSheet)->clickButtonAtIndex(1);
        QVERIFY(sheet(WatchViewController::kBoundCardSheet));
        // The bound-card sheet shows each card's name with its city in parentheses.
        QCOMPARE(sheet(WatchViewController::kBoundCardSheet)->buttonTitleAtIndex(0), QStringLiteral("客厅 (北京市)"));
        sheet(WatchViewController::kBoundCardSheet)->clickButtonAtIndex(0);
        QCOMPARE(watch->_label3Card->text(), QStringLiteral("客厅 (北京市)"));
        // The choice is also stored app-wide on the AppDelegate.
        QCOMPARE(AppDelegate::getAppDelegate()->currCardName, QStringLiteral("客厅 (北京市)"));
        // Choosing the card asks for the channel again, now with the card's cityId "1". The test
        // waits until the castdetail id is set.
        QTRY_VERIFY(!watch->_strCastdetailId.isEmpty());
        QCOMPARE(info(kChannel, "cityId"), QStringLiteral("1"));
        QCOMPARE(watch->_cityID, QStringLiteral("1"));
    }

    // Gives an empty string when no HUD is shown.
    QString hudText() const { return watch->_baseProgRessHUD ? watch->_baseProgRessHUD->labelText() : QString(); }

    // Reads the cart through a new ShopCarStore under the demo key, so the checks see what was
    // written to storage and not the in-memory ShopCar.
    QList<QSharedPointer<CommandModel>> cartRows()
    {
        ShopCarStore store;
        store.open();
        return store.load(AppEnvironment::kDemoCartKey);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(env.start());
    }

    void init()
    {
        env.reset();
        paymentCalls = 0;
        opened = PaymentOpening();
        // Returns a plain ViewController so that navigation can go on without the real payment
        // screen.
        ScreenRegistry::shared().paymentScreen = [this](const PaymentOpening &opening) -> ViewController * {
            ++paymentCalls;
            opened = opening;
            return new ViewController;
        };
        QVERIFY(env.logIn());
    }

    void cleanup()
    {
        // faultsAreSaid lowers the timeout; restoring it here keeps a shortened timeout from
        // carrying into the next test.
        NetworkHelper::timeOutMs = 30000;
        window.reset();
        ScreenRegistry::shared().paymentScreen = nullptr;
    }

    void orderNowHandsThePriceOn()
    {
        STEP(chooseAll());
        const QString price = watch->_strPrice;
        // The price depends on which showing came first, so either of movie 1's prices is
        // accepted.
        QVERIFY(price == "10" || price == "15");
        const QString date = watch->_label1Date->text();
        WidgetTest::saveScreenshot(window.get(), "older-chooser");
        QTest::mouseClick(watch->_btnOk, Qt::LeftButton);
        QCOMPARE(paymentCalls, 1);
        QCOMPARE(opened.isShopCar, false);
        // amountDue is in cents: a price of "15" gives 1500.
        QCOMPARE(opened.amountDue, std::optional<qint64>(price.toLongLong() * 100));
        QCOMPARE(opened.items.size(), 1);
        // Ordering now hands on exactly one item, which is the same pointer as model.
        QCOMPARE(opened.items.first(), opened.model);
        QCOMPARE(opened.model->command5, price);
        QCOMPARE(opened.model->command2, date);
        QCOMPARE(opened.model->command4, QStringLiteral("1"));
        QVERIFY(!opened.model->command10.isEmpty());
        QCOMPARE(opened.model->command11, QStringLiteral("1"));
        // After the order is handed on, the chooser falls back to its empty labels, and nothing is
        // written to the cart.
        QCOMPARE(watch->_label1Date->text(), WatchViewController::kNoDate);
        QCOMPARE(watch->_labelDesc->text(), WatchViewController::kNoChannel);
        QVERIFY(cartRows().isEmpty());
    }

    void addToCartWritesOnceAndRefusesADuplicate()
    {
        STEP(chooseAll());
        const QString date = watch->_label1Date->text(), time = watch->_label2Time->text();
        QTest::mouseClick(watch->_btnShopCar, Qt::LeftButton);
        // A success HUD, then one row both in storage and in the in-memory ShopCar, with the same
        // command10.
        QCOMPARE(hudText(), QStringLiteral("添加到购物车成功"));
        QCOMPARE(cartRows().size(), 1);
        QCOMPARE(ShopCar::shared().arrayShopCar().size(), 1);
        QCOMPARE(cartRows().first()->command10, ShopCar::shared().arrayShopCar().first()->command10);

        // The same showing again, for the same card.
        STEP(pick(watch->_btn1Date, WatchViewController::kDateSheet, int(watch->_array1Date.indexOf(date))));
        QTRY_VERIFY(env.server.lastRequestOf(kNums).value("info").toObject().value("date") == date);
        STEP(pick(watch->_btn2Time, WatchViewController::kTimeSheet, int(watch->_array2Time.indexOf(time))));
        QTest::mouseClick(watch->_btn3Card, Qt::LeftButton);
        sheet(WatchViewController::kCardSheet)->clickButtonAtIndex(1);
        sheet(WatchViewController::kBoundCardSheet)->clickButtonAtIndex(0);
        // Waits for the castdetail id, so the duplicate check runs with the full choice made.
        QTRY_VERIFY(!watch->_strCastdetailId.isEmpty());
        QTest::mouseClick(watch->_btnShopCar, Qt::LeftButton);
        // The duplicate is refused with a toast, and storage still holds a single row.
        QCOMPARE(WidgetTest::lastToast(watch), QStringLiteral("您的购物车已有当前场次!"));
        QCOMPARE(cartRows().size(), 1);
    }

    void bindingANewCardOpensItsScreen()
    {
        STEP(open());
        // Index 0 of the card sheet pushes a new screen instead of opening another sheet. The test
        // checks that screen's class name.
        STEP(pick(watch->_btn3Card, WatchViewController::kCardSheet, 0));
        QTRY_VERIFY(nav->topViewController() != watch);
        QCOMPARE(nav->topViewController()->metaObject()->className(), "BindNewCardController");
    }

    void labelChecksInOrder_data()
    {
        // The labels are set directly below, so that no network exchange is needed to reach each
        // check.
        QTest::addColumn<int>("chosen");   // how many of date, showing, card are chosen
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << 0 << "请选择日期...";
        QTest::newRow("date") << 1 << "请选择场次...";
        QTest::newRow("date and showing") << 2 << "请选择客厅...";
        // With all three labels set but no channel fetched, the channel message comes next, so the
        // checks run date, showing, card, channel.
        QTest::newRow("all, no channel") << 3 << "该影片没有频道";
    }

    void labelChecksInOrder()
    {
        QFETCH(int, chosen);
        QFETCH(QString, text);
        STEP(open());
        const QList<QLabel *> labels{watch->_label1Date, watch->_label2Time, watch->_label3Card};
        for (int i = 0; i < chosen; ++i)
            labels[i]->setText(QStringLiteral("chosen"));
        // Both buttons stop at the same check with the same HUD text, and neither pays nor stores
        // anything.
        for (QPushButton *button : {watch->_btnOk, watch->_btnShopCar}) {
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(hudText(), text);
        }
        QCOMPARE(paymentCalls, 0);
        QVERIFY(cartRows().isEmpty());
    }

    void withoutAPriceNothingIsOrdered()
    {
        STEP(chooseAll());
        // The channel is known, the price not.
        watch->_strPrice.clear();
        QTest::mouseClick(watch->_btnOk, Qt::LeftButton);
        // With the price cleared after the channel arrived, Ok refuses with a HUD, and the payment
        // hook is never called.
        QCOMPARE(hudText(), QStringLiteral("暂未获取到价格..."));
        QCOMPARE(paymentCalls, 0);
    }

    void lateAnswersAreDropped_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("showing") << "showing";
        QTest::newRow("date") << "date";
        QTest::newRow("card") << "card";
    }

    void lateAnswersAreDropped()
    {
        QFETCH(QString, change);
        STEP(chooseAll());
        QVERIFY(watch->_array2Time.size() >= 2 && watch->_array1Date.size() >= 2);
        const QString firstShowing = watch->_strCastdetailId;   // the first showing's, on the card 客厅
        // The price of the second showing comes after the user changed his choice.
        // (The showing button asks the price of the showing as it stands.)
        const int ended = env.endedExchanges(kChannel);
        // Tapping the showing button itself asks for the price of the current showing. The test
        // waits for that exchange to end before injecting the fault.
        QTest::mouseClick(watch->_btn2Time, Qt::LeftButton);
        QTRY_COMPARE(env.endedExchanges(kChannel), ended + 1);
        const int before = int(env.server.requestsOf(kChannel).size());
        // Injects a delay fault on the channel action, so the answer for the second showing (index
        // 1 below) arrives after the change.
        QVERIFY(env.server.injectFault(kChannel, "delay", 700, 1));
        sheet(WatchViewController::kTimeSheet)->clickButtonAtIndex(1);
        QTRY_COMPARE(env.server.requestsOf(kChannel).size(), before + 1);
        const int asked = before + 1;
        QString kept;
        if (change == "showing") {
            STEP(pick(watch->_btn2Time, WatchViewController::kTimeSheet, 0));
        } else if (change == "date") {
            STEP(pick(watch->_btn1Date, WatchViewController::kDateSheet, int(watch->_array1Date.size()) - 2));
        } else {
            QTest::mouseClick(watch->_btn3Card, Qt::LeftButton);
            sheet(WatchViewController::kCardSheet)->clickButtonAtIndex(1);
            sheet(WatchViewController::kBoundCardSheet)->clickButtonAtIndex(1);
        }
        // The prices the change asks: the showing button's and its sheet's, or the card's; a date none.
        const int more = change == "showing" ? 2 : change == "card" ? 1 : 0;
        QTRY_COMPARE(int(env.server.requestsOf(kChannel).size()), asked + more);
        // Expected final id: for "showing", the first showing's id comes back; for "card", the new
        // card's answer; for "date", it stays empty because the date change leaves no showing
        // priced.
        if (change == "showing") {
            kept = firstShowing;
        } else if (change == "card") {
            QTRY_VERIFY(!watch->_strCastdetailId.isEmpty());
            kept = watch->_strCastdetailId;
        }
        // Every price asked has been answered, the late one too.
        QTRY_COMPARE(env.endedExchanges(kChannel), ended + 2 + more);
        // The delayed answer must not overwrite the id, and a price is held exactly when an id is
        // held.
        QCOMPARE(watch->_strCastdetailId, kept);
        QCOMPARE(watch->_strPrice.isEmpty(), kept.isEmpty());
    }

    void faultsAreSaid_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("fault");
        // Eight rows, two requests by four faults, with names such as "dates, http500".
        for (const char *request : {"dates", "price"})
            for (const char *fault : {"http500", "nonjson", "drop", "delay"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(request, fault))) << request << fault;
    }

    void faultsAreSaid()
    {
        QFETCH(QString, request);
        QFETCH(QString, fault);
        const bool dates = request == "dates";
        // For dates, the controller is built but not yet shown, so that the fault is in place
        // before its push asks for the dates.
        if (dates) {
            window = WidgetTest::phoneWindow();
            watch = new WatchViewController;
            watch->model.programeid = QStringLiteral("1");
        } else {
            STEP(chooseAll());
        }
        if (fault == "delay")
            NetworkHelper::timeOutMs = 300;
        // The fault goes on the dates action or the channel action; the 0 applies to every fault
        // except the delay.
        QVERIFY(env.server.injectFault(dates ? kDates : kChannel, fault, fault == "delay" ? 2000 : 0));
        if (dates)
            nav = WidgetTest::navigationIn(window.get(), watch);
        else {
            // Another card: its city's price is asked.
            QTest::mouseClick(watch->_btn3Card, Qt::LeftButton);
            sheet(WatchViewController::kCardSheet)->clickButtonAtIndex(1);
            sheet(WatchViewController::kBoundCardSheet)->clickButtonAtIndex(1);
        }
        // Every fault ends in a toast, with no HUD left on screen.
        QTRY_VERIFY(!WidgetTest::toastTexts(watch).isEmpty());
        QVERIFY(!watch->_baseProgRessHUD);
        if (dates) {
            QVERIFY(watch->_array1Date.isEmpty());
            // The dates can be asked again.
            QVERIFY(env.server.clearFaults());
            QVERIFY(watch->_btn1Date->isEnabled());
            QTest::mouseClick(watch->_btn1Date, Qt::LeftButton);
            sheet(WatchViewController::kDateSheet)->clickButtonAtIndex(sheet(WatchViewController::kDateSheet)->cancelButtonIndex());
            QTRY_VERIFY(!watch->_array1Date.isEmpty());
        } else {
            // A failed price leaves the no-channel label and no price, and Ok then opens no
            // payment.
            QCOMPARE(watch->_labelDesc->text(), WatchViewController::kNoChannel);
            QVERIFY(watch->_strPrice.isEmpty());
            QTest::mouseClick(watch->_btnOk, Qt::LeftButton);
            QCOMPARE(paymentCalls, 0);
        }
    }

    void sureBuyShowsAndBuysTheItem()
    {
        // An item built by hand, with no cart or chooser behind it.
        auto item = QSharedPointer<CommandModel>::create();
        item->command2 = QStringLiteral("2030-01-02");
        item->command3 = QStringLiteral("19:30");
        item->command5 = QStringLiteral("15");
        item->command8 = QStringLiteral("院线二台");
        item->command9 = QStringLiteral("星河之歌");
        window = WidgetTest::phoneWindow();
        auto *sure = new SureBuyViewController;
        sure->commandModel = item;
        nav = WidgetTest::navigationIn(window.get(), new ViewController);
        nav->pushViewController(sure, false);
        // The total label shows command5 exactly as written.
        QCOMPARE(sure->_labelAllPrice->text(), QStringLiteral("15"));
        QWidget *cell = sure->_tableView->cellForRowAtIndexPath({0, 0});
        QVERIFY(cell);
        QCOMPARE(cell->findChild<QLabel *>("cellRtTitle")->text(), QStringLiteral("星河之歌"));
        // The description joins the date, the time and the channel with fixed runs of spaces.
        QCOMPARE(cell->findChild<QLabel *>("cellRtDescTV")->text(), QStringLiteral("2030-01-02    19:30   频道:院线二台"));
        QCOMPARE(cell->findChild<QLabel *>("cellRtPrice")->text(), QStringLiteral("15"));
        WidgetTest::saveScreenshot(window.get(), "older-confirmation");
        QTest::mouseClick(sure->_btnBuy, Qt::LeftButton);
        QCOMPARE(paymentCalls, 1);
        // "15" becomes 1500 cents, and the item is handed on as both the single item and the
        // model.
        QCOMPARE(opened.amountDue, std::optional<qint64>(1500));
        QCOMPARE(opened.items, QList<QSharedPointer<CommandModel>>{item});
        QCOMPARE(opened.model, item);

        // An item without a price is not bought.
        item->command5.clear();
        auto *again = new SureBuyViewController;
        again->commandModel = item;
        nav->pushViewController(again, false);
        QTest::mouseClick(again->_btnBuy, Qt::LeftButton);
        QCOMPARE(paymentCalls, 1);
        QCOMPARE(again->_baseProgRessHUD->labelText(), QStringLiteral("暂未获取到价格..."));
    }
};

QTEST_MAIN(TestOlderPurchase)
#include "tst_olderpurchase.moc"
