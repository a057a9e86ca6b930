#pragma once

#include <atomic>

/** Lets the callbacks of an object (timers, parameter listeners, the work it
    asks of the message thread) run only until its destructor closes the gate.
    Closing waits for the callbacks under way on any thread and turns away
    every later one, so none can meet a half-destroyed object.

    Entering and leaving are two atomic operations: no lock, no allocation,
    safe on the audio thread. */
class CallbackGate
{
public:
    /** A callback's pass for as long as it runs; isOpen() says whether the
        callback may do its work. */
    class Entry
    {
    public:
        explicit Entry (CallbackGate& gate) noexcept;
        ~Entry();

        bool isOpen() const noexcept { return open; }

        Entry (const Entry&) = delete;
        Entry& operator= (const Entry&) = delete;

    private:
        CallbackGate& gate;
        bool open;
    };

    /** Turns every later callback away and returns once no callback is
        under way any more. Must not be called from inside a callback of the
        same gate (it would wait for itself). */
    void close() noexcept;

    bool isClosed() const noexcept { return closed.load(); }

private:
    std::atomic<int> active { 0 };
    std::atomic<bool> closed { false };
};
