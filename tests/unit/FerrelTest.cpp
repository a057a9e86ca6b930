/*
 * Tests the Ferrel module end to end through Rig. Rig fixes the clock, random seed and drift,
 * applies a voicing set and then the overrides, and prepares the module last. The response tests
 * take an impulse response after settling and compare it with expectedResponse, which rebuilds
 * each stage's analog prototype from the set's values. The curve tests check FerrelCurves helpers
 * against hand-traced numbers. The path tests compare output sample by sample with reference rigs
 * or with TPT filters written from their equations. The preparation, drift and slicing tests check
 * latency, rate limits, seeded repeatability and independence from block sizes.
 */
#include "voicing/Ferrel.h"
#include "voicing/FerrelCurves.h"
#include "voicing/FerrelGlobals.h"
#include "voicing/VoicingSets.h"
#include "voicing/VoicingTables.h"
#include "FilterTestHelpers.h"
#include "support/SignalTestUtils.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cmath>
#include <functional>
#include <map>
#include <memory>

using namespace FilterTestHelpers;

namespace
{
using Voicing::VoicingSet;

// Every Rig is prepared for this block size, so tests that pass longer blocks rely on the module
// splitting them.
constexpr int blockSize = 512;

// All ten sets, used by the sweep over sample rates.
const std::vector<VoicingSet> everySet { VoicingSet::OmbraX2, VoicingSet::OmbraX2T, VoicingSet::OmbraX8,
                                         VoicingSet::OmbraX8T1, VoicingSet::OmbraX8T2, VoicingSet::CreskX2,
                                         VoicingSet::CreskX2T, VoicingSet::CreskX8, VoicingSet::CreskX8T1,
                                         VoicingSet::CreskX8T2 };

// The value a set gives an id (the id must be in Ferrel's table).
float setValue (VoicingSet set, int id)
{
    // ferrelIntIDs has one more entry than the value list. Index 0 is skipped, and the id at index
    // i reads value i - 1.
    const auto& values = *Voicing::getVoicingSetData (set).ferrelValues;
    for (size_t i = 1; i < Voicing::ferrelIntIDs.size(); ++i)
        if (Voicing::ferrelIntIDs[i] == id)
            return values[i - 1];

    // An id that is not found records a non-fatal failure, and the caller continues with 0.
    ADD_FAILURE() << "id " << id << " is in no set";
    return 0.0f;
}

// A module on a clock the test drives, prepared, with a set and overrides
// applied, and with its drift off unless asked for.
struct Rig
{
    // Calls run in a fixed order: drift, seed and clock first, then the set's values, then the
    // overrides, so each override is the last value given for its id. prepareToPlay runs only
    // after every value is in place.
    Rig (double sampleRate, VoicingSet set, std::map<int, float> overrides = {}, int numChannels = 2,
         bool drift = false)
        : fs (sampleRate)
    {
        ferrel.setDriftEnabled (drift);
        ferrel.setRandomSeed (1234);
        // The clock reads this Rig's clockMs through the captured this pointer, so a Rig must not
        // be moved once it is built.
        ferrel.setClock ([this] { return clockMs; });
        Voicing::applyValueSet (ferrel, Voicing::ferrelIntIDs, *Voicing::getVoicingSetData (set).ferrelValues);

        for (auto [id, value] : overrides)
            ferrel.parameterChanged (id, value);

        ferrel.prepareToPlay ({ fs, (juce::uint32) blockSize, (juce::uint32) numChannels });
    }

    void process (juce::AudioBuffer<double>& buffer)
    {
        ferrel.processWet (buffer);
        // Advances the driven clock by the block's length in whole milliseconds. 512 samples at 48
        // kHz are 10.67 ms, which rounds to 11. A one-sample block rounds to 0, so the clock does
        // not move.
        clockMs += (juce::uint32) std::lround (1000.0 * buffer.getNumSamples() / fs);
    }

    // Lets every ramp (filters, output gain, shelf gains) land.
    void settle (int blocks = 200)
    {
        // 200 blocks of 512 samples at 48 kHz are about 2.1 s. The buffer is cleared before each
        // block because processing writes into it.
        juce::AudioBuffer<double> silence (2, blockSize);
        for (int i = 0; i < blocks; ++i)
        {
            silence.clear();
            process (silence);
        }
    }

