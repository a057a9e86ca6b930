#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "realtime/LockCounter.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// The audio thread never takes a lock: not in processBlock and not in the
// parameter listener, which a host calls there under automation. Every
// parameter changes at every block; the message thread meanwhile carries out
// what the automation asks of it and runs the processor's timers, as it would.
namespace
{
    // The value a parameter takes at a block: alternately from the lower and
    // the upper half of its range, so that every switch flips at every block.
    float normalisedValueAt (int block, juce::Random& random)
    {
        return (block % 2 == 0 ? 0.0f : 0.5f) + 0.5f * random.nextFloat();
    }

    struct AudioThreadLocks
    {
        int inListener = 0, inProcessBlock = 0, blocks = 0;
    };

    template <typename Sample>
    void fill (juce::AudioBuffer<Sample>& block, juce::Random& random)
    {
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (ch, i, (Sample) (random.nextFloat() - 0.5f));
    }

    AudioThreadLocks automateEveryParameter (PluginProcessor& processor, int blocks)
    {
        AudioThreadLocks result;
        std::atomic<bool> finished { false };

        std::thread audio ([&]
        {
            juce::Random random (3);
            juce::AudioBuffer<float> floatBlock (2, 512);
            juce::AudioBuffer<double> doubleBlock (2, 512);
            juce::MidiBuffer midi;

            for (int n = 0; n < blocks; ++n)
            {
                // As a wrapper does: automation, then the block inside the
                // callback lock, skipped while a preparation suspends it. The
                // wrapper's own locking is not counted, only the processor's.
                for (const auto& id : processor.parameterIds)
                {
                    auto* parameter = processor.apvts.getParameter (id);
                    parameter->setValue (normalisedValueAt (n, random));
                    const auto value = parameter->convertFrom0to1 (parameter->getValue());

                    LockCounter::reset();
                    {
                        const LockCounter::Counting counting;
                        processor.parameterChanged (id, value);
                    }
                    result.inListener += LockCounter::count();
                }

                fill (floatBlock, random);
                fill (doubleBlock, random);
                const juce::ScopedLock lock (processor.getCallbackLock());

                if (processor.isSuspended())
                    continue;

                LockCounter::reset();
                {
                    const LockCounter::Counting counting;
                    n % 2 == 0 ? processor.processBlock (floatBlock, midi) : processor.processBlock (doubleBlock, midi);
                }
                result.inProcessBlock += LockCounter::count();
                ++result.blocks;
            }

            finished = true;
        });

        while (! finished)
        {
            processor.carryOutRequests();

            for (const auto timer : { 7, 8, 9, 12, 13 })
                processor.timerCallback (timer);

            juce::Thread::sleep (2);
        }

        audio.join();
        return result;
    }

    TEST (AudioThread, TakesNoLockUnderAutomationOfEveryParameter)
    {
        PluginProcessor processor;
        processor.prepareToPlay (48000.0, 512);
        processor.editorActive = true;   // the dimming fade is read in the block
        ASSERT_EQ (processor.parameterIds.size(), 38);

        const auto locks = automateEveryParameter (processor, 1000);

        EXPECT_GT (locks.blocks, 500) << "too few blocks ran to tell";
        EXPECT_EQ (locks.inListener, 0);
        EXPECT_EQ (locks.inProcessBlock, 0);
    }

    // A host may reset the strip on its audio thread: with every section on
    // and after audio has run, the reset takes no lock.
    TEST (AudioThread, ResetTakesNoLock)
    {
        PluginProcessor processor;
        processor.prepareToPlay (48000.0, 512);

        for (const auto& id : processor.parameterIds)
            if (id != PluginProcessor::pBypassBtn)
                processor.apvts.getParameter (id)->setValueNotifyingHost (1.0f);

        processor.carryOutRequests();
        juce::Random random (5);
        juce::AudioBuffer<double> block (2, 512);
        juce::MidiBuffer midi;

        for (int n = 0; n < 20; ++n)
        {
            fill (block, random);
            processor.processBlock (block, midi);
        }

        int locks = -1;

        std::thread ([&]
        {
            LockCounter::reset();
            {
                const LockCounter::Counting counting;
                processor.reset();
            }
            locks = LockCounter::count();
        }).join();

        EXPECT_EQ (locks, 0);
    }

    // The counter sees the locks this test is about: the framework's critical
    // section, a standard mutex, and the framework's question about the
    // message thread that the audio thread used to ask.
    TEST (AudioThread, LockCounterSeesTheLocksItLooksFor)
    {
        juce::CriticalSection section;
        std::mutex mutex;

        const auto countedBy = [] (auto&& take)
        {
            int counted = 0;

            std::thread ([&]
            {
                LockCounter::reset();
                {
                    const LockCounter::Counting counting;
                    take();
                }
                counted = LockCounter::count();
            }).join();

            return counted;
        };

        EXPECT_GE (countedBy ([&] { const juce::ScopedLock lock (section); }), 1);
        EXPECT_GE (countedBy ([&] { const juce::ScopedTryLock lock (section); }), 1);
        EXPECT_GE (countedBy ([&] { const std::lock_guard<std::mutex> lock (mutex); }), 1);
        EXPECT_GE (countedBy ([] { juce::ignoreUnused (juce::MessageManager::existsAndIsCurrentThread()); }), 1);
        EXPECT_EQ (countedBy ([] {}), 0);
    }
}
