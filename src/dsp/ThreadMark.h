#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

/** One thread's id, recorded by that thread, which any thread can compare its
    own id with without a lock. The framework's own question ("is this the
    message thread?") takes a mutex, so the audio thread must never ask it;
    code that runs both there and on the message thread asks this mark. */
class ThreadMark
{
public:
    /** The calling thread is the one to recognise from now on. */
    void markCurrent() noexcept { id.store (juce::Thread::getCurrentThreadId()); }

    /** Marks the calling thread if the framework says it is the message
        thread. Asks the framework (a mutex): never on the audio thread. */
    void markIfMessageThread()
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            markCurrent();
    }

    /** Lock-free, any thread. False while nothing has been marked. */
    bool isCurrent() const noexcept { return id.load() == juce::Thread::getCurrentThreadId(); }

private:
    std::atomic<juce::Thread::ThreadID> id { nullptr };
};
