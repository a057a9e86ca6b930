#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/TeardownStress.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace juce
{
// The framework's own dispatch step (declared in its message loop source).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// Built with ThreadSanitizer: a data race anywhere below makes the run fail
// (the sanitizer's exit code), whatever the assertions say.
namespace
{
    using Meter = PluginProcessor::Meter;

    void setRandomly (PluginProcessor& processor, const juce::String& id, juce::Random& random)
    {
        if (auto* parameter = processor.apvts.getParameter (id))
            parameter->setValueNotifyingHost (random.nextFloat());
    }

    // A block the way a plug-in wrapper runs it: inside the callback lock, and
    // silence while the processor is suspended.
    void runBlockLikeAWrapper (PluginProcessor& processor, juce::AudioBuffer<float>& block, juce::MidiBuffer& midi)
    {
        const juce::ScopedLock lock (processor.getCallbackLock());

        if (processor.isSuspended())
            block.clear();
        else
            processor.processBlock (block, midi);
    }

    bool allFinite (const juce::AudioBuffer<float>& block)
    {
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            for (int i = 0; i < block.getNumSamples(); ++i)
                if (! std::isfinite (block.getSample (ch, i)))
                    return false;

        return true;
    }

    TEST (Concurrency, AutomationStateCallsAndPreparationOnSeparateThreads)
    {
        PluginProcessor processor;
        processor.prepareToPlay (44100.0, 256);
        const auto ids = processor.parameterIds;
        std::atomic<bool> stop { false };
        std::atomic<bool> outputFinite { true };

        // The host's audio thread: automation first (as a wrapper applies it,
        // before its callback lock), then the block.
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> block (2, 256);
            juce::MidiBuffer midi;
            juce::Random random (1);

            for (int n = 0; ! stop; ++n)
            {
                setRandomly (processor, ids[n % ids.size()], random);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < block.getNumSamples(); ++i)
                        block.setSample (ch, i, random.nextFloat() - 0.5f);

                runBlockLikeAWrapper (processor, block, midi);

                if (! allFinite (block))
                    outputFinite = false;
            }
        });

        std::thread automation ([&]
        {
            juce::Random random (2);

            for (int n = 0; ! stop; ++n)
                setRandomly (processor, ids[n % ids.size()], random);
        });

        std::thread stateCalls ([&]
        {
            juce::MemoryBlock saved;

            while (! stop)
            {
                processor.getStateInformation (saved);
                processor.setStateInformation (saved.getData(), (int) saved.getSize());
            }
        });

        // This thread is the message thread: re-preparation as a preset load
        // does it, the timers' ticks and what the editor reads.
        const double rates[] = { 44100.0, 96000.0, 48000.0 };

        for (int round = 0; round < 30; ++round)
        {
            processor.prepareToPlay (rates[round % 3], 128 + 64 * (round % 4));

            for (int tick = 0; tick < 5; ++tick)
            {
                processor.carryOutRequests();
                processor.timerCallback (7);
                processor.timerCallback (8);
                processor.timerCallback (9);

                for (int m = 0; m < 12; ++m)
                    EXPECT_TRUE (std::isfinite (processor.getMeterLevel ((Meter) m)));

                juce::Thread::sleep (1);
            }
        }

        stop = true;
        audio.join();
        automation.join();
        stateCalls.join();

        EXPECT_TRUE (outputFinite.load());

        // With the threads gone, the reported latency settles on what the
        // switches imply.
        processor.carryOutRequests();
        const auto eqOversampled = processor.eqActvBtnValue.get() != 0.0f
                                && (processor.osButtonValue.get() != 0.0f || processor.processSpec.sampleRate() < 88200.0);
        EXPECT_EQ (processor.getLatencySamples(),
                   eqOversampled ? (int) processor.eqOversamplers[1]->getLatencyInSamples() : 0);
    }

    // Instances destroyed on a host thread while this thread, the message
    // thread, runs their timers and the hand-over is busy.
    TEST (Concurrency, InstancesDestroyedOffTheMessageThreadWhileItRunsTheirTimers)
    {
        const auto instances = 40;
        EXPECT_EQ (TeardownStress::run (instances, [] { return juce::dispatchNextMessageOnSystemQueue (true); }),
                   instances);
    }

    // Holds asked from several threads at once while this thread, the message
    // thread, now and then stops answering: some are given up on, later ones
    // are turned away while those are still queued, the rest park it.
    TEST (Concurrency, HoldsAskedWhileTheMessageThreadNowAndThenDoesNotAnswer)
    {
        const auto askers = 4;
        std::atomic<int> dispatched { 0 }, finished { 0 };
        std::vector<std::thread> threads;

        for (int t = 0; t < askers; ++t)
            threads.emplace_back ([&]
            {
                for (int i = 0; i < 200; ++i)
                {
                    MessageThreadHold hold;

                    if (hold.hold (5))
                    {
                        const auto before = dispatched.load();
                        juce::Thread::sleep (1);
                        EXPECT_EQ (dispatched.load(), before) << "a message ran while the message thread was held";
                    }
                }

                ++finished;
            });

        for (int n = 0; finished < askers; ++n)
        {
            if (n % 16 == 15)
                juce::Thread::sleep (20);
            else if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);

            ++dispatched;
        }

        for (auto& thread : threads)
            thread.join();

        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }
}
