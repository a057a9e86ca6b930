/*
 * Unit tests for the Vantor module, driven only through its parameterChanged, processWet, latency
 * report and filter or stage getters. Helpers build instances with a fixed clock and a fixed
 * random seed, apply a voicing set or switch all colouring off, and feed sines, impulses or noise
 * in 512-sample blocks. With colouring off, expectedFrame models the channel modes, isolation,
 * gains, dry blend and delta in plain arithmetic, and the output is compared against it frame by
 * frame. The remaining tests check latency, sample-rate limits, parameter mappings, drift timing,
 * slicing, odd channel counts and preparations, and the bit-exactness of splitRun and
 * recombineRun.
 */
#include "support/SignalTestUtils.h"
#include "support/VoicingTestSupport.h"
#include "voicing/Vantor.h"
#include "voicing/VoicingSets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace SignalTestUtils;
using Voicing::VoicingSet;

// Bound once and reused by every loop below that walks all voicing sets.
const auto& everySet = VoicingTestSupport::everySet();

// The value of one of Vantor's ids in a set.
float setValue (VoicingSet set, int id)
{
    // Looks the id up through Voicing::vantorIntIDs in the Vantor values the set carries.
    return VoicingTestSupport::valueInSet (Voicing::vantorIntIDs, *Voicing::getVoicingSetData (set).vantorValues, id);
}

// A clock that stands still at `ms`. At a large value every drift steps once
// at the first block (the drift times start at 0) and never again; at 0 no
// drift ever steps.
VoicingModule::Clock frozenAt (juce::uint32 ms)
{
    return [ms] { return ms; };
}

// Used wherever a test needs the drifts to have stepped. DriftsStepOnlyWhenTheirTimeHasCome treats
// 4040 ms as already beyond the longest period, so 1,000,000 ms is far past it.
constexpr juce::uint32 afterOneStep = 1000000;

// Both the clock and the fixed seed are set before prepareToPlay. Two instances made with the same
// arguments are therefore expected to process alike, and the bypass and slicing tests compare such
// twins bit for bit.
std::unique_ptr<Vantor> makeVantor (double rate, juce::uint32 clockMs, int blockSize = 512, int channels = 2)
{
    auto vantor = std::make_unique<Vantor>();
    vantor->setClock (frozenAt (clockMs));
    vantor->setRandomSeed (1234);
    vantor->prepareToPlay ({ rate, (juce::uint32) blockSize, (juce::uint32) channels });
    return vantor;
}

std::unique_ptr<Vantor> makeVantorWithSet (VoicingSet set, double rate, juce::uint32 clockMs)
{
    auto vantor = makeVantor (rate, clockMs);
    // The two null arguments mean only this Vantor receives the set's values.
    Voicing::applyVoicingSet (set, nullptr, nullptr, vantor.get());
    return vantor;
}

// Everything that colours or filters switched off, so the channel modes,
// gains and blends can be followed exactly. The drifts never step, so the DI
// stage passes the signal untouched and the DI bell stays flat.
std::unique_ptr<Vantor> makeTransparentVantor (double rate = 48000.0)
{
    // A clock of 0 keeps every drift from stepping, as makeTransparentVantor's comment relies on.
    auto vantor = makeVantor (rate, 0);
    for (auto [id, value] : { std::pair<int, float> { Vantor::satAmount, 0.0f }, { Vantor::stateVariableFilters, 1.0f },
                              { Vantor::lowPassOn, 0.0f }, { Vantor::highPassOn, 0.0f }, { Vantor::lowBandOn, 0.0f },
                              { Vantor::highBandOn, 0.0f }, { Vantor::airOn, 0.0f } })
        vantor->parameterChanged (id, value);

    // The saturation glides to silence over 50 ms; silence leaves no other trace.
    juce::AudioBuffer<double> block (2, 512);
    // Enough silent blocks to outlast the 50 ms glide. At 48 kHz this is (int) 2880 / 512 + 1 = 6
    // blocks, or 3072 samples (64 ms).
    for (int i = 0; i < (int) (0.06 * rate) / 512 + 1; ++i)
    {
        // processWet works in place, so each block is cleared before it is fed in again.
        block.clear();
        vantor->processWet (block);
    }
    return vantor;
}

// Runs `seconds` of a sine through the module; left and right are the sine
// times leftScale and rightScale. Returns the output of one channel.
std::vector<double> runSine (Vantor& vantor, double rate, double frequency, double amplitude,
                             double leftScale, double rightScale, int channel, double seconds = 0.5)
{
    // At 0.5 s and 48 kHz this is 24000 samples: 46 full blocks and a last block of 448.
    const auto total = (int) (seconds * rate);
    std::vector<double> out ((size_t) total);
    juce::AudioBuffer<double> block (2, 512);

    for (int start = 0; start < total; start += 512)
    {
        const auto n = std::min (512, total - start);
        // Shrinks only the last block, keeping the allocation; its contents are refilled right
        // after.
        block.setSize (2, n, false, false, true);
        // The running offset start is handed to fillSine so the chunks join into one continuous
        // sine.
        fillSine (block, frequency, rate, amplitude, start);
        block.applyGain (0, 0, n, leftScale);
        block.applyGain (1, 0, n, rightScale);
        vantor.processWet (block);
        // Only the requested channel is kept; the other is processed but discarded.
        std::copy (block.getReadPointer (channel), block.getReadPointer (channel) + n, out.begin() + start);
    }

    return out;
}

