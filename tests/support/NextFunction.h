#pragma once

#include <atomic>

#include <dlfcn.h>

// The function of that name which this executable's own definition hides,
// looked up at first use. Without a function-local static, whose guard could
// itself take a mutex or allocate.
template <typename Function>
Function nextFunction (std::atomic<Function>& cache, const char* name) noexcept
{
    auto function = cache.load();

    if (function == nullptr)
    {
        function = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
        cache.store (function);
    }

    return function;
}
