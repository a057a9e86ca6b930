/*
 * Checks that the two-lane stereo paths give, bit for bit, what the same filters give when run one
 * channel at a time. The paths covered are StereoSectionSeries, TptFilter's processStereo and
 * StereoRun, TibrelPunch's own process and MSIIR::processSeriesThen. Each test builds two
 * identically configured sets of filters and hands them to compareInBlocks, which gives every
 * block to a fast and a plain lambda on separate copies. Filter state lives in the captured
 * objects and carries from block to block, so both lambdas must make the same per-block changes
 * (flushes, retunes, level steps) to stay in step.
 */
#include "dsp/MSIIR.h"
#include "dsp/MatchedZ.h"
#include "dsp/SmacoreFilter.h"
#include "dsp/StereoSectionSeries.h"
#include "dsp/TibrelPunch.h"
#include "dsp/TptFilter.h"
#include "support/ReferenceForms.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// The two-lane forms against the plain ones they replace: every comparison is
// bit for bit, because a two-lane form runs the same operations in the same
// order on each channel as the plain form does on that channel alone.
namespace
{
using ReferenceForms::Signal;
using Design = juce::dsp::IIR::ArrayCoefficients<double>;

// Besides noise and sines, the signals include silence, denormals, full-scale and non-finite
// input, so flushing and overflow behaviour are compared as well.
const Signal allSignals[] { Signal::noise, Signal::sines, Signal::silence, Signal::denormals, Signal::fullScale,
                            Signal::nonFinite };
// One-sample blocks, an odd size and a power of two. With 3000 samples, 97 gives thirty full
// blocks and a last one of 90, and 512 gives five full blocks and a last one of 440.
const int blockSizes[] { 1, 97, 512 };
const double rates[] { 44100.0, 96000.0 };

// Feeds a source through `fast` and `plain` in blocks of blockSize (each on
// its own copy) and stops at the first block whose output differs in a bit.
void compareInBlocks (const juce::AudioBuffer<double>& source, int blockSize,
                      const std::function<void (juce::AudioBuffer<double>&, int call)>& fast,
                      const std::function<void (juce::AudioBuffer<double>&, int call)>& plain, const std::string& what)
{
    // Both lambdas get buffers with the source's channel count, so the filters must accept that
    // many channels.
    const auto channels = source.getNumChannels();
    // Counts blocks from 0 and is passed to both lambdas, which use it to schedule retunes and
    // level changes at the same block on each side.
    int call = 0;

    for (int start = 0; start < source.getNumSamples(); start += blockSize, ++call)
    {
        // Only the last block can be short: for example 3000 − 5·512 = 440.
        const auto n = std::min (blockSize, source.getNumSamples() - start);
        // Fresh buffers every block, so any continuity between blocks has to come from the filter
        // objects the lambdas capture.
        juce::AudioBuffer<double> a (channels, n), b (channels, n);

        for (int ch = 0; ch < channels; ++ch)
        {
            a.copyFrom (ch, 0, source, ch, start, n);
            b.copyFrom (ch, 0, source, ch, start, n);
        }

        // Each side works on its own filter objects and its own copy of the block, so running fast
        // before plain lets no state pass between them.
        fast (a, call);
        plain (b, call);

        // ASSERT_EQ returns from this helper at the first mismatch, so later blocks of that
        // configuration are skipped. The calling test records the failure and goes on to its next
        // configuration.
        for (int ch = 0; ch < channels; ++ch)
            ASSERT_EQ (ReferenceForms::firstDifference (a, b, ch), -1)
                << what << ", blocks of " << blockSize << ", channel " << ch << ", block at " << start;
    }
}

// One stereo section of either kind, each channel its own filter.
struct Section
{
    // Exactly one of the two pairs is filled by makeSection. Whether biquad[0] is null picks the
    // kind in addTo, snap and processPlain.
    std::unique_ptr<smacore::Filter> biquad[2];
    std::unique_ptr<MatchedZ<double>> bell[2];

