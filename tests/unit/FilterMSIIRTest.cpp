/*
 * Checks MSIIR filters and smacore::Filter against reference results. Settled impulse-response
 * magnitudes are compared with analog prototypes through the pre-warped bilinear map, alongside
 * closed-form corner values, the matched-Z bell's limits, setter rules for non-finite and
 * non-positive values, ramp landing counts, bypass, channel limits and cross-thread setters, and
 * processPair and processSeries must match filters run one by one, bit for bit. Setters take a
 * left and a right value, and every ramp advances once per process call, whatever the block
 * length. makeSettled and settle run 2500 one-sample calls and then reset, so each measurement
 * starts with ramps landed and the recursion at rest.
 */
#include "dsp/MSIIR.h"
#include "FilterTestHelpers.h"
#include "support/ReferenceForms.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using namespace FilterTestHelpers;

namespace
{
// Stereo spec with a maximum block of 512 samples.
juce::dsp::ProcessSpec stereoSpec (double sampleRate)
{
    return { sampleRate, 512, 2 };
}

// Ramps advance once per call, whatever the block length.
void runCalls (MSIIR& filter, int calls)
{
    juce::AudioBuffer<double> silence (2, 1);
    for (int i = 0; i < calls; ++i)
    {
        // Cleared each call so every call feeds silence, whatever the filter wrote back last time.
        silence.clear();
        filter.process (silence);
    }
}

// Long enough for every ramp of the slowest rate to land (0.2 s of deviation
// ramp at one step per call at 22050 Hz is 2205 calls).
void settle (MSIIR& filter)
{
    runCalls (filter, 2500);
    // Clears the recursion state left by settling, so measurements start from rest with the values
    // landed.
    filter.reset();
}

std::vector<double> impulseResponseOf (MSIIR& filter, int length = 1 << 16)
{
    // Impulse response through whole-buffer process calls, 65536 samples by default.
    return impulseResponse ([&] (juce::AudioBuffer<double>& b) { filter.process (b); }, length);
}

int callsToLand (int steps, int stepsPerCall)
{
    // Ceiling division: 48 steps at 4 per call take 12 calls.
    return (steps + stepsPerCall - 1) / stepsPerCall;
}

int stepsPerCall (double sampleRate, double factor, int exponent)
{
    // Steps per call are fs * factor * 2^exponent truncated, at least 1: 48000 Hz with factor 1e-4
    // and exponent 2 gives 19.2, so 19.
    return (int) std::max (1.0, sampleRate * factor * std::pow (2.0, exponent));
}

// One response case: the filter type, rate, corner frequency, Q and the linear gain used by the
// peak, shelf and matched-Z types.
struct ResponseCase
{
    MSIIR::FilterType type;
    double sampleRate, frequency, Q, gain;
};

std::ostream& operator<< (std::ostream& os, const ResponseCase& c)
{
    return os << "type " << (int) c.type << " at " << c.frequency << " Hz, Q " << c.Q << ", gain " << c.gain
              << ", " << c.sampleRate << " Hz";
}

// The analog prototype of each type, seen through the pre-warped bilinear map.
Complex expectedResponse (const ResponseCase& c, double f)
{
    const auto s = warpedS (f, c.frequency, c.sampleRate);

    switch (c.type)
    {
        // First-order types ignore Q; bandPass is divided by Q so its peak is 1, as the corner
        // test checks with Q 2; matchedZBell has no prototype here, and the response table lists
        // no such case.
        case MSIIR::firstOrderLowPass:  return 1.0 / (s + 1.0);
        case MSIIR::lowPass:            return lowPass2 (s, c.Q);
        case MSIIR::firstOrderHighPass: return s / (s + 1.0);
        case MSIIR::highPass:           return highPass2 (s, c.Q);
        case MSIIR::peak:               return peakPrototype (s, c.Q, c.gain);
        case MSIIR::bandPass:           return bandPass2 (s, c.Q) / c.Q;
        case MSIIR::lowShelf:           return lowShelfPrototype (s, c.Q, c.gain);
        case MSIIR::highShelf:          return highShelfPrototype (s, c.Q, c.gain);
        case MSIIR::matchedZBell:
        default:                        return 0.0;
    }
}

std::unique_ptr<MSIIR> makeSettled (const ResponseCase& c)
{
    auto filter = std::make_unique<MSIIR> (c.type);
    filter->prepare (stereoSpec (c.sampleRate), 0);
    // Every setter passes -1 on the right, so both channels take the left value.
    filter->setFilterFreq ((float) c.frequency, -1.0f);
    filter->setQValue ((float) c.Q, -1.0f);
    filter->setQGain ((float) c.gain, -1.0f);
    settle (*filter);
    return filter;
}

class FilterMSIIRResponse : public ::testing::TestWithParam<ResponseCase> {};
} // namespace

