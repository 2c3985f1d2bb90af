#include "app/ScreenRegistry.h"

#include "cities/CitysListViewController.h"
#include "movies/HomePageController.h"

ScreenRegistry &ScreenRegistry::shared()
{
    // The makers of the screens that others open are set here, one line each.
    static ScreenRegistry registry = [] {
        ScreenRegistry r;
        r.toggleCityPanel = &CitysListViewController::toggleOnHomeTab;
        r.startLocationLookup = [](HomePageController *home) { home->refreshLocalCity(); };
        return r;
    }();
    return registry;
}
