#include "processor/PluginProcessor.h"

// The panel mutes an equaliser band while the user holds the listen keys over
// one of its knobs. The flags say which knobs the panel shows disabled; the
// band itself is silenced and restored here, through the band's own atomic
// settings, as the parameter dispatch does.

namespace
{
    struct KnobFlag
    {
        const juce::String& id;
        std::size_t flag;   // index into eqParamEnabled: four frequencies, then four gains
        std::size_t band;   // 0 low .. 3 high
    };

    const std::array<KnobFlag, 8>& knobFlags()
    {
        static const std::array<KnobFlag, 8> flags { {
            { PluginProcessor::pEqLFreqSlider, 0, 0 },  { PluginProcessor::pEqLGainSlider, 4, 0 },
            { PluginProcessor::pEqLMFreqSlider, 1, 1 }, { PluginProcessor::pEqLMGainSlider, 5, 1 },
            { PluginProcessor::pEqMHFreqSlider, 2, 2 }, { PluginProcessor::pEqMHGainSlider, 6, 2 },
            { PluginProcessor::pEqHFreqSlider, 3, 3 },  { PluginProcessor::pEqHGainSlider, 7, 3 },
        } };
        return flags;
    }

    const KnobFlag* findKnobFlag (const juce::String& id)
    {
        for (const auto& knob : knobFlags())
            if (knob.id.equalsIgnoreCase (id))
                return &knob;

        return nullptr;
    }
}

bool PluginProcessor::getParam (juce::String id)
{
    if (const auto* knob = findKnobFlag (id))
        return eqParamEnabled[knob->flag].load() != 0;

    return true;
}

void PluginProcessor::setParam (juce::String id, int value)
{
    const auto* knob = findKnobFlag (id);

    if (knob == nullptr)
        return;

    eqParamEnabled[knob->flag] = value;

    API5500<double>* const bands[] = { &lBand, &lmBand, &mhBand, &hBand };
    const juce::String* const gainIds[] = { &pEqLGainSlider, &pEqLMGainSlider, &pEqMHGainSlider, &pEqHGainSlider };
    const auto band = knob->band;

    if (value != 0)
    {
        // The band's mirrors still hold its parameters: recompute it from them.
        // Going through the band update rather than parameterChanged keeps a
        // mute that only listened from marking the preset as modified.
        updateEqualiserBands (*gainIds[band]);
        return;
    }

    bands[band]->setGain (0.0);
    bands[band]->setdBandMixGain (0.0);
}