TEST_P (FilterMSIIRResponse, MatchesTheAnalogPrototypeAroundTheCorner)
{
    const auto c = GetParam();
    auto filterHolder = makeSettled (c);
    auto& filter = *filterHolder;

    for (int channel : { 0, 1 })
    {
        const auto h = impulseResponse ([&] (juce::AudioBuffer<double>& b) { filter.process (b); },
                                        1 << 16, 2, 512, channel);
        // Clears channel 0's run before channel 1 is measured.
        filter.reset();

        for (auto ratio : { 0.25, 1.0, 4.0 })
        {
            // Capped below Nyquist: the 5000 Hz high shelf at 44100 Hz would probe 20000 Hz at
            // ratio 4, capped to 19845 Hz.
            const auto f = std::min (ratio * c.frequency, 0.45 * c.sampleRate);
            const auto expected = std::abs (expectedResponse (c, f));
            EXPECT_NEAR (toDb (magnitudeAt (h, f, c.sampleRate)), toDb (expected), 1.0e-4)
                << "channel " << channel << " at " << f << " Hz";
        }
    }
}

// Cases span all bilinear types, rates 22050 to 192000 Hz, Q from 0.4 to 4, and boosts and cuts on
// the peak and both shelves.
INSTANTIATE_TEST_SUITE_P (
    FilterTypes, FilterMSIIRResponse,
    ::testing::Values (ResponseCase { MSIIR::firstOrderLowPass, 44100.0, 1000.0, 0.707, 1.0 },
                       ResponseCase { MSIIR::lowPass, 44100.0, 1000.0, 0.707, 1.0 },
                       ResponseCase { MSIIR::lowPass, 96000.0, 150.0, 4.0, 1.0 },
                       ResponseCase { MSIIR::firstOrderHighPass, 48000.0, 80.6, 0.707, 1.0 },
                       ResponseCase { MSIIR::highPass, 48000.0, 60.0, 0.5, 1.0 },
                       ResponseCase { MSIIR::highPass, 22050.0, 2000.0, 2.0, 1.0 },
                       ResponseCase { MSIIR::peak, 44100.0, 1000.0, 1.0, 4.0 },
                       ResponseCase { MSIIR::peak, 192000.0, 12000.0, 0.42, 0.25 },
                       ResponseCase { MSIIR::bandPass, 44100.0, 3000.0, 0.4, 1.0 },
                       ResponseCase { MSIIR::lowShelf, 48000.0, 440.0, 0.707, 0.954 },
                       ResponseCase { MSIIR::lowShelf, 88200.0, 200.0, 0.907, 3.0 },
                       ResponseCase { MSIIR::highShelf, 48000.0, 700.0, 0.707, 1.057 },
                       ResponseCase { MSIIR::highShelf, 44100.0, 5000.0, 1.5, 0.2 }));

TEST (FilterMSIIR, CornerValuesOfTheClosedForms)
{
    // The headline values at the corner, straight from the prototypes.
    const auto at = [] (MSIIR::FilterType type, double Q, double gain, double f)
    {
        // Each probe builds a settled filter at 1000 Hz and 48000 Hz and reads one linear
        // magnitude.
        auto filterHolder = makeSettled ({ type, 48000.0, 1000.0, Q, gain });
        auto& filter = *filterHolder;
        return magnitudeAt (impulseResponseOf (filter), f, 48000.0);
    };

    // Second-order pass types read Q at the corner (3 and 0.6), the first-order low-pass sqrt 0.5,
    // the peak its gain, the band-pass 1, and the shelves their gain at DC and at Nyquist, 24000
    // Hz.
    EXPECT_NEAR (at (MSIIR::lowPass, 3.0, 1.0, 1000.0), 3.0, 1.0e-6);
    EXPECT_NEAR (at (MSIIR::highPass, 0.6, 1.0, 1000.0), 0.6, 1.0e-6);
    EXPECT_NEAR (at (MSIIR::firstOrderLowPass, 1.0, 1.0, 1000.0), std::sqrt (0.5), 1.0e-6);
    EXPECT_NEAR (at (MSIIR::peak, 2.0, 2.5, 1000.0), 2.5, 1.0e-6);
    EXPECT_NEAR (at (MSIIR::bandPass, 2.0, 1.0, 1000.0), 1.0, 1.0e-6);
    EXPECT_NEAR (at (MSIIR::lowShelf, 0.707, 2.0, 0.0), 2.0, 1.0e-6);
    EXPECT_NEAR (at (MSIIR::highShelf, 0.707, 0.5, 24000.0), 0.5, 1.0e-6);
}

