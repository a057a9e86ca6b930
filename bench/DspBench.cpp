#include "dsp/OverSampling.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double benchSampleRate = 48000.0;
constexpr int benchBlockSize = 512;
constexpr int benchChannels = 2;

// A prepared stereo oversampler with its buffers, all made outside the timed loop.
struct OversamplerRig
{
    OversamplerRig()
    {
        oversampler.prepare ({ benchSampleRate, (juce::uint32) benchBlockSize, (juce::uint32) benchChannels });
        highRate.setSize (benchChannels, oversampler.getHighRateBlockSize());
        fillWithNoise (highRate);
        fillWithNoise (block);
    }

    static void fillWithNoise (juce::AudioBuffer<double>& buffer)
    {
        juce::Random random (1234);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, random.nextDouble() * 2.0 - 1.0);
    }

    OverSampling oversampler;
    juce::AudioBuffer<double> highRate;
    juce::AudioBuffer<double> block { benchChannels, benchBlockSize };
};

// Audio time processed per second of wall time: above 1 is faster than real time.
void reportRealTime (benchmark::State& state)
{
    state.counters["realtime_x"] = benchmark::Counter ((double) state.iterations() * benchBlockSize / benchSampleRate,
                                                       benchmark::Counter::kIsRate);
}
} // namespace

// The FIR decimator alone on a stereo high-rate block: where the oversampler spends its time.
static void BM_DecimatorStereoBlock (benchmark::State& state)
{
    OversamplerRig rig;

    for (auto _ : state)
    {
        rig.oversampler.decimator (rig.block, rig.highRate);
        benchmark::DoNotOptimize (rig.block.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    reportRealTime (state);
}
BENCHMARK (BM_DecimatorStereoBlock)->Unit (benchmark::kMicrosecond);

// The whole up/down round trip, for comparison with the decimator alone.
static void BM_OverSamplingRoundTripStereoBlock (benchmark::State& state)
{
    OversamplerRig rig;

    for (auto _ : state)
    {
        rig.oversampler.process (rig.block, rig.highRate);
        rig.oversampler.decimator (rig.block, rig.highRate);
        benchmark::DoNotOptimize (rig.block.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    reportRealTime (state);
}
BENCHMARK (BM_OverSamplingRoundTripStereoBlock)->Unit (benchmark::kMicrosecond);
