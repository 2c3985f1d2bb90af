#include "app/ScreenRegistry.h"

#include "cart/ShopCarController.h"

ScreenRegistry &ScreenRegistry::shared()
{
    // The makers of the screens that others open are set here, one line each.
    static ScreenRegistry registry = [] {
        ScreenRegistry r;
        r.cartTab = [] { return new ShopCarController; };
        return r;
    }();
    return registry;
}