    double fs;
    juce::uint32 clockMs = 100000;
    Ferrel ferrel;
};

// The linear part of the module alone: no saturation, cross-feed or side path.
const std::map<int, float> linearOnly { { Ferrel::soulOnId, 0.0f }, { Ferrel::crossFeedTypeId, 0.0f },
                                        { Ferrel::quarnAmountId, 0.0f } };

std::map<int, float> withLinearOnly (std::map<int, float> more)
{
    // std::map::insert leaves existing keys alone, so where both name the same id, the caller's
    // entry wins over linearOnly.
    more.insert (linearOnly.begin(), linearOnly.end());
    return more;
}

//==============================================================================
// The expected response, from the set's values through the curve formulas
// and the analog prototypes the filters are bilinear transforms of.
double dbGain (double db) { return db > -100.0 ? std::pow (10.0, db / 20.0) : 0.0; }

Complex peakAt (double f, double f0, double q, double g, double fs)
{
    // The centre frequency is floored at 2 Hz before pre-warping. g is a linear gain, not dB.
    return peakPrototype (warpedS (f, std::max (f0, 2.0), fs), q, g);
}

// Pointers to one band's curve tables, plus the fixed peak that every band applies at fixedF with
// fixedQ and the linear gain fixedGain.
struct BandTables
{
    const float* freq;
    const float* qPeak;
    const float* qNotch;
    const float* peak;
    const float* notch;
    double fixedQ, fixedF, fixedGain;
};

Complex bandResponse (VoicingSet set, int firstId, const BandTables& t, double f, double fs)
{
    // A band's six controls sit at consecutive ids from firstId: Q range, Q fine, frequency step,
    // frequency fine, gain step and gain fine.
    const auto qRange = setValue (set, firstId), qFine = setValue (set, firstId + 1);
    const auto step = (int) setValue (set, firstId + 2);
    const auto freqFine = setValue (set, firstId + 3);
    const auto gainStep = (int) setValue (set, firstId + 4);
    const auto gainFine = setValue (set, firstId + 5);
    const auto a = std::abs (gainStep);
    // The weight runs from 0 at step 0 to 1 at step ±12 and rises steeply near the top. Step 4
    // gives (1/3)^5.6 ≈ 0.0021, so Q stays near lo until the larger steps.
    const auto w = std::pow (a / 12.0, 5.6);
    // Cuts read the notch Q table. Boosts and step 0 read the peak table.
    const auto* qs = gainStep < 0 ? t.qNotch : t.qPeak;
    // Each Q range selects a pair of entries: range 1 reads entries 2 and 3.
    const auto lo = qs[(int) (2 * qRange)], hi = qs[(int) (2 * qRange + 1)];
    const auto q = lo + (hi - lo) * w + qFine;
    const auto f0 = (double) t.freq[step] + freqFine;

    // The fixed peak multiplies in at every gain step.
    auto h = peakAt (f, t.fixedF, t.fixedQ, t.fixedGain, fs);

    if (gainStep < 0)
    {
        const auto d = gainFine + t.notch[a];
        // A linear gain mapped from the cut depth. d = notch[0] gives 1.0 and d = notch[12] gives
        // 1.20000005. For the low band, with notch[0] = 0 and notch[12] = -8.95881, step -4 with
        // no fine gain gives about 1.0202.
        const auto companionGain = (d - t.notch[0]) * 0.20000005 / (t.notch[12] - t.notch[0]) + 1.0;
        // A cut is two peaks at f0. The main peak uses q and gain d in dB. The companion uses 2q
        // and the linear gain above.
        h *= peakAt (f, f0, q, dbGain (d), fs) * peakAt (f, f0, 2 * q, companionGain, fs);
    }
    else
    {
        // A boost or step 0 is a single peak whose gain is the table dB plus the fine dB.
        h *= peakAt (f, f0, q, dbGain (gainFine + t.peak[a]), fs);
    }

    return h;
}

Complex expectedResponse (VoicingSet set, double f, double fs)
{
    using namespace FerrelGlobals;
    // Ids are looked up by number, and each call scans ferrelIntIDs again.
    const auto value = [set] (int id) { return (double) setValue (set, id); };
    const auto butterworth = 1.0 / std::sqrt (2.0);

    const auto tremorOn = value (59) != 0.0;
    // A linear gain between 10^0.01 and 10^0.25, placed by id 23 as a percentage; 50 gives the
    // midpoint.
    const auto tremorGain = std::pow (10.0, 0.01) + (std::pow (10.0, 0.25) - std::pow (10.0, 0.01)) * value (23) / 100.0;
    // With the tremor stage off, the peak remains, at 10.2 Hz with the lower gain.
    Complex h = peakAt (f, tremorOn ? value (22) : 10.2, 0.931236, tremorOn ? tremorGain : std::pow (10.0, 0.01), fs);

    if (value (24) != 0.0)
    {
        const auto higher = value (25) != 0.0;
        const auto step = (size_t) value (26);
        // id 25 picks the higher or lower tables, id 26 is the step, and id 27 is added in Hz.
        const auto fc = (higher ? lowShelfHigherFreqPoints : lowShelfLowerFreqPoints)[step] + value (27);
        // The fine gain is doubled, so a fine value of -4.54 adds -9.08 dB to the table's gain.
        const auto g = dbGain (2 * value (28) + (higher ? lowShelfHigherGainPoints : lowShelfLowerGainPoints)[step]);
        // The shelf is the dry signal plus a scaled Butterworth low-pass, so g = 0 leaves the
        // response flat.
        h *= 1.0 + g * lowPass2 (warpedS (f, fc, fs), butterworth);
    }

    h *= bandResponse (set, 31, { lowBandFreqPoints.data(), lowBandQPeakPoints.data(), lowBandQNotchPoints.data(),
                                  lowBandPeakGainPoints.data(), lowBandNotchGainPoints.data(), 0.51, 11.2,
                                  std::pow (10.0, 0.0035) }, f, fs);
    h *= bandResponse (set, 38, { midBandFreqPoints.data(), midBandQPeakPoints.data(), midBandQNotchPoints.data(),
                                  midBandPeakGainPoints.data(), midBandNotchGainPoints.data(), 0.525, 722,
                                  std::pow (10.0, 0.0045) }, f, fs);
    h *= bandResponse (set, 45, { highBandFreqPoints.data(), highBandQPeakPoints.data(), highBandQNotchPoints.data(),
                                  highBandPeakGainPoints.data(), highBandNotchGainPoints.data(), 0.75, 8880,
                                  std::pow (10.0, 0.002) }, f, fs);

    const auto higher = value (52) != 0.0;
    const auto step = (size_t) value (53);
    const auto fine = value (54), gf = 2 * value (55);
    // A non-zero id 78 makes both shelves subtract their high-pass branch instead of adding it.
    const auto sign = value (78) != 0.0 ? -1.0 : 1.0;
    // Only the shelf corner is clamped: to 4 kHz for the lower tables and 40 kHz for the higher
    // ones. The air corner is not clamped here.
    const auto shelfF = std::clamp ((higher ? highShelfHigherFreqPoints : highShelfLowerFreqPoints)[step] + fine,
                                    1.0, higher ? 40000.0 : 4000.0);
    const auto shelfG = dbGain ((higher ? highShelfHigherGainPoints : highShelfLowerGainPoints)[step] + gf);
    const auto airF = (higher ? AirHigherFreqPoints : AirLowerFreqPoints)[step] + fine;
    const auto airG = dbGain ((higher ? AirHigherGainPoints : AirLowerGainPoints)[step] + gf);
    h *= 1.0 + sign * shelfG * highPass2 (warpedS (f, shelfF, fs), butterworth);
    // The air stage follows the shelf and shares its step, fine offset and doubled fine gain.
    h *= 1.0 + sign * airG * highPass2 (warpedS (f, airF, fs), butterworth);

    // The high-pass corner comes from id 5 and its Q from id 62.
    h *= highPass2 (warpedS (f, value (5), fs), value (62));

    if (value (63) != 0.0)
        h *= lowPass2 (warpedS (f, std::min (value (4), fs < 88200 ? 21000.0 : 33000.0), fs), value (64));

    // id 57 is the output gain in dB, applied last.
    return h * dbGain (value (57));
}

//==============================================================================
// The two-channel TPT state-variable filter from its equations, to follow the
// high shelf sample by sample.
struct TptHighPass
{
    // g is the pre-warped integrator gain, R2 is the damping 1/q, and h = 1/(1 + R2·g + g²) solves
    // the filter's implicit loop in one step.
    TptHighPass (double fc, double q, double fs)
        : g (std::tan (pi * fc / fs)), R2 (1.0 / q), h (1.0 / (1.0 + R2 * g + g * g)) {}

    double operator() (double x)
    {
        // The high-pass output is computed first, from the previous states. The band-pass and
        // low-pass parts follow, and each state advances by twice its integrator's input: s1
        // becomes bp + g·hp, and s2 becomes s2 + 2g·bp.
        const auto hp = h * (x - (g + R2) * s1 - s2);
        const auto bp = hp * g + s1;
        s1 = hp * g + bp;
        s2 = bp * g + (bp * g + s2);
        return hp;
    }

