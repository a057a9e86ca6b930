#pragma once

#include "dsp/API5500.h"

#include <array>

/** Equaliser bands in series over a two-channel block, as one pass: for each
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
    static constexpr size_t numBands = 4;
    using Bands = std::array<API5500<double>*, numBands>;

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
