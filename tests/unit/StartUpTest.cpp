#include <gtest/gtest.h>

#include "processor/Globals.h"
#include "processor/Platform.h"
#include "processor/PluginProcessor.h"
#include "support/PresetFiles.h"
#include "support/ScopedEnvironment.h"
#include "support/ScratchFolder.h"
#include "support/Watchdog.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// What a new instance does to the preset library and to its own state: the
// library in a scratch folder, the instance made as a plug-in format (which
// may write) or as no format (which may not).
namespace
{
    using namespace PresetFiles;

    class StartUp : public ::testing::Test
    {
    public:
        // Not by the framework's own deletion, whose listing corrupts memory
        // on some of the names the tests lay.
        void TearDown() override { std::filesystem::remove_all (scratch.getFullPathName().toStdString()); }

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

    // Names up to the longest a folder entry may have get their name stamp.
    TEST_F (StartUp, PresetsWithTheLongestNamesAreStamped)
    {
        const juce::StringArray names { juce::String::repeatedString ("x", 250 - extension.length()),
                                        juce::String::repeatedString ("y", 255 - extension.length()) };
        write ("Default", presetBlock (0.0));

        for (const auto& name : names)
            writeRaw (folder.getChildFile (name + extension).getFullPathName().toStdString(), presetBlock (1.0));

        auto instance = startInstance (juce::AudioProcessor::wrapperType_VST3);

        EXPECT_EQ (instance->presetFiles.size(), 3);

        for (const auto& name : names)
            EXPECT_EQ (settingOf (folder.getChildFile (name + extension), Globals::pPresetName), name);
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

    //==========================================================================
    // One entry of the preset folder that is not a plain preset file of ours:
    // how to lay it at a path, whether the library lists it, and the input
    // level the instance then starts with.
    struct OddEntry
    {
        const char* what;
        std::string name;
        std::function<void (const std::string& path)> lay;
        bool listed;
        float loadedInput;
    };

    std::function<void (const std::string&)> fileOf (const juce::MemoryBlock& bytes, mode_t mode)
    {
        return [bytes, mode] (const std::string& path)
        {
            std::ofstream (path, std::ios::binary).write (static_cast<const char*> (bytes.getData()), (std::streamsize) bytes.getSize());
            ASSERT_EQ (::chmod (path.c_str(), mode), 0);
        };
    }

    std::function<void (const std::string&)> linkTo (const std::string& target)
    {
        return [target] (const std::string& path) { ASSERT_EQ (::symlink (target.c_str(), path.c_str()), 0); };
    }

    // A link out of the folder, to an unstamped preset that the scan would
    // stamp if it wrote through links.
    std::function<void (const std::string&)> linkToPresetElsewhere (double inputValue)
    {
        return [inputValue] (const std::string& path)
        {
            const auto elsewhere = std::filesystem::path (path).parent_path().parent_path() / "Elsewhere.TamselPreset";
            fileOf (presetBlock (inputValue), 0644) (elsewhere.string());
            linkTo (elsewhere.string()) (path);
        };
    }

    void fifo (const std::string& path) { ASSERT_EQ (::mkfifo (path.c_str(), 0644), 0); }
    void folderAt (const std::string& path) { ASSERT_EQ (::mkdir (path.c_str(), 0755), 0); }

    void socketAt (const std::string& path)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        ASSERT_LT (path.size(), sizeof (address.sun_path));
        path.copy (address.sun_path, path.size());

        const auto fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE (fd, 0);
        EXPECT_EQ (::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);
        ::close (fd);
    }

    // Overlong forms, which the framework's directory listing copies into too
    // small a string.
    std::string overlongName()
    {
        std::string name = "x";

        for (int i = 0; i < 24; ++i)
            name += "\xc1\x81";

        return name + ".TamselPreset";
    }

    std::set<std::string> rawNamesIn (const juce::File& folder)
    {
        std::set<std::string> names;

        for (const auto& entry : std::filesystem::directory_iterator (folder.getFullPathName().toStdString()))
            names.insert (entry.path().filename().string());

        return names;
    }

    // Whether the instance can run: a block of a tone comes out finite, and
    // its state can be saved.
    void expectUsable (PluginProcessor& instance)
    {
        instance.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (ch, i, 0.25f * std::sin (0.05f * (float) i));

        instance.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (ch, i))) << "channel " << ch << ", sample " << i;

