#include "app/ScreenRegistry.h"

#include "payment/OrderController.h"

ScreenRegistry &ScreenRegistry::shared()
{
    // The makers of the screens that others open are set here, one line each.
    static ScreenRegistry registry = [] {
        ScreenRegistry made;
        made.ordersTab = []() -> ViewController * { return new OrderController; };
        return made;
    }();
    return registry;
}
