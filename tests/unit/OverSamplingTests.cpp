/*
 * Tests the factor-2 oversampler: the Decimator's designed taps, and the OverSampling chain, in
 * which process holds each base-rate sample twice in a high-rate buffer and decimator filters that
 * buffer back into the same block. Expected results come from the taps themselves. Folded into a
 * 41-entry base-rate response, they give the impulse, step, latency and steady-state gains the
 * chain must show. Further tests cover unprepared, oversized, mismatched and non-finite input, the
 * double/float buffer copies, the stk::Stk rate holder's client notifications, and bit-exact
 * agreement of the fast decimator with a plain reference loop. Most chain tests call prepare, then
 * process, then decimator on the same high-rate buffer.
 */
#include "dsp/OverSampling.h"
#include "dsp/Stk.h"

#include "support/ReferenceForms.h"
#include "support/SignalTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

// Packs rate, maximum block size and channel count into the spec that prepare takes. The block
// size named here caps later process calls, as the slicing and cut-to-size tests rely on.
juce::dsp::ProcessSpec makeSpec (double rate, int blockSize, int channels)
{
    return { rate, (juce::uint32) blockSize, (juce::uint32) channels };
}

// The windowed-sinc design from its closed form: centre 0.465 pi (half-way
// between 0.43 fs and fs/2 on the doubled rate), exact Blackman window,
// normalised in full precision.
std::vector<double> closedFormTaps (int order)
{
    // Order + 1 taps: for order 80 that is 81, which line up with taps 1 to 81 of the designed
    // filter, whose tap 0 is zero.
    std::vector<double> h ((size_t) order + 1);
    const auto wc = 0.465 * pi;
    double sum = 0.0;

    for (int j = 0; j <= order; ++j)
    {
        // m runs symmetrically about the centre, -40 to 40 for order 80; the integer halving makes
        // it symmetric only for even orders.
        const auto m = j - order / 2;
        const auto window = 0.4265907136715391 - 0.4965606190885641 * std::cos (2.0 * pi * j / order)
                            + 0.07684866723989682 * std::cos (4.0 * pi * j / order);
        // The centre tap takes the sinc's limit wc without the window. That matches the windowed
        // value because the three window coefficients sum to 1, the window's value at j = order/2.
        // The missing 1/pi scales every tap alike and is removed by the normalisation.
        h[(size_t) j] = m == 0 ? wc : std::sin (wc * m) / m * window;
        sum += h[(size_t) j];
    }

    // Dividing by the plain sum sets the DC gain to 1 in double precision, the reference the
    // designed taps are held to.
    for (auto& v : h)
        v /= sum;
    return h;
}

// Holding every sample twice, filtering and keeping every second output is one
// filter at the base rate: output j takes input j - m with the sum of the two taps
// that met the two copies of that input.
std::vector<double> baseRateResponseFromTaps (const std::vector<double>& taps)
{
    const auto length = taps.size();
    // The index formula needs an even tap count. For 82 taps, e gets 41 entries: taps 0 and 1 land
    // in e[40], and taps 80 and 81 land in e[0], so the pairing runs in reverse tap order.
    std::vector<double> e (length / 2, 0.0);
    for (size_t k = 0; k < length; ++k)
        e[length / 2 - 1 - k / 2] += taps[k];
    return e;
}

// Magnitude of the discrete-time Fourier transform of the response: the sum of response[m] times
// e^(-i 2 pi f m / fs). At 0 Hz it is the plain sum, 1 for normalised taps.
double magnitudeAt (const std::vector<double>& response, double frequency, double sampleRate)
{
    std::complex<double> sum;
    for (size_t m = 0; m < response.size(); ++m)
        sum += response[m] * std::polar (1.0, -2.0 * pi * frequency / sampleRate * (double) m);
    return std::abs (sum);
}