    // False when the series refuses the pair, which the tests further down show happens when it is
    // full or when the two channels do not match.
    bool addTo (StereoSectionSeries& series)
    {
        return biquad[0] != nullptr ? smacore::Filter::addPairTo (series, *biquad[0], *biquad[1])
                                    : MatchedZ<double>::addPairTo (series, *bell[0], *bell[1]);
    }

    // Run after a series pass so that the fast side flushes both channels' state once per block,
    // as processPlain's path does at the end of its block.
    void snap()
    {
        for (size_t ch = 0; ch < 2; ++ch)
            biquad[0] != nullptr ? biquad[ch]->snapToZero() : bell[ch]->snapStateToZero();
    }

    // The plain form: one channel alone, one sample at a time, then the flush.
    void processPlain (double* samples, size_t numSamples, size_t ch)
    {
        // A one-pointer array wraps the raw channel so that the channel's own filter sees a mono
        // block of numSamples.
        double* channels[] = { samples };
        juce::dsp::AudioBlock<double> block (channels, 1, numSamples);
        const juce::dsp::ProcessContextReplacing<double> context (block);

        // The block is always mono. ch only chooses which of the two filter objects runs.
        if (biquad[0] != nullptr)
            biquad[ch]->processInternal (context);
        else
            bell[ch]->process (context);
    }
};

// Section k of a series at a rate: biquads of every kind and matched-Z bells,
// left and right designed apart so that a swap of lanes shows.
Section makeSection (size_t k, double rate)
{
    Section s;
    // Frequencies rise by 1.9 per section and wrap every nine. k = 0 gives 60 Hz, k = 8 about
    // 60·169.8 ≈ 10190 Hz, and k = 9 is back at 60 Hz.
    const auto f = 60.0 * std::pow (1.9, (double) (k % 9));

    // Sections 3, 7, 11 and 15 are matched-Z bells, so only series of four or more sections mix
    // both kinds.
    if (k % 4 == 3)
    {
        for (size_t ch = 0; ch < 2; ++ch)
        {
            s.bell[ch] = std::make_unique<MatchedZ<double>>();
            s.bell[ch]->prepare ({ rate, 512, 1 });
            // The right channel differs in frequency, bandwidth and gain, so output that landed in
            // the wrong lane would not match.
            s.bell[ch]->setFrequency (f * (ch == 0 ? 1.0 : 1.3));
            s.bell[ch]->setBandwidthFactor (ch == 0 ? 0.5 : 0.8);
            s.bell[ch]->setGain (ch == 0 ? 2.5 : 0.4);
            // The return value is discarded. The call is made on both channels before either the
            // series or processPlain sees the bell.
            s.bell[ch]->coefficients();
        }

        return s;
    }

    for (size_t ch = 0; ch < 2; ++ch)
    {
        const auto fc = f * (ch == 0 ? 1.0 : 1.17);
        const auto q = ch == 0 ? 0.7 : 2.3;
        // The filter is created and its coefficients bound in one step; the same reference is then
        // assigned in the switch below.
        auto& c = (s.biquad[ch] = std::make_unique<smacore::Filter>())->coefficients;

        // Adding ch shifts the design between lanes. For k = 2 the left channel gets a high shelf
        // (case 2) and the right a high pass (case 3). With six or more biquad sections, every
        // design appears on each channel.
        switch ((k + ch) % 6)
        {
            case 0:  c.assign (Design::makePeakFilter (rate, fc, q, 2.0)); break;
            // The corner is clamped below Nyquist. For k = 6 on the right channel, (6 + 1) % 6 =
            // 1, and 60·1.9^6·1.17·20 ≈ 66 kHz is clamped to 0.45·44100 = 19845 Hz.
            case 1:  c.assign (Design::makeLowPass (rate, std::min (fc * 20.0, 0.45 * rate), q)); break;
            case 2:  c.assign (Design::makeHighShelf (rate, fc, q, 0.5)); break;
            case 3:  c.assign (Design::makeHighPass (rate, fc, q)); break;
            case 4:  c.assign (Design::makeBandPass (rate, fc, q)); break;
            default: c.assign (Design::makeLowShelf (rate, fc, q, 3.0)); break;
        }

        // Clears state so that the fast and plain copies of a section start equal.
        s.biquad[ch]->reset();
    }

    return s;
}

// The parameter is the number of sections in the series.
class StereoSectionSeriesExactness : public ::testing::TestWithParam<size_t> {};
} // namespace

