/*
 * Checks that API5500Cascade::process, given a list of band pointers, leaves every sample and
 * every band's jittered gain identical to running each band alone through processSample. Two
 * identical sets of bands are built from one chain of settings and seeds. Both are fed the same
 * source in blocks and ticked the same way before each block, so timer callbacks and gain flips
 * land on the same block in both. After each block the outputs are compared per channel and the
 * jittered gains per band, stopping at the first mismatch. A parameterised suite covers many
 * chains, rates, signals, orders and block sizes on two channels, and a separate test covers one
 * and three channels.
 */
#include "dsp/API5500Cascade.h"
#include "support/ReferenceForms.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using ReferenceForms::Signal;

namespace
{
using Band = API5500<double>;
using Order = API5500Cascade::Order;

// One band's settings, applied through the band's setters in the Bands constructor; mode takes the
// Band mode constants and mixDb goes to setdBandMixGain.
struct BandSettings
{
    int mode;
    double frequency, Q, gain, mixDb;
};

using Chain = std::vector<BandSettings>;

// One parameter set; name is only printed, and blockSize is both each band's prepared maximum and
// the length of every processed block but possibly the last.
struct CascadeCase
{
    const char* name;
    Chain chain;
    double sampleRate;
    Signal signal;
    Order order;
    bool smooth;
    int blockSize;
};

// Lets gtest describe a failing parameter in words rather than as raw bytes.
void PrintTo (const CascadeCase& c, std::ostream* os)
{
    *os << c.name << " at " << c.sampleRate << " Hz, " << ReferenceForms::nameOf (c.signal)
        << (c.order == Order::channelByChannel ? ", channel by channel" : ", sample by sample")
        << (c.smooth ? ", smoothed" : ", raw") << " jitter, blocks of " << c.blockSize;
}

// The chain's bands with the same settings and seeds for each side of the
// comparison.
struct Bands
{
    std::vector<std::unique_ptr<Band>> bands;

    // Band b gets seed 31 + b, so two Bands built from the same chain match seed for seed, band by
    // band, which both sides of the comparison rely on; jitter depth is 20.0 for every band.
    Bands (const Chain& chain, double sampleRate, int maxBlock, bool smooth, int numChannels = 2)
    {
        for (size_t b = 0; b < chain.size(); ++b)
        {
            const auto& s = chain[b];
            auto& band = bands.emplace_back (std::make_unique<Band> ("Test"));
            band->prepare ({ sampleRate, (juce::uint32) maxBlock, (juce::uint32) numChannels });
            band->setType (s.mode);
            band->setFreq (s.frequency);
            band->setQ (s.Q);
            band->setGain (s.gain);
            band->setdBandMixGain (s.mixDb);
            band->setRandomSeed (31 + (juce::int64) b);
            band->setRandDepth (20.0);
            band->setSmoothRandom (smooth);
        }
    }

    // The list holds raw, non-owning pointers, so this Bands object must outlive any use of it.
    API5500Cascade::Bands pointers() const
    {
        API5500Cascade::Bands list;
        for (const auto& band : bands)
            list.add (band.get());
        return list;
    }

    // The jitter timers fire and the gains move, as automation would.
    void tick (int blockIndex)
    {
        for (size_t b = 0; b < bands.size(); ++b)
        {
            // Staggers the timers: band b fires on blocks where blockIndex + b is a multiple of 5,
            // so with four bands block 0 fires band 0 and block 3 fires band 2.
            if ((blockIndex + (int) b) % 5 == 0)
                bands[b]->timerCallback (Band::timerId);
            // On blocks 10, 21, 32 and so on, every band's gain is negated, turning boosts into
            // cuts and back.
            if (blockIndex % 11 == 10)
                bands[b]->setGain (-bands[b]->getGain());
        }
    }
};

// The plain form: each band in turn, every sample through processSample in
// the order the block form takes them, then the band's block ends.
void processPlain (Bands& chain, juce::AudioBuffer<double>& buffer, Order order)
{
    const auto n = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();

    for (auto& band : chain.bands)
    {
        // Called once per band per block before any sample, with snapToZero once after its last
        // sample, so a whole block passes through one band before the next band starts.
        band->beginBlock();

        if (order == Order::channelByChannel)
        {
            // Channel by channel: a channel's whole block, then the next channel.
            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, band->processSample (ch, buffer.getSample (ch, i)));
        }
        else
        {
            // Sample by sample: every channel of sample i before sample i + 1.
            for (int i = 0; i < n; ++i)
                for (int ch = 0; ch < numChannels; ++ch)
                    buffer.setSample (ch, i, band->processSample (ch, buffer.getSample (ch, i)));
        }

        band->snapToZero();
    }
}