// Up, then straight back down, in blocks of blockSize; returns channel 0.
std::vector<double> roundTrip (OverSampling& os, const std::vector<double>& input, int blockSize, int channels = 2)
{
    // Sized once for the oversampler's largest block and reused for every slice.
    juce::AudioBuffer<double> highRate (channels, os.getHighRateBlockSize());
    std::vector<double> out;

    // The last slice may be short: 200 samples in blocks of 64 run as 64, 64, 64 and 8.
    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
    {
        const auto n = (int) std::min ((size_t) blockSize, input.size() - start);
        juce::AudioBuffer<double> block (channels, n);
        // Every channel gets the same input, so channel 0 stands for all of them.
        for (int c = 0; c < channels; ++c)
            std::copy (input.begin() + (long) start, input.begin() + (long) start + n, block.getWritePointer (c));

        // process must come first. The decimator reads the high-rate samples process left and
        // writes the base-rate result back over block, which is why block is read only after it.
        os.process (block, highRate);
        os.decimator (block, highRate);
        out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + n);
    }
    return out;
}

std::vector<double> impulse (size_t length)
{
    std::vector<double> x (length, 0.0);
    x[0] = 1.0;
    return x;
}

// The reference design: 48 kHz, cutoff 20640 Hz (0.43 of the rate), factor 2, order 80. Other
// tests use the same relative cutoff at other rates and expect the same taps.
std::vector<double> designedTaps()
{
    Decimator<double> d;
    d.initialize (48000.0, 20640.0, 2, 80);
    return d.getTaps();
}
} // namespace

//==============================================================================
TEST (OversamplingDecimatorTaps, CountLeadingZeroSymmetryAndUnityDcGain)
{
    const auto taps = designedTaps();

    // Order 80 gives 81 windowed-sinc taps; the designed set has a zero in front, making 82.
    ASSERT_EQ (taps.size(), 82u);
    EXPECT_EQ (taps[0], 0.0);

    // Symmetry about tap 41: taps 1 and 81, 2 and 80, and so on, up to the centre paired with
    // itself.
    for (size_t j = 0; j <= 40; ++j)
        EXPECT_NEAR (taps[1 + j], taps[81 - j], 1e-15) << "tap " << 1 + j;

    double sum = 0.0;
    for (auto t : taps)
        sum += t;
    // The tap sum is the DC gain, held to float epsilon rather than to a double tolerance.
    EXPECT_NEAR (sum, 1.0, std::numeric_limits<float>::epsilon());
}

TEST (OversamplingDecimatorTaps, MatchTheClosedFormWindowedSinc)
{
    const auto taps = designedTaps();
    // Closed-form entry j corresponds to designed tap j + 1, past the leading zero. expected[40]
    // is the centre tap, which sets the scale of the tolerance below.
    const auto expected = closedFormTaps (80);

    // The normalisation is rounded to single precision, hence the relative tolerance.
    for (size_t j = 0; j < expected.size(); ++j)
        EXPECT_NEAR (taps[j + 1], expected[j], 1e-7 * expected[40]) << "tap " << j + 1;
}

TEST (OversamplingDecimatorTaps, OddOrderRoundsUpAndTheRateDoesNotMoveTheDesign)
{
    Decimator<double> odd;
    // Order 79 is rounded up to 80, and the cutoff is the same 0.43 share of the rate. The taps
    // must therefore match the 48 kHz design to 1e-12.
    odd.initialize (96000.0, 0.43 * 96000.0, 2, 79);
    const auto reference = designedTaps();

    ASSERT_EQ (odd.getTaps().size(), reference.size());
    for (size_t j = 0; j < reference.size(); ++j)
        EXPECT_NEAR (odd.getTaps()[j], reference[j], 1e-12) << j;
}

