#include "BenchSupport.h"
#include "dsp/KernelTarget.h"
#include "processor/PluginProcessor.h"
#include "voicing/VoicingSets.h"

#include <functional>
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

    // Every section of the strip on: the equaliser on and oversampled with
    // all four gains away from zero, the compressor pulling down, punch, both
    // filters in and the widener on, in one voicing set.
    Settings everySection (Voicing::VoicingSet set)
    {
        Settings settings { { P::pEqActvBtn, 1 }, { P::pOsButton, 1 }, { P::pEqLGainSlider, 3 },
                            { P::pEqLMGainSlider, -2 }, { P::pEqMHGainSlider, 2 }, { P::pEqHGainSlider, -3 },
                            { P::pCompButton, 1 }, { P::pThresholdSlider, -20 }, { P::pPunchSldr, 2 },
                            { P::pHpfSlider, 2 }, { P::pLpfSlider, 2 }, { P::pWidenerBtn, 1 } };

        // The four voicing switches, the first combination that selects the set.
        for (int bits = 0; bits < 16; ++bits)
        {
            const float analog = (float) (bits & 1), summing = (float) ((bits >> 1) & 1);
            const float lineAmp = (float) ((bits >> 2) & 1), lineAmpMode = (float) ((bits >> 3) & 1);

            if (Voicing::chooseVoicingSet (analog, summing, lineAmp, lineAmpMode) == set)
            {
                settings.insert (settings.end(), { { P::pOmbraCreskSlider, analog }, { P::px2x8Slider, summing },
                                                   { P::pLineAmpSlider, lineAmp }, { P::pLineAmpModeSlider, lineAmpMode } });
                break;
            }
        }

        return settings;
    }

    template <typename Sample>
    void processorBlock (benchmark::State& state, const std::function<Settings()>& makeSettings, double rate)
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
        state.SetLabel ("kernels " + KernelTarget::nameOf (KernelTarget::current()));
    }
}

namespace
{
    // The strip as it opens and with every stage on, at the common rate and at
    // twice it, each in double and in float.
    template <typename Sample>
    void registerStrip (const juce::String& settingsName, std::function<Settings()> makeSettings, double rate)
    {
        const auto name = "Processor/" + settingsName + (sizeof (Sample) == 8 ? "/double/" : "/float/")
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

            // Each voicing set with every section on, in single precision as
            // hosts mostly call the strip.
            for (int index = 0; index < Voicing::numVoicingSets; ++index)
            {
                const auto set = static_cast<Voicing::VoicingSet> (index);
                registerStrip<float> (juce::String ("everySection/") + Voicing::getVoicingSetData (set).name,
                                      [set] { return everySection (set); }, rate);
            }
        }

        return true;
    }();
}
