#pragma once
// The payment-call mark. The payment screen sets isContentAliPay of the shared state just before
// it sends one of its payment requests; the sender of the next builder request takes the mark
// (reads and clears it), so that request alone goes without ".action" and hears its answer as
// raw text. This is the one place the service reads the mark.
namespace PaymentCall {

// Whether the request being sent now is a payment call; the mark is cleared.
bool takeMark();

} // namespace PaymentCall
