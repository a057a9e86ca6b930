#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A VU meter with two needles, white for the input and red for the output,
    and a peak readout under each, polled every 40 ms through getters that
    return decibels. Needles rise within two ticks and fall linearly over
    880 ms; a meter whose needles rest is not repainted. */
class IOMeter : public juce::Component, public juce::MultiTimer
{
public:
    using Getter = std::function<float()>;

    IOMeter (Getter&& inNeedle, Getter&& inReadout, Getter&& outNeedle, Getter&& outReadout);

    /** The same meter drawn from the given needle strips (141 frames each). */
    IOMeter (Getter&& inNeedle, Getter&& inReadout, Getter&& outNeedle, Getter&& outReadout,
             const juce::Image& whiteStrip, const juce::Image& redStrip);

    ~IOMeter() override;

    void paint (juce::Graphics&) override;
    void timerCallback (int timerId) override;

    /** Strip frame for a needle position in dB: the scale is spread towards
        the top (-50 dB frame 0, -12 dB frame 72, 0 dB frame 140). */
    static int needleFrame (float needleDb);

    /** Readouts at or above 0 dB turn red. */
    static juce::Colour readoutColour (float readoutDb);

    float getNeedle (bool red) const noexcept { return (red ? outNeedle : inNeedle).getCurrentValue(); }
    float getReadout (bool out) const noexcept { return out ? outReadout : inReadout; }

    static constexpr int refreshMs = 40;
    static constexpr int frameTotal = 141;

    // Set by the panel's bypass button: readouts show -60 and the needles rest.
    int bypassed = 0;

private:
    using NeedleRamp = juce::SmoothedValue<float>;

    void follow (NeedleRamp& needle, float& needleDb, float& readout, const Getter& needleGetter,
                 const Getter& readoutGetter);
    void drawReadout (juce::Graphics&, float value, float xFraction);

    Getter inNeedleGetter, inReadoutGetter, outNeedleGetter, outReadoutGetter;
    float inNeedleDb = -100.0f, outNeedleDb = -100.0f;
    juce::Array<juce::Image> inFrames, outFrames;
    NeedleRamp inNeedle, outNeedle;
    int rampRate = 44100;
    float frameCount = (float) frameTotal;
    float inReadout = -60.0f, outReadout = -60.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IOMeter)
};
