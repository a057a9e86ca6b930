#include "dsp/API5500.h"
#include "dsp/MSIIR.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

namespace
{
constexpr double filterSampleRate = 48000.0;
constexpr int filterBlockSize = 512;
constexpr int filterChannels = 2;

// A stereo block of noise kept as the source, and the block each iteration
// filters in place: every iteration starts from the same signal, so a boost
// never compounds from one iteration to the next.
struct FilterRig
{
    FilterRig()
    {
        juce::Random random (2468);

        for (int c = 0; c < filterChannels; ++c)
            for (int i = 0; i < filterBlockSize; ++i)
                source.setSample (c, i, 0.8 * (random.nextDouble() * 2.0 - 1.0));
    }

    void refill() noexcept
    {
        for (int c = 0; c < filterChannels; ++c)
            work.copyFrom (c, 0, source, c, 0, filterBlockSize);
    }

    juce::dsp::ProcessSpec spec { filterSampleRate, (juce::uint32) filterBlockSize, (juce::uint32) filterChannels };
    juce::AudioBuffer<double> source { filterChannels, filterBlockSize };
    juce::AudioBuffer<double> work { filterChannels, filterBlockSize };
};

// Times `process` on a fresh copy of the source block per iteration.
template <typename Process>
void timeBlocks (benchmark::State& state, FilterRig& rig, Process&& process)
{
    for (auto _ : state)
    {
        rig.refill();
        process();
        benchmark::DoNotOptimize (rig.work.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    state.counters["realtime_x"] = benchmark::Counter ((double) state.iterations() * filterBlockSize / filterSampleRate,
                                                       benchmark::Counter::kIsRate);
}

// A biquad prepared for the rig and settled on its settings.
void prepareSettled (MSIIR& filter, FilterRig& rig, float frequency, float Q, float gain)
{
    filter.prepare (rig.spec, 0);
    filter.setFilterFreq (frequency, -1.0f);
    filter.setQValue (Q, -1.0f);
    filter.setQGain (gain, -1.0f);

    for (int i = 0; i < 3000; ++i)
    {
        rig.refill();
        filter.process (rig.work);
    }
}
} // namespace

// One settled peak biquad on both channels: the common case.
static void BM_MSIIRPeakStereoBlock (benchmark::State& state)
{
    FilterRig rig;
    MSIIR filter (MSIIR::peak);
    prepareSettled (filter, rig, 1000.0f, 1.0f, 2.0f);
    timeBlocks (state, rig, [&] { filter.process (rig.work); });
}
BENCHMARK (BM_MSIIRPeakStereoBlock)->Unit (benchmark::kMicrosecond);

// The same biquad while a drift moves: coefficients are recomputed every block.
static void BM_MSIIRPeakDriftingStereoBlock (benchmark::State& state)
{
    FilterRig rig;
    MSIIR filter (MSIIR::peak);
    prepareSettled (filter, rig, 1000.0f, 1.0f, 2.0f);
    auto drift = 0.01f;

    timeBlocks (state, rig, [&]
    {
        drift = -drift;
        filter.setFilterFreqRand (drift, -1.0f);
        filter.process (rig.work);
    });
}
BENCHMARK (BM_MSIIRPeakDriftingStereoBlock)->Unit (benchmark::kMicrosecond);

// The matched-Z bell of the upper punch bands.
static void BM_MSIIRMatchedZStereoBlock (benchmark::State& state)
{
    FilterRig rig;
    MSIIR filter (MSIIR::matchedZBell);
    prepareSettled (filter, rig, 2169.5f, 1.0f, 1.5f);
    timeBlocks (state, rig, [&] { filter.process (rig.work); });
}
BENCHMARK (BM_MSIIRMatchedZStereoBlock)->Unit (benchmark::kMicrosecond);

// Baseline: the framework's own biquad with the same peak coefficients.
static void BM_FrameworkIIRPeakStereoBlock (benchmark::State& state)
{
    FilterRig rig;
    using Duplicator = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<double>, juce::dsp::IIR::Coefficients<double>>;
    Duplicator filter (juce::dsp::IIR::Coefficients<double>::makePeakFilter (filterSampleRate, 1000.0, 1.0, 2.0));
    filter.prepare (rig.spec);

    timeBlocks (state, rig, [&]
    {
        juce::dsp::AudioBlock<double> block (rig.work);
        filter.process (juce::dsp::ProcessContextReplacing<double> (block));
    });
}
BENCHMARK (BM_FrameworkIIRPeakStereoBlock)->Unit (benchmark::kMicrosecond);

// One equaliser band as the processor runs it at the base rate: channel by
// channel, then the state flush, with the smoothed jitter gain ramping.
static void BM_API5500BellStereoBlock (benchmark::State& state)
{
    FilterRig rig;
    API5500<double> band ("Bench");
    band.prepare (rig.spec);
    band.setType (API5500<double>::bellMode);
    band.setFreq (1000.0);
    band.setQ (0.71);
    band.setGain (1.8);
    band.setRandDepth (2.0);
    band.setSmoothRandom (true);
    band.setRandomSeed (1);

    timeBlocks (state, rig, [&]
    {
        band.timerCallback (API5500<double>::timerId);
        band.processChannelByChannel (juce::dsp::AudioBlock<double> (rig.work));
        band.snapToZero();
    });
}
BENCHMARK (BM_API5500BellStereoBlock)->Unit (benchmark::kMicrosecond);

// Baseline: the framework's state-variable filter on the same block.
static void BM_FrameworkStateVariableStereoBlock (benchmark::State& state)
{
    FilterRig rig;
    juce::dsp::StateVariableTPTFilter<double> filter;
    filter.setType (juce::dsp::StateVariableTPTFilterType::bandpass);
    filter.setCutoffFrequency (1000.0);
    filter.setResonance (0.71);
    filter.prepare (rig.spec);

    timeBlocks (state, rig, [&]
    {
        juce::dsp::AudioBlock<double> block (rig.work);
        filter.process (juce::dsp::ProcessContextReplacing<double> (block));
    });
}
BENCHMARK (BM_FrameworkStateVariableStereoBlock)->Unit (benchmark::kMicrosecond);
