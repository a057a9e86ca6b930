/*
 * Drives the preset bar: a list of the library's presets with save, save-as, previous and next
 * buttons, and a red dot drawn while the state carries the modified mark. Scanning asks the preset
 * manager for a listing, which also restamps the files, and fills the list with ids one above each
 * file's position. Applying an entry loads its file into the processor, prepares the processor
 * again and clears the mark. Saving goes through the dialogs, whose answers reach the bar only
 * through a SafePointer, and changes the state only after the manager has written the file.
 */
#include "presets/PresetManagerGui.h"

#include "presets/NativePresetDialogs.h"
#include "presets/PresetSettings.h"
#include "processor/Globals.h"
#include "processor/StateBlock.h"

#include <optional>

namespace
{
    // One second: both the period of the dot's repaint and the delay before the watcher starts.
    constexpr int timerPeriodMs = 1000;
    constexpr int buttonResetMs = 100;

    bool hasPresetExtension (const juce::String& fileName)
    {
        return fileName.endsWithIgnoreCase (Globals::PresetExtention);
    }

    // The name a chosen file stands for: its name without the extension when
    // it has one, else the whole name (the extension is then added).
    juce::String nameOfChosen (const juce::File& chosen)
    {
        const auto fileName = chosen.getFileName();
        return hasPresetExtension (fileName) ? fileName.dropLastCharacters (Globals::PresetExtention.length()) : fileName;
    }

    juce::File withPresetExtension (const juce::File& chosen)
    {
        return hasPresetExtension (chosen.getFileName()) ? chosen
                                                         : chosen.getSiblingFile (chosen.getFileName() + Globals::PresetExtention);
    }

    // The name the state's preset goes by, as the list shows it: none when the
    // state has settings but no name among them, "Empty" when it has none.
    std::optional<juce::String> presetNameInState (PluginProcessor& processor)
    {
        // Any text other than "InvalidTree" counts as the stored name; that text means the lookup
        // found none.
        const auto name = processor.getEXTRAState (Globals::pPresetName, Globals::pEXTRATree).toString();

        if (name != "InvalidTree")
            return name;

        if (! processor.apvts.state.getChildWithName (Globals::pEXTRATree).isValid())
            return juce::String ("Empty");

        return std::nullopt;
    }
}

//==============================================================================
PresetManagerGui::PresetManagerGui (PluginProcessor& owner, std::unique_ptr<PresetDialogs> questions)
    : juce::AudioProcessorEditor (owner),
      presetsFolder (owner.presetManager.presetsFolder),
      pluginProcessor (owner),
      globalOptions (owner.presetManager),
      dialogs (questions != nullptr ? std::move (questions) : std::make_unique<NativePresetDialogs>())
{
    // Each button gets its own look, so each look can carry that button's size from resized().
    const std::pair<juce::ToggleButton*, LAFs::ButtonLAF*> buttons[] {
        { &saveButton, &saveButtonLAF }, { &saveAsButton, &saveAsButtonLAF },
        { &previousButton, &previousButtonLAF }, { &nextButton, &nextButtonLAF }
    };

    for (auto [button, look] : buttons)
    {
        look->momentaryResetMs = buttonResetMs;
        button->setLookAndFeel (look);
        addAndMakeVisible (*button);
        button->addListener (this);
    }

    // onChange only rewires the menu's actions; the entry itself is applied by comboBoxChanged,
    // through the listener.
    presetComboBox.onChange = [this] { presetMenuChanged(); };
    presetComboBox.setLookAndFeel (&comboBoxLAF);
    presetComboBox.addListener (this);
    comboBoxLAF.setColour (juce::ComboBox::arrowColourId, juce::Colours::black);
    // Shown whenever selectEntry clears the selection, for example for a stored position outside
    // the list.
    presetComboBox.setTextWhenNothingSelected ("\t  Default");
    presetComboBox.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (presetComboBox);

    // Fills the list and shows the state's preset before either timer fires.
    scanPresets();

    // Both timers fire after one second; the watcher timer is stopped on its first call, so the
    // watcher is started only once.
    startTimer (redDotRepaintTimer, timerPeriodMs);
    startTimer (watcherStartTimer, timerPeriodMs);
}

