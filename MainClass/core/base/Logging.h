#pragma once
// The app's log categories, one an area (a layer where the lines belong to no area). Every line
// of the app goes to one of them: qCDebug(lcPayment) << ..., qCWarning(...) for a fault.
//
// qCDebug asks its category first and builds the line's arguments only when its debug output is
// on, so a line may describe a whole answer. A category is turned off by the logging rules, e.g.
// QT_LOGGING_RULES="corvina.*.debug=false" or "corvina.service.debug=false".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcApp)        // corvina.app: the delegate, the tab shell, the splash
Q_DECLARE_LOGGING_CATEGORY(lcBase)       // corvina.base: the shared helpers of core/base
Q_DECLARE_LOGGING_CATEGORY(lcService)    // corvina.service: the requests sent, the transfer
Q_DECLARE_LOGGING_CATEGORY(lcUi)         // corvina.ui: the base screen and the shared widgets
Q_DECLARE_LOGGING_CATEGORY(lcAccount)    // corvina.account: every login, the account screens
Q_DECLARE_LOGGING_CATEGORY(lcCards)      // corvina.cards
Q_DECLARE_LOGGING_CATEGORY(lcCoupons)    // corvina.coupons
Q_DECLARE_LOGGING_CATEGORY(lcCities)     // corvina.cities
Q_DECLARE_LOGGING_CATEGORY(lcMovies)     // corvina.movies: home, detail, the chooser, activities
Q_DECLARE_LOGGING_CATEGORY(lcCart)       // corvina.cart: the cart store, the older purchase screens
Q_DECLARE_LOGGING_CATEGORY(lcPayment)    // corvina.payment: the payment road, its screens, orders
Q_DECLARE_LOGGING_CATEGORY(lcCanvas)     // corvina.canvas
