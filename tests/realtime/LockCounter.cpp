#include "realtime/LockCounter.h"

#include <dlfcn.h>
#include <pthread.h>

namespace
{
    thread_local bool counting = false;
    std::atomic<int> locks { 0 };

    using LockFunction = int (*) (pthread_mutex_t*);

    // Looked up at first use, without a function-local static, whose guard
    // could itself take a mutex.
    LockFunction next (std::atomic<LockFunction>& cache, const char* name) noexcept
    {
        auto function = cache.load();

        if (function == nullptr)
        {
            function = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, name));
            cache.store (function);
        }

        return function;
    }

    std::atomic<LockFunction> nextLock { nullptr }, nextTryLock { nullptr };
}

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (counting)
        locks.fetch_add (1);

    return next (nextLock, "pthread_mutex_lock") (mutex);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    if (counting)
        locks.fetch_add (1);

    return next (nextTryLock, "pthread_mutex_trylock") (mutex);
}

namespace LockCounter
{
    int count() noexcept { return locks.load(); }
    void reset() noexcept { locks.store (0); }

    Counting::Counting() noexcept  { counting = true; }
    Counting::~Counting()          { counting = false; }
}