PresetManagerGui::~PresetManagerGui()
{
    // Timers and the watcher stop first. Dialogs are released early, and any answer still pending
    // finds the SafePointer null once the bar is gone.
    stopTimer (redDotRepaintTimer);
    stopTimer (watcherStartTimer);
    pluginProcessor.stopRedDotWatcher();
    dialogs.reset();
    // The list's look is detached before comboBoxLAF, a member, is destroyed.
    presetComboBox.setLookAndFeel (nullptr);
}

//==============================================================================
void PresetManagerGui::scanPresets()
{
    repaint();
    // scan() also rewrites each file's stored index and name, so even a listing can write to the
    // shared folder.
    presetFiles = pluginProcessor.presetManager.scan();
    presetComboBox.clear (juce::dontSendNotification);

    // Ids start at 1 because id 0 means no selection: file i gets id i + 1.
    for (int i = 0; i < presetFiles.size(); ++i)
        presetComboBox.addItem (PresetManager::presetNameOf (presetFiles[i]), i + 1);

    showCurrentPreset();
}

// The entry that carries the state's preset name; the stored position only
// when the state names none. A name no entry carries is shown as it is.
void PresetManagerGui::showCurrentPreset()
{
    const auto name = presetNameInState (pluginProcessor);

    if (! name.has_value())
    {
        selectEntry (pluginProcessor.getEXTRAState (Globals::pPresetIndex, Globals::pEXTRATree).toString().getIntValue());
        return;
    }

    // setText selects the entry with exactly that text when there is one; otherwise it only shows
    // the text and leaves nothing selected.
    presetComboBox.setText (*name, juce::dontSendNotification);
    presetMenuChanged();

    // Example: a name carried by the fourth entry gives index 3, which is stored so the position
    // follows the name.
    if (const auto index = presetComboBox.getSelectedItemIndex(); index >= 0)
        pluginProcessor.setEXTRAState (index, Globals::pPresetIndex, Globals::pEXTRATree);
}

// The bar's own selections never notify, so they never apply a preset.
void PresetManagerGui::selectEntry (int index)
{
    presetComboBox.setSelectedItemIndex (index, juce::dontSendNotification);

    // An index outside the list, such as a stored 7 in a five-entry list, leaves the old selection
    // in place, so the selection is cleared instead.
    if (presetComboBox.getSelectedItemIndex() != index)
        presetComboBox.setSelectedId (0, juce::dontSendNotification);

    presetMenuChanged();
}

void PresetManagerGui::presetMenuChanged()
{
    auto* menu = presetComboBox.getRootMenu();

    if (menu == nullptr)
        return;

    const auto selectedId = presetComboBox.getSelectedId();

    for (juce::PopupMenu::MenuItemIterator entries (*menu); entries.next();)
    {
        auto& entry = entries.getItem();
        // Every entry loses its action, and only the selected one gets an action that applies it
        // again. Choosing the entry already selected leaves the list unchanged, yet it still
        // reloads. Its id minus 1 is its position.
        entry.action = nullptr;

        if (selectedId != 0 && entry.itemID == selectedId)
            entry.action = [safe = SafePointer<PresetManagerGui> (this), index = selectedId - 1]
            {
                if (safe != nullptr)
                    safe->applyEntry (index);
            };
    }
}

//==============================================================================
// Notifications come only from the user's own changes of the list.
void PresetManagerGui::comboBoxChanged (juce::ComboBox* box)
{
    // Index -1, when no entry is selected, applies nothing.
    if (box == &presetComboBox && presetComboBox.getSelectedItemIndex() >= 0)
        applyEntry (presetComboBox.getSelectedItemIndex());
}

