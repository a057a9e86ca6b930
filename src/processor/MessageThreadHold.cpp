#include "processor/MessageThreadHold.h"

#include <atomic>

// Shared by the asking thread and the posted message, which may outlive the
// asking side (it may be delivered after the asker gave up, or never).
struct MessageThreadHold::Handshake
{
    enum State { waiting, parked, abandoned };

    std::atomic<int> state { waiting };
    juce::WaitableEvent arrived, released;
};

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

    auto shared = std::make_shared<Handshake>();

    const auto posted = juce::MessageManager::callAsync ([shared]
    {
        auto expected = (int) Handshake::waiting;

        if (! shared->state.compare_exchange_strong (expected, Handshake::parked))
            return;

        shared->arrived.signal();
        shared->released.wait (-1);
    });

    if (! posted)
        return false;

    if (! shared->arrived.wait (timeoutMs))
    {
        // Either the message is turned away from now on, or it parked just
        // as the wait ended and is held after all.
        auto expected = (int) Handshake::waiting;

        if (shared->state.compare_exchange_strong (expected, Handshake::abandoned))
            return false;
    }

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
