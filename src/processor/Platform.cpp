/*
 * Finds the folder the plug-in writes below. An absolute path in the override variable comes
 * first, then the platform's default, and productFolder appends the maker and plug-in folder names
 * to that result.
 */
#include "processor/Platform.h"

#include "processor/Globals.h"

namespace
{
    juce::File folderFromVariable (const char* name)
    {
        const auto value = juce::SystemStats::getEnvironmentVariable (name, {}).trim();

        // A blank or relative value counts as unset and gives the empty File, so a relative path
        // is never used as the base folder.
        if (value.isEmpty() || ! juce::File::isAbsolutePath (value))
            return {};

        return juce::File (value);
    }
}

namespace Platform
{
    juce::File sharedDocumentsFolder()
    {
        // An empty File means unset, so the chain falls through to the next source.
        if (auto overridden = folderFromVariable (sharedFolderOverrideVariable); overridden != juce::File())
            return overridden;

       #if JUCE_LINUX || JUCE_BSD
        // XDG_DATA_HOME is taken only when it is absolute; otherwise the fixed home-relative
        // folder is used.
        if (auto xdg = folderFromVariable ("XDG_DATA_HOME"); xdg != juce::File())
            return xdg;

        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
       #else
        return juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory);
       #endif
    }

    juce::File productFolder()
    {
        return sharedDocumentsFolder().getChildFile (Globals::MakerFolderName)
                                      .getChildFile (Globals::PluginFolderName);
    }
}
