/*
 * Sets host controls by name: each setting's value in plug-in units is mapped to the normalised
 * figure a host sends and passed to the first parameter whose shown name matches.
 */
#include "HostSetting.h"

float HostSetting::normalised (bool linear) const
{
    return juce::NormalisableRange<float> (start, end, 0.0f, linear ? 1.0f : skew).convertTo0to1 (value);
}

juce::StringArray applyHostSettings (juce::AudioPluginInstance& instance, const HostSettings& settings)
{
    // Only a VST3 instance gets the skewed mapping; any other format is mapped linearly.
    const auto linear = instance.getPluginDescription().pluginFormatName != "VST3";
    juce::StringArray missing;

    for (const auto& setting : settings)
    {
        auto* found = [&]() -> juce::AudioProcessorParameter*
        {
            for (auto* parameter : instance.getParameters())
                if (parameter->getName (64) == setting.name)
                    return parameter;

            return nullptr;
        }();

        if (found == nullptr)
            missing.add (setting.name);
        else
            found->setValueNotifyingHost (setting.normalised (linear));
    }

    return missing;
}
