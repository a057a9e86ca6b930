#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/SignalTestUtils.h"
#include "support/StripSettings.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

// Hosts reset and re-prepare the strip when playback stops, starts or jumps,
// and the preset bar prepares it again after a load while audio runs. Either
// way the strip then plays as a fresh instance at its current settings would:
// nothing of the audio before comes out, and no step either. Drift and jitter
// are off and the generators seeded, so two strips with the same settings
// give the same output.
namespace
{
    using SignalTestUtils::toDb;
    using Settings = StripSettings;
    using P = PluginProcessor;

    constexpr int blockSize = 512;

    std::unique_ptr<PluginProcessor> makeStrip (double rate, const Settings& settings)
    {
        auto strip = std::make_unique<PluginProcessor>();
        strip->setDriftEnabled (false);
        strip->setRandomSeed (42);
        applySettings (*strip, settings);
        strip->prepareToPlay (rate, blockSize);
        return strip;
    }

    juce::AudioBuffer<double> noise (double rate, double seconds, double amplitude, int seed)
    {
        juce::Random random (seed);
        juce::AudioBuffer<double> signal (2, (int) (seconds * rate));

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < signal.getNumSamples(); ++i)
                signal.setSample (ch, i, amplitude * (random.nextDouble() * 2.0 - 1.0));