// Amplitude of a tone over the second half of a run (a whole number of periods).
double amplitudeOf (const std::vector<double>& signal, double frequency, double rate)
{
    // Measures over a whole number of periods from the midpoint onwards. For 24000 samples at 1
    // kHz and 48 kHz: half = 12000, periods = floor(12000·1000/48000) = 250, length =
    // round(250·48) = 12000. At 2 kHz the count is 500 periods over the same 12000 samples.
    const auto half = (int) signal.size() / 2;
    const auto periods = std::floor ((double) half * frequency / rate);
    const auto length = (int) std::round (periods * rate / frequency);
    return toneAmplitude (signal.data() + half, length, frequency, rate);
}

double peakOf (const juce::AudioBuffer<double>& buffer)
{
    // Starting at 0 makes a buffer with no channels report a peak of 0.
    double peak = 0.0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        peak = std::max (peak, buffer.getMagnitude (c, 0, buffer.getNumSamples()));
    return peak;
}

// The position of the largest magnitude in a channel.
int peakIndex (const std::vector<double>& signal)
{
    // Ties go to the first position, and an empty signal gives index 0.
    return (int) (std::max_element (signal.begin(), signal.end(),
                                    [] (double a, double b) { return std::abs (a) < std::abs (b); })
                  - signal.begin());
}

// The same impulse of 0.25 goes into both channels, so the input has no side part. The whole
// response comes from a single processWet call of length samples.
std::vector<double> impulseResponse (Vantor& vantor, int length, int channel = 0)
{
    juce::AudioBuffer<double> block (2, length);
    block.clear();
    block.setSample (0, 0, 0.25);
    block.setSample (1, 0, 0.25);
    vantor.processWet (block);
    return { block.getReadPointer (channel), block.getReadPointer (channel) + length };
}
} // namespace

//==============================================================================
TEST (Vantor, IdenticalChannelsGetTheGainOfTheSetsGainsAndMix)
{
    constexpr double rate = 48000.0;

    for (auto set : everySet)
    {
        SCOPED_TRACE (Voicing::getVoicingSetData (set).name);
        // Clock afterOneStep, so the DI stage is already running during the measurement.
        auto vantor = makeVantorWithSet (set, rate, afterOneStep);

        // Every set processes only the side, which identical channels do not have.
        ASSERT_EQ (setValue (set, Vantor::channelMode), 2.0f);
        // With no side, the processed part is silent and the output is the mid scaled by both
        // gains, blended with the dry signal. For example, mix 0.25, input gain 2 and output gain
        // 0.5 give 0.75·2·0.5 + 0.25 = 1.
        const auto mix = (double) setValue (set, VoicingIds::mix);
        const auto expected = (1.0 - mix) * (double) setValue (set, VoicingIds::inputGain)
                                  * (double) setValue (set, VoicingIds::outputGain)
                              + mix;

        // Equal left and right scales give identical channels; only the left output is measured.
        const auto out = runSine (*vantor, rate, 1000.0, 0.5, 1.0, 1.0, 0);
        // Compared in decibels against the 0.5 input amplitude, within 0.01 dB.
        EXPECT_NEAR (toDb (amplitudeOf (out, 1000.0, rate) / 0.5), toDb (expected), 0.01);
        EXPECT_LT (amplitudeOf (out, 2000.0, rate), 1.0e-9) << "no saturation reaches a signal without side";
    }
}

TEST (Vantor, ASideOnlySignalIsColouredByTheDIEngine)
{
    constexpr double rate = 48000.0;

    for (auto set : everySet)
    {
        SCOPED_TRACE (Voicing::getVoicingSetData (set).name);

        // The DI stage's sine cascade is the only source of even harmonics.
        auto vantor = makeVantorWithSet (set, rate, afterOneStep);
        // Scales 1 and −1 make the mid zero, so the whole input is side.
        const auto out = runSine (*vantor, rate, 1000.0, 0.5, 1.0, -1.0, 0);
        const auto fundamental = amplitudeOf (out, 1000.0, rate);
        EXPECT_GT (amplitudeOf (out, 2000.0, rate), fundamental * 1.0e-4);

        // Without its drift step the DI stage never starts, and the second harmonic is gone.
        auto still = makeVantorWithSet (set, rate, 0);
        const auto plain = runSine (*still, rate, 1000.0, 0.5, 1.0, -1.0, 0);
        EXPECT_LT (amplitudeOf (plain, 2000.0, rate), fundamental * 1.0e-7);
    }
}