TEST (OversamplingDecimatorTaps, AnUndesignedFilterOutputsSilence)
{
    const std::vector<double> in (8, 1.0);
    // The 7.0 fill shows that an undesigned filter overwrites its output with zeros rather than
    // leaving it alone; 8 inputs feed 4 outputs at factor 2.
    std::vector<double> out (4, 7.0);

    Decimator<double> never;
    never.decimate (in.data(), out.data(), 4);
    EXPECT_EQ (out, std::vector<double> (4, 0.0));

    // A rate of 0 cannot place the filter: it stays undesigned.
    Decimator<double> badRate;
    badRate.initialize (0.0, 0.0, 2, 80);
    EXPECT_TRUE (badRate.getTaps().empty());
}

//==============================================================================
TEST (OversamplingChain, ReportsTwentySamplesOfLatency)
{
    OverSampling os;
    // The latency is known before prepare: 20 base-rate samples, the centre index of the 41-entry
    // folded response.
    EXPECT_EQ (os.getLatencyInSamples(), 20);
    EXPECT_EQ (os.getFactor(), 2);
}

TEST (OversamplingChain, ImpulseResponseIsTheFilterFromTheTapsAndPeaksAtTheLatency)
{
    OverSampling os;
    os.prepare (makeSpec (48000.0, 64, 2));

    // 200 samples is long enough that the tail past the 41-sample response must be exactly zero.
    const auto out = roundTrip (os, impulse (200), 64);
    const auto expected = baseRateResponseFromTaps (os.getDecimator (0).getTaps());

    // Past the end of the folded response every output must be 0 to within 1e-15. This shows the
    // chain is exactly this finite filter and adds nothing else.
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR (out[i], i < expected.size() ? expected[i] : 0.0, 1e-15) << "sample " << i;

    const auto peak = std::max_element (out.begin(), out.end(), [] (double a, double b) { return std::abs (a) < std::abs (b); });
    // The centre taps 40 and 41 of the 82 fold into e[20], so the largest output sits 20 samples
    // in, equal to the reported latency.
    EXPECT_EQ (peak - out.begin(), os.getLatencyInSamples());
}

class OversamplingBlockSizes : public ::testing::TestWithParam<int> {};

TEST_P (OversamplingBlockSizes, OutputDoesNotDependOnHowTheSignalIsSliced)
{
    // The fixed seed 7 keeps the noise identical between runs, and the comparison below is exact
    // equality, not a tolerance.
    std::vector<double> signal (1500);
    juce::Random random (7);
    for (auto& v : signal)
        v = random.nextDouble() * 2.0 - 1.0;

    OverSampling whole, sliced;
    whole.prepare (makeSpec (44100.0, 1500, 2));
    // Prepared for 512, the largest slice in the parameter list. Slices of 1, 7, 64 and 512 must
    // give the same 1500 samples as one whole block, so the filter state carries across calls
    // unchanged.
    sliced.prepare (makeSpec (44100.0, 512, 2));

    EXPECT_EQ (roundTrip (whole, signal, 1500), roundTrip (sliced, signal, GetParam()));
}

INSTANTIATE_TEST_SUITE_P (OversamplingChain, OversamplingBlockSizes, ::testing::Values (1, 7, 64, 512));

class OversamplingMagnitude : public ::testing::TestWithParam<double> {};

TEST_P (OversamplingMagnitude, SteadyStateGainMatchesTheResponseOfTheTaps)
{
    const auto frequency = GetParam();
    OverSampling os;
    os.prepare (makeSpec (48000.0, 512, 2));
    // Allocated outside the lambda so the measurement's repeated calls reuse it.
    juce::AudioBuffer<double> highRate (2, os.getHighRateBlockSize());

    const auto measured = SignalTestUtils::measureGain ([&] (juce::AudioBuffer<double>& block) {
        os.process (block, highRate);
        os.decimator (block, highRate);
    }, frequency, 48000.0);

    // The expected gain is the transform of the folded taps at the same frequency, so the chain is
    // checked against its own design rather than against a fixed limit, in dB to 0.001.
    const auto expected = magnitudeAt (baseRateResponseFromTaps (os.getDecimator (0).getTaps()), frequency, 48000.0);
    EXPECT_NEAR (SignalTestUtils::toDb (measured), SignalTestUtils::toDb (expected), 1e-3) << frequency << " Hz";
}

