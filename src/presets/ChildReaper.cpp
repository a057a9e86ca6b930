/*
 * Collects adopted child ids on a worker thread that adopt starts when none runs, with every
 * shared field under one mutex. The thread polls every pollIntervalMs, drops each child that has
 * ended and exits once the list is empty, clearing running so that the next adopt starts it anew.
 */
#include "presets/ChildReaper.h"

#ifndef _WIN32

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <sys/wait.h>

ChildReaper& ChildReaper::instance()
{
    static ChildReaper reaper;
    return reaper;
}

ChildReaper::~ChildReaper()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }

    wake.notify_all();

    if (thread.joinable())
        thread.join();
}

void ChildReaper::adopt (pid_t child)
{
    // Ids of zero or below would make waitpid wait on a whole process group or on any child.
    if (child <= 0)
        return;

    const std::lock_guard<std::mutex> guard (lock);
    children.push_back (child);

    if (running || stopping)
        return;

    // The last thread has ended (or never ran): start one.
    if (thread.joinable())
        thread.join();

    running = true;
    thread = std::thread ([this] { run(); });
}

size_t ChildReaper::pending()
{
    const std::lock_guard<std::mutex> guard (lock);
    return children.size();
}

std::optional<int> ChildReaper::collectIfEnded (pid_t child)
{
    for (;;)
    {
        int status = 0;
        const auto result = ::waitpid (child, &status, WNOHANG);

        if (result == child)
            return status;

        if (result == 0)
            return std::nullopt;

        // Other errors, such as no such child, count as ended so that the id leaves the list.
        if (errno != EINTR)
            return 0;
    }
}

void ChildReaper::collectEnded()
{
    children.erase (std::remove_if (children.begin(), children.end(),
                                    [] (pid_t child) { return collectIfEnded (child).has_value(); }),
                    children.end());
}

void ChildReaper::run()
{
    std::unique_lock<std::mutex> guard (lock);

    for (;;)
    {
        collectEnded();

        if (children.empty() || stopping)
            break;

        wake.wait_for (guard, std::chrono::milliseconds (pollIntervalMs), [this] { return stopping; });
    }

    running = false;
}

#endif
