/*
 * Tests the editor's meters against fake level getters and painted images. IOMeter is driven
 * through timerCallback, with lambdas that read fields of a test struct. Its needle frame is read
 * back from needle strips whose frames are coloured by index, and its readouts are checked for
 * value, colour and position. MeterGetters is checked against the processor's meter levels after a
 * sine has run through the processor. GRLED and GRDisplay are checked for their brightness curve,
 * for rising at once and falling over ticks, for the display's hold timer, and for the limits put
 * on readings.
 */
#include "editor/GRDisplay.h"
#include "editor/GRLED.h"
#include "editor/IOMeter.h"
#include "editor/MeterGetters.h"
#include "processor/PluginProcessor.h"
#include "support/GuiTestSupport.h"
#include "support/SignalTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// Needle strips whose frame i shows index i: the white needle's frames are
// coloured on their left half, the red needle's on their right half, so one
// painted meter shows both needles' frames side by side.
juce::Image needleStrip (bool red)
{
    // Each frame is a band 10 pixels high, stacked top to bottom frameTotal times and filled in
    // frameColour(i), so frameAt can turn a painted colour back into i.
    constexpr int w = 20, h = 10;
    juce::Image image (juce::Image::ARGB, w, h * IOMeter::frameTotal, true);
    juce::Graphics g (image);

    for (int i = 0; i < IOMeter::frameTotal; ++i)
    {
        g.setColour (GuiTest::frameColour (i));
        g.fillRect (red ? w / 2 : 0, i * h, w / 2, h);
    }

    return image;
}

struct Meter
{
    // The getters capture this and read the fields on each tick. The fields are declared before
    // meter, so they are set before meter is built.
    Meter()
        : meter ([this] { return inDb; }, [this] { return inPeak; }, [this] { return outDb; },
                 [this] { return outPeak; }, needleStrip (false), needleStrip (true))
    {
        meter.setSize (200, 100);
    }

    void tick (int times = 1)
    {
        for (int i = 0; i < times; ++i)
            meter.timerCallback (0);
    }

    // Frames shown by the white and the red needle, read from a painting.
    std::pair<int, int> shownFrames()
    {
        const auto image = GuiTest::paint (meter);
        // Samples the left and right halves of the 200-wide meter at y 30: first the white
        // needle's frame, then the red needle's.
        return { GuiTest::frameAt (image, 50, 30), GuiTest::frameAt (image, 150, 30) };
    }

    // Both levels start below the scale, so a fresh meter rests both needles.
    float inDb = -100.0f, inPeak = -60.0f, outDb = -100.0f, outPeak = -60.0f;
    IOMeter meter;
};

TEST (IOMeter, NeedleFrameSpreadsTheTopOfTheScale)
{
    struct Case { float db; int frame; };
    // -60 and -50 both give frame 0, and 0 and +4 both give 140, so the frames are clamped at both
    // ends. The top is spread out: -25 to 0 dB takes 113 frames, while -50 to -25 dB takes only
    // 27.
    const Case cases[] = { { -60.0f, 0 }, { -50.0f, 0 }, { -25.0f, 27 }, { -12.0f, 72 },
                           { -6.0f, 103 }, { 0.0f, 140 }, { 4.0f, 140 } };

    for (const auto c : cases)
        EXPECT_EQ (IOMeter::needleFrame (c.db), c.frame) << c.db << " dB";
}

// The needle reads 3 dB above the level: -3 dB in shows 0, and -9 dB out shows -6. The first tick
// leaves the needle short of that; the second reaches it.
TEST (IOMeter, MinusThreeDbReachesFullScaleOnTheSecondTick)
{
    Meter m;
    m.inDb = -3.0f;
    m.outDb = -9.0f;

    m.tick();
    EXPECT_LT (m.meter.getNeedle (false), 0.0f);
    EXPECT_LT (m.shownFrames().first, 140);

    m.tick();
    EXPECT_EQ (m.meter.getNeedle (false), 0.0f);
    EXPECT_EQ (m.meter.getNeedle (true), -6.0f);
    EXPECT_EQ (m.shownFrames(), std::make_pair (140, IOMeter::needleFrame (-6.0f)));
}