        return signal;
    }

    // The signal through the strip in blocks of the prepared size.
    juce::AudioBuffer<double> run (PluginProcessor& strip, const juce::AudioBuffer<double>& input)
    {
        juce::AudioBuffer<double> output (input);
        juce::MidiBuffer midi;

        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            const auto n = std::min (blockSize, output.getNumSamples() - start);
            juce::AudioBuffer<double> block (output.getArrayOfWritePointers(), 2, start, n);
            strip.processBlock (block, midi);
        }

        return output;
    }

    double peak (const juce::AudioBuffer<double>& signal, int start, int length)
    {
        return std::max (signal.getMagnitude (0, start, length), signal.getMagnitude (1, start, length));
    }

    double largestDifference (const juce::AudioBuffer<double>& a, const juce::AudioBuffer<double>& b)
    {
        auto largest = 0.0;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));

        return largest;
    }

    // Every section of the strip on, each away from its neutral setting.
    Settings everySectionOn()
    {
        return { { P::pInputSlider, 3.0f },        { P::pOmbraCreskSlider, 1.0f },  { P::pLineAmpSlider, 1.0f },
                 { P::pEqActvBtn, 1.0f },          { P::pEqLFreqSlider, 2.0f },     { P::pEqLGainSlider, 3.0f },
                 { P::pEqLMFreqSlider, 4.0f },     { P::pEqLMGainSlider, -4.0f },   { P::pEqMHFreqSlider, 3.0f },
                 { P::pEqMHGainSlider, 5.0f },     { P::pEqHFreqSlider, 5.0f },     { P::pEqHGainSlider, 2.0f },
                 { P::pEqOutGainSlider, -2.0f },   { P::pPunchSldr, 2.0f },         { P::pBIASSlider, 12.0f },
                 { P::pCompButton, 1.0f },         { P::pThresholdSlider, -30.0f }, { P::pSCHPButton, 1.0f },
                 { P::pAttackSlider, 3.0f },       { P::pReleaseSlider, -4.0f },    { P::pCompOutSlider, 2.0f },
                 { P::pHpfSlider, 2.0f },          { P::pLpfSlider, 2.0f },         { P::pWidenerBtn, 1.0f },
                 { P::pBoostEngineBtn, 1.0f },     { P::pMainOutLSlider, -1.0f },   { P::pMainOutRSlider, -1.0f } };
    }

    //==========================================================================
    // A strip that has played loud noise, then is re-prepared or reset, plays
    // the next signal exactly as a fresh strip does, from its first sample.
    enum class Restart { prepareAgain, reset };

    struct RestartCase
    {
        const char* name;
        Settings settings;
        Restart restart;
        double rate;

        friend void PrintTo (const RestartCase& c, std::ostream* os) { *os << c.name << " at " << c.rate; }
    };

    class FreshState : public ::testing::TestWithParam<RestartCase> {};

    TEST_P (FreshState, ARestartedStripPlaysAsAFreshOne)
    {
        const auto& c = GetParam();
        auto fresh = makeStrip (c.rate, c.settings);
        auto used = makeStrip (c.rate, c.settings);

        run (*used, noise (c.rate, 1.0, 1.0, 3));

        if (c.restart == Restart::prepareAgain)
        {
            used->releaseResources();
            used->prepareToPlay (c.rate, blockSize);
        }
        else
        {
            used->reset();
        }

        const auto input = noise (c.rate, 1.5, 0.25, 11);
        const auto expected = run (*fresh, input);
        const auto restarted = run (*used, input);

        EXPECT_EQ (largestDifference (expected, restarted), 0.0);
    }

    std::vector<RestartCase> restartCases()
    {
        std::vector<RestartCase> cases;

        for (const auto restart : { Restart::prepareAgain, Restart::reset })
        {
            cases.push_back ({ "defaults", {}, restart, 48000.0 });
            cases.push_back ({ "everySectionOn", everySectionOn(), restart, 44100.0 });
            cases.push_back ({ "everySectionOn", everySectionOn(), restart, 96000.0 });
        }

        return cases;
    }

    INSTANTIATE_TEST_SUITE_P (Table, FreshState, ::testing::ValuesIn (restartCases()),
                              [] (const auto& test)
                              {
                                  return juce::String (test.param.name).toStdString()
                                       + (test.param.restart == Restart::reset ? "Reset" : "PreparedAgain")
                                       + std::to_string ((int) test.param.rate);
                              });

    //==========================================================================
    // A preset load that takes BIAS from +36 dB to -36 dB while noise plays:
    // the blocks after the preparation peak as a fresh strip at -36 dB does,
    // with no DC step from the drive that went before.
    TEST (FreshStateBias, AFallOfBiasAtAPreparationGivesNoThump)
    {
        constexpr double rate = 48000.0;
        auto fresh = makeStrip (rate, { { P::pBIASSlider, -36.0f } });
        auto loaded = makeStrip (rate, { { P::pBIASSlider, 36.0f } });

        run (*loaded, noise (rate, 2.0, 0.5, 5));
        applySettings (*loaded, { { P::pBIASSlider, -36.0f } });
        loaded->releaseResources();
        loaded->prepareToPlay (rate, blockSize);

        const auto input = noise (rate, 0.25, 0.5, 9);
        const auto after = run (*loaded, input);
        const auto reference = run (*fresh, input);
        const auto length = 8 * blockSize;

        EXPECT_LT (toDb (peak (after, 0, length)), toDb (peak (reference, 0, length)) + 6.0);
    }

    //==========================================================================
    // Settings drawn at random and changed between two preparations while
    // noise plays: the first blocks after the second preparation show no thump
    // above the level the strip settles to (a fresh strip may start a few dB
    // louder while its compressors catch up), and they are those of a fresh
    // strip at the new settings.
    struct RandomChangeCase
    {
        double rate;
        int seed;

        friend void PrintTo (const RandomChangeCase& c, std::ostream* os) { *os << "seed " << c.seed << " at " << c.rate; }
    };

    class FreshStateRandomChange : public ::testing::TestWithParam<RandomChangeCase> {};

    TEST_P (FreshStateRandomChange, FirstBlocksStayNearTheSteadyLevel)
    {
        const auto& c = GetParam();
        juce::Random random (c.seed);
        auto strip = makeStrip (c.rate, {});
        applySettings (*strip, randomSettings (*strip, random));
        strip->releaseResources();
        strip->prepareToPlay (c.rate, blockSize);

        run (*strip, noise (c.rate, 1.0, 0.5, c.seed + 1));
        const auto next = randomSettings (*strip, random);
        applySettings (*strip, next);
        strip->releaseResources();
        strip->prepareToPlay (c.rate, blockSize);

        const auto input = noise (c.rate, 1.5, 0.25, c.seed + 2);
        const auto output = run (*strip, input);
        const auto firstLength = 4 * blockSize;
        const auto steadyStart = output.getNumSamples() / 2;
        const auto first = toDb (peak (output, 0, firstLength));
        const auto steady = toDb (peak (output, steadyStart, output.getNumSamples() - steadyStart));

        EXPECT_LT (first, steady + 10.0);

        auto fresh = makeStrip (c.rate, next);
        EXPECT_EQ (largestDifference (run (*fresh, input), output), 0.0);
    }

    std::vector<RandomChangeCase> randomChangeCases()
    {
        std::vector<RandomChangeCase> cases;

        for (const auto rate : { 44100.0, 48000.0, 96000.0 })
            for (int seed = 1; seed <= 8; ++seed)
                cases.push_back ({ rate, seed * 101 });

        return cases;
    }

    INSTANTIATE_TEST_SUITE_P (Table, FreshStateRandomChange, ::testing::ValuesIn (randomChangeCases()),
                              [] (const auto& test)
                              {
                                  return std::to_string ((int) test.param.rate) + "Seed" + std::to_string (test.param.seed);
                              });
}

