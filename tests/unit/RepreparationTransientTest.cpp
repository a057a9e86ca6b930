#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/SignalTestUtils.h"
#include "support/StripSettings.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>
#include <vector>

// Hosts prepare the strip again whenever playback stops and starts, and the
// preset bar does after a load while audio may run; the settings may have
// changed in between. What comes out after the preparation starts from the
// new settings: the first blocks of noise are no louder than the level the
// strip settles to. Drift and jitter are off and the generators seeded, so
// every run is the same.
namespace
{
    using SignalTestUtils::toDb;
    using Settings = StripSettings;

    constexpr int measuredBlocks = 4;
    constexpr double noiseAmplitude = 0.5;   // -6 dBFS
    constexpr double secondsPerRun = 2.0;

    struct Peaks
    {
        double start = 0.0;    // the first measuredBlocks blocks
        double steady = 0.0;   // the second half of the run
    };

    // Stereo noise through the strip in host-sized float blocks, the same
    // noise for every run.
    Peaks playNoise (PluginProcessor& strip, double rate, int blockSize)
    {
        juce::Random noise (7);
        const auto numBlocks = (int) std::ceil (secondsPerRun * rate / blockSize);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        Peaks peaks;

        for (int b = 0; b < numBlocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (ch, i, (float) (noiseAmplitude * (2.0 * noise.nextDouble() - 1.0)));

            strip.processBlock (block, midi);
            const auto peak = (double) block.getMagnitude (0, blockSize);

            if (b < measuredBlocks)
                peaks.start = std::max (peaks.start, peak);
            else if (b >= numBlocks / 2)
                peaks.steady = std::max (peaks.steady, peak);
        }

        return peaks;
    }

    struct SeededStrip
    {
        SeededStrip()
        {
            processor.setDriftEnabled (false);
            processor.setRandomSeed (42);
        }

        PluginProcessor processor;
    };

    // The strip runs with the first settings, takes the second ones while
    // stopped, is prepared again as a host does, and plays on.
    Peaks peaksAfterRepreparation (const Settings& before, const Settings& after, double rate, int blockSize)
    {
        SeededStrip strip;
        applySettings (strip.processor, before);
        strip.processor.prepareToPlay (rate, blockSize);
        playNoise (strip.processor, rate, blockSize);

        applySettings (strip.processor, after);
        strip.processor.releaseResources();
        strip.processor.prepareToPlay (rate, blockSize);
        return playNoise (strip.processor, rate, blockSize);
    }

    // A new strip with the first settings, then the second ones.
    Peaks peaksOfANewStrip (const Settings& before, const Settings& after, double rate, int blockSize)
    {
        SeededStrip strip;
        applySettings (strip.processor, before);
        applySettings (strip.processor, after);
        strip.processor.prepareToPlay (rate, blockSize);
        return playNoise (strip.processor, rate, blockSize);
    }

    //==========================================================================
    // With Smooth on, the low band's gain glides to a new value; a shelf's
    // gain is scaled by its quality, so a glide that began at the bell's gain
    // of the settings before would lift the shelf far above its level.
    TEST (RepreparationTransient, LowShelfStartsNoLouderThanItSettlesAfterABell)
    {
        const Settings bell { { PluginProcessor::pEqActvBtn, 1.0f }, { PluginProcessor::pPeakLowShelfSlider, 1.0f },
                              { PluginProcessor::pEqLGainSlider, 5.0f }, { PluginProcessor::pBoostEngineBtn, 1.0f },
                              { PluginProcessor::pBIASSlider, -18.0f }, { PluginProcessor::pEqOutGainSlider, -12.0f } };
        const Settings shelf { { PluginProcessor::pPeakLowShelfSlider, 0.0f }, { PluginProcessor::pEqLGainSlider, -5.0f } };

        const auto peaks = peaksAfterRepreparation (bell, shelf, 22050.0, 512);

        EXPECT_LE (toDb (peaks.start), toDb (peaks.steady) + 1.0)
            << "first blocks peak " << peaks.start << ", steady " << peaks.steady;
    }

    //==========================================================================
    struct Case
    {
        double rate;
        int blockSize;
    };

    std::ostream& operator<< (std::ostream& os, const Case& c)
    {
        return os << c.rate << " Hz, blocks of " << c.blockSize;
    }

    class RepreparationTransientTable : public ::testing::TestWithParam<Case> {};

    // Random settings before and after, the equaliser on and Smooth on after.
    // The level reached is a new strip's, so no stage was left muted either.
    TEST_P (RepreparationTransientTable, StartsNoLouderThanItSettlesWhereANewStripDoes)
    {
        const auto [rate, blockSize] = GetParam();
        constexpr double allowedDb = 3.0;

        for (int seed = 1; seed <= 12; ++seed)
        {
            juce::Random random (seed);
            PluginProcessor layout;
            auto before = randomSettings (layout, random);
            auto after = randomSettings (layout, random);
            after.push_back ({ PluginProcessor::pEqActvBtn, 1.0f });
            after.push_back ({ PluginProcessor::pBoostEngineBtn, 1.0f });

            const auto peaks = peaksAfterRepreparation (before, after, rate, blockSize);
            const auto fresh = peaksOfANewStrip (before, after, rate, blockSize);

            EXPECT_LE (toDb (peaks.start), toDb (peaks.steady) + allowedDb)
                << "seed " << seed << ": first blocks peak " << peaks.start << ", steady " << peaks.steady;
            EXPECT_NEAR (toDb (peaks.steady), toDb (fresh.steady), 0.01)
                << "seed " << seed << ": steady peak " << peaks.steady << ", a new strip's " << fresh.steady;
        }
    }

    INSTANTIATE_TEST_SUITE_P (Strip, RepreparationTransientTable,
                              ::testing::Values (Case { 22050.0, 512 }, Case { 22050.0, 257 }, Case { 44100.0, 512 },
                                                 Case { 44100.0, 97 }, Case { 48000.0, 333 }, Case { 96000.0, 1000 }));
}
