#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// One control as a host sets it: found by the name the plug-in shows, given in
// the plug-in's own units with the range that maps it to what the host sends.
struct HostSetting
{
    juce::String name;
    float value;
    float start, end;
    float skew = 1.0f;

    // A VST3 host sends the plug-in's own normalised value, skew included; an
    // LV2 port carries the plain value, and the framework's LV2 host maps it
    // linearly over the range the plug-in publishes.
    float normalised (bool linear) const;
};

using HostSettings = std::vector<HostSetting>;

// Sets each control through the instance's parameter objects, the way a
// host's automation does. Returns the names it did not find.
juce::StringArray applyHostSettings (juce::AudioPluginInstance& instance, const HostSettings& settings);
