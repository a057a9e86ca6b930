#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The questions and messages of the preset bar. Each answer arrives later, on
// the message thread, and possibly after the bar is gone: the bar's callbacks
// check for that themselves.
class PresetDialogs
{
public:
    virtual ~PresetDialogs() = default;

    // Asks where to save, starting at `startingPoint` (a folder, or a file to
    // suggest). `onChosen` receives the file, or no file when cancelled.
    virtual void chooseFileToSave (const juce::File& startingPoint,
                                   std::function<void (const juce::File&)> onChosen) = 0;

    // Asks whether `file` may be replaced.
    virtual void confirmReplace (const juce::File& file, std::function<void (bool)> onAnswer) = 0;

    virtual void showWarning (const juce::String& title, const juce::String& message) = 0;
};
