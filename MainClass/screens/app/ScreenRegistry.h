#pragma once
// How one screen opens another that lives in a different part of the app: each screen that can
// be opened from elsewhere registers its maker here at start, so the openers need not know it.
// A maker that is not registered opens nothing.
#include <QString>
#include <functional>

struct PaymentOpening;
class HomePageModel;
class HomePageController;
class ViewController;

struct ScreenRegistry
{
    // The movie detail screen for a record.
    std::function<ViewController *(const HomePageModel &)> detailScreen;
    // The login screen and the user centre.
    std::function<ViewController *()> loginScreen;
    std::function<ViewController *()> userCentre;
    // Registration, password reset, and binding a social login (its open id; Sina Weibo or QQ)
    // to a phone number.
    std::function<ViewController *()> regScreen;
    std::function<ViewController *()> findPwdScreen;
    std::function<ViewController *(const QString &openID, bool isSina)> bindScreen;
    // Binding a new smart card to the account.
    std::function<ViewController *()> addCardScreen;
    // The payment screen, for one showing, the ticked cart rows or an unpaid order.
    std::function<ViewController *(const PaymentOpening &)> paymentScreen;
    // The home tab's current-city panel: slides it in or out over the tab bar controller.
    std::function<void(HomePageController *)> toggleCityPanel;
    // The home tab's city lookup by the device's position, started when the tab loads.
    std::function<void(HomePageController *)> startLocationLookup;
    // The cart, orders and activities tabs.
    std::function<ViewController *()> cartTab;
    std::function<ViewController *()> ordersTab;
    std::function<ViewController *()> activitiesTab;

    static ScreenRegistry &shared();

    // Makes a screen with make and pushes it on from's navigation, the tab bar hidden under it;
    // false when nothing was pushed (no maker, no navigation, or the maker made none).
    static bool push(ViewController *from, const std::function<ViewController *()> &make);
    // The account button: the user centre when a user name is stored (whatever the login flag
    // says), else the login screen.
    void openAccount(ViewController *from) const;
};