bool PresetManagerGui::applyEntry (int index)
{
    // An index outside the list gives no file, and loadPreset then gives an empty block.
    const auto file = PresetManager::presetAt (presetFiles, index);
    const auto block = PresetManager::loadPreset (file);

    if (block.isEmpty())
    {
        // The folder changed since the last scan: show what is there now.
        scanPresets();
        return false;
    }

    auto& owner = pluginProcessor;

    // The delayed dry signal passes until the parameters are applied again.
    owner.bypassBtnValue.set (1.0f);
    owner.setEXTRAState (0, Globals::pVersion, Globals::pEXTRATree);
    owner.setStateInformation (block.getData(), (int) block.getSize());
    // Stored after setStateInformation, so the position is not replaced by whatever the loaded
    // state carries.
    owner.setEXTRAState (index, Globals::pPresetIndex, Globals::pEXTRATree);
    // The name is taken from the file name, as the list shows it, not from the preset's contents.
    setPresetNameIntoParameters (PresetManager::presetNameOf (file));
    needsEditorRefresh = 1;
    prepareAgainAfterLoad();

    // Only now: the load and the preparation change every parameter, which
    // the watcher would otherwise count as the user's changes.
    clearRedDot();
    // Selecting comes last so the list matches the loaded state, without notifying and so without
    // applying again.
    selectEntry (index);
    repaint();
    return true;
}

void PresetManagerGui::prepareAgainAfterLoad()
{
    auto& owner = pluginProcessor;
    // The spec the processor was last prepared with, reused so the rate and block size stay the
    // same.
    const auto spec = owner.processSpec.load();
    // Remembered so that processing which was already suspended stays suspended afterwards.
    const auto wasSuspended = owner.isSuspended();

    // Suspending waits for a block in flight; the wrapper outputs silence
    // until processing resumes.
    owner.suspendProcessing (true);
    owner.prepareToPlay (spec.sampleRate, (int) spec.maximumBlockSize);

    // Replaces the 1.0 set by applyEntry with the loaded bypass parameter's value, converted from
    // its normalised form.
    if (auto* bypass = owner.apvts.getParameter (PluginProcessor::pBypassBtn))
        owner.bypassBtnValue.set (bypass->convertFrom0to1 (bypass->getValue()));

    if (! wasSuspended)
        owner.suspendProcessing (false);
}

//==============================================================================
void PresetManagerGui::buttonClicked (juce::Button* button)
{
    const auto selectedId = presetComboBox.getSelectedId();

    if (button == &saveButton)
    {
        saveOverSelected();
    }
    else if (button == &saveAsButton)
    {
        repaint();
        askUserToSavePreset();
    }
    else if (button == &previousButton)
    {
        // Ids are one above positions: id 3 applies index 1, the entry above. With id 0 or 1
        // nothing happens.
        if (selectedId > 1)
            applyEntry (selectedId - 2);
    }
    else if (button == &nextButton)
    {
        // Id 3 of 5 applies index 3, the entry below. With nothing selected (id 0) and a non-empty
        // list, the first entry is applied.
        if (selectedId < presetComboBox.getNumItems())
            applyEntry (selectedId);
    }
}

// The file the entry shows, and only while it is still one of our presets:
// a listing taken now may put another file at the same place.
void PresetManagerGui::saveOverSelected()
{
    // When nothing is selected the index is -1, which gives no file, so saving asks for a name
    // instead.
    const auto file = PresetManager::presetAt (presetFiles, presetComboBox.getSelectedItemIndex());

    if (file == juce::File())
    {
        askUserToSavePreset();
        return;
    }

    // The file is gone or no longer holds our state: the bar lists again and offers that file in
    // the dialog.
    if (PresetManager::loadPreset (file).isEmpty())
    {
        scanPresets();
        askUserToSavePreset (file);
        return;
    }

    // Written in place without listing again, so the entry stays where it is.
    writeSaveTarget ({ file, PresetManager::presetNameOf (file), true }, false);
}

