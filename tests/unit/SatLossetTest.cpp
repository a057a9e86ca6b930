#include "dsp/Losset.h"
#include "dsp/LossetKernels.h"
#include "dsp/O2.h"
#include "dsp/OnePoleLP.h"
#include "dsp/Soul.h"
#include "support/SignalTestUtils.h"
#include "support/TestEffort.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <tuple>
#include <vector>

namespace
{
    using StageType = Losset::StageType;

    // The shapers, written out from their definitions (single precision).
    float clipCascade (double x)
    {
        auto a = std::min (1.0f, std::max (-1.0f, (float) x));

        for (int i = 0; i < 3; ++i)
            a = (float) ((1.0 - (double) a * a / 3.0) * 1.5 * a);

        return a * std::pow (10.0f, -0.2f);
    }

    float sineShape (float x)
    {
        const auto a = std::sin (x);
        const auto b = std::sin (a + std::abs (std::pow (a, 8.0f)) - 0.1f);
        const auto c = std::sin (b + std::abs (std::pow (b, 4.0f)) - 0.1f);
        return std::abs (c * c) + c - 0.1f;
    }

    std::vector<double> renderAll (Losset& stage, std::vector<double> signal, int channel = 0)
    {
        for (auto& x : signal)
            stage.render (x, channel);

        return signal;
    }

    double renderOne (Losset& stage, double x, int channel = 0)
    {
        stage.render (x, channel);
        return x;
    }

    // Amplitudes of the first harmonics of a bin-centred tone, from an FFT.
    std::vector<double> harmonicAmplitudes (const std::vector<double>& signal, int fundamentalBin, int count)
    {
        constexpr int order = 13;
        constexpr int size = 1 << order;
        juce::dsp::FFT fft (order);
        std::vector<float> data (2 * size, 0.0f);

        for (int i = 0; i < size; ++i)
            data[(size_t) i] = (float) signal[signal.size() - size + (size_t) i];

        fft.performFrequencyOnlyForwardTransform (data.data());

        std::vector<double> amplitudes;

        for (int h = 1; h <= count; ++h)
            amplitudes.push_back (2.0 * data[(size_t) (h * fundamentalBin)] / size);

        return amplitudes;
    }
}

TEST (SatLosset, StageNeverSetPassesTheSignalBitExact)
{
    for (const auto type : { StageType::clipCascade, StageType::sineCascade })
    {
        Losset stage;
        stage.setStageType (type);
        stage.prepare (48000.0, 20.0f);
        const auto signal = SignalTestUtils::sine (1234.5, 48000.0, 4800, 1.7);

        EXPECT_EQ (renderAll (stage, signal, 0), signal);
        EXPECT_EQ (renderAll (stage, signal, 1), signal);
    }
}

TEST (SatLosset, VolumeIsClampedToTheUnitRange)
{
    const std::vector<std::pair<float, float>> cases { { 0.5f, 0.5f }, { 1.5f, 1.0f }, { 0.00005f, 0.0f },
                                                       { 0.0001f, 0.0f }, { 0.00011f, 0.00011f },
                                                       { -0.3f, 0.0f }, { std::nanf (""), 0.0f } };

    for (const auto& [set, expected] : cases)
    {
        Losset stage;
        stage.setVolume (set);
        EXPECT_EQ (stage.getVolume(), expected) << set;
    }
}

TEST (SatLosset, ClipCascadeAtFullVolumeIsTheShapedSignal)
{
    Losset stage; // unprepared, so the volume applies at once
    stage.setVolume (1.0f);

    for (const auto x : { -2.0, -1.0, -0.5, 0.1, 0.5, 0.8, 1.0, 3.0 })
        EXPECT_NEAR (renderOne (stage, x), clipCascade (x), 2.0e-7) << x;

    // The worked example: 0.5 -> 0.6875 -> ... -> 0.9752997, times -4 dB.
    EXPECT_NEAR (renderOne (stage, 0.5), 0.6153725, 1.0e-6);
    EXPECT_NEAR (renderOne (stage, 1.0), 0.6309574, 1.0e-6);
}

TEST (SatLosset, PartialVolumeBlendsDryAndDrivenShape)
{
    Losset stage;
    stage.setVolume (0.25f);

    for (const auto x : { -0.9, 0.3, 0.7 })
        EXPECT_NEAR (renderOne (stage, x, 1), 0.75 * x + clipCascade (0.25 * x), 2.0e-7) << x;
}

// Unprepared, the DC blocker's pole is 1: its state stays at the cascade's
// value for silence, so each output is the shape minus that value, +4 dB.
TEST (SatLosset, SineCascadeAtFullVolumeFollowsItsFormula)
{
    Losset stage;
    stage.setStageType (StageType::sineCascade);
    stage.setVolume (1.0f);

    const auto rest = sineShape (0.0f);
    EXPECT_NEAR (rest, -0.2590427f, 1.0e-6f);

    for (const auto x : { -1.0, -0.4, 0.0, 0.25, 0.6, 1.0 })
        EXPECT_NEAR (renderOne (stage, x), (sineShape ((float) x) - rest) * std::pow (10.0f, 0.2f), 2.0e-6) << x;
}

TEST (SatLosset, SilenceInGivesExactSilenceOut)
{
    for (const auto type : { StageType::clipCascade, StageType::sineCascade })
    {
        Losset stage;
        stage.setStageType (type);
        stage.prepare (44100.0, 11.0f);
        stage.setVolume (0.8f);

        const std::vector<double> silence (9000, 0.0);

        for (int channel = 0; channel < 2; ++channel)
            for (const auto y : renderAll (stage, silence, channel))
                ASSERT_EQ (y, 0.0);
    }
}

// After preparation a new volume ramps linearly over floor (0.05 fs) samples.
TEST (SatLosset, VolumeRampsOverFiftyMilliseconds)
{
    for (const auto rate : { 44100.0, 48000.0 })
    {
        Losset stage;
        stage.prepare (rate, 20.0f);
        stage.setVolume (1.0f);

        const auto rampLength = (int) std::floor (0.05 * rate);
        const auto x = 0.6;

        for (int n = 1; n <= rampLength + 10; ++n)
        {
            const auto v = std::min (1.0, (double) n / rampLength);
            const auto y = renderOne (stage, x);

            if (n == rampLength / 2 || n >= rampLength)
            {
                ASSERT_NEAR (y, (1.0 - v) * x + clipCascade ((float) v * x), 1.0e-6) << n;
            }
        }
    }
}

// A volume set before a preparation is kept, but every preparation starts the
// stage from 0 and fades it in over the ramp again, a re-preparation too.
TEST (SatLosset, VolumeSetBeforePrepareFadesInAfterEveryPreparation)
{
    constexpr double rate = 48000.0;
    const auto rampLength = (int) std::floor (0.05 * rate);
    const auto x = 0.9;
    const auto expectedAt = [&] (int n)
    {
        const auto v = (float) (0.3 * std::min (1.0, (double) n / rampLength));
        return (1.0 - (double) v) * x + clipCascade (v * (float) x);
    };

    Losset stage;
    stage.setVolume (0.3f);

    for (int preparation = 0; preparation < 2; ++preparation)
    {
        stage.prepare (rate, 20.0f);

        for (int n = 1; n <= rampLength + 10; ++n)
        {
            for (int channel = 0; channel < 2; ++channel)
            {
                const auto y = renderOne (stage, x, channel);

                if (n == 1 || n == rampLength / 3 || n >= rampLength)
                {
                    ASSERT_NEAR (y, expectedAt (n), 1.0e-6) << "preparation " << preparation << ", sample " << n;
                }
            }
        }

        EXPECT_EQ (stage.getVolume(), 0.3f);
    }
}