INSTANTIATE_TEST_SUITE_P (OversamplingChain, OversamplingMagnitude,
                          ::testing::Values (100.0, 1000.0, 10000.0, 18000.0, 20000.0, 22000.0));

TEST (OversamplingChain, ConstantInputSettlesAtOne)
{
    OverSampling os;
    os.prepare (makeSpec (48000.0, 128, 2));

    // From index 41 on, the whole 41-sample response lies over constant input, so each output
    // equals the tap sum, 1.
    const auto out = roundTrip (os, std::vector<double> (400, 1.0), 128);
    for (size_t i = 41; i < out.size(); ++i)
        ASSERT_NEAR (out[i], 1.0, std::numeric_limits<float>::epsilon()) << i;
}

TEST (OversamplingChain, UpsamplingHoldsEachSampleTwiceInSinglePrecisionAndZeroesTheRest)
{
    OverSampling os;
    os.prepare (makeSpec (48000.0, 512, 2));

    // highRate starts empty. process sizes it to the prepared high-rate size, 1024 for a prepared
    // block of 512, although only 256 inputs are given.
    juce::AudioBuffer<double> block (2, 256), highRate;
    for (int i = 0; i < 256; ++i)
    {
        block.setSample (0, i, 0.1 * (i + 1));
        block.setSample (1, i, -0.3 * (i + 1));
    }
    os.process (block, highRate);

    ASSERT_EQ (highRate.getNumChannels(), 2);
    ASSERT_EQ (highRate.getNumSamples(), 1024);
    for (int c = 0; c < 2; ++c)
    {
        // High-rate sample i holds input i/2, rounded through float, so samples 0 and 1 both carry
        // input 0. Past 2 x 256 = 512 the buffer is zero.
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (highRate.getSample (c, i), (double) (float) block.getSample (c, i / 2)) << c << ", " << i;
        for (int i = 512; i < 1024; ++i)
            ASSERT_EQ (highRate.getSample (c, i), 0.0) << c << ", " << i;
    }
}

TEST (OversamplingChain, NonFiniteInputPassesThroughAndLeavesTheFilterAfterItsLength)
{
    OverSampling os;
    os.prepare (makeSpec (48000.0, 64, 2));

    std::vector<double> in (256, 0.25);
    // A NaN at 10 and an infinity at 11; with the latency of 20 the first shows at output 30.
    in[10] = std::numeric_limits<double>::quiet_NaN();
    in[11] = std::numeric_limits<double>::infinity();
    const auto out = roundTrip (os, in, 64);

    EXPECT_FALSE (std::isfinite (out[10 + 20]));
    // By output 53 both bad inputs have left the 41-sample window, so the filter state must have
    // recovered.
    for (size_t i = 11 + 41 + 1; i < out.size(); ++i)
        ASSERT_TRUE (std::isfinite (out[i])) << i;
}

//==============================================================================
TEST (OversamplingRobustness, UnpreparedOversamplerClearsTheHighRateBuffer)
{
    OverSampling os;
    // Channel 0 is filled with 1 so that the clearing done by an unprepared process is visible.
    juce::AudioBuffer<double> block (2, 16), highRate (2, 32);
    block.clear();
    highRate.applyGain (0.0f);
    juce::FloatVectorOperations::fill (highRate.getWritePointer (0), 1.0, 32);

    os.process (block, highRate);
    EXPECT_EQ (highRate.getMagnitude (0, 32), 0.0);
}

