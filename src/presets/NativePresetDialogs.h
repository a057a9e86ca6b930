#pragma once

#include "presets/PresetDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The system's own save dialog and the framework's message boxes. Destroying
// this object closes a save dialog still open.
class NativePresetDialogs : public PresetDialogs
{
public:
    NativePresetDialogs() = default;
    ~NativePresetDialogs() override;

    void chooseFileToSave (const juce::File& startingPoint,
                           std::function<void (const juce::File&)> onChosen) override;
    void confirmReplace (const juce::File& file, std::function<void (bool)> onAnswer) override;
    void showWarning (const juce::String& title, const juce::String& message) override;

private:
    std::unique_ptr<juce::FileChooser> fileChooser;
};