TEST (SatLosset, ShaperChangeIsTakenAtTheNextSample)
{
    Losset stage;
    stage.setVolume (1.0f);
    EXPECT_NEAR (renderOne (stage, 0.5), clipCascade (0.5), 2.0e-7);

    stage.setStageType (StageType::sineCascade);
    EXPECT_EQ (stage.getStageType(), StageType::sineCascade);
    EXPECT_NEAR (renderOne (stage, 0.5), (sineShape (0.5f) - sineShape (0.0f)) * std::pow (10.0f, 0.2f), 2.0e-6);
}

TEST (SatLosset, NonFiniteSamplesDoNotStick)
{
    Losset stage;
    stage.setStageType (StageType::sineCascade);
    stage.prepare (48000.0, 20.0f);
    stage.setVolume (0.5f);

    std::vector<double> signal (2000, 0.0);
    signal[10] = std::nan ("");
    signal[20] = INFINITY;
    signal[30] = -INFINITY;
    const auto out = renderAll (stage, signal);

    for (size_t i = 0; i < out.size(); ++i)
    {
        if (std::isfinite (signal[i]))
        {
            ASSERT_EQ (out[i], 0.0) << i;
        }
        else
        {
            ASSERT_FALSE (std::isfinite (out[i])) << i;
        }
    }

    // Channels other than 0 and 1 are left alone.
    EXPECT_EQ (renderOne (stage, 0.7, 2), 0.7);
    EXPECT_EQ (renderOne (stage, 0.7, -1), 0.7);
}

TEST (SatLosset, ClipCascadeMakesOddHarmonicsOnly)
{
    constexpr double rate = 48000.0;
    constexpr int bin = 64; // 375 Hz, a whole number of periods in the FFT frame
    Losset stage;
    stage.prepare (rate, 20.0f);
    stage.setVolume (1.0f);

    const auto out = renderAll (stage, SignalTestUtils::sine (bin * rate / 8192.0, rate, 24000, 0.9));
    const auto h = harmonicAmplitudes (out, bin, 5);

    EXPECT_GT (SignalTestUtils::toDb (h[2] / h[0]), -30.0);  // third
    EXPECT_GT (SignalTestUtils::toDb (h[4] / h[0]), -60.0);  // fifth
    EXPECT_LT (SignalTestUtils::toDb (h[1] / h[0]), -100.0); // second
    EXPECT_LT (SignalTestUtils::toDb (h[3] / h[0]), -100.0); // fourth
}

TEST (SatLosset, SineCascadeMakesAStrongSecondHarmonic)
{
    constexpr double rate = 48000.0;
    constexpr int bin = 64;
    Losset stage;
    stage.setStageType (StageType::sineCascade);
    stage.prepare (rate, 20.0f);
    stage.setVolume (1.0f);

    const auto out = renderAll (stage, SignalTestUtils::sine (bin * rate / 8192.0, rate, 24000, 0.9));
    const auto h = harmonicAmplitudes (out, bin, 3);

    EXPECT_GT (SignalTestUtils::toDb (h[1] / h[0]), -20.0);
    EXPECT_GT (h[1], h[2]);
}

//==============================================================================
namespace
{
    struct PoleCase
    {
        float cornerHz;
        double sampleRate;
    };

    void PrintTo (const PoleCase& c, std::ostream* os) { *os << c.cornerHz << " Hz at " << c.sampleRate << " Hz"; }

    class SatDCBlockerPole : public ::testing::TestWithParam<PoleCase> {};
}

TEST_P (SatDCBlockerPole, PoleIsExpOfMinusTwoPiCornerOverRate)
{
    const auto& c = GetParam();
    const auto expected = (float) std::exp (-2.0 * juce::MathConstants<double>::pi * c.cornerHz / c.sampleRate);

    Losset prepared;
    prepared.prepare (c.sampleRate, c.cornerHz);

    stk::Stk rateHolder;
    rateHolder.setSampleRate (c.sampleRate);
    Losset retuned (&rateHolder);
    retuned.setDCBlockerHpfFreq (c.cornerHz);

    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_EQ (prepared.getDCBlockerPole (channel), expected);
        EXPECT_EQ (retuned.getDCBlockerPole (channel), expected);
    }
}

INSTANTIATE_TEST_SUITE_P (CornersAndRates, SatDCBlockerPole, ::testing::Values (
    PoleCase { 20.0f, 48000.0 }, PoleCase { 3.0f, 44100.0 }, PoleCase { 11.0f, 96000.0 },
    PoleCase { 20.0f, 22050.0 }, PoleCase { 15.0f, 192000.0 }),
    [] (const ::testing::TestParamInfo<PoleCase>& param)
    {
        return std::to_string ((int) param.param.cornerHz) + "HzAt" + std::to_string ((int) param.param.sampleRate);
    });

TEST (SatDCBlocker, RetuneStoresTheCornerForItsOwnInstanceOnly)
{
    stk::Stk rateHolder;
    rateHolder.setSampleRate (48000.0);
    DCBlockerCorner mine, other;
    other.set (5.0f);

    Losset stage (&rateHolder, &mine);
    stage.setDCBlockerHpfFreq (20.0f);

    EXPECT_NEAR (stage.getDCBlockerPole (0), 0.9973854f, 1.0e-7f);
    EXPECT_EQ (mine.get(), 20.0f);
    EXPECT_EQ (other.get(), 5.0f);
    EXPECT_EQ (DCBlockerCorner().get(), 3.0f);
}

TEST (SatDCBlocker, PoleUsesTheRateOfTheRateSource)
{
    stk::Stk rateHolder;
    rateHolder.setSampleRate (96000.0);
    Losset stage (&rateHolder);
    stage.prepare (48000.0, 20.0f);

    EXPECT_EQ (stage.getDCBlockerPole (1), (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 20.0 / 96000.0));
}

// A step into a sine stage at full volume leaves a DC offset that the blocker
// takes away, one pole factor per sample.
TEST (SatDCBlocker, ConstantInputDecaysAtThePoleRate)
{
    Losset stage;
    stage.setStageType (StageType::sineCascade);
    stage.prepare (48000.0, 20.0f);
    stage.setVolume (1.0f);

    // Let the volume ramp finish on silence, then step.
    renderAll (stage, std::vector<double> (2400, 0.0));
    const auto out = renderAll (stage, std::vector<double> (4000, 0.3));

    const auto pole = (double) stage.getDCBlockerPole (0);
    EXPECT_NEAR (out[0], (double) (pole * (sineShape (0.3f) - sineShape (0.0f)) * std::pow (10.0f, 0.2f)), 1.0e-5);
    EXPECT_NEAR (out[2000] / out[0], std::pow (pole, 2000.0), 0.02 * std::pow (pole, 2000.0));
}

//==============================================================================
namespace
{
    // Runs a stereo sine block through `process` and checks that it was only scaled by `gain`.
    template <typename Process>
    void expectOnlyScaled (Process&& process, double rate, double gain, double tolerance)
    {
        juce::AudioBuffer<double> buffer (2, 512);
        SignalTestUtils::fillSine (buffer, 300.0, rate, 0.7);
        const juce::AudioBuffer<double> original (buffer);
        process (buffer);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_NEAR (buffer.getSample (ch, i), gain * original.getSample (ch, i), tolerance) << ch << ", " << i;
    }
}