TEST (IOMeter, LowValuesRestTheNeedle)
{
    Meter m;

    // -53 dB maps to the -50 dB rest, and anything lower stays there.
    for (const auto db : { -53.0f, -80.0f, -100.0f })
    {
        m.inDb = m.outDb = db;
        m.tick (3);
        EXPECT_EQ (m.shownFrames(), std::make_pair (0, 0)) << db;
    }
}

TEST (IOMeter, FallFromFullScaleToRestTakes880Ms)
{
    Meter m;
    m.inDb = -3.0f;
    m.tick (2);
    m.inDb = -100.0f;

    // Linear in dB: 10 of the ramp's 220 steps a tick.
    const auto perTick = 50.0f * 10.0f / 220.0f;

    for (int tick = 1; tick <= 21; ++tick)
    {
        m.tick();
        EXPECT_NEAR (m.meter.getNeedle (false), -perTick * (float) tick, 1.0e-3f) << "tick " << tick;
    }

    m.tick();
    EXPECT_EQ (m.meter.getNeedle (false), -50.0f) << "22 ticks of 40 ms";
}

TEST (IOMeter, BypassShowsMinusSixtyAndRestsTheNeedles)
{
    Meter m;
    m.inDb = m.outDb = -3.0f;
    m.inPeak = 1.5f;
    m.outPeak = -2.0f;
    // Two ticks settle the readouts at the peak getters' values before bypass is set.
    m.tick (2);
    EXPECT_EQ (m.meter.getReadout (false), 1.5f);
    EXPECT_EQ (m.meter.getReadout (true), -2.0f);

    m.meter.bypassed = 1;
    // 22 ticks are a full fall, so both needles are at rest by then.
    m.tick (22);
    EXPECT_EQ (m.meter.getReadout (false), -60.0f);
    EXPECT_EQ (m.meter.getReadout (true), -60.0f);
    EXPECT_EQ (m.meter.getNeedle (false), -50.0f);
    EXPECT_EQ (m.meter.getNeedle (true), -50.0f);
    EXPECT_EQ (IOMeter::readoutColour (-60.0f), juce::Colours::white);
}

TEST (IOMeter, ReadoutTurnsRedAtZero)
{
    struct Case { float db; juce::Colour colour; };

    // The threshold includes 0 dB itself; -0.1 stays white.
    for (const auto c : { Case { 0.0f, juce::Colours::red }, Case { -0.1f, juce::Colours::white },
                          Case { 6.0f, juce::Colours::red }, Case { -60.0f, juce::Colours::white } })
        EXPECT_EQ (IOMeter::readoutColour (c.db), c.colour) << c.db;
}

// The readouts are drawn in their colour into the lower corners, also when
// the needle artwork is missing.
TEST (IOMeter, ReadoutsArePaintedInTheirCorners)
{
    // The needle artwork is empty images. The input peak 0.0 should be drawn red and the output
    // peak -12 white.
    IOMeter meter ([] { return -3.0f; }, [] { return 0.0f; }, [] { return -3.0f; }, [] { return -12.0f; }, {}, {});
    meter.setSize (200, 100);
    meter.timerCallback (0);
    const auto image = GuiTest::paint (meter);

    const auto count = [&image] (int x0, int x1, int y0, int y1, bool redText)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // Red needs green and blue near zero, while white needs all three channels lit, so
                // no pixel counts as both.
                const auto isRed = p.getAlpha() > 60 && p.getRed() > 60 && p.getGreen() < 20 && p.getBlue() < 20;
                const auto isWhite = p.getAlpha() > 60 && p.getRed() > 60 && p.getGreen() > 60 && p.getBlue() > 60;
                n += (redText ? isRed : isWhite) ? 1 : 0;
            }
        return n;
    };

    EXPECT_GT (count (4, 44, 79, 89, true), 5) << "0.0 drawn red";
    EXPECT_EQ (count (4, 44, 79, 89, false), 0);
    EXPECT_GT (count (160, 200, 79, 89, false), 5) << "-12.0 drawn white";
    EXPECT_EQ (count (160, 200, 79, 89, true), 0);
    // Rows 0 to 77 must stay empty: without needle artwork, nothing else is painted there.
    EXPECT_EQ (count (0, 200, 0, 78, true) + count (0, 200, 0, 78, false), 0) << "nothing above the readouts";
}