TEST (FilterMSIIR, MatchedZTypeGivesItsGainAtTheCentre)
{
    auto filterHolder = makeSettled ({ MSIIR::matchedZBell, 44100.0, 2000.0, 2.0, 3.0 });
    auto& filter = *filterHolder;
    const auto h = impulseResponseOf (filter);

    // The centre gets the full gain of 3, while DC stays at 1.
    EXPECT_NEAR (magnitudeAt (h, 2000.0, 44100.0), 3.0, 1.0e-6);
    EXPECT_NEAR (magnitudeAt (h, 0.0, 44100.0), 1.0, 1.0e-6);
}

TEST (FilterMSIIR, MatchedZTypeLimitsQualityAndGain)
{
    // Q 0.3 acts as 1 and gain 8 as 5.
    auto limitedHolder = makeSettled ({ MSIIR::matchedZBell, 44100.0, 2000.0, 0.3, 8.0 });
    auto& limited = *limitedHolder;
    auto referenceHolder = makeSettled ({ MSIIR::matchedZBell, 44100.0, 2000.0, 1.0, 5.0 });
    auto& reference = *referenceHolder;


    // Channel 0's coefficients are compared for equality, so the limits must act before the
    // design.
    EXPECT_EQ (limited.getCoefficients (0), reference.getCoefficients (0));
}

TEST (FilterMSIIR, MatchedZTypeWithUnityGainIsTheIdentity)
{
    auto filterHolder = makeSettled ({ MSIIR::matchedZBell, 44100.0, 2000.0, 2.0, 1.0 });
    // Gain 1 must leave noise exactly as it was.
    EXPECT_TRUE (leavesNoiseUntouched ([&] (juce::AudioBuffer<double>& b) { filterHolder->process (b); }, 2, 300));
}

TEST (FilterMSIIR, FrequencyAtOrAboveTheLimitIsComputedAtTheLimit)
{
    const auto fs = 44100.0;
    auto filterHolder = makeSettled ({ MSIIR::lowPass, fs, 0.49 * fs, 0.707, 1.0 });
    auto& filter = *filterHolder;
    // 0.476 fs is 20991.6 Hz at 44100 Hz; the requested 0.49 fs, 21609 Hz, lies above it.
    const auto limit = 0.476 * fs;

    // Both channels read the limit as a float.
    EXPECT_EQ (filter.getFilterFreq (0), (float) limit);
    EXPECT_EQ (filter.getFilterFreq (1), (float) limit);

    const auto h = impulseResponseOf (filter);
    // Reference built at the float-rounded limit, the frequency the filter holds.
    const ResponseCase atLimit { MSIIR::lowPass, fs, (double) (float) limit, 0.707, 1.0 };
    for (auto f : { 5000.0, 15000.0, 20000.0 })
        EXPECT_NEAR (toDb (magnitudeAt (h, f, fs)), toDb (std::abs (expectedResponse (atLimit, f))), 1.0e-4);
}

TEST (FilterMSIIR, RightValuesOfZeroOrBelowFollowTheLeft)
{
    MSIIR filter (MSIIR::peak);
    filter.prepare (stereoSpec (48000.0), 0);
    // A left frequency of 0 reads back as 5 Hz on both channels, with the -1 on the right
    // following the left.
    filter.setFilterFreq (0.0f, -1.0f);
    // A right gain of 0 also follows the left.
    filter.setQGain (2.0f, 0.0f);
    // A positive right Q is kept on its own.
    filter.setQValue (1.5f, 3.0f);
    settle (filter);

    EXPECT_EQ (filter.getFilterFreq (0), 5.0f);
    EXPECT_EQ (filter.getFilterFreq (1), 5.0f);
    EXPECT_EQ (filter.getQGain (0), 2.0f);
    EXPECT_EQ (filter.getQGain (1), 2.0f);
    EXPECT_EQ (filter.getQValue (0), 1.5f);
    EXPECT_EQ (filter.getQValue (1), 3.0f);
}

TEST (FilterMSIIR, NonFiniteSettingsAreIgnored)
{
    MSIIR filter (MSIIR::lowPass);
    filter.prepare (stereoSpec (48000.0), 0);
    filter.setFilterFreq (1000.0f, -1.0f);
    settle (filter);

    filter.setFilterFreq (std::numeric_limits<float>::quiet_NaN(), -1.0f);
    filter.setQValue (std::numeric_limits<float>::infinity(), -1.0f);
    // NaN frequency, infinite Q and a NaN right deviation are each rejected; in the last call the
    // finite left 0.1 is not applied either, so the gain stays 1.
    filter.setFilterQGainRand (0.1f, std::numeric_limits<float>::quiet_NaN());
    settle (filter);

    EXPECT_EQ (filter.getFilterFreq (0), 1000.0f);
    // 0.707 and 1 are the Q and gain the filter starts with.
    EXPECT_EQ (filter.getQValue (0), 0.707f);
    EXPECT_EQ (filter.getQGain (0), 1.0f);
}

