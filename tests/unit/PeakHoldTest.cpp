/*
 * Checks PeakHold's release timing: newMaximum stamps a time, and releaseIfDue, given a later time
 * and the hold length, returns the milliseconds still to wait, or 0 once the hold has run out and
 * isReleased turns true.
 */
#include <gtest/gtest.h>

#include "processor/PeakHold.h"

namespace
{
    constexpr juce::uint32 holdMs = 1000;

    struct HoldCase
    {
        const char* name;
        juce::uint32 maximumAt, judgedAt;
        juce::uint32 expectedWait;   // 0: released
    };

    TEST (PeakHold, ReleasesOnlyAfterTheHoldSinceTheLatestMaximum)
    {
        // The elapsed time wraps with the 32-bit clock. From 0xFFFFFF00 to 0xF0 is 0x100 + 0xF0 =
        // 496 ms, which leaves 504 ms to wait. To 0x300 is 1024 ms, which is past the 1000 ms
        // hold.
        const HoldCase cases[] = {
            { "just after", 5000, 5001, 999 },
            { "one ms early", 5000, 5999, 1 },
            { "exactly due", 5000, 6000, 0 },
            { "long after", 5000, 90000, 0 },
            { "clock wrapped", 0xFFFFFF00u, 0x000000F0u, holdMs - 0x1F0u },
            { "clock wrapped and due", 0xFFFFFF00u, 0x00000300u, 0 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            PeakHold hold;
            hold.newMaximum (c.maximumAt);
            EXPECT_EQ (hold.releaseIfDue (c.judgedAt, holdMs), c.expectedWait);
            EXPECT_EQ (hold.isReleased(), c.expectedWait == 0);
        }
    }

    TEST (PeakHold, ANewMaximumHoldsAgainAndAReleasedHoldStaysReleased)
    {
        PeakHold hold;
        EXPECT_FALSE (hold.isReleased()) << "a fresh meter holds until its first release";

        hold.newMaximum (100);
        EXPECT_EQ (hold.releaseIfDue (1100, holdMs), 0u);
        EXPECT_EQ (hold.releaseIfDue (1101, holdMs), 0u) << "a released hold reports nothing to wait for";
        EXPECT_TRUE (hold.isReleased());

        // After the release, a maximum at 1200 starts a fresh hold. Judged at 1300, 100 ms have
        // passed and 900 remain.
        hold.newMaximum (1200);
        EXPECT_FALSE (hold.isReleased());
        EXPECT_EQ (hold.releaseIfDue (1300, holdMs), 900u);
    }
}
