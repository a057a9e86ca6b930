/*
 * Implements the preset dialogs with the framework's asynchronous file chooser and alert windows;
 * each method returns at once and answers through its callback, so callers continue from there.
 */
#include "presets/NativePresetDialogs.h"

#include "processor/Globals.h"

NativePresetDialogs::~NativePresetDialogs()
{
    fileChooser.reset();
}

void NativePresetDialogs::chooseFileToSave (const juce::File& startingPoint,
                                            std::function<void (const juce::File&)> onChosen)
{
    // Destroying an earlier chooser first closes a dialog still open from a previous call before
    // the new one launches.
    fileChooser.reset();
    // When the dialog is cancelled getResult gives an empty File, which onChosen receives like any
    // other result.
    fileChooser = std::make_unique<juce::FileChooser> (juce::translate ("Save Current Preset"), startingPoint,
                                                       "*" + Globals::PresetExtention, true);

    // The bar asks before replacing a file itself: the file it writes may not
    // be the one the dialog saw (an extension added, the Default's own name).
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [onChosen] (const juce::FileChooser& chooser) { onChosen (chooser.getResult()); });
}

void NativePresetDialogs::confirmReplace (const juce::File& file, std::function<void (bool)> onAnswer)
{
    // Replace returns 1 and Cancel or dismissal 0, so onAnswer gets true only for Replace.
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon,
                                        juce::translate ("Save Current Preset"),
                                        juce::translate ("A preset of this name exists. Replace it?")
                                            + "\n\n" + file.getFileName(),
                                        juce::translate ("Replace"), juce::translate ("Cancel"), nullptr,
                                        juce::ModalCallbackFunction::create ([onAnswer] (int result) { onAnswer (result != 0); }));
}

void NativePresetDialogs::showWarning (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, juce::translate ("OK"));
}