namespace
{
// Rate and the exponent passed to prepare, which doubles the steps per call for each unit.
struct RampCase
{
    double sampleRate;
    int exponent;
};

std::ostream& operator<< (std::ostream& os, const RampCase& c)
{
    return os << c.sampleRate << " Hz, exponent " << c.exponent;
}

class FilterMSIIRRamps : public ::testing::TestWithParam<RampCase> {};
} // namespace

TEST_P (FilterMSIIRRamps, ParameterRampLandsAfterItsNumberOfCalls)
{
    const auto c = GetParam();
    // Parameter ramps run floor(0.001 * fs) steps, with float-rounded constants; at 48000 Hz and
    // exponent 0 that is 48 steps at 4 per call, so 12 calls.
    const auto steps = (int) std::floor ((double) 0.001f * c.sampleRate);
    const auto calls = callsToLand (steps, stepsPerCall (c.sampleRate, (double) 1.0e-4f, c.exponent));

    MSIIR filter (MSIIR::lowPass);
    filter.prepare (stereoSpec (c.sampleRate), c.exponent);
    filter.setFilterFreq (1000.0f, -1.0f);
    // The first ramp, from the start value, lands on 1000 Hz.
    runCalls (filter, calls);
    ASSERT_EQ (filter.getFilterFreq (0), 1000.0f);

    filter.setFilterFreq (2000.0f, -1.0f);
    // A zero-sample buffer, resized on each call.
    juce::AudioBuffer<double> block (2, 0);

    // Block lengths differ from call to call: only the number of calls counts.
    for (int call = 1; call < calls; ++call)
    {
        // Block sizes of 37, 74, 111 and so on, modulo 700, keeping the allocation.
        block.setSize (2, (call * 37) % 700, false, false, true);
        block.clear();
        filter.process (block);
        ASSERT_LT (filter.getFilterFreq (0), 2000.0f) << "call " << call;
    }

    // The last counted call lands both channels exactly on 2000 Hz.
    filter.process (block);
    EXPECT_EQ (filter.getFilterFreq (0), 2000.0f);
    EXPECT_EQ (filter.getFilterFreq (1), 2000.0f);
}

TEST_P (FilterMSIIRRamps, DeviationRampLandsAfterItsNumberOfCalls)
{
    const auto c = GetParam();
    // Deviation ramps run floor(0.2 * fs) steps: 8820 at 44100 Hz, at 4 per call, so 2205 calls.
    const auto steps = (int) std::floor (0.2 * c.sampleRate);
    const auto calls = callsToLand (steps, stepsPerCall (c.sampleRate, 1.0e-4, c.exponent));

    MSIIR filter (MSIIR::peak);
    filter.prepare (stereoSpec (c.sampleRate), c.exponent);
    filter.setQGain (2.0f, -1.0f);
    settle (filter);

    // A deviation of 0.1 on both sides targets 1.1 times the gain of 2, the float 2.2.
    filter.setFilterQGainRand (0.1f, 0.1f);
    runCalls (filter, calls - 1);
    EXPECT_LT (filter.getQGain (0), (float) (1.1 * 2.0));
    runCalls (filter, 1);
    EXPECT_EQ (filter.getQGain (0), (float) (1.1 * 2.0));
}

TEST_P (FilterMSIIRRamps, TargetOneRoundingStepAwayKeepsTheRunningRamp)
{
    // Asking again for what a parameter ramp already heads for, to rounding,
    // must not restart it: it still lands after its number of calls counted
    // from the first request. (The deviation ramps run in double precision,
    // so a float setter cannot come within their rounding of a target.)
    const auto c = GetParam();
    const auto calls = callsToLand ((int) std::floor ((double) 0.001f * c.sampleRate),
                                    stepsPerCall (c.sampleRate, (double) 1.0e-4f, c.exponent));

    MSIIR filter (MSIIR::peak);
    filter.prepare (stereoSpec (c.sampleRate), c.exponent);
    filter.setQGain (2.0f, -1.0f);
    // One call into the ramp toward 2.
    runCalls (filter, 1);
    // One float step above 2, which must count as the same target.
    filter.setQGain (std::nextafter (2.0f, 3.0f), -1.0f);
    runCalls (filter, calls - 1);
    // Lands on the original 2 after the full count from the first call.
    EXPECT_EQ (filter.getQGain (0), 2.0f);
    EXPECT_EQ (filter.getQGain (1), 2.0f);
}

// Exponents 1 and 2 scale the steps per call by 2 and 4: 44100 Hz goes from 4 to 8 steps, and
// 48000 Hz from 4 to 19.
INSTANTIATE_TEST_SUITE_P (FilterRates, FilterMSIIRRamps,
                          ::testing::Values (RampCase { 22050.0, 0 }, RampCase { 44100.0, 0 },
                                             RampCase { 48000.0, 0 }, RampCase { 96000.0, 0 },
                                             RampCase { 192000.0, 0 }, RampCase { 44100.0, 1 },
                                             RampCase { 48000.0, 2 }));