void PresetManagerGui::askUserToSavePreset (const juce::File& suggestion)
{
    // Starts at the suggested file, else at the presets folder.
    dialogs->chooseFileToSave (suggestion != juce::File() ? suggestion : presetsFolder,
                               [safe = SafePointer<PresetManagerGui> (this)] (const juce::File& chosen)
                               {
                                   if (safe != nullptr)
                                       safe->saveAs (chosen);
                               });
}

void PresetManagerGui::saveAs (const juce::File& chosen)
{
    // A cancelled dialog gives no file, and nothing happens.
    if (chosen == juce::File())
        return;

    const auto target = saveTargetFor (chosen);

    if (target.file == juce::File())
    {
        dialogs->showWarning (juce::translate ("Error whilst saving"),
                              juce::translate ("A preset name can be neither empty nor begin with a dot, "
                                               "and holds no character that file names may not hold."));
        return;
    }

    // A new file is written without asking; an existing one needs confirmation.
    if (! target.file.exists())
    {
        writeSaveTarget (target, true);
        return;
    }

    // The target is copied into the callback because the answer can come after this call has
    // returned.
    dialogs->confirmReplace (target.file, [safe = SafePointer<PresetManagerGui> (this), target] (bool replace)
    {
        if (safe != nullptr && replace)
            safe->writeSaveTarget (target, true);
    });
}

// Inside the presets folder a name is a preset's name; another folder chosen
// in the dialog receives an exported copy that changes nothing in the folder
// or in the state.
PresetManagerGui::SaveTarget PresetManagerGui::saveTargetFor (const juce::File& chosen) const
{
    const auto name = nameOfChosen (chosen);

    // A folder, a blank name or a hidden name gives no target, which saveAs reports as a warning.
    if (chosen.isDirectory() || name.trim().isEmpty() || name.startsWithChar ('.'))
        return {};

    // Outside the presets folder the chosen name is kept as typed and only the extension is added.
    if (chosen.getParentDirectory() != presetsFolder)
        return { withPresetExtension (chosen), name, false };

    const auto& library = pluginProcessor.presetManager;
    // "Default" in any letter case maps to the existing Default preset, so a differently cased one
    // is reused rather than a second one made. Other names must pass fileForName's checks.
    const auto file = name.equalsIgnoreCase ("Default") ? library.defaultPresetFile() : library.fileForName (name);

    if (file == juce::File())
        return {};

    // The name is read back from the file, so it matches what the list will show.
    return { file, PresetManager::presetNameOf (file), true };
}

// The state is changed only once its preset is safely written.
void PresetManagerGui::writeSaveTarget (const SaveTarget& target, bool listAgain)
{
    // When the write fails, nothing in the state changes.
    if (! pluginProcessor.presetManager.writePreset (target.file, presetBlockNamed (target.name)))
    {
        reportFailedWrite();
        return;
    }

    if (! target.insideFolder)
        return;

    setPresetNameIntoParameters (target.name);
    clearRedDot();

    if (listAgain)
    {
        scanPresets();

        // Only a file found in the new listing gets its position stored and selected.
        if (const auto index = presetFiles.indexOf (target.file); index >= 0)
        {
            pluginProcessor.setEXTRAState (index, Globals::pPresetIndex, Globals::pEXTRATree);
            selectEntry (index);
        }

        pluginProcessor.nonParamStateChanged = true;
    }
    else
    {
        needsEditorRefresh = 1;
    }

    repaint();
}

// The current state as the preset `name`, without the modified mark and with
// today's global options.
juce::MemoryBlock PresetManagerGui::presetBlockNamed (const juce::String& name) const
{
    juce::MemoryBlock state;
    pluginProcessor.getStateInformation (state);
    auto xml = StateBlock::decode (state);

    if (xml == nullptr)
        return {};

    PresetSettings::set (*xml, Globals::pPresetName, name);
    // The mark is set to 0 only where it already exists, so a saved preset does not load as
    // modified.
    PresetSettings::setWhereExists (*xml, Globals::pRedDotState, 0);
    globalOptions.carryInto (*xml);
    return StateBlock::encode (*xml);
}

