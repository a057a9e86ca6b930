#include "BenchSupport.h"
#include "processor/PluginProcessor.h"

namespace
{
    template <typename Sample>
    void processorBlock (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI framework;
        PluginProcessor processor;
        processor.prepareToPlay (bench::sampleRate, bench::blockSize);

        bench::BlockRig<Sample> rig (1234, 0.25);
        juce::MidiBuffer midi;

        bench::timeBlocks (state, rig, [&] { processor.processBlock (rig.work, midi); });

        // Whole host callbacks per second, next to the real-time factor.
        state.counters["blocks"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
    }
}

BENCHMARK_TEMPLATE (processorBlock, double)->Name ("Processor/processBlock/double/48k/512");
BENCHMARK_TEMPLATE (processorBlock, float)->Name ("Processor/processBlock/float/48k/512");