namespace
{
// A peak at 100 Hz with a gain of 2, settled, deviations not smoothed.
class FilterMSIIRDrift : public ::testing::Test
{
protected:
    void SetUp() override
    {
        filter.prepare (stereoSpec (44100.0), 0);
        filter.setQGain (2.0f, -1.0f);
        settle (filter);
        // Smoothing goes off only after settling, so each deviation a test sets applies at the
        // next call.
        filter.smoothRandom = false;
    }

    MSIIR filter { MSIIR::peak };
};
} // namespace

TEST_F (FilterMSIIRDrift, DeviationJumpsWhenNotSmoothed)
{
    filter.setFilterQGainRand (0.1f, 0.1f);
    runCalls (filter, 1);
    // After one call the deviation has jumped straight to 2.2 on both channels.
    EXPECT_EQ (filter.getQGain (0), (float) (1.1 * 2.0));
    EXPECT_EQ (filter.getQGain (1), (float) (1.1 * 2.0));
}

TEST_F (FilterMSIIRDrift, NegativeRightDeviationTakesTheLeftOne)
{
    // A right deviation below 0 takes the left 0.05, giving 105 Hz on both channels.
    filter.setFilterFreqRand (0.05f, -0.05f);
    runCalls (filter, 1);
    EXPECT_EQ (filter.getFilterFreq (0), (float) (1.05 * 100.0));
    EXPECT_EQ (filter.getFilterFreq (1), (float) (1.05 * 100.0));
}

TEST_F (FilterMSIIRDrift, PreparationMakesTheEffectiveValuesTheBase)
{
    // A deviation of 0.5 makes the effective gain 3.
    filter.setFilterQGainRand (0.5f, -1.0f);
    runCalls (filter, 1);
    ASSERT_EQ (filter.getQGain (0), 3.0f);

    // After preparing at a new rate, the gain still reads 3 at the next call.
    filter.prepare (stereoSpec (48000.0), 0);
    runCalls (filter, 1);
    EXPECT_EQ (filter.getQGain (0), 3.0f);
}

TEST (FilterMSIIR, BypassLeavesTheBufferUntouchedWhileRampsAdvance)
{
    MSIIR filter (MSIIR::lowPass);
    filter.prepare (stereoSpec (44100.0), 0);
    filter.setFilterFreq (500.0f, -1.0f);
    settle (filter);

    filter.bypass = true;
    // Bypass is set before the new frequency, so the ramp runs while the buffer passes unchanged.
    filter.setFilterFreq (4000.0f, -1.0f);

    // Eleven calls are exactly the landing count at 44100 Hz: 44 steps at 4 per call.
    for (int call = 0; call < 11; ++call)
        ASSERT_TRUE (leavesNoiseUntouched ([&] (juce::AudioBuffer<double>& b) { filter.process (b); }, 2, 512, call));

    EXPECT_EQ (filter.getFilterFreq (0), 4000.0f);

    filter.bypass = false;
    // State cleared before measuring the un-bypassed response at the landed 4000 Hz.
    filter.reset();
    const ResponseCase at4000 { MSIIR::lowPass, 44100.0, 4000.0, 0.707, 1.0 };
    const auto h = impulseResponseOf (filter);
    EXPECT_NEAR (toDb (magnitudeAt (h, 4000.0, 44100.0)), toDb (std::abs (expectedResponse (at4000, 4000.0))), 1.0e-4);
}

TEST (FilterMSIIR, FiltersOnlyTheFirstTwoChannels)
{
    auto filterHolder = makeSettled ({ MSIIR::lowPass, 48000.0, 300.0, 0.707, 1.0 });
    auto& filter = *filterHolder;

    juce::AudioBuffer<double> four (4, 256), input;
    fillNoise (four, 2);
    input.makeCopyOf (four);
    // Four channels go in; only channels 0 and 1 are filtered.
    filter.process (four);

    for (int ch : { 2, 3 })
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (four.getSample (ch, i), input.getSample (ch, i));

    // By sample 200 the 300 Hz low-pass must have changed both filtered channels.
    EXPECT_GT (std::abs (four.getSample (0, 200) - input.getSample (0, 200)), 0.0);
    EXPECT_GT (std::abs (four.getSample (1, 200) - input.getSample (1, 200)), 0.0);

    // One channel: channel 0 alone is filtered, the same way as before.
    filter.reset();
    juce::AudioBuffer<double> mono (1, 256);
    mono.copyFrom (0, 0, input, 0, 0, 256);
    // Mono: after reset, channel 0 matches what it gave in the four-channel call.
    filter.process (mono);
    for (int i = 0; i < 256; ++i)
        ASSERT_DOUBLE_EQ (mono.getSample (0, i), four.getSample (0, i));
}

