#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/GuiTestSupport.h"
#include "support/TeardownStress.h"

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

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

    // The same with many instances: the message thread that did not answer
    // the first destructor is not waited for again by each of the others.
    TEST (Teardown, ManyInstancesDestroyedWhileTheMessageThreadWaitsForThemWaitOnce)
    {
        std::vector<std::unique_ptr<PluginProcessor>> processors;

        for (int i = 0; i < 20; ++i)
        {
            processors.push_back (std::make_unique<PluginProcessor>());
            processors.back()->prepareToPlay (48000.0, 256);
            TeardownStress::leaveRequestsPending (*processors.back());
        }

        const auto start = std::chrono::steady_clock::now();
        std::thread host ([&] { processors.clear(); });
        host.join();   // this, the message thread, dispatches nothing meanwhile
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

        GuiTest::pumpMessagesFor (50);
        EXPECT_LT (took.count(), 5.0) << "each destructor waited for the message thread";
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

    // Asks for a hold on another thread, and lets go at once, while this one,
    // the message thread, runs its messages.
    bool holdFromAnotherThread()
    {
        MessageThreadHold hold;
        auto held = std::async (std::launch::async, [&]
        {
            const auto parked = hold.hold (5000);
            hold.release();
            return parked;
        });

        while (held.wait_for (std::chrono::milliseconds (1)) != std::future_status::ready)
            GuiTest::pumpMessages();

        return held.get();
    }

    TEST (MessageThreadHold, WaitsOnceForAMessageThreadThatDoesNotAnswer)
    {
        MessageThreadHold first, second;
        EXPECT_FALSE (std::async (std::launch::async, [&] { return first.hold (50); }).get());

        // This, the message thread, has not reached the first message yet.
        auto again = std::async (std::launch::async, [&]
        {
            const auto parked = second.hold (60000);
            second.release();
            return parked;
        });
        const auto answered = again.wait_for (std::chrono::seconds (10)) == std::future_status::ready;
        EXPECT_TRUE (answered) << "a second hold waited for a message thread that had not answered the first";

        while (again.wait_for (std::chrono::milliseconds (1)) != std::future_status::ready)
            GuiTest::pumpMessages();

        EXPECT_FALSE (again.get());

        GuiTest::pumpMessages();
        EXPECT_TRUE (holdFromAnotherThread()) << "the message thread answers again, yet no hold waits for it";
    }

    // A thread that asks while another holds the message thread waits its
    // turn, as long as the holder lets go in time.
    TEST (MessageThreadHold, ASecondAskerIsHeldOnceTheFirstLetsGo)
    {
        MessageThreadHold first, second;
        std::atomic<bool> firstLetGo { false };

        auto asking = std::async (std::launch::async, [&]
        {
            EXPECT_TRUE (first.hold (5000));
            auto afterIt = std::async (std::launch::async, [&] { return second.hold (5000) && firstLetGo.load(); });
            juce::Thread::sleep (30);
            firstLetGo = true;
            first.release();
            const auto held = afterIt.get();
            second.release();
            return held;
        });

        while (asking.wait_for (std::chrono::milliseconds (1)) != std::future_status::ready)
            GuiTest::pumpMessages();

        EXPECT_TRUE (asking.get());
    }

    TEST (MessageThreadHold, OnTheMessageThreadNothingNeedsHolding)
    {
        MessageThreadHold hold;
        EXPECT_TRUE (hold.hold (5000));
        EXPECT_FALSE (hold.isHolding());
    }
}
