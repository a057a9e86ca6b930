#pragma once

#include <optional>
#include <string>

// A program started so that it is never a child of this process, with word
// of how it ended coming back through a pipe.
//
// A plug-in lives in a host that may run for days, collects its own children
// as it sees fit and hands their process ids on to others: a child left to
// the host becomes its zombie, and an id kept by the plug-in may name someone
// else's process by the time it is waited for. So an intermediate child
// starts a watcher and exits at once, and is collected on the spot; the
// watcher, adopted by the system, runs the program, waits for it and writes
// how it ended into the pipe. This side keeps only the pipe's reading end, and
// closing it lets everything go: no process id outlives the start.
//
// On Linux and the BSDs; elsewhere nothing is started. Message thread only.
class DetachedProcess
{
public:
    enum class Outcome { running, succeeded, failed };

    // Runs the program, found on the PATH, with one argument passed as it is,
    // never parsed by a shell; the program's input and output are /dev/null.
    // Nothing when no process could be started.
    static std::optional<DetachedProcess> start (const char* program, const std::string& argument);

    DetachedProcess (DetachedProcess&& other) noexcept;
    DetachedProcess& operator= (DetachedProcess&& other) noexcept;
    ~DetachedProcess();

    // Without blocking. It succeeded only when the program exited with 0: one
    // that could not be found, failed or was killed has failed.
    Outcome poll();

private:
    explicit DetachedProcess (int pipeReadEnd) noexcept : readEnd (pipeReadEnd) {}
    void close() noexcept;

    int readEnd = -1;
    Outcome outcome = Outcome::running;

    DetachedProcess (const DetachedProcess&) = delete;
    DetachedProcess& operator= (const DetachedProcess&) = delete;
};