// Up to a full series, longer than one loop carries: every group split and
// every section kind must give what the sections give one after another.
TEST_P (StereoSectionSeriesExactness, GivesThePlainSectionsInTurnBitForBit)
{
    const auto count = GetParam();

    for (auto rate : rates)
        for (auto signal : allSignals)
            for (auto blockSize : blockSizes)
            {
                // makeSection is deterministic, so building each index twice gives two equal,
                // independent sets.
                std::vector<Section> fast, plain;

                for (size_t k = 0; k < count; ++k)
                {
                    fast.push_back (makeSection (k, rate));
                    plain.push_back (makeSection (k, rate));
                }

                juce::AudioBuffer<double> source (2, 3000);
                ReferenceForms::fill (source, signal, 3);

                compareInBlocks (source, blockSize,
                    [&] (juce::AudioBuffer<double>& b, int)
                    {
                        // The series is a local that ends with the lambda, so it is rebuilt every
                        // block and state crosses blocks only through the Section objects.
                        // ASSERT_TRUE inside the lambda returns from the lambda alone.
                        StereoSectionSeries series;
                        for (auto& s : fast)
                            ASSERT_TRUE (s.addTo (series));

                        series.run (b.getWritePointer (0), b.getWritePointer (1), (size_t) b.getNumSamples());

                        // The series path does no flush of its own here, so each section is
                        // flushed once after the run, matching the plain path.
                        for (auto& s : fast)
                            s.snap();
                    },
                    [&] (juce::AudioBuffer<double>& b, int)
                    {
                        // Sections are applied in series order, and each section runs its two
                        // channels before the next section starts. Because the channels are
                        // independent, only the per-channel order of sections affects the result.
                        for (auto& s : plain)
                            for (size_t ch = 0; ch < 2; ++ch)
                                s.processPlain (b.getWritePointer ((int) ch), (size_t) b.getNumSamples(), ch);
                    },
                    ReferenceForms::nameOf (signal) + " at " + std::to_string ((int) rate) + " Hz");
            }
}

// Odd and even lengths up to 16 sections, so the series is split into groups in several different
// ways.
INSTANTIATE_TEST_SUITE_P (SeriesLengths, StereoSectionSeriesExactness,
                          ::testing::Values (1u, 2u, 4u, 6u, 7u, 9u, 13u, 16u));

TEST (StereoSectionSeriesExactness, TakesNoMoreThanItsCapacity)
{
    smacore::Filter left, right;
    left.coefficients.assign (Design::makePeakFilter (48000.0, 1000.0, 1.0, 2.0));
    // Both channels share one design, so only the capacity limit can make addPairTo fail here.
    right.coefficients = left.coefficients;
    StereoSectionSeries series;

    // Each of the first capacity additions must succeed.
    for (size_t k = 0; k < StereoSectionSeries::capacity; ++k)
        ASSERT_TRUE (smacore::Filter::addPairTo (series, left, right));

    // One addition past capacity is refused and must leave the size at capacity.
    EXPECT_FALSE (smacore::Filter::addPairTo (series, left, right));
    EXPECT_EQ (series.size(), StereoSectionSeries::capacity);
}

TEST (StereoSectionSeriesExactness, TakesOnlySectionsItCanRunAsThePlainFormDoes)
{
    StereoSectionSeries series;
    smacore::Filter firstOrder, biquad;
    firstOrder.coefficients.assign (Design::makeFirstOrderLowPass (48000.0, 300.0));
    biquad.coefficients.assign (Design::makeLowPass (48000.0, 300.0, 0.7));
    // A first-order section paired with a biquad is refused.
    EXPECT_FALSE (smacore::Filter::addPairTo (series, firstOrder, biquad));

    // The left filter keeps its default structure; only the right one is switched to direct form
    // I, so the pair's structures differ.
    MatchedZ<double> transposed, directForm;
    directForm.setStructure (MatchedZ<double>::directFormI);
    EXPECT_FALSE (MatchedZ<double>::addPairTo (series, transposed, directForm));
    // Both refusals leave the series empty.
    EXPECT_EQ (series.size(), 0u);
}

