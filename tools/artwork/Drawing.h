#pragma once

#include <juce_graphics/juce_graphics.h>

// Small drawing vocabulary shared by the control and panel painters: text in
// the embedded face, glows, knobs, lenses and lamps. Everything is drawn with
// the software renderer, so the output depends on nothing but this code and
// the font.
class Drawing
{
public:
    explicit Drawing (juce::Typeface::Ptr face);

    juce::Font font (float height) const;

    void text (juce::Graphics&, const juce::String&, juce::Rectangle<float>, float height, juce::Colour,
               juce::Justification = juce::Justification::centred, float boldness = 0.0f) const;

    // Light text with a dark shadow under it, or dark text with a light edge
    // under it: the legend looks cut into the metal.
    void engraved (juce::Graphics&, const juce::String&, juce::Rectangle<float>, float height, juce::Colour ink,
                   juce::Colour edge, juce::Justification = juce::Justification::centred, float boldness = 0.0f) const;

    // Text that glows: a blurred halo in the colour under a crisp core.
    void glowingText (juce::Graphics&, const juce::String&, juce::Rectangle<float>, float height, juce::Colour core,
                      juce::Colour halo, float boldness = 0.0f) const;

    juce::Path textPath (const juce::String&, juce::Rectangle<float>, float height, juce::Justification) const;

    static void softShadow (juce::Graphics&, juce::Point<float> centre, float radius, float strength);
    static void glow (juce::Graphics&, juce::Point<float> centre, float radius, juce::Colour);
    static void blurInto (juce::Graphics&, const juce::Image& source, float radius, juce::Point<int> at);

    struct KnobStyle
    {
        juce::Colour body, bodyDark, cap, capDark, pointer, skirt, skirtDark;
        bool skirted = false;
        bool knurled = true;
        float capFraction = 0.55f;
    };
    static void knob (juce::Graphics&, juce::Point<float> centre, float radius, double angle, const KnobStyle&);

    // The voicing emblems: 0 a half-shaded disc, 1 a rising wedge.
    static void emblem (juce::Graphics&, int which, juce::Point<float> centre, float radius, juce::Colour);

    static juce::Point<float> polar (juce::Point<float> centre, float radius, double angle);

private:
    juce::Typeface::Ptr typeface;
};
