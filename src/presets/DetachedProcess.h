#pragma once

#include <optional>
#include <string>

// A program started so that it is never a child of this process, with word
// of how it ended coming back through a pipe.
//
// A plug-in lives in a host that may run for days, collects its own children
// as it sees fit and hands their process ids on to others: a child left to
// the host becomes its zombie, and an id kept by the plug-in may name someone
// else's process by the time it is waited for. So a short-lived helper,
// spawned and collected on the spot, starts a watcher in a session of its own
// and exits at once; the watcher, adopted by the system, runs the program,
// waits for it and writes how it ended into the pipe. This side keeps only
// the pipe's reading end, and closing it lets everything go: no process id
// outlives the start.
//
// Nothing is forked from the host: forking would copy its page tables and
// make every thread of it, the audio threads too, fault on each page it next
// writes. The helper is spawned, sharing the host's memory only until it
// execs, and the program keeps none of the host's session, signals or
// descriptors.
//
// On Linux and the BSDs, where /usr/bin/setsid (util-linux's, with -f) is
// installed; elsewhere, or without it, nothing is started. Message thread only.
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
