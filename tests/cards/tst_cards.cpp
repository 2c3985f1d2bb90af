// The smart-card list and its add screen, against the stand-in server, logged in as the demo
// account (cards: 1 "客厅" in 北京市 (1), 2 "卧室" in 广州市 (101)).
#include "common/AppEnvironment.h"
#include "common/CodePictures.h"
#include "common/WidgetTest.h"
#include "core/account/AccountModel.h"
#include "core/base/NotificationNames.h"
#include "core/base/Values.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "screens/cards/BindNewCardController.h"
#include "screens/cards/CardCells.h"
#include "screens/cards/ManageNewCardViewController.h"
#include "service/NetworkHelper.h"
#include "service/RequestMaker.h"
#include "ui/RefreshLogin.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/core/UserDefaults.h"
#include "Platform/ui/ActionSheet.h"
#include "Platform/ui/NavigationController.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

namespace {

// An empty result means no HUD is up. Tests compare against "" to check that nothing was shown.
QString hudText(CommandController *screen)
{
    return screen->_baseProgRessHUD ? screen->_baseProgRessHUD->labelText() : QString();
}

// A 16-digit number the server accepts; the shorter numbers tried below are refused with the
// 16-digit message.
const QString kNumber = QStringLiteral("8757003088880001");

} // namespace

// window, nav and list are rebuilt by openList for each test. nav and list are QPointers, so they
// become null once cleanup destroys the window.
class TestCards : public QObject
{
    Q_OBJECT

    AppEnvironment env;
    // The app delegate and user defaults are process-wide and outlive each test, so the login
    // state and the city keys set by one test stay in place until it or init replaces them.
    AppDelegate *app = AppDelegate::getAppDelegate();
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    std::unique_ptr<QWidget> window;
    QPointer<NavigationController> nav;
    QPointer<ManageNewCardViewController> list;

    // Counts the requests the server recorded under this action name since the last reset.
    int count(const QString &action) { return int(env.server.actions().count(action)); }
    // The "info" object of the most recent request with this action name.
    QJsonObject lastInfo(const QString &action) { return env.server.lastRequestOf(action).value("info").toObject(); }

    // row + 1 < rows skips the last row, which holds the add-card view, so only card numbers are
    // collected.
    QStringList shownCards()
    {
        QStringList numbers;
        const int rows = list->tbView->numberOfRowsInSection(0);
        for (int row = 0; row + 1 < rows; ++row)
            numbers << static_cast<CardsDetailTableViewCell *>(list->tbView->cellForRowAtIndexPath({0, row}))->idLabel->text();
        return numbers;
    }

    QList<int> selectedRows()
    {
        QList<int> rows;
        for (int row = 0; row + 1 < list->tbView->numberOfRowsInSection(0); ++row) {
            if (static_cast<CardsDetailTableViewCell *>(list->tbView->cellForRowAtIndexPath({0, row}))->isSelected())
                rows << row;
        }
        return rows;
    }

    // The login is driven from a controller on the stack. QTRY_VERIFY waits for isUserLogin before
    // returning, so the controller is still alive for the whole login.
    void logIn()
    {
        AccountModel::storeLogin(AppEnvironment::kDemoPhone, AppEnvironment::kDemoPassword);
        CommandController screen;
        screen.loadViewIfNeeded();
        QVERIFY(RefreshLogin::start(&screen, 300, 400));
        QTRY_VERIFY(app->isUserLogin);
    }

    // The list as the user centre opens it.
    void openList()
    {
        // The window owns the widgets. The root is a fresh CommandController, and the card list is
        // pushed from it through the registry.
        window = WidgetTest::phoneWindow();
        nav = WidgetTest::navigationIn(window.get(), new CommandController);
        QVERIFY(ScreenRegistry::push(nav->topViewController(), ScreenRegistry::shared().cardListScreen));
        list = qobject_cast<ManageNewCardViewController *>(nav->topViewController());
        QVERIFY(list);
    }

    // A press held on a row, as the table reports it (the gesture itself: the table's suite).
    void holdRow(int row)
    {
        // Emits the table's long-press signal at the row's centre, mapped from contentView
        // coordinates into the table's own.
        const QRect rect = list->tbView->rectForRowAtIndexPath({0, row});
        emit list->tbView->didLongPress(IndexPath(0, row), list->tbView->contentView()->mapTo(list->tbView, rect.center()));
        QVERIFY(!ActionSheet::visibleSheets(window.get()).isEmpty());
    }

