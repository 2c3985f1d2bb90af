#include "app/ScreenRegistry.h"

ScreenRegistry &ScreenRegistry::shared()
{
    static ScreenRegistry registry;
    return registry;
}
