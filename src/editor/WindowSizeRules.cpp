#include "editor/WindowSizeRules.h"

#include <cmath>
#include <limits>

namespace WindowSizeRules
{
namespace
{
// A value no float can hold (or not a number) counts as no size at all.
float storedDimension (const juce::var& value)
{
    const auto d = (double) value;
    if (! (std::abs (d) <= (double) std::numeric_limits<float>::max()))
        return 0.0f;
    return (float) d;
}

int atLeast (int value, int floor)
{
    return juce::jmax (value, floor);
}
} // namespace

Limits limitsFor (juce::Rectangle<int> userAreas)
{
    Limits limits;
    limits.maxWidth = atLeast ((int) (0.9f * (float) userAreas.getWidth()), limits.minWidth);
    limits.maxHeight = atLeast ((int) (0.9f * (float) userAreas.getHeight()), limits.minHeight);
    return limits;
}

bool isAcceptable (const juce::var& storedWidth, const juce::var& storedHeight)
{
    const auto w = storedDimension (storedWidth);
    const auto h = storedDimension (storedHeight);

    if (! (w > 0.0f && h > 0.0f))
        return false;

    const float ratio = w / h;
    const float tenths = std::floor (ratio * 10.0f);
    return tenths / 10.0f == 1.3f;
}

juce::Point<int> initialSize (const juce::var& storedWidth, const juce::var& storedHeight, const Limits& limits)
{
    if (! isAcceptable (storedWidth, storedHeight))
        return { defaultWidth, defaultHeight };

    // Too large: scaled as a whole so that the stored shape survives, the
    // side that meets its limit taking the limit exactly. Only then is it a
    // whole number of pixels.
    auto w = (double) storedDimension (storedWidth);
    auto h = (double) storedDimension (storedHeight);
    const auto maxW = (double) limits.maxWidth, maxH = (double) limits.maxHeight;

    if (w > maxW || h > maxH)
    {
        if (w / maxW >= h / maxH)
        {
            h = h * (maxW / w);
            w = maxW;
        }
        else
        {
            w = w * (maxH / h);
            h = maxH;
        }
    }

    w = juce::jlimit ((double) limits.minWidth, maxW, w);
    h = juce::jlimit ((double) limits.minHeight, maxH, h);
    return { (int) w, (int) h };
}
} // namespace WindowSizeRules
