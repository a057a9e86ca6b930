/*
 * Polls the gain reduction every 40 ms, clamps it to 0.001..50 dB and shows it with one decimal on
 * a frame image. A higher reading makes the readout jump to it and restarts the 700 ms hold timer.
 * When that timer expires it sets holdReleased, and only after that do lower readings become ramp
 * targets.
 */
#include "editor/GRDisplay.h"

#include "dsp/RampTarget.h"
#include "laf/FilmStrip.h"
#include "resources/Artwork.h"

namespace
{
constexpr float minReading = 0.001f;
constexpr float maxReading = 50.0f;
constexpr int stepsPerTick = 101;
} // namespace

GRDisplay::GRDisplay (std::function<float()>&& gainReductionDb)
    : GRDisplay (std::move (gainReductionDb), Artwork::grReadoutFrame())
{
}

GRDisplay::GRDisplay (std::function<float()>&& gainReductionDb, const juce::Image& frame)
    : grGetter (std::move (gainReductionDb)), frameImage (frame)
{
    // A ramp of 0.01 s at the nominal 44100 takes 441 steps; skipping 101 steps per tick covers it
    // in five ticks.
    readout.reset (rampRate, 0.01);
    readout.setCurrentAndTargetValue (0.0f);
    setInterceptsMouseClicks (false, false);
    startTimer (refreshTimer, refreshMs);
}

GRDisplay::~GRDisplay()
{
    stopTimer (refreshTimer);
    stopTimer (holdTimer);
}

void GRDisplay::timerCallback (int timerId)
{
    if (timerId == holdTimer)
    {
        // Setting the flag lets the next refresh start ramping the readout down.
        holdReleased = 1;
        stopTimer (holdTimer);
        return;
    }

    if (timerId != refreshTimer)
        return;

    grDb = juce::jlimit (minReading, maxReading, grGetter ? grGetter() : 0.0f);

    if (grDb > readout.getCurrentValue())
    {
        readout.setCurrentAndTargetValue (grDb);
        holdReleased = 0;
        startTimer (holdTimer, holdMs);
    }
    else if (holdReleased != 0)
    {
        Ramp::setTarget (readout, grDb);
    }

    if (readout.getCurrentValue() > 0.0f)
        repaint();

    readout.skip (stepsPerTick);
}

void GRDisplay::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    auto area = FilmStrip::fitWidthCentred (frameImage, w, (float) getHeight());

    // Without its frame the readout still shows, over the whole component.
    if (area.isEmpty())
        area = getLocalBounds().toFloat();

    FilmStrip::drawStretched (g, frameImage, area);

    const auto h = area.getHeight();
    // The font height is the frame height truncated to whole pixels, times 0.95.
    juce::Font font ((float) (int) h * 0.95f, juce::Font::plain);
    font.setHorizontalScale (0.75f);
    g.setFont (font);
    g.setColour (juce::Colours::red.withAlpha (0.85f));
    // The text box runs from 27% to 82% of the width, on the frame's rows.
    g.drawText (juce::String (readout.getCurrentValue(), 1),
                juce::Rectangle<int> ((int) (0.27f * w), (int) area.getY(), (int) (0.55f * w), (int) h),
                juce::Justification::centred, false);
}