TEST (Vantor, SilenceStaysSilentAndAHotSineStaysBounded)
{
    constexpr double rate = 48000.0;
    // +12 dB, about 3.98 in linear terms, so the sine runs well above full scale.
    const auto hot = fromDb (12.0);

    for (auto set : everySet)
    {
        SCOPED_TRACE (Voicing::getVoicingSetData (set).name);
        auto vantor = makeVantorWithSet (set, rate, afterOneStep);
        juce::AudioBuffer<double> block (2, 512);

        for (int i = 0; i < 40; ++i)
        {
            block.clear();
            vantor->processWet (block);
            // Exactly zero is required, so no noise, offset or drift may leak into silence.
            ASSERT_EQ (peakOf (block), 0.0) << "block " << i;
        }

        for (int i = 0; i < 40; ++i)
        {
            fillSine (block, 997.0, rate, hot, i * 512);
            // The right channel is −0.3 times the left, so the sine has both mid and side parts.
            block.applyGain (1, 0, 512, -0.3);
            vantor->processWet (block);
            ASSERT_TRUE (allFinite (block));
            // The bound is four times the input peak.
            ASSERT_LT (peakOf (block), 4.0 * hot);
        }
    }
}

//==============================================================================
namespace
{
// One row of channel controls. Each value is handed to parameterChanged as it stands; non-integer
// modes such as 0.5 are deliberate.
struct ChannelCase
{
    const char* name;
    float mode, isolate, mixMidSide, mix, delta, polarity;
};

// The output for one input frame under the controls of a case, followed step
// by step: input gains, main saturation, DI engine, output gains, dry blend.
// The saturation and the DI engine are transparent, but each of their
// mid/side passes still recombines (and isolates) the channels.
std::pair<double, double> expectedFrame (const ChannelCase& c, double left, double right,
                                         double gIn, double gOut, double inMS, double outMS)
{
    // Truncation puts fractional modes in a whole band: 0.5 counts as 0 and 1.5 as 1. Isolation in
    // recombine needs the exact values 1 or 2.
    const auto whole = (int) std::trunc (c.mode);
    const auto isolated = c.isolate != 0.0f;

    const auto recombine = [&] (double mid, double side) -> std::pair<double, double> {
        if (c.mode == 2.0f && isolated) return { side, -side };
        if (c.mode == 1.0f && isolated) return { mid, mid };
        return { mid + side, mid - side };
    };
    const auto split = [] (double l, double r) {
        // The mid is rounded through float while the side stays double, matching the plain steps
        // that splitRun is held to in the exactness test.
        return std::pair<double, double> { (double) (float) ((l + r) / 2.0), (l - r) / 2.0 };
    };
    const auto gains = [&] (double& l, double& r, double msGain) {
        // Mode 0 and modes above 2 apply no mid/side gain at all. A mode between 0 and 1 falls to
        // the last branch and scales both channels whole.
        if (c.mode <= 0.0f || whole > 2)
            return;
        auto [mid, side] = split (l, r);
        if (whole == 2) side *= msGain;
        else if (whole == 1) mid *= msGain;
        else { l *= msGain; r *= msGain; return; }
        std::tie (l, r) = recombine (mid, side);
    };

    if (c.polarity != 0.0f)
    {
        left = -left;
        right = -right;
    }

    auto l = left * gIn, r = right * gIn;
    gains (l, r, inMS);

    // main saturation, then the DI engine: one mid/side pass each
    if (c.mode >= 1.0f)
        std::tie (l, r) = recombine (split (l, r).first, split (l, r).second);
    if (whole == 1 || whole == 2)
        std::tie (l, r) = recombine (split (l, r).first, split (l, r).second);

    gains (l, r, outMS);
    l *= gOut;
    r *= gOut;

    auto dl = left, dr = right;
    // The dry path is isolated only when mixMidSide and isolate are both on.
    if (c.mixMidSide != 0.0f && isolated)
        std::tie (dl, dr) = recombine (split (dl, dr).first, split (dl, dr).second);

    // Delta returns dry minus wet and ignores mix.
    if (c.delta != 0.0f)
        return { dl - l, dr - r };

    return { (1.0 - c.mix) * l + c.mix * dl, (1.0 - c.mix) * r + c.mix * dr };
}
} // namespace

