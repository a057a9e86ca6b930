#pragma once

#include <atomic>

/** Work that may not run on the audio thread, asked for on any thread and
    carried out later on the message thread.

    Asking only sets a bit, so it is safe (lock-free, no allocation) on the
    audio thread; the same request asked twice before it is carried out is
    carried out once. */
class MessageThreadRequests
{
public:
    enum Kind : unsigned
    {
        reportLatency = 1u << 0,     // hand the current latency to the host
        prepareEqualiser = 1u << 1,  // prepare the equaliser bands for the current oversampling
        selectVoicing = 1u << 2      // the voicing switches changed
    };

    void ask (Kind kind) noexcept          { pending.fetch_or (kind); }
    bool isPending (Kind kind) const noexcept { return (pending.load() & kind) != 0; }

    /** Every request asked for so far, which are then no longer pending. */
    unsigned takeAll() noexcept            { return pending.exchange (0); }

private:
    std::atomic<unsigned> pending { 0 };
};
