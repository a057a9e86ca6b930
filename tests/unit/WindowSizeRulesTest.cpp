#include "editor/WindowSizeRules.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using WindowSizeRules::Limits;

const Limits roomy = WindowSizeRules::limitsFor ({ 0, 0, 1920, 1200 });

TEST (WindowSizeRules, SavedSizeIsTakenOnlyWithTheWindowsShape)
{
    struct Case { juce::var w, h; bool accepted; };
    const Case cases[] = {
        { 1000, 746, true },           // 1.3405
        { 1200, 600, false },          // 2.0
        { 1300, 1000, true },          // 1.3 x 10 is exactly 13 in single precision
        { 1399, 1000, true },
        { 1400, 1000, false },
        { 1039, 800, false },          // 1.2988
        { 808.5, 603.0, true },
        { "1000.0", "746.0", true },   // as a preset file holds them
        { "InvalidTree", "InvalidTree", false },
        { 0, 0, false },
        { -1000, -746, false },
        { 1000, 0, false },
        { std::numeric_limits<double>::infinity(), 1000, false },
        { std::numeric_limits<double>::quiet_NaN(), 1000, false },
        { 1.3e300, 1.0e300, false },   // no float holds it
    };

    for (const auto& c : cases)
    {
        const auto expected = c.accepted ? juce::Point<int> { (int) (double) c.w, (int) (double) c.h }
                                         : juce::Point<int> { 808, 603 };
        EXPECT_EQ (WindowSizeRules::isAcceptable (c.w, c.h), c.accepted) << c.w.toString() << " x " << c.h.toString();
        EXPECT_EQ (WindowSizeRules::initialSize (c.w, c.h, roomy), expected) << c.w.toString() << " x " << c.h.toString();
    }
}

TEST (WindowSizeRules, LimitsAreNinetyPercentOfTheDisplaysButNeverBelowTheDefault)
{
    struct Case { juce::Rectangle<int> area; int maxW, maxH; bool resizable; };
    const Case cases[] = {
        { { 0, 0, 1920, 1200 }, 1728, 1080, true },
        { { 0, 0, 3840, 1080 }, 3456, 972, true },      // two displays side by side
        { { -1920, 0, 3840, 2160 }, 3456, 1944, true },
        { { 0, 0, 897, 669 }, 808, 603, false },         // 0.9 of it is below the default size
        { { 0, 0, 900, 670 }, 810, 603, true },
        { {}, 808, 603, false },                         // no display known
    };

    for (const auto& c : cases)
    {
        const auto limits = WindowSizeRules::limitsFor (c.area);
        EXPECT_EQ (limits.minWidth, 808);
        EXPECT_EQ (limits.minHeight, 603);
        EXPECT_EQ (limits.maxWidth, c.maxW) << c.area.toString();
        EXPECT_EQ (limits.maxHeight, c.maxH) << c.area.toString();
        EXPECT_EQ (limits.resizable(), c.resizable) << c.area.toString();
    }
}

TEST (WindowSizeRules, ASavedSizeBeyondTheLimitsShrinksBeforeItBecomesPixels)
{
    // On a 1920 x 1200 display (limits 1728 x 1080) the stored shape is kept:
    // the side that meets its limit takes it, the other follows the ratio.
    struct Case { juce::var w, h; double ratio; };
    const Case cases[] = {
        { 2600.0, 2000.0, 1.3 },
        { 1.3e30, 1.0e30, 1.3 },         // far beyond an int
        { 3.0e38, 2.3e38, 3.0 / 2.3 },
        { 2000.0, 1500.0, 4.0 / 3.0 },
        { 1728.0, 1300.0, 1728.0 / 1300.0 },
        { 2.0e9, 1.5e9, 4.0 / 3.0 },
    };

    for (const auto& c : cases)
    {
        const auto size = WindowSizeRules::initialSize (c.w, c.h, roomy);
        EXPECT_EQ (size.y, roomy.maxHeight) << c.w.toString() << " x " << c.h.toString();
        EXPECT_NEAR (size.x, 1080.0 * c.ratio, 1.0) << c.w.toString() << " x " << c.h.toString();
        EXPECT_LE (size.x, roomy.maxWidth);
    }

    // Wider than the display's shape: the width meets its limit.
    const Limits wideScreen = WindowSizeRules::limitsFor ({ 0, 0, 1280, 1600 });
    EXPECT_EQ (WindowSizeRules::initialSize (2600.0, 2000.0, wideScreen), (juce::Point<int> { 1152, 886 }));

    // Too small for the minimum: each side raised to it.
    const Limits smallScreen = WindowSizeRules::limitsFor ({ 0, 0, 897, 669 });
    EXPECT_EQ (WindowSizeRules::initialSize (1000, 746, smallScreen), (juce::Point<int> { 808, 603 }));
}

TEST (WindowSizeRules, AspectRatioIsTheDesignCanvasInSinglePrecision)
{
    EXPECT_NEAR (WindowSizeRules::aspectRatio(), 808.5 / 603.0, 1e-7);
    EXPECT_NE (WindowSizeRules::aspectRatio(), 808.5 / 603.0);
    EXPECT_EQ ((float) WindowSizeRules::aspectRatio(), 808.5f / 603.0f);
}
} // namespace
