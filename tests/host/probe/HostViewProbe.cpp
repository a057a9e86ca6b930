/*
 * Implements the probe as a stereo processor with one 0-to-1 level parameter, saved as an XML
 * attribute and loaded back with host notification.
 */
#include "HostViewProbe.h"

HostViewProbe::HostViewProbe()
    : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                       .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    auto parameter = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID ("level", 1), "Level",
                                                                  juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f);
    // Kept before release hands ownership to the processor, so the pointer lives as long as the
    // processor does.
    level = parameter.get();
    addParameter (parameter.release());
}

const juce::String HostViewProbe::getName() const
{
    return "HostViewProbe";
}

void HostViewProbe::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement state ("Probe");
    state.setAttribute ("level", (double) level->get());
    copyXmlToBinary (state, destData);
}

void HostViewProbe::setStateInformation (const void* data, int sizeInBytes)
{
    // Unparseable data changes nothing; a missing attribute loads 0.5.
    if (auto state = getXmlFromBinary (data, sizeInBytes))
        level->setValueNotifyingHost (level->convertTo0to1 ((float) state->getDoubleAttribute ("level", 0.5)));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new HostViewProbe();
}
