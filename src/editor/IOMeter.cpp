/*
 * Drives two needles and two numeric readouts from four getters, polled every 40 ms. On each tick
 * follow() adds 3 dB to a needle reading, clamps it to -50..0 dB and makes it the ramp target. The
 * ramp then advances by many steps when rising and by few when falling. paint() picks a frame from
 * each needle strip by its ramped value, draws the red needle under the white one and prints the
 * readouts below.
 */
#include "editor/IOMeter.h"

#include "dsp/RampTarget.h"
#include "laf/FilmStrip.h"
#include "resources/Artwork.h"

#include <cmath>

namespace
{
constexpr float restDb = -50.0f;
constexpr float silentDb = -100.0f;
constexpr float bypassedReadout = -60.0f;

// The needles show the VU value 3 dB higher, so -3 dB reaches full scale.
constexpr float needleOffsetDb = 3.0f;

// With a 220-step ramp, a rise covers 200 steps in the first tick and the rest in the second; a
// fall at 10 steps per tick takes 22 ticks, or 880 ms.
constexpr int riseSteps = 200;
constexpr int fallSteps = 10;

// Every frame i starts at (int) (i * f), f the strip height / frame count as
// a float, so a strip that does not divide evenly still spreads over all of it.
juce::Array<juce::Image> cutNeedleStrip (const juce::Image& strip, int count)
{
    juce::Array<juce::Image> frames;

    // An invalid strip yields no frames.
    if (! strip.isValid())
        return frames;

    // A 1000-pixel strip cut into 141 frames gives f of about 7.09: frame 1 starts at row 7, and
    // every frame is 7 rows high.
    const auto f = (float) strip.getHeight() / (float) count;

    for (int i = 0; i < count; ++i)
        frames.add (strip.getClippedImage ({ 0, (int) ((float) i * f), strip.getWidth(), (int) f }));

    return frames;
}
} // namespace

IOMeter::IOMeter (Getter&& inNeedleSource, Getter&& inReadoutSource, Getter&& outNeedleSource,
                  Getter&& outReadoutSource)
    : IOMeter (std::move (inNeedleSource), std::move (inReadoutSource), std::move (outNeedleSource),
               std::move (outReadoutSource), Artwork::needleStrip (false), Artwork::needleStrip (true))
{
}

IOMeter::IOMeter (Getter&& inNeedleSource, Getter&& inReadoutSource, Getter&& outNeedleSource,
                  Getter&& outReadoutSource, const juce::Image& whiteStrip, const juce::Image& redStrip)
    : inNeedleGetter (std::move (inNeedleSource)),
      inReadoutGetter (std::move (inReadoutSource)),
      outNeedleGetter (std::move (outNeedleSource)),
      outReadoutGetter (std::move (outReadoutSource)),
      inFrames (cutNeedleStrip (whiteStrip, frameTotal)),
      outFrames (cutNeedleStrip (redStrip, frameTotal))
{
    for (auto* needle : { &inNeedle, &outNeedle })
    {
        needle->reset (rampRate, 0.005);
        needle->setCurrentAndTargetValue (restDb);
    }

    setInterceptsMouseClicks (false, false);
    startTimer (0, refreshMs);
}

IOMeter::~IOMeter()
{
    stopTimer (0);
}

int IOMeter::needleFrame (float needleDb)
{
    // p is the position on the -50..0 dB scale. For -25 dB, p is 0.5; 0.5^2.4 is about 0.19, and
    // times 140 that rounds to frame 27.
    const auto p = juce::jlimit (0.0f, 1.0f, (needleDb - restDb) / -restDb);
    return (int) std::lround ((double) ((float) (frameTotal - 1) * std::pow (p, 2.4f)));
}

juce::Colour IOMeter::readoutColour (float readoutDb)
{
    return readoutDb < 0.0f ? juce::Colours::white : juce::Colours::red;
}

void IOMeter::follow (NeedleRamp& needle, float& needleDb, float& readout, const Getter& needleGetter,
                      const Getter& readoutGetter)
{
    auto reading = silentDb;

    // When bypassed, the reading stays at -100 dB and clamps to rest; a missing needle getter
    // gives -97 dB, which also rests.
    if (bypassed != 0)
    {
        readout = bypassedReadout;
    }
    else
    {
        reading = (needleGetter ? needleGetter() : silentDb) + needleOffsetDb;
        readout = readoutGetter ? readoutGetter() : bypassedReadout;
    }

    needleDb = juce::jlimit (restDb, 0.0f, reading);
    // The direction is judged against the ramp's current value, before the new target is set.
    const auto rising = needleDb >= needle.getCurrentValue();
    Ramp::setTarget (needle, needleDb);
    needle.skip (rising ? riseSteps : fallSteps);
}

void IOMeter::timerCallback (int timerId)
{
    if (timerId != 0)
        return;

    follow (inNeedle, inNeedleDb, inReadout, inNeedleGetter, inReadoutGetter);
    follow (outNeedle, outNeedleDb, outReadout, outNeedleGetter, outReadoutGetter);

    if (inNeedle.getCurrentValue() > restDb || outNeedle.getCurrentValue() > restDb)
        repaint();
}

void IOMeter::paint (juce::Graphics& g)
{
    // Both needles share the area fitted to the first white frame.
    const auto area = FilmStrip::fitWidthCentred (FilmStrip::frame (inFrames, 0), (float) getWidth(),
                                                  (float) getHeight());

    // The red output needle is drawn first, so the white input needle lies on top of it.
    FilmStrip::drawStretched (g, FilmStrip::frame (outFrames, needleFrame (outNeedle.getCurrentValue())), area);
    FilmStrip::drawStretched (g, FilmStrip::frame (inFrames, needleFrame (inNeedle.getCurrentValue())), area);

    drawReadout (g, inReadout, 0.02f);
    drawReadout (g, outReadout, 0.8f);
}

void IOMeter::drawReadout (juce::Graphics& g, float value, float xFraction)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    juce::Font font (0.1f * h, juce::Font::plain);
    font.setHorizontalScale (0.9f);
    g.setFont (font);
    g.setColour (readoutColour (value).withAlpha (0.75f));
    // Each readout box is a fifth of the width wide, starts at xFraction of the width and 79% of
    // the height down, and uses a font a tenth of the height.
    g.drawText (juce::String (value, 1), juce::Rectangle<int> ((int) (xFraction * w), (int) (0.79f * h),
                                                                (int) (0.2f * w), (int) (0.1f * h)),
                juce::Justification::centred, false);
}
