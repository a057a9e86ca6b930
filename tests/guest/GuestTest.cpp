#include <gtest/gtest.h>

#include "editor/VersionWindowGui.h"
#include "guest/ProcessWideCalls.h"
#include "presets/UserGuides.h"
#include "processor/Platform.h"
#include "processor/PluginProcessor.h"
#include "resources/ArtworkStore.h"
#include "support/GuiTestSupport.h"
#include "support/ScopedEnvironment.h"
#include "support/ScratchFolder.h"

#include <memory>

// The plug-in is a guest in the host's process. It never forks the host,
// which would copy its page tables and make every thread of it, the audio
// threads too, fault on each page it next writes; and it makes no allocator
// call that works on the host's whole heap, which would walk every arena
// under its lock and hand back memory the host then faults in again.
namespace
{
    using ProcessWideCalls::Call;

    struct GuestInTheHost : ::testing::Test
    {
        ~GuestInTheHost() override { scratch.deleteRecursively(); }

        juce::File scratch = makeScratchFolder ("tamsel-guest");
        ScopedEnvironment shared { Platform::sharedFolderOverrideVariable, scratch.getChildFile ("shared").getFullPathName().toRawUTF8() };
    };

    // Opened by the processor, as a host does, painted once and closed.
    void openAndCloseWindow (PluginProcessor& processor)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        GuiTest::paint (*editor);
        processor.editorBeingDeleted (editor.get());
    }

    // The images are decoded as a window opens, and freed once the grace after
    // it runs out, and again with the last instance.
    TEST_F (GuestInTheHost, TheImagesComeAndGoWithoutAnAllocatorCallOnTheHostsHeap)
    {
        ProcessWideCalls::reset();
        auto processor = std::make_unique<PluginProcessor>();
        juce::SharedResourcePointer<ArtworkStore>()->setGrace (100);
        const auto decodesBefore = ArtworkStore::decodeCount();

        openAndCloseWindow (*processor);
        GuiTest::pumpMessagesFor (1000);
        const auto decodesOfTheFirstWindow = ArtworkStore::decodeCount() - decodesBefore;
        ASSERT_GT (decodesOfTheFirstWindow, 0);

        openAndCloseWindow (*processor);
        ASSERT_EQ (ArtworkStore::decodeCount() - decodesBefore, 2 * decodesOfTheFirstWindow)
            << "the images did not leave when the grace ran out";
        processor = nullptr;

        EXPECT_EQ (ProcessWideCalls::count (Call::mallocTrim), 0) << "malloc_trim calls";
        EXPECT_EQ (ProcessWideCalls::count (Call::mallopt), 0) << "mallopt calls";
    }

    // A user guide and the maker's site, each handed to an opener that shows
    // it and ends. Counted from the hand-over on: the framework itself may run
    // a program (to read the desktop's theme) as its first component is made.
    TEST_F (GuestInTheHost, OpenersStartWithoutForkingTheHost)
    {
        const auto bin = scratch.getChildFile ("bin");
        const auto report = scratch.getChildFile ("opened");
        bin.createDirectory();
        const auto stub = bin.getChildFile (UserGuides::opener);
        stub.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + report.getFullPathName() + "'\n", false, false, "\n");
        stub.setExecutePermission (true);
        const ScopedEnvironment path { "PATH", (bin.getFullPathName() + ":/usr/bin:/bin").toRawUTF8() };

        const auto guide = UserGuides::fileFor (UserGuides::Language::english);
        guide.create();
        UserGuides guides;
        int failures = 0;
        guides.onOpenFailed = [&] (const juce::File&) { ++failures; };
        PluginProcessor processor;
        VersionWindowGui about (processor);

        ProcessWideCalls::reset();
        ASSERT_TRUE (guides.open (guide));
        about.webLink.triggerClick();

        const auto opened = [&]
        {
            auto lines = juce::StringArray::fromLines (report.loadFileAsString().trim());
            lines.removeEmptyStrings();
            lines.sort (false);
            return lines;
        };

        for (int waited = 0; waited < 10000 && (guides.runningOpeners() > 0 || opened().size() < 2); waited += 20)
            GuiTest::pumpMessagesFor (20);

        EXPECT_EQ (guides.runningOpeners(), 0u);
        EXPECT_EQ (failures, 0);
        auto expected = juce::StringArray { guide.getFullPathName(), about.webLink.getURL().toString (false) };
        expected.sort (false);
        EXPECT_EQ (opened(), expected);
        EXPECT_EQ (ProcessWideCalls::count (Call::fork), 0) << "forks of the host";
    }
}
