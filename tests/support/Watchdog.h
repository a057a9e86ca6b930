#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// Ends the test program when the work guarded by it has not finished by the
// deadline: a call that blocks forever (an open() on a FIFO, say) then fails
// its test instead of stalling the whole run.
class Watchdog
{
public:
    Watchdog (std::string guardedWork, std::chrono::seconds deadline)
        : what (std::move (guardedWork)),
          guard ([this, deadline]
                 {
                     std::unique_lock<std::mutex> lock (mutex);

                     if (! finished.wait_for (lock, deadline, [this] { return done; }))
                     {
                         std::fprintf (stderr, "Watchdog: %s did not finish within %d s\n", what.c_str(), (int) deadline.count());
                         std::fflush (stderr);
                         std::_Exit (EXIT_FAILURE);
                     }
                 })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }

        finished.notify_one();
        guard.join();
    }

    Watchdog (const Watchdog&) = delete;
    Watchdog& operator= (const Watchdog&) = delete;

private:
    std::string what;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread guard;
};
