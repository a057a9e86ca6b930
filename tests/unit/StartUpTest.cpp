#include <gtest/gtest.h>

#include "processor/Globals.h"
#include "processor/Platform.h"
#include "processor/PluginProcessor.h"
#include "support/PresetFiles.h"
#include "support/ScopedEnvironment.h"
#include "support/ScratchFolder.h"

#include <filesystem>
#include <functional>
#include <memory>

// What a new instance does to the preset library and to its own state: the
// library in a scratch folder, the instance made as a plug-in format (which
// may write) or as no format (which may not).
namespace
{
    using namespace PresetFiles;

    class StartUp : public ::testing::Test
    {
    public:
        void TearDown() override { scratch.deleteRecursively(); }

        std::unique_ptr<PluginProcessor> startInstance (juce::AudioProcessor::WrapperType wrapper) const
        {
            juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
            auto instance = std::make_unique<PluginProcessor>();
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
            return instance;
        }

        void write (const juce::String& name, const juce::MemoryBlock& bytes) const
        {
            folder.createDirectory();
            folder.getChildFile (name + extension).replaceWithData (bytes.getData(), bytes.getSize());
        }

        static float inputOf (PluginProcessor& instance)
        {
            auto* parameter = instance.apvts.getParameter (PluginProcessor::pInputSlider);
            return parameter->convertFrom0to1 (parameter->getValue());
        }

        // Both A/B snapshots hold the state the instance runs with.
        static void expectSnapshotsHoldTheState (PluginProcessor& instance)
        {
            juce::MemoryBlock state;
            instance.getStateInformation (state);
            EXPECT_EQ (instance.stateA, state);
            EXPECT_EQ (instance.stateB, state);
            EXPECT_EQ (instance.abState, 0);
        }

        juce::File scratch = makeScratchFolder ("tamsel-startup");
        ScopedEnvironment shared { Platform::sharedFolderOverrideVariable, scratch.getFullPathName().toRawUTF8() };
        juce::File folder = PresetManager::defaultPresetsFolder();
    };

    TEST_F (StartUp, EmptyFolderGetsDefaultWhichIsLoaded)
    {
        ASSERT_FALSE (folder.exists());
        auto instance = startInstance (juce::AudioProcessor::wrapperType_VST3);

        const auto defaultFile = folder.getChildFile ("Default" + extension);
        ASSERT_TRUE (defaultFile.existsAsFile());
        EXPECT_EQ (settingOf (defaultFile, PluginProcessor::pInputSlider), juce::String (inputOf (*instance), 1));
        EXPECT_EQ (settingOf (defaultFile, Globals::pPresetName), "Default");
        EXPECT_EQ (instance->getEXTRAState (Globals::pPresetName, Globals::pEXTRATree).toString(), "Default");
        EXPECT_EQ (instance->getEXTRAState (Globals::pPresetIndex, Globals::pEXTRATree).toString().getIntValue(), 0);
        expectSnapshotsHoldTheState (*instance);
    }

    // A library as an earlier instance left it: Default (input 4) and A.
    TEST_F (StartUp, LibraryUpToDateIsLoadedAndLeftByteForByte)
    {
        write ("Default", presetBlock (4.0));
        write ("A", presetBlock (1.0));
        startInstance (juce::AudioProcessor::wrapperType_VST3);

        const auto before = contentsBelow (folder);
        backdateEverything (folder);
        auto instance = startInstance (juce::AudioProcessor::wrapperType_VST3);

        EXPECT_EQ (contentsBelow (folder), before);
        EXPECT_TRUE (filesWrittenSinceBackdating (folder).isEmpty()) << filesWrittenSinceBackdating (folder).joinIntoString (", ");
        EXPECT_FLOAT_EQ (inputOf (*instance), 4.0f) << "Default is loaded";
        expectSnapshotsHoldTheState (*instance);
    }

    // No plug-in format (as while the build describes the plug-in): the
    // library is read-only, even where a writer would add or stamp files.
    TEST_F (StartUp, ReadOnlyLibraryIsNeverWritten)
    {
        struct Case
        {
            const char* what;
            std::function<void (const StartUp&)> lay;
            float loadedInput;
        };

        const Case cases[] {
            { "empty folder", [] (const StartUp&) {}, 0.0f },
            { "presets without their names stamped",
              [] (const StartUp& t) { t.write ("Default", presetBlock (4.0)); t.write ("A", presetBlock (1.0)); }, 4.0f },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            folder.deleteRecursively();
            c.lay (*this);
            const auto before = contentsBelow (folder);
            backdateEverything (folder);

            auto instance = startInstance (juce::AudioProcessor::wrapperType_Undefined);

            EXPECT_EQ (folder.exists(), ! before.empty()) << "no folder is created";
            EXPECT_EQ (contentsBelow (folder), before);
            EXPECT_TRUE (filesWrittenSinceBackdating (folder).isEmpty());
            EXPECT_FLOAT_EQ (inputOf (*instance), c.loadedInput);
        }
    }

    // A preset the codec refuses (text beside an element: 77 bytes that once
    // crashed every instance in the stamp) is neither loaded nor rewritten,
    // whether it is the Default or another preset.
    TEST_F (StartUp, RefusedPresetIsLeftAsItWas)
    {
        const auto refused = stateBlockOf (declaration + "<Tamsel>x<a><b/></a></Tamsel>");
        ASSERT_EQ (refused.getSize(), 77u);

        for (const auto* name : { "Default", "Shared" })
        {
            SCOPED_TRACE (name);
            folder.deleteRecursively();
            write (name, refused);

            const auto file = folder.getChildFile (name + extension);
            const std::filesystem::path path (file.getFullPathName().toStdString());
            using std::filesystem::perms;
            std::filesystem::permissions (path, perms::owner_read | perms::owner_write | perms::group_read);

            auto instance = startInstance (juce::AudioProcessor::wrapperType_VST3);

            juce::MemoryBlock after;
            file.loadFileAsData (after);
            EXPECT_EQ (after, refused);
            EXPECT_EQ (std::filesystem::status (path).permissions(), perms::owner_read | perms::owner_write | perms::group_read);
            EXPECT_EQ (std::filesystem::status (path).type(), std::filesystem::file_type::regular);
            EXPECT_FALSE (instance->presetFiles.contains (file)) << "a preset that cannot load is not listed";
            EXPECT_FLOAT_EQ (inputOf (*instance), 0.0f);
        }
    }
}