        juce::MemoryBlock state;
        instance.getStateInformation (state);
        EXPECT_FALSE (state.isEmpty());
        instance.releaseResources();
    }

    // A file of any kind, a link of any kind or a name in any bytes, shared
    // into the folder, leaves every instance able to start, and is left
    // exactly as it was: it is read only when it is a regular file (through
    // a link too), and replaced only when it is a regular file of its own
    // that may be written. The tests may run as root, whom no mode bit stops:
    // the read-only and unreadable rows show that the plug-in goes by the
    // mode bits itself.
    TEST_F (StartUp, AnyEntryOfTheFolderLeavesStartUpWorkingAndIsLeftAsItWas)
    {
        const auto unstamped = presetBlock (1.0);

        // Text beside an element: 77 bytes that the codec refuses, and that
        // once crashed every instance in the stamp.
        const auto refused = stateBlockOf (declaration + "<Tamsel>x<a><b/></a></Tamsel>");
        ASSERT_EQ (refused.getSize(), 77u);

        const OddEntry entries[] {
            { "a FIFO", "Pipe.TamselPreset", fifo, false, 0.0f },
            { "a FIFO as the Default", "Default.TamselPreset", fifo, false, 0.0f },
            { "a socket", "Socket.TamselPreset", socketAt, false, 0.0f },
            { "a link to an endless device", "Zero.TamselPreset", linkTo ("/dev/zero"), false, 0.0f },
            { "a link to a preset elsewhere", "Linked.TamselPreset", linkToPresetElsewhere (1.0), true, 0.0f },
            { "a Default that links elsewhere", "Default.TamselPreset", linkToPresetElsewhere (3.0), true, 3.0f },
            { "a dangling link", "Dangling.TamselPreset", linkTo ("Nowhere.TamselPreset"), false, 0.0f },
            { "a link to itself", "Loop.TamselPreset", linkTo ("Loop.TamselPreset"), false, 0.0f },
            { "a read-only preset", "Locked.TamselPreset", fileOf (unstamped, 0444), true, 0.0f },
            { "a read-only Default", "Default.TamselPreset", fileOf (presetBlock (3.0), 0444), true, 3.0f },
            { "an unreadable preset", "Secret.TamselPreset", fileOf (unstamped, 0000), false, 0.0f },
            { "a folder", "Folder.TamselPreset", folderAt, false, 0.0f },
            { "a preset the codec refuses", "Shared.TamselPreset", fileOf (refused, 0640), false, 0.0f },
            { "a Default the codec refuses", "Default.TamselPreset", fileOf (refused, 0640), false, 0.0f },
            { "a name that is not UTF-8, stamped as it should be", "bad\xff\xfe" "name.TamselPreset",
              fileOf (presetBlock (1.0, setting (Globals::pPresetName, "bad&#65533;&#65533;name")), 0644),
              true, 0.0f },
            { "a name the framework cannot hold", overlongName(), fileOf (unstamped, 0644), false, 0.0f },
        };

        for (const auto& entry : entries)
        {
            SCOPED_TRACE (entry.what);
            const Watchdog watchdog (std::string ("starting an instance beside ") + entry.what, std::chrono::seconds (10));

            std::filesystem::remove_all (folder.getFullPathName().toStdString());
            ASSERT_TRUE (folder.createDirectory());
            const auto path = folder.getFullPathName().toStdString() + "/" + entry.name;
            entry.lay (path);
            const auto before = entryOnDisk (path);

            auto instance = startInstance (juce::AudioProcessor::wrapperType_VST3);

            EXPECT_EQ (entryOnDisk (path), before);

            std::set<std::string> expectedNames { entry.name, "Default.TamselPreset" };
            EXPECT_EQ (rawNamesIn (folder), expectedNames) << "a Default is added only where its name is free";

            const auto* listed = std::find_if (instance->presetFiles.begin(), instance->presetFiles.end(),
                                               [&path] (const juce::File& f) { return f.getFullPathName().toStdString() == path; });
            EXPECT_EQ (listed != instance->presetFiles.end(), entry.listed);

            if (listed != instance->presetFiles.end())
            {
                EXPECT_FALSE (PresetManager::loadPreset (*listed).isEmpty()) << "a listed entry loads";
            }

            EXPECT_FLOAT_EQ (inputOf (*instance), entry.loadedInput);
            expectUsable (*instance);
        }
    }
}
