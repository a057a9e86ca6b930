/*
 * Tests for the Dravik voicing module and its DravikSection wrapper, using gtest. A Rig prepares a
 * section at 48 kHz with a seeded generator and a drift clock that the test moves. Tests feed it
 * controls, voicing sets, silence or sines, and toneGain reads the steady amplitude ratio.
 * Small-signal expectations are rebuilt independently from formulas (drive volumes, shaper slopes,
 * DC blockers, a bilinear band-pass) and compared in dB. Other tests cover how the handlers turn
 * controls into settings, drift timing on 64-bit clocks, non-finite input, slicing and channel
 * handling, and bit-exact agreement of the two-sample passes with plain per-sample arithmetic.
 */
#include "support/SignalTestUtils.h"
#include "support/VoicingTestSupport.h"
#include "voicing/Dravik.h"
#include "voicing/DravikSection.h"
#include "voicing/VoicingSets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <complex>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using namespace SignalTestUtils;
using Voicing::VoicingSet;
using Complex = std::complex<double>;

// Every Rig prepares at this rate, and the analytic models below (DC blocker poles, band-pass
// warping, toneGain's period count) use it too, so the two must always agree.
constexpr double rate = 48000.0;
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// The voicing sets that the set-wide tests loop over, each run in its own fresh Rig.
const auto& everySet = VoicingTestSupport::everySet();

// The value of one of Dravik's ids in a set.
float setValue (VoicingSet set, int id)
{
    // Looks the id up through the dravikIntIDs table in the set's Dravik values, so the model
    // reads exactly what applyVoicingSet hands the module.
    return VoicingTestSupport::valueInSet (Voicing::dravikIntIDs, *Voicing::getVoicingSetData (set).dravikValues, id);
}

// A Dravik in its section, prepared at 48 kHz, with a seeded generator and a
// clock the test moves. At clock 0 no drift ever steps (both wait from 0).
struct Rig
{
    // The clock lambda captures this, so the Rig must stay at its address for as long as the
    // Dravik may call the clock.
    explicit Rig (int blockSize = 512, juce::int64 startMs = 0)
        : clockMs (startMs)
    {
        dravik.setDriftClock ([this] { return clockMs; });
        dravik.setRandomSeed (1234);
        // Stereo, with the block size as the prepared maximum; longer blocks are sliced by the
        // section, as a later test checks.
        section.prepare ({ rate, (juce::uint32) blockSize, 2 });
    }

    // Controls go to parameterChanged in list order with no processing between them, unlike the
    // HandlerCase loop, which runs a silent block after each one.
    void send (std::initializer_list<std::pair<int, float>> controls)
    {
        for (auto [id, value] : controls)
            dravik.parameterChanged (id, value);
    }

    // Only the Dravik receives the set; the other targets are passed as null.
    void applySet (VoicingSet set) { Voicing::applyVoicingSet (set, nullptr, &dravik, nullptr); }

    // One buffer is reused; it is cleared before every block because the section writes its output
    // back into it.
    void processSilence (int blocks, int blockSize = 512)
    {
        juce::AudioBuffer<double> block (2, blockSize);
        for (int i = 0; i < blocks; ++i)
        {
            block.clear();
            section.process (block);
        }
    }

    // Runs `seconds` of a sine of the same amplitude on both channels through
    // the section; returns channel 0 of the output.
    std::vector<double> runSine (double frequency, double amplitude, double seconds, double* peak = nullptr)
    {
        // For example 1.2 s gives 57600 samples: 112 full blocks and a last block of 256.
        const auto total = (int) (seconds * rate);
        std::vector<double> out ((size_t) total);
        juce::AudioBuffer<double> block (2, 512);

        for (int start = 0; start < total; start += 512)
        {
            const auto n = std::min (512, total - start);
            // Only the last block shrinks; avoiding reallocation keeps the storage from the
            // earlier 512-sample size.
            block.setSize (2, n, false, false, true);
            // The running sample index is passed as the start, so consecutive blocks carry one
            // unbroken sine.
            fillSine (block, frequency, rate, amplitude, start);
            section.process (block);
            // Both channels get the same input, so the last sample of each block must match across
            // them, which checks that the channels are processed alike.
            EXPECT_EQ (block.getSample (0, n - 1), block.getSample (1, n - 1));
            std::copy (block.getReadPointer (0), block.getReadPointer (0) + n, out.begin() + start);

            // The peak is taken only over the second half, once the compressor and ramps have
            // settled.
            if (peak != nullptr && start >= total / 2)
                *peak = std::max (*peak, block.getMagnitude (0, n));
        }

        return out;
    }

    // Output amplitude over input amplitude, read over the last third of the run.
    double toneGain (double frequency, double amplitude, double seconds = 1.2)
    {
        // At 1 kHz over 1.2 s: 57600 samples, from = 38400, and the 19200 samples left hold
        // floor(400) periods, so length = 19200. A whole number of periods keeps toneAmplitude
        // free of a partial-cycle bias.
        const auto out = runSine (frequency, amplitude, seconds);
        const auto from = (int) out.size() * 2 / 3;
        const auto periods = std::floor ((double) ((int) out.size() - from) * frequency / rate);
        const auto length = (int) std::round (periods * rate / frequency);
        return toneAmplitude (out.data() + from, length, frequency, rate) / amplitude;
    }

    // Read by the drift clock lambda on each call; tests move it directly between blocks.
    juce::int64 clockMs;
    Dravik dravik;
    // Declared after dravik, so it is built from an already constructed Dravik; reordering the
    // members would hand it an unconstructed one.
    DravikSection section { dravik };
};

//==============================================================================
// The small-signal behaviour of the building blocks, worked out from their
// definitions: a stage passes (1 - v) of the dry signal plus the shaper's
// slope at 0 times v.
const double clipSlope = 1.5 * 1.5 * 1.5 * std::pow (10.0, -0.2);

// The shaper's slope at 0, by the chain rule: b = sin(x - 0.1), c = sin(b + b^4 - 0.1) and the
// output c^2 + c. Its derivative is (2c + 1) times c', where c' = cos(cIn)(1 + 4b^3)cos(-0.1). The
// whole is scaled by 10^0.2.
double sineCascadeSlope()
{
    const auto b0 = std::sin (-0.1);
    const auto cIn = b0 + std::pow (b0, 4) - 0.1;
    const auto c0 = std::sin (cIn);
    const auto dc = std::cos (cIn) * (1.0 + 4.0 * std::pow (b0, 3)) * std::cos (-0.1);
    return (2.0 * c0 + 1.0) * dc * std::pow (10.0, 0.2);
}

