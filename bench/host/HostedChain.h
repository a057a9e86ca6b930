#pragma once

#include "HostSetting.h"
#include "HostedPlugin.h"

#include <memory>
#include <vector>

// Plug-in instances in series, as a host runs an insert chain on one track:
// each is created through the framework's hosting classes, set, prepared and
// then handed the same buffer in turn.
class HostedChain
{
public:
    struct Link
    {
        const HostedPlugin* plugin;
        HostSettings settings;
    };

    HostedChain (const std::vector<Link>& links, double sampleRate, int blockSize);
    ~HostedChain();

    HostedChain (const HostedChain&) = delete;
    HostedChain& operator= (const HostedChain&) = delete;

    // Empty when every instance was created, takes stereo in and out and has
    // every control it was given.
    const juce::String& getError() const noexcept { return error; }

    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

private:
    void add (const Link& link, double sampleRate, int blockSize);

    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    juce::String error;
};