    // Waits until no toast and no HUD show on the list, then presses menuIndex on the sheet. If
    // the alert that opens has a text field, text is typed into it before alertIndex is pressed.
    void choose(int menuIndex, int alertIndex, const QString &text = {})
    {
        QTRY_VERIFY(WidgetTest::toastTexts(list).isEmpty());
        QTRY_VERIFY(!list->_baseProgRessHUD);
        ActionSheet *sheet = ActionSheet::visibleSheets(window.get()).value(0);
        QVERIFY(sheet);
        sheet->clickButtonAtIndex(menuIndex);
        AlertView *alert = AlertView::visibleAlerts(window.get()).value(0);
        QVERIFY(alert);
        if (QLineEdit *field = alert->textFieldAtIndex(0))
            field->insert(text);
        alert->clickButtonAtIndex(alertIndex);
    }

    // Returns null if pressing the button did not push an add screen.
    BindNewCardController *openAddScreen()
    {
        QTest::mouseClick(list->addCardView->findChild<QPushButton *>("addCarsBtn"), Qt::LeftButton);
        return qobject_cast<BindNewCardController *>(nav->topViewController());
    }

    // With city set, the name and id are written to defaults and kNewCardCity is posted. The
    // screen then shows that city (checked in addScreenBindsACard). With city false, the city
    // check fails.
    void fill(BindNewCardController *screen, const QString &number, const QString &remark, bool city = true)
    {
        screen->textNewCard->setText(number);
        screen->textNewDesc->setText(remark);
        if (city) {
            defaults.setObject(QStringLiteral("北京市"), QStringLiteral("OtherCity"));
            defaults.setObject(QStringLiteral("1"), QStringLiteral("OtherCityId"));
            NotificationCenter::defaultCenter().postNotification(NotificationNames::kNewCardCity);
        }
    }

private slots:
    void initTestCase() { QVERIFY(env.start()); }

    // Every test starts from the server's demo cards, whatever the one before it bound, renamed or
    // deleted.
    void init()
    {
        env.reset();
        env.restoreDemoCards();
    }

    void cleanup() { window.reset(); }

    void listRenameAndDelete()
    {
        STEP(logIn());
        STEP(openList());
        // Two cards plus the add row.
        QCOMPARE(list->tbView->numberOfRowsInSection(0), 3);
        QCOMPARE(list->tbView->rectForRowAtIndexPath({0, 0}).height(), 44);
        QCOMPARE(list->tbView->rectForHeaderInSection(0).height(), 40);
        auto *first = static_cast<CardsDetailTableViewCell *>(list->tbView->cellForRowAtIndexPath({0, 0}));
        QCOMPARE(first->nameLabel->text(), QStringLiteral("客厅"));
        QCOMPARE(first->cityId->text(), QStringLiteral("北京市"));
        QVERIFY(list->tbView->cellForRowAtIndexPath({0, 2})->isAncestorOf(list->addCardView));
        WidgetTest::saveScreenshot(window.get(), "card-list");

        // A press held on the add row or below the rows opens no menu.
        emit list->tbView->didLongPress(IndexPath(0, 2), QPoint(100, 120));
        emit list->tbView->didLongPress(IndexPath(), QPoint(100, 400));
        QVERIFY(ActionSheet::visibleSheets(window.get()).isEmpty());

        // Rename: the field shows what is typed. The row shows selected while its menu and the
        // dialog after it are open.
        STEP(holdRow(0));
        QCOMPARE(list->cardID, QStringLiteral("1"));
        QCOMPARE(selectedRows(), QList<int>{0});
        ActionSheet *sheet = ActionSheet::visibleSheets(window.get()).value(0);
        QCOMPARE(sheet->buttonTitleAtIndex(0), QStringLiteral("修改"));
        QCOMPARE(sheet->buttonTitleAtIndex(1), QStringLiteral("删除"));
        WidgetTest::saveScreenshot(window.get(), "card-menu");
        sheet->clickButtonAtIndex(0);
        AlertView *alert = AlertView::visibleAlerts(window.get()).value(0);
        QVERIFY(alert);
        QCOMPARE(alert->textFieldAtIndex(0)->echoMode(), QLineEdit::Normal);
        alert->textFieldAtIndex(0)->insert(QStringLiteral("主卧"));
        WidgetTest::saveScreenshot(window.get(), "card-rename");
        QCOMPARE(selectedRows(), QList<int>{0});
        // Button 1 confirms and button 0 cancels, as the "cancel" row of renameChecks uses.
        alert->clickButtonAtIndex(1);
        QTRY_COMPARE(selectedRows(), QList<int>{});
        QTRY_COMPARE(count("SmartCardAction_updateSmartCard"), 1);
        QCOMPARE(lastInfo("SmartCardAction_updateSmartCard")["describe"].toString(), QStringLiteral("主卧"));
        QCOMPARE(lastInfo("SmartCardAction_updateSmartCard")["id"].toString(), QStringLiteral("1"));
        QTRY_COMPARE(static_cast<CardsDetailTableViewCell *>(list->tbView->cellForRowAtIndexPath({0, 0}))->nameLabel->text(),
                     QStringLiteral("主卧"));

        // The menu's 取消 leaves no row selected.
        STEP(holdRow(1));
        QCOMPARE(selectedRows(), QList<int>{1});
        // Index 2 is the third button, after the two checked above, and it closes the menu without
        // a dialog.
        ActionSheet::visibleSheets(window.get()).value(0)->clickButtonAtIndex(2);
        QTRY_COMPARE(selectedRows(), QList<int>{});

        // Delete the second card.
        const QString second = AccountModel::cards(list->userCenter).value(1).id;
        STEP(holdRow(1));
        STEP(choose(1, 1));
        QTRY_COMPARE(count("SmartCardAction_deleteSmartCard"), 1);
        QCOMPARE(lastInfo("SmartCardAction_deleteSmartCard")["id"].toString(), second);
        QTRY_COMPARE(list->tbView->numberOfRowsInSection(0), 2);
        QCOMPARE(shownCards(), env.demoCardNumbers());
    }

