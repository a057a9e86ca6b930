/*
 * Tests a matched-Z bell filter. makeBell builds a MatchedZ<double> from a BellCase in a fixed
 * order: prepare, then frequency, bandwidth factor 1/Q and gain, then coefficients(). The tests
 * then measure it through impulse responses from the shared helpers. The parameterised tests check
 * the magnitude at DC, at the centre and at Nyquist against the analog bell, and check that the
 * centre is the extremum. Single tests pin the exact rounding of the bandwidth, gain 1 as
 * identity, agreement across structures, per-channel state, recovery from NaN input, and
 * bit-for-bit agreement of processPair with separate per-channel processing.
 */
#include "dsp/MatchedZ.h"
#include "FilterTestHelpers.h"
#include "support/ReferenceForms.h"

#include <gtest/gtest.h>

#include <memory>

using namespace FilterTestHelpers;

namespace
{
struct BellCase
{
    // gain is linear, not dB: the tests compare it straight against measured magnitudes, for
    // example 5.0 at the centre. frequency and sampleRate are in Hz.
    double gain, frequency, Q, sampleRate;
};

// Used by gtest to print each parameter, and by the `<< c` failure messages in the bandwidth test.
std::ostream& operator<< (std::ostream& os, const BellCase& c)
{
    return os << "gain " << c.gain << " at " << c.frequency << " Hz, Q " << c.Q << ", " << c.sampleRate << " Hz";
}

// The analog bell's gain at the Nyquist frequency, which the design prescribes.
double nyquistGainOfAnalogBell (double G, double w0, double dw)
{
    // pi is Nyquist in radians per sample, so this gives the analog prototype's magnitude at fs/2.
    return analogBellMagnitude (pi, G, w0, dw);
}

MatchedZ<double> makeBell (const BellCase& c, int numChannels = 1)
{
    MatchedZ<double> bell;
    bell.prepare ({ c.sampleRate, 512, (juce::uint32) numChannels });
    bell.setFrequency (c.frequency);
    // The filter takes the reciprocal of Q. getDeltaOmega later shows omega0/Q computed through
    // this factor.
    bell.setBandwidthFactor (1.0 / c.Q);
    bell.setGain (c.gain);
    // The returned value is discarded. The call comes after all three settings, so it sees their
    // final values.
    bell.coefficients();
    return bell;
}

std::vector<double> impulseResponseOf (MatchedZ<double>& bell, int length = 1 << 16)
{
    return impulseResponse ([&] (juce::AudioBuffer<double>& b)
                            {
                                juce::dsp::AudioBlock<double> block (b);
                                bell.process (juce::dsp::ProcessContextReplacing<double> (block));
                            },
                            length, 1);
}

// An empty fixture, needed only so TEST_P can draw BellCase values from INSTANTIATE_TEST_SUITE_P.
class FilterMatchedZ : public ::testing::TestWithParam<BellCase> {};
} // namespace

TEST_P (FilterMatchedZ, UnityAtDcSetGainAtCentreAndAnalogGainAtNyquist)
{
    const auto c = GetParam();
    auto bell = makeBell (c);
    const auto h = impulseResponseOf (bell);

    // This is radians per sample: 1000 Hz at 48 kHz gives 2π/48 ≈ 0.1309, and the bandwidth passed
    // on is w0/Q.
    const auto w0 = 2.0 * pi * c.frequency / c.sampleRate;
    const auto expectedNyquist = nyquistGainOfAnalogBell (c.gain, w0, w0 / c.Q);

    // DC uses an absolute tolerance and the centre a tolerance relative to gain, so the 0.01 cut
    // and the 5.0 boost are held to the same relative precision.
    EXPECT_NEAR (magnitudeAt (h, 0.0, c.sampleRate), 1.0, 1.0e-9);
    EXPECT_NEAR (magnitudeAt (h, c.frequency, c.sampleRate), c.gain, 1.0e-9 * c.gain);
    EXPECT_NEAR (magnitudeAt (h, c.sampleRate / 2.0, c.sampleRate), expectedNyquist, 1.0e-9);
}

TEST_P (FilterMatchedZ, PeaksAtTheCentre)
{
    const auto c = GetParam();
    auto bell = makeBell (c);
    const auto h = impulseResponseOf (bell);
    // For a boost every nearby point must lie strictly below the gain, and for a cut strictly
    // above it. No case uses gain 1, where neither would hold.
    const auto boost = c.gain > 1.0;

    // Points 1% and 3% either side of the centre, both below and above.
    for (auto ratio : { 0.97, 0.99, 1.01, 1.03 })
    {
        const auto m = magnitudeAt (h, ratio * c.frequency, c.sampleRate);
        EXPECT_TRUE (boost ? m < c.gain : m > c.gain) << m << " at " << ratio * c.frequency << " Hz";
    }
}