float stageVolume (double v)
{
    return v > 0.0001 ? (float) std::min (v, 1.0) : 0.0f;
}

// A memoryless blend, so its small-signal gain is real: the dry share 1 - v plus v times the
// clipper's slope.
Complex clipStage (double v)
{
    return { 1.0 - v + v * clipSlope, 0.0 };
}

// The sine stage's DC blocker subtracts its one-pole low-pass.
Complex sineStage (double v, double cornerHz, double frequency)
{
    // pole is the one-pole low-pass coefficient and z1 is e^{-jw}. blocker is 1 minus the low-pass
    // response, so it is 0 at DC (z1 = 1) and close to 1 at 1 kHz with a corner of a few Hz.
    const auto pole = std::exp (-twoPi * cornerHz / rate);
    const auto z1 = std::polar (1.0, -twoPi * frequency / rate);
    const auto blocker = 1.0 - (1.0 - pole) / (1.0 - pole * z1);
    return 1.0 - v + v * sineCascadeSlope() * blocker;
}

// A second-order band-pass (peak gain 1) designed by the bilinear transform
// with its centre pre-warped.
Complex bandPass (double centre, double q, double frequency)
{
    // s is the prewarped frequency normalised to the centre. At frequency == centre, s = j and the
    // response is (j/q) / (-1 + j/q + 1) = 1, the unit peak.
    const Complex s (0.0, std::tan (juce::MathConstants<double>::pi * frequency / rate)
                              / std::tan (juce::MathConstants<double>::pi * centre / rate));
    return (s / q) / (s * s + s / q + 1.0);
}

// Only the exact positions 0 to 4 map to a corner; anything else, such as 2.5, -1 or 7, falls back
// to 3 Hz, as the transformer test expects.
double cornerOf (float position)
{
    const double corners[] = { 3.0, 5.0, 10.0, 15.0, 20.0 };
    for (int p = 0; p < 5; ++p)
        if (position == (float) p)
            return corners[p];
    return 3.0;
}

double dbGain (float db) { return std::pow (10.0, (double) db / 20.0); }

// The drive scaled by 0.6 over the divisor, with values under 0.001 taken as 0. For example, input
// drive 0.019 over 12 gives 0.00095, so the drive is off.
double driveVolume (float drive, double divisor)
{
    const auto a = (double) drive * 0.6 / divisor;
    return a < 0.001 ? 0.0 : a;
}

// With a = 0 the expression is about 2e-7, which stageVolume turns to 0, so zero drive silences
// the clip stage as well. Drive 30 over 12 gives a = 1.5 and about 0.559.
double clipDriveVolume (double a)
{
    return stageVolume (0.1 * std::pow (6.0, a - 0.5) - 0.0408248);
}

// The class is truncated to int: 1 runs the sine stage, 2 the clip stage, and any other class is
// taken as unity gain.
Complex driveStage (float stageClass, float drive, double divisor, double cornerHz, double frequency)
{
    const auto a = driveVolume (drive, divisor);
    switch ((int) stageClass)
    {
        case 1: return sineStage (a, cornerHz, frequency);
        case 2: return clipStage (clipDriveVolume (a));
        default: return 1.0;
    }
}

// The gain a set's controls give a signal far below every threshold.
double expectedSmallSignalGain (VoicingSet set, double frequency)
{
    const auto value = [set] (int id) { return setValue (set, id); };
    // One transformer corner sets the DC blocker of every sine stage in the model.
    const auto corner = cornerOf (value (VoicingIds::transformerCorner));

    // The input gain control is used twice: as a dB gain here, and as the drive amount of the
    // input stage over 12.
    Complex gain = dbGain (value (Dravik::inTrim)) * dbGain (value (VoicingIds::inputGain));
    gain *= driveStage (value (Dravik::inClass), value (VoicingIds::inputGain), 12.0, corner, frequency);

    // The input groups of the sets either add a band or are flat peaks. No
    // set writes group 1's gain, which stays at its default of 0.
    const struct { int on, mode, gain, freq; } inputGroups[] { { Dravik::inEq1On, Dravik::inEq1Mode, 0, Dravik::inEq1Freq },
                                                                { Dravik::inEq2On, Dravik::inEq2Mode, Dravik::inEq2Gain, Dravik::inEq2Freq } };
    // The equaliser is a unity path plus each band-pass group's gain times a band-pass of Q 0.4. A
    // peak group with zero gain is flat, and any other active setting cannot be modelled, so the
    // test fails.
    Complex eq = 1.0;
    for (const auto& g : inputGroups)
    {
        // 0 marks a group with no gain id, whose gain is taken as 0.
        const auto groupGain = g.gain == 0 ? 0.0f : value (g.gain);

        // An inactive group adds nothing whatever its mode.
        if (value (g.on) == 0.0f)
            continue;
        if (value (g.mode) == 1.0f)
            eq += (double) groupGain * bandPass (value (g.freq), 0.4, frequency);
        else if (! (value (g.mode) == 2.0f && groupGain == 0.0f))
            ADD_FAILURE() << "the model lacks this equaliser setting";
    }
    gain *= eq;

    // Soul sets the sine stage's volume to 0.1*soul/100 and a dB cut of soul*0.3/100 - 0.1. For
    // soul 19 that is volume 0.019 and a +0.043 dB change.
    const auto soul = (double) value (VoicingIds::soulAmount);
    const auto soulSineVolume = (double) stageVolume (0.1 * soul / 100.0);
    gain *= sineStage (soulSineVolume, corner, frequency);
    gain *= dbGain (-(float) (soul * 0.3 / 100.0 - 0.1));

    gain *= dbGain (value (VoicingIds::outputGain));
    // The output drive divides by 24 where the input divides by 12.
    gain *= driveStage (value (Dravik::outClass), value (VoicingIds::outputGain), 24.0, corner, frequency);

    // O2 adds the difference between a pair of stages driven 0.22*o2 harder and the soul-volume
    // pair. The difference is scaled by 10^(-0.125*o2), which is o2Check's make-up with m =
    // 2.5*o2.
    const auto o2 = (double) value (VoicingIds::o2Amount);
    const auto soulClipVolume = (double) stageVolume (soul * 0.08 / 100.0);
    const auto more = clipStage (stageVolume (soulClipVolume + 0.22 * o2))
                    * sineStage (stageVolume (soulSineVolume + 0.22 * o2), corner, frequency);
    const auto less = clipStage (soulClipVolume) * sineStage (soulSineVolume, corner, frequency);
    gain *= 1.0 + std::pow (10.0, -0.05 * 2.5 * o2) * (more - less);

    gain *= dbGain (value (Dravik::masterGain)) * dbGain (value (Dravik::outTrim));
    // Only the magnitude is compared, since toneAmplitude measures amplitude and not phase.
    return std::abs (gain);
}

