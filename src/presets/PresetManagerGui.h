#pragma once

#include "laf/ButtonLAF.h"
#include "laf/ComboBoxLAF.h"
#include "presets/GlobalOptions.h"
#include "presets/PresetDialogs.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The preset strip at the top of the control panel: the list of presets in
    the presets folder, save and save-as, previous and next, and a red dot
    while the state differs from the preset it came from.

    Only the user's own choices apply a preset (a choice in the list, previous,
    next, or choosing the selected entry again); every selection the bar makes
    itself is silent. Every entry stands for the file the last scan found, and
    saving or applying works on that file or on none.

    Message thread only. The processor outlives the bar. */
class PresetManagerGui : public juce::AudioProcessorEditor,
                         public juce::Button::Listener,
                         public juce::ComboBox::Listener,
                         public juce::MultiTimer
{
public:
    /** `dialogs` answers the bar's questions; the system's own when none. */
    explicit PresetManagerGui (PluginProcessor& owner, std::unique_ptr<PresetDialogs> questions = nullptr);
    ~PresetManagerGui() override;

    /** Lists the presets folder again (stamping every preset with its place
        and name) and shows the state's preset. */
    void scanPresets();

    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void timerCallback (int timerId) override;
    void resized() override;
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics&) override;

    /** The save dialog, starting at the presets folder or at a file to
        suggest, and the save when it closes with a file. */
    void askUserToSavePreset (const juce::File& suggestion = {});

    /** Lets choosing the selected entry again apply it again. */
    void presetMenuChanged();

    void clearRedDot();

    /** The state's preset name. */
    void setPresetNameIntoParameters (const juce::String& name);

    //==========================================================================
    /** Set after a save or an applied preset; the editor clears it when it
        has re-read theme, window size and meter positions. */
    juce::int32 needsEditorRefresh = 0;

    juce::ComboBox presetComboBox;
    LAFs::ButtonLAF saveButtonLAF { LAFs::ButtonLAF::presetSave, false, true },
                    saveAsButtonLAF { LAFs::ButtonLAF::presetSaveAs, true, true },
                    previousButtonLAF { LAFs::ButtonLAF::presetPrevious, true, true },
                    nextButtonLAF { LAFs::ButtonLAF::presetNext, true, true };
    juce::ToggleButton saveButton, saveAsButton, previousButton, nextButton;
    ComboBoxLAF comboBoxLAF;
    juce::File presetsFolder;
    juce::Array<juce::File> presetFiles;

    const juce::Point<float> designSize { 250.0f, 19.0f };
    const juce::Point<float> pixelSize { 500.0f, 38.0f };

    enum TimerIds { redDotRepaintTimer = 0, watcherStartTimer = 2 };

private:
    struct SaveTarget
    {
        juce::File file;
        juce::String name;
        bool insideFolder = false;
    };

    bool applyEntry (int index);
    void prepareAgainAfterLoad();
    void selectEntry (int index);
    void showCurrentPreset();
    void restoreAfterFailedLoad();

    void saveOverSelected();
    void saveAs (const juce::File& chosen);
    void writeSaveTarget (const SaveTarget& target, bool listAgain);
    SaveTarget saveTargetFor (const juce::File& chosen) const;
    juce::MemoryBlock presetBlockNamed (const juce::String& name) const;
    void reportFailedWrite();

    PluginProcessor& pluginProcessor;
    GlobalOptions globalOptions;
    std::unique_ptr<PresetDialogs> dialogs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerGui)
};
