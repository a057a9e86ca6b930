/*
 * Cuts artwork strips into frames, looks frames up by index, and draws them stretched or fitted to
 * a width.
 */
#include "laf/FilmStrip.h"

namespace FilmStrip
{
juce::Array<juce::Image> cut (const juce::Image& strip, int count)
{
    juce::Array<juce::Image> frames;

    if (! strip.isValid() || count < 1)
        return frames;

    // Integer division: a strip 100 high cut into 3 gives frames 33 high at 0, 33 and 66, leaving
    // the last pixel row unused.
    const auto frameHeight = strip.getHeight() / count;

    for (int i = 0; i < count; ++i)
        frames.add (strip.getClippedImage ({ 0, i * frameHeight, strip.getWidth(), frameHeight }));

    return frames;
}

juce::Image frame (const juce::Array<juce::Image>& frames, int index)
{
    return juce::isPositiveAndBelow (index, frames.size()) ? frames.getReference (index) : juce::Image();
}

void drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    if (! image.isValid() || area.isEmpty() || g.isClipEmpty())
        return;

    // Each axis is scaled separately: a 40 x 20 image on an 80 x 10 area scales by 2 and 0.5, then
    // moves to the area's corner.
    const auto transform = juce::AffineTransform::scale (area.getWidth() / (float) image.getWidth(),
                                                         area.getHeight() / (float) image.getHeight())
                               .translated (area.getX(), area.getY());
    g.drawImageTransformed (image, transform, false);
}

juce::Rectangle<float> fitWidthCentred (const juce::Image& image, float w, float h)
{
    if (! image.isValid())
        return {};

    // For example, a 200 x 100 image at w 100 is 50 high, and in h 80 it starts at y 15.
    const auto imageHeight = w * (float) image.getHeight() / (float) image.getWidth();
    return { 0.0f, (h - imageHeight) / 2.0f, w, imageHeight };
}
} // namespace FilmStrip