TEST (SatSoul, PreparesItsStagesWithItsOwnCornerAndTrimsTheOutput)
{
    stk::Stk rateHolder;
    rateHolder.setSampleRate (44100.0);
    DCBlockerCorner corner;
    Soul soul (&rateHolder, &corner);
    soul.getFirst().setStageType (StageType::sineCascade);
    soul.prepare (44100.0);

    const auto pole = (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 20.0 / 44100.0);
    EXPECT_EQ (soul.getFirst().getDCBlockerPole (0), pole);
    EXPECT_EQ (soul.getSecond().getDCBlockerPole (1), pole);
    EXPECT_EQ (corner.get(), 20.0f);

    // With no volume set both stages pass, leaving the -0.1 dB trim.
    expectOnlyScaled ([&] (auto& buffer) { soul.process (buffer); }, 44100.0, SignalTestUtils::fromDb (-0.1), 1.0e-8);
}

TEST (SatSoul, RunsTheSecondStageBeforeTheFirst)
{
    Soul soul (nullptr, nullptr);
    soul.getFirst().setVolume (1.0f);  // clip cascade
    soul.getSecond().setVolume (0.5f); // clip cascade

    juce::AudioBuffer<double> buffer (1, 1);
    buffer.setSample (0, 0, 0.4);
    soul.process (buffer);

    const auto afterSecond = 0.5 * 0.4 + clipCascade (0.5f * 0.4f);
    EXPECT_NEAR (buffer.getSample (0, 0), clipCascade (afterSecond) * std::pow (10.0f, -0.005f), 1.0e-6);
}

TEST (SatO2, AddsTheDifferenceOfItsTwoChainsTimesTheOutputGain)
{
    DCBlockerCorner corner;
    O2 o2 (nullptr, &corner);
    o2.getStage (2).setStageType (StageType::sineCascade);
    o2.getStage (3).setStageType (StageType::sineCascade);
    o2.prepare (48000.0);
    EXPECT_EQ (corner.get(), 20.0f);

    // Alike chains cancel: only the output gain is left.
    for (int stage = 0; stage < O2::numStages; ++stage)
        o2.getStage (stage).setVolume (stage < 2 ? 0.3f : 0.05f);

    o2.setOutputGain (0.9f);
    expectOnlyScaled ([&] (auto& buffer) { o2.process (buffer); }, 48000.0, (double) 0.9f, 0.0);

    // A hotter clip stage in the second chain: (a - b) is the extra clipping.
    O2 hot (nullptr, nullptr);
    hot.getStage (0).setVolume (0.2f);
    hot.getStage (1).setVolume (0.6f);
    juce::AudioBuffer<double> one (1, 1);
    one.setSample (0, 0, 0.5);
    hot.process (one);

    const auto a = 0.4 * 0.5 + clipCascade (0.6f * 0.5f);
    const auto b = 0.8 * 0.5 + clipCascade (0.2f * 0.5f);
    EXPECT_NEAR (one.getSample (0, 0), (a - b) + 0.5, 1.0e-6);
}

//==============================================================================
// The run forms against the plain per-sample form, which stays the reference.
namespace
{
    enum class Signal { noise, sine, silence, denormals, fullScale, overdriven };

    std::vector<double> makeSignal (Signal signal, double rate, int numSamples, int channel)
    {
        juce::Random random (17 + channel);
        std::vector<double> out ((size_t) numSamples, 0.0);

        for (size_t i = 0; i < out.size(); ++i)
        {
            const auto phase = juce::MathConstants<double>::twoPi * 997.0 * (double) i / rate + channel;

            switch (signal)
            {
                case Signal::noise:      out[i] = random.nextDouble() * 2.0 - 1.0; break;
                case Signal::sine:       out[i] = 0.7 * std::sin (phase); break;
                case Signal::silence:    out[i] = 0.0; break;
                case Signal::denormals:  out[i] = (random.nextBool() ? 1.0 : -1.0) * 1.0e-310 * random.nextDouble(); break;
                case Signal::fullScale:  out[i] = std::sin (phase) > 0.0 ? 1.0 : -1.0; break;
                case Signal::overdriven: out[i] = 40000.0 * std::sin (phase) + (i % 97 == 0 ? 1.0e9 : 0.0); break;
            }
        }

        return out;
    }

    struct RunCase
    {
        StageType type;
        Signal signal;
        double rate;
        int blockSize;
        bool stereoCall;
    };

    void PrintTo (const RunCase& c, std::ostream* os)
    {
        *os << (c.type == StageType::sineCascade ? "sine" : "clip") << " signal " << (int) c.signal << " at "
            << c.rate << " Hz, blocks of " << c.blockSize << (c.stereoCall ? ", stereo" : ", per channel");
    }

    class SatLossetRuns : public ::testing::TestWithParam<RunCase> {};

    // Both stages see the same settings at the same samples: a volume set
    // before preparation (fade in), a change halfway, and a fade to 0.
    template <typename Render>
    std::vector<std::vector<double>> renderScripted (const RunCase& c, Render&& render)
    {
        Losset stage;
        stage.setStageType (c.type);
        stage.setVolume (0.6f);
        stage.prepare (c.rate, 20.0f);

        const auto total = (int) (0.25 * c.rate);
        std::vector<std::vector<double>> channels { makeSignal (c.signal, c.rate, total, 0),
                                                    makeSignal (c.signal, c.rate, total, 1) };
        const auto changes = std::vector<std::pair<int, float>> { { total / 3, 1.0f }, { 2 * total / 3, 0.0f } };

        for (int start = 0; start < total; start += c.blockSize)
        {
            for (const auto& [at, volume] : changes)
                if (start <= at && at < start + c.blockSize)
                    stage.setVolume (volume);

            render (stage, channels, start, std::min (c.blockSize, total - start));
        }

        return channels;
    }
}

TEST_P (SatLossetRuns, RunFormsGiveThePlainFormsResult)
{
    const auto& c = GetParam();

    const auto reference = renderScripted (c, [] (Losset& stage, auto& channels, int start, int n)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = start; i < start + n; ++i)
                stage.render (channels[(size_t) ch][(size_t) i], ch);
    });

    const auto fast = renderScripted (c, [&] (Losset& stage, auto& channels, int start, int n)
    {
        if (c.stereoCall)
            stage.renderBlock (channels[0].data() + start, channels[1].data() + start, n);
        else
            for (int ch = 0; ch < 2; ++ch)
                stage.renderBlock (channels[(size_t) ch].data() + start, n, ch);
    });

    // The clip cascade is bit-identical. The sine cascade's vector sines are
    // within a few units in the last place; the output is of the order of 1,
    // so the measure is single precision's unit at the output's size, and at
    // 1 for smaller outputs (the shaped part is of the order of 1 however
    // small the output: the DC blocker takes most of it away). A sine's error
    // of up to 3 units passes the later sines amplified by their slope (up to
    // 1 + 8 a^7, some 9 near full drive): up to 16 units, about -138 dB.
    const auto unit = [] (double x) { return std::ldexp (1.0, -23) * std::max (1.0, std::abs (x)); };
    const auto units = c.type == StageType::clipCascade ? 0.0 : 16.0;
    auto largest = 0.0;

    for (size_t ch = 0; ch < 2; ++ch)
    {
        for (size_t i = 0; i < reference[ch].size(); ++i)
        {
            const auto r = reference[ch][i], f = fast[ch][i];

            if (std::isnan (r) || std::isnan (f))
            {
                ASSERT_EQ (std::isnan (r), std::isnan (f)) << ch << ", " << i;
                continue;
            }

            const auto diff = std::abs (r - f) / unit (r);
            largest = std::max (largest, diff);
            ASSERT_LE (diff, units) << ch << ", " << i << ": " << r << " vs " << f;
        }
    }

    RecordProperty ("largestDifferenceInUnits", std::to_string (largest));
}