TEST (FilterMSIIR, SettledFilterGivesTheSameOutputForAnySlicing)
{
    // A biquad, a first-order and the matched-Z type, each settled and fed both whole and sliced.
    for (auto type : { MSIIR::peak, MSIIR::firstOrderLowPass, MSIIR::matchedZBell })
    {
        auto whole = makeSettled ({ type, 48000.0, 900.0, 2.0, 3.0 });
        auto sliced = makeSettled ({ type, 48000.0, 900.0, 2.0, 3.0 });

        EXPECT_TRUE (sameOutputForAnySlicing ([&] (juce::AudioBuffer<double>& b) { whole->process (b); },
                                              [&] (juce::AudioBuffer<double>& b) { sliced->process (b); }, 2))
            << "type " << (int) type;
    }
}

TEST (FilterMSIIR, PassesAudioUnchangedBeforeAnySetting)
{
    MSIIR filter (MSIIR::lowPass);
    // Unprepared and with nothing set, the filter must pass noise through exactly.
    EXPECT_TRUE (leavesNoiseUntouched ([&] (juce::AudioBuffer<double>& b) { filter.process (b); }, 2, 128));
}

TEST (FilterMSIIR, NonFiniteInputDoesNotPoisonLaterBlocks)
{
    // One second-order, one first-order and the matched-Z type; NaN and +inf land mid-block, and
    // only the next block's finiteness is checked.
    for (auto type : { MSIIR::lowPass, MSIIR::firstOrderHighPass, MSIIR::matchedZBell })
    {
        auto filterHolder = makeSettled ({ type, 44100.0, 1000.0, 1.0, 2.0 });
        auto& filter = *filterHolder;
        juce::AudioBuffer<double> buffer (2, 64);
        fillNoise (buffer, 1);
        buffer.setSample (0, 10, std::numeric_limits<double>::quiet_NaN());
        buffer.setSample (1, 20, std::numeric_limits<double>::infinity());
        filter.process (buffer);

        fillNoise (buffer, 2);
        filter.process (buffer);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 64; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << "type " << (int) type;
    }
}

TEST (FilterMSIIR, SettersFromAnotherThreadArriveWhole)
{
    MSIIR filter (MSIIR::peak);
    filter.prepare (stereoSpec (48000.0), 0);
    filter.smoothRandom = false;

    std::atomic<bool> done { false };
    // The writer sets left and right in one call, right always being left plus 1000, while the
    // loop keeps calling process.
    std::thread writer ([&]
    {
        for (int i = 0; i < 20000; ++i)
        {
            const auto v = (float) (100 + i % 50);
            filter.setFilterFreq (v, v + 1000.0f);
        }
        done = true;
    });

    juce::AudioBuffer<double> buffer (2, 16);
    while (! done)
    {
        buffer.clear();
        filter.process (buffer);
    }
    writer.join();
    // Lets the last written pair land before both channels are read.
    settle (filter);

    // Left and right were always written together.
    EXPECT_EQ (filter.getFilterFreq (1), filter.getFilterFreq (0) + 1000.0f);
}

TEST (FilterSmacore, ThirdOrderSectionEqualsItsFactorsInSeries)
{
    // (b0 + b1 z^-1) / (1 + a1 z^-1) times a biquad, multiplied out.
    const std::array<double, 4> first { 0.3, 0.2, 1.0, -0.5 };
    // The biquad is stored as b0, b1, b2, a0, a1, a2, after the first-order section's b0, b1, a0,
    // a1.
    const std::array<double, 6> second { 0.5, -0.4, 0.1, 1.0, -0.9, 0.4 };
    std::array<double, 8> third {};
    // Multiplies numerator by numerator into the first four slots and denominator by denominator
    // into the last four: third[0] = 0.3 * 0.5 = 0.15, and third[5] = 1 * -0.9 + -0.5 * 1 = -1.4.
    for (size_t i = 0; i < 2; ++i)
        for (size_t j = 0; j < 3; ++j)
        {
            third[i + j] += first[i] * second[j];
            third[4 + i + j] += first[2 + i] * second[3 + j];
        }

    smacore::Filter a, b, combined;
    a.coefficients.assign (first);
    b.coefficients.assign (second);
    combined.coefficients.assign (third);
    // Eight coefficients give order 3.
    ASSERT_EQ (combined.coefficients.getFilterOrder(), 3u);

    juce::AudioBuffer<double> cascade (1, 2000), direct;
    fillNoise (cascade, 12);
    direct.makeCopyOf (cascade);

    // The cascade runs a, then b, over the same buffer.
    for (auto* f : { &a, &b })
    {
        juce::dsp::AudioBlock<double> block (cascade);
        f->processInternal (juce::dsp::ProcessContextReplacing<double> (block));
    }

    juce::dsp::AudioBlock<double> block (direct);
    combined.processInternal (juce::dsp::ProcessContextReplacing<double> (block));

    // 1e-12 rather than equality, since the multiplied-out form rounds differently from two
    // sections in turn.
    for (int i = 0; i < 2000; ++i)
        ASSERT_NEAR (direct.getSample (0, i), cascade.getSample (0, i), 1.0e-12) << "sample " << i;
}