TEST (OversamplingRobustness, BlocksLongerThanPreparedAreCutToThePreparedSize)
{
    OverSampling os;
    os.prepare (makeSpec (48000.0, 32, 1));

    juce::AudioBuffer<double> block (1, 50), highRate;
    juce::FloatVectorOperations::fill (block.getWritePointer (0), 1.0, 50);
    os.process (block, highRate);
    // The 50-sample block is cut to the prepared 32, so highRate holds 2 x 32 = 64.
    EXPECT_EQ (highRate.getNumSamples(), 64);

    // The decimator writes only the samples that the high-rate buffer covers.
    juce::FloatVectorOperations::fill (block.getWritePointer (0), 9.0, 50);
    os.decimator (block, highRate);
    // Output 31 is the last one the 64 high-rate samples cover; output 32 keeps its 9.0.
    EXPECT_NE (block.getSample (0, 31), 9.0);
    EXPECT_EQ (block.getSample (0, 32), 9.0);
}

TEST (OversamplingRobustness, MonoPreparationStillFiltersASecondHighRateChannel)
{
    OverSampling os;
    // Prepared for one channel, yet given two high-rate channels below; the second must be
    // filtered like the first.
    os.prepare (makeSpec (48000.0, 64, 1));

    juce::AudioBuffer<double> highRate (2, 128), out (2, 64);
    for (int i = 0; i < 128; ++i)
    {
        highRate.setSample (0, i, 1.0);
        highRate.setSample (1, i, 1.0);
    }
    os.decimator (out, highRate);

    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (out.getSample (1, i), out.getSample (0, i)) << i;
    // After 64 constant samples, past the 41-sample response, the output is near 1.
    EXPECT_NEAR (out.getSample (1, 63), 1.0, 1e-6);
}

TEST (OversamplingRobustness, HighRateBuffersOfOtherChannelCountsAreIgnored)
{
    OverSampling os;
    os.prepare (makeSpec (48000.0, 64, 2));

    juce::AudioBuffer<double> highRate (3, 128), out (3, 64);
    highRate.clear();
    juce::FloatVectorOperations::fill (out.getWritePointer (0), 5.0, 64);
    os.decimator (out, highRate);
    // A three-channel pair against a two-channel preparation leaves out untouched, still 5.0.
    EXPECT_EQ (out.getSample (0, 0), 5.0);
}

TEST (OversamplingRobustness, ABadRateKeepsTheLastGoodDesign)
{
    OverSampling good, bad;
    good.prepare (makeSpec (48000.0, 64, 2));
    bad.prepare (makeSpec (48000.0, 64, 2));
    // A NaN rate and a zero block size follow a good preparation; the earlier design and state
    // must survive.
    bad.prepare (makeSpec (std::numeric_limits<double>::quiet_NaN(), 0, 2));

    // A block size of 0 still leaves room for one-sample blocks.
    EXPECT_EQ (bad.getHighRateBlockSize(), 2);
    // In one-sample blocks, the disturbed oversampler must match one that was only ever prepared
    // at 48 kHz.
    EXPECT_EQ (roundTrip (bad, impulse (64), 1), roundTrip (good, impulse (64), 1));
}

//==============================================================================
TEST (OversamplingFloatCopy, ReturnsASinglePrecisionCopyOfTheSameSize)
{
    juce::AudioBuffer<double> source (2, 3);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 3; ++i)
            source.setSample (c, i, 0.1 * (c + 1) + i);

    // Channel and sample counts follow the source, and each sample is the float cast of its
    // double.
    const auto copy = convertDoubleBufferToFloat (source);
    ASSERT_EQ (copy.getNumChannels(), 2);
    ASSERT_EQ (copy.getNumSamples(), 3);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (copy.getSample (c, i), (float) source.getSample (c, i));

    const auto empty = convertDoubleBufferToFloat (juce::AudioBuffer<double>());
    EXPECT_EQ (empty.getNumChannels(), 0);
    EXPECT_EQ (empty.getNumSamples(), 0);
}