    // Each column keeps its text inside it, with the margins of the other rows: a long remark or
    // city is cut short where it is painted, never over the next column or the window's edge.
    void columnsKeepTheirText()
    {
        // Sets the login state and the user model directly, with no server involved. The first row
        // has an 11-character remark and the longest city name.
        QVariantList cards{QVariantMap{{"id", 1}, {"smartCardID", "8757003000000001"}, {"cityName", "乌鲁木齐市"}, {"cityId", 9},
                                       {"discribe", "一二三四五六七八九十一"}},
                           QVariantMap{{"id", 2}, {"smartCardID", "8757003000000002"}, {"cityName", "北京市"}, {"cityId", 1},
                                       {"discribe", "livingroom1"}}};
        app->isUserLogin = true;
        app->userModel = {{"user", QVariantMap{{"userId", 1}, {"userName", AppEnvironment::kDemoUser}}}, {"cards", cards}};
        STEP(openList());
        for (int row = 0; row < 2; ++row) {
            auto *cell = static_cast<CardsDetailTableViewCell *>(list->tbView->cellForRowAtIndexPath({0, row}));
            const QList<QLabel *> columns{cell->nameLabel, cell->idLabel, cell->cityId};
            QCOMPARE(cell->nameLabel->text(), cards[row].toMap()["discribe"].toString());
            QCOMPARE(cell->nameLabel->x(), CardsDetailTableViewCell::kMargin);
            // QRect::right() is x + width - 1. A label at x 10 that is 50 wide has right() 59, so
            // right() + 1 = 60 is where it ends.
            QCOMPARE(cell->cityId->geometry().right() + 1, cell->width() - CardsDetailTableViewCell::kMargin);
            // Each column must start at least kGap after the end of the one before it.
            for (int i = 1; i < columns.size(); ++i)
                QVERIFY(columns[i]->x() >= columns[i - 1]->geometry().right() + 1 + CardsDetailTableViewCell::kGap);
            // The number whole.
            QVERIFY(cell->idLabel->fontMetrics().horizontalAdvance(cell->idLabel->text()) <= cell->idLabel->width());
        }
        STEP(holdRow(0));
        WidgetTest::saveScreenshot(window.get(), "card-list-long-remark");
    }

