#pragma once

#include "dsp/API5500.h"

#include <array>
#include <initializer_list>

/** Bands in series (up to four: the equaliser's, the transformer's, the
    output filters) over a two-channel block, as one pass: for each
    sample, both channels go through every band in turn, left and right side
    by side, each band's state in registers and its output feeding the next.
    A band's recursion waits on its own previous step only, so the bands'
    steps overlap where one band after another would wait on each one's; each
    band runs a couple of samples behind the one before it, so the steps
    written side by side do not wait on one another either.

    Each band does the same operations in the same order as its own block
    form, so the output is the same bit for bit as running the bands one
    after another (processChannelByChannel or processSampleBySample, then
    snapToZero), jitter ramps included. Blocks other than two channels run
    the bands one after another. */
class API5500Cascade
{
public:
    static constexpr size_t maxBands = 4;

    /** The bands in the order the samples go through them. */
    class Bands
    {
    public:
        Bands() = default;
        Bands (std::initializer_list<API5500<double>*> list) noexcept
        {
            jassert (list.size() <= maxBands);
            for (auto* band : list)
                add (band);
        }

        void add (API5500<double>* band) noexcept
        {
            jassert (count < maxBands);
            if (count < maxBands)
                bands[count++] = band;
        }

        size_t size() const noexcept { return count; }
        API5500<double>* operator[] (size_t b) const noexcept { return bands[b]; }
        API5500<double>* const* begin() const noexcept { return bands.data(); }
        API5500<double>* const* end() const noexcept { return bands.data() + count; }

    private:
        std::array<API5500<double>*, maxBands> bands {};
        size_t count = 0;
    };

    enum class Order
    {
        channelByChannel,   // the gains of processChannelByChannel
        sampleBySample      // the gains of processSampleBySample
    };

    /** Runs the bands in the given order over the block and ends each band's
        block (snapToZero). */
    static void process (const Bands& bands, const juce::dsp::AudioBlock<double>& block, Order order) noexcept;

private:
    static bool canFuse (const Bands& bands, const juce::dsp::AudioBlock<double>& block) noexcept;
    static void processOneAfterAnother (const Bands& bands, const juce::dsp::AudioBlock<double>& block,
                                        Order order) noexcept;
    static void processFused (const Bands& bands, double* left, double* right, size_t numSamples,
                              Order order) noexcept;
};
