#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

/** The hold of one channel's level meters: after a new maximum the meters stay
    up for the hold time, then may fall.

    The audio thread stamps each new maximum with the millisecond clock; the
    message thread's hold timer releases the hold once the time since the latest
    stamp has run out. Stamp and release share one atomic word and the release
    is a compare-and-swap on the stamp it judged, so a maximum that arrives while
    the timer decides is never released early. */
class PeakHold
{
public:
    /** Audio thread: a new maximum at this time holds the meters again. */
    void newMaximum (juce::uint32 nowMs) noexcept;

    /** Any thread: true once the hold has run out (the meters may fall). */
    bool isReleased() const noexcept;

    /** Message thread: releases the hold if holdMs have passed since the latest
        maximum. Returns 0 when the hold is (now) released, else the milliseconds
        still to wait. */
    juce::uint32 releaseIfDue (juce::uint32 nowMs, juce::uint32 holdMs) noexcept;

private:
    static constexpr std::uint64_t releasedBit = std::uint64_t (1) << 32;
    std::atomic<std::uint64_t> word { 0 };
};
