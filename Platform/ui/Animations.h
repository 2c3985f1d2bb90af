#pragma once
// The one switch for animated transitions, scrolls and fades, and their duration. It is off by
// default under the offscreen platform, where every transition then completes at once.
namespace Animations {

bool enabled();
void setEnabled(bool enabled);
constexpr int kTransitionMs = 300;

} // namespace Animations