namespace
{
    std::vector<RunCase> runCases()
    {
        std::vector<RunCase> cases;

        for (const auto type : { StageType::clipCascade, StageType::sineCascade })
            for (const auto signal : { Signal::noise, Signal::sine, Signal::silence, Signal::denormals,
                                       Signal::fullScale, Signal::overdriven })
                for (const auto& [rate, blockSize, stereo] : { std::tuple { 44100.0, 512, true },
                                                              std::tuple { 48000.0, 1, false },
                                                              std::tuple { 96000.0, 37, true },
                                                              std::tuple { 48000.0, 4096, false } })
                    cases.push_back ({ type, signal, rate, blockSize, stereo });

        return cases;
    }
}

INSTANTIATE_TEST_SUITE_P (Table, SatLossetRuns, ::testing::ValuesIn (runCases()));

// At rest at volume 0 a clip stage hands back its input exactly, sign of zero
// and values past single precision's range included.
TEST (SatLosset, ClipStageAtVolumeZeroIsExactlyTheInput)
{
    Losset stage;
    stage.prepare (48000.0, 20.0f);
    stage.setVolume (0.0f);

    std::vector<double> left { -0.0, 1.0e300, -1.7, 0.3, 1.0e-310, 5.0 }, right (left.rbegin(), left.rend());
    const auto originalLeft = left, originalRight = right;
    stage.renderBlock (left.data(), right.data(), (int) left.size());
    stage.renderBlock (left.data(), (int) left.size(), 0);

    for (size_t i = 0; i < left.size(); ++i)
    {
        EXPECT_EQ (std::memcmp (&left[i], &originalLeft[i], sizeof (double)), 0) << i;
        EXPECT_EQ (std::memcmp (&right[i], &originalRight[i], sizeof (double)), 0) << i;
    }
}

//==============================================================================
// O2's run form against its per-sample form, the reference: the same stages
// with the same settings, fed the same blocks.
namespace
{
    struct O2Case
    {
        bool sineStages;
        Signal signal;
        double rate;
        int blockSize;
        int numChannels;
    };

    void PrintTo (const O2Case& c, std::ostream* os)
    {
        *os << (c.sineStages ? "sine" : "clip") << " stages, signal " << (int) c.signal << " at " << c.rate
            << " Hz, blocks of " << c.blockSize << ", " << c.numChannels << " channels";
    }

    class SatO2Runs : public ::testing::TestWithParam<O2Case> {};

    template <typename Process>
    juce::AudioBuffer<double> processScripted (const O2Case& c, Process&& process)
    {
        O2 o2 (nullptr, nullptr);
        const float volumes[] { 0.2f, 0.7f, 0.4f, 1.0f };

        for (int stage = 0; stage < O2::numStages; ++stage)
        {
            o2.getStage (stage).setStageType (c.sineStages && stage >= 2 ? StageType::sineCascade : StageType::clipCascade);
            o2.getStage (stage).setVolume (volumes[stage]);
        }

        o2.setOutputGain (0.8f);
        o2.prepare (c.rate);

        const auto total = (int) (0.1 * c.rate);
        juce::AudioBuffer<double> signal (c.numChannels, total);

        for (int ch = 0; ch < c.numChannels; ++ch)
        {
            const auto samples = makeSignal (c.signal, c.rate, total, ch);
            std::copy (samples.begin(), samples.end(), signal.getWritePointer (ch));
        }

        for (int start = 0; start < total; start += c.blockSize)
        {
            if (start <= total / 2 && total / 2 < start + c.blockSize)
                o2.getStage (1).setVolume (0.0f);

            juce::AudioBuffer<double> block (signal.getArrayOfWritePointers(), c.numChannels, start,
                                             std::min (c.blockSize, total - start));
            process (o2, block);
        }

        return signal;
    }
}

TEST_P (SatO2Runs, RunFormGivesThePerSampleFormsResult)
{
    const auto& c = GetParam();
    const auto reference = processScripted (c, [] (O2& o2, auto& block) { o2.processSampleBySample (block); });
    const auto fast = processScripted (c, [] (O2& o2, auto& block) { o2.process (block); });

    // Clip stages only: bit-identical. Sine stages: each chain's vector sines
    // are within 16 units of single precision at the output's size (see the
    // stage's own runs above), the two chains' errors add.
    const auto unit = [] (double x) { return std::ldexp (1.0, -23) * std::max (1.0, std::abs (x)); };
    const auto units = c.sineStages ? 32.0 : 0.0;

    for (int ch = 0; ch < c.numChannels; ++ch)
    {
        for (int i = 0; i < reference.getNumSamples(); ++i)
        {
            const auto r = reference.getSample (ch, i), f = fast.getSample (ch, i);

            if (std::isnan (r) || std::isnan (f))
            {
                ASSERT_EQ (std::isnan (r), std::isnan (f)) << ch << ", " << i;
                continue;
            }

            ASSERT_LE (std::abs (r - f) / unit (r), units) << ch << ", " << i << ": " << r << " vs " << f;
        }
    }
}

namespace
{
    std::vector<O2Case> o2Cases()
    {
        std::vector<O2Case> cases;

        for (const auto sineStages : { false, true })
            for (const auto signal : { Signal::noise, Signal::sine, Signal::silence, Signal::denormals,
                                       Signal::fullScale, Signal::overdriven })
                for (const auto& [rate, blockSize, channels] : { std::tuple { 44100.0, 512, 2 },
                                                                std::tuple { 48000.0, 1, 2 },
                                                                std::tuple { 96000.0, 300, 1 },
                                                                std::tuple { 48000.0, 1000, 3 } })
                    cases.push_back ({ sineStages, signal, rate, blockSize, channels });

        return cases;
    }
}

INSTANTIATE_TEST_SUITE_P (Table, SatO2Runs, ::testing::ValuesIn (o2Cases()));

//==============================================================================
// The clip kernel's third of the square without a division, with the low
// part's product rounded or fused, equals the division for every
// single-precision value in [0, 1] (the clamp's range; the square is the same
// for -a), which makes the vector clip cascade bit-identical to the plain one.
TEST (LossetClipExactness, ThirdOfTheSquareEqualsTheDivisionForEveryFloat)
{
    std::uint32_t differing = 0, differingFused = 0;
    const auto check = [&] (std::uint32_t bits)
    {
        float a;
        std::memcpy (&a, &bits, sizeof a);
        const auto wide = (double) a;
        const auto quotient = wide * wide / 3.0;
        differing += LossetKernels::squareThird (wide) == quotient ? 0u : 1u;
        differingFused += LossetKernels::squareThirdFused (wide) == quotient ? 0u : 1u;
    };

    constexpr std::uint32_t one = 0x3f800000u;
    const auto step = sweepStep (61);

    for (std::uint32_t bits = 0; bits < one; bits += step)
        check (bits);

    check (one);

    EXPECT_EQ (differing, 0u);
    EXPECT_EQ (differingFused, 0u);
}

// The shaper's input in single precision, as a cast rounds it, on every
// instruction set: samples beyond single precision's range (a host's
// garbage, an overflowing stage before) become infinite from half an ulp past
// the largest value, and never a finite number on one processor alone.
TEST (LossetDriveExactness, DriveRunRoundsLikeTheCastAtAndBeyondTheRange)
{
    const auto largest = (double) std::numeric_limits<float>::max();
    const auto infinity = std::numeric_limits<double>::infinity();
    std::vector<double> samples;

    for (const auto x : { 0.0, 1.0, 0.3, largest, 0x1.fffffefffffffp127, 0x1.ffffffp127, 1.0e300, infinity,
                          std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::denorm_min() })
    {
        samples.push_back (x);
        samples.push_back (-x);
    }

    const std::vector<double> reversed (samples.rbegin(), samples.rend());
    const auto expectPlainDrive = [] (const std::vector<double>& input, float volume, const std::vector<float>& drive)
    {
        for (size_t i = 0; i < input.size(); ++i)
        {
            const auto plain = volume * (float) input[i];
            EXPECT_TRUE (std::memcmp (&plain, &drive[i], sizeof plain) == 0 || (std::isnan (plain) && std::isnan (drive[i])))
                << input[i] << " at volume " << volume << ": " << plain << " vs " << drive[i];
        }
    };

    // One run alone, and two side by side (the second reversed, at another volume).
    for (const auto volume : { 1.0f, 0.5f, 0.0f })
    {
        const std::vector<float> volumes (samples.size(), volume), otherVolumes (samples.size(), 0.75f);
        std::vector<float> drive (samples.size()), first (samples.size()), second (samples.size());
        LossetKernels::driveRun (volumes.data(), samples.data(), drive.data(), (int) samples.size());
        expectPlainDrive (samples, volume, drive);

        const float* volumeRuns[] { volumes.data(), otherVolumes.data() };
        const double* sampleRuns[] { samples.data(), reversed.data() };
        float* driveRuns[] { first.data(), second.data() };
        LossetKernels::driveRuns (volumeRuns, sampleRuns, driveRuns, 2, (int) samples.size());
        expectPlainDrive (samples, volume, first);
        expectPlainDrive (reversed, 0.75f, second);
    }
}