//==============================================================================
TEST (Dravik, SmallSignalGainOfEverySetIsThatOfItsDrivesTrimsAndStages)
{
    // Each set gets a fresh Rig, so no state from one set leaks into the next.
    for (auto set : everySet)
    {
        SCOPED_TRACE (Voicing::getVoicingSetData (set).name);
        Rig rig;
        rig.applySet (set);

        // An amplitude of 0.1 (-20 dBFS) is taken to sit below every threshold; the 0.01 dB
        // tolerance leaves no room for unmodelled nonlinearity.
        const auto measured = rig.toneGain (1000.0, 0.1);
        EXPECT_NEAR (toDb (measured), toDb (expectedSmallSignalGain (set, 1000.0)), 0.01);
        // A gain factor of exactly 1 confirms the compressor did nothing, which the model assumes.
        EXPECT_FLOAT_EQ (rig.dravik.getCompressor().getGainFactor(), 1.0f);
    }
}

// A band that no group adds is skipped; when its group adds it again it is
// worked out as before.
TEST (Dravik, BandIsAddedAgainAfterItsGroupLeftIt)
{
    // OmbraX2T's input group 2 is a band-pass, so turning that group's mode from 1 to 3 and back
    // shows whether the band is recomputed when it returns.
    Rig rig;
    rig.applySet (VoicingSet::OmbraX2T);
    const auto before = rig.toneGain (1000.0, 0.1, 0.6);

    rig.send ({ { Dravik::inEq2Mode, 3.0f } });
    const auto without = rig.toneGain (1000.0, 0.1, 0.6);
    rig.send ({ { Dravik::inEq2Mode, 1.0f } });
    const auto after = rig.toneGain (1000.0, 0.1, 0.6);

    EXPECT_NEAR (toDb (after), toDb (expectedSmallSignalGain (VoicingSet::OmbraX2T, 1000.0)), 0.01);
    EXPECT_NEAR (toDb (after), toDb (before), 1.0e-3);
    // Leaving the band must change the gain measurably, or the check on its return would prove
    // nothing.
    EXPECT_GT (std::abs (toDb (without / after)), 0.02);
}

// An amplitude of 2.0 is far above every threshold, so the clipper and the compressor both act.
TEST (Dravik, LoudSineIsCompressedAndHeldBelowTheClipperCeiling)
{
    for (auto set : everySet)
    {
        SCOPED_TRACE (Voicing::getVoicingSetData (set).name);
        Rig rig;
        rig.applySet (set);

        double peak = 0.0;
        rig.runSine (1000.0, 2.0, 1.0, &peak);

        // Past the clipper only the output drive, the O2 addition and the two
        // output gains remain; at full scale they add at most what they add
        // to a small signal, and a little for the limiter's 1000:1 slope.
        const auto value = [set] (int id) { return setValue (set, id); };
        // Bounds for what follows the clipper: the output stage adds at most its slope times its
        // volume, and O2 at most 0.3 per unit of o2.
        const auto outputVolume = driveVolume (value (VoicingIds::outputGain), 24.0);
        const auto after = dbGain (value (VoicingIds::outputGain)) * (1.0 + outputVolume * clipSlope)
                         * (1.0 + 0.3 * value (VoicingIds::o2Amount))
                         * dbGain (value (Dravik::masterGain)) * dbGain (value (Dravik::outTrim));
        // The window from half to 1.01 times the bound allows for the limiter's slope above its
        // ceiling.
        EXPECT_LT (peak, 1.01 * after);
        EXPECT_GT (peak, 0.5 * after);

        const auto compressing = value (Dravik::ratio) > 1.0f;
        // The compressor must pull the gain below 0.95 exactly when the set's ratio exceeds 1.
        EXPECT_EQ (rig.dravik.getCompressor().getGainFactor() < 0.95f, compressing);
    }
}

TEST (Dravik, SilenceStaysSilentWithTheDriftsRunning)
{
    for (auto set : everySet)
    {
        SCOPED_TRACE (Voicing::getVoicingSetData (set).name);
        // The clock starts at 2^34 ms, far from 0, so the drifts step right away. Over 200 blocks
        // at 11 ms each (2.2 s), both drifts step several times.
        Rig rig (512, juce::int64 { 1 } << 34);
        rig.applySet (set);

        juce::AudioBuffer<double> block (2, 512);
        for (int i = 0; i < 200; ++i)
        {
            rig.clockMs += 11;
            block.clear();
            rig.section.process (block);
            // The output must be exactly zero, so no drift step may inject DC or noise into a
            // silent signal.
            ASSERT_EQ (block.getMagnitude (0, 512), 0.0) << "block " << i;
        }
    }
}

//==============================================================================
// Each case sends some controls, lets a few silent blocks apply them, and checks
// what the handlers made of them against the formulas.
struct HandlerCase
{
    const char* name;
    // Sent one at a time, with a silent block after each; a later value for the same id tests how
    // the handler treats a change.
    std::vector<std::pair<int, float>> controls;
    // Runs after the controls, with the same Rig, so it can process further or read the module's
    // settings.
    std::function<void (Rig&)> check;
};

// The sine stage gets stageVolume(a) and the clip stage clipDriveVolume(a), from one drive value
// and divisor.
std::function<void (Rig&)> driveCheck (float drive, double divisor, Dravik::Stage sine, Dravik::Stage clip)
{
    return [=] (Rig& rig) {
        const auto a = driveVolume (drive, divisor);
        EXPECT_NEAR (rig.dravik.getStage (sine).getVolume(), stageVolume (a), 1.0e-6);
        EXPECT_NEAR (rig.dravik.getStage (clip).getVolume(), clipDriveVolume (a), 1.0e-6);
    };
}

