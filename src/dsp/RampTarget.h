#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>

// Ramps in this code base are written on the understanding that asking a
// linear ramp for a target that is, to rounding, the one it already heads for
// changes nothing: the running ramp keeps its remaining steps. The framework's
// SmoothedValue restarts the ramp unless the new target is exactly equal, so
// every ramp is driven through this function instead of setTargetValue.
namespace Ramp
{
template <typename Type>
constexpr bool nearlyEqual (Type a, Type b) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const auto diff = std::abs (a - b);
    return diff <= std::numeric_limits<Type>::min()
        || diff <= std::numeric_limits<Type>::epsilon() * std::max (std::abs (a), std::abs (b));
}

template <typename Type, typename Smoothing>
void setTarget (juce::SmoothedValue<Type, Smoothing>& ramp, Type target) noexcept
{
    if (nearlyEqual (target, ramp.getTargetValue()))
        return;

    ramp.setTargetValue (target);
}
} // namespace Ramp