// Both channels of the state-variable filter in two lanes, against one
// channel at a time, with the cut-off moved between blocks.
TEST (TptStereoExactness, GivesEachChannelsPlainOutputBitForBit)
{
    for (auto type : { TptFilter::Type::lowPass, TptFilter::Type::bandPass, TptFilter::Type::highPass })
        for (auto rate : rates)
            for (auto signal : allSignals)
                for (auto blockSize : blockSizes)
                {
                    TptFilter fast, plain;

                    // Both filters get the same type, rate, cut-off and resonance, so their
                    // outputs can only diverge through the processing paths.
                    for (auto* f : { &fast, &plain })
                    {
                        f->setType (type);
                        f->prepare (rate);
                        f->setCutoffFrequency (900.0);
                        f->setResonance (1.7);
                    }

                    // Retunes on calls 4, 9, 14 and so on, raising 900 Hz to about 1233 Hz and
                    // then 1689 Hz. Blocks of 512 give only calls 0 to 5, so that case retunes
                    // once.
                    const auto retune = [] (TptFilter& f, int call)
                    {
                        if (call % 5 == 4)
                            f.setCutoffFrequency (f.getCutoffFrequency() * 1.37);
                    };

                    juce::AudioBuffer<double> source (2, 3000);
                    ReferenceForms::fill (source, signal, 4);

                    compareInBlocks (source, blockSize,
                        [&] (juce::AudioBuffer<double>& b, int call)
                        {
                            retune (fast, call);
                            fast.processStereo (b.getWritePointer (0), b.getWritePointer (1), (size_t) b.getNumSamples());
                            // Flushed once per block on each side: after the stereo pass here, and
                            // after both channels on the plain side.
                            fast.snapToZero();
                        },
                        [&] (juce::AudioBuffer<double>& b, int call)
                        {
                            retune (plain, call);
                            // The plain side runs channel 0 over the whole block and then channel
                            // 1, with each channel's state picked by ch.
                            for (size_t ch = 0; ch < 2; ++ch)
                                plain.process (b.getWritePointer ((int) ch), (size_t) b.getNumSamples(), ch);
                            plain.snapToZero();
                        },
                        ReferenceForms::nameOf (signal) + " at " + std::to_string ((int) rate) + " Hz");
                }
}

