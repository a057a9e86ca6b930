#pragma once

#include <juce_core/juce_core.h>

// The few services the plug-in needs from the operating system that the
// framework does not give the same way on every platform.
namespace Platform
{
    // Name of the environment variable that redirects every folder the
    // plug-in writes to (presets, user guides). Tests always set it.
    inline constexpr const char* sharedFolderOverrideVariable = "TAMSEL_SHARED_DOCUMENTS";

    // The machine-wide documents folder that holds the maker's folder: the
    // framework's shared documents folder on macOS and Windows; on Linux,
    // where that maps to a folder users cannot write, the user's data folder
    // ($XDG_DATA_HOME, else ~/.local/share). The override variable wins on
    // every platform.
    juce::File sharedDocumentsFolder();

    // "<shared documents>/Orvane/Tamsel": presets and guides live below it.
    juce::File productFolder();
}
