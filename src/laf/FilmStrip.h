#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Artwork comes as strips of equally tall frames stacked top to bottom. The
// frames are sub-images of the cached strip, so cutting copies no pixels.
namespace FilmStrip
{
// Frame i is (0, i * fh, width, fh) with fh = height / count in integers. A null
// strip or a count below 1 gives no frames.
juce::Array<juce::Image> cut (const juce::Image& strip, int count);

// The frame, or a null image when the index lies outside the strip.
juce::Image frame (const juce::Array<juce::Image>& frames, int index);

// Draws the image stretched onto the area (aspect ratio not kept). A null
// image, an empty area or an empty clip draws nothing.
void drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area);

// Placement shared by the meters: width w, height from the image's aspect
// ratio, centred vertically in a component of height h.
juce::Rectangle<float> fitWidthCentred (const juce::Image& image, float w, float h);
} // namespace FilmStrip
