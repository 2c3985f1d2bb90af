#include "app/ScreenRegistry.h"

ScreenRegistry &ScreenRegistry::shared()
{
    // The makers of the screens that others open are set here, one line each.
    static ScreenRegistry registry;
    return registry;
}
