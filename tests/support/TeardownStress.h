#pragma once

#include "processor/PluginProcessor.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// Instances created, prepared, driven and destroyed on a host thread of their
// own, the way a plug-in wrapper may do it, while the calling thread (the
// message thread) dispatches their timer callbacks. Up to the moment each one
// is destroyed, automation on an audio thread and on the host thread keeps the
// hand-over busy: the equaliser and oversampling switches ask the message
// thread to prepare the equaliser, the voicing switches to select a voicing.
namespace TeardownStress
{
    inline void toggle (PluginProcessor& processor, const juce::String& id)
    {
        if (auto* parameter = processor.apvts.getParameter (id))
            parameter->setValueNotifyingHost (parameter->getValue() < 0.5f ? 1.0f : 0.0f);
    }

    inline void leaveRequestsPending (PluginProcessor& processor)
    {
        for (const auto* id : { &PluginProcessor::pEqActvBtn, &PluginProcessor::pOsButton,
                                &PluginProcessor::pOmbraCreskSlider, &PluginProcessor::pLineAmpSlider })
            toggle (processor, *id);
    }

    inline void automateAndProcess (PluginProcessor& processor, const std::atomic<bool>& stop, int seed)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;
        const auto ids = processor.parameterIds;

        for (int n = 0; ! stop; ++n)
        {
            if (auto* parameter = processor.apvts.getParameter (ids[n % ids.size()]))
                parameter->setValueNotifyingHost (random.nextFloat());

            if (n % 8 == 0)
                leaveRequestsPending (processor);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    block.setSample (ch, i, random.nextFloat() - 0.5f);

            const juce::ScopedLock lock (processor.getCallbackLock());

            if (! processor.isSuspended())
                processor.processBlock (block, midi);
        }
    }

    // Returns how many instances were destroyed.
    inline int run (int instances, const std::function<bool()>& dispatchOneMessage)
    {
        std::atomic<bool> finished { false };
        std::atomic<int> destroyed { 0 };

        std::thread host ([&]
        {
            juce::Random random (instances);
            const double rates[] = { 44100.0, 96000.0, 48000.0 };

            for (int i = 0; i < instances; ++i)
            {
                auto processor = std::make_unique<PluginProcessor>();
                processor->prepareToPlay (rates[i % 3], 256);

                std::atomic<bool> stop { false };
                std::thread audio ([&] { automateAndProcess (*processor, stop, i); });
                juce::Thread::sleep (10 + random.nextInt (50));
                stop = true;
                audio.join();

                leaveRequestsPending (*processor);
                juce::Thread::sleep (random.nextInt (25));   // lands anywhere in a hand-over period
                processor.reset();
                ++destroyed;
            }

            finished = true;
        });

        while (! finished)
            if (! dispatchOneMessage())
                juce::Thread::sleep (1);

        host.join();
        return destroyed;
    }
}
