#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/GuiTestSupport.h"
#include "support/TeardownStress.h"

#include <future>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    TEST (Teardown, InstancesDestroyedOffTheMessageThreadWhileItRunsTheirTimers)
    {
        const auto instances = 100;
        EXPECT_EQ (TeardownStress::run (instances, [] { return juce::dispatchNextMessageOnSystemQueue (true); }),
                   instances);
    }

    // A host may destroy its plug-in on a thread of its own while its message
    // thread waits for that thread: the destructor must not wait for the
    // message thread for ever. A message it posted and then gave up on must
    // not hold the message thread later.
    TEST (Teardown, DestructionFinishesWhileTheMessageThreadWaitsForIt)
    {
        auto processor = std::make_unique<PluginProcessor>();
        processor->prepareToPlay (48000.0, 256);
        TeardownStress::leaveRequestsPending (*processor);

        auto destroyed = std::async (std::launch::async, [&] { processor.reset(); });
        const auto finished = destroyed.wait_for (std::chrono::seconds (20)) == std::future_status::ready;
        EXPECT_TRUE (finished) << "the destructor waited for a message thread that waits for it";

        while (destroyed.wait_for (std::chrono::milliseconds (1)) != std::future_status::ready)
            GuiTest::pumpMessages();

        GuiTest::pumpMessagesFor (50);
        EXPECT_EQ (processor, nullptr);
    }
}

namespace
{
    // A callback under way when the gate closes finishes first; every later
    // one is turned away.
    TEST (CallbackGate, ClosingWaitsForTheCallbackUnderWayAndTurnsLaterOnesAway)
    {
        CallbackGate gate;
        std::atomic<bool> entered { false }, release { false }, closed { false };

        std::thread callback ([&]
        {
            const CallbackGate::Entry entry (gate);
            EXPECT_TRUE (entry.isOpen());
            entered = true;

            while (! release)
                std::this_thread::yield();

            EXPECT_FALSE (closed.load()) << "the gate closed under a running callback";
        });

        while (! entered)
            std::this_thread::yield();

        std::thread closer ([&] { gate.close(); closed = true; });
        juce::Thread::sleep (20);
        EXPECT_FALSE (closed.load());
        EXPECT_TRUE (gate.isClosed());

        release = true;
        callback.join();
        closer.join();
        EXPECT_TRUE (closed.load());

        const CallbackGate::Entry late (gate);
        EXPECT_FALSE (late.isOpen());
    }

    TEST (MessageThreadHold, HoldsARunningMessageThreadUntilReleased)
    {
        MessageThreadHold hold;
        std::atomic<bool> held { false }, released { false }, ranWhileHeld { false };

        std::thread other ([&]
        {
            held = hold.hold (5000);
            EXPECT_TRUE (hold.isHolding());
            juce::MessageManager::callAsync ([&] { ranWhileHeld = ! released.load(); });
            juce::Thread::sleep (30);
            released = true;
            hold.release();
        });

        GuiTest::pumpMessagesFor (200);
        other.join();
        GuiTest::pumpMessages();

        EXPECT_TRUE (held.load());
        EXPECT_FALSE (ranWhileHeld.load()) << "a message ran while the message thread was held";
    }

    TEST (MessageThreadHold, GivesUpOnABusyMessageThreadAndTheLateMessageDoesNotHoldIt)
    {
        MessageThreadHold hold;
        bool held = true;
        std::thread other ([&] { held = hold.hold (50); });
        other.join();   // this, the message thread, dispatches nothing meanwhile

        EXPECT_FALSE (held);
        EXPECT_FALSE (hold.isHolding());

        std::atomic<bool> later { false };
        juce::MessageManager::callAsync ([&] { later = true; });
        GuiTest::pumpMessages();
        EXPECT_TRUE (later.load()) << "the message posted by the hold kept the message thread";
    }

    TEST (MessageThreadHold, OnTheMessageThreadNothingNeedsHolding)
    {
        MessageThreadHold hold;
        EXPECT_TRUE (hold.hold (5000));
        EXPECT_FALSE (hold.isHolding());
    }
}