// The group's filters after their 1 ms ramps: mode 0 runs the shelf, mode 1
// the band-pass, mode 2 the peaks.
std::function<void (Rig&)> eqGroupCheck (Dravik::EqGroup group, int onId, int modeId, double shelfQ, float g, float f)
{
    return [=] (Rig& rig) {
        // Turns the group on, sets the mode, and runs 30 silent blocks (320 ms at 512 samples) so
        // the 1 ms ramps are long finished.
        const auto settled = [&] (float mode) {
            rig.send ({ { onId, 1.0f }, { modeId, mode } });
            rig.processSilence (30);
        };
        const auto expectFilter = [&] (Dravik::EqFilter which, double q, double gain) {
            const auto& filter = rig.dravik.getEqFilter (group, which);
            // Frequency within 0.1 %, and Q and gain within 1e-5; index 1 of the Q must then equal
            // index 0.
            EXPECT_NEAR (filter.getFilterFreq (0), f, 1.0e-3 * f) << "filter " << which;
            EXPECT_NEAR (filter.getQValue (0), q, 1.0e-5) << "filter " << which;
            EXPECT_NEAR (filter.getQGain (0), gain, 1.0e-5) << "filter " << which;
            EXPECT_EQ (filter.getQValue (1), filter.getQValue (0));
        };

        // The peak Q rises linearly with gain: g = 0.4 gives 0.84945 + 1.15255*0.4/1.2, about
        // 1.2336. The second peak has twice that Q and a gain of 1 + g/6.
        const auto peakQ = 0.84945 + (2.002 - 0.84945) * g / 1.2;
        settled (0.0f);
        expectFilter (Dravik::shelf, shelfQ, 1.0 + g);
        settled (1.0f);
        expectFilter (Dravik::bandPass, 0.4, 1.0);
        settled (2.0f);
        expectFilter (Dravik::firstPeak, peakQ, 1.0 - g * 0.5);
        expectFilter (Dravik::secondPeak, 2.0 * peakQ, 1.0 + g * 0.2 / 1.2);
    };
}

// The automatic times scale with the speed: the same key gives times in the
// ratio of the two speeds' factors.
std::function<void (Rig&)> autoSpeedCheck (int speedId, float speed)
{
    return [=] (Rig& rig) {
        // A default Rig fed the same 300 Hz key for 0.3 s gives the reference times, which are
        // taken to use speed 0.
        Rig reference;
        reference.runSine (300.0, 0.5, 0.3);
        rig.runSine (300.0, 0.5, 0.3);

        // At speed 0 the factor is (0.975 + 0.05)*0.9 = 0.9225; at -10 it is 0.045, so the ratio
        // is about 0.0488; at 10 it is 1.8, about 1.951.
        const auto factor = [] (double v) { return ((v + 10.0) * 1.95 / 20.0 + 0.05) * 0.9; };
        const auto expected = factor (speed) / factor (0.0);
        const auto& detector = rig.dravik.getDetector();
        const auto& referenceDetector = reference.dravik.getDetector();
        const auto ratio = speedId == Dravik::autoAttackSpeed
                             ? detector.getAttackTime() / referenceDetector.getAttackTime()
                             : detector.getReleaseTime() / referenceDetector.getReleaseTime();
        EXPECT_NEAR (ratio, expected, 1.0e-5 * expected);
    };
}

// With the threshold at 0 dB and ratio 2 an expander takes a -20 dB tone down
// by 10 dB; a compressor leaves it alone.
std::function<void (Rig&)> expanderCheck (bool expands)
{
    return [=] (Rig& rig) {
        // The reference has the same ratio but no expander, so the difference isolates the
        // expander.
        Rig reference;
        reference.send ({ { Dravik::ratio, 2.0f } });
        const auto change = toDb (rig.toneGain (1000.0, 0.1, 0.6) / reference.toneGain (1000.0, 0.1, 0.6));
        if (expands)
            EXPECT_NEAR (change, -10.0, 1.0);
        else
            EXPECT_NEAR (change, 0.0, 0.01);
    };
}

std::function<void (Rig&)> o2Check (double soul, float o2)
{
    return [=] (Rig& rig) {
        // Soul alone sets the soul stages and the O2 base stages; the O2 upper stages add 0.22*o2
        // on top of these, clamped by stageVolume.
        const auto a = stageVolume (soul * 0.08 / 100.0);
        const auto b = stageVolume (0.1 * soul / 100.0);
        const auto& d = rig.dravik;
        EXPECT_NEAR (d.getStage (Dravik::soulClip).getVolume(), a, 1.0e-7);
        EXPECT_NEAR (d.getStage (Dravik::soulSine).getVolume(), b, 1.0e-7);
        EXPECT_NEAR (d.getStage (Dravik::o2Clip0).getVolume(), a, 1.0e-7);
        EXPECT_NEAR (d.getStage (Dravik::o2Sine2).getVolume(), b, 1.0e-7);
        EXPECT_NEAR (d.getStage (Dravik::o2Clip1).getVolume(), stageVolume (a + 0.22 * o2), 1.0e-6);
        EXPECT_NEAR (d.getStage (Dravik::o2Sine3).getVolume(), stageVolume (b + 0.22 * o2), 1.0e-6);
        const auto m = 2.5 * o2;
        // The make-up is 10^(-0.05*m) below m = 100 and 0 from there. o2 = 0.2634 gives m of about
        // 0.66 and a factor of about 0.927; o2 = 100 gives m = 250 and so 0.
        EXPECT_NEAR (d.getO2MakeUp(), m < 100.0 ? std::pow (10.0, -0.05 * m) : 0.0, 1.0e-6);
    };
}

std::function<void (Rig&)> tauCheck (float expected)
{
    // Pressure maps onto the tau factor from 100 at 0 to 1000 at 10, and is held at 1000 above
    // that.
    return [=] (Rig& rig) { EXPECT_FLOAT_EQ (rig.dravik.getDetector().getTauFactor(), expected); };
}

