#include "processor/MessageThreadHold.h"

#include <atomic>
#include <mutex>

// Shared by the asking thread and the posted message, which may outlive the
// asking side (it may be delivered after the asker gave up, or never).
struct MessageThreadHold::Handshake
{
    enum State { waiting, parked, abandoned };

    std::atomic<int> state { waiting };
    juce::WaitableEvent arrived, released;

    // Runs on the message thread when the message is delivered.
    void arrive()
    {
        auto expected = (int) waiting;

        if (! state.compare_exchange_strong (expected, parked))
            return;

        arrived.signal();
        released.wait (-1);
    }

    // Either the message is turned away from now on, or it parked just as the
    // wait ended and is held after all.
    static bool abandon (const std::shared_ptr<Handshake>& handshake)
    {
        auto expected = (int) waiting;

        if (! handshake->state.compare_exchange_strong (expected, abandoned))
            return false;

        const std::lock_guard<std::mutex> lock (abandonedLock);
        lastAbandoned = handshake;
        return true;
    }

    // A message given up on that the message thread has not reached yet: a
    // new one would be reached no sooner, so waiting for it again is futile.
    // The queued message holds the only reference, so the record lapses as
    // soon as the message has been delivered, or thrown away undelivered
    // with the message manager.
    static bool abandonedOneIsQueued()
    {
        const std::lock_guard<std::mutex> lock (abandonedLock);
        return ! lastAbandoned.expired();
    }

private:
    static std::mutex abandonedLock;
    static std::weak_ptr<Handshake> lastAbandoned;
};

std::mutex MessageThreadHold::Handshake::abandonedLock;
std::weak_ptr<MessageThreadHold::Handshake> MessageThreadHold::Handshake::lastAbandoned;

MessageThreadHold::~MessageThreadHold()
{
    release();
}

bool MessageThreadHold::hold (int timeoutMs)
{
    release();

    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr
        || juce::MessageManager::existsAndIsLockedByCurrentThread())
        return true;

    if (Handshake::abandonedOneIsQueued())
        return false;

    auto shared = std::make_shared<Handshake>();

    if (! juce::MessageManager::callAsync ([shared] { shared->arrive(); }))
        return false;

    if (! shared->arrived.wait (timeoutMs) && Handshake::abandon (shared))
        return false;

    handshake = std::move (shared);
    return true;
}

void MessageThreadHold::release() noexcept
{
    if (handshake == nullptr)
        return;

    handshake->released.signal();
    handshake.reset();
}