// The cases include centres close to Nyquist, such as 15 kHz and 18 kHz at 44.1 kHz. There the
// prescribed Nyquist gain is far from 1; for the first case it is about 3.53.
INSTANTIATE_TEST_SUITE_P (FilterBells, FilterMatchedZ,
                          ::testing::Values (BellCase { 5.0, 1000.0, 1.0, 48000.0 },
                                             BellCase { 5.0, 15000.0, 1.0, 44100.0 },
                                             BellCase { 0.1, 10000.0, 2.0, 44100.0 },
                                             BellCase { 0.5, 200.0, 5.0, 96000.0 },
                                             BellCase { 2.0, 18000.0, 1.5, 44100.0 },
                                             BellCase { 0.01, 3000.0, 1.0, 22050.0 },
                                             BellCase { 1.5, 40000.0, 3.0, 192000.0 }));

// Checks the closed form against fixed values, so an error in analogBellMagnitude cannot pass by
// agreeing with itself.
TEST (FilterMatchedZDesign, NyquistGainsOfTheReferenceBells)
{
    // Independent check of the closed form the parameterised tests rely on.
    const auto at = [] (double G, double f, double Q, double fs)
    {
        const auto w0 = 2.0 * pi * f / fs;
        return nyquistGainOfAnalogBell (G, w0, w0 / Q);
    };

    EXPECT_NEAR (at (5.0, 1000.0, 1.0, 48000.0), 1.012, 0.001);
    EXPECT_NEAR (at (5.0, 15000.0, 1.0, 44100.0), 3.53, 0.01);
    EXPECT_NEAR (at (0.1, 10000.0, 2.0, 44100.0), 0.524, 0.001);
}

TEST (FilterMatchedZDesign, BandwidthIsOmegaOverQRoundedThroughTheQuality)
{
    // omega0 / Q evaluated as ((f * 2 pi / fs) / (1/Q)) * (1/Q) * (1/Q): these
    // settings round differently from omega0 * (1/Q), so only that order passes.
    for (auto Q : { 1.1, 1.3, 2.2 })
    {
        // All three Q values share 14950 Hz at 48 kHz.
        const BellCase c { 3.0, 14950.0, Q, 48000.0 };
        const auto bell = makeBell (c);
        const auto radiansPerHz = 2.0 * pi / c.sampleRate;
        const auto b = 1.0 / Q;
        // This is the same expression as in the comment above: omega0 is divided by b and then
        // multiplied by b twice.
        const auto expected = ((c.frequency * radiansPerHz) / b) * b * b;

        // This guard fails the test if, for some Q, the two orders round to the same double. In
        // that case the following EXPECT_EQ could not tell them apart.
        ASSERT_NE (expected, c.frequency * radiansPerHz * b) << c;
        EXPECT_EQ (bell.getDeltaOmega(), expected) << c;
    }
}

TEST (FilterMatchedZDesign, GainOfOneIsExactlyTheIdentity)
{
    auto bell = makeBell ({ 1.0, 1000.0, 2.0, 44100.0 });
    // Gain 1.0 must return the noise exactly, on one channel of 256 samples.
    EXPECT_TRUE (leavesNoiseUntouched ([&] (juce::AudioBuffer<double>& b)
                                       {
                                           juce::dsp::AudioBlock<double> block (b);
                                           bell.process (juce::dsp::ProcessContextReplacing<double> (block));
                                       },
                                       1, 256));
}

TEST (FilterMatchedZDesign, AllStructuresGiveTheSameOutput)
{
    const BellCase c { 4.0, 3000.0, 2.0, 48000.0 };
    juce::AudioBuffer<double> input (1, 4096);
    // A fixed seed of 11, so every structure receives the same input.
    fillNoise (input, 11);

    std::vector<juce::AudioBuffer<double>> outputs;
    // Each structure gets a fresh bell and its own copy of the input, and each output is compared
    // with structure 0's within 1e-11. The message prints the position k in this list, not the
    // structure number.
    for (int structure : { 0, 1, 2, 3, 7 })
    {
        auto bell = makeBell (c);
        bell.setStructure (structure);
        juce::AudioBuffer<double> buffer;
        buffer.makeCopyOf (input);
        juce::dsp::AudioBlock<double> block (buffer);
        bell.process (juce::dsp::ProcessContextReplacing<double> (block));
        outputs.push_back (buffer);
    }

    for (size_t k = 1; k < outputs.size(); ++k)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (outputs[k].getSample (0, i), outputs[0].getSample (0, i), 1.0e-11) << "structure " << k;
}

