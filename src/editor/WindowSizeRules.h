#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

// The editor window's size rules: which saved size is taken, the smallest and
// largest window the displays allow, and the fixed aspect ratio of the
// 808.5 x 603 design canvas.
namespace WindowSizeRules
{
constexpr int defaultWidth = 808;
constexpr int defaultHeight = 603;

// The design canvas's ratio as the window keeps it: 808.5 / 603 in single
// precision, widened (about 1.3407960).
inline double aspectRatio() { return (double) (808.5f / 603.0f); }

struct Limits
{
    int minWidth = defaultWidth, minHeight = defaultHeight;
    int maxWidth = defaultWidth, maxHeight = defaultHeight;

    // A host may resize the window unless it has only the one size.
    bool resizable() const { return minWidth != maxWidth || minHeight != maxHeight; }
};

// Limits for displays whose user areas (desktop less menu bar and dock) span
// the given box: at most 90 % of it, never below the default size.
Limits limitsFor (juce::Rectangle<int> userAreas);

// Whether a stored width and height (as the settings tree holds them, a
// missing entry being the text "InvalidTree") name a size of the window's
// shape: both positive and the ratio's first decimal 1.3.
bool isAcceptable (const juce::var& storedWidth, const juce::var& storedHeight);

// The size a window opens at: the stored size when it is acceptable, brought
// within the limits before it is turned into whole pixels (a stored size too
// large for an int must not overflow), else the default size.
juce::Point<int> initialSize (const juce::var& storedWidth, const juce::var& storedHeight, const Limits& limits);
} // namespace WindowSizeRules
