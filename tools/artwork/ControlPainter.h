/*
 * Declares the painter for the control pictures. paint takes one catalogue image entry and returns
 * the drawn image. Each private helper draws into a Graphics within a given rectangle, chosen by
 * type, frame, cell, led or lit arguments. Every member function is const, so one painter can
 * render any number of images in turn.
 */
#pragma once

#include "Drawing.h"
#include "resources/ArtworkCatalogue.h"

// Draws the film strips, button strips, lamps, needles and flash images: the
// pictures of the controls, which both themes share.
class ControlPainter
{
public:
    explicit ControlPainter (const Drawing&);

    // Null when the image belongs to another painter.
    juce::Image paint (const ArtworkCatalogue::Image&) const;

private:
    void button (juce::Graphics&, int type, int frame, juce::Rectangle<float>) const;
    void slider (juce::Graphics&, int type, int frame, int frames, juce::Rectangle<float>) const;
    void faderCap (juce::Graphics&, juce::Rectangle<float>) const;
    void faderLed (juce::Graphics&, int led, bool lit, juce::Rectangle<float>) const;
    void lamp (juce::Graphics&, int type, int cell, bool lit, juce::Rectangle<float>) const;
    void needle (juce::Graphics&, bool red, int frame, juce::Rectangle<float>) const;
    void grLamp (juce::Graphics&, bool lit, juce::Rectangle<float>) const;
    void grReadout (juce::Graphics&, juce::Rectangle<float>) const;
    void flash (juce::Graphics&, int index, juce::Rectangle<float>) const;

    void pushButtonFace (juce::Graphics&, juce::Rectangle<float>, const juce::String& legend, bool lit,
                         juce::Colour litColour) const;
    void illuminatedCap (juce::Graphics&, juce::Rectangle<float>, bool lit, juce::Colour litColour) const;
    void lever (juce::Graphics&, juce::Point<float> pivot, double angle, float length, float baseRadius) const;
    void rotaryKnob (juce::Graphics&, int type, double angle, juce::Rectangle<float>) const;

    // Held as a reference, so the Drawing given to the constructor must outlive this painter.
    const Drawing& draw;
};
