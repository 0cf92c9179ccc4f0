#pragma once
// The four animations of the pixel wave, in the order the cycle steps through them.
#include <array>

namespace velmo {

enum class AnimMode { outerPulse, innerPulse, negative, breathe };

inline constexpr std::array<AnimMode, 4> allAnimModes = {
    AnimMode::outerPulse, AnimMode::innerPulse, AnimMode::negative, AnimMode::breathe};

} // namespace velmo
