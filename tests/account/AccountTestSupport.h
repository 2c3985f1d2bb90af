#pragma once
// What the account screens' suites share: new accounts on the stand-in server, the SMS codes it
// issued, and the texts a screen shows.
#include "core/account/AccountModel.h"
#include "core/cart/ShopCar.h"
#include "ui/CommandController.h"
#include "core/base/Values.h"
#include "common/AppEnvironment.h"
#include "common/WidgetTest.h"
#include "Platform/ui/NavigationController.h"
#include "service/RequestMaker.h"

#include <QLoggingCategory>
#include <QTest>

namespace AccountTest {

// Every log line while it lives, the app's debug lines turned on.
class LogCapture
{
public:
    LogCapture()
    {
        s_lines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("corvina.*.debug=true"));
        s_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    static QString all() { return s_lines.join(u'\n'); }
    // A line that starts so and holds that text was written. A check that the log holds no
    // secret asks first: with the line's category off it would pass without seeing anything.
    static bool wrote(const QString &start, const QString &holding)
    {
        for (const QString &line : std::as_const(s_lines)) {
            if (line.startsWith(start) && line.contains(holding))
                return true;
        }
        return false;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        s_lines << text;
        if (s_previous)
            s_previous(type, context, text);
    }
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};


// The last SMS code the server issued to the phone ("" when none).
inline QString lastCode(AppEnvironment &env, const QString &phone)
{
    const QStringList codes = env.server.smsCodes(phone);
    return codes.isEmpty() ? QString() : codes.last();
}

// A new account of that phone and password on the server, asked for on the side; its answer
// (a login answer) or an invalid value when it failed.
inline QVariant registerAccount(AppEnvironment &env, const QString &phone, const QString &password)
{
    RequestMaker &maker = RequestMaker::sharedInstance();
    env.ask(maker.getVeriCodeByPhone(QStringLiteral("wifi"), phone));
    const QVariant answer = env.ask(maker.getAddUser(QStringLiteral("wifi"), phone, password, lastCode(env, phone), QStringLiteral("1")));
    env.server.clearRequests();
    return AccountModel::isSuccess(answer) ? answer : QVariant();
}

// A new account logged in as the registration screen logs it in.
inline bool logInNewAccount(AppEnvironment &env, const QString &phone, const QString &password)
{
    const QVariant answer = registerAccount(env, phone, password);
    return AccountModel::takeLoginAnswer(AccountModel::LoginAnswer::Registration, answer, phone, password)
           == AccountModel::Outcome::Success;
}

// The screen's progress HUD text while it shows; "" without one.
inline QString hudText(CommandController *screen)
{
    return screen->_baseProgRessHUD && screen->_baseProgRessHUD->isShowing() ? screen->_baseProgRessHUD->labelText() : QString();
}

// What the screen says: its progress HUD and its text-only HUDs.
inline QStringList shownTexts(CommandController *screen)
{
    QStringList texts = WidgetTest::toastTexts(screen);
    if (!hudText(screen).isEmpty())
        texts << hudText(screen);
    return texts;
}

// A new phone window with a navigation controller over a plain first screen (root), and screen
// pushed over it and shown.
template <typename T>
T *pushOnNewWindow(std::unique_ptr<QWidget> &window, QPointer<NavigationController> &nav, QPointer<ViewController> &root,
                   T *screen)
{
    window = WidgetTest::phoneWindow();
    root = new ViewController;
    root->setObjectName(QStringLiteral("root"));
    nav = WidgetTest::navigationIn(window.get(), root);
    nav->pushViewController(screen, false);
    [screen] { QTRY_VERIFY(screen->isVisible()); }();
    return screen;
}

// A showing in the logged-in account's cart (on the demo's card 1).
inline void addCartRow()
{
    CommandModel row;
    row.command1 = QStringLiteral("42");
    row.command2 = QStringLiteral("2026-12-20");
    row.command3 = QStringLiteral("19:30");
    row.command4 = QStringLiteral("1");
    row.command5 = QStringLiteral("5.00");
    QCOMPARE(ShopCar::shared().add(row), ShopCar::Added::Added);
}

// The same, ticked for purchase.
inline void tickCartRow()
{
    addCartRow();
    ShopCar::shared().tickAll();
    QCOMPARE(ShopCar::shared().arrayShopCarSelect().size(), 1);
}

inline bool login(AppEnvironment &env, const QString &phone, const QString &password)
{
    return AccountModel::isSuccess(env.ask(RequestMaker::sharedInstance().getUserAction_login(QStringLiteral("wifi"), phone, password)));
}

} // namespace AccountTest
