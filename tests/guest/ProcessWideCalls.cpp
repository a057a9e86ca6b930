/*
 * Replaces fork, _Fork, malloc_trim and mallopt with definitions that bump an atomic counter, then
 * call on through nextFunction with a per-function pointer slot and the symbol's name. count reads
 * the counters and reset zeroes them, so a test resets just before the calls it checks.
 */
#include "guest/ProcessWideCalls.h"
#include "support/NextFunction.h"

#include <atomic>
#include <cstddef>
#include <initializer_list>

#include <malloc.h>
#include <unistd.h>

namespace
{
    // Atomic, so calls from any thread are counted without a lock.
    std::atomic<int> forks { 0 }, trims { 0 }, tunings { 0 };

    using ForkFunction = pid_t (*)();
    std::atomic<ForkFunction> nextFork { nullptr }, nextBareFork { nullptr };
    std::atomic<int (*) (size_t)> nextTrim { nullptr };
    std::atomic<int (*) (int, int)> nextTuning { nullptr };
}

extern "C" pid_t fork() noexcept
{
    // Counted before forwarding, so a failed fork still counts.
    forks.fetch_add (1);
    return nextFunction (nextFork, "fork")();
}

// The fork that runs no fork handlers (glibc 2.34 and later).
extern "C" pid_t _Fork() noexcept
{
    forks.fetch_add (1);
    return nextFunction (nextBareFork, "_Fork")();
}

extern "C" int malloc_trim (size_t pad) noexcept
{
    trims.fetch_add (1);
    return nextFunction (nextTrim, "malloc_trim") (pad);
}

extern "C" int mallopt (int parameter, int value) noexcept
{
    tunings.fetch_add (1);
    return nextFunction (nextTuning, "mallopt") (parameter, value);
}

namespace ProcessWideCalls
{
    int count (Call call) noexcept
    {
        switch (call)
        {
            case Call::fork:       return forks.load();
            case Call::mallocTrim: return trims.load();
            case Call::mallopt:    return tunings.load();
        }

        // Reached only for a value outside the enum.
        return 0;
    }

    void reset() noexcept
    {
        for (auto* counter : { &forks, &trims, &tunings })
            counter->store (0);
    }
}
