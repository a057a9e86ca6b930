#include <gtest/gtest.h>

#include "editor/PanelLayout.h"

#include <set>
#include <string>

TEST (PanelLayout, TableIsInTheOrderOfItsControls)
{
    const auto& controls = PanelLayout::controls();
    std::set<std::string> members;
    for (std::size_t i = 0; i < controls.size(); ++i)
    {
        EXPECT_EQ (static_cast<std::size_t> (controls[i].control), i) << controls[i].member;
        members.insert (controls[i].member);
    }
    EXPECT_EQ (members.size(), PanelLayout::controlCount);
}

TEST (PanelLayout, ClickPointsSitAroundTheirKnobs)
{
    const auto points = PanelLayout::clickPoints();
    int frequencies = 0;
    int gains = 0;
    for (const auto& p : points)
    {
        (p.gain ? gains : frequencies)++;
        const auto& knob = PanelLayout::entry (p.knob).bounds;
        // Corner = knob corner + fraction x knob size; e.g. gain point 5 is at
        // (0.32, -0.28) and is 20 x 20.
        const auto offset = p.gain ? PanelLayout::gainPointOffset (p.index) : PanelLayout::freqPointOffset (p.index);
        EXPECT_FLOAT_EQ (p.bounds.x, knob.x + offset.x * knob.w);
        EXPECT_FLOAT_EQ (p.bounds.y, knob.y + offset.y * knob.h);
    }
    EXPECT_EQ (frequencies, 28);
    EXPECT_EQ (gains, 44);

    const auto& lowGain = PanelLayout::entry (PanelLayout::Control::lowGainSlider).bounds;
    const auto& zeroDb = points[28 + 5];
    EXPECT_EQ (zeroDb.knob, PanelLayout::Control::lowGainSlider);
    EXPECT_FLOAT_EQ (zeroDb.bounds.x, lowGain.x + 0.32f * 55.5f);
    EXPECT_FLOAT_EQ (zeroDb.bounds.y, lowGain.y - 0.28f * 85.0f);
    EXPECT_FLOAT_EQ (zeroDb.bounds.h, 20.0f);
    EXPECT_FLOAT_EQ (points[28 + 4].bounds.h, 17.5f);
}

// Every control lies whole on the canvas; at the smallest window (808 x 603),
// scaled as the panel scales the table, none reaches under the resize corner
// that the window draws over the panel's bottom right.
TEST (PanelLayout, ControlsLieOnTheCanvasClearOfTheResizeCorner)
{
    constexpr int width = 808, height = 603;
    constexpr int cornerX = width - PanelLayout::resizeCornerPixels;
    constexpr int cornerY = height - PanelLayout::resizeCornerPixels;
    const auto pixelsX = [] (float units) { return (int) (units * (float) width / PanelLayout::designWidth); };
    const auto pixelsY = [] (float units) { return (int) (units * (float) height / PanelLayout::designHeight); };

    for (const auto& entry : PanelLayout::controls())
    {
        const auto& r = entry.bounds;
        EXPECT_GE (r.x, 0.0f) << entry.member;
        EXPECT_GE (r.y, 0.0f) << entry.member;
        EXPECT_LE (r.right(), PanelLayout::designWidth) << entry.member;
        EXPECT_LE (r.bottom(), PanelLayout::designHeight) << entry.member;

        const auto right = pixelsX (r.x) + pixelsX (r.w);
        const auto bottom = pixelsY (r.y) + pixelsY (r.h);
        EXPECT_FALSE (right > cornerX && bottom > cornerY)
            << entry.member << " reaches under the resize corner, to " << right << ", " << bottom;
    }

    // Moved no further than that needs: flush with the right edge, its
    // bottom on the corner's top.
    const auto& size = PanelLayout::entry (PanelLayout::Control::saveSizeButton).bounds;
    EXPECT_EQ (size.right(), PanelLayout::designWidth);
    EXPECT_EQ (pixelsY (size.y) + pixelsY (size.h), cornerY);
    EXPECT_EQ (size.w, 32.5f);
    EXPECT_EQ (size.h, 15.0f);
}