TEST (Vantor, ChannelModesIsolateMixAndDelta)
{
    const ChannelCase cases[] {
        { "stereo", 0, 0, 0, 0, 0, 0 },
        { "stereo with isolate", 0, 1, 0, 0, 0, 0 },
        { "mid", 1, 0, 0, 0, 0, 0 },
        { "mid isolated", 1, 1, 0, 0, 0, 0 },
        { "side", 2, 0, 0, 0, 0, 0 },
        { "side isolated", 2, 1, 0, 0, 0, 0 },
        { "side isolated, dry too", 2, 1, 1, 0.5f, 0, 0 },
        { "mid isolated, dry too, delta", 1, 1, 1, 0, 1, 0 },
        { "mode 3: no mid/side gains", 3, 1, 0, 0, 0, 0 },
        { "between modes: whole-signal gain", 0.5f, 0, 0, 0, 0, 0 },
        { "mix all dry", 2, 0, 0, 1, 0, 0 },
        { "mix a quarter", 1, 0, 0, 0.25f, 0, 0 },
        { "delta ignores mix", 2, 0, 0, 0.7f, 1, 0 },
        { "polarity", 2, 0, 0, 0.3f, 0, 1 },
    };
    const double gIn = 0.8, gOut = 1.5, inMS = 1.7, outMS = 0.6;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto vantor = makeTransparentVantor();
        // The same ten controls are set for every case; gIn, gOut, inMS and outMS are fixed across
        // the table.
        for (auto [id, value] : { std::pair<int, float> { Vantor::channelMode, c.mode }, { Vantor::isolate, c.isolate },
                                  { Vantor::mixMidSide, c.mixMidSide }, { VoicingIds::mix, c.mix },
                                  { VoicingIds::deltaSolo, c.delta }, { Vantor::polarity, c.polarity },
                                  { VoicingIds::inputGain, (float) gIn }, { VoicingIds::outputGain, (float) gOut },
                                  { Vantor::inputMSGain, (float) inMS }, { Vantor::outputMSGain, (float) outMS } })
            vantor->parameterChanged (id, value);

        juce::AudioBuffer<double> block (2, 256);
        fillSine (block, 440.0, 48000.0, 0.6);
        for (int i = 0; i < 256; ++i)
            block.setSample (1, i, 0.3 * std::cos (0.05 * i));
        // A copy taken before processWet overwrites the block in place.
        const juce::AudioBuffer<double> input (block);

        vantor->processWet (block);

        // Every 17th frame is checked, spread across the whole block.
        for (int i = 0; i < 256; i += 17)
        {
            // The gains are rounded through float because parameterChanged received them as
            // floats.
            const auto [l, r] = expectedFrame (c, input.getSample (0, i), input.getSample (1, i),
                                               (double) (float) gIn, (double) (float) gOut,
                                               (double) (float) inMS, (double) (float) outMS);
            ASSERT_NEAR (block.getSample (0, i), l, 1.0e-6) << "sample " << i;
            ASSERT_NEAR (block.getSample (1, i), r, 1.0e-6) << "sample " << i;
        }
    }
}

//==============================================================================
TEST (Vantor, NoSetHasLatency)
{
    for (auto set : everySet)
    {
        auto vantor = makeVantorWithSet (set, 48000.0, afterOneStep);
        vantor->applyChangedControls();
        EXPECT_EQ (vantor->getLatencySamples(), 0) << Voicing::getVoicingSetData (set).name;
    }
}

TEST (Vantor, OversampledSaturationReportsTheLatencyItHas)
{
    struct Case { float kind; double rate; };

    for (const auto& c : { Case { 1.0f, 48000.0 }, Case { 2.0f, 96000.0 }, Case { 1.0f, 192000.0 }, Case { 0.0f, 44100.0 } })
    {
        SCOPED_TRACE ("kind " + std::to_string (c.kind) + " at " + std::to_string (c.rate));
        auto wet = makeTransparentVantor (c.rate);
        wet->parameterChanged (Vantor::oversamplerKind, c.kind);
        wet->parameterChanged (Vantor::oversampling, 1.0f);
        // Read straight after parameterChanged, with no block processed.
        const auto latency = wet->getLatencySamples();
        EXPECT_GT (latency, 0);

        // Whichever part is saturated, the whole signal has the delay: the
        // part left alone passes the oversampler too.
        for (const auto mode : { 0.0f, 1.0f, 2.0f, 1.5f })
        {
            auto moded = makeTransparentVantor (c.rate);
            moded->parameterChanged (Vantor::channelMode, mode);
            moded->parameterChanged (Vantor::oversamplerKind, c.kind);
            moded->parameterChanged (Vantor::oversampling, 1.0f);
            EXPECT_EQ (peakIndex (impulseResponse (*moded, 400)), latency) << "mode " << mode;
        }

        auto dry = makeTransparentVantor (c.rate);
        dry->parameterChanged (Vantor::channelMode, 0.0f);
        dry->parameterChanged (Vantor::oversamplerKind, c.kind);
        dry->parameterChanged (Vantor::oversampling, 1.0f);
        // mix 1 leaves only the dry path in the output.
        dry->parameterChanged (VoicingIds::mix, 1.0f);
        const auto dryResponse = impulseResponse (*dry, 400);
        EXPECT_EQ (peakIndex (dryResponse), latency);
        // An exact equality: the delayed impulse must still be 0.25.
        EXPECT_EQ (dryResponse[(size_t) latency], 0.25) << "the dry path is delayed, not filtered";

        // Bypass drops the reported latency to 0 while the oversampling settings stay as they are.
        dry->parameterChanged (VoicingIds::bypass, 1.0f);
        EXPECT_EQ (dry->getLatencySamples(), 0);
    }

    auto own = makeTransparentVantor (48000.0);
    own->parameterChanged (Vantor::oversamplerKind, 0.0f);
    own->parameterChanged (Vantor::oversampling, 1.0f);
    EXPECT_EQ (own->getLatencySamples(), 20);

    // A kind outside the cases above reports no latency even with oversampling on.
    auto unknownKind = makeTransparentVantor (48000.0);
    unknownKind->parameterChanged (Vantor::oversamplerKind, 5.0f);
    unknownKind->parameterChanged (Vantor::oversampling, 1.0f);
    EXPECT_EQ (unknownKind->getLatencySamples(), 0);
}