TEST (Dravik, HandlersTurnControlsIntoSettings)
{
    using D = Dravik;
    // Edge cases are written in: drive 0.019 falls under the drive floor; an output drive of -2
    // sent after 0.36 must leave the 0.36 stages; only an expander value of exactly 1 expands; and
    // o2 = 100 clamps the stage volumes and zeroes the make-up.
    const std::vector<HandlerCase> cases {
        { "input drive 0 silences both stages", { { VoicingIds::inputGain, 0.0f } }, driveCheck (0.0f, 12.0, D::inputSine, D::inputClip) },
        { "input drive 0.37", { { VoicingIds::inputGain, 0.37f } }, driveCheck (0.37f, 12.0, D::inputSine, D::inputClip) },
        { "input drive 0.58", { { VoicingIds::inputGain, 0.58f } }, driveCheck (0.58f, 12.0, D::inputSine, D::inputClip) },
        { "input drive 30 saturates fully", { { VoicingIds::inputGain, 30.0f } }, driveCheck (30.0f, 12.0, D::inputSine, D::inputClip) },
        { "input drive below the floor", { { VoicingIds::inputGain, 0.019f } }, driveCheck (0.0f, 12.0, D::inputSine, D::inputClip) },
        { "output drive 0.53", { { VoicingIds::outputGain, 0.529999f } }, driveCheck (0.529999f, 24.0, D::outputSine, D::outputClip) },
        { "negative output drive keeps the stages", { { VoicingIds::outputGain, 0.36f }, { VoicingIds::outputGain, -2.0f } },
          driveCheck (0.36f, 24.0, D::outputSine, D::outputClip) },
        { "input group 1", { { D::inEq1Gain, 0.4f }, { D::inEq1Freq, 144.0f } }, eqGroupCheck (D::inputEq1, D::inEq1On, D::inEq1Mode, 0.907, 0.4f, 144.0f) },
        { "input group 2", { { D::inEq2Gain, 0.016f }, { D::inEq2Freq, 1403.0f } }, eqGroupCheck (D::inputEq2, D::inEq2On, D::inEq2Mode, 0.707, 0.016f, 1403.0f) },
        { "side-chain group 1", { { D::scEq1Gain, 0.9f }, { D::scEq1Freq, 566.0f } }, eqGroupCheck (D::sideChainEq1, D::scEq1On, D::scEq1Mode, 0.707, 0.9f, 566.0f) },
        { "side-chain group 2", { { D::scEq2Gain, 0.256f }, { D::scEq2Freq, 4370.0f } }, eqGroupCheck (D::sideChainEq2, D::scEq2On, D::scEq2Mode, 0.707, 0.256f, 4370.0f) },
        { "automatic attack at -10", { { D::autoAttackSpeed, -10.0f } }, autoSpeedCheck (D::autoAttackSpeed, -10.0f) },
        { "automatic attack at -2.3", { { D::autoAttackSpeed, -2.3f } }, autoSpeedCheck (D::autoAttackSpeed, -2.3f) },
        { "automatic release at 3.6", { { D::autoReleaseSpeed, 3.6f } }, autoSpeedCheck (D::autoReleaseSpeed, 3.6f) },
        { "automatic release at 10", { { D::autoReleaseSpeed, 10.0f } }, autoSpeedCheck (D::autoReleaseSpeed, 10.0f) },
        { "expander at exactly 1", { { D::ratio, 2.0f }, { D::expander, 1.0f } }, expanderCheck (true) },
        { "expander at 0.5 compresses", { { D::ratio, 2.0f }, { D::expander, 0.5f } }, expanderCheck (false) },
        { "expander at 2 compresses", { { D::ratio, 2.0f }, { D::expander, 2.0f } }, expanderCheck (false) },
        { "expander back to 0", { { D::ratio, 2.0f }, { D::expander, 1.0f }, { D::expander, 0.0f } }, expanderCheck (false) },
        { "soul re-applies the O2 volumes", { { VoicingIds::o2Amount, 0.2634f }, { VoicingIds::soulAmount, 19.0f } }, o2Check (19.0, 0.2634f) },
        { "O2 at the top of its range", { { VoicingIds::soulAmount, 56.0f }, { VoicingIds::o2Amount, 100.0f } }, o2Check (56.0, 100.0f) },
        { "pressure 0", { { D::pressure, 0.0f } }, tauCheck (100.0f) },
        { "pressure 10", { { D::pressure, 10.0f } }, tauCheck (1000.0f) },
        { "pressure 20 is clamped", { { D::pressure, 20.0f } }, tauCheck (1000.0f) },
    };

    // Each case gets a fresh Rig, so cases are independent of their order in the list.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        for (auto [id, value] : c.controls)
        {
            rig.dravik.parameterChanged (id, value);
            // One silent block after each control lets settings that take effect during processing
            // land before the next control arrives.
            rig.processSilence (1);
        }
        c.check (rig);
    }
}

