#include "BenchSupport.h"
#include "processor/PluginProcessor.h"

#include <utility>
#include <vector>

namespace
{
    using Settings = std::vector<std::pair<juce::String, float>>;
    using P = PluginProcessor;

    // The strip as it opens.
    Settings defaults() { return {}; }

    // Every stage of the strip doing work: the equaliser on, oversampled and
    // boosting, the compressor pulling down, punch at its top, the filters in,
    // the widener on and a voicing set selected. Made when a benchmark runs,
    // after every static parameter id exists.
    Settings everyStage()
    {
        return { { P::pEqActvBtn, 1 }, { P::pOsButton, 1 }, { P::pEqLGainSlider, 3 }, { P::pEqHGainSlider, -2 },
                 { P::pCompButton, 1 }, { P::pThresholdSlider, -20 }, { P::pPunchSldr, 2 }, { P::pHpfSlider, 2 },
                 { P::pLpfSlider, 2 }, { P::pWidenerBtn, 1 }, { P::pOmbraCreskSlider, 1 }, { P::px2x8Slider, 1 },
                 { P::pLineAmpSlider, 1 } };
    }

    template <typename Sample>
    void processorBlock (benchmark::State& state, Settings (*makeSettings)(), double rate)
    {
        juce::ScopedJuceInitialiser_GUI framework;
        PluginProcessor processor;

        for (const auto& [id, value] : makeSettings())
        {
            auto* parameter = processor.apvts.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        processor.prepareToPlay (rate, bench::blockSize);

        bench::BlockRig<Sample> rig (1234, 0.25);
        juce::MidiBuffer midi;

        bench::timeBlocks (state, rig, [&] { processor.processBlock (rig.work, midi); }, rate);

        // Whole host callbacks per second, next to the real-time factor.
        state.counters["blocks"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
    }
}

namespace
{
    // The strip as it opens and with every stage on, at the common rate and at
    // twice it, each in double and in float.
    template <typename Sample>
    void registerStrip (const char* settingsName, Settings (*makeSettings)(), double rate)
    {
        const auto name = juce::String ("Processor/") + settingsName + (sizeof (Sample) == 8 ? "/double/" : "/float/")
                          + juce::String ((int) rate / 1000) + "k/" + juce::String (bench::blockSize);

        benchmark::RegisterBenchmark (name.toRawUTF8(), [makeSettings, rate] (benchmark::State& state)
        {
            processorBlock<Sample> (state, makeSettings, rate);
        });
    }

    const bool registered = []
    {
        for (const auto rate : { 48000.0, 96000.0 })
        {
            for (const auto& [settingsName, settings] : { std::pair { "processBlock", &defaults },
                                                          std::pair { "everyStage", &everyStage } })
            {
                registerStrip<double> (settingsName, settings, rate);
                registerStrip<float> (settingsName, settings, rate);
            }
        }

        return true;
    }();
}