//==============================================================================
TEST (IOMeter, GettersReadTheProcessorsChannels)
{
    PluginProcessor processor;
    // Blocks of 480 samples at 48 kHz are 10 ms long, so twenty blocks give 0.2 s of signal.
    processor.prepareToPlay (48000.0, 480);
    juce::AudioBuffer<double> block (2, 480);
    juce::MidiBuffer midi;

    for (int b = 0; b < 20; ++b)
    {
        SignalTestUtils::fillSine (block, 1000.0, 48000.0, 0.5, b * 480);
        // Channel 1 is scaled by 0.1, which is 20 dB down, so the left and right readings differ
        // by a known amount.
        block.applyGain (1, 0, 480, 0.1);
        processor.processBlock (block, midi);
    }

    using M = PluginProcessor::Meter;
    const auto level = [&processor] (M meter) { return (float) processor.getMeterLevel (meter); };

    for (const auto channel : { 0, 1 })
    {
        // Channel 0 must read the L meters and channel 1 the R meters, for each of the four
        // getters.
        const auto g = MeterGetters::forChannel (processor, channel);
        const auto left = channel == 0;
        EXPECT_EQ (g.inNeedle(), level (left ? M::vuInL : M::vuInR)) << channel;
        EXPECT_EQ (g.inReadout(), level (left ? M::peakInL : M::peakInR)) << channel;
        EXPECT_EQ (g.outNeedle(), level (left ? M::vuOutL : M::vuOutR)) << channel;
        EXPECT_EQ (g.outReadout(), level (left ? M::peakOutL : M::peakOutR)) << channel;
    }

    const auto l = MeterGetters::forChannel (processor, 0);
    const auto r = MeterGetters::forChannel (processor, 1);
    EXPECT_NEAR (l.inReadout() - r.inReadout(), 20.0f, 0.1f) << "the right channel is 20 dB down";
    // gainReduction returns a getter, which is called here at once.
    EXPECT_EQ (MeterGetters::gainReduction (processor)(), processor.getGainReduction());
}

//==============================================================================
TEST (GRLED, BrightnessFollowsTheReduction)
{
    struct Case { float db; float brightness; };
    // These match (db / 6)^0.75, clamped to 1. For example, 3 dB gives 0.5^0.75 ≈ 0.595 and 0.5 dB
    // gives (1/12)^0.75 ≈ 0.155. 0.001 dB comes out at about 0.0015, within the tolerance of 0.
    const Case cases[] = { { 6.0f, 1.0f }, { 12.0f, 1.0f }, { 3.0f, 0.595f }, { 1.5f, 0.354f },
                           { 0.5f, 0.155f }, { 0.001f, 0.0f }, { 0.0f, 0.0f } };

    for (const auto c : cases)
        EXPECT_NEAR (GRLED::brightness (c.db), c.brightness, 0.002f) << c.db;
}

TEST (GRLED, LitLampIsDrawnAtTheBrightnessOfTheLastReading)
{
    // A black dark lamp and a white lit lamp: the red channel shows the opacity.
    juce::Image strip (juce::Image::ARGB, 10, 20, true);
    {
        juce::Graphics g (strip);
        g.setColour (juce::Colours::black);
        g.fillRect (0, 0, 10, 10);
        g.setColour (juce::Colours::white);
        g.fillRect (0, 10, 10, 10);
    }

    for (const auto db : { 3.0f, 6.0f, 0.5f })
    {
        GRLED led ([db] { return db; }, strip);
        led.setSize (34, 34);
        led.timerCallback (0);
        const auto shown = GuiTest::paint (led).getPixelAt (17, 17);
        // For 3 dB this is 255 × 0.5^0.75 ≈ 152.
        EXPECT_NEAR (shown.getRed(), 255.0f * std::pow (db / 6.0f, 0.75f), 2.0f) << db;
        EXPECT_EQ (shown.getAlpha(), 255);
    }
}

