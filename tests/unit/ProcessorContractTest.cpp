/*
 * Checks the processor against what a host relies on. It accepts only stereo in to stereo out,
 * gives fixed answers about buses, precision, tail, MIDI and editor, and has one program that
 * ignores changes. It also covers the red-dot state being written only while its watcher runs, the
 * preset-name rule, and how the shared folder is found from environment variables.
 */
#include <gtest/gtest.h>

#include "processor/Globals.h"
#include "processor/Platform.h"
#include "processor/PluginProcessor.h"
#include "support/ScopedEnvironment.h"

#include <cstdlib>

namespace
{
    using Set = juce::AudioChannelSet;

    // Channel counts rather than channel sets, so that the table holds no
    // framework objects beyond the framework's own lifetime.
    struct LayoutCase
    {
        // name becomes the generated test's suffix through layoutName, so each row needs a
        // distinct name of letters and digits.
        const char* name;
        int inputs, outputs;
        bool accepted;
    };

    class BusLayouts : public ::testing::TestWithParam<LayoutCase> {};

    TEST_P (BusLayouts, OnlyStereoInToStereoOutIsAccepted)
    {
        PluginProcessor processor;
        juce::AudioProcessor::BusesLayout layout;
        // A count of 0 gives the empty channel set, which is how the DisabledInput and
        // DisabledOutput rows describe a switched-off bus.
        layout.inputBuses.add (Set::canonicalChannelSet (GetParam().inputs));
        layout.outputBuses.add (Set::canonicalChannelSet (GetParam().outputs));
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), GetParam().accepted);
    }

    std::string layoutName (const ::testing::TestParamInfo<LayoutCase>& layoutCase)
    {
        return layoutCase.param.name;
    }

    // QuadToQuad shows that matching input and output counts are not enough; only two channels on
    // each side pass.
    INSTANTIATE_TEST_SUITE_P (Processor, BusLayouts, ::testing::Values (
        LayoutCase { "StereoToStereo", 2, 2, true },
        LayoutCase { "MonoToMono", 1, 1, false },
        LayoutCase { "MonoToStereo", 1, 2, false },
        LayoutCase { "StereoToMono", 2, 1, false },
        LayoutCase { "DisabledInput", 0, 2, false },
        LayoutCase { "DisabledOutput", 2, 0, false },
        LayoutCase { "QuadToQuad", 4, 4, false }), layoutName);

    TEST (Processor, AnswersTheHostsQuestions)
    {
        PluginProcessor processor;
        EXPECT_EQ (processor.getName(), "Tamsel");
        EXPECT_EQ (processor.getBusCount (true), 1);
        EXPECT_EQ (processor.getBusCount (false), 1);
        EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
        EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
        EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
        EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
        EXPECT_TRUE (processor.supportsDoublePrecisionProcessing());
        // Double precision is in use straight after construction, with no prepareToPlay in
        // between.
        EXPECT_TRUE (processor.isUsingDoublePrecision());
        EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 0.0);
        EXPECT_FALSE (processor.acceptsMidi());
        EXPECT_FALSE (processor.producesMidi());
        EXPECT_FALSE (processor.isMidiEffect());
        EXPECT_TRUE (processor.hasEditor());
    }

    TEST (Processor, HasOneUnnamedProgramThatCannotChange)
    {
        PluginProcessor processor;
        // Index 3 is past the single program, and the rename targets program 0; neither call
        // changes the count, the current index or the name.
        processor.setCurrentProgram (3);
        processor.changeProgramName (0, "Renamed");
        EXPECT_EQ (processor.getNumPrograms(), 1);
        EXPECT_EQ (processor.getCurrentProgram(), 0);
        EXPECT_EQ (processor.getProgramName (0), "");
    }

    TEST (Processor, RedDotIsWrittenOnlyWhileTheWatcherRuns)
    {
        PluginProcessor processor;
        auto* input = processor.apvts.getParameter (PluginProcessor::pInputSlider);

        // Before startRedDotWatcher, a parameter change and a timer tick must not write the
        // red-dot state, so it still reads InvalidTree.
        input->setValueNotifyingHost (0.7f);
        processor.timerCallback (0);
        EXPECT_EQ (processor.getEXTRAState (Globals::pRedDotState, Globals::pEXTRATree).toString(), "InvalidTree");

        processor.startRedDotWatcher();
        // Once the watcher runs, a change reported for pTXEmuSlider alone still writes nothing;
        // only the later input-slider change sets the state to 1, without marking the preset
        // modified.
        processor.parameterChanged (PluginProcessor::pTXEmuSlider, 1.0f);
        processor.timerCallback (0);
        EXPECT_EQ (processor.getEXTRAState (Globals::pRedDotState, Globals::pEXTRATree).toString(), "InvalidTree");

        input->setValueNotifyingHost (0.2f);
        processor.timerCallback (0);
        EXPECT_EQ ((int) processor.getEXTRAState (Globals::pRedDotState, Globals::pEXTRATree), 1);
        EXPECT_FALSE (processor.presetModified);
        processor.stopRedDotWatcher();
    }

    TEST (Globals, PresetNameIsTheFileNameWithoutTheExtension)
    {
        // With any other count, dropLastCharacters would leave part of the extension or cut into
        // the name.
        EXPECT_EQ (Globals::NumOfCharsToDrop, Globals::PresetExtention.length());
        const juce::String fileName = "Default" + Globals::PresetExtention;
        EXPECT_EQ (fileName.dropLastCharacters (Globals::NumOfCharsToDrop), "Default");
    }

    TEST (Platform, OverrideVariableRedirectsTheSharedFolder)
    {
        ScopedEnvironment shared (Platform::sharedFolderOverrideVariable, "/tmp/tamsel-elsewhere");
        EXPECT_EQ (Platform::sharedDocumentsFolder().getFullPathName(), "/tmp/tamsel-elsewhere");
        EXPECT_EQ (Platform::productFolder().getFullPathName(), "/tmp/tamsel-elsewhere/Orvane/Tamsel");

        // Constructed after the variable is set, so the preset manager's folder is built under the
        // redirected product folder.
        PluginProcessor processor;
        EXPECT_EQ (processor.presetManager.presetsFolder.getFullPathName(), "/tmp/tamsel-elsewhere/Orvane/Tamsel/Presets");
    }

   #if JUCE_LINUX
    TEST (Platform, LinuxUsesTheUsersDataFolder)
    {
        // The override is cleared first so it cannot shadow the Linux lookup; each inner block
        // ends before the next sets XDG_DATA_HOME again.
        ScopedEnvironment shared (Platform::sharedFolderOverrideVariable, nullptr);

        {
            ScopedEnvironment xdg ("XDG_DATA_HOME", "/tmp/xdg-data");
            EXPECT_EQ (Platform::sharedDocumentsFolder().getFullPathName(), "/tmp/xdg-data");
        }
        {
            // A relative XDG_DATA_HOME is not used; the folder falls back to .local/share under
            // HOME.
            ScopedEnvironment xdg ("XDG_DATA_HOME", "relative/path");
            ScopedEnvironment home ("HOME", "/tmp/some-home");
            EXPECT_EQ (Platform::sharedDocumentsFolder().getFullPathName(), "/tmp/some-home/.local/share");
        }
    }
   #endif
}