// Runs both forms over the same signal in blocks and stops at the first bit
// that differs, in the output or in the jitter gains.
void expectSameAsPlain (const CascadeCase& c, int numChannels = 2)
{
    // With blockSize 333, this gives 72 full blocks and a last block of 24000 - 23976 = 24
    // samples.
    constexpr int total = 24000;
    // Two independently owned sets, built identically, so neither side's state can leak into the
    // other.
    Bands fused (c.chain, c.sampleRate, c.blockSize, c.smooth, numChannels);
    Bands plain (c.chain, c.sampleRate, c.blockSize, c.smooth, numChannels);

    juce::AudioBuffer<double> source (numChannels, total);
    // Both sides copy each block from this one source, so their inputs are identical.
    ReferenceForms::fill (source, c.signal, 17);

    for (int start = 0, blockIndex = 0; start < total; start += c.blockSize, ++blockIndex)
    {
        // Ticks before processing, so a timer or gain change takes effect at the same block
        // boundary on both sides.
        fused.tick (blockIndex);
        plain.tick (blockIndex);

        const auto n = std::min (c.blockSize, total - start);
        // Fresh buffers for each block; the filters' memory lives in the bands, not in the
        // buffers.
        juce::AudioBuffer<double> a (numChannels, n), b (numChannels, n);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            a.copyFrom (ch, 0, source, ch, start, n);
            b.copyFrom (ch, 0, source, ch, start, n);
        }

        API5500Cascade::process (fused.pointers(), juce::dsp::AudioBlock<double> (a), c.order);
        processPlain (plain, b, c.order);

        // ASSERT ends the test at the first failing block, so later blocks report nothing once one
        // channel has diverged.
        for (int ch = 0; ch < numChannels; ++ch)
            ASSERT_EQ (ReferenceForms::firstDifference (a, b, ch), -1) << "channel " << ch << ", block at " << start;
        // Compared exactly, so a jitter or gain update applied at a different point fails even
        // when the output still matches.
        for (size_t band = 0; band < fused.bands.size(); ++band)
            ASSERT_EQ (fused.bands[band]->getJitteredGain(), plain.bands[band]->getJitteredGain())
                << "band " << band << ", block at " << start;
    }
}

// The equaliser's own chains (shelves at the ends or bells throughout), and
// every other output mode, cuts and boosts, with and without the dry term.
const Chain shelvesAndBells { { { Band::lowShelfMode, 80.0, 0.7, 1.8, 0.0 },
                                { Band::bellMode, 400.0, 1.2, -1.4, 0.0 },
                                { Band::bellMode, 2500.0, 0.8, 2.2, 0.0 },
                                { Band::highShelfMode, 9000.0, 0.7, -0.9, 0.0 } } };
const Chain bellsOnly { { { Band::bellMode, 60.0, 0.5, -2.0, 0.0 },
                          { Band::bellMode, 700.0, 2.0, 1.0, 0.0 },
                          { Band::bellMode, 3300.0, 0.6, -0.5, 0.0 },
                          { Band::bellMode, 15000.0, 1.5, 3.0, 0.0 } } };
// Mixes the two chains: the low shelf and first two bells from one, the last bell from the other.
const Chain lowShelfAndBells { { shelvesAndBells[0], shelvesAndBells[1], shelvesAndBells[2], bellsOnly[3] } };
const Chain bellsAndHighShelf { { bellsOnly[0], bellsOnly[1], bellsOnly[2], shelvesAndBells[3] } };
// The only chain with nonzero mixDb values (-6, -120 and +6 dB), alongside the high-pass,
// band-pass and low-pass modes.
const Chain otherModes { { { Band::highPassMode, 30.0, 0.707, 1.0, 0.0 },
                           { Band::bandPassMode, 1000.0, 3.0, 0.8, -6.0 },
                           { Band::lowPassMode, 18000.0, 0.9, 1.1, -120.0 },
                           { Band::bellMode, 5000.0, 4.0, -3.0, 6.0 } } };

// The strip's shorter chains: the transformer's bell and high-pass, and the
// output's high-pass, low-pass and ultrasonic low-pass in each combination
// the switches and the rate give; then short chains with no loop of their own.
const BandSettings transformerBell { Band::bellMode, 60.0, 0.6, 0.4, 0.0 };
const BandSettings transformerHighPass { Band::highPassMode, 18.0, 0.55, 1.0, 0.0 };
const BandSettings highPass { Band::highPassMode, 80.0, 0.9, 1.0, 0.0 };
const BandSettings lowPass { Band::lowPassMode, 12000.0, 0.8, 1.0, 0.0 };
const BandSettings ultrasonic { Band::lowPassMode, 40000.0, 0.707, 1.0, 0.0 };
const Chain transformer { transformerBell, transformerHighPass };
const Chain outputFilters { highPass, lowPass, ultrasonic };
const Chain highAndLowPass { highPass, lowPass };
const Chain lowPassTwice { lowPass, ultrasonic };
const Chain highPassOnly { highPass };
const Chain lowPassOnly { lowPass };
const Chain shelfAndBandPass { shelvesAndBells[0], otherModes[1] };
const Chain threeOthers { otherModes[0], otherModes[1], otherModes[2] };
const Chain bellOnly { bellsOnly[1] };