TEST (Vantor, BypassReportsNoLatencyAndLeavesTheAudioAlone)
{
    auto plain = makeVantorWithSet (VoicingSet::OmbraX2T, 48000.0, afterOneStep);
    auto bypassed = makeVantorWithSet (VoicingSet::OmbraX2T, 48000.0, afterOneStep);
    bypassed->parameterChanged (VoicingIds::bypass, 1.0f);

    // 0.1 s of a 300 Hz sine, with the right channel at −0.2, and the right output compared.
    const auto a = runSine (*plain, 48000.0, 300.0, 0.5, 1.0, -0.2, 1, 0.1);
    const auto b = runSine (*bypassed, 48000.0, 300.0, 0.5, 1.0, -0.2, 1, 0.1);
    // The outputs must be identical element by element, so bypass changes only the reported
    // latency, not what processWet computes.
    EXPECT_EQ (a, b);
    EXPECT_EQ (bypassed->getLatencySamples(), 0);
}

//==============================================================================
TEST (Vantor, EverySetGivesFiniteOutputAtEverySampleRate)
{
    for (double rate : { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        for (auto set : everySet)
        {
            SCOPED_TRACE (std::string (Voicing::getVoicingSetData (set).name) + " at " + std::to_string (rate));
            auto vantor = makeVantor (rate, 0);
            juce::uint32 clockMs = 5000;
            // The clock is read through a reference and moves 40 ms per block, so drifts step
            // during the run from a start of 5000 ms.
            vantor->setClock ([&clockMs] { return clockMs; });
            Voicing::applyVoicingSet (set, nullptr, nullptr, vantor.get());

            juce::AudioBuffer<double> block (2, 512);
            juce::Random noise (99);

            for (int i = 0; i < 60; ++i, clockMs += 40)
            {
                for (int c = 0; c < 2; ++c)
                    for (int s = 0; s < 512; ++s)
                        block.setSample (c, s, noise.nextDouble() * 1.6 - 0.8);
                vantor->processWet (block);
                ASSERT_TRUE (allFinite (block)) << "block " << i;
            }

            for (auto which : { Vantor::lowShelfSVF, Vantor::highShelfSVF, Vantor::airSVF, Vantor::lowPassSVF,
                                Vantor::highPassSVF })
                EXPECT_LT (vantor->getStateVariableCutoff (which), rate / 2.0);
        }
    }
}

TEST (Vantor, LowPassCornerIsLimitedByTheRate)
{
    struct Case { double rate; float expected; };

    for (const auto& c : { Case { 44100.0, 20000.0f }, Case { 48000.0, 22000.0f }, Case { 96000.0, 34475.5f } })
    {
        auto vantor = makeVantorWithSet (VoicingSet::OmbraX2, c.rate, 0);
        // The corner the set asks for, as already limited for the rate.
        EXPECT_EQ (vantor->getControl (VoicingIds::lowPassCorner), c.expected) << c.rate;

        // a few blocks for the biquad's 1 ms ramp
        juce::AudioBuffer<double> block (2, 512);
        // 20 blocks of 512 samples are far more than a 1 ms ramp.
        for (int i = 0; i < 20; ++i)
        {
            block.clear();
            vantor->processWet (block);
        }

        // After the switch, the biquad low pass and the state-variable cutoff must both sit on the
        // same corner.
        vantor->parameterChanged (Vantor::stateVariableFilters, 0.0f);
        for (int i = 0; i < 20; ++i)
        {
            block.clear();
            vantor->processWet (block);
        }

        EXPECT_FLOAT_EQ (vantor->getLowPass().getFilterFreq (0), c.expected) << c.rate;
        EXPECT_FLOAT_EQ ((float) vantor->getStateVariableCutoff (Vantor::lowPassSVF), c.expected) << c.rate;
    }
}

TEST (Vantor, SaturationAmountSplitsBetweenTheTwoStages)
{
    struct Case { float amount, one, two; };

    // Stage one takes the amount up to 1 and stage two takes the rest. 1.5 splits into 1 and 0.5,
    // 2 into 1 and 1, and 0.009 stays entirely in stage one.
    for (const auto& c : { Case { 1.5f, 1.0f, 0.5f }, Case { 0.009f, 0.009f, 0.0f }, Case { 2.0f, 1.0f, 1.0f },
                           Case { 1.0f, 1.0f, 0.0f } })
    {
        auto vantor = makeVantor (48000.0, 0);
        vantor->parameterChanged (Vantor::satAmount, c.amount);
        vantor->applyChangedControls();
        EXPECT_EQ (vantor->getSatStageOne().getVolume(), c.one) << c.amount;
        EXPECT_EQ (vantor->getSatStageTwo().getVolume(), c.two) << c.amount;
    }
}

TEST (Vantor, BandGainMapsOntoBellGainAndQuality)
{
    // The slot range runs from 10^−0.95 (about 0.112) to 10^0.3 (about 1.995). mid sits halfway
    // between them.
    const auto lo = std::pow (10.0f, -0.95f), hi = std::pow (10.0f, 0.3f);
    const auto mid = 0.5f * (lo + hi);
    struct Case { float slot, gain, q; };
    // The gain maps linearly from the slot range onto 1–2.8 and keeps going above hi. The quality
    // follows 0.85 + 2.245·t^5.6 and stops at 3.095. At the midpoint t = 0.5, so the gain is 1.9.
    const Case cases[] {
        { lo, 1.0f, 0.85f },
        { hi, 2.8f, 3.095f },
        { mid, 1.9f, 0.85f + 2.245f * std::pow (0.5f, 5.6f) },
        { 2.0f * hi, (2.0f * hi - lo) * 1.8f / (hi - lo) + 1.0f, 3.095f },   // quality stops at the top
    };

    for (const auto& c : cases)
    {
        auto vantor = makeVantor (48000.0, 0);
        // Both bands get the same slot, so one expectation covers both bells.
        vantor->parameterChanged (Vantor::lowBandGain, c.slot);
        vantor->parameterChanged (Vantor::lowBandFreq, 250.0f);
        vantor->parameterChanged (Vantor::highBandGain, c.slot);
        vantor->parameterChanged (Vantor::lowBandIsBell, 1.0f);
        vantor->parameterChanged (Vantor::highBandIsBell, 1.0f);

        juce::AudioBuffer<double> block (2, 64);
        for (int i = 0; i < 20; ++i)
        {
            block.clear();
            vantor->processWet (block);
        }

        for (const auto* bell : { &vantor->getBellOne(), &vantor->getBellTwo() })
        {
            EXPECT_NEAR (bell->getQGain (0), c.gain, 1.0e-5f) << c.slot;
            EXPECT_NEAR (bell->getQValue (0), c.q, 1.0e-5f) << c.slot;
        }
        EXPECT_FLOAT_EQ (vantor->getBellOne().getFilterFreq (0), 250.0f);
        // Bell two is expected at 750 Hz, though only the low band frequency is set.
        EXPECT_FLOAT_EQ (vantor->getBellTwo().getFilterFreq (0), 750.0f);
    }
}

TEST (Vantor, CommonIdsItDoesNotOwnChangeNothing)
{
    auto vantor = makeVantor (48000.0, 0);

    // None of these ids is answered, and writing 4.0 to each one must leave every setting where it
    // was.
    for (int id : { 1, 2, 3, 13, 199, 227 })
    {
        EXPECT_FALSE (vantor->answersTo (id)) << id;
        vantor->parameterChanged (id, 4.0f);
    }

    vantor->applyChangedControls();
    // exp(−2π·5/48000) ≈ 0.999346, the one-pole pole for a 5 Hz corner.
    const auto pole = (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 5.0 / 48000.0);
    EXPECT_NEAR (vantor->getDIStage().getDCBlockerPole (0), pole, 1.0e-7f) << "still the default position 1";
}

TEST (Vantor, TransformerPositionMovesAllThreeStagesAndTheInstanceCorner)
{
    DCBlockerCorner corner;
    // The corner object is handed to the constructor, and the module writes the set's corner back
    // into it.
    Vantor vantor (&corner);
    vantor.prepareToPlay ({ 48000.0, 512, 2 });
    Voicing::applyVoicingSet (VoicingSet::CreskX8, nullptr, nullptr, &vantor);
    vantor.applyChangedControls();

    // With a 20 Hz corner the pole is exp(−2π·20/48000) ≈ 0.997385.
    const auto pole = (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 20.0 / 48000.0);
    for (const auto* stage : { &vantor.getSatStageOne(), &vantor.getSatStageTwo(), &vantor.getDIStage() })
        EXPECT_NEAR (stage->getDCBlockerPole (1), pole, 1.0e-7f);
    EXPECT_EQ (corner.get(), 20.0f);
}

TEST (Vantor, BoostEngineSwitchesTheFiveFiltersSmoothing)
{
    auto vantor = makeVantor (48000.0, 0);

    // Off first, then on, so each state is checked after a real change rather than only from the
    // default.
    for (bool on : { false, true })
    {
        vantor->parameterChanged (VoicingIds::boostEngine, on ? 1.0f : 0.0f);
        for (const auto* filter : { &vantor->getLowPass(), &vantor->getHighPass(), &vantor->getDIBell(),
                                    &vantor->getBellOne(), &vantor->getBellTwo() })
            EXPECT_EQ (filter->smoothRandom.load(), on);
    }
}

TEST (Vantor, DriftsStepOnlyWhenTheirTimeHasCome)
{
    auto vantor = makeVantorWithSet (VoicingSet::OmbraX8, 48000.0, 0);
    juce::uint32 clockMs = 0;
    vantor->setClock ([&clockMs] { return clockMs; });
    juce::AudioBuffer<double> block (2, 64);

    const auto process = [&] {
        block.clear();
        vantor->processWet (block);
    };

    process();
    // 0.5 here is the DI stage's volume before any drift has stepped.
    EXPECT_EQ (vantor->getDIStage().getVolume(), 0.5f) << "not started before its first period";

    // 1009 ms is still too early for the drift that sets the DI volume.
    clockMs = 1009;
    process();
    EXPECT_EQ (vantor->getDIStage().getVolume(), 0.5f);

    clockMs = 4040;   // beyond the longest period
    for (int i = 0; i < 20; ++i)
        process();   // the bell glides to its new settings over the next blocks
    const auto first = vantor->getDIStage().getVolume();
    EXPECT_GE (first, 0.04f);
    EXPECT_LT (first, 0.048f);
    // The drift factor w is read off the frequency. Quality and gain, divided by their base
    // values, must follow the same w.
    const auto w = vantor->getDIBell().getFilterFreq (0) / Vantor::diBellBaseFreq;
    EXPECT_GE (w, 1.0f);
    EXPECT_LT (w, 1.0003f);
    EXPECT_FLOAT_EQ (vantor->getDIBell().getQValue (0) / 0.931236f, w) << "frequency and quality drift together";
    EXPECT_FLOAT_EQ (vantor->getDIBell().getQGain (0) / std::pow (10.0f, 0.01f), w);

    // The clock has not moved, so no drift steps.
    process();
    EXPECT_EQ (vantor->getDIStage().getVolume(), first) << "no time has passed";
}

TEST (Vantor, LongBlocksAreProcessedInPreparedSlices)
{
    auto whole = makeVantorWithSet (VoicingSet::OmbraX2T, 48000.0, afterOneStep);
    auto sliced = makeVantorWithSet (VoicingSet::OmbraX2T, 48000.0, afterOneStep);

    juce::AudioBuffer<double> big (2, 1300), small (2, 1300);
    fillSine (big, 700.0, 48000.0, 0.7);
    big.applyGain (1, 0, 1300, -0.4);
    small.makeCopyOf (big);

    whole->processWet (big);
    // Slices of 512, 512 and 276 samples. Each part aliases small at offset start, so processing
    // writes straight into small.
    for (int start = 0; start < 1300; start += 512)
    {
        const auto n = std::min (512, 1300 - start);
        juce::AudioBuffer<double> part (small.getArrayOfWritePointers(), 2, start, n);
        sliced->processWet (part);
    }

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1300; ++i)
            ASSERT_EQ (big.getSample (c, i), small.getSample (c, i)) << c << " " << i;
}