namespace
{
using Design = juce::dsp::IIR::ArrayCoefficients<double>;

// Runs one channel of a buffer through a filter alone, the plain way.
void processAlone (smacore::Filter& filter, juce::AudioBuffer<double>& buffer, int channel)
{
    // A one-channel view onto the given channel's samples, so the filter sees that channel alone.
    double* channels[] = { buffer.getWritePointer (channel) };
    juce::dsp::AudioBlock<double> block (channels, 1, (size_t) buffer.getNumSamples());
    filter.processInternal (juce::dsp::ProcessContextReplacing<double> (block));
}
} // namespace

TEST (FilterSmacore, TwoChannelLoopGivesEachChannelsPlainOutputBitForBit)
{
    // Left and right differ in design (and in order, where the pair falls
    // back to one loop each); every signal and slicing must match bit for bit.
    using Assign = std::function<void (smacore::Filter&)>;
    struct Pair { Assign left, right; };
    // Captures the designed array by value, so each new filter can be assigned it again.
    const auto store = [] (auto array) -> Assign { return [array] (smacore::Filter& f) { f.coefficients.assign (array); }; };
    const Pair pairs[] = {
        { store (Design::makePeakFilter (48000.0, 1000.0, 0.7, 2.0)), store (Design::makePeakFilter (48000.0, 1200.0, 1.3, 0.5)) },
        { store (Design::makeLowPass (44100.0, 15000.0, 0.9)), store (Design::makeHighShelf (44100.0, 8000.0, 0.7, 3.0)) },
        { store (Design::makeFirstOrderLowPass (96000.0, 300.0)), store (Design::makeFirstOrderHighPass (96000.0, 20.0)) },
        { store (Design::makeFirstOrderLowPass (48000.0, 300.0)), store (Design::makeBandPass (48000.0, 3000.0, 4.0)) },
    };
    using ReferenceForms::Signal;

    for (const auto& pair : pairs)
        for (auto signal : { Signal::noise, Signal::sines, Signal::silence, Signal::denormals, Signal::fullScale, Signal::nonFinite })
            for (int blockSize : { 1, 97, 512 })
            {
                // Fresh filters for every pair, signal and block size, so no state crosses between
                // runs.
                smacore::Filter fastL, fastR, plainL, plainR;
                for (auto* f : { &fastL, &plainL })
                    pair.left (*f);
                for (auto* f : { &fastR, &plainR })
                    pair.right (*f);

                juce::AudioBuffer<double> source (2, 3000);
                ReferenceForms::fill (source, signal, 2);

                for (int start = 0; start < source.getNumSamples(); start += blockSize)
                {
                    const auto n = std::min (blockSize, source.getNumSamples() - start);
                    juce::AudioBuffer<double> a (2, n), b (2, n);
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        a.copyFrom (ch, 0, source, ch, start, n);
                        b.copyFrom (ch, 0, source, ch, start, n);
                    }

                    // processPair runs both channels in one loop, while plainL and plainR run each
                    // channel alone.
                    smacore::Filter::processPair (fastL, fastR, a.getWritePointer (0), a.getWritePointer (1), (size_t) n);
                    processAlone (plainL, b, 0);
                    processAlone (plainR, b, 1);

                    for (int ch = 0; ch < 2; ++ch)
                        ASSERT_EQ (ReferenceForms::firstDifference (a, b, ch), -1)
                            << ReferenceForms::nameOf (signal) << ", blocks of " << blockSize << ", channel " << ch
                            << ", block at " << start;
                }
            }
}

