/*
 * Polls the gain reduction every 40 ms, clamped to 0.001..6 dB. It draws the dark lamp frame with
 * the lit frame over it, at an opacity taken from the latest reading. A ramped level, which jumps
 * up on a rise and ramps down otherwise, decides whether the lamp keeps repainting.
 */
#include "editor/GRLED.h"

#include "dsp/RampTarget.h"
#include "laf/FilmStrip.h"
#include "resources/Artwork.h"

#include <cmath>

namespace
{
constexpr float minReading = 0.001f;
constexpr float fullScaleDb = 6.0f;
constexpr int stepsPerTick = 101;
} // namespace

GRLED::GRLED (std::function<float()>&& gainReductionDb)
    : GRLED (std::move (gainReductionDb), Artwork::grLampStrip())
{
}

GRLED::GRLED (std::function<float()>&& gainReductionDb, const juce::Image& lampStrip)
    : grGetter (std::move (gainReductionDb))
{
    frames = FilmStrip::cut (lampStrip, frameCount);
    // A ramp of 0.005 s at 44100 takes 220 steps; at 101 steps per tick it finishes in three
    // ticks.
    level.reset (rampRate, 0.005);
    level.setCurrentAndTargetValue (0.0f);
    setInterceptsMouseClicks (false, false);
    startTimer (0, refreshMs);
}

GRLED::~GRLED()
{
    stopTimer (0);
}

float GRLED::brightness (float reductionDb)
{
    // A 3 dB reduction gives 0.5 to the power 0.75, about 0.59.
    return std::pow (juce::jlimit (0.0f, 1.0f, reductionDb / fullScaleDb), 0.75f);
}

void GRLED::timerCallback (int timerId)
{
    if (timerId != 0)
        return;

    grDb = juce::jlimit (minReading, fullScaleDb, grGetter ? grGetter() : 0.0f);

    if (grDb != previousGrDb || grDb == 1.0f)
    {
        if (grDb > level.getCurrentValue())
            level.setCurrentAndTargetValue (grDb);
        else
            Ramp::setTarget (level, grDb);
    }
    else if (off != 0 || level.getCurrentValue() < 20.0f)
    {
        // Reached on a repeated reading: the level ramps towards zero.
        Ramp::setTarget (level, 0.0f);
    }

    if (level.getCurrentValue() > 0.0f)
        repaint();

    level.skip (stepsPerTick);
    previousGrDb = grDb;
}

void GRLED::paint (juce::Graphics& g)
{
    const auto dark = FilmStrip::frame (frames, 0);
    const auto area = FilmStrip::fitWidthCentred (dark, (float) getWidth(), (float) getHeight());

    FilmStrip::drawStretched (g, dark, area);
    g.setOpacity (brightness (grDb));
    FilmStrip::drawStretched (g, FilmStrip::frame (frames, 1), area);
}
