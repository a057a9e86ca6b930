#pragma once

#include "dsp/StereoSectionSeries.h"

#include "dsp/MatchedZ.h"
#include "dsp/SmacoreFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>

/** One first- or second-order filter section serving two channels, channel 0
    (left or mid) and channel 1 (right or side), each with its own frequency,
    quality and gain. Parameter changes glide over short linear ramps that
    advance once per process() call; each parameter can also carry a relative
    random deviation that glides over 200 ms (the owners' analog drift).

    Threads: every setter, updateCoefficients(), bypass and smoothRandom may be
    used from any thread. Setters only store their values; the thread that
    calls process() takes them over at the start of its next call and computes
    the coefficients there, so the audio thread never runs with a half-written
    coefficient set. prepare() and reset() must not overlap process(). */
class MSIIR
{
public:
    enum FilterType : int32_t
    {
        firstOrderLowPass = 0,
        lowPass = 1,
        firstOrderHighPass = 2,
        highPass = 3,
        peak = 4,
        bandPass = 5,
        matchedZBell = 6,
        lowShelf = 7,
        highShelf = 8
    };

    /** When set, process() leaves the audio untouched (ramps still advance). */
    std::atomic<bool> bypass { false };
    /** Deviations glide on their ramps when set, and jump to their targets when not. */
    std::atomic<bool> smoothRandom { true };

    explicit MSIIR (FilterType type);

    /** An exponent of 0 keeps the one stored before (initially 0). Every
        parameter ramp jumps to the value the last coefficient update used (a
        deviation or frequency limit in effect becomes part of it) and every
        deviation to 0. A value set before the preparation whose ramp has not
        moved yet is therefore not kept: set the values after preparing. */
    void prepare (const juce::dsp::ProcessSpec& newSpec, int newOversamplingExponent);
    /** Clears both channels' filter state. */
    void reset() noexcept;

    /** A left frequency of 0 or below becomes 5 Hz; a right value of 0 or below
        takes the left one. Non-finite values are ignored. A target equal to
        the ramp's current target to rounding leaves a running ramp alone. */
    void setFilterFreq (float left, float right);
    /** A right value of 0 or below takes the left one. */
    void setQValue (float left, float right);
    /** Linear gain factors; a right value of 0 or below takes the left one. */
    void setQGain (float left, float right);
    /** Relative deviations (0.05 = +5 %); a right value of 0 or below takes the left one. */
    void setFilterFreqRand (float left, float right);
    void setFilterQValueRand (float left, float right);
    void setFilterQGainRand (float left, float right);

    /** Asks for the coefficients to be recomputed at the next process() call. */
    void updateCoefficients() noexcept;

    /** Takes over values handed in by the setters and recomputes the
        coefficients if any arrived. Call only from the processing thread;
        process() does it first thing anyway. */
    void applyPendingChanges() noexcept;

    /** Takes over the values handed in and moves every ramp to its target at
        once, so that the next block runs on them without gliding: for owners
        setting their values while processing is stopped. Processing thread. */
    void jumpToTargets() noexcept;

    /** jumpToTargets(), with nothing of earlier audio left in the sections:
        the filter as a preparation leaves it at its current values.
        Processing thread. */
    void restart() noexcept;

    /** Filters channels 0 and (if present) 1 in place; further channels are left as they are. */
    void process (juce::AudioBuffer<double>& buffer) noexcept;
    void process (const juce::dsp::AudioBlock<double>& block) noexcept;

    /** process() on each of a series of filters in turn, each on the output of
        the one before: the same output, bit for bit. On two channels the
        second-order sections (biquads and matched-Z bells) run in one loop,
        left and right side by side, their recursions overlapping. At most
        maxSeriesLength filters. */
    static void processSeries (MSIIR* const* filters, size_t count, const juce::dsp::AudioBlock<double>& block) noexcept;

    /** processSeries(), then tail on every frame of both channels (see
        StereoSectionSeries::run()), in the loop of the series' last
        sections: the same output as processSeries() followed by the tail's
        own pass. On a block with fewer than two channels the tail is not run:
        give such blocks to processSeries(). */
    template <typename Tail>
    static void processSeriesThen (MSIIR* const* filters, size_t count, const juce::dsp::AudioBlock<double>& block,
                                   Tail& tail) noexcept;
    static constexpr size_t maxSeriesLength = 16;

    FilterType getFilterType() const noexcept { return filterType; }
    /** The values the last coefficient update used (frequency in Hz, quality,
        linear gain). Read them on the processing thread. */
    float getFilterFreq (int channel) const noexcept { return filterFreq[index (channel)]; }
    float getQValue (int channel) const noexcept     { return qValue[index (channel)]; }
    float getQGain (int channel) const noexcept      { return qGain[index (channel)]; }
    /** The coefficients channel 0 or 1 runs with, normalised: b0, b1, b2, a1, a2
        (b2 and a2 are 0 for the first-order types). */
    std::array<double, 5> getCoefficients (int channel) const noexcept;

