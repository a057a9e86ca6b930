#pragma once

#include <atomic>

// Counts the mutex locks (pthread_mutex_lock and pthread_mutex_trylock, which
// every lock of the framework and of the standard library comes down to) that
// a thread takes while it has counting switched on. The executable that links
// this replaces those two functions for the whole process.
namespace LockCounter
{
    // The locks counted so far, on every thread.
    int count() noexcept;
    void reset() noexcept;

    // Counts the calling thread's locks for as long as it lives.
    class Counting
    {
    public:
        Counting() noexcept;
        ~Counting();

        Counting (const Counting&) = delete;
        Counting& operator= (const Counting&) = delete;
    };
}
