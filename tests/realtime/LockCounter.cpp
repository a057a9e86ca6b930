/*
 * Replaces the two pthread lock calls for the whole process: each call is counted when the calling
 * thread's flag is set, then forwarded to the next definition found by name.
 */
#include "realtime/LockCounter.h"
#include "support/NextFunction.h"

#include <pthread.h>

namespace
{
    // Per thread, so other threads' locks stay uncounted while the total is shared.
    thread_local bool counting = false;
    std::atomic<int> locks { 0 };

    using LockFunction = int (*) (pthread_mutex_t*);

    std::atomic<LockFunction> nextLock { nullptr }, nextTryLock { nullptr };
}

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (counting)
        locks.fetch_add (1);

    return nextFunction (nextLock, "pthread_mutex_lock") (mutex);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    if (counting)
        locks.fetch_add (1);

    return nextFunction (nextTryLock, "pthread_mutex_trylock") (mutex);
}

namespace LockCounter
{
    int count() noexcept { return locks.load(); }
    void reset() noexcept { locks.store (0); }

    Counting::Counting() noexcept  { counting = true; }
    Counting::~Counting()          { counting = false; }
}
