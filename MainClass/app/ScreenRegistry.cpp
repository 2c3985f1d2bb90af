#include "app/ScreenRegistry.h"

#include "movies/DescViewController.h"

ScreenRegistry &ScreenRegistry::shared()
{
    static ScreenRegistry registry = [] {
        ScreenRegistry r;
        // The makers of the screens that others open are set here, one line each.
        r.detailScreen = [](const HomePageModel &model) -> ViewController * { auto *s = new DescViewController; s->setModel(model); return s; };
        return r;
    }();
    return registry;
}
