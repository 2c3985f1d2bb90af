#include "app/ScreenRegistry.h"

#include "cities/CitysListViewController.h"

ScreenRegistry &ScreenRegistry::shared()
{
    // The makers of the screens that others open are set here, one line each.
    static ScreenRegistry registry = [] {
        ScreenRegistry r;
        r.toggleCityPanel = &CitysListViewController::toggleOnHomeTab;
        return r;
    }();
    return registry;
}