// Two filters run beside gains that glide sample by sample (a shelf and an
// air band added to the signal, as the voicing modules run them), in two
// lanes against one channel at a time.
TEST (TptStereoExactness, RunsBesideGlidingGainsAsThePlainFormDoes)
{
    for (auto rate : rates)
        for (auto signal : allSignals)
            for (auto blockSize : blockSizes)
            {
                TptFilter fastShelf, fastAir, plainShelf, plainAir;

                for (auto* f : { &fastShelf, &plainShelf, &fastAir, &plainAir })
                {
                    // Each filter is told apart by its address: high-pass filters at 4000 Hz form
                    // the shelf, band-pass filters at 15000 Hz the air band.
                    const auto isShelf = f == &fastShelf || f == &plainShelf;
                    f->setType (isShelf ? TptFilter::Type::highPass : TptFilter::Type::bandPass);
                    f->prepare (rate);
                    f->setCutoffFrequency (isShelf ? 4000.0 : 15000.0);
                }

                // The gain rises across a block from 0.3 + 0.01·call towards 0.5 + 0.01·call. For
                // call 2, i = 256 and n = 512 it is 0.3 + 0.02 + 0.1 = 0.42.
                const auto gainAt = [] (int call, int i, int n) { return 0.3 + 0.01 * call + 0.2 * i / n; };

                juce::AudioBuffer<double> source (2, 3000);
                ReferenceForms::fill (source, signal, 6);

                compareInBlocks (source, blockSize,
                    [&] (juce::AudioBuffer<double>& b, int call)
                    {
                        const auto n = b.getNumSamples();
                        auto* l = b.getWritePointer (0);
                        auto* r = b.getWritePointer (1);
                        // A run is opened on each fast filter for this block and used sample by
                        // sample through step, then closed with finish.
                        TptFilter::StereoRun shelf (fastShelf), air (fastAir);

                        for (int i = 0; i < n; ++i)
                        {
                            const auto g = StereoLanes::both (gainAt (call, i, n));
                            auto x = StereoLanes::load (l + i, r + i);
                            // The air band is fed the signal after the shelf has been added, so
                            // the two filters act in series inside each sample.
                            x += g * shelf.step (x);
                            x += g * air.step (x);
                            x.store (l + i, r + i);
                        }

                        // Both runs are closed only after the last sample of the block has been
                        // stepped.
                        shelf.finish();
                        air.finish();
                    },
                    [&] (juce::AudioBuffer<double>& b, int call)
                    {
                        const auto n = b.getNumSamples();

                        // The samples are the outer loop and the channels the inner one, so each
                        // channel meets shelf then air at every sample, in the order the lanes
                        // use. The gain is computed by the same expression.
                        for (int i = 0; i < n; ++i)
                            for (size_t ch = 0; ch < 2; ++ch)
                            {
                                const auto g = gainAt (call, i, n);
                                auto x = b.getSample ((int) ch, i);
                                x += g * plainShelf.processSample (ch, x);
                                x += g * plainAir.processSample (ch, x);
                                b.setSample ((int) ch, i, x);
                            }
                    },
                    ReferenceForms::nameOf (signal) + " at " + std::to_string ((int) rate) + " Hz");
            }
}

namespace
{
// A punch on a clock of its own that moves 20 ms a call, so the bands
// refresh (and their ramps run) while the comparison goes on.
struct ClockedPunch
{
    // The clock lambdas capture this, so a ClockedPunch must stay at its address once built; the
    // tests construct it in place and never copy it.
    explicit ClockedPunch (double rate)
    {
        punch.prepare ({ rate, 512, 2 });

        for (size_t i = 0; i < TibrelPunch::numBands; ++i)
            punch.getBand (i).setClock ([this] { return now; });

        punch.setPunchLevel (1);
    }

    void tick (int call)
    {
        // Every block moves the clock 20 ms, whatever its length, which lets the bands' time-based
        // refreshes happen at the same calls on both sides.
        now += 20;

        // With blocks of 512 the source gives only calls 0 to 5, so the step to level 2 happens
        // only with the smaller block sizes.
        if (call == 6)
            punch.setPunchLevel (2);
    }

    juce::uint32 now = 1000;
    TibrelPunch punch;
};
} // namespace

// Every band's sections in one series against the bands one after another,
// through level changes whose ramps run during the comparison.
TEST (PunchExactness, GivesTheBandsInTurnBitForBit)
{
    for (auto rate : { 44100.0, 48000.0, 96000.0 })
        for (auto signal : allSignals)
            for (auto blockSize : blockSizes)
            {
                // Separate punches with separate clocks; tick on each side keeps both at the same
                // time and level.
                ClockedPunch fast (rate), plain (rate);
                juce::AudioBuffer<double> source (2, 3000);
                ReferenceForms::fill (source, signal, 5);

                compareInBlocks (source, blockSize,
                    [&] (juce::AudioBuffer<double>& b, int call)
                    {
                        fast.tick (call);
                        fast.punch.process (b);
                    },
                    [&] (juce::AudioBuffer<double>& b, int call)
                    {
                        // Each band's sections one after another, each on its own.
                        plain.tick (call);
                        for (size_t i = 0; i < TibrelPunch::numBands; ++i)
                        {
                            MSIIR* sections[MSFilter::maxSections];
                            // Fills sections with the band's sections and returns their count. The
                            // array is sized for the most sections any band can hold.
                            const auto count = plain.punch.getBand (i).beginProcess (sections);

                            // Each section runs over the whole stereo buffer before the next one,
                            // and each band before the next band.
                            for (size_t k = 0; k < count; ++k)
                                sections[k]->process (b);
                        }
                    },
                    ReferenceForms::nameOf (signal) + " at " + std::to_string ((int) rate) + " Hz");
            }
}

