#include <benchmark/benchmark.h>

#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
    constexpr double benchSampleRate = 48000.0;
    constexpr int benchBlockSize = 512;

    // The real-time factor is how many seconds of audio one second of
    // processing handles: above 1 the block keeps up with the host.
    void reportRealTime (benchmark::State& state, int blockSize, double sampleRate)
    {
        state.counters["blocks"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
        state.counters["realtime_x"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                           benchmark::Counter::kIsRate);
    }

    template <typename Sample>
    void fillNoise (juce::AudioBuffer<Sample>& buffer)
    {
        juce::Random random (1234);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, (Sample) (random.nextDouble() * 0.5 - 0.25));
    }

    template <typename Sample>
    void processorBlock (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI framework;
        PluginProcessor processor;
        processor.prepareToPlay (benchSampleRate, benchBlockSize);

        juce::AudioBuffer<Sample> source (2, benchBlockSize), buffer (2, benchBlockSize);
        fillNoise (source);
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            buffer.makeCopyOf (source, true);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        reportRealTime (state, benchBlockSize, benchSampleRate);
    }
}

BENCHMARK_TEMPLATE (processorBlock, double)->Name ("Processor/processBlock/double/48k/512");
BENCHMARK_TEMPLATE (processorBlock, float)->Name ("Processor/processBlock/float/48k/512");