TEST (Dravik, TransformerPositionMovesEveryStagesDCBlocker)
{
    // Exact positions 0, 3 and 4 pick their corners; fractional and out-of-range positions must
    // fall back to 3 Hz.
    const struct { float position; double cornerHz; } cases[] { { 0.0f, 3.0 }, { 3.0f, 15.0 }, { 4.0f, 20.0 },
                                                               { 2.5f, 3.0 }, { -1.0f, 3.0 }, { 7.0f, 3.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        // The corner object is handed to the Dravik and read back at the end to see which
        // frequency the module reported.
        DCBlockerCorner corner;
        Dravik dravik (&corner);
        dravik.prepareToPlay ({ rate, 512, 2 });
        // Starting from position 2 makes each case's position a real change of value.
        dravik.parameterChanged (VoicingIds::transformerCorner, 2.0f);
        dravik.parameterChanged (VoicingIds::transformerCorner, c.position);
        // A zero-length buffer runs processWet with no audio, so settings applied there reach the
        // stages without any sample being processed.
        juce::AudioBuffer<double> empty (2, 0);
        dravik.processWet (empty);

        const auto pole = (float) std::exp (-twoPi * c.cornerHz / rate);
        // Every stage's DC blocker pole, on both channels, must match the corner.
        for (int s = 0; s < Dravik::numStages; ++s)
            for (int channel = 0; channel < 2; ++channel)
                EXPECT_FLOAT_EQ (dravik.getStage ((Dravik::Stage) s).getDCBlockerPole (channel), pole) << "stage " << s;
        EXPECT_FLOAT_EQ (corner.get(), (float) c.cornerHz);
    }
}

// A 2nd-order high-pass at 300 Hz keeps a 20 Hz key some 47 dB under the
// threshold, so only the 1 kHz tone is compressed; a low-pass there would do
// the opposite.
TEST (Dravik, SideChainFilterIsAHighPassInBothOrders)
{
    // The key sits at 20 Hz or 1 kHz for each filter order; only the 1 kHz key should pass the 300
    // Hz high-pass into the detector.
    const struct { float order; double frequency; bool compresses; } cases[] {
        { 0.0f, 20.0, false }, { 0.0f, 1000.0, true }, { 1.0f, 20.0, false }, { 1.0f, 1000.0, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "order " << c.order << ", " << c.frequency << " Hz");
        // Each ratio gets a fresh Rig with a -20 dB threshold and a 0.5 amplitude tone, so the
        // gain at ratio 4 over ratio 1 is the compression alone.
        const auto gainAtRatio = [&] (float r) {
            Rig rig;
            rig.send ({ { Dravik::sideChainHighPass, 300.0f }, { Dravik::scFilterOrder, c.order },
                        { Dravik::threshold, -20.0f }, { Dravik::ratio, r } });
            return rig.toneGain (c.frequency, 0.5, 1.0);
        };

        const auto reductionDb = -toDb (gainAtRatio (4.0f) / gainAtRatio (1.0f));
        if (c.compresses)
            EXPECT_GT (reductionDb, 6.0);
        else
            EXPECT_LT (reductionDb, 0.5);
    }
}

TEST (Dravik, SideChainHighPassBelowTenHertzDoesNotRun)
{
    // At 5 Hz the key is unfiltered: a 20 Hz tone compresses as a 1 kHz one would.
    const auto reductionDb = [] (float corner) {
        // The same measurement as above, at 20 Hz with the first order, for a chosen high-pass
        // corner.
        const auto gainAtRatio = [corner] (float r) {
            Rig rig;
            rig.send ({ { Dravik::sideChainHighPass, corner }, { Dravik::scFilterOrder, 0.0f },
                        { Dravik::threshold, -20.0f }, { Dravik::ratio, r } });
            return rig.toneGain (20.0, 0.5, 1.0);
        };
        return -toDb (gainAtRatio (4.0f) / gainAtRatio (1.0f));
    };

    // A 9.9 Hz corner must leave the key unfiltered, so the 20 Hz tone is compressed by more than
    // 6 dB; at 300 Hz it is not.
    EXPECT_GT (reductionDb (9.9f), 6.0);
    EXPECT_LT (reductionDb (300.0f), 0.5);
}

//==============================================================================
// One block per millisecond: each drift's steps, read from the times it last
// moved its settings, come at its own pace wherever the clock starts.
TEST (Dravik, DriftsStepAtTheirCadenceOnA64BitClock)
{
    // The starts lie at 0, just below 2^32 and just above 2^33, so the step intervals must be
    // computed over 64-bit times without wrapping.
    const juce::int64 starts[] { 0, (juce::int64 { 1 } << 32) - 700, (juce::int64 { 1 } << 33) + 5 };

    for (auto start : starts)
    {
        SCOPED_TRACE (start);
        // 48-sample blocks are 1 ms at 48 kHz, which keeps the clock and the audio in step.
        Rig rig (48, start);
        rig.applySet (VoicingSet::CreskX8T1);

        std::vector<juce::int64> saturationSteps, eqSteps;
        auto lastSaturation = rig.dravik.getSaturationDriftTime();
        auto lastEq = rig.dravik.getEqDriftTime();
        juce::AudioBuffer<double> block (2, 48);

        // The clock advances after each block, so a step recorded during a block must carry the
        // clock value of that block.
        for (int ms = 0; ms < 6000; ++ms, ++rig.clockMs)
        {
            fillSine (block, 440.0, rate, 0.3, ms * 48);
            const auto soulBefore = rig.dravik.getStage (Dravik::soulSine).getVolume();
            rig.section.process (block);

            if (rig.dravik.getSaturationDriftTime() != lastSaturation)
            {
                lastSaturation = rig.dravik.getSaturationDriftTime();
                saturationSteps.push_back (lastSaturation);
                EXPECT_EQ (lastSaturation, rig.clockMs);
                // A saturation step must move the soul sine stage's volume within the same block.
                EXPECT_NE (rig.dravik.getStage (Dravik::soulSine).getVolume(), soulBefore);
            }

            if (rig.dravik.getEqDriftTime() != lastEq)
            {
                lastEq = rig.dravik.getEqDriftTime();
                eqSteps.push_back (lastEq);
            }
        }

        // Both drift times start at 0: a clock far from it steps both at once.
        ASSERT_FALSE (saturationSteps.empty());
        ASSERT_FALSE (eqSteps.empty());
        // A start of 0 cannot step at 0 because both drifts wait from 0; only far starts must step
        // on the first block.
        if (start > 2000)
        {
            EXPECT_EQ (saturationSteps.front(), start);
            EXPECT_EQ (eqSteps.front(), start);
        }

        // Saturation steps come 1200 to 1805 ms apart, so 6 s holds at least 3; EQ steps come 30
        // to 34 ms apart, so 150 is a safe floor.
        ASSERT_GE (saturationSteps.size(), 3u);
        for (size_t i = 1; i < saturationSteps.size(); ++i)
        {
            EXPECT_GE (saturationSteps[i] - saturationSteps[i - 1], 1200);
            EXPECT_LE (saturationSteps[i] - saturationSteps[i - 1], 1805);
        }

        ASSERT_GE (eqSteps.size(), 150u);
        for (size_t i = 1; i < eqSteps.size(); ++i)
        {
            EXPECT_GE (eqSteps[i] - eqSteps[i - 1], 30);
            EXPECT_LE (eqSteps[i] - eqSteps[i - 1], 34);
        }
    }
}

TEST (Dravik, EqDriftMovesTheFiltersByADeviationOfTheDraw)
{
    // A clock of 1e6 ms is far from 0, so the EQ drift steps on the first block.
    Rig rig (512, 1000000);
    rig.send ({ { Dravik::inEq1On, 1.0f }, { Dravik::inEq1Mode, 0.0f }, { Dravik::inEq1Freq, 1000.0f } });
    // Boost engine 0 turns the filters' smoothing off, so the drift's deviation shows in the
    // frequency at once.
    rig.dravik.parameterChanged (VoicingIds::boostEngine, 0.0f);
    rig.processSilence (30);

    // Without smoothing the deviation is in effect at once; draws lie in
    // [-0.01, 0.0099], so the frequency moves by at most 0.15 %.
    const auto freq = rig.dravik.getEqFilter (Dravik::inputEq1, Dravik::shelf).getFilterFreq (0);
    const auto deviation = (double) freq / 1000.0 - 1.0;
    EXPECT_LE (std::abs (deviation), 0.0015 + 1.0e-6);
    EXPECT_NE (deviation, 0.0);
    // Recovers the draw as a whole number of 0.0001 steps; the deviation must equal that count
    // times 0.0001 times 0.15, e.g. a draw of 0.0099 moves the frequency by 0.1485 %.
    const auto steps = std::round (deviation / 0.15 / 0.0001);
    EXPECT_NEAR (deviation, steps * 0.0001 * 0.15, 1.0e-6);
}

//==============================================================================
TEST (Dravik, OversamplingControlsChangeNothing)
{
    // Each run builds its own Rig from OmbraX2T and a fixed sine, so outputs can be compared
    // exactly.
    const auto run = [] (std::initializer_list<std::pair<int, float>> controls) {
        Rig rig;
        rig.applySet (VoicingSet::OmbraX2T);
        rig.send (controls);
        return rig.runSine (1000.0, 0.8, 0.2);
    };

    const auto plain = run ({});
    for (float kind : { 0.0f, 1.0f, 2.0f })
    {
        SCOPED_TRACE (kind);
        // Turning oversampling on, with any oversampler kind, must leave the output bit-identical.
        EXPECT_EQ (run ({ { Dravik::oversampling, 1.0f }, { Dravik::oversamplerKind, kind } }), plain);
    }
    EXPECT_EQ (Dravik::getLatencySamples(), 0);
}

TEST (Dravik, IdsOutsideItsRangeAndTheIgnoredOnesChangeNothing)
{
    Rig rig;
    // Ids outside the module's range and ids it ignores; each must leave its stored control
    // unchanged.
    for (int id : { 4, 5, 10, 13, 60, 99, 134, 142, 159, 200 })
    {
        SCOPED_TRACE (id);
        const auto before = rig.dravik.getControl (id);
        rig.dravik.parameterChanged (id, 5.0f);
        EXPECT_EQ (rig.dravik.getControl (id), before);
    }

    // The Rig that received all these ids must then process exactly as a fresh one.
    const auto plain = Rig().runSine (1000.0, 0.8, 0.2);
    EXPECT_EQ (rig.runSine (1000.0, 0.8, 0.2), plain);
}

TEST (Dravik, BoostEngineSwitchesTheSmoothingOfTheSeventeenFilters)
{
    // No preparation is needed; the flag is set on the filters directly by the handler.
    Dravik dravik;
    for (float value : { 0.0f, 1.0f })
    {
        dravik.parameterChanged (VoicingIds::boostEngine, value);
        // The side-chain high-pass and every group's every filter follow the boost engine flag
        // together.
        EXPECT_EQ (dravik.getSideChainHighPass().smoothRandom.load(), value != 0.0f);
        for (int g = 0; g < Dravik::numEqGroups; ++g)
            for (int f = 0; f < Dravik::numEqFilters; ++f)
                EXPECT_EQ (dravik.getEqFilter ((Dravik::EqGroup) g, (Dravik::EqFilter) f).smoothRandom.load(), value != 0.0f);
    }
}

//==============================================================================
// With the mix at 1 and no O2 the output is the trimmed input times the
// master gain and output trim: the section's trim and the module's gains can be
// followed exactly.
TEST (Dravik, SectionTrimsTheInputAndTheModuleItsOutput)
{
    // A trim or gain of -100 dB or below is taken as silence, so the third and fourth cases expect
    // zero output.
    const struct { float inTrim, master, outTrim; } cases[] { { 0.1f, 0.0f, 0.0f }, { -6.0f, -0.4f, 0.1f },
                                                             { -100.0f, 0.0f, 0.0f }, { 0.0f, -120.0f, 0.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.inTrim << " " << c.master << " " << c.outTrim);
        Rig rig;
        rig.send ({ { VoicingIds::mix, 1.0f }, { Dravik::o2Position, 0.0f }, { Dravik::inTrim, c.inTrim },
                    { Dravik::masterGain, c.master }, { Dravik::outTrim, c.outTrim } });

        juce::AudioBuffer<double> block (2, 300);
        fillSine (block, 700.0, rate, 0.5);
        const juce::AudioBuffer<double> input (block);
        rig.section.process (block);

        // Gains are computed in float before widening, with -100 dB and below giving 0; e.g. -6,
        // -0.4 and 0.1 dB give a total of about 0.484.
        const auto gain = [] (float db) { return db > -100.0f ? (double) std::pow (10.0f, db / 20.0f) : 0.0; };
        const auto expected = gain (c.inTrim) * gain (c.master) * gain (c.outTrim);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 300; i += 37)
                EXPECT_NEAR (block.getSample (ch, i), input.getSample (ch, i) * expected, 1.0e-6);
    }
}