TEST (Vantor, MonoAndExtraChannels)
{
    // Prepared with a single channel.
    auto mono = makeVantor (48000.0, afterOneStep, 512, 1);
    Voicing::applyVoicingSet (VoicingSet::OmbraX2, nullptr, nullptr, mono.get());
    juce::AudioBuffer<double> block (1, 512);
    fillSine (block, 1000.0, 48000.0, 0.5);
    mono->processWet (block);
    EXPECT_TRUE (allFinite (block));
    EXPECT_GT (peakOf (block), 0.1);

    auto stereo = makeVantorWithSet (VoicingSet::OmbraX2, 48000.0, afterOneStep);
    juce::AudioBuffer<double> wide (4, 512);
    fillSine (wide, 1000.0, 48000.0, 0.5);
    const juce::AudioBuffer<double> input (wide);
    stereo->processWet (wide);

    // Channels beyond the first two must come out unchanged, bit for bit.
    for (int c = 2; c < 4; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (wide.getSample (c, i), input.getSample (c, i));
}

TEST (Vantor, NonFiniteInputDoesNotSilenceLaterBlocks)
{
    auto vantor = makeVantorWithSet (VoicingSet::OmbraX2T, 48000.0, afterOneStep);
    juce::AudioBuffer<double> block (2, 512);
    fillSine (block, 1000.0, 48000.0, 0.5);
    // NaN at left sample 100 and infinity at right sample 200.
    block.setSample (0, 100, std::numeric_limits<double>::quiet_NaN());
    block.setSample (1, 200, std::numeric_limits<double>::infinity());
    vantor->processWet (block);

    for (int i = 1; i < 4; ++i)
    {
        fillSine (block, 1000.0, 48000.0, 0.5, i * 512);
        // The later blocks are pure side (right = −left), so they pass through the processed path.
        block.applyGain (1, 0, 512, -1.0);
        vantor->processWet (block);
    }

    EXPECT_TRUE (allFinite (block));
    // The fourth block must carry signal again, not be stuck at silence or a non-finite value.
    EXPECT_GT (peakOf (block), 0.1);
}

TEST (Vantor, OddBlockSizesAndOddPreparations)
{
    // A preparation the host should never send still leaves a working module.
    for (const juce::dsp::ProcessSpec& spec : { juce::dsp::ProcessSpec { 0.0, 0, 0 },
                                               juce::dsp::ProcessSpec { std::nan (""), 7, 2 },
                                               juce::dsp::ProcessSpec { 48000.0, 1, 8 } })
    {
        Vantor vantor;
        vantor.setClock (frozenAt (afterOneStep));
        vantor.prepareToPlay (spec);
        Voicing::applyVoicingSet (VoicingSet::CreskX8T2, nullptr, nullptr, &vantor);

        int start = 0;
        // The sizes include empty blocks, blocks around the 512-sample mark, and one longer than
        // it.
        for (int size : { 0, 1, 3, 511, 513, 2000 })
        {
            juce::AudioBuffer<double> block (2, size);
            fillSine (block, 1000.0, 48000.0, 0.5, start);
            block.applyGain (1, 0, size, 0.5);
            vantor.processWet (block);
            ASSERT_TRUE (allFinite (block)) << size;
            // Loudness is checked only for the three sizes above 500 samples.
            if (size > 500)
            {
                EXPECT_GT (peakOf (block), 0.1) << size;
            }
            // Accumulated so the sine continues across block sizes.
            start += size;
        }

        // A default buffer has no channels and no samples; processing it must still return.
        juce::AudioBuffer<double> noChannels;
        vantor.processWet (noChannels);
    }
}

namespace
{
// Signals with signed zeros, subnormals, huge values and values that round
// differently to single precision, at lengths with and without an odd tail.
std::vector<double> midSideValues (int seed, size_t n)
{
    juce::Random random (seed);
    const double specials[] { -0.0, 0.0, 1.0e-310, -3.0e300, 1.0 + 1.0e-12, -1.0, 0.1 };
    std::vector<double> v (n);

    // Every fifth value comes from specials, cycling through the list. The others are uniform in
    // ±1, scaled by 10^k with k drawn from [−6, 3), so from 1e−6 up to 1e2.
    for (size_t i = 0; i < n; ++i)
        v[i] = i % 5 == 4 ? specials[(i / 5) % std::size (specials)]
                          : (random.nextDouble() * 2.0 - 1.0) * std::pow (10.0, random.nextInt ({ -6, 3 }));

    return v;
}

void expectSameBits (const std::vector<double>& fast, const std::vector<double>& plain)
{
    // memcmp compares the raw bits, so −0.0 against 0.0 counts as a difference, which == would not
    // catch.
    for (size_t i = 0; i < plain.size(); ++i)
        ASSERT_EQ (std::memcmp (&fast[i], &plain[i], sizeof (double)), 0) << i << ": " << fast[i] << " vs " << plain[i];
}
} // namespace

// The two-sample passes against the plain per-sample steps.
TEST (VantorMidSideExactness, SplitAndRecombineGiveThePlainSteps)
{
    using Form = Vantor::Recombination;

    // Lengths 0, 1, 2, 7 and 512 cover empty input, a lone sample and the odd tails.
    for (const size_t n : std::initializer_list<size_t> { 0, 1, 2, 7, 512 })
    {
        const auto left = midSideValues (1, n), right = midSideValues (2, n);

        for (const auto gain : { 1.0, 0.7071067811865476, -2.5 })
        {
            std::vector<double> mid (n), side (n), plainMid (n), plainSide (n);
            Vantor::splitRun (left.data(), right.data(), mid.data(), side.data(), n, gain);

            for (size_t i = 0; i < n; ++i)
            {
                // The gain is applied before summing, so the plain steps fix the rounding order
                // that splitRun has to reproduce.
                const auto l = left[i] * gain, r = right[i] * gain;
                plainMid[i] = (double) (float) ((l + r) / 2.0);
                plainSide[i] = (l - r) / 2.0;
            }

            expectSameBits (mid, plainMid);
            expectSameBits (side, plainSide);
        }

        for (const auto form : { Form::sumAndDifference, Form::sideIsolated, Form::midIsolated })
        {
            const double midGain = 1.3, sideGain = 0.0, after = -0.75;
            std::vector<double> outLeft (n), outRight (n), plainLeft (n), plainRight (n);

            // A side gain of 0 and of 0.6, so the isolated forms are also checked with the side
            // part zeroed.
            for (const auto sides : { sideGain, 0.6 })
            {
                Vantor::recombineRun (left.data(), right.data(), outLeft.data(), outRight.data(), n, midGain, sides,
                                      after, form);

                for (size_t i = 0; i < n; ++i)
                {
                    // The left input is scaled as the mid and the right as the side; after scales
                    // the result last.
                    const auto m = left[i] * midGain, s = right[i] * sides;

                    if (form == Form::sumAndDifference)
                    {
                        plainLeft[i] = (m + s) * after;
                        plainRight[i] = (m - s) * after;
                    }
                    else if (form == Form::sideIsolated)
                    {
                        plainLeft[i] = s * after;
                        plainRight[i] = -s * after;
                    }
                    else
                    {
                        // Multiplied in the same order as m·after, so the same bits are expected.
                        plainLeft[i] = plainRight[i] = left[i] * midGain * after;
                    }
                }

                expectSameBits (outLeft, plainLeft);
                expectSameBits (outRight, plainRight);
            }
        }
    }
}