TEST (GRLED, LevelJumpsUpAndFallsWhenTheReadingStops)
{
    float reading = 4.0f;
    GRLED led ([&reading] { return reading; }, {});

    led.timerCallback (0);
    EXPECT_FLOAT_EQ (led.getLevel(), 4.0f) << "a rise shows at once";
    EXPECT_FLOAT_EQ (led.getReading(), 4.0f);

    // Unchanged reading: fall to 0 over 220 steps, 101 a tick.
    led.timerCallback (0);
    // The level is 4 × (1 - 101/220) ≈ 2.164, and ≈ 0.327 the next tick. The third tick would pass
    // 220 steps, so it stops at 0.
    EXPECT_NEAR (led.getLevel(), 4.0f * (1.0f - 101.0f / 220.0f), 1.0e-4f);
    led.timerCallback (0);
    EXPECT_NEAR (led.getLevel(), 4.0f * (1.0f - 202.0f / 220.0f), 1.0e-4f);
    led.timerCallback (0);
    EXPECT_EQ (led.getLevel(), 0.0f);

    reading = 30.0f;
    led.timerCallback (0);
    // Readings are clamped to between 0.001 and 6 dB.
    EXPECT_FLOAT_EQ (led.getReading(), 6.0f) << "readings are limited to 6 dB";
    reading = -3.0f;
    led.timerCallback (0);
    EXPECT_FLOAT_EQ (led.getReading(), 0.001f);
}

//==============================================================================
struct Display
{
    // reading is declared before display, so the getter reads an initialised value.
    Display() : display ([this] { return reading; }, {}) {}

    void tick (int times = 1)
    {
        for (int i = 0; i < times; ++i)
            display.timerCallback (GRDisplay::refreshTimer);
    }

    float reading = 0.0f;
    GRDisplay display;
};

TEST (GRDisplay, RiseShowsAtOnceHoldsThenFallsInFiveTicks)
{
    Display d;
    d.reading = 4.0f;
    d.tick();
    EXPECT_FLOAT_EQ (d.display.getShownValue(), 4.0f);
    ASSERT_TRUE (d.display.isTimerRunning (GRDisplay::holdTimer));
    // A rise starts the 700 ms hold timer; while it runs, lower readings are not shown.
    EXPECT_EQ (d.display.getTimerInterval (GRDisplay::holdTimer), 700);

    d.reading = 1.0f;
    d.tick (10);
    EXPECT_FLOAT_EQ (d.display.getShownValue(), 4.0f) << "held";

    // Firing the hold timer by hand ends the hold and stops the timer.
    d.display.timerCallback (GRDisplay::holdTimer);
    EXPECT_FALSE (d.display.isTimerRunning (GRDisplay::holdTimer));

    // 441 steps, 101 a tick.
    for (int tick = 1; tick <= 4; ++tick)
    {
        d.tick();
        // Tick 1 gives 4 - 3 × 101/441 ≈ 3.313 and tick 4 gives ≈ 1.252. The fifth tick would pass
        // 441 steps, so it lands on the reading, 1.
        EXPECT_NEAR (d.display.getShownValue(), 4.0f - 3.0f * 101.0f * (float) tick / 441.0f, 1.0e-4f) << tick;
    }

    d.tick();
    EXPECT_FLOAT_EQ (d.display.getShownValue(), 1.0f);
}

TEST (GRDisplay, EveryRiseRestartsTheHold)
{
    Display d;
    d.reading = 2.0f;
    d.tick();
    d.reading = 3.0f;
    d.tick();
    EXPECT_TRUE (d.display.isHolding());
    EXPECT_FLOAT_EQ (d.display.getShownValue(), 3.0f);

    d.display.timerCallback (GRDisplay::holdTimer);
    EXPECT_FALSE (d.display.isHolding());

    // Once the hold is over, a reading below the shown value starts a fall rather than a jump.
    d.reading = 2.5f;
    d.tick();
    EXPECT_LT (d.display.getShownValue(), 3.0f);

    // A new rise shows at once and starts the hold again.
    d.reading = 10.0f;
    d.tick();
    EXPECT_TRUE (d.display.isHolding());
    EXPECT_FLOAT_EQ (d.display.getShownValue(), 10.0f);
}

TEST (GRDisplay, ReadingsAreLimited)
{
    Display d;
    d.reading = 80.0f;
    d.tick();
    // A reading of 80 is clamped to 50.
    EXPECT_FLOAT_EQ (d.display.getShownValue(), 50.0f);
}
} // namespace
