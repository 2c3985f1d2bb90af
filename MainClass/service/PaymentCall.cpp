/*
 * Reads the shared payment-call mark and clears it in one exchange.
 */
#include "service/PaymentCall.h"

#include "core/app/AppDelegateState.h"

#include <utility>

bool PaymentCall::takeMark()
{
    return std::exchange(AppDelegateState::shared().isContentAliPay, false);
}
