#include "dsp/OverSampling.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double benchSampleRate = 48000.0;
constexpr int benchBlockSize = 512;
constexpr int benchChannels = 2;

void fillWithNoise (juce::AudioBuffer<double>& buffer)
{
    juce::Random random (1234);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextDouble() * 2.0 - 1.0);
}

// Per-block cost against the time one block lasts at this rate: above 1 means faster than real time.
void reportRealTime (benchmark::State& state)
{
    const auto blockSeconds = benchBlockSize / benchSampleRate;
    state.counters["realtime_x"] = benchmark::Counter (blockSeconds * (double) state.iterations(),
                                                            benchmark::Counter::kIsRate);
}
} // namespace

// The FIR decimator alone on a stereo high-rate block, which is where the oversampler spends its time.
static void BM_DecimatorStereoBlock (benchmark::State& state)
{
    OverSampling oversampler;
    oversampler.prepare ({ benchSampleRate, (juce::uint32) benchBlockSize, (juce::uint32) benchChannels });

    juce::AudioBuffer<double> highRate (benchChannels, oversampler.getHighRateBlockSize());
    juce::AudioBuffer<double> output (benchChannels, benchBlockSize);
    fillWithNoise (highRate);

    for (auto _ : state)
    {
        oversampler.decimator (output, highRate);
        benchmark::DoNotOptimize (output.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    reportRealTime (state);
}
BENCHMARK (BM_DecimatorStereoBlock)->Unit (benchmark::kMicrosecond);

// The whole up/down round trip, for comparison with the decimator alone.
static void BM_OverSamplingRoundTripStereoBlock (benchmark::State& state)
{
    OverSampling oversampler;
    oversampler.prepare ({ benchSampleRate, (juce::uint32) benchBlockSize, (juce::uint32) benchChannels });

    juce::AudioBuffer<double> highRate (benchChannels, oversampler.getHighRateBlockSize());
    juce::AudioBuffer<double> block (benchChannels, benchBlockSize);
    fillWithNoise (block);

    for (auto _ : state)
    {
        oversampler.process (block, highRate);
        oversampler.decimator (block, highRate);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    reportRealTime (state);
}
BENCHMARK (BM_OverSamplingRoundTripStereoBlock)->Unit (benchmark::kMicrosecond);
