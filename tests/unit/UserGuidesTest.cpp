#include <gtest/gtest.h>

#include "presets/UserGuides.h"
#include "processor/Platform.h"
#include "support/ScopedEnvironment.h"
#include "support/ScratchFolder.h"

#include <chrono>
#include <thread>

namespace
{
    class UserGuideOpener : public ::testing::Test
    {
    protected:
        UserGuideOpener()
        {
            // The opener found on the path writes each argument it receives,
            // followed by a zero byte, and then renames its report into place.
            bin.createDirectory();
            const auto stub = bin.getChildFile ("xdg-open");
            stub.replaceWithText ("#!/bin/sh\n"
                                  "out='" + report.getFullPathName() + "'\n"
                                  "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out.part\"\n"
                                  "mv \"$out.part\" \"$out\"\n",
                                  false, false, "\n");
            stub.setExecutePermission (true);
        }

        ~UserGuideOpener() override { scratch.deleteRecursively(); }

        // The arguments the stub received, once it has run.
        juce::StringArray receivedArguments() const
        {
            for (int waited = 0; waited < 10000 && ! report.existsAsFile(); waited += 10)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));

            juce::MemoryBlock bytes;
            report.loadFileAsData (bytes);

            juce::StringArray arguments;
            const auto* text = static_cast<const char*> (bytes.getData());

            for (size_t start = 0, i = 0; i < bytes.getSize(); ++i)
            {
                if (text[i] == '\0')
                {
                    arguments.add (juce::String::fromUTF8 (text + start, (int) (i - start)));
                    start = i + 1;
                }
            }

            return arguments;
        }

        juce::File scratch = makeScratchFolder ("tamsel-guides");
        juce::File bin = scratch.getChildFile ("bin");
        juce::File report = scratch.getChildFile ("report");
        ScopedEnvironment path { "PATH", (bin.getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin")).toRawUTF8() };
        ScopedEnvironment shared { Platform::sharedFolderOverrideVariable, scratch.getChildFile ("shared").getFullPathName().toRawUTF8() };
        UserGuides guides;
    };

    TEST_F (UserGuideOpener, GuidesLiveInTheProductFolder)
    {
        const auto guidesFolder = scratch.getFullPathName() + "/shared/Orvane/Tamsel/User Guides/";
        EXPECT_EQ (UserGuides::fileFor (UserGuides::Language::english).getFullPathName(), guidesFolder + "Tamsel User Guide-EN.pdf");
        EXPECT_EQ (UserGuides::fileFor (UserGuides::Language::german).getFullPathName(), guidesFolder + "Tamsel User Guide-DE.pdf");
        EXPECT_EQ (UserGuides::fileFor (UserGuides::Language::japanese).getFullPathName(), guidesFolder + "Tamsel User Guide-JA.pdf");
    }

   #if JUCE_LINUX
    TEST_F (UserGuideOpener, ThePathArrivesAsOneArgumentWhateverItHolds)
    {
        const auto marker = scratch.getChildFile ("ran");
        const juce::String folderNames[] {
            "User Guides",
            "it's \"quoted\"",
            "$(touch " + marker.getFullPathName() + ")",
            "`touch " + marker.getFullPathName() + "`; touch " + marker.getFullPathName(),
        };

        for (const auto& folderName : folderNames)
        {
            report.deleteFile();
            const auto guide = scratch.getChildFile (folderName).getChildFile ("Tamsel User Guide-EN.pdf");
            guide.create();

            EXPECT_TRUE (guides.open (guide)) << folderName;
            EXPECT_EQ (receivedArguments(), juce::StringArray { guide.getFullPathName() }) << folderName;
        }

        EXPECT_FALSE (marker.exists()) << "a shell ran part of a path";
    }

    TEST_F (UserGuideOpener, OnlyARegularFileIsOpened)
    {
        const auto missing = scratch.getChildFile ("missing.pdf");
        const auto folder = scratch.getChildFile ("folder.pdf");
        folder.createDirectory();
        const auto guide = UserGuides::fileFor (UserGuides::Language::german);

        EXPECT_FALSE (guides.open (missing));
        EXPECT_FALSE (guides.open (folder));
        EXPECT_FALSE (guides.open (UserGuides::Language::german));

        guide.create();
        EXPECT_TRUE (guides.open (UserGuides::Language::german));
        EXPECT_EQ (receivedArguments(), juce::StringArray { guide.getFullPathName() });
    }
   #endif
}
