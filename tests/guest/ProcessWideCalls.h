#pragma once

// Counts the calls, from any thread, of functions that act on the whole
// process rather than on what the caller owns: forking it, and trimming or
// tuning its allocator. The executable that links this replaces them for the
// whole process; each still does what it did.
namespace ProcessWideCalls
{
    enum class Call { fork, mallocTrim, mallopt };

    int count (Call) noexcept;
    void reset() noexcept;
}