    // One channel's filter, so the glide test keeps one instance per channel. States start at
    // zero, like a freshly prepared module.
    double g, R2, h, s1 = 0, s2 = 0;
};

// Fills every channel with uniform noise in [-amplitude, amplitude), drawn channel by channel from
// one generator, so a given seed always yields the same blocks.
void fillNoiseBlock (juce::AudioBuffer<double>& b, juce::Random& random, double amplitude = 0.5)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (ch, i, amplitude * (random.nextDouble() * 2.0 - 1.0));
}

double maxAbsDifference (const juce::AudioBuffer<double>& a, const juce::AudioBuffer<double>& b, int channel)
{
    double m = 0.0;
    // Iterates over a's length, so b must have at least as many samples on that channel.
    for (int i = 0; i < a.getNumSamples(); ++i)
        m = std::max (m, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
    return m;
}
} // namespace

//==============================================================================
TEST (FerrelResponse, MatchesTheFilterChainComputedFromTheSetsValues)
{
    // OmbraX2: high-pass at 20.36 Hz; OmbraX8: low shelf boost; CreskX2T: low-pass
    // on and the lower high-shelf tables at their 4 kHz limit; CreskX8T1: tremor off.
    const std::vector<double> frequencies { 10, 50, 200, 1000, 4000, 12000, 18000 };
    constexpr double fs = 48000.0;

    for (auto set : { VoicingSet::OmbraX2, VoicingSet::OmbraX8, VoicingSet::CreskX2T, VoicingSet::CreskX8T1 })
    {
        SCOPED_TRACE (Voicing::getVoicingSetData (set).name);
        Rig rig (fs, set, linearOnly);
        // Settling first lets every parameter ramp land, so the impulse response belongs to the
        // final filters only.
        rig.settle();
        // 2^16 samples, about 1.37 s at 48 kHz, taken from the settled module.
        const auto h = impulseResponse ([&] (juce::AudioBuffer<double>& b) { rig.process (b); }, 1 << 16);

        for (auto f : frequencies)
            EXPECT_NEAR (toDb (magnitudeAt (h, f, fs)), toDb (std::abs (expectedResponse (set, f, fs))), 0.02)
                << f << " Hz";
    }
}

TEST (FerrelResponse, LowShelfBoostsAtFiftyHertzAndTheHighPassCutsAtTen)
{
    // The two ends the sets are voiced for, as levels relative to 1 kHz:
    // OmbraX8's low shelf lifts 50 Hz, OmbraX2's 20 Hz high-pass takes 10 Hz down.
    constexpr double fs = 48000.0;
    // Each call builds and settles its own Rig. Measured and expected levels are both taken
    // relative to 1 kHz, so the output gain divides out.
    const auto relativeLevels = [] (VoicingSet set, double f)
    {
        Rig rig (fs, set, linearOnly);
        rig.settle();
        const auto h = impulseResponse ([&] (juce::AudioBuffer<double>& b) { rig.process (b); }, 1 << 16);
        const auto measured = toDb (magnitudeAt (h, f, fs) / magnitudeAt (h, 1000.0, fs));
        const auto expected = toDb (std::abs (expectedResponse (set, f, fs)) / std::abs (expectedResponse (set, 1000.0, fs)));
        return std::pair { measured, expected };
    };

    const auto [boost, expectedBoost] = relativeLevels (VoicingSet::OmbraX8, 50.0);
    // Besides matching the model, the boost must exceed 1 dB, so a model that also lost the shelf
    // would still fail here.
    EXPECT_GT (boost, 1.0);
    EXPECT_NEAR (boost, expectedBoost, 0.02);

    const auto [cut, expectedCut] = relativeLevels (VoicingSet::OmbraX2, 10.0);
    // Likewise, the cut must be more than 3 dB down, whatever the model says.
    EXPECT_LT (cut, -3.0);
    EXPECT_NEAR (cut, expectedCut, 0.02);
}

