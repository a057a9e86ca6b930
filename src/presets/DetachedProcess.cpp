#include "presets/DetachedProcess.h"

#include <juce_core/juce_core.h>

#include <utility>

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <csignal>

 #include <fcntl.h>
 #include <spawn.h>
 #include <sys/wait.h>
 #include <unistd.h>

namespace
{
    // The helper: util-linux's setsid, which with -f always forks, starts the
    // watcher in a new session in that child and exits at once, so that the
    // watcher is the system's to collect and no hang-up or interrupt meant for
    // the host's terminal reaches it. A system tool, found where the system
    // keeps it rather than on the user's path.
    constexpr const char* sessionStarter = "/usr/bin/setsid";

    // The watcher is a shell running the program in the foreground: it writes
    // "0" into the pipe when the program exited with 0, "1" otherwise. The
    // program and its argument are the shell's $0 and $1, only ever expanded
    // in double quotes and never parsed, so no character in a path can run
    // anything. The program does not get the pipe.
    constexpr const char* shell = "/bin/sh";
    constexpr const char* watcherScript = "if \"$0\" \"$1\" 3>&-; then echo 0 >&3; else echo 1 >&3; fi";
    constexpr int reportDescriptor = 3;
    constexpr char succeededWord = '0';

    // What the helper, and so the watcher and the program, get of the host:
    // the pipe's writing end as descriptor 3, /dev/null as input and output,
    // and nothing else, not even a descriptor another thread of the host opened
    // without close-on-exec a moment ago.
    bool handOnlyTheReport (posix_spawn_file_actions_t& actions, int reportEnd) noexcept
    {
        return ::posix_spawn_file_actions_adddup2 (&actions, reportEnd, reportDescriptor) == 0
            && ::posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDWR, 0) == 0
            && ::posix_spawn_file_actions_adddup2 (&actions, STDIN_FILENO, STDOUT_FILENO) == 0
            && ::posix_spawn_file_actions_adddup2 (&actions, STDIN_FILENO, STDERR_FILENO) == 0
            && ::posix_spawn_file_actions_addclosefrom_np (&actions, reportDescriptor + 1) == 0;
    }

    // Every signal at its default action, none blocked, whatever the host
    // ignores, handles or blocks on the thread that starts it.
    bool defaultSignals (posix_spawnattr_t& attributes) noexcept
    {
        sigset_t all, none;
        sigfillset (&all);
        sigemptyset (&none);
        return ::posix_spawnattr_setsigdefault (&attributes, &all) == 0
            && ::posix_spawnattr_setsigmask (&attributes, &none) == 0
            && ::posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
    }

    // The pipe's writing end, kept off the descriptor it is handed over as: a
    // descriptor duplicated onto itself would keep its close-on-exec flag.
    int awayFromTheReportDescriptor (int end) noexcept
    {
        if (end != reportDescriptor)
            return end;

        const auto moved = ::fcntl (end, F_DUPFD_CLOEXEC, reportDescriptor + 1);
        ::close (end);
        return moved;
    }

    // The helper exits as soon as the watcher is started, so this blocks only
    // for as long as that takes. A host that collects its children itself may
    // have taken it already, which is as good.
    void collect (pid_t child)
    {
        while (::waitpid (child, nullptr, 0) < 0 && errno == EINTR)
        {
        }
    }

    // Spawns the helper with the pipe's writing end; false when it could not
    // be started. When the helper could not start the watcher, the pipe closes
    // with no word in it, which reads as a failure.
    bool spawnWatcher (const char* program, const std::string& argument, int reportEnd)
    {
        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;

        if (::posix_spawn_file_actions_init (&actions) != 0)
            return false;

        if (::posix_spawnattr_init (&attributes) != 0)
        {
            ::posix_spawn_file_actions_destroy (&actions);
            return false;
        }

        // posix_spawn takes its arguments as char* but leaves them alone.
        const char* arguments[] = { "setsid", "-f", "--", shell, "-c", watcherScript, program, argument.c_str(), nullptr };
        pid_t helper = 0;
        const auto started = handOnlyTheReport (actions, reportEnd) && defaultSignals (attributes)
                          && ::posix_spawn (&helper, sessionStarter, &actions, &attributes,
                                            const_cast<char* const*> (arguments), environ) == 0;

        ::posix_spawnattr_destroy (&attributes);
        ::posix_spawn_file_actions_destroy (&actions);

        if (started)
            collect (helper);

        return started;
    }
}

std::optional<DetachedProcess> DetachedProcess::start (const char* program, const std::string& argument)
{
    int ends[2];

    if (::pipe2 (ends, O_CLOEXEC) != 0)
        return std::nullopt;

    DetachedProcess process (ends[0]);
    ::fcntl (ends[0], F_SETFL, O_NONBLOCK);

    const auto reportEnd = awayFromTheReportDescriptor (ends[1]);

    if (reportEnd < 0)
        return std::nullopt;

    const auto started = spawnWatcher (program, argument, reportEnd);
    ::close (reportEnd);

    if (! started)
        return std::nullopt;

    return std::optional<DetachedProcess> (std::move (process));
}

DetachedProcess::Outcome DetachedProcess::poll()
{
    if (readEnd < 0)
        return outcome;

    char word = 0;
    const auto got = ::read (readEnd, &word, 1);

    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return Outcome::running;

    outcome = got == 1 && word == succeededWord ? Outcome::succeeded : Outcome::failed;
    close();
    return outcome;
}

void DetachedProcess::close() noexcept
{
    if (readEnd >= 0)
        ::close (readEnd);

    readEnd = -1;
}
#else
// Elsewhere documents are opened by the framework, and nothing is started here.
std::optional<DetachedProcess> DetachedProcess::start (const char*, const std::string&) { return std::nullopt; }
DetachedProcess::Outcome DetachedProcess::poll() { return outcome; }
void DetachedProcess::close() noexcept {}
#endif

DetachedProcess::DetachedProcess (DetachedProcess&& other) noexcept
    : readEnd (std::exchange (other.readEnd, -1)), outcome (other.outcome)
{
}

DetachedProcess& DetachedProcess::operator= (DetachedProcess&& other) noexcept
{
    if (this != &other)
    {
        close();
        readEnd = std::exchange (other.readEnd, -1);
        outcome = other.outcome;
    }

    return *this;
}

DetachedProcess::~DetachedProcess()
{
    close();
}
