#include "presets/UserGuides.h"

#include "processor/Platform.h"

#include <algorithm>
#include <filesystem>
#include <string>

#if JUCE_LINUX || JUCE_BSD
 #include "presets/ChildReaper.h"

 #include <csignal>
 #include <fcntl.h>
 #include <spawn.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace
{
    juce::String suffixOf (UserGuides::Language language)
    {
        switch (language)
        {
            case UserGuides::Language::german:   return "DE";
            case UserGuides::Language::japanese: return "JA";
            case UserGuides::Language::english:  break;
        }

        return "EN";
    }

    // A regular file, after following links: never a folder, a device or a
    // pipe, which a viewer could hang on.
    bool isRegularFile (const juce::File& file)
    {
        std::error_code error;
        return std::filesystem::is_regular_file (std::filesystem::u8path (file.getFullPathName().toStdString()), error);
    }

   #if JUCE_LINUX || JUCE_BSD
    // The opener with the document's path as one argument of its own, never
    // through a shell, so no character in a folder name can run anything. It
    // gets no terminal input or output, an empty signal mask and the default
    // action for every signal, whatever the host set for its own threads.
    int spawnOpener (const char* program, const std::string& path)
    {
        char* arguments[] = { const_cast<char*> (program), const_cast<char*> (path.c_str()), nullptr };

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);

        posix_spawnattr_t attributes;
        posix_spawnattr_init (&attributes);
        sigset_t noSignals, allSignals;
        sigemptyset (&noSignals);
        sigfillset (&allSignals);
        posix_spawnattr_setsigmask (&attributes, &noSignals);
        posix_spawnattr_setsigdefault (&attributes, &allSignals);
        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        pid_t child = 0;
        const auto error = posix_spawnp (&child, program, &actions, &attributes, arguments, environ);

        posix_spawnattr_destroy (&attributes);
        posix_spawn_file_actions_destroy (&actions);
        return error == 0 ? (int) child : -1;
    }

    bool endedInFailure (int status)
    {
        return WIFEXITED (status) && WEXITSTATUS (status) != 0;
    }
   #endif
}

UserGuides::~UserGuides()
{
    stopTimer();

   #if JUCE_LINUX || JUCE_BSD
    for (const auto& running : openers)
        if (! ChildReaper::collectIfEnded (running.processId).has_value())
            ChildReaper::instance().adopt (running.processId);
   #endif
}

juce::File UserGuides::fileFor (Language language)
{
    return Platform::productFolder().getChildFile ("User Guides")
                                    .getChildFile ("Tamsel User Guide-" + suffixOf (language) + ".pdf");
}

bool UserGuides::open (Language language)
{
    return open (fileFor (language));
}

bool UserGuides::open (const juce::File& document)
{
    if (! isRegularFile (document))
        return false;

    if (! startOpener (document))
        reportFailure (document);

    return true;
}

bool UserGuides::startOpener (const juce::File& document)
{
   #if JUCE_LINUX || JUCE_BSD
    const auto child = spawnOpener (opener, document.getFullPathName().toStdString());

    if (child <= 0)
        return false;

    openers.push_back ({ child, document });
    startTimer (pollIntervalMs);
    return true;
   #else
    return juce::Process::openDocument (document.getFullPathName(), {});
   #endif
}

void UserGuides::timerCallback()
{
    std::vector<juce::File> failed;

   #if JUCE_LINUX || JUCE_BSD
    const auto ended = [&failed] (const Opener& running)
    {
        const auto status = ChildReaper::collectIfEnded (running.processId);

        if (status.has_value() && endedInFailure (*status))
            failed.push_back (running.document);

        return status.has_value();
    };

    openers.erase (std::remove_if (openers.begin(), openers.end(), ended), openers.end());
   #endif

    if (openers.empty())
        stopTimer();

    for (const auto& document : failed)
        reportFailure (document);
}

void UserGuides::reportFailure (const juce::File& document)
{
    if (onOpenFailed)
        onOpenFailed (document);
}