// The vector clip blend against the plain one over a sweep of drives through
// and past the clamp, specials and several volumes: bit for bit, one run alone
// and two side by side (the second reversed, at another volume).
TEST (LossetClipExactness, BlendRunGivesThePlainBlendForASweepOfFloats)
{
    std::vector<double> samples;

    for (std::uint32_t bits = 0; bits < 0x40000000u; bits += 4099)
    {
        float a;
        std::memcpy (&a, &bits, sizeof a);
        samples.push_back ((double) a);
        samples.push_back (-(double) a);
    }

    for (auto special : { 0.0, -0.0, 1.0, -1.0, 1.0e300, -1.0e300, std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::denorm_min() })
        samples.push_back (special);

    const std::vector<double> reversed (samples.rbegin(), samples.rend());
    const auto expectPlainBlend = [] (const std::vector<double>& input, float volume, const std::vector<double>& run)
    {
        for (size_t i = 0; i < input.size(); ++i)
        {
            const auto plain = LossetKernels::clipCascadeBlend (volume, input[i], kGainCompensate);
            ASSERT_TRUE (std::memcmp (&plain, &run[i], sizeof plain) == 0 || (std::isnan (plain) && std::isnan (run[i])))
                << input[i] << " at volume " << volume << ": " << plain << " vs " << run[i];
        }
    };

    for (const auto volume : { 1.0f, 0.6f, 0.023f, 0.0f })
    {
        const std::vector<float> volumes (samples.size(), volume), otherVolumes (samples.size(), 1.0f - volume);
        auto run = samples;
        LossetKernels::clipCascadeBlendRun (volumes.data(), run.data(), (int) run.size(), kGainCompensate);
        expectPlainBlend (samples, volume, run);

        auto first = samples, second = reversed;
        const float* volumeRuns[] { volumes.data(), otherVolumes.data() };
        double* sampleRuns[] { first.data(), second.data() };
        LossetKernels::clipCascadeBlendRuns (volumeRuns, sampleRuns, 2, (int) first.size(), kGainCompensate);
        expectPlainBlend (samples, volume, first);
        expectPlainBlend (reversed, 1.0f - volume, second);
    }
}

//==============================================================================
namespace
{
    struct PairCase
    {
        StageType firstType, secondType;
        Signal signal;
        double rate;
        int blockSize;
    };

    void PrintTo (const PairCase& c, std::ostream* os)
    {
        const auto name = [] (StageType t) { return t == StageType::sineCascade ? "sine" : "clip"; };
        *os << name (c.firstType) << " and " << name (c.secondType) << ", signal " << (int) c.signal << " at " << c.rate
            << " Hz, blocks of " << c.blockSize;
    }

    class LossetPairExactness : public ::testing::TestWithParam<PairCase> {};

    // Channel by channel, sample by sample: the same bits, or NaN on both sides.
    void expectBitIdentical (const std::vector<std::vector<double>>& expected,
                             const std::vector<std::vector<double>>& actual)
    {
        ASSERT_EQ (expected.size(), actual.size());

        for (size_t ch = 0; ch < expected.size(); ++ch)
            for (size_t i = 0; i < expected[ch].size(); ++i)
                ASSERT_TRUE (std::memcmp (&expected[ch][i], &actual[ch][i], sizeof (double)) == 0
                             || (std::isnan (expected[ch][i]) && std::isnan (actual[ch][i])))
                    << "channel " << ch << ", sample " << i << ": " << expected[ch][i] << " vs " << actual[ch][i];
    }

    // Two stages on their own signals, with volume changes (ramps, a fade to
    // silence) at different times; render runs one block of both.
    template <typename Render>
    std::vector<std::vector<double>> renderPair (const PairCase& c, Render&& render)
    {
        Losset first, second;
        first.setStageType (c.firstType);
        second.setStageType (c.secondType);
        first.setVolume (0.6f);
        second.setVolume (0.023f);
        first.prepare (c.rate, 20.0f);
        second.prepare (c.rate, 11.0f);

        const auto total = (int) (0.25 * c.rate);
        std::vector<std::vector<double>> channels;

        for (int ch = 0; ch < 4; ++ch)
            channels.push_back (makeSignal (ch < 2 ? c.signal : Signal::noise, c.rate, total, ch));

        for (int start = 0; start < total; start += c.blockSize)
        {
            if (start <= total / 3 && total / 3 < start + c.blockSize)
                first.setVolume (0.0f);

            if (start <= total / 2 && total / 2 < start + c.blockSize)
                second.setVolume (1.0f);

            const auto n = std::min (c.blockSize, total - start);
            double* const firstChannels[] { channels[0].data() + start, channels[1].data() + start };
            double* const secondChannels[] { channels[2].data() + start, channels[3].data() + start };
            render (first, firstChannels, second, secondChannels, n);
        }

        return channels;
    }
}

// Two stages rendered together give the two stereo calls' results bit for
// bit: the same operations per channel, only the DC blockers' recursions
// interleaved.
TEST_P (LossetPairExactness, TwoStagesTogetherGiveTheTwoCallsResults)
{
    const auto& c = GetParam();
    const auto separate = renderPair (c, [] (Losset& a, double* const* aChannels, Losset& b, double* const* bChannels, int n)
    {
        a.renderBlock (aChannels[0], aChannels[1], n);
        b.renderBlock (bChannels[0], bChannels[1], n);
    });
    const auto together = renderPair (c, [] (Losset& a, double* const* aChannels, Losset& b, double* const* bChannels, int n)
    {
        Losset::renderBlocks (a, aChannels, b, bChannels, n);
    });

    expectBitIdentical (separate, together);
}

namespace
{
    std::vector<PairCase> pairCases()
    {
        std::vector<PairCase> cases;

        for (const auto signal : { Signal::noise, Signal::sine, Signal::silence, Signal::denormals, Signal::fullScale,
                                   Signal::overdriven })
            for (const auto& [rate, blockSize] : { std::pair { 44100.0, 512 }, std::pair { 96000.0, 37 },
                                                   std::pair { 48000.0, 1 } })
                cases.push_back ({ StageType::sineCascade, StageType::sineCascade, signal, rate, blockSize });

        cases.push_back ({ StageType::sineCascade, StageType::clipCascade, Signal::noise, 48000.0, 512 });
        cases.push_back ({ StageType::clipCascade, StageType::sineCascade, Signal::sine, 48000.0, 100 });
        return cases;
    }
}

INSTANTIATE_TEST_SUITE_P (Table, LossetPairExactness, ::testing::ValuesIn (pairCases()));

