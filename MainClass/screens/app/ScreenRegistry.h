#pragma once
// How one screen opens another that lives in a different part of the app: each screen that can
// be opened from elsewhere registers its maker here at start, so the openers need not know it.
// A maker that is not registered opens nothing.
//
// A screen never includes a screen header of another area (the include_paths test fails on
// one): it opens that screen through a maker here. Makers for screens another area creates
// directly: the city panel in registration layout and the card-city picker with a province list.
#include <QList>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <functional>

struct PaymentOpening;
class CityListModel;
class HomePageModel;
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
    // The user centre's smart-card list and coupon wallet.
    std::function<ViewController *()> cardListScreen;
    std::function<ViewController *()> couponWalletScreen;
    // Binding a new smart card to the account.
    std::function<ViewController *()> addCardScreen;
    // The payment screen, for one showing, the ticked cart rows or an unpaid order.
    std::function<ViewController *(const PaymentOpening &)> paymentScreen;
    // The current-city panel, kicked by the home tab's city button: made on first use into the
    // tab's panel (the tab keeps it), then slid in, or out when it is in, over the tab bar
    // controller.
    std::function<void(ViewController *home, QPointer<ViewController> &panel)> toggleCityPanel;
    // The same panel in registration layout, with the registration screen's province list: it
    // lies just outside the right edge, where the screen puts it.
    std::function<ViewController *(const QList<QSharedPointer<CityListModel>> &provinces)> registrationCityPanel;
    // Slides a panel made by either to x (0.4 s); kCityPanelWidth is its width.
    std::function<void(ViewController *panel, int x)> slideCityPanel;
    static constexpr int kCityPanelWidth = 320;
    // The card-city picker with a province list (the card forms push it); none while the list
    // is empty.
    std::function<ViewController *(const QList<QSharedPointer<CityListModel>> &provinces)> cardCityPicker;
    // The cart, orders and activities tabs.
    std::function<ViewController *()> cartTab;
    std::function<ViewController *()> ordersTab;
    std::function<ViewController *()> activitiesTab;

    static ScreenRegistry &shared();

    // Makes a screen with make and pushes it on from's navigation, the tab bar hidden under it;
    // false when nothing was pushed (no maker, no navigation, or the maker made none).
    static bool push(ViewController *from, const std::function<ViewController *()> &make);
    // The account button: the user centre for a logged-in user with an account record, else the
    // login screen (which offers a stored login's phone number).
    void openAccount(ViewController *from) const;
    // After a log-out from an account screen: a new login screen takes the place of every screen
    // above the first of from's navigation, the tab bar hidden under it; its back button then
    // leads to that first screen. False when nothing was shown (no navigation, no maker).
    bool showLoginAfterLogOut(ViewController *from) const;
};