// Empty fixture; it exists only to carry CascadeCase as the parameter.
class FilterAPI5500CascadeExactness : public ::testing::TestWithParam<CascadeCase> {};
} // namespace

// Bit for bit: each band does the same operations in the same order per
// channel as its plain form, so nothing may differ, NaN and denormals included.
TEST_P (FilterAPI5500CascadeExactness, GivesTheBandsInTurnBitForBit)
{
    // Runs with the default of two channels.
    expectSameAsPlain (GetParam());
}

// 25 cases; the block sizes include 1, 3 and 7, and sizes such as 333, 77 and 129 that leave a
// short final block.
INSTANTIATE_TEST_SUITE_P (
    Chains, FilterAPI5500CascadeExactness,
    ::testing::Values (
        CascadeCase { "shelves and bells", shelvesAndBells, 96000.0, Signal::noise, Order::sampleBySample, true, 1024 },
        CascadeCase { "shelves and bells", shelvesAndBells, 48000.0, Signal::noise, Order::channelByChannel, true, 512 },
        CascadeCase { "shelves and bells", shelvesAndBells, 88200.0, Signal::sines, Order::sampleBySample, false, 333 },
        CascadeCase { "shelves and bells", shelvesAndBells, 44100.0, Signal::denormals, Order::channelByChannel, true, 64 },
        CascadeCase { "shelves and bells", shelvesAndBells, 192000.0, Signal::fullScale, Order::sampleBySample, true, 7 },
        CascadeCase { "bells only", bellsOnly, 96000.0, Signal::fullScale, Order::sampleBySample, true, 256 },
        CascadeCase { "bells only", bellsOnly, 48000.0, Signal::silence, Order::channelByChannel, false, 1 },
        CascadeCase { "bells only", bellsOnly, 176400.0, Signal::nonFinite, Order::sampleBySample, true, 100 },
        CascadeCase { "low shelf and bells", lowShelfAndBells, 96000.0, Signal::noise, Order::sampleBySample, true, 512 },
        CascadeCase { "bells and high shelf", bellsAndHighShelf, 44100.0, Signal::sines, Order::channelByChannel, true, 77 },
        CascadeCase { "other modes", otherModes, 48000.0, Signal::noise, Order::sampleBySample, true, 480 },
        CascadeCase { "other modes", otherModes, 96000.0, Signal::sines, Order::channelByChannel, true, 1000 },
        CascadeCase { "other modes", otherModes, 384000.0, Signal::denormals, Order::sampleBySample, false, 512 },
        CascadeCase { "transformer", transformer, 48000.0, Signal::noise, Order::channelByChannel, true, 512 },
        CascadeCase { "transformer", transformer, 44100.0, Signal::denormals, Order::channelByChannel, false, 3 },
        CascadeCase { "transformer", transformer, 96000.0, Signal::nonFinite, Order::sampleBySample, true, 256 },
        CascadeCase { "output filters", outputFilters, 96000.0, Signal::noise, Order::channelByChannel, true, 512 },
        CascadeCase { "output filters", outputFilters, 192000.0, Signal::fullScale, Order::channelByChannel, true, 1 },
        CascadeCase { "high and low pass", highAndLowPass, 48000.0, Signal::sines, Order::channelByChannel, true, 480 },
        CascadeCase { "low pass twice", lowPassTwice, 88200.0, Signal::noise, Order::channelByChannel, false, 100 },
        CascadeCase { "high pass only", highPassOnly, 48000.0, Signal::denormals, Order::channelByChannel, true, 512 },
        CascadeCase { "low pass only", lowPassOnly, 96000.0, Signal::silence, Order::sampleBySample, true, 64 },
        CascadeCase { "shelf and band pass", shelfAndBandPass, 48000.0, Signal::noise, Order::sampleBySample, true, 300 },
        CascadeCase { "three other modes", threeOthers, 44100.0, Signal::sines, Order::channelByChannel, true, 512 },
        CascadeCase { "one bell", bellOnly, 48000.0, Signal::nonFinite, Order::channelByChannel, true, 129 }));

// Blocks of one or three channels run the bands one after another; they too
// must give the plain form's output.
TEST (FilterAPI5500CascadeExactnessFallback, OtherChannelCountsGiveThePlainOutput)
{
    // Twelve runs in all: one and three channels, each order, three chains; 300 divides 24000 into
    // 80 equal blocks.
    for (int numChannels : { 1, 3 })
        for (auto order : { Order::channelByChannel, Order::sampleBySample })
        {
            SCOPED_TRACE (::testing::Message() << numChannels << " channel(s)");
            for (const auto* chain : { &shelvesAndBells, &transformer, &outputFilters })
                expectSameAsPlain ({ "fallback", *chain, 48000.0, Signal::noise, order, true, 300 }, numChannels);
        }
}
