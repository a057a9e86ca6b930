#pragma once

#include <juce_graphics/juce_graphics.h>

// The colours of one panel theme: 1 the new (dark graphite), 0 the old
// (warm grey enamel with black legends).
struct Theme
{
    juce::Colour panelTop, panelBottom;
    juce::Colour plateTop, plateBottom, plateEdge, plateHighlight;
    juce::Colour ink, inkEdge, accent, scale;
    juce::Colour bar, barEdge;
    juce::Colour meterFaceTop, meterFaceBottom, meterInk, meterRed, meterBezel;
    juce::Colour slot;
    juce::Colour hubRing;

    static Theme forIndex (int theme);
};