    /** The lowest Q and the gain range that the coefficient formulas are given:
        outside them the formulas produce NaN or a pole on the unit circle. */
    static constexpr float minimumQ = 0.01f;
    static constexpr float maximumQ = 1000.0f;
    static constexpr float minimumGain = 1.0e-5f;   // -100 dB
    static constexpr float maximumGain = 1.0e5f;    // +100 dB
    /** Frequencies are limited to this fraction of the sample rate. */
    static constexpr double maximumFrequencyRatio = 0.476;

private:
    enum Parameter { frequencyParam, qParam, gainParam, frequencyRandParam, qRandParam, gainRandParam, numParams };

    static size_t index (int channel) noexcept { return channel == 1 ? 1 : 0; }

    void storePair (Parameter which, float left, float right);
    void takeOverPair (Parameter which) noexcept;
    void setRampSteps() noexcept;
    void advanceRamps() noexcept;
    void recomputeCoefficients() noexcept;
    void updateEffectiveValues (size_t ch) noexcept;
    void designBiquad (size_t ch) noexcept;
    void designMatchedZ (size_t ch) noexcept;
    bool effectiveValuesDifferFromTargets() const noexcept;
    bool deviationsRamping() const noexcept;
    void filterChannel (double* samples, size_t numSamples, size_t ch) noexcept;
    void filterBothChannels (double* left, double* right, size_t numSamples) noexcept;
    bool addTo (StereoSectionSeries& series) noexcept;
    void snapBothChannels() noexcept;

    juce::dsp::ProcessSpec spec { 44100.0, 512, 1 };
    std::array<float, 2> filterFreq { 100.0f, 100.0f };
    std::array<float, 2> qValue { 0.707f, 0.707f };
    std::array<float, 2> qGain { 1.0f, 1.0f };

    FilterType filterType;
    std::array<smacore::Filter, 2> iirFilters;
    std::array<MatchedZ<double>, 2> matchedZ;

    // Ramps in the order frequency, Q, gain, each left then right.
    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, 6> parameterRamps;
    std::array<juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>, 6> deviationRamps;

    const double rampStepFactor = (double) 1.0e-4f;
    const double rampLengthSeconds = (double) 0.001f;
    int oversamplingExponent = 0;
    const double randStepFactor = 1.0e-4;
    const double randRampLengthSeconds = 0.2;

    // Hand-over from the setters' threads: each pair packed into one word so
    // that left and right always arrive together.
    std::array<std::atomic<uint64_t>, numParams> requestedPairs {};
    std::atomic<uint32_t> pendingParameters { 0 };
    std::atomic<bool> recomputeRequested { false };
};

template <typename Tail>
void MSIIR::processSeriesThen (MSIIR* const* filters, size_t count, const juce::dsp::AudioBlock<double>& block,
                               Tail& tail) noexcept
{
    static_assert (maxSeriesLength <= StereoSectionSeries::capacity, "every filter of a series fits in one loop");

    count = std::min (count, maxSeriesLength);
    const auto numSamples = block.getNumSamples();

    if (block.getNumChannels() < 2 || numSamples == 0)
    {
        jassert ((numSamples == 0 || std::is_same_v<Tail, StereoSectionSeries::NoTail>));

        for (size_t k = 0; k < count; ++k)
            filters[k]->process (block);

        return;
    }

    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);
    StereoSectionSeries series;
    MSIIR* inSeries[maxSeriesLength];
    size_t pending = 0;

    const auto snapPending = [&]
    {
        for (size_t k = 0; k < pending; ++k)
            inSeries[k]->snapBothChannels();

        pending = 0;
    };

    for (size_t k = 0; k < count; ++k)
    {
        auto& filter = *filters[k];
        filter.applyPendingChanges();
        filter.advanceRamps();

        if (filter.bypass.load())
            continue;

        if (filter.addTo (series))
        {
            inSeries[pending++] = &filter;
            continue;
        }

        // A first-order section runs on its own, in its place.
        series.run (left, right, numSamples);
        snapPending();
        filter.filterBothChannels (left, right, numSamples);
    }

    series.run (left, right, numSamples, tail);
    snapPending();

    // As process(): the next block gets the coefficients of the ramps' new positions.
    for (size_t k = 0; k < count; ++k)
        if (filters[k]->effectiveValuesDifferFromTargets() || filters[k]->deviationsRamping())
            filters[k]->recomputeCoefficients();
}
