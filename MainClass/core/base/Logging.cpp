/*
 * Defines the categories Logging.h declares; the "corvina.<area>" names are what logging rules
 * match.
 */
#include "core/base/Logging.h"

Q_LOGGING_CATEGORY(lcApp, "corvina.app")
Q_LOGGING_CATEGORY(lcBase, "corvina.base")
Q_LOGGING_CATEGORY(lcService, "corvina.service")
Q_LOGGING_CATEGORY(lcUi, "corvina.ui")
Q_LOGGING_CATEGORY(lcAccount, "corvina.account")
Q_LOGGING_CATEGORY(lcCards, "corvina.cards")
Q_LOGGING_CATEGORY(lcCoupons, "corvina.coupons")
Q_LOGGING_CATEGORY(lcCities, "corvina.cities")
Q_LOGGING_CATEGORY(lcMovies, "corvina.movies")
Q_LOGGING_CATEGORY(lcCart, "corvina.cart")
Q_LOGGING_CATEGORY(lcPayment, "corvina.payment")
Q_LOGGING_CATEGORY(lcCanvas, "corvina.canvas")
