#include "presets/UserGuides.h"

#include "processor/Platform.h"

#include <algorithm>
#include <filesystem>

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
}

UserGuides::~UserGuides()
{
    reapFinishedLaunchers();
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

   #if JUCE_LINUX || JUCE_BSD
    // The path goes to the opener as one argument of its own, never through a
    // shell, so no character in a folder name can run anything.
    reapFinishedLaunchers();
    auto launcher = std::make_unique<juce::ChildProcess>();

    if (launcher->start (juce::StringArray { "xdg-open", document.getFullPathName() }, 0))
        launchers.push_back (std::move (launcher));
   #else
    juce::Process::openDocument (document.getFullPathName(), {});
   #endif

    return true;
}

// A launcher that has exited is waited for, so none lingers as a zombie.
void UserGuides::reapFinishedLaunchers()
{
    launchers.erase (std::remove_if (launchers.begin(), launchers.end(),
                                     [] (const auto& launcher) { return ! launcher->isRunning(); }),
                     launchers.end());
}