void PresetManagerGui::reportFailedWrite()
{
    dialogs->showWarning (juce::translate ("Error whilst saving"), juce::translate ("Couldn't write to the specified file!"));
}

//==============================================================================
void PresetManagerGui::clearRedDot()
{
    pluginProcessor.setEXTRAState (0, Globals::pRedDotState, Globals::pEXTRATree);
    pluginProcessor.presetModified = false;
    repaint();
}

void PresetManagerGui::setPresetNameIntoParameters (const juce::String& name)
{
    pluginProcessor.setEXTRAState (name, Globals::pPresetName, Globals::pEXTRATree);
}

//==============================================================================
void PresetManagerGui::timerCallback (int timerId)
{
    if (timerId == watcherStartTimer)
    {
        // One-shot: the timer stops before the watcher starts.
        stopTimer (watcherStartTimer);
        pluginProcessor.startRedDotWatcher();
        return;
    }

    if (timerId != redDotRepaintTimer)
        return;

    // Repaints only the top-left corner where the dot is drawn: at most a quarter of the save-as
    // button's width and a third of its height, clamped to the bar.
    const auto width = juce::jmin (getWidth(), (int) ((float) saveAsButton.getWidth() * 0.25f));
    const auto height = juce::jmin (getHeight(), saveAsButton.getHeight() / 3);

    // Both sizes are zero while the bar has no size yet; nothing is repainted then.
    if (width > 0 && height > 0)
        repaint (0, 0, width, height);
}

void PresetManagerGui::paintOverChildren (juce::Graphics& g)
{
    if (! (bool) pluginProcessor.getEXTRAState (Globals::pRedDotState, Globals::pEXTRATree))
        return;

    // Example: a bar 500 pixels wide gives a 10-pixel dot.
    const auto diameter = (float) getWidth() / 50.0f;
    g.setColour (juce::Colour (0xffff0000));
    g.fillEllipse (0.0f, 0.0f, diameter, diameter);
}

void PresetManagerGui::resized()
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    // Maps design x values to pixels: on a bar twice designSize.x wide, scaleX (35) gives 70.
    const auto scaleX = [this, width] (float x) { return (int) (x * width / designSize.x); };
    const auto buttonHeight = (int) (19.0f * height / designSize.y);

    // Keeps each look's sizes in step with its button and sets needsAttach so the look picks up
    // the new size.
    const auto place = [buttonHeight] (juce::ToggleButton& button, LAFs::ButtonLAF& look, int x, int w)
    {
        button.setBounds (x, 0, w, buttonHeight);
        look.componentSize = { (float) w, (float) buttonHeight };
        look.imageSize = look.componentSize;
        look.imageCentre = look.componentSize / 2.0f;
        look.needsAttach = true;
    };

    place (saveButton, saveButtonLAF, 0, scaleX (35.0f));
    place (previousButton, previousButtonLAF, scaleX (38.0f), scaleX (11.0f));

    const auto listWidth = scaleX (150.0f);
    // The list is centred in both directions.
    presetComboBox.setBounds ((int) (width / 2.0f) - listWidth / 2, (int) (height / 2.0f) - buttonHeight / 2,
                              listWidth, buttonHeight);

    // The offset from pixelSize.x is truncated to an int before halving: a pixelSize.x of 300.6
    // gives 203, then 101.5, before scaling.
    place (nextButton, nextButtonLAF, scaleX ((float) (int) (pixelSize.x - 97.0f) / 2.0f), scaleX (11.0f));
    place (saveAsButton, saveAsButtonLAF, scaleX ((float) (int) (pixelSize.x - 70.0f) / 2.0f), scaleX (35.0f));
}