//==============================================================================
TEST (FerrelCurves, BandGainStepsGiveTheirMainAndCompanionSettings)
{
    using namespace FerrelCurves;
    // companionGain is checked only for cases where notch is true.
    struct Case
    {
        const char* what;
        const BandCurves& band;
        BandControls controls;
        double gainDb, q, companionGain;
        bool notch;
    };

    // The gain-step weight for step ±4, using the same (|step|/12)^5.6 as bandResponse.
    const auto w4 = std::pow (4.0 / 12.0, 5.6);
    const auto span = 8.88714 + 8.95881;   // low band: top peak minus deepest notch
    // Controls are listed as Q range, Q fine, frequency step, frequency fine, gain step, gain fine
    // and a full-scale share. A share of 100 adds 0.05 of span to a boost. A share of -50 adds
    // 0.025 of span to a cut, lifting -8.95881 dB toward zero. The step -4 companion is 1 +
    // 0.903576 × 0.20000005 / 8.95881 ≈ 1.0202.
    const std::vector<Case> cases {
        { "cut step -4", lowBand(), { 0, 0, 5, 0, -4, 0, 0 }, -0.903576, 0.84945 + (2.002 - 0.84945) * w4,
          1.0 + 0.903576 * 0.20000005 / 8.95881, true },
        { "top boost step", midBand(), { 1, 0, 5, 0, 12, 0, 0 }, 8.93199, 3.095, 1.0, false },
        { "flat step, Q range 2 with fine", highBand(), { 2, -0.08f, 8, -70, 0, 0.24f, 0 }, 0.24, 1.3753 - 0.08,
          1.0, false },
        { "boost with full scale", lowBand(), { 0, 0, 5, 0, 3, 0.5f, 100 }, 0.5 + 1.58218 + 0.05 * span,
          0.525 + (1.913 - 0.525) * std::pow (3.0 / 12.0, 5.6), 1.0, false },
        { "cut with half negative scale", lowBand(), { 1, 0.1f, 5, 0, -12, 0, -50 }, -8.95881 + 0.025 * span,
          3.239 + 0.1, 1.2000000, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto s = bandSettings (c.band, c.controls);
        EXPECT_EQ (s.notch, c.notch);
        // gain is linear, so each case's dB is converted with 10^(dB/20) before comparing.
        EXPECT_NEAR (s.gain, std::pow (10.0, c.gainDb / 20.0), 2.0e-6);
        EXPECT_NEAR (s.q, c.q, 2.0e-6);
        // companionQ is always twice q, for boosts as well as cuts.
        EXPECT_NEAR (s.companionQ, 2.0 * c.q, 4.0e-6);

        if (c.notch)
        {
            EXPECT_NEAR (s.companionGain, c.companionGain, 2.0e-6);
        }
    }
}

TEST (FerrelCurves, BandSettingsReachTheBandsFilters)
{
    // CreskX2 cuts band one by step -4 (fine 0.08) at step 6 (31.2 Hz), Q range 1, Q fine 0.32.
    Rig rig (48000.0, VoicingSet::CreskX2, linearOnly);
    rig.settle();
    // 0.08 as a float is about 0.0799999. The cut is that fine gain plus the table's step -4
    // value.
    const auto d = 0.0799999 - 0.903576;
    // Q range 1 reads the notch pair 1.3745 and 3.239, weights it for step 4, and adds the 0.32
    // fine.
    const auto q = 1.3745 + (3.239 - 1.3745) * std::pow (4.0 / 12.0, 5.6) + 0.32;
    const auto& main = rig.ferrel.getFilter (Ferrel::Filter::bandOne);
    const auto& companion = rig.ferrel.getFilter (Ferrel::Filter::bandOneCompanion);
    const auto& fixed = rig.ferrel.getFilter (Ferrel::Filter::bandOneFixed);

    // Channels 0 and 1 are read in different calls, so each channel must carry the same settings.
    EXPECT_NEAR (main.getFilterFreq (0), 31.2, 1.0e-4);
    EXPECT_NEAR (main.getQGain (1), std::pow (10.0, d / 20.0), 2.0e-6);
    EXPECT_NEAR (main.getQValue (0), q, 2.0e-6);
    EXPECT_NEAR (companion.getFilterFreq (1), 31.2, 1.0e-4);
    EXPECT_NEAR (companion.getQValue (0), 2.0 * q, 4.0e-6);
    // The companion gain follows bandResponse's mapping, with the low band's notch[0] = 0 and
    // notch[12] = -8.95881.
    EXPECT_NEAR (companion.getQGain (0), 1.0 + (d - 0.0) * 0.20000005 / (-8.95881), 2.0e-6);
    // The fixed peak at 11.2 Hz with Q 0.51 is set whatever the controls are.
    EXPECT_NEAR (fixed.getFilterFreq (0), 11.2, 1.0e-4);
    EXPECT_NEAR (fixed.getQValue (1), 0.51, 1.0e-6);
}

TEST (FerrelCurves, HighShelfModesAndTheFourKilohertzLimitOfTheLowerTables)
{
    // Corners in Hz and gains in dB are the values before drift. Drift scales the linear gains by
    // 1 + drift, and the drift case's corners carry the same factor.
    struct Case
    {
        const char* what;
        float mode, step, fine, gainFine, drift;
        double shelfF, shelfDb, airF, airDb;
    };

    const std::vector<Case> cases {
        { "lower tables, 4390 Hz held at 4000", 0, 0, -1000, -3.54f, 0, 4000, -28.12 - 7.08, 18000, -27 - 7.08 },
        { "lower tables inside the limit", 0, 6, 0, 0, 0, 2571, -15.77, 5490, -19 },
        { "higher tables", 1, 1, 0, -1.42f, 0, 8060, -19 - 2.84, 19000, -19 - 2.84 },
        { "higher tables above 40 kHz: shelf held, air not", 1, 0, 35000, 0, 0, 40000, -20.2, 54000, -19 },
        { "drift scales corners and gains", 1, 11, 30, 0.3f, 0.004f, 3120 * 1.004, -4.96976 + 0.6, 13590 * 1.004,
          -2.91654 + 0.6 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto s = FerrelCurves::highShelfSettings (c.mode, c.step, c.fine, c.gainFine, c.drift);
        const auto k = 1.0 + c.drift;
        // The corner tolerance is relative: one part in a million of the expected corner.
        EXPECT_NEAR (s.shelfCutoff, c.shelfF, 1.0e-6 * c.shelfF);
        EXPECT_NEAR (s.shelfGain, k * std::pow (10.0, c.shelfDb / 20.0), 2.0e-6);
        EXPECT_NEAR (s.airCutoff, c.airF, 1.0e-6 * c.airF);
        EXPECT_NEAR (s.airGain, k * std::pow (10.0, c.airDb / 20.0), 2.0e-6);
    }
}

TEST (FerrelCurves, LowShelfTablesClampAndTheDoubledFineGain)
{
    // Lower tables, step 10 and a fine offset of -20 Hz give a 150 Hz corner. The fine gain -4.54
    // is doubled to -9.08 dB.
    const auto lower = FerrelCurves::lowShelfSettings (0, 10, -20, -4.54f);
    EXPECT_FLOAT_EQ (lower.cutoff, 150.0f);
    EXPECT_NEAR (lower.gain, std::pow (10.0, (-3.32557 - 9.08) / 20.0), 2.0e-6);

    // A 50 kHz fine offset is clamped to the 40 kHz ceiling.
    const auto higher = FerrelCurves::lowShelfSettings (1, 11, 50000, 0);
    EXPECT_FLOAT_EQ (higher.cutoff, 40000.0f);
    EXPECT_NEAR (higher.gain, std::pow (10.0, 1.4627 / 20.0), 2.0e-6);

    // A large negative fine offset stops at the 1 Hz floor.
    EXPECT_EQ (FerrelCurves::lowShelfSettings (0, 0, -100, -40).cutoff, 1.0f);
    // The total lies below -100 dB, so the gain comes out exactly zero, as in dbGain.
    EXPECT_EQ (FerrelCurves::lowShelfSettings (0, 0, 0, -40).gain, 0.0f);   // -108.83 dB
}

//==============================================================================
TEST (FerrelPath, ChannelModesAndSolo)
{
    // Each case's output from the module's stereo-processed output P and the
    // dry input x, sample by sample.
    using Pick = std::function<std::pair<double, double> (double p0, double p1, double x0, double x1)>;
    // Half-sum and half-difference, so mid + side and mid - side give back the two channels.
    const auto mid = [] (double a, double b) { return (a + b) / 2.0; };
    const auto side = [] (double a, double b) { return (a - b) / 2.0; };
    struct Case { float mode, solo; Pick expected; };

    // P is the reference rig's output with the set's own mode and solo, and x is the unprocessed
    // input. Mode 1 takes the processed mid and keeps the input's side; mode 2 does the reverse.
    // Modes 3 and 4 process one channel and pass the other through. Solo sends the processed part
    // to both outputs, and solo 0.5 acts as off in mode 0.
    const std::vector<Case> cases {
        { 0, 0, [] (double p0, double p1, double, double) { return std::pair { p0, p1 }; } },
        { 0, 1, [&] (double p0, double p1, double, double) { return std::pair { mid (p0, p1), mid (p0, p1) }; } },
        { 0, 0.5f, [] (double p0, double p1, double, double) { return std::pair { p0, p1 }; } },
        { 1, 0, [&] (double p0, double p1, double x0, double x1)
          { return std::pair { mid (p0, p1) + side (x0, x1), mid (p0, p1) - side (x0, x1) }; } },
        { 1, 1, [&] (double p0, double p1, double, double) { return std::pair { mid (p0, p1), mid (p0, p1) }; } },
        { 2, 0, [&] (double p0, double p1, double x0, double x1)
          { return std::pair { mid (x0, x1) + side (p0, p1), mid (x0, x1) - side (p0, p1) }; } },
        { 2, 1, [&] (double p0, double p1, double, double) { return std::pair { side (p0, p1), side (p0, p1) }; } },
        { 3, 0, [] (double p0, double, double, double x1) { return std::pair { p0, x1 }; } },
        { 3, 1, [] (double p0, double, double, double) { return std::pair { p0, p0 }; } },
        { 4, 0, [] (double, double p1, double x0, double) { return std::pair { x0, p1 }; } },
        { 4, 1, [] (double, double p1, double, double) { return std::pair { p1, p1 }; } },
        { 5, 1, [] (double p0, double p1, double, double) { return std::pair { p0, p1 }; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("mode " + std::to_string (c.mode) + " solo " + std::to_string (c.solo));
        // Both rigs are built fresh for each case and fed the same noise, so their states stay in
        // step sample by sample.
        Rig reference (44100.0, VoicingSet::CreskX8, { { Ferrel::crossFeedTypeId, 0 }, { Ferrel::quarnAmountId, 0 } });
        Rig rig (44100.0, VoicingSet::CreskX8, { { Ferrel::crossFeedTypeId, 0 }, { Ferrel::quarnAmountId, 0 },
                                                  { Ferrel::channelModeId, c.mode }, { Ferrel::soloId, c.solo } });
        juce::Random random (7);
        juce::AudioBuffer<double> input (2, blockSize), processed (2, blockSize), output (2, blockSize);

        for (int b = 0; b < 6; ++b)
        {
            fillNoiseBlock (input, random);
            // processed and output start as copies of input, which stays unprocessed for the
            // formulas.
            processed.makeCopyOf (input);
            output.makeCopyOf (input);
            reference.process (processed);
            rig.process (output);

            for (int i = 0; i < blockSize; ++i)
            {
                const auto [left, right] = c.expected (processed.getSample (0, i), processed.getSample (1, i),
                                                       input.getSample (0, i), input.getSample (1, i));
                // An absolute tolerance of 2e-6 on noise of amplitude 0.5.
                ASSERT_NEAR (output.getSample (0, i), left, 2.0e-6) << "block " << b << " sample " << i;
                ASSERT_NEAR (output.getSample (1, i), right, 2.0e-6) << "block " << b << " sample " << i;
            }
        }
    }
}

TEST (FerrelPath, HighShelfAndAirGainsGlideOverOneBlock)
{
    // The module with only the shelves after the input: its output against the
    // same module without the high shelf, run through the shelf and air paths
    // computed from their equations, with the gains ramped from the previous
    // block's to the new ones across the block after the change.
    constexpr double fs = 48000.0;
    // Only the shelves act on the signal: the linear path, the high-pass off and 0 dB output. dry
    // differs only in highShelfOnId, and the expected output adds both the shelf and the air stage
    // to dry's output.
    const auto flat = withLinearOnly ({ { Ferrel::highPassOnId, 0 }, { Ferrel::mainOutId, 0 } });
    auto withoutShelf = flat;
    withoutShelf[Ferrel::highShelfOnId] = 0;
    Rig rig (fs, VoicingSet::OmbraX2, flat);
    Rig dry (fs, VoicingSet::OmbraX2, withoutShelf);

    // OmbraX2: higher tables, step 1, fine gain -1.42; the change moves it to +3.
    const auto butterworth = 1.0 / std::sqrt (2.0);
    // 8060 Hz and 19000 Hz are the corners for the higher tables at step 1, as listed in the
    // HighShelfModes cases.
    TptHighPass shelf[2] { { 8060, butterworth, fs }, { 8060, butterworth, fs } };
    TptHighPass air[2] { { 19000, butterworth, fs }, { 19000, butterworth, fs } };
    // Index 0 is the set's gain, with fine gain -1.42 doubled to -2.84 dB. Index 1 is the gain
    // after the change, with fine gain 3 doubled to +6 dB.
    const double shelfGains[] { std::pow (10.0, (-19 - 2.84) / 20.0), std::pow (10.0, (-19 + 6.0) / 20.0) };
    const double airGains[] { std::pow (10.0, (-2.84 - 19) / 20.0), std::pow (10.0, (6.0 - 19) / 20.0) };

    juce::Random random (3);
    juce::AudioBuffer<double> x (2, blockSize), y (2, blockSize);
    constexpr int changeBlock = 4;

    for (int b = 0; b < 8; ++b)
    {
        // The change is made before block 4 is processed, so block 4 is the one that glides.
        if (b == changeBlock)
            rig.ferrel.parameterChanged (Ferrel::highShelfGainFineId, 3.0f);

        fillNoiseBlock (x, random);
        y.makeCopyOf (x);
        dry.process (x);
        rig.process (y);

        // Before the change, both ends are the old gains. During block 4 the ramp runs from old to
        // new. After it, both ends are the new gains.
        const auto from = b <= changeBlock ? 0 : 1;
        const auto to = b < changeBlock ? 0 : 1;

        for (int i = 0; i < blockSize; ++i)
        {
            // The ramp is i / blockSize, so the new gain is reached only at the start of the next
            // block.
            const auto ramp = (double) i / blockSize;
            const auto gs = shelfGains[from] + ramp * (shelfGains[to] - shelfGains[from]);
            const auto ga = airGains[from] + ramp * (airGains[to] - airGains[from]);

            for (int ch = 0; ch < 2; ++ch)
            {
                auto v = x.getSample (ch, i);
                // The shelf's high-pass runs on dry's output and is added, then the air high-pass
                // runs on that sum. The filters run on every block so their states match the
                // module's.
                v += gs * shelf[ch] (v);
                v += ga * air[ch] (v);
                // An absolute tolerance of 1e-7.
                ASSERT_NEAR (y.getSample (ch, i), v, 1.0e-7) << "block " << b << " sample " << i;
            }
        }
    }
}

TEST (FerrelPath, MonoBlockRunsEveryPerChannelStepButNoCrossFeedOrSidePath)
{
    // CreskX8T1 feeds across (type 5) and runs the side path; a mono block must
    // come out as the left channel of a stereo run without either.
    for (int preparedChannels : { 1, 2 })
    {
        SCOPED_TRACE (preparedChannels);
        // mono keeps the set's cross-feed and Quarn path on. They must still not act on a
        // one-channel block, whether it was prepared for one channel or two.
        Rig mono (44100.0, VoicingSet::CreskX8T1, {}, preparedChannels);
        Rig stereoPlain (44100.0, VoicingSet::CreskX8T1, { { Ferrel::crossFeedTypeId, 0 }, { Ferrel::quarnAmountId, 0 } });
        Rig stereoFull (44100.0, VoicingSet::CreskX8T1);
        juce::Random random (11);
        juce::AudioBuffer<double> m (1, blockSize), s (2, blockSize), full (2, blockSize), input (1, blockSize);
        double fromInput = 0.0, fromFull = 0.0;

        for (int b = 0; b < 8; ++b)
        {
            fillNoiseBlock (input, random);
            m.makeCopyOf (input);

            for (int ch = 0; ch < 2; ++ch)
            {
                // The stereo runs get the mono input on both channels, so stereoPlain's left
                // channel is the reference for the mono output.
                s.copyFrom (ch, 0, input, 0, 0, blockSize);
                full.copyFrom (ch, 0, input, 0, 0, blockSize);
            }

            mono.process (m);
            stereoPlain.process (s);
            stereoFull.process (full);

            // The mono output must equal the stereo left channel to within 1e-12.
            EXPECT_LT (maxAbsDifference (m, s, 0), 1.0e-12);
            fromInput = std::max (fromInput, maxAbsDifference (m, input, 0));
            fromFull = std::max (fromFull, maxAbsDifference (m, full, 0));
        }

        EXPECT_GT (fromInput, 1.0e-3);   // the module did process the mono block
        EXPECT_GT (fromFull, 1.0e-9);    // and left out what a stereo block gets
    }
}

TEST (FerrelPath, CrossFeedSendsEachChannelToTheOtherAtItsLevel)
{
    // One channel fed, the other silent: the silent one carries the cross-feed
    // alone. Type 3 sends it 89.9 dB down (through a 60 Hz high-pass and a light
    // saturation); type 0 sends nothing.
    for (auto [type, expectedDb] : { std::pair { 3.0f, -89.9 }, std::pair { 0.0f, -400.0 } })
    {
        for (int fed : { 0, 1 })
        {
            SCOPED_TRACE ("type " + std::to_string (type) + " fed " + std::to_string (fed));
            Rig rig (48000.0, VoicingSet::CreskX2T, { { Ferrel::crossFeedTypeId, type }, { Ferrel::quarnAmountId, 0 } });
            juce::AudioBuffer<double> block (2, blockSize);
            std::vector<double> sent, received;

            for (int b = 0; b < 40; ++b)
            {
                block.clear();
                // The offset b * blockSize continues the sine's phase across blocks.
                SignalTestUtils::fillSine (block, 1000.0, 48000.0, 0.5, b * blockSize);
                // The other channel is silenced before processing, so everything it carries
                // afterwards came from the fed channel.
                block.clear (1 - fed, 0, blockSize);
                rig.process (block);

                // The first 20 blocks are dropped so the high-pass and saturation settle before
                // measuring.
                if (b >= 20)
                    for (int i = 0; i < blockSize; ++i)
                    {
                        sent.push_back (block.getSample (fed, i));
                        received.push_back (block.getSample (1 - fed, i));
                    }
            }

            // The ratio of the silent side's RMS to the fed side's RMS over blocks 20..39.
            const auto level = SignalTestUtils::rms (received.data(), (int) received.size())
                               / SignalTestUtils::rms (sent.data(), (int) sent.size());

            if (type == 0.0f)
            {
                // Exactly zero: type 0 must not leak even a rounding error.
                EXPECT_EQ (level, 0.0);
            }
            else
            {
                // Within 0.5 dB of the expected leakage.
                EXPECT_NEAR (SignalTestUtils::toDb (level), expectedDb, 0.5);
            }
        }
    }
}

TEST (FerrelPath, InputTrimAtTheFloorSilencesTheModule)
{
    // -100 dB closes the input; +100 dB closes the output (the trim is undone there).
    for (float trim : { -100.0f, 100.0f })
    {
        SCOPED_TRACE (trim);
        // Only the trim is overridden, so saturation, cross-feed and the Quarn path keep the set's
        // values.
        Rig rig (44100.0, VoicingSet::OmbraX8T1, { { Ferrel::trimId, trim } });
        juce::Random random (5);
        juce::AudioBuffer<double> block (2, blockSize);

        for (int b = 0; b < 4; ++b)
        {
            fillNoiseBlock (block, random);
            rig.process (block);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_EQ (block.getSample (ch, i), 0.0);
        }
    }
}

//==============================================================================
TEST (FerrelPreparation, PreparingFiveTimesKeepsTheRampsOfOnePreparation)
{
    // The filters run at the base rate with the exponent of this rate's
    // oversampling factor (8 at 48 kHz, exponent 3): a 1 ms ramp of 48 steps
    // moves trunc (48000 x 1e-4 x 2^3) = 38 steps per block.
    constexpr double fs = 48000.0;
    // 0.001f widens to slightly above 0.001, so this is floor(48.0000023) = 48 steps.
    const auto steps = (int) std::floor ((double) 0.001f * fs);
    // trunc(48000 × 1e-4f × 8) = trunc(38.4) = 38 steps per block.
    const auto perBlock = (int) (fs * (double) 1.0e-4f * 8.0);
    // Ceiling division: (48 + 37) / 38 = 2 blocks.
    const auto expectedBlocks = (steps + perBlock - 1) / perBlock;

    const auto blocksToLand = [&] (int preparations)
    {
        Rig rig (fs, VoicingSet::OmbraX2, linearOnly);
        // Extra preparations on top of the one in the constructor. The landing time must equal
        // that after a single preparation.
        for (int p = 1; p < preparations; ++p)
            rig.ferrel.prepareToPlay ({ fs, (juce::uint32) blockSize, 2 });

        rig.settle();
        // A low-band frequency-step change. The target is table step 15 plus the set's frequency
        // fine, id 34, which is the fourth of the low band's ids from 31.
        rig.ferrel.parameterChanged (Ferrel::lowBandFreqStepId, 15.0f);
        const auto target = FerrelGlobals::lowBandFreqPoints[15] + setValue (VoicingSet::OmbraX2, 34);
        juce::AudioBuffer<double> silence (2, blockSize);

        for (int blocks = 1; blocks < 1000; ++blocks)
        {
            silence.clear();
            rig.process (silence);
            // Exact equality: the ramp must end on the target value, not just near it.
            if (rig.ferrel.getFilter (Ferrel::Filter::bandOne).getFilterFreq (0) == target)
                return blocks;
        }

        // Returns -1 if the target is never reached within 999 blocks, which makes both
        // comparisons fail.
        return -1;
    };

    EXPECT_EQ (blocksToLand (1), expectedBlocks);
    EXPECT_EQ (blocksToLand (5), expectedBlocks);
}

TEST (FerrelPreparation, LowPassCornerIsHeldToTheRatesLimit)
{
    // Each tuple is a rate, the limit the module must report for it, and the corner value read
    // back after one block.
    for (auto [fs, limit, stored] : { std::tuple { 44100.0, 21000.0, 21000.0f }, std::tuple { 96000.0, 33000.0, 30201.0f } })
    {
        SCOPED_TRACE (fs);
        Rig rig (fs, VoicingSet::OmbraX2);
        rig.settle (1);
        EXPECT_EQ (rig.ferrel.getLowPassLimit(), limit);
        EXPECT_EQ (rig.ferrel.getControl (VoicingIds::lowPassCorner), stored);
    }
}

TEST (FerrelPreparation, LatencyCountsTheOversamplersInUse)
{
    // At 44.1 kHz the module oversamples by 8; the fixed-2x switch makes it 2.
    const auto latencyOf = [] (size_t exponent)
    {
        // The reference latency comes from a JUCE oversampler with the same settings: two
        // channels, the given factor exponent, half-band equiripple FIR and maximum quality.
        juce::dsp::Oversampling<double> os (2, exponent, juce::dsp::Oversampling<double>::filterHalfBandFIREquiripple, true);
        os.initProcessing (blockSize);
        return (int) os.getLatencyInSamples();
    };

    struct Case { std::map<int, float> controls; int expected; };
    // No overrides gives latency 0. Oversampling alone adds one exponent-3 oversampler, modulation
    // doubles that, and the fixed-2x switch uses exponent 1. Turning saturation off, or bypass,
    // brings the latency back to 0.
    const std::vector<Case> cases {
        { {}, 0 },
        { { { Ferrel::oversamplingId, 1 } }, latencyOf (3) },
        { { { Ferrel::oversamplingId, 1 }, { Ferrel::modulationOnId, 1 } }, 2 * latencyOf (3) },
        { { { Ferrel::oversamplingId, 1 }, { Ferrel::fixedTwoTimesId, 1 } }, latencyOf (1) },
        { { { Ferrel::oversamplingId, 1 }, { Ferrel::soulOnId, 0 } }, 0 },
        { { { Ferrel::oversamplingId, 1 }, { Ferrel::bypassId, 1 } }, 0 },
    };

    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE (i);
        auto controls = cases[i].controls;
        // emplace keeps a case's own soulOnId, so only the case that turns saturation off
        // overrides this default.
        controls.emplace (Ferrel::soulOnId, 1.0f);
        Rig rig (44100.0, VoicingSet::OmbraX8, controls);
        // Read straight after preparation, before any block is processed.
        EXPECT_EQ (rig.ferrel.getLatency(), cases[i].expected);
    }
}

TEST (FerrelPreparation, EveryRateAndSetGivesFiniteOutput)
{
    // With drift running, and once more with the oversampled paths on; at 22050
    // and 32000 Hz the air band's 19 kHz corner lies above Nyquist and is held below it.
    for (double fs : { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        for (auto set : everySet)
        {
            for (bool oversampled : { false, true })
            {
                SCOPED_TRACE (std::to_string (fs) + " " + Voicing::getVoicingSetData (set).name
                              + (oversampled ? " oversampled" : ""));
                std::map<int, float> controls;
                if (oversampled)
                    controls = { { Ferrel::oversamplingId, 1 }, { Ferrel::modulationOnId, 1 }, { Ferrel::soulOnId, 1 } };

                // Drift is on, through the last argument, for every run.
                Rig rig (fs, set, controls, 2, true);
                // The air filter's corner must lie below Nyquist at every rate.
                EXPECT_LT (rig.ferrel.getAirFilter().getCutoffFrequency(), fs / 2.0);
                juce::Random random (13);
                juce::AudioBuffer<double> block (2, blockSize);
                double peak = 0.0;

                for (int b = 0; b < 30; ++b)
                {
                    // Noise at 0.9 amplitude, close to full scale.
                    fillNoiseBlock (block, random, 0.9);
                    rig.process (block);
                    ASSERT_TRUE (SignalTestUtils::allFinite (block)) << "block " << b;
                    peak = std::max (peak, (double) block.getMagnitude (0, blockSize));
                }

                // The output peak must stay below 4 and above 0.01, so the module neither blows up
                // nor falls silent.
                EXPECT_LT (peak, 4.0);
                EXPECT_GT (peak, 0.01);
            }
        }
    }
}

TEST (FerrelDrift, RepeatsForASeedAndMovesWithIt)
{
    // Each run builds its own rig and feeds it the same noise (seed 21), so any difference comes
    // only from drift and its seed.
    const auto run = [] (bool drift, juce::int64 seed)
    {
        Rig rig (48000.0, VoicingSet::OmbraX2, linearOnly, 2, drift);
        // Seeding again after preparation replaces the 1234 that Rig set.
        rig.ferrel.setRandomSeed (seed);
        juce::Random random (21);
        juce::AudioBuffer<double> block (2, blockSize), all (2, 40 * blockSize);

        for (int b = 0; b < 40; ++b)
        {
            fillNoiseBlock (block, random);
            rig.process (block);
            for (int ch = 0; ch < 2; ++ch)
                all.copyFrom (ch, b * blockSize, block, ch, 0, blockSize);
        }

        return all;
    };

    const auto a = run (true, 1), b = run (true, 1), c = run (true, 2), still = run (false, 1);

    for (int ch = 0; ch < 2; ++ch)
    {
        // The same seed must give the same output, bit for bit.
        EXPECT_EQ (maxAbsDifference (a, b, ch), 0.0);
        EXPECT_GT (maxAbsDifference (a, c, ch), 1.0e-6);
        EXPECT_GT (maxAbsDifference (a, still, ch), 1.0e-6);
    }

}

TEST (FerrelDrift, DualMonoDriftsTheChannelsApart)
{
    // An equal input on both channels stays equal unless dual mono lets the
    // right channel's deviations differ from the left's.
    for (float dualMono : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (dualMono);
        Rig rig (48000.0, VoicingSet::OmbraX2, withLinearOnly ({ { VoicingIds::dualMono, dualMono } }), 2, true);
        juce::Random random (17);
        juce::AudioBuffer<double> block (2, blockSize);
        double apart = 0.0;

        for (int b = 0; b < 60; ++b)
        {
            fillNoiseBlock (block, random);
            // The right channel is overwritten with the left before processing.
            block.copyFrom (1, 0, block, 0, 0, blockSize);
            rig.process (block);

            for (int i = 0; i < blockSize; ++i)
                apart = std::max (apart, std::abs (block.getSample (0, i) - block.getSample (1, i)));
        }

        if (dualMono != 0.0f)
        {
            EXPECT_GT (apart, 1.0e-6);
        }
        else
        {
            // Without dual mono, the channels must stay exactly equal even with drift running.
            EXPECT_EQ (apart, 0.0);
        }
    }
}

TEST (FerrelPreparation, LongBlocksAreProcessedInPreparedSlicesAndBadSamplesPass)
{
    // A block longer than the prepared size gives what the same samples give in
    // blocks of the prepared size; odd sizes and an empty block run; a block
    // of NaN and infinity is followed by finite output once it has passed.
    Rig whole (48000.0, VoicingSet::CreskX8T1);
    Rig sliced (48000.0, VoicingSet::CreskX8T1);
    juce::Random random (19);
    // a takes its size from makeCopyOf, and b is resized for each slice.
    juce::AudioBuffer<double> input (2, 2000), a, b (2, blockSize);
    fillNoiseBlock (input, random);
    a.makeCopyOf (input);
    // One 2000-sample block, longer than the 512 the rig was prepared for.
    whole.process (a);

    for (int start = 0; start < 2000; start += blockSize)
    {
        // Slices of 512, 512, 512 and 464 samples.
        const auto n = std::min (blockSize, 2000 - start);
        // avoidReallocating is true, so shrinking b to 464 samples keeps its allocation.
        b.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            b.copyFrom (ch, 0, input, ch, start, n);
        sliced.process (b);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (a.getSample (ch, start + i), b.getSample (ch, i)) << start + i;
    }

    // Sizes around the prepared 512, plus 1, 3 and an empty block. whole keeps its state across
    // these calls.
    for (int size : { 0, 1, 3, 511, 513 })
    {
        juce::AudioBuffer<double> block (2, size);
        fillNoiseBlock (block, random);
        whole.process (block);
        EXPECT_TRUE (SignalTestUtils::allFinite (block)) << size;
    }

    juce::AudioBuffer<double> bad (2, blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        // Channel 0 gets NaN at every even sample, and channel 1 gets infinity at every third
        // sample.
        bad.setSample (0, i, i % 2 == 0 ? std::numeric_limits<double>::quiet_NaN() : 0.1);
        bad.setSample (1, i, i % 3 == 0 ? std::numeric_limits<double>::infinity() : -0.1);
    }
    whole.process (bad);

    juce::AudioBuffer<double> block (2, blockSize);
    // Two blocks let the bad samples pass through before finiteness is checked.
    for (int n = 0; n < 2; ++n)
    {
        fillNoiseBlock (block, random);
        whole.process (block);
    }

    for (int n = 0; n < 4; ++n)
    {
        fillNoiseBlock (block, random);
        whole.process (block);
        EXPECT_TRUE (SignalTestUtils::allFinite (block)) << n;
        // The bad block must also not leave the output silent.
        EXPECT_GT (block.getMagnitude (0, blockSize), 0.01);
    }
}

// Where the host cuts its blocks changes nothing: right after preparing (no
// glide towards the values just applied) and across an output-gain change.
TEST (FerrelPath, OutputDoesNotDependOnTheBlockSizes)
{
    const auto fs = 48000.0;
    const auto length = 4096;
    juce::Random random (5);
    std::vector<double> input ((size_t) length);
    // The same noise is used for every run and copied to both channels.
    for (auto& x : input)
        x = 0.3 * (random.nextDouble() * 2.0 - 1.0);

    const auto run = [&] (VoicingSet set, const std::vector<int>& slices)
    {
        Rig rig (fs, set, linearOnly);
        std::vector<double> out;

        for (int position = 0, next = 0; position < length;)
        {
            // The output-gain change lands at sample 2048 in every run, because end cuts the last
            // slice before the halfway point.
            if (position == length / 2)
                rig.ferrel.parameterChanged (Ferrel::mainOutId, -6.0f);

            const auto end = position < length / 2 ? length / 2 : length;
            // Slice sizes cycle through the list, and next keeps counting across both halves.
            const auto n = std::min (slices[(size_t) next++ % slices.size()], end - position);
            juce::AudioBuffer<double> buffer (2, n);
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, input.data() + position, n);

            rig.process (buffer);
            // Only channel 0 is collected, since both channels carry the same input.
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
            position += n;
        }

        return out;
    };

    for (auto set : { VoicingSet::OmbraX2, VoicingSet::CreskX8T1 })
    {
        // 512-sample slices are the reference. One-sample slices and the irregular cycle must each
        // match it within 1e-12.
        const auto reference = run (set, { blockSize });

        for (const auto& slices : { std::vector<int> { 1 }, std::vector<int> { 7, 300, 1, 64, 129 } })
        {
            const auto out = run (set, slices);

            for (size_t i = 0; i < reference.size(); ++i)
                ASSERT_NEAR (out[i], reference[i], 1e-12) << "sample " << i << ", " << slices.size() << " slice sizes";
        }
    }
}

// The filtered cross-feed, the trim back and the Quarn side path (its stages
// silent, its side shelf off, as in every set that has them) in one pass give
// what the three passes give, bit for bit, with a trim and at the sets' own
// cross-feed and Quarn settings.
TEST (FerrelSinglePassExactness, CrossFeedTrimAndQuarnGiveTheSeparatePassesOutput)
{
    for (const auto set : { VoicingSet::OmbraX8T1, VoicingSet::CreskX8T2 })
        for (const auto trim : { 0.0f, -4.5f })
        {
            SCOPED_TRACE (std::string (Voicing::getVoicingSetData (set).name) + " trim " + std::to_string (trim));
            // Both sets must use cross-feed type 5 and a non-zero Quarn amount, so the single pass
            // has all three parts to combine.
            ASSERT_EQ (setValue (set, Ferrel::crossFeedTypeId), 5.0f);
            ASSERT_NE (setValue (set, Ferrel::quarnAmountId), 0.0f);

            Rig single (48000.0, set, { { Ferrel::trimId, trim } }), separate (48000.0, set, { { Ferrel::trimId, trim } });
            // The side shelf being off is a precondition of the comparison.
            ASSERT_EQ (single.ferrel.getControl (Ferrel::quarnSideShelfId), 0.0f);
            // Only separate switches to the three-pass end. Everything else about the two rigs is
            // identical.
            separate.ferrel.setSinglePassEnd (false);
            juce::Random random (17);

            for (int b = 0; b < 12; ++b)
            {
                // Every fourth block is 77 samples, to exercise a size other than the prepared
                // one.
                const auto n = b % 4 == 3 ? 77 : blockSize;
                juce::AudioBuffer<double> one (2, n);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                        one.setSample (ch, i, (random.nextDouble() * 2.0 - 1.0) * (ch == 0 ? 0.5 : 0.2));

                auto two = one;
                single.process (one);
                separate.process (two);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                    {
                        const auto a = one.getSample (ch, i), c = two.getSample (ch, i);
                        // memcmp compares bit patterns. It fails on 0.0 against -0.0, which ==
                        // treats as equal, and it passes identical NaNs, which == would reject.
                        ASSERT_EQ (std::memcmp (&a, &c, sizeof a), 0) << b << ", " << ch << ", " << i << ": " << a << " vs " << c;
                    }
            }
        }
}
