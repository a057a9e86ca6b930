#include "presets/DetachedProcess.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <iterator>
#include <utility>

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <csignal>

 #include <fcntl.h>
 #include <sys/wait.h>
 #include <unistd.h>

namespace
{
    // The watcher is a shell, so that nothing lives on as a copy of the host's
    // memory: it runs the program in the foreground, with the default action
    // for every signal, and writes "0" into the pipe when it exited with 0,
    // "1" otherwise. The program and its argument are the shell's $0 and $1,
    // only ever expanded in double quotes and never parsed, so no character
    // in a path can run anything. The program does not get the pipe.
    constexpr const char* shell = "/bin/sh";
    constexpr const char* watcherScript = "if \"$0\" \"$1\" 3>&-; then echo 0 >&3; else echo 1 >&3; fi";
    constexpr int reportDescriptor = 3;
    constexpr char succeededWord = '0';

    // Everything the children need, made before forking: a child of a process
    // with threads may only call async-signal-safe functions until it execs,
    // so nothing is allocated, formatted or looked up after the fork.
    struct Launch
    {
        char* arguments[6];
        char** environment;
        int reportEnd;
        struct sigaction defaultAction;
        sigset_t noSignals;
    };

    // Undoes what the watcher got from the host: its signal handlers and
    // ignored signals, its blocked signals (all of them since the fork), its
    // input and output, and every descriptor it left open to children.
    void detachFromHost (const Launch& launch)
    {
        for (int signal = 1; signal < NSIG; ++signal)
            ::sigaction (signal, &launch.defaultAction, nullptr);

        if (launch.reportEnd != reportDescriptor)
            ::dup2 (launch.reportEnd, reportDescriptor);
        else
            ::fcntl (reportDescriptor, F_SETFD, 0);

        const auto nothing = ::open ("/dev/null", O_RDWR);

        for (const auto standard : { STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO })
            ::dup2 (nothing, standard);

        ::closefrom (reportDescriptor + 1);
        ::sigprocmask (SIG_SETMASK, &launch.noSignals, nullptr);
    }

    [[noreturn]] void runWatcher (const Launch& launch)
    {
        detachFromHost (launch);
        ::execve (shell, launch.arguments, launch.environment);
        ::_exit (127);
    }

    // Exits as soon as the watcher is started, which makes the watcher the
    // system's to collect. When no watcher could be started the pipe closes
    // with no word in it, which reads as a failure.
    [[noreturn]] void runIntermediate (const Launch& launch)
    {
        if (::_Fork() == 0)
            runWatcher (launch);

        ::_exit (0);
    }

    // The intermediate exits at once, so this blocks only for as long as it
    // takes to fork. A host that collects its children itself may have taken
    // it already, which is as good.
    void collect (pid_t child)
    {
        while (::waitpid (child, nullptr, 0) < 0 && errno == EINTR)
        {
        }
    }
}

std::optional<DetachedProcess> DetachedProcess::start (const char* program, const std::string& argument)
{
    int ends[2];

    if (::pipe2 (ends, O_CLOEXEC) != 0)
        return std::nullopt;

    DetachedProcess process (ends[0]);
    ::fcntl (ends[0], F_SETFL, O_NONBLOCK);

    // execve takes its arguments as char* but leaves them alone.
    Launch launch {};
    const char* arguments[] = { "sh", "-c", watcherScript, program, argument.c_str(), nullptr };
    std::transform (std::begin (arguments), std::end (arguments), launch.arguments,
                    [] (const char* text) { return const_cast<char*> (text); });
    launch.environment = environ;
    launch.reportEnd = ends[1];
    launch.defaultAction.sa_handler = SIG_DFL;
    sigemptyset (&launch.defaultAction.sa_mask);
    sigemptyset (&launch.noSignals);

    // No handler of the host may run in a child before the watcher has
    // undone them.
    sigset_t allSignals, previous;
    sigfillset (&allSignals);
    ::pthread_sigmask (SIG_SETMASK, &allSignals, &previous);

    // _Fork runs none of the host's fork handlers, which may take locks that
    // another of its threads held at the time.
    const auto intermediate = ::_Fork();

    if (intermediate == 0)
        runIntermediate (launch);

    ::pthread_sigmask (SIG_SETMASK, &previous, nullptr);
    ::close (ends[1]);

    if (intermediate < 0)
        return std::nullopt;

    collect (intermediate);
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
