// Screens left while their answer is held: the title bar stays usable under the progress HUD, so
// back leaves the screen, and the answer that arrives afterwards changes nothing (the screen is
// gone; no HUD, page or payment sheet comes of it, no order is cancelled).
#include "core/account/AccountModel.h"
#include "core/base/Money.h"
#include "core/base/Values.h"
#include "core/cart/PaymentOpening.h"
#include "core/payment/PaymentRoad.h"
#include "common/AppEnvironment.h"
#include "common/WidgetTest.h"
#include "screens/account/ChangePwdController.h"
#include "screens/account/FindPwdController.h"
#include "screens/account/LoginViewController.h"
#include "screens/app/AppDelegate.h"
#include "screens/app/ScreenRegistry.h"
#include "screens/payment/PaymentCells.h"
#include "screens/payment/PaymentViewController.h"
#include "Platform/ui/AlertView.h"
#include "Platform/ui/NavigationController.h"
#include "Platform/ui/ProgressHUD.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestHeldAnswers : public QObject
{
    Q_OBJECT

    AppEnvironment env;
    AppDelegate *app = AppDelegate::getAppDelegate();
    std::unique_ptr<QWidget> window;
    QPointer<NavigationController> nav;
    QPointer<CommandController> root;

    template <typename T>
    T *pushed(T *screen)
    {
        nav->pushViewController(screen, false);
        [screen] { QTRY_VERIFY(screen->isVisible()); }();
        return screen;
    }

    // The payment screen of a showing, its order created and nothing else under way.
    PaymentViewController *payment(int day)
    {
        PaymentOpening opening;
        opening.model = env.showingOfMovie1(day);
        opening.items = {opening.model};
        opening.amountDue = Money::read(opening.model->command5);
        auto *screen = pushed(qobject_cast<PaymentViewController *>(ScreenRegistry::shared().paymentScreen(opening)));
        [this, screen] {
            QTRY_VERIFY_WITH_TIMEOUT(!screen->orderId.isEmpty(), 10000);
            QVERIFY(env.settle());
            QTRY_VERIFY(!screen->_baseProgRessHUD);
        }();
        return screen;
    }

    // The demo's wallet coupon 880000000001 (10 yuan, every city) checked against the order.
    static void checkCoupon(PaymentViewController *screen)
    {
        screen->isChargeIn = false;
        screen->paycheckincell->_inputNum->setText(QStringLiteral("880000000001"));
        STEP(WidgetTest::tap(screen->paycheckincell->_inputConfirm));
    }

    // Alipay chosen, 确认支付, then "是（继续）" on the high-definition question.
    static void payByAlipay(PaymentViewController *screen)
    {
        auto *cell = qobject_cast<PaySelectCell *>(screen->tableView->cellForRowAtIndexPath(IndexPath(1, 1)));
        QVERIFY(cell);
        STEP(WidgetTest::tap(cell->AliPay));
        STEP(WidgetTest::tap(screen->goPayBtn));
        AlertView *alert = WidgetTest::alertNamed(QStringLiteral("highDefinitionAlert"));
        QVERIFY(alert);
        QTest::mouseClick(alert->buttonAtIndex(1), Qt::LeftButton);
    }

    bool hudShowing() const
    {
        for (ProgressHUD *hud : window->findChildren<ProgressHUD *>())
            if (hud->isShowing())
                return true;
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(env.start());
        QVERIFY(ScreenRegistry::shared().paymentScreen);
    }

    void init()
    {
        env.reset();
        window = WidgetTest::phoneWindow();
        root = new CommandController;
        nav = WidgetTest::navigationIn(window.get(), root);
    }

    void cleanup()
    {
        WidgetTest::dismissAlerts();
        window.reset();
    }

    void backWhileTheAnswerIsHeld_data()
    {
        QTest::addColumn<QString>("held");   // the action whose answer the server holds
        QTest::newRow("login") << "UserAction_login";
        QTest::newRow("password reset, its SMS code") << "UserAction_lostPwdGetVeriCode";
        QTest::newRow("account settings, the nickname") << "UserAction_updateUserNameById";
        QTest::newRow("payment, the coupon check") << "EpkBatchForApkAction_getEvcnInformationByUserId";
        QTest::newRow("payment, the Alipay trade") << "PayAction_alipay";
        QTest::newRow("payment, the coupon spend") << "EpkBatchForApkAction_getProgrameInformation";
    }

    // The request under way with its progress HUD up, back tapped where the title bar shows it:
    // the screen is gone at once, and its answer, when it comes, leaves the screen below as it was.
    void backWhileTheAnswerIsHeld()
    {
        QFETCH(QString, held);
        const QString row = QString::fromLatin1(QTest::currentDataTag());
        if (row != QLatin1String("login"))
            QVERIFY(env.logIn());
        const QString nickname = Values::text(AccountModel::user(app->userModel), "userName");

        // The screen, brought to the step before the held request.
        QPointer<CommandController> screen;
        QPointer<PaymentViewController> paying;
        std::function<void()> ask;
        if (row == QLatin1String("login")) {
            auto *login = pushed(new LoginViewController);
            login->tfUserText->setText(AppEnvironment::kDemoPhone);
            login->tfUserPass->setText(AppEnvironment::kDemoPassword);
            ask = [login] { WidgetTest::tap(login->btnLogin); };
            screen = login;
        } else if (row.startsWith(QLatin1String("password reset"))) {
            auto *reset = pushed(new FindPwdController);
            reset->userPhone->setText(AppEnvironment::kDemoPhone);
            ask = [reset] { WidgetTest::tap(reset->btnClick); };
            screen = reset;
        } else if (row.startsWith(QLatin1String("account settings"))) {
            auto *settings = pushed(new ChangePwdController);
            settings->nicknameTextField->setText(QStringLiteral("新昵称"));
            ask = [settings] { WidgetTest::tap(settings->userBtn); };
            screen = settings;
        } else {
            paying = payment(row.endsWith(QLatin1String("check")) ? 2 : row.endsWith(QLatin1String("trade")) ? 3 : 4);
            if (!paying)
                return;
            if (row.endsWith(QLatin1String("check"))) {
                ask = [paying] { checkCoupon(paying); };
            } else {
                if (row.endsWith(QLatin1String("spend"))) {
                    STEP(checkCoupon(paying));
                    QTRY_VERIFY(!paying->_baseProgRessHUD);
                    QCOMPARE(paying->PreEvnc, QStringLiteral("880000000001"));
                }
                ask = [paying] { payByAlipay(paying); };
            }
            screen = paying;
        }
        const QString orderId = paying ? paying->orderId : QString();
        QVERIFY(screen);

        const int ended = env.endedExchanges(held);
        QVERIFY(env.server.injectFault(held, "delay", 2000, 1));
        STEP(ask());
        QVERIFY(screen->_baseProgRessHUD && screen->_baseProgRessHUD->isShowing());
        QCOMPARE(env.endedExchanges(held), ended);
        WidgetTest::saveScreenshot(window.get(), QStringLiteral("held-") + QString(row).replace(QLatin1Char(' '), QLatin1Char('-')));

        auto *back = screen->findChild<QPushButton *>(QStringLiteral("btnBack"));
        STEP(WidgetTest::tap(back));
        QTRY_VERIFY(!screen);
        QCOMPARE(nav->topViewController(), static_cast<ViewController *>(root.data()));

        // The answer arrives for a screen that is gone.
        QTRY_COMPARE_WITH_TIMEOUT(env.endedExchanges(held), ended + 1, 10000);
        QVERIFY(env.settle());
        QCOMPARE(nav->topViewController(), static_cast<ViewController *>(root.data()));
        QVERIFY(!hudShowing());
        QVERIFY(AlertView::visibleAlerts().isEmpty());
        QVERIFY(!app->isContentAliPay);
        if (row == QLatin1String("login"))
            QVERIFY(!app->isUserLogin);
        else
            QCOMPARE(Values::text(AccountModel::user(app->userModel), "userName"), nickname);
        if (!orderId.isEmpty()) {
            // The order is free to be paid from the orders tab, and nothing cancelled it.
            QVERIFY(!PaymentRoad::attemptOpen(orderId));
            QVERIFY(env.server.requestsOf(QStringLiteral("EpkBatchForApkAction_orderCancelForEvcn")).isEmpty());
        }
    }
};

QTEST_MAIN(TestHeldAnswers)
#include "tst_heldanswers.moc"
