#include "processor/PeakHold.h"

void PeakHold::newMaximum (juce::uint32 nowMs) noexcept
{
    word.store (nowMs);
}

bool PeakHold::isReleased() const noexcept
{
    return (word.load() & releasedBit) != 0;
}

juce::uint32 PeakHold::releaseIfDue (juce::uint32 nowMs, juce::uint32 holdMs) noexcept
{
    for (;;)
    {
        auto judged = word.load();

        if ((judged & releasedBit) != 0)
            return 0;

        // Unsigned difference: correct across the clock's wrap-around.
        const auto elapsed = nowMs - (juce::uint32) judged;

        if (elapsed < holdMs)
            return holdMs - elapsed;

        if (word.compare_exchange_strong (judged, judged | releasedBit))
            return 0;
        // A new maximum arrived while we judged the old one: judge again.
    }
}