TEST (FilterMatchedZDesign, ChannelsKeepTheirOwnState)
{
    const BellCase c { 3.0, 500.0, 1.0, 44100.0 };
    // Both bells use identical settings. The stereo one has two channels, the mono one a single
    // channel.
    auto stereo = makeBell (c, 2);
    auto mono = makeBell (c, 1);

    juce::AudioBuffer<double> both (2, 1024), right (1, 1024);
    fillNoise (both, 3);
    // The mono bell is fed a copy of the stereo buffer's channel 1. Equal outputs show that
    // channel 0's samples never reach channel 1's state.
    right.copyFrom (0, 0, both, 1, 0, 1024);

    juce::dsp::AudioBlock<double> stereoBlock (both), monoBlock (right);
    stereo.process (juce::dsp::ProcessContextReplacing<double> (stereoBlock));
    mono.process (juce::dsp::ProcessContextReplacing<double> (monoBlock));

    for (int i = 0; i < 1024; ++i)
        ASSERT_DOUBLE_EQ (both.getSample (1, i), right.getSample (0, i));
}

TEST (FilterMatchedZDesign, NonFiniteInputIsClearedFromTheState)
{
    auto bell = makeBell ({ 3.0, 500.0, 1.0, 44100.0 });
    juce::AudioBuffer<double> buffer (1, 64);
    buffer.clear();
    // A single NaN at sample 3 of an otherwise silent block.
    buffer.setSample (0, 3, std::numeric_limits<double>::quiet_NaN());
    juce::dsp::AudioBlock<double> block (buffer);
    bell.process (juce::dsp::ProcessContextReplacing<double> (block));

    // The second block of noise (seed 5) must come out entirely finite, so the NaN must not stay
    // in the filter state across calls.
    fillNoise (buffer, 5);
    bell.process (juce::dsp::ProcessContextReplacing<double> (block));

    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
}

TEST (FilterMatchedZDesign, TwoChannelLoopGivesEachChannelsPlainOutputBitForBit)
{
    // Two different bells; the transposed direct form II runs both in one
    // loop, the other structures fall back to one loop each.
    using ReferenceForms::Signal;
    // This shadows the namespace makeBell. It sets the structure before prepare and returns a
    // unique_ptr, because processPair takes the bells by reference.
    const auto makeBell = [] (double rate, double hz, double q, double gain, int structure)
    {
        auto bell = std::make_unique<MatchedZ<double>>();
        bell->setStructure (structure);
        bell->prepare ({ rate, 512, 1 });
        bell->setFrequency (hz);
        bell->setBandwidthFactor (1.0 / q);
        bell->setGain (gain);
        bell->coefficients();
        return bell;
    };

    // Every structure, rate and test signal is tried, including denormals, full scale and
    // non-finite input.
    for (int structure : { 3, 0 })
        for (double rate : { 44100.0, 96000.0 })
            for (auto signal : { Signal::noise, Signal::sines, Signal::silence, Signal::denormals, Signal::fullScale, Signal::nonFinite })
            {
                // Each side gets two bells with identical settings. The fast pair runs through
                // processPair and the plain pair through process, and the left and right settings
                // differ.
                auto fastL = makeBell (rate, 2169.5, 1.0, 2.0, structure), plainL = makeBell (rate, 2169.5, 1.0, 2.0, structure);
                auto fastR = makeBell (rate, 14950.0, 2.5, 0.3, structure), plainR = makeBell (rate, 14950.0, 2.5, 0.3, structure);
                juce::AudioBuffer<double> a (2, 2000), b (2, 2000);
                ReferenceForms::fill (a, signal, 9);
                b.makeCopyOf (a);

                // Eight blocks of 250 samples, so the state must carry over block boundaries
                // identically on both paths.
                for (int start = 0; start < 2000; start += 250)
                {
                    MatchedZ<double>::processPair (*fastL, *fastR, a.getWritePointer (0, start), a.getWritePointer (1, start), 250);

                    for (int ch = 0; ch < 2; ++ch)
                    {
                        // A one-channel AudioBlock over channel ch, starting at this block's
                        // offset.
                        double* channels[] = { b.getWritePointer (ch, start) };
                        juce::dsp::AudioBlock<double> block (channels, 1, 250);
                        (ch == 0 ? plainL : plainR)->process (juce::dsp::ProcessContextReplacing<double> (block));
                    }
                }

                // The check passes only if firstDifference reports -1 for each channel.
                for (int ch = 0; ch < 2; ++ch)
                    ASSERT_EQ (ReferenceForms::firstDifference (a, b, ch), -1)
                        << "structure " << structure << ", " << rate << " Hz, " << ReferenceForms::nameOf (signal)
                        << ", channel " << ch;
            }
}