namespace
{
// One link of a series: its type and whether it is bypassed.
struct SeriesFilter
{
    MSIIR::FilterType type;
    bool bypassed;
};

struct SeriesCase
{
    const char* name;
    std::vector<SeriesFilter> filters;
};

std::vector<std::unique_ptr<MSIIR>> makeSeries (const SeriesCase& c)
{
    std::vector<std::unique_ptr<MSIIR>> filters;
    // Corner frequencies grow by 2.1 per filter: 150, 315, 661.5 Hz and so on.
    float frequency = 150.0f;

    for (const auto& f : c.filters)
    {
        auto filter = std::make_unique<MSIIR> (f.type);
        // Exponent 1 gives 9 steps per call at 48000 Hz, so ramps move several steps per call.
        filter->prepare (stereoSpec (48000.0), 1);
        // Left and right differ in every setting, so the two channels' coefficients differ.
        filter->setFilterFreq (frequency, frequency * 1.3f);
        filter->setQValue (0.8f, 2.5f);
        filter->setQGain (2.0f, 0.6f);
        filter->bypass = f.bypassed;
        filters.push_back (std::move (filter));
        frequency *= 2.1f;
    }

    return filters;
}

// Moves every filter's settings and deviations, so their ramps run while
// the series is compared.
void moveSettings (std::vector<std::unique_ptr<MSIIR>>& filters)
{
    for (auto& filter : filters)
    {
        // Scales each side's current frequency, left by 0.7 and right by 1.2, and sets a negative
        // right deviation, which follows the left.
        filter->setFilterFreq (filter->getFilterFreq (0) * 0.7f, filter->getFilterFreq (1) * 1.2f);
        filter->setQGain (0.9f, 1.8f);
        filter->setFilterFreqRand (0.05f, -0.03f);
    }
}

class FilterMSIIRSeries : public ::testing::TestWithParam<SeriesCase> {};

// Names each instance by its case name in gtest output.
void PrintTo (const SeriesCase& c, std::ostream* os) { *os << c.name; }
} // namespace

// The series overlaps the filters' recursions; every output sample must be
// what the filters give one after another.
TEST_P (FilterMSIIRSeries, GivesTheFiltersInTurnBitForBit)
{
    using ReferenceForms::Signal;
    const auto& c = GetParam();

    // Mono and stereo, six signals and three block lengths for each case.
    for (int numChannels : { 1, 2 })
        for (auto signal : { Signal::noise, Signal::sines, Signal::silence, Signal::denormals, Signal::fullScale, Signal::nonFinite })
            for (int blockSize : { 1, 97, 512 })
            {
                // New filters for every run, so both series' ramps start from the same point.
                auto fast = makeSeries (c);
                auto plain = makeSeries (c);
                std::vector<MSIIR*> fastPointers;

                for (auto& filter : fast)
                    fastPointers.push_back (filter.get());

                juce::AudioBuffer<double> source (numChannels, 3000);
                ReferenceForms::fill (source, signal, 2);
                int call = 0;

                for (int start = 0; start < source.getNumSamples(); start += blockSize, ++call)
                {
                    // At the fourth call both series move their settings, so ramps are running
                    // during later blocks.
                    if (call == 3)
                    {
                        moveSettings (fast);
                        moveSettings (plain);
                    }

                    const auto n = std::min (blockSize, source.getNumSamples() - start);
                    juce::AudioBuffer<double> a (numChannels, n), b (numChannels, n);

                    for (int ch = 0; ch < numChannels; ++ch)
                    {
                        a.copyFrom (ch, 0, source, ch, start, n);
                        b.copyFrom (ch, 0, source, ch, start, n);
                    }

                    // processSeries takes the filters as a pointer array and runs them over the
                    // block together.
                    MSIIR::processSeries (fastPointers.data(), fastPointers.size(), juce::dsp::AudioBlock<double> (a));

                    // Reference: each filter's own process call, in series order.
                    for (auto& filter : plain)
                        filter->process (b);

                    for (int ch = 0; ch < numChannels; ++ch)
                        ASSERT_EQ (ReferenceForms::firstDifference (a, b, ch), -1)
                            << ReferenceForms::nameOf (signal) << ", " << numChannels << " channels, blocks of "
                            << blockSize << ", channel " << ch << ", block at " << start;
                }
            }
}

// Cases mix biquads, first-order and matched-Z types, and bypassed links among running ones.
INSTANTIATE_TEST_SUITE_P (Table, FilterMSIIRSeries, ::testing::Values (
    SeriesCase { "onePeak", { { MSIIR::peak, false } } },
    SeriesCase { "threePeaks", { { MSIIR::peak, false }, { MSIIR::peak, false }, { MSIIR::peak, false } } },
    SeriesCase { "sevenMixedBiquads", { { MSIIR::peak, false }, { MSIIR::lowPass, false }, { MSIIR::highShelf, false },
                                        { MSIIR::peak, false }, { MSIIR::bandPass, false }, { MSIIR::lowShelf, false },
                                        { MSIIR::peak, false } } },
    SeriesCase { "matchedZBetweenBiquads", { { MSIIR::peak, false }, { MSIIR::matchedZBell, false }, { MSIIR::peak, false },
                                             { MSIIR::highPass, false } } },
    SeriesCase { "firstOrderBetweenBiquads", { { MSIIR::peak, false }, { MSIIR::firstOrderLowPass, false },
                                               { MSIIR::peak, false }, { MSIIR::peak, false }, { MSIIR::firstOrderHighPass, false } } },
    SeriesCase { "bypassedFilters", { { MSIIR::peak, true }, { MSIIR::peak, false }, { MSIIR::lowPass, true },
                                      { MSIIR::peak, false }, { MSIIR::peak, false } } }));
