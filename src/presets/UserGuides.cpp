/*
 * Opens the PDF user guides in the system's document viewer and reports when one could not be
 * shown. open first checks for a regular file. startOpener then either starts a detached xdg-open,
 * kept in openers and polled by the timer, or hands the file straight to
 * juce::Process::openDocument. Immediate and polled failures both reach onOpenFailed through
 * reportFailure.
 */
#include "presets/UserGuides.h"

#include "processor/Platform.h"

#include <filesystem>
#include <string>
#include <utility>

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
        // The error_code overload turns a missing or unreachable path into false instead of
        // throwing.
        return std::filesystem::is_regular_file (std::filesystem::u8path (file.getFullPathName().toStdString()), error);
    }
}

UserGuides::~UserGuides()
{
    stopTimer();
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

    // The result stays true even when no opener started: false means only that the guide is not
    // there, and a start failure goes to onOpenFailed.
    if (! startOpener (document))
        reportFailure (document);

    return true;
}

bool UserGuides::startOpener (const juce::File& document)
{
   #if JUCE_LINUX || JUCE_BSD
    auto process = DetachedProcess::start (opener, document.getFullPathName().toStdString());

    if (! process.has_value())
        return false;

    openers.push_back ({ std::move (*process), document });
    // Restarts the poll timer on every launch; one timer serves all openers.
    startTimer (pollIntervalMs);
    return true;
   #else
    return juce::Process::openDocument (document.getFullPathName(), {});
   #endif
}

void UserGuides::timerCallback()
{
    std::vector<juce::File> failed;

    for (auto running = openers.begin(); running != openers.end();)
    {
        const auto outcome = running->process.poll();

        if (outcome == DetachedProcess::Outcome::running)
        {
            ++running;
            continue;
        }

        if (outcome == DetachedProcess::Outcome::failed)
            failed.push_back (running->document);

        running = openers.erase (running);
    }

    if (openers.empty())
        stopTimer();

    // Failures are reported after the loop, so a handler that opens another guide cannot grow
    // openers while the loop walks it.
    for (const auto& document : failed)
        reportFailure (document);
}

void UserGuides::reportFailure (const juce::File& document)
{
    if (onOpenFailed)
        onOpenFailed (document);
}