// A stereo run of a sine stage shapes both channels in one vector call; it
// must give what the two channels' own calls give, bit for bit: with drives
// past the vector sine's range in some vectors, and a fade to silence that
// ends inside a run, after which the silent shape takes over.
TEST (LossetSineExactness, StereoRunsGiveTheChannelsOwnRuns)
{
    for (const auto signal : { Signal::noise, Signal::overdriven, Signal::denormals })
    {
        Losset stereo, mono;

        for (auto* stage : { &stereo, &mono })
        {
            stage->setStageType (StageType::sineCascade);
            stage->setVolume (0.8f);
            stage->prepare (48000.0, 20.0f);
        }

        auto left = makeSignal (signal, 48000.0, 9600, 0), right = makeSignal (signal, 48000.0, 9600, 1);
        auto monoLeft = left, monoRight = right;

        for (int start = 0; start < 9600; start += 512)
        {
            // The 50 ms ramp from 0.8 to 0 ends at sample 3072 + 2400, inside a run.
            if (start == 3072)
                for (auto* stage : { &stereo, &mono })
                    stage->setVolume (0.0f);

            const auto n = std::min (512, 9600 - start);
            stereo.renderBlock (left.data() + start, right.data() + start, n);
            mono.renderBlock (monoLeft.data() + start, n, 0);
            mono.renderBlock (monoRight.data() + start, n, 1);
        }

        expectBitIdentical ({ monoLeft, monoRight }, { left, right });
    }
}

//==============================================================================
namespace
{
    // A stage's shaper, or a stage whose volume is never set (it passes the signal).
    enum class SeriesStage { clip, sine, passing };

    struct SeriesCase
    {
        std::vector<SeriesStage> stages;
        Signal signal;
        int numChannels, blockSize;
        std::vector<SeriesStage> pair {}; // hot chain's two stages, then the cool chain's
    };

    void PrintTo (const SeriesCase& c, std::ostream* os)
    {
        const auto name = [] (SeriesStage stage)
        {
            return stage == SeriesStage::sine ? "sine " : stage == SeriesStage::clip ? "clip " : "passing ";
        };

        for (const auto stage : c.stages)
            *os << name (stage);

        if (! c.pair.empty())
            *os << "then the pair ";

        for (const auto stage : c.pair)
            *os << name (stage);

        *os << "signal " << (int) c.signal << ", " << c.numChannels << " channels, blocks of " << c.blockSize;
    }

    class LossetSeriesExactness : public ::testing::TestWithParam<SeriesCase> {};

    // The stages in series over one signal at 48 kHz, each with its own corner
    // and volume; volumes change (a ramp, a fade to silence) at different times.
    template <typename Render>
    std::vector<std::vector<double>> renderSeriesCase (const SeriesCase& c, Render&& render)
    {
        constexpr double rate = 48000.0;
        std::vector<std::unique_ptr<Losset>> stages;
        auto kinds = c.stages;
        kinds.insert (kinds.end(), c.pair.begin(), c.pair.end());

        for (size_t k = 0; k < kinds.size(); ++k)
        {
            auto& stage = *stages.emplace_back (std::make_unique<Losset>());
            stage.setStageType (kinds[k] == SeriesStage::sine ? StageType::sineCascade : StageType::clipCascade);

            if (kinds[k] != SeriesStage::passing)
                stage.setVolume (0.9f - 0.1f * (float) k);

            stage.prepare (rate, 20.0f - 2.0f * (float) k);
        }

        const auto total = (int) (0.1 * rate);
        std::vector<std::vector<double>> channels;

        for (int ch = 0; ch < c.numChannels; ++ch)
            channels.push_back (makeSignal (c.signal, rate, total, ch));

        for (int start = 0; start < total; start += c.blockSize)
        {
            for (size_t k = 0; k < stages.size(); ++k)
            {
                const auto at = (int) (k + 1) * total / (int) (stages.size() + 2);

                if (kinds[k] != SeriesStage::passing && start <= at && at < start + c.blockSize)
                    stages[k]->setVolume (k % 2 == 0 ? 0.0f : 1.0f);
            }

            const auto n = std::min (c.blockSize, total - start);
            std::vector<double*> pointers;

            for (auto& channel : channels)
                pointers.push_back (channel.data() + start);

            render (stages, juce::dsp::AudioBlock<double> (pointers.data(), pointers.size(), (size_t) n));
        }

        return channels;
    }
}

// Stages in series rendered together, each a run behind the one before, give
// the stages' own calls in turn bit for bit: the same operations per stage and
// channel, only the DC blockers' recursions of different stages interleaved.
TEST_P (LossetSeriesExactness, StagesInSeriesGiveTheirCallsInTurn)
{
    const auto& c = GetParam();
    const auto inTurn = renderSeriesCase (c, [] (auto& stages, const juce::dsp::AudioBlock<double>& block)
    {
        for (auto& stage : stages)
            stage->renderBlock (block);
    });
    const auto together = renderSeriesCase (c, [] (auto& stages, const juce::dsp::AudioBlock<double>& block)
    {
        switch (stages.size())
        {
            case 2:  Losset::renderSeries ({ stages[0].get(), stages[1].get() }, block); break;
            case 3:  Losset::renderSeries ({ stages[0].get(), stages[1].get(), stages[2].get() }, block); break;
            default: Losset::renderSeries ({ stages[0].get(), stages[1].get(), stages[2].get(), stages[3].get() }, block); break;
        }
    });

    expectBitIdentical (inTurn, together);
}

namespace
{
    std::vector<SeriesCase> seriesCases()
    {
        using S = SeriesStage;
        std::vector<SeriesCase> cases;

        // The drive chain's three stages, over blocks that end on a short run
        // (200), on one sample, across many runs (4096) and in one run (37).
        for (const auto signal : { Signal::noise, Signal::sine, Signal::silence, Signal::denormals, Signal::fullScale,
                                   Signal::overdriven })
            for (const auto blockSize : { 512, 200, 37, 1, 4096 })
                cases.push_back ({ { S::sine, S::clip, S::sine }, signal, 2, blockSize });

        cases.push_back ({ { S::sine, S::sine }, Signal::noise, 2, 200 });
        cases.push_back ({ { S::sine, S::sine, S::sine, S::sine }, Signal::sine, 2, 300 });
        cases.push_back ({ { S::sine, S::passing, S::sine, S::clip }, Signal::noise, 2, 512 });
        cases.push_back ({ { S::clip, S::sine }, Signal::noise, 2, 512 });
        cases.push_back ({ { S::sine, S::clip, S::sine }, Signal::noise, 1, 512 });
        cases.push_back ({ { S::sine, S::sine }, Signal::sine, 3, 100 });
        return cases;
    }
}

INSTANTIATE_TEST_SUITE_P (Table, LossetSeriesExactness, ::testing::ValuesIn (seriesCases()));

namespace
{
    class LossetSeriesThenPairExactness : public ::testing::TestWithParam<SeriesCase> {};

    constexpr double seriesGain = 0.98855309465693886, pairGain = 0.99945;

    template <typename Stages>
    Losset::ParallelPair pairOf (Stages& stages, size_t first)
    {
        return { { stages[first].get(), stages[first + 1].get() }, { stages[first + 2].get(), stages[first + 3].get() },
                 pairGain };
    }

    bool pairCanRunAfterTheSeries (const SeriesCase& c)
    {
        return c.numChannels >= 2 && c.pair[0] != SeriesStage::sine && c.pair[2] != SeriesStage::sine;
    }
}