    void renameChecks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("hud");
        QTest::addColumn<bool>("sent");
        // Eleven characters pass; twelve get the limit message and send nothing. An empty name, or
        // cancel (button 0), sends nothing and shows no HUD.
        QTest::newRow("eleven") << "一二三四五六七八九十一" << 1 << "修改成功" << true;
        QTest::newRow("twelve") << "一二三四五六七八九十一二" << 1 << "请限制在5个字左右" << false;
        QTest::newRow("empty") << "" << 1 << "" << false;
        QTest::newRow("cancel") << "书房" << 0 << "" << false;
    }

    void renameChecks()
    {
        QFETCH(QString, text);
        QFETCH(int, button);
        QFETCH(QString, hud);
        QFETCH(bool, sent);
        STEP(logIn());
        STEP(openList());
        STEP(holdRow(0));
        STEP(choose(0, button, text));
        QTRY_COMPARE(hudText(list), hud);
        // The count is read only after settle succeeds.
        QVERIFY(env.settle());
        QCOMPARE(count("SmartCardAction_updateSmartCard"), sent ? 1 : 0);
    }

    void addScreenBindsACard()
    {
        STEP(logIn());
        STEP(openList());
        QPointer<BindNewCardController> screen = openAddScreen();
        QVERIFY(screen);

        // Its checks, in order.
        QTest::mouseClick(screen->clickOk, Qt::LeftButton);
        QCOMPARE(hudText(screen), QStringLiteral("请输入机顶盒卡号"));
        fill(screen, QStringLiteral("ABC"), QString(), false);
        QTest::mouseClick(screen->clickOk, Qt::LeftButton);
        QCOMPARE(hudText(screen), QStringLiteral("请选择机顶盒城市"));
        fill(screen, QStringLiteral("ABC"), QString());
        QCOMPARE(screen->textNewCity->text(), QStringLiteral("北京市"));
        QTest::mouseClick(screen->clickOk, Qt::LeftButton);
        QCOMPARE(hudText(screen), QStringLiteral("请输入机顶盒备注信息"));
        fill(screen, QStringLiteral("ABC"), QStringLiteral("一二三四五六七八九十一二三"));
        QTest::mouseClick(screen->clickOk, Qt::LeftButton);
        QCOMPARE(hudText(screen), QStringLiteral("请限制在1至12个字以内"));
        QVERIFY(env.settle());
        QCOMPARE(count("SmartCardAction_addSmartCard"), 0);

        // Any number is sent; the server's refusal is shown and the screen stays.
        fill(screen, QStringLiteral("ABC"), QStringLiteral("一二三四五六七八九十一二"));
        // The server's refusal is followed by one more login request.
        const int logins = count("UserAction_login");
        // Records each HUD text the screen shows, in order.
        WidgetTest::ShownHuds refused(screen);
        QTest::mouseClick(screen->clickOk, Qt::LeftButton);
        QCOMPARE(hudText(screen), QStringLiteral("正在添加..."));
        QTRY_COMPARE(refused.texts, (QStringList{QStringLiteral("正在添加..."), QStringLiteral("请输入16位机顶盒卡号")}));
        QCOMPARE(lastInfo("SmartCardAction_addSmartCard")["smartCardID"].toString(), QStringLiteral("ABC"));
        QTRY_COMPARE(count("UserAction_login"), logins + 1);

        // A scanned number, bound: the screen closes and the list shows the card.
        CodeReader::scriptNextPicture(CodePictures::qr(kNumber));
        // The scan is pressed only once the refusal's HUD is gone.
        QTRY_VERIFY(!screen->_baseProgRessHUD);
        QTest::mouseClick(screen->btnSaoMiao, Qt::LeftButton);
        QTRY_COMPARE(screen->textNewCard->text(), kNumber);
        WidgetTest::saveScreenshot(window.get(), "card-add");
        WidgetTest::ShownHuds bound(screen);
        QTest::mouseClick(screen->clickOk, Qt::LeftButton);
        // On success the add screen is popped and the list is on top again.
        QTRY_COMPARE(nav->topViewController(), static_cast<ViewController *>(list.data()));
        QCOMPARE(bound.texts, (QStringList{QStringLiteral("正在添加..."), QStringLiteral("添加成功")}));
        QTRY_COMPARE(shownCards(), env.demoCardNumbers());
        QCOMPARE(shownCards().size(), 3);
        QVERIFY(shownCards().contains(kNumber));
    }

    void sixthCardRefused()
    {
        // With three more cards the account has five, and the list has six rows including the add
        // row.
        STEP(env.bindDemoCards(3));
        STEP(logIn());
        STEP(openList());
        QCOMPARE(list->tbView->numberOfRowsInSection(0), 6);
        QTest::mouseClick(list->addCardView->findChild<QPushButton *>("addCarsBtn"), Qt::LeftButton);
        // The add button checks the limit on the list itself and pushes no screen.
        QCOMPARE(hudText(list), QStringLiteral("您最多可以绑定五个机顶盒卡号"));
        QCOMPARE(nav->topViewController(), static_cast<ViewController *>(list.data()));
    }

    void scannedCodeIsCheckedAndEscaped_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QString>("text");
        // The text holds quotes, braces, '&' and "info=". The request must carry it as the value
        // of smartCardID exactly as scanned, and the info object must keep exactly four keys.
        const QString marks = QStringLiteral("1\"}{&info={\"x\":1}");
        QTest::newRow("QR with marks") << CodePictures::qr(marks) << marks;
        // The 12 digits get the EAN-13 check digit: 6+0+2+4+6+8 = 26 plus 3×(9+1+3+5+7+9) = 102
        // gives 128, and (10 - 8) mod 10 = 2.
        QTest::newRow("EAN-13") << CodePictures::ean13("690123456789") << "6901234567892";
    }

    void scannedCodeIsCheckedAndEscaped()
    {
        QFETCH(QImage, picture);
        QFETCH(QString, text);
        STEP(logIn());
        STEP(openList());
        QPointer<BindNewCardController> screen = openAddScreen();
        fill(screen, QStringLiteral("typed"), QStringLiteral("书房"));
        // Cancelled: the typed number stays.
        QTest::mouseClick(screen->btnSaoMiao, Qt::LeftButton);
        // Pressing scan opens the reader. Dismissing it leaves the typed number in place.
        QVERIFY(screen->reader);
        QTest::mouseClick(screen->clickDism, Qt::LeftButton);
        QCOMPARE(screen->textNewCard->text(), QStringLiteral("typed"));

        CodeReader::scriptNextPicture(picture);
        QTest::mouseClick(screen->btnSaoMiao, Qt::LeftButton);
        QTRY_COMPARE(screen->textNewCard->text(), text);
        WidgetTest::ShownHuds shown(screen);
        QTest::mouseClick(screen->clickOk, Qt::LeftButton);
        // Neither scanned text is 16 digits, so the server refuses it after the request has gone
        // out.
        QTRY_COMPARE(shown.texts, (QStringList{QStringLiteral("正在添加..."), QStringLiteral("请输入16位机顶盒卡号")}));
        const QJsonObject info = lastInfo("SmartCardAction_addSmartCard");
        QCOMPARE(info["smartCardID"].toString(), text);
        QCOMPARE(info["describe"].toString(), QStringLiteral("书房"));
        QCOMPARE(info["cityId"].toString(), QStringLiteral("1"));
        QCOMPARE(info.keys().size(), 4);
    }

    void addNeedsLoginAndCardCity_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("text");
        QTest::newRow("logged out") << false << "请先登录";
        QTest::newRow("no card city id") << true << "请选择机顶盒城市";
    }

    void addNeedsLoginAndCardCity()
    {
        QFETCH(bool, loggedIn);
        QFETCH(QString, text);
        STEP(logIn());
        STEP(openList());
        QPointer<BindNewCardController> screen = openAddScreen();
        fill(screen, kNumber, QStringLiteral("书房"));
        // The login itself stays valid, but with the city id removed from defaults the city check
        // fails. In the other row only isUserLogin is turned off.
        if (loggedIn)
            defaults.removeObjectForKey(QStringLiteral("OtherCityId"));
        app->isUserLogin = loggedIn;
        QTest::mouseClick(screen->clickOk, Qt::LeftButton);
        QCOMPARE(hudText(screen), text);
        QVERIFY(env.settle());
        QCOMPARE(count("SmartCardAction_addSmartCard"), 0);
    }

    void secondTapSendsNothing()
    {
        STEP(logIn());
        STEP(openList());
        QPointer<BindNewCardController> screen = openAddScreen();
        fill(screen, kNumber, QStringLiteral("书房"));
        // The server holds the first add request back, so the second press comes while the first
        // is still pending.
        QVERIFY(env.server.injectFault("SmartCardAction_addSmartCard", "delay", 800, 1));
        QTest::mouseClick(screen->clickOk, Qt::LeftButton);
        // Hiding the HUD removes it as an obstacle. One request must still be the only one sent.
        screen->hideProgressHUD();
        QTest::mouseClick(screen->clickOk, Qt::LeftButton);
        QTRY_COMPARE(nav->topViewController(), static_cast<ViewController *>(list.data()));
        QCOMPARE(count("SmartCardAction_addSmartCard"), 1);
    }

    void loginAfterTheScreenClosedStillCounts()
    {
        STEP(logIn());
        STEP(openList());
        QPointer<BindNewCardController> screen = openAddScreen();
        fill(screen, kNumber, QStringLiteral("书房"));
        // The login after the add is held past kCloseAfterMs plus 5000, so the add screen closes
        // and is destroyed before the login returns.
        QVERIFY(env.server.injectFault("UserAction_login", "delay", BindNewCardController::kCloseAfterMs + 5000, 1));
        QTest::mouseClick(screen->clickOk, Qt::LeftButton);
        QTRY_COMPARE(nav->topViewController(), static_cast<ViewController *>(list.data()));
        QTRY_VERIFY(!screen);
        // Until that late login ends, the model still has the two old cards. Once it ends, the new
        // card arrives, even with its screen gone.
        QCOMPARE(AccountModel::cards(app->userModel).size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(AccountModel::cards(app->userModel).size(), 3, 15000);
        QVERIFY(app->isUserLogin);
    }

    void changeFaults_data()
    {
        QTest::addColumn<QString>("change");   // "add", "rename", "delete"
        QTest::addColumn<QString>("action");   // the action that fails
        QTest::addColumn<QString>("kind");
        const QStringList kinds{"http500", "nonjson", "drop", "timeout"};
        // Four changes times four fault kinds gives sixteen rows. A row name uses the part of the
        // action after the first '_'. The last pair fails the login that follows a delete, not the
        // delete itself.
        const QList<std::pair<QString, QString>> changes{{"add", "SmartCardAction_addSmartCard"},
                                                          {"rename", "SmartCardAction_updateSmartCard"},
                                                          {"delete", "SmartCardAction_deleteSmartCard"},
                                                          {"delete", "UserAction_login"}};
        for (const auto &[change, action] : changes) {
            for (const QString &kind : kinds)
                QTest::newRow(qPrintable(change + " " + action.section('_', 1) + " " + kind)) << change << action << kind;
        }
    }

    void changeFaults()
    {
        QFETCH(QString, change);
        QFETCH(QString, action);
        QFETCH(QString, kind);
        STEP(logIn());
        STEP(openList());
        const int timeOut = NetworkHelper::timeOutMs;
        // The scope guard restores the client time-out even when a failed check returns early.
        auto restore = qScopeGuard([timeOut] { NetworkHelper::timeOutMs = timeOut; });
        auto injectFault = [&] {
            if (kind == "timeout") {
                // The client's 1000 time-out runs out before the server's held reply of 2500
                // arrives.
                NetworkHelper::timeOutMs = 1000;
                return env.server.injectFault(action, "delay", 2500, -1);
            }
            return env.server.injectFault(action, kind, 0, -1);
        };
        // Feedback appears on the add screen for an add, and on the list for a rename or delete.
        CommandController *screen = list;
        // The card being changed: where its change came late to the server, it may show either way.
        const QString changing = change == "add" ? kNumber : AccountModel::cards(list->userCenter).value(1).smartCardID;
        if (change == "add") {
            BindNewCardController *add = openAddScreen();
            screen = add;
            fill(add, kNumber, QStringLiteral("书房"));
            QVERIFY(injectFault());
            QTest::mouseClick(add->clickOk, Qt::LeftButton);
        } else {
            STEP(holdRow(1));
            QVERIFY(injectFault());
            // Rename is menu button 0 and delete is button 1. The text is typed only if the dialog
            // has a field.
            STEP(choose(change == "rename" ? 0 : 1, 1, QStringLiteral("书房")));
        }
        // The user is told, the HUD goes.
        QTRY_VERIFY(!WidgetTest::lastToast(screen).isEmpty() || !hudText(screen).isEmpty());
        // The faults hold until what the failure started (the login that follows it) has ended.
        QVERIFY(env.settle());
        // The faults are cleared only after the failure's login has settled, so that login still
        // meets them.
        env.server.clearFaults();
        QTRY_VERIFY(!screen->_baseProgRessHUD);
        // The list is the server's once the screen is shown again (when the login got through).
        if (nav->topViewController() != list)
            nav->popViewController(false);
        QTRY_COMPARE(nav->topViewController(), static_cast<ViewController *>(list.data()));
        // No card shown that the server did not bind, none missing that it did not delete (a card
        // the server binds after the time-out shows with the next login).
        if (app->isUserLogin) {
            const QStringList onServer = env.demoCardNumbers();
            for (const QString &shown : shownCards())
                QVERIFY(shown == changing || onServer.contains(shown));
            for (const QString &kept : onServer)
                QVERIFY(kept == changing || shownCards().contains(kept));
        }
    }
};

QTEST_MAIN(TestCards)
#include "tst_cards.moc"
