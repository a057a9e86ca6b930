#include "processor/CallbackGate.h"

#include <thread>

// An entry counts itself in before it looks at the flag, and close() sets the
// flag before it looks at the count (both sequentially consistent): either the
// entry sees the gate closed, or close() sees the entry and waits for it.
CallbackGate::Entry::Entry (CallbackGate& g) noexcept : gate (g)
{
    gate.active.fetch_add (1);
    open = ! gate.closed.load();
}

CallbackGate::Entry::~Entry()
{
    gate.active.fetch_sub (1);
}

void CallbackGate::close() noexcept
{
    closed.store (true);

    while (active.load() != 0)
        std::this_thread::yield();
}
