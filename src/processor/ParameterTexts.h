#pragma once

#include <juce_core/juce_core.h>

// How parameter values turn into the texts the host and the panel show, and
// how typed texts turn back into values.
namespace ParameterTexts
{
    juce::String withoutNegativeZero (juce::String text);

    // v with exactly `decimals` places; never "-0.00".
    juce::String fixed (double v, int decimals);

    juce::String onOff (float v);
    juce::String twoDecimals (float v);
    juce::String decibels (float v);
    juce::String plainNumber (float v);
    juce::String choice (float v, const juce::String& above, const juce::String& otherwise);

    // "EQ Mult." position 0, 1, 2 shows 0.25, 0.5, 1.00.
    juce::String multiplier (float v);

    // An equaliser gain position's full-scale step times the multiplier of
    // the last band update: the dB the band really applies.
    juce::String eqGain (float v, float eqGainMultiplier);

    // The text's leading number; text without one gives 0.
    float number (const juce::String& text);
    float minusMagnitude (const juce::String& text);
}