TEST (Dravik, SectionProcessesLongBlocksInPreparedSlicesAndLeavesExtraChannels)
{
    // Both Rigs are prepared for 256 samples; one gets 1000 samples at once, the other 256, 256,
    // 256 and 232.
    Rig sliced (256), whole (256);
    sliced.applySet (VoicingSet::CreskX8T1);
    whole.applySet (VoicingSet::CreskX8T1);

    juce::AudioBuffer<double> longBlock (3, 1000), pieces (2, 1000);
    fillSine (longBlock, 1000.0, rate, 1.5);
    fillSine (pieces, 1000.0, rate, 1.5);
    // The third channel is scaled to 0.25 so it differs from the processed ones; it must come back
    // untouched.
    longBlock.applyGain (2, 0, 1000, 0.25);
    const juce::AudioBuffer<double> thirdBefore (longBlock);

    sliced.section.process (longBlock);
    for (int start = 0; start < 1000; start += 256)
    {
        const auto n = std::min (256, 1000 - start);
        // A view onto the same storage, so processing it writes straight into pieces.
        juce::AudioBuffer<double> view (pieces.getArrayOfWritePointers(), 2, start, n);
        whole.section.process (view);
    }

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (longBlock.getSample (ch, i), pieces.getSample (ch, i)) << ch << " " << i;
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (longBlock.getSample (2, i), thirdBefore.getSample (2, i));
}

TEST (Dravik, MonoBlockEntersWithASilentSecondChannel)
{
    Rig mono, stereo;
    juce::AudioBuffer<double> one (1, 512), two (2, 512);
    fillSine (one, 1000.0, rate, 0.7);
    fillSine (two, 1000.0, rate, 0.7);
    // A stereo buffer with a silent right channel is the reference for the mono block.
    two.clear (1, 0, 512);

    mono.section.process (one);
    stereo.section.process (two);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (one.getSample (0, i), two.getSample (0, i));
}

TEST (Dravik, NonFiniteInputIsTakenAsSilence)
{
    // NaN and both infinities each get their own pair of Rigs.
    const double bad[] { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity() };
    for (auto value : bad)
    {
        SCOPED_TRACE (value);
        Rig poisoned, clean;
        poisoned.applySet (VoicingSet::OmbraX2);
        clean.applySet (VoicingSet::OmbraX2);

        juce::AudioBuffer<double> a (2, 512), b (2, 512);
        for (int block = 0; block < 20; ++block)
        {
            fillSine (a, 1000.0, rate, 0.5, block * 512);
            fillSine (b, 1000.0, rate, 0.5, block * 512);
            // In block 3 one sample on each channel is made non-finite in a and zero in b.
            if (block == 3)
            {
                a.setSample (0, 100, value);
                a.setSample (1, 200, value);
                b.setSample (0, 100, 0.0);
                b.setSample (1, 200, 0.0);
            }
            poisoned.section.process (a);
            clean.section.process (b);
            // Every block from then on must stay finite and match the zeroed run exactly, so the
            // bad samples must not reach any filter's state.
            ASSERT_TRUE (allFinite (a)) << "block " << block;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i));
        }
    }
}

