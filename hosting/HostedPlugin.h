#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A built plug-in bundle as a host finds it, through the framework's own
// hosting classes: a VST3 bundle by its file, an LV2 plug-in by its URI in the
// folder that holds its bundle.
class HostedPlugin
{
public:
    HostedPlugin (bool isVst3, const juce::String& bundle, const juce::String& lv2Uri = {});

    // Nothing when the bundle holds no plug-in, or more than one.
    const juce::PluginDescription* getDescription() const;

    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize, juce::String& error) const;

private:
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::OwnedArray<juce::PluginDescription> types;
};