TEST (OversamplingFloatCopy, IntoAnExistingBufferCopiesTheOverlapAndKeepsItsSize)
{
    juce::AudioBuffer<double> source (2, 4);
    juce::FloatVectorOperations::fill (source.getWritePointer (0), 0.5, 4);
    juce::FloatVectorOperations::fill (source.getWritePointer (1), -0.5, 4);

    juce::AudioBuffer<float> destination (1, 6);
    juce::FloatVectorOperations::fill (destination.getWritePointer (0), 3.0f, 6);
    // Source is 2 x 4 and destination 1 x 6, so only channel 0's first 4 samples are copied.
    // Sample 4 keeps its 3.0, and the destination keeps its size.
    convertDoubleBufferToFloat (source, destination);

    ASSERT_EQ (destination.getNumSamples(), 6);
    EXPECT_EQ (destination.getSample (0, 3), 0.5f);
    EXPECT_EQ (destination.getSample (0, 4), 3.0f);

    juce::AudioBuffer<double> back (2, 4);
    // Going back from the 1 x 6 float buffer into a 2 x 4 double buffer, the overlap again decides
    // what is copied.
    convertFloatBufferToDouble (destination, back);
    EXPECT_EQ (back.getSample (0, 0), 0.5);
}

//==============================================================================
namespace
{
// Appends each notification, as a (new rate, old rate) pair plus its id, to vectors it does not
// own. Both pointers must be set before any rate change reaches it.
struct RecordingClient : stk::DSPClient
{
    std::vector<std::pair<double, double>>* log = nullptr;
    int id = 0;
    std::vector<int>* order = nullptr;

    void sampleRateChanged (double newRate, double oldRate) override
    {
        log->emplace_back (newRate, oldRate);
        order->push_back (id);
    }
};
} // namespace

TEST (OversamplingRateHolder, NotifiesClientsInOrderAndIgnoresBadOrUnchangedRates)
{
    std::vector<std::pair<double, double>> log;
    std::vector<int> order;
    // Both clients share one log and one order vector, so the order vector shows the sequence of
    // calls across clients.
    RecordingClient first, second;
    first.log = second.log = &log;
    first.order = second.order = &order;
    first.id = 1;
    second.id = 2;

    stk::Stk holder;
    EXPECT_EQ (holder.getSampleRate(), 44100.0);
    holder.addClient (&first);
    holder.addClient (&second);
    // first is added a second time; the expected order {1, 2} shows it is still notified only
    // once.
    holder.addClient (&first);

    holder.setSampleRate (48000.0);
    // A repeat of the same rate, and the zero, negative, NaN and infinite rates after it, change
    // nothing and notify no one.
    holder.setSampleRate (48000.0);
    holder.setSampleRate (0.0);
    holder.setSampleRate (-96000.0);
    holder.setSampleRate (std::numeric_limits<double>::quiet_NaN());
    holder.setSampleRate (std::numeric_limits<double>::infinity());

    EXPECT_EQ (holder.getSampleRate(), 48000.0);
    EXPECT_EQ (order, (std::vector<int> { 1, 2 }));
    EXPECT_EQ (log[0], std::make_pair (48000.0, 44100.0));

    // After the removal only client 2 hears the change, and it receives 48000 as the old rate.
    holder.removeClient (&first);
    holder.setSampleRate (22050.0);
    EXPECT_EQ (order, (std::vector<int> { 1, 2, 2 }));
    EXPECT_EQ (log.back(), std::make_pair (22050.0, 48000.0));
}

TEST (OversamplingRateHolder, DefaultClientIgnoresTheNotification)
{
    // The base DSPClient's own sampleRateChanged is used here, and the holder still takes the new
    // rate.
    stk::DSPClient plain;
    stk::Stk holder;
    holder.addClient (&plain);
    holder.setSampleRate (96000.0);
    EXPECT_EQ (holder.getSampleRate(), 96000.0);
}

