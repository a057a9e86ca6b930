#pragma once

#include "presets/PresetDialogs.h"
#include "presets/PresetManagerGui.h"
#include "processor/Platform.h"
#include "processor/PluginProcessor.h"
#include "support/PresetFiles.h"
#include "support/ScopedEnvironment.h"
#include "support/ScratchFolder.h"

#include <functional>
#include <memory>
#include <vector>

// What the user answers to the preset bar's dialogs, and what was asked.
struct DialogScript
{
    // The file the save dialog returns (no file: cancelled). Without a
    // chooser the dialog stays open until `pendingChoice` is called.
    std::function<juce::File()> choose;
    bool replace = true;

    int saveDialogs = 0, replaceQuestions = 0;
    juce::StringArray warnings;
    juce::Array<juce::File> startingPoints;
    std::function<void (const juce::File&)> pendingChoice;
};

class ScriptedDialogs : public PresetDialogs
{
public:
    explicit ScriptedDialogs (std::shared_ptr<DialogScript> s) : script (std::move (s)) {}

    void chooseFileToSave (const juce::File& startingPoint, std::function<void (const juce::File&)> onChosen) override
    {
        ++script->saveDialogs;
        script->startingPoints.add (startingPoint);

        if (script->choose)
            onChosen (script->choose());
        else
            script->pendingChoice = std::move (onChosen);
    }

    void confirmReplace (const juce::File&, std::function<void (bool)> onAnswer) override
    {
        ++script->replaceQuestions;
        onAnswer (script->replace);
    }

    void showWarning (const juce::String& title, const juce::String& message) override
    {
        script->warnings.add (title + ": " + message);
    }

private:
    std::shared_ptr<DialogScript> script;
};

// The processor, noting whether processing was suspended at each preparation.
struct WatchedProcessor : PluginProcessor
{
    void prepareToPlay (double sampleRate, int samplesPerBlock) override
    {
        suspendedAtPreparation.push_back (isSuspended());
        PluginProcessor::prepareToPlay (sampleRate, samplesPerBlock);
    }

    std::vector<bool> suspendedAtPreparation;
};

// A processor of a plug-in format (so it may write presets) whose shared
// folder is a scratch folder of its own, holding the presets Default, A, B
// and C with the input levels 0, 1, 2 and 3.
class PresetBarWorld
{
public:
    PresetBarWorld()
    {
        // The library exists before the instance, as it does when a host
        // opens the plug-in: the start-up sequence finds it and loads Default.
        folder = PresetManager::defaultPresetsFolder();
        folder.createDirectory();

        for (const auto& [name, input] : { std::pair<const char*, double> { "Default", 0.0 }, { "A", 1.0 }, { "B", 2.0 }, { "C", 3.0 } })
            writeFile (name + PresetFiles::extension, PresetFiles::presetBlock (input));

        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
        processor = std::make_unique<WatchedProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        jassert (processor->presetManager.presetsFolder == folder);
    }

    ~PresetBarWorld()
    {
        bar.reset();
        processor.reset();
        scratch.deleteRecursively();
    }

    void makeBar()
    {
        bar = std::make_unique<PresetManagerGui> (*processor, std::make_unique<ScriptedDialogs> (script));
        bar->setSize (250, 19);
    }

    juce::File writeFile (const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    float valueOf (const juce::String& id) const
    {
        auto* parameter = processor->apvts.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    void set (const juce::String& id, float value) const
    {
        auto* parameter = processor->apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    float input() const { return valueOf (PluginProcessor::pInputSlider); }
    void setInput (float value) const { set (PluginProcessor::pInputSlider, value); }

    // The user picks an entry of the list.
    void choose (int index) const { bar->presetComboBox.setSelectedItemIndex (index, juce::sendNotificationSync); }

    void click (juce::Button& button) const { bar->buttonClicked (&button); }

    bool redDot() const { return (bool) processor->getEXTRAState (Globals::pRedDotState, Globals::pEXTRATree); }

    // The watcher's tick, as the processor's timer would run it.
    void tick() const { processor->timerCallback (0); }

    // "name:input" of every file in the presets folder, sorted.
    juce::String folderSummary() const
    {
        juce::StringArray entries;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
            entries.add (entry.getFile().getFileName().upToLastOccurrenceOf (PresetFiles::extension, false, true) + ":"
                         + PresetFiles::settingOf (entry.getFile(), PluginProcessor::pInputSlider));

        entries.sort (false);
        return entries.joinIntoString (" ");
    }

    juce::File scratch = makeScratchFolder ("tamsel-bar");
    ScopedEnvironment shared { Platform::sharedFolderOverrideVariable, scratch.getFullPathName().toRawUTF8() };
    std::unique_ptr<WatchedProcessor> processor;
    juce::File folder;
    std::shared_ptr<DialogScript> script = std::make_shared<DialogScript>();
    std::unique_ptr<PresetManagerGui> bar;
};
