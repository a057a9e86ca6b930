#pragma once

#ifndef _WIN32

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <sys/types.h>

// Waits for the child processes the plug-in starts (the viewers of the user
// guides), so that none is left a zombie in a host that runs for days. A
// window polls its own children from its timer; what is still running when
// the window closes is handed over here and collected by a thread of its own,
// which polls without ever blocking on a child and lives only while there is
// something to collect. The host's own children and its signal handling are
// never touched: only the ids handed over are waited for.
class ChildReaper
{
public:
    // The one reaper of the process; it joins its thread when the plug-in
    // is unloaded.
    static ChildReaper& instance();

    ~ChildReaper();

    // Takes over a child still running; it is waited for once it ends.
    void adopt (pid_t child);

    // The number of adopted children not collected yet.
    size_t pending();

    // The child's wait status once it has ended, which also collects it;
    // nothing while it runs. A child that is no longer ours to wait for
    // (collected by the host's own handler) reads as ended with status 0.
    static std::optional<int> collectIfEnded (pid_t child);

    static constexpr int pollIntervalMs = 200;

private:
    ChildReaper() = default;
    void run();
    void collectEnded();

    std::mutex lock;
    std::condition_variable wake;
    std::vector<pid_t> children;
    bool stopping = false;
    bool running = false;
    std::thread thread;
};

#endif
