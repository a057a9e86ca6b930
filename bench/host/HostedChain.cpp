#include "HostedChain.h"

HostedChain::HostedChain (const std::vector<Link>& links, double sampleRate, int blockSize)
{
    for (const auto& link : links)
        if (error.isEmpty())
            add (link, sampleRate, blockSize);
}

HostedChain::~HostedChain()
{
    for (auto& instance : instances)
        instance->releaseResources();
}

void HostedChain::add (const Link& link, double sampleRate, int blockSize)
{
    if (link.plugin == nullptr)
    {
        error = "plug-in not found";
        return;
    }

    auto instance = link.plugin->createInstance (sampleRate, blockSize, error);

    if (instance == nullptr)
        return;

    if (instance->getTotalNumInputChannels() != 2 || instance->getTotalNumOutputChannels() != 2)
    {
        error = instance->getName() + " is not stereo in and out";
        return;
    }

    // Settings follow preparation: the framework's LV2 host makes a new
    // instance from the saved state when it prepares one, and that state
    // holds the port values the plug-in has seen, not those still queued.
    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);

    if (const auto missing = applyHostSettings (*instance, link.settings); ! missing.isEmpty())
    {
        error = instance->getName() + " has no control named " + missing.joinIntoString (", ");
        return;
    }

    instances.push_back (std::move (instance));
}

void HostedChain::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    for (auto& instance : instances)
        instance->processBlock (buffer, midi);
}
