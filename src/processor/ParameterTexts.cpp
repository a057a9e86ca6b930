/*
 * Turns parameter values into display texts and typed texts back into values. Every fixed-decimal
 * text passes through withoutNegativeZero. The stepped formatters truncate the value to a position
 * index before looking it up in the equaliser tables.
 */
#include "processor/ParameterTexts.h"

#include "processor/EqTables.h"

#include <cmath>

namespace ParameterTexts
{
    // A small negative value prints as zero but keeps its sign.
    juce::String withoutNegativeZero (juce::String text)
    {
        // For example, "-0.00" becomes "0.00", while "-0.50" keeps its sign because "5" is not
        // among the allowed characters.
        if (text.startsWithChar ('-') && text.substring (1).containsOnly ("0."))
            return text.substring (1);

        return text;
    }

    juce::String fixed (double v, int decimals)
    {
        return withoutNegativeZero (juce::String (v, decimals));
    }

    juce::String onOff (float v)                { return v > 0.5f ? "ON" : "OFF"; }
    juce::String twoDecimals (float v)          { return fixed (v, 2); }
    juce::String decibels (float v)             { return fixed (v, 2) + " dB"; }
    juce::String plainNumber (float v)          { return withoutNegativeZero (juce::String ((double) v)); }

    juce::String choice (float v, const juce::String& above, const juce::String& otherwise)
    {
        return v > 0.5f ? above : otherwise;
    }

    juce::String multiplier (float v)
    {
        // Positions are truncated, so 1.9 shows the text of position 1.
        return fixed (eqMultiplierForPosition ((int) v), 2);
    }

    juce::String eqGain (float v, float eqGainMultiplier)
    {
        return fixed ((double) ((float) eqFullScaleStepDb ((int) v) * eqGainMultiplier), 2);
    }

    float number (const juce::String& text)
    {
        return text.getFloatValue();
    }

    float minusMagnitude (const juce::String& text)
    {
        // Only the magnitude counts, so "12" and "-12" both give -12, which keeps a typed
        // threshold at or below zero.
        return -std::abs (number (text));
    }
}
