/*
 * Fills the app-wide ScreenRegistry with the concrete screen makers and provides the shared
 * helpers for pushing and for account navigation. shared() builds the registry once, on first use,
 * with every maker already set. push, openAccount and showLoginAfterLogOut all go through the
 * caller's navigation controller, and they change nothing when the caller has none.
 */
#include "screens/app/ScreenRegistry.h"

#include "core/app/AppDelegateState.h"
#include "screens/account/BindViewController.h"
#include "screens/account/FindPwdController.h"
#include "screens/account/LoginViewController.h"
#include "screens/account/MyController.h"
#include "screens/account/RegViewController.h"
#include "screens/cards/BindNewCardController.h"
#include "screens/cards/ManageNewCardViewController.h"
#include "screens/cart/ShopCarController.h"
#include "screens/cities/CitysListViewController.h"
#include "screens/coupons/MyFavors.h"
#include "screens/cities/CitysViewController.h"
#include "screens/movies/ActivityViewController.h"
#include "screens/movies/DescViewController.h"
#include "screens/payment/OrderController.h"
#include "screens/payment/PaymentViewController.h"
#include "Platform/ui/NavigationController.h"

namespace {

// The makers of the screens that others open, one line each.
void registerMakers(ScreenRegistry &registry)
{
    registry.detailScreen = [](const HomePageModel &model) -> ViewController * {
        auto *screen = new DescViewController;
        // The record is handed over with setModel before the screen is returned, so the detail
        // screen is filled when pushed.
        screen->setModel(model);
        return screen;
    };
    registry.loginScreen = [] { return new LoginViewController; };
    registry.userCentre = [] { return new MyController; };
    registry.regScreen = [] { return new RegViewController; };
    registry.findPwdScreen = [] { return new FindPwdController; };
    registry.bindScreen = [](const QString &openID, bool isSina) -> ViewController * {
        auto *bind = new BindViewController;
        // The open id and the isSina choice are set on the bind screen before anyone shows it.
        bind->openID = openID;
        bind->isSina = isSina;
        return bind;
    };
    registry.cardListScreen = []() -> ViewController * { return new ManageNewCardViewController; };
    registry.addCardScreen = []() -> ViewController * { return new BindNewCardController; };
    registry.cartTab = []() -> ViewController * { return new ShopCarController; };
    registry.ordersTab = []() -> ViewController * { return new OrderController; };
    registry.activitiesTab = []() -> ViewController * { return new ActivityViewController; };
    registry.toggleCityPanel = &CitysListViewController::toggleOnHomeTab;
    registry.registrationCityPanel = [](const QList<QSharedPointer<CityListModel>> &provinces) -> ViewController * {
        return CitysListViewController::forRegistration(provinces);
    };
    registry.slideCityPanel = [](ViewController *panel, int x) {
        // qobject_cast yields null for any panel that is not a CitysListViewController, so such a
        // panel is left where it is.
        if (auto *cities = qobject_cast<CitysListViewController *>(panel))
            cities->slideTo(x);
    };
    registry.cardCityPicker = [](const QList<QSharedPointer<CityListModel>> &provinces) -> ViewController * {
        return CitysViewController::withProvinces(provinces);
    };
    registry.couponWalletScreen = []() -> ViewController * { return new MyFavors; };
    registry.paymentScreen = [](const PaymentOpening &opening) -> ViewController * { return new PaymentViewController(opening); };
}

} // namespace

ScreenRegistry &ScreenRegistry::shared()
{
    // A function-local static built by a lambda that runs at once: it is made on the first call,
    // and every maker is in place before any caller can see it.
    static ScreenRegistry registry = [] {
        ScreenRegistry made;
        registerMakers(made);
        return made;
    }();
    return registry;
}

bool ScreenRegistry::push(ViewController *from, const std::function<ViewController *()> &make)
{
    NavigationController *navigation = from ? from->navigationController() : nullptr;
    // make runs only when both a maker and a navigation controller exist, so no screen is made
    // that could not be shown.
    if (!make || !navigation)
        return false;
    ViewController *screen = make();
    if (!screen)
        return false;
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
    return true;
}

void ScreenRegistry::openAccount(ViewController *from) const
{
    const AppDelegateState &app = AppDelegateState::shared();
    // Both conditions must hold: a logged-in flag with an empty user record still leads to the
    // login screen.
    push(from, app.isUserLogin && !app.userModel.isEmpty() ? userCentre : loginScreen);
}

bool ScreenRegistry::showLoginAfterLogOut(ViewController *from) const
{
    NavigationController *navigation = from ? from->navigationController() : nullptr;
    const QList<ViewController *> stack = navigation ? navigation->viewControllers() : QList<ViewController *>();
    // The maker runs only when the stack has a first screen to keep; without a navigation
    // controller the stack is empty and false is returned.
    ViewController *login = !stack.isEmpty() && loginScreen ? loginScreen() : nullptr;
    if (!login)
        return false;
    login->setHidesBottomBarWhenPushed(true);
    // The whole stack is replaced in one animated step, so [home, account, settings] becomes
    // [home, login].
    navigation->setViewControllers({stack.first(), login}, true);
    return true;
}