// The series, its gain and the parallel pair in one pass against each stage's
// own call in turn and the pair's sum written out: bit for bit, the recursions
// of up to six sine stages interleaved, further channels left as they are.
// Where the pair cannot follow in the same pass nothing is rendered.
TEST_P (LossetSeriesThenPairExactness, SeriesThenPairGivesTheCallsInTurn)
{
    const auto& c = GetParam();
    const auto numSeries = c.stages.size();
    const auto inTurn = renderSeriesCase (c, [&] (auto& stages, const juce::dsp::AudioBlock<double>& block)
    {
        if (! pairCanRunAfterTheSeries (c))
            return;

        for (size_t k = 0; k < numSeries; ++k)
            stages[k]->renderBlock (block);

        const auto n = (int) block.getNumSamples();
        juce::AudioBuffer<double> hot (2, n), cool (2, n);

        for (int ch = 0; ch < 2; ++ch)
        {
            auto* x = block.getChannelPointer ((size_t) ch);
            juce::FloatVectorOperations::multiply (x, seriesGain, n);
            hot.copyFrom (ch, 0, x, n);
            cool.copyFrom (ch, 0, x, n);
        }

        const auto pair = pairOf (stages, numSeries);

        for (int k = 0; k < 2; ++k)
        {
            pair.hot[k]->renderBlock (juce::dsp::AudioBlock<double> (hot));
            pair.cool[k]->renderBlock (juce::dsp::AudioBlock<double> (cool));
        }

        for (int ch = 0; ch < 2; ++ch)
        {
            auto* x = block.getChannelPointer ((size_t) ch);

            for (int i = 0; i < n; ++i)
                x[i] = pairGain * ((hot.getSample (ch, i) - cool.getSample (ch, i)) + x[i]);
        }
    });
    const auto together = renderSeriesCase (c, [&] (auto& stages, const juce::dsp::AudioBlock<double>& block)
    {
        const auto pair = pairOf (stages, numSeries);
        bool rendered = false;

        switch (numSeries)
        {
            case 1:  rendered = Losset::renderSeriesThenPair ({ stages[0].get() }, seriesGain, pair, block); break;
            case 2:  rendered = Losset::renderSeriesThenPair ({ stages[0].get(), stages[1].get() }, seriesGain, pair, block); break;
            case 3:  rendered = Losset::renderSeriesThenPair ({ stages[0].get(), stages[1].get(), stages[2].get() },
                                                              seriesGain, pair, block); break;
            default: rendered = Losset::renderSeriesThenPair ({ stages[0].get(), stages[1].get(), stages[2].get(),
                                                                stages[3].get() }, seriesGain, pair, block); break;
        }

        ASSERT_EQ (rendered, pairCanRunAfterTheSeries (c));
    });

    expectBitIdentical (inTurn, together);
}

namespace
{
    void expectSameBits (const juce::AudioBuffer<double>& expected, const juce::AudioBuffer<double>& actual)
    {
        ASSERT_EQ (expected.getNumChannels(), actual.getNumChannels());
        ASSERT_EQ (expected.getNumSamples(), actual.getNumSamples());

        for (int ch = 0; ch < expected.getNumChannels(); ++ch)
            EXPECT_EQ (0, std::memcmp (expected.getReadPointer (ch), actual.getReadPointer (ch),
                                       sizeof (double) * (size_t) expected.getNumSamples()))
                << "channel " << ch;
    }

    std::vector<SeriesCase> seriesThenPairCases()
    {
        using S = SeriesStage;
        const std::vector<S> o2 { S::clip, S::sine, S::clip, S::sine };
        std::vector<SeriesCase> cases;

        // The drive chain: a stage, Soul, then O2.
        for (const auto signal : { Signal::noise, Signal::sine, Signal::silence, Signal::denormals, Signal::overdriven })
            for (const auto blockSize : { 512, 200, 37, 1, 4096 })
                cases.push_back ({ { S::sine, S::clip, S::sine }, signal, 2, blockSize, o2 });

        // Ferrel's Soul and O2; six and two recursions at once; passing and clip-only pairs.
        cases.push_back ({ { S::clip, S::sine }, Signal::noise, 2, 129, o2 });
        cases.push_back ({ { S::sine, S::sine, S::sine, S::sine }, Signal::sine, 2, 300, o2 });
        cases.push_back ({ { S::clip }, Signal::noise, 2, 512, o2 });
        cases.push_back ({ { S::sine }, Signal::fullScale, 2, 512, { S::passing, S::sine, S::clip, S::clip } });
        cases.push_back ({ { S::clip, S::clip }, Signal::noise, 2, 512, { S::clip, S::clip, S::clip, S::passing } });
        cases.push_back ({ { S::sine, S::clip, S::sine }, Signal::noise, 3, 100, o2 });

        // Not in one pass: a chain that starts with a sine stage, one channel.
        cases.push_back ({ { S::sine, S::clip, S::sine }, Signal::noise, 2, 512, { S::clip, S::sine, S::sine, S::clip } });
        cases.push_back ({ { S::sine, S::clip, S::sine }, Signal::noise, 1, 512, o2 });
        return cases;
    }
}

INSTANTIATE_TEST_SUITE_P (Table, LossetSeriesThenPairExactness, ::testing::ValuesIn (seriesThenPairCases()));

// The drive chain's entry: a stage and then Soul, in one pass, is the stage's
// own call followed by Soul's.
TEST (LossetSeriesExactness, SoulAfterAStageGivesTheStageThenSoul)
{
    auto render = [] (bool together)
    {
        Losset stage;
        Soul soul (nullptr, nullptr);
        stage.setStageType (StageType::sineCascade);
        soul.getFirst().setStageType (StageType::sineCascade);
        soul.getSecond().setStageType (StageType::clipCascade);

        for (auto* s : { &stage, &soul.getFirst(), &soul.getSecond() })
            s->setVolume (0.4f);

        stage.prepare (48000.0, 11.0f);
        soul.prepare (48000.0);

        juce::AudioBuffer<double> buffer (2, 4800);

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto signal = makeSignal (Signal::noise, 48000.0, buffer.getNumSamples(), ch);
            std::copy (signal.begin(), signal.end(), buffer.getWritePointer (ch));
        }

        for (int start = 0; start < buffer.getNumSamples(); start += 480)
        {
            juce::AudioBuffer<double> part (buffer.getArrayOfWritePointers(), 2, start, 480);

            if (together)
            {
                soul.processAfter (stage, part);
                continue;
            }

            stage.renderBlock (part.getWritePointer (0), part.getWritePointer (1), 480);
            soul.process (part);
        }

        return buffer;
    };

    const auto inTurn = render (false), together = render (true);

    expectSameBits (inTurn, together);
}

// The drive chain's whole saturation: a stage, Soul and O2 in one pass, against
// the stage, Soul's and O2's own calls, on a buffer with a third channel.
TEST (LossetSeriesExactness, SoulAndO2TogetherGiveSoulThenO2)
{
    auto render = [] (bool together)
    {
        Losset stage;
        Soul soul (nullptr, nullptr);
        O2 o2 (nullptr, nullptr);
        stage.setStageType (StageType::sineCascade);
        soul.getFirst().setStageType (StageType::sineCascade);
        soul.getSecond().setStageType (StageType::clipCascade);

        for (int k = 0; k < O2::numStages; ++k)
            o2.getStage (k).setStageType (k < 2 ? StageType::clipCascade : StageType::sineCascade);

        stage.prepare (48000.0, 11.0f);
        soul.prepare (48000.0);
        o2.prepare (48000.0);
        o2.setOutputGain (0.9995f);

        for (auto* s : { &stage, &soul.getFirst(), &soul.getSecond(), &o2.getStage (0), &o2.getStage (2) })
            s->setVolume (0.3f);

        o2.getStage (1).setVolume (0.5f);
        o2.getStage (3).setVolume (0.6f);

        juce::AudioBuffer<double> buffer (3, 4800);

        for (int ch = 0; ch < 3; ++ch)
        {
            const auto signal = makeSignal (Signal::noise, 48000.0, buffer.getNumSamples(), ch);
            std::copy (signal.begin(), signal.end(), buffer.getWritePointer (ch));
        }

        for (int start = 0; start < buffer.getNumSamples(); start += 480)
        {
            juce::AudioBuffer<double> part (buffer.getArrayOfWritePointers(), 3, start, 480);

            if (start == 2400)
                o2.getStage (3).setVolume (0.1f);

            if (together)
            {
                soul.processAfterThen (stage, o2, part);
                continue;
            }

            soul.processAfter (stage, part);
            o2.process (part);
        }

        return buffer;
    };

    const auto inTurn = render (false), together = render (true);

    expectSameBits (inTurn, together);
}