namespace
{
// Two equal chains of filters: a series of MSIIR filters (first-order ones
// among them, which run on their own) and a state-variable filter after it.
struct TailedChain
{
    explicit TailedChain (const std::vector<MSIIR::FilterType>& types, double rate)
    {
        // The tail is a 180 Hz high pass with resonance 0.9, the same in both chains.
        tail.setType (TptFilter::Type::highPass);
        tail.prepare (rate);
        tail.setCutoffFrequency (180.0);
        tail.setResonance (0.9);

        for (size_t k = 0; k < types.size(); ++k)
        {
            // unique_ptr keeps each MSIIR at a fixed address while the vector grows, so the
            // pointers series() hands out stay valid.
            auto& f = *filters.emplace_back (std::make_unique<MSIIR> (types[k]));
            f.prepare ({ rate, 512, 2 }, 0);
            // Filter k sits at 300·(k + 1) Hz with Q 0.8 + 0.3·k, and its gain alternates between
            // 2.5 and 0.4. For eight filters that spans 300–2400 Hz and Q 0.8–2.9.
            f.setFilterFreq (300.0f * (float) (k + 1), -1.0f);
            f.setQValue (0.8f + 0.3f * (float) k, -1.0f);
            f.setQGain (k % 2 == 0 ? 2.5f : 0.4f, -1.0f);
            // Coefficients are computed after all three setters, before any processing.
            f.updateCoefficients();
        }
    }

    // Raw pointers in construction order; ownership stays with filters.
    std::vector<MSIIR*> series()
    {
        std::vector<MSIIR*> all;

        for (auto& f : filters)
            all.push_back (f.get());

        return all;
    }

    std::vector<std::unique_ptr<MSIIR>> filters;
    TptFilter tail;
};
} // namespace

// The tail in the series' last loop against the series, then the tail's own pass.
TEST (SeriesTailExactness, GivesTheSeriesThenTheTailBitForBit)
{
    using T = MSIIR::FilterType;
    // Chains range from empty (the tail alone) through a single peak, a single first-order filter
    // and a mixed pair, up to eight filters of several types.
    const std::vector<std::vector<T>> chains {
        {}, { T::peak }, { T::firstOrderLowPass }, { T::peak, T::firstOrderHighPass },
        { T::firstOrderLowPass, T::peak, T::lowPass, T::peak, T::highPass, T::peak, T::peak, T::peak },
    };

    for (const auto& types : chains)
        for (auto rate : rates)
            for (auto signal : allSignals)
            {
                TailedChain fast (types, rate), plain (types, rate);
                juce::AudioBuffer<double> source (2, 2000);
                ReferenceForms::fill (source, signal, 9);

                // 2000 samples in blocks of 333 give six full blocks and a last one of 2.
                compareInBlocks (source, 333,
                    [&] (juce::AudioBuffer<double>& b, int)
                    {
                        auto filters = fast.series();
                        TptFilter::StereoRun run (fast.tail);
                        // Adapts the run to the per-sample callable processSeriesThen applies
                        // after the series.
                        auto step = [&run] (StereoLanes x) { return run.step (x); };
                        MSIIR::processSeriesThen (filters.data(), filters.size(), juce::dsp::AudioBlock<double> (b), step);
                        // Closes the run after processSeriesThen has stepped every sample of the
                        // block.
                        run.finish();
                    },
                    [&] (juce::AudioBuffer<double>& b, int)
                    {
                        auto filters = plain.series();
                        MSIIR::processSeries (filters.data(), filters.size(), juce::dsp::AudioBlock<double> (b));
                        // The plain side runs the whole series over the block first, then the
                        // tail's own stereo pass over the result.
                        plain.tail.processStereo (b.getWritePointer (0), b.getWritePointer (1), (size_t) b.getNumSamples());
                    },
                    ReferenceForms::nameOf (signal) + ", " + std::to_string (types.size()) + " filters at "
                        + std::to_string ((int) rate) + " Hz");
            }
}