TEST (Dravik, EverySetGivesFiniteBoundedOutputAtOddRatesAndBlockSizes)
{
    // Block sizes from 1 to 4096 at four rates; a 3000-sample buffer forces slicing wherever the
    // prepared size is smaller.
    const struct { double rate; int blockSize; } cases[] { { 22050.0, 1 }, { 44100.0, 17 }, { 96000.0, 512 }, { 192000.0, 4096 } };
    for (const auto& c : cases)
    {
        for (auto set : everySet)
        {
            SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.blockSize << ", " << Voicing::getVoicingSetData (set).name);
            Dravik dravik;
            DravikSection section (dravik);
            // A clock of 2^40 ms is far from 0, so the drifts step on the first block.
            dravik.setDriftClock ([] { return juce::int64 { 1 } << 40; });
            section.prepare ({ c.rate, (juce::uint32) c.blockSize, 2 });
            Voicing::applyVoicingSet (set, nullptr, &dravik, nullptr);

            juce::AudioBuffer<double> block (2, 3000);
            // 5 kHz at amplitude 4, about 12 dB over full scale, is still below Nyquist at 22050
            // Hz.
            fillSine (block, 5000.0, c.rate, 4.0);
            section.process (block);
            ASSERT_TRUE (allFinite (block));
            EXPECT_LT (block.getMagnitude (0, 3000), 3.0);
        }
    }
}

// The block's last passes run two samples at a time; each sample must come out
// exactly as its plain steps, written here one sample at a time, give it. Odd
// lengths leave a last sample to the one-sample path. The values span signs,
// tiny and huge magnitudes and a signed zero, where a reordered step would show.
class DravikExactness : public testing::TestWithParam<size_t>
{
protected:
    // Seeded, so each seed gives the same values on every run. Every seventh value (i % 7 == 6) is
    // a special, cycling through the six: i = 6 gives -0.0 and i = 13 gives 1e-310. The rest are
    // in [-1, 1) times 10^k, with k from -8 to 3.
    std::vector<double> values (juce::int64 seed) const
    {
        juce::Random random (seed);
        std::vector<double> v (GetParam());
        const double specials[] { -0.0, 1.0e-310, -3.0e300, 1.0, -1.0, 0.5 };

        for (size_t i = 0; i < v.size(); ++i)
            v[i] = i % 7 == 6 ? specials[(i / 7) % 6] : (random.nextDouble() * 2.0 - 1.0) * std::pow (10.0, random.nextInt ({ -8, 4 }));

        return v;
    }

    // memcmp compares bit patterns, so -0.0 against 0.0, which == calls equal, counts as a
    // mismatch.
    static void expectSame (const std::vector<double>& fast, const std::vector<double>& plain)
    {
        for (size_t i = 0; i < plain.size(); ++i)
            ASSERT_EQ (std::memcmp (&fast[i], &plain[i], sizeof (double)), 0) << i << ": " << fast[i] << " vs " << plain[i];
    }

    // Neither 1/3 nor 1.7 is exact in binary, so multiplying by their product instead of by each
    // in turn would round differently.
    const Dravik::OutputGains output { 1.0 / 3.0, 1.7 };
};

TEST_P (DravikExactness, LinkMixAndO2PassesGiveThePlainSteps)
{
    const auto n = GetParam();
    // Five independent vectors of the parameter's length for the channels and the mix and O2
    // inputs.
    const auto left = values (1), right = values (2), wet = values (3), more = values (4), less = values (5);

    // p = 0 leaves the channels as they are, p = 1 sets both to their mean, and 0.37 lies between.
    for (const auto p : { 0.37, 1.0, 0.0 })
    {
        auto fastLeft = left, fastRight = right, plainLeft = left, plainRight = right;
        Dravik::linkChannels (fastLeft.data(), fastRight.data(), n, p);

        // The mean as a copy, an add and a scaling pass by 1/2 give it.
        auto meanLeft = left, meanRight = right;
        std::vector<double> fastMean (n), plainMean (n);
        Dravik::linkChannels (meanLeft.data(), meanRight.data(), n, p, fastMean.data());

        for (size_t i = 0; i < n; ++i)
        {
            // The plain steps shift each sample by +1, take the mean, blend by p and shift back by
            // 1; the fast pass must round identically.
            const auto a = left[i] + 1.0, b = right[i] + 1.0, m = (a + b) / 2.0;
            plainLeft[i] = p * (m - a) + a - 1.0;
            plainRight[i] = p * (m - b) + b - 1.0;
            plainMean[i] = plainLeft[i];
            plainMean[i] += plainRight[i];
            // The mean is scaled by 1/2 taken from float, as the existing comment's copy, add and
            // scale describe.
            plainMean[i] *= (double) (1.0f / 2.0f);
        }

        expectSame (fastLeft, plainLeft);
        expectSame (fastRight, plainRight);
        expectSame (meanLeft, plainLeft);
        expectSame (meanRight, plainRight);
        expectSame (fastMean, plainMean);
    }

    for (const auto dryShare : { 0.25, 0.0, 1.0 })
    {
        auto fast = left, plain = left;
        // The dry share blends the original samples with wet, then the master and the trim are
        // applied in turn.
        Dravik::mixAndScale (fast.data(), wet.data(), n, dryShare, output);

        for (size_t i = 0; i < n; ++i)
        {
            plain[i] = (1.0 - dryShare) * wet[i] + dryShare * plain[i];
            plain[i] *= output.master;
            plain[i] *= output.trim;
        }

        expectSame (fast, plain);
    }

    auto fast = left, plain = left;
    // O2's difference of more and less, scaled by 0.81, is added before master and trim are
    // applied in turn.
    Dravik::addAndScale (fast.data(), more.data(), less.data(), n, 0.81, output);

    for (size_t i = 0; i < n; ++i)
    {
        plain[i] += (more[i] - less[i]) * 0.81;
        plain[i] *= output.master;
        plain[i] *= output.trim;
    }

    expectSame (fast, plain);
}

// 0 is empty, 1 uses only the one-sample path, 2 is a single pair, 7 leaves a last sample and
// includes the first special, and 512 is a full block.
INSTANTIATE_TEST_SUITE_P (Lengths, DravikExactness, testing::Values<size_t> (0, 1, 2, 7, 512));
} // namespace