//==============================================================================
namespace
{
struct DecimatorCase
{
    ReferenceForms::Signal signal;
    double sampleRate;
    int blockSize;
};

// Lets gtest print a failing case by its signal name, rate and block size.
std::ostream& operator<< (std::ostream& os, const DecimatorCase& c)
{
    return os << ReferenceForms::nameOf (c.signal) << " at " << c.sampleRate << " Hz in blocks of " << c.blockSize;
}

class OversamplingDecimatorFastForm : public ::testing::TestWithParam<DecimatorCase> {};
} // namespace

TEST_P (OversamplingDecimatorFastForm, GivesThePlainLoopsOutputBitForBit)
{
    // One vector lane per output runs the plain loop's sum in its order, so
    // nothing may differ, whatever the slicing into blocks and chunks.
    const auto c = GetParam();
    Decimator<double> fast;
    fast.initialize (c.sampleRate, 0.43 * c.sampleRate, 2, 80);
    // The plain reference uses the very taps the fast form designed, so only the evaluation could
    // make the two differ.
    ReferenceForms::PlainDecimator plain (fast.getTaps(), 2);

    constexpr int outputs = 1500;
    // Two input samples per output at factor 2.
    juce::AudioBuffer<double> input (1, 2 * outputs);
    ReferenceForms::fill (input, c.signal, 21);
    std::vector<double> expected (outputs), actual (outputs);

    plain.decimate (input.getReadPointer (0), expected.data(), outputs);
    // The fast form is fed in slices of blockSize outputs, with its input advanced by 2 per
    // output, while the plain loop runs in a single call.
    for (int start = 0; start < outputs; start += c.blockSize)
    {
        const auto n = (size_t) std::min (c.blockSize, outputs - start);
        fast.decimate (input.getReadPointer (0) + 2 * start, actual.data() + start, n);
    }

    for (size_t i = 0; i < (size_t) outputs; ++i)
        ASSERT_TRUE (ReferenceForms::sameBits (actual[i], expected[i]))
            << "output " << i << ": " << actual[i] << " vs " << expected[i];
}

INSTANTIATE_TEST_SUITE_P (
    Signals, OversamplingDecimatorFastForm,
    ::testing::Values (DecimatorCase { ReferenceForms::Signal::noise, 48000.0, 512 },
                       DecimatorCase { ReferenceForms::Signal::noise, 44100.0, 1 },
                       DecimatorCase { ReferenceForms::Signal::noise, 96000.0, 257 },
                       DecimatorCase { ReferenceForms::Signal::sines, 192000.0, 700 },
                       DecimatorCase { ReferenceForms::Signal::sines, 48000.0, 3 },
                       DecimatorCase { ReferenceForms::Signal::silence, 48000.0, 512 },
                       DecimatorCase { ReferenceForms::Signal::denormals, 44100.0, 256 },
                       DecimatorCase { ReferenceForms::Signal::fullScale, 88200.0, 255 },
                       DecimatorCase { ReferenceForms::Signal::nonFinite, 48000.0, 64 }));

TEST (OversamplingDecimatorFastForm, OtherFactorsGiveThePlainLoopsOutputToo)
{
    // Factors 1, 3 and 4, with order 31 and a 0.4 cutoff, cover factors other than the chain's 2.
    for (unsigned factor : { 1u, 3u, 4u })
    {
        Decimator<double> fast;
        fast.initialize (48000.0, 0.4 * 48000.0, factor, 31);
        ReferenceForms::PlainDecimator plain (fast.getTaps(), factor);

        constexpr size_t outputs = 600;
        // factor input samples per output.
        juce::AudioBuffer<double> input (1, (int) (factor * outputs));
        ReferenceForms::fill (input, ReferenceForms::Signal::noise, 8);
        std::vector<double> expected (outputs), actual (outputs);
        plain.decimate (input.getReadPointer (0), expected.data(), outputs);
        fast.decimate (input.getReadPointer (0), actual.data(), outputs);

        for (size_t i = 0; i < outputs; ++i)
            ASSERT_TRUE (ReferenceForms::sameBits (actual[i], expected[i])) << "factor " << factor << ", output " << i;
    }
}
