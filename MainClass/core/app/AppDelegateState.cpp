/*
 * Keeps one pointer to the shared state. Until a delegate calls becomeShared() it points at a
 * function-local standalone state; becomeShared() copies the current fields into the caller and
 * takes the pointer, and destroying the holder clears it.
 */
#include "core/app/AppDelegateState.h"

namespace {
AppDelegateState *&current()
{
    static AppDelegateState *state = nullptr;
    return state;
}
} // namespace

AppDelegateState &AppDelegateState::shared()
{
    if (!current()) {
        static AppDelegateState standalone;
        current() = &standalone;
    }
    return *current();
}

AppDelegateState::~AppDelegateState()
{
    if (current() == this)
        current() = nullptr;
}

void AppDelegateState::becomeShared()
{
    if (current() && current() != this)
        *this = *current();
    current() = this;
}

void AppDelegateState::resetSharedState()
{
    *this = AppDelegateState();
}