//==============================================================================
namespace
{
    // Single-precision inputs of each kind a DC blocker sees, specials among them.
    std::vector<float> blockerInput (int kind, int n, juce::int64 seed)
    {
        juce::Random random (seed);
        std::vector<float> x ((size_t) n);

        for (int i = 0; i < n; ++i)
        {
            switch (kind)
            {
                case 0:  x[(size_t) i] = random.nextFloat() * 2.0f - 1.0f; break;                      // noise
                case 1:  x[(size_t) i] = 0.9f * std::sin (0.05f * (float) i) - 0.1f; break;            // a tone and DC
                case 2:  x[(size_t) i] = 0.0f; break;                                                   // silence
                case 3:  x[(size_t) i] = (random.nextFloat() - 0.5f) * 1.0e-40f; break;               // denormals
                case 4:  x[(size_t) i] = (i / 7) % 2 == 0 ? 1.0f : -1.0f; break;                       // full scale
                case 5:  x[(size_t) i] = i == n - 3 ? std::numeric_limits<float>::infinity()
                                       : i == 70 ? std::numeric_limits<float>::quiet_NaN()
                                                 : random.nextFloat() - 0.5f; break;                   // a lone special
                default: x[(size_t) i] = i % 53 == 5 ? std::numeric_limits<float>::quiet_NaN()
                                       : i % 61 == 9 ? -std::numeric_limits<float>::infinity()
                                                     : random.nextFloat() * 3.0e38f; break;           // specials
            }
        }

        return x;
    }
}

// The run forms of the one-pole DC blocker (one to eight filters side by side,
// in pairs of vector lanes where the number is even, a fused multiply-add on
// the recursion where the processor has one) against process() sample by
// sample: bit for bit, because the pole and the state are single-precision
// values whose product double precision holds exactly (at most 48 significant
// bits, and no exponent of two floats' product leaves double's normal range).
// Starting states at single precision's extremes (the largest value, the
// smallest normal and subnormal) put that at the edges, with full-width poles
// (from the exponential) and a pole of 1. The filters of one call see
// different kinds of input, so a special in one filter's chunk meets finite
// inputs in the others'.
namespace
{
    template <size_t NumFilters>
    void expectRunsGiveTheStepsResults (float corner, double rate, float startState, int firstKind, int n)
    {
        OnePoleLP plain[NumFilters], fast[NumFilters];
        std::vector<float> inputs[NumFilters], expected[NumFilters], runs[NumFilters];
        OnePoleLP* filters[NumFilters];
        const float* inputPointers[NumFilters];
        float* runPointers[NumFilters];

        for (size_t k = 0; k < NumFilters; ++k)
        {
            for (auto* filter : { &plain[k], &fast[k] })
            {
                filter->setPole (filter->poleFor (corner * (float) (k + 1), rate));
                filter->setState (startState * (1.0f - 0.125f * (float) k));
            }

            const auto kind = (firstKind + (int) k) % 7;
            inputs[k] = blockerInput (kind, n, 3 + (juce::int64) k);
            expected[k].resize ((size_t) n);
            runs[k].resize ((size_t) n);

            for (int i = 0; i < n; ++i)
                expected[k][(size_t) i] = plain[k].process (inputs[k][(size_t) i]);

            filters[k] = &fast[k];
            inputPointers[k] = inputs[k].data();
            runPointers[k] = runs[k].data();
        }

        OnePoleLP::processRuns (filters, inputPointers, runPointers, n);

        for (size_t k = 0; k < NumFilters; ++k)
        {
            for (int i = 0; i < n; ++i)
            {
                const auto e = expected[k][(size_t) i], r = runs[k][(size_t) i];
                ASSERT_TRUE (std::memcmp (&e, &r, sizeof e) == 0 || (std::isnan (e) && std::isnan (r)))
                    << NumFilters << " filters, filter " << k << ", first kind " << firstKind << ", rate " << rate
                    << ", sample " << i << ": " << e << " vs " << r;
            }

            ASSERT_EQ (plain[k].getState(), fast[k].getState()) << NumFilters << " filters, filter " << k;
        }
    }
}

TEST (OnePoleExactness, RunsGiveTheOneSampleStepsResults)
{
    for (const auto& [corner, rate] : { std::pair { 20.0f, 44100.0 }, std::pair { 11.0f, 96000.0 },
                                        std::pair { 20.0f, 192000.0 }, std::pair { 5000.0f, 48000.0 },
                                        std::pair { 0.0f, 48000.0 } })
    for (const auto startState : { -0.1f, std::numeric_limits<float>::max(), -std::numeric_limits<float>::min(),
                                   std::numeric_limits<float>::denorm_min() })
    for (int kind = 0; kind < 7; ++kind)
    for (const auto n : { 1, 3, 63, 64, 130, 1000 })
    {
        expectRunsGiveTheStepsResults<1> (corner, rate, startState, kind, n);
        expectRunsGiveTheStepsResults<2> (corner, rate, startState, kind, n);
        expectRunsGiveTheStepsResults<3> (corner, rate, startState, kind, n);
        expectRunsGiveTheStepsResults<4> (corner, rate, startState, kind, n);
        expectRunsGiveTheStepsResults<6> (corner, rate, startState, kind, n);
        expectRunsGiveTheStepsResults<8> (corner, rate, startState, kind, n);
    }
}

//==============================================================================
// A sine stage at rest at volume 0 shapes every finite sample into the constant
// for silence and a sample that single precision cannot hold into NaN: the run
// form decides which in double precision, and must decide as the plain
// rounding to single precision does, right at the edge of its range.
TEST (LossetSilentExactness, SineStageAtVolumeZeroMatchesThePlainForm)
{
    const auto largest = (double) std::numeric_limits<float>::max();
    const auto edge = 0x1.ffffffp+127; // rounds up to infinity in single precision
    std::vector<double> input { 0.0, -0.0, 0.5, -1.0, 1.0e-310, -1.0e-45, 1.0e30, largest, -largest,
                                std::nextafter (edge, 0.0), -std::nextafter (edge, 0.0), edge, -edge, 1.0e39,
                                1.0e300, -1.0e300, std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() };

    // Long enough for every vector width, with the specials in every lane.
    std::vector<double> samples;
    for (int shift = 0; shift < 9; ++shift)
        for (size_t i = 0; i < input.size(); ++i)
            samples.push_back (input[(i + (size_t) shift) % input.size()]);

    const auto render = [&] (bool block)
    {
        Losset stage;
        stage.setStageType (StageType::sineCascade);
        stage.setVolume (0.0f);
        stage.prepare (48000.0, 20.0f);
        auto out = samples;

        if (block)
            stage.renderBlock (out.data(), (int) out.size(), 0);
        else
            for (auto& x : out)
                stage.render (x, 0);

        return out;
    };

    const auto plain = render (false), run = render (true);

    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_TRUE (std::memcmp (&plain[i], &run[i], sizeof (double)) == 0 || (std::isnan (plain[i]) && std::isnan (run[i])))
            << samples[i] << ": " << plain[i] << " vs " << run[i];
}
