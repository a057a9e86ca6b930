#include "processor/ParameterTexts.h"

#include <cmath>

namespace
{
    // Halves go away from zero, as the step and multiplier tables assume.
    double nearest (double x)
    {
        return std::round (x);
    }
}

namespace ParameterTexts
{
    // A small negative value prints as zero but keeps its sign.
    juce::String withoutNegativeZero (juce::String text)
    {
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

    float multiplierForPosition (int position)
    {
        return (float) (nearest (std::pow ((double) position, 1.58496) * 25.0 + 25.0) / 100.0);
    }

    juce::String multiplier (float v)
    {
        return fixed (multiplierForPosition ((int) v), 2);
    }

    int stepDb (int n)
    {
        const auto magnitude = nearest (std::pow ((double) std::abs (n), 1.25272) * 1.56076 + 0.159416);
        return n > 0 ? (int) magnitude : -(int) magnitude;
    }

    juce::String eqGain (float v, float eqGainMultiplier)
    {
        return fixed ((double) ((float) stepDb ((int) v) * eqGainMultiplier), 2);
    }

    float number (const juce::String& text)
    {
        return text.getFloatValue();
    }

    float minusMagnitude (const juce::String& text)
    {
        return -std::abs (number (text));
    }

    int positionOfLabel (const juce::String& text, const juce::StringArray& labels)
    {
        const auto typed = text.trim();

        for (int i = 0; i < labels.size(); ++i)
            if (typed.equalsIgnoreCase (labels[i]))
                return i;

        return -1;
    }
}
