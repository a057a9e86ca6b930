#include <gtest/gtest.h>

#include "editor/VersionWindowGui.h"
#include "presets/UserGuides.h"
#include "processor/PluginProcessor.h"
#include "processor/Platform.h"
#include "support/GuiTestSupport.h"
#include "support/ScopedEnvironment.h"
#include "support/ScratchFolder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include <csignal>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
            writeOpener ("out='" + report.getFullPathName() + "'\n"
                         "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out.part\"\n"
                         "mv \"$out.part\" \"$out\"\n");
            guides.onOpenFailed = [this] (const juce::File& guide) { failures.add (guide.getFullPathName()); };
        }

        void writeOpener (const juce::String& body)
        {
            const auto stub = bin.getChildFile (UserGuides::opener);
            stub.replaceWithText ("#!/bin/sh\n" + body, false, false, "\n");
            stub.setExecutePermission (true);
        }

        // An opener that reports its process id, then stays like a viewer.
        void writeLingeringOpener (const char* seconds)
        {
            report.deleteFile();
            writeOpener ("echo $$ > '" + report.getFullPathName() + ".part'\n"
                         "mv '" + report.getFullPathName() + ".part' '" + report.getFullPathName() + "'\n"
                         "sleep " + seconds + "\n");
        }

        ~UserGuideOpener() override { scratch.deleteRecursively(); }

        // Every opener here renames its report into place once it is whole.
        void waitForReport() const
        {
            for (int waited = 0; waited < 10000 && ! report.existsAsFile(); waited += 10)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        // The arguments the stub received, once it has run.
        juce::StringArray receivedArguments() const
        {
            waitForReport();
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

        // The process id an opener wrote into the report, once it has.
        int reportedProcessId() const
        {
            waitForReport();
            return report.loadFileAsString().trim().getIntValue();
        }

        juce::File scratch = makeScratchFolder ("tamsel-guides");
        juce::File bin = scratch.getChildFile ("bin");
        juce::File report = scratch.getChildFile ("report");
        ScopedEnvironment path { "PATH", (bin.getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin")).toRawUTF8() };
        ScopedEnvironment shared { Platform::sharedFolderOverrideVariable, scratch.getChildFile ("shared").getFullPathName().toRawUTF8() };
        UserGuides guides;
        juce::StringArray failures;
    };

   #if JUCE_LINUX
    // "Z" for a zombie, "" once the process is gone (collected).
    juce::String processState (int processId)
    {
        const auto stat = juce::File ("/proc/" + juce::String (processId) + "/stat").loadFileAsString();
        return stat.fromLastOccurrenceOf (")", false, false).trim().substring (0, 1);
    }

    // The fields of a process's stat after its name: state, parent, ...
    juce::StringArray statFields (const juce::File& processFolder)
    {
        const auto stat = processFolder.getChildFile ("stat").loadFileAsString();
        return juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), true);
    }

    // This process's children, running or zombies, as "id (state)".
    juce::StringArray childProcesses()
    {
        juce::StringArray children;

        for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
        {
            const auto fields = statFields (entry);

            if (fields.size() > 1 && fields[1].getIntValue() == (int) ::getpid())
                children.add (entry.getFileName() + " (" + fields[0] + ")");
        }

        return children;
    }

    int parentOf (int processId)
    {
        return statFields (juce::File ("/proc/" + juce::String (processId)))[1].getIntValue();
    }

    bool waitUntil (std::function<bool()> done, int timeoutMs = 10000)
    {
        for (int waited = 0; waited < timeoutMs; waited += 20)
        {
            if (done())
                return true;

            GuiTest::pumpMessagesFor (20);
        }

        return done();
    }
   #endif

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

    // A guide that is there but that no opener shows is reported with its
    // path: an opener that is not installed at once, one that fails (xdg-open
    // ends with 3 when it finds no program for the file) once it has ended.
    TEST_F (UserGuideOpener, AGuideThatCannotBeShownIsReported)
    {
        const auto guide = UserGuides::fileFor (UserGuides::Language::english);
        guide.create();

        writeOpener ("exit 3\n");
        EXPECT_TRUE (guides.open (guide));
        EXPECT_TRUE (waitUntil ([this] { return failures.size() == 1; })) << "a failing opener went unreported";
        EXPECT_EQ (failures, juce::StringArray { guide.getFullPathName() });
        EXPECT_EQ (guides.runningOpeners(), 0u);

        failures.clear();
        bin.getChildFile (UserGuides::opener).deleteFile();
        {
            ScopedEnvironment noOpener { "PATH", bin.getFullPathName().toRawUTF8() };
            EXPECT_TRUE (guides.open (guide)) << "the guide is there";
        }
        EXPECT_TRUE (waitUntil ([this] { return failures.size() == 1; })) << "no opener on the path went unreported";
        EXPECT_EQ (failures, juce::StringArray { guide.getFullPathName() }) << "no opener on the path";

        // An opener that shows the guide is no failure.
        failures.clear();
        writeOpener ("exit 0\n");
        EXPECT_TRUE (guides.open (guide));
        EXPECT_TRUE (waitUntil ([this] { return guides.runningOpeners() == 0; }));
        EXPECT_TRUE (failures.isEmpty());
    }

    // The opener, and the viewer it may start, get none of the host's
    // descriptors: neither one the host left open to its children nor the
    // pipe that tells how the opener ended.
    TEST_F (UserGuideOpener, TheOpenerGetsNoneOfTheHostsDescriptors)
    {
        const auto guide = UserGuides::fileFor (UserGuides::Language::english);
        guide.create();
        const auto leftOpen = ::open ("/dev/null", O_RDONLY);
        ASSERT_GE (leftOpen, 0);
        writeOpener ("seen=''\n"
                     "for fd in 3 4 5 " + juce::String (leftOpen) + "; do\n"
                     "    [ -e /proc/$$/fd/$fd ] && seen=\"$seen $fd\"\n"
                     "done\n"
                     "echo \"$seen\" > '" + report.getFullPathName() + ".part'\n"
                     "mv '" + report.getFullPathName() + ".part' '" + report.getFullPathName() + "'\n");

        EXPECT_TRUE (guides.open (guide));
        waitForReport();
        const auto seen = report.loadFileAsString().trim();
        EXPECT_TRUE (seen.isEmpty()) << "descriptors the opener got: " << seen;
        ::close (leftOpen);
    }

    // The opener (with the viewer it waits for) may outlive the window; once
    // it ends, nothing of it is left, whether the window was still open or not.
    TEST_F (UserGuideOpener, NoOpenerIsLeftAZombie)
    {
        const auto guide = UserGuides::fileFor (UserGuides::Language::english);
        guide.create();
        writeLingeringOpener ("0.1");
        ASSERT_TRUE (guides.open (guide));
        const auto whileOpen = reportedProcessId();
        ASSERT_GT (whileOpen, 0);
        EXPECT_TRUE (waitUntil ([&] { return processState (whileOpen).isEmpty(); }))
            << "ended while the window was open, left as " << processState (whileOpen);

        auto window = std::make_unique<UserGuides>();
        writeLingeringOpener ("2");
        ASSERT_TRUE (window->open (guide));
        const auto afterClosing = reportedProcessId();
        ASSERT_GT (afterClosing, 0);
        window = nullptr;
        const auto state = processState (afterClosing);
        EXPECT_TRUE (state.isNotEmpty() && state != "Z") << "not running when the window closed: " << state;
        EXPECT_TRUE (waitUntil ([&] { return processState (afterClosing).isEmpty(); }))
            << "ended after the window closed, left as " << processState (afterClosing);

        EXPECT_TRUE (childProcesses().isEmpty()) << childProcesses().joinIntoString (" ");
    }

    // The host's children are the host's own business: the opener, and
    // whatever starts it, is never one of them, from the moment the guide is
    // handed over, while it runs, once the window has closed and once it ends.
    TEST_F (UserGuideOpener, NoOpenerIsEverAChildOfTheHost)
    {
        const auto guide = UserGuides::fileFor (UserGuides::Language::english);
        guide.create();
        const auto noChildren = [] (const char* when)
        {
            EXPECT_TRUE (childProcesses().isEmpty()) << when << ": " << childProcesses().joinIntoString (" ");
        };

        auto window = std::make_unique<UserGuides>();
        writeLingeringOpener ("3");
        ASSERT_TRUE (window->open (guide));
        noChildren ("once the guide was handed over");

        const auto openerId = reportedProcessId();
        ASSERT_GT (openerId, 0);
        EXPECT_NE (parentOf (openerId), (int) ::getpid());
        GuiTest::pumpMessagesFor (2 * UserGuides::pollIntervalMs);
        noChildren ("while the opener runs");

        window = nullptr;
        noChildren ("once the window closed");
        EXPECT_TRUE (waitUntil ([&] { return processState (openerId).isEmpty(); }))
            << "left as " << processState (openerId);
        noChildren ("once the opener ended");

        // One that fails, ended before the window closes.
        writeOpener ("exit 1\n");
        window = std::make_unique<UserGuides>();
        window->onOpenFailed = guides.onOpenFailed;
        ASSERT_TRUE (window->open (guide));
        noChildren ("once a failing opener was handed the guide");
        EXPECT_TRUE (waitUntil ([this] { return failures.size() == 1; })) << "the failure went unreported";
        window = nullptr;
        noChildren ("once the window closed after the failure");
    }

    // The About box's link to the maker's site goes out the same way: the
    // opener gets the address and leaves no child of the host behind.
    TEST_F (UserGuideOpener, TheMakersSiteOpensWithoutLeavingAChildOfTheHost)
    {
        PluginProcessor processor;
        VersionWindowGui about (processor);
        about.webLink.triggerClick();

        EXPECT_TRUE (waitUntil ([this] { return report.existsAsFile(); })) << "the opener never ran";
        EXPECT_EQ (receivedArguments(), juce::StringArray { about.webLink.getURL().toString (false) });
        EXPECT_TRUE (waitUntil ([] { return childProcesses().isEmpty(); }))
            << "left behind: " << childProcesses().joinIntoString (" ");
    }

    // The opener, and whatever it starts, runs in a session and process group
    // of its own, so a hang-up or an interrupt meant for the host's terminal
    // does not end it; it starts with every signal at its default action and
    // none blocked, whatever the host ignores or blocks.
    TEST_F (UserGuideOpener, TheOpenerRunsInASessionOfItsOwnWithTheDefaultSignals)
    {
        const auto guide = UserGuides::fileFor (UserGuides::Language::english);
        guide.create();
        writeLingeringOpener ("2");

        struct sigaction ignore {}, previousHangUp {}, previousPipe {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset (&ignore.sa_mask);
        ::sigaction (SIGHUP, &ignore, &previousHangUp);
        ::sigaction (SIGPIPE, &ignore, &previousPipe);
        sigset_t blocked, previousMask;
        sigemptyset (&blocked);
        sigaddset (&blocked, SIGUSR1);
        sigaddset (&blocked, SIGTERM);
        ::pthread_sigmask (SIG_BLOCK, &blocked, &previousMask);

        const auto opened = guides.open (guide);

        ::pthread_sigmask (SIG_SETMASK, &previousMask, nullptr);
        ::sigaction (SIGPIPE, &previousPipe, nullptr);
        ::sigaction (SIGHUP, &previousHangUp, nullptr);
        ASSERT_TRUE (opened);

        const auto openerId = reportedProcessId();
        ASSERT_GT (openerId, 0);
        const auto process = juce::File ("/proc/" + juce::String (openerId));
        const auto fields = statFields (process);
        ASSERT_GT (fields.size(), 3) << "the opener ended before it was looked at";
        EXPECT_NE (fields[3].getIntValue(), (int) ::getsid (0)) << "the opener is in the host's session";
        EXPECT_NE (fields[2].getIntValue(), (int) ::getpgrp()) << "the opener is in the host's process group";

        const auto status = juce::StringArray::fromLines (process.getChildFile ("status").loadFileAsString());
        // The C library keeps the few signals below SIGRTMIN that are not
        // standard ones for itself, and leaves them ignored in what it spawns.
        auto reserved = (uint64_t) 0;
        for (int signal = 32; signal < SIGRTMIN; ++signal)
            reserved |= (uint64_t) 1 << (signal - 1);

        for (const auto* field : { "SigIgn:", "SigBlk:" })
        {
            const auto* line = std::find_if (status.begin(), status.end(),
                                             [field] (const juce::String& l) { return l.startsWith (field); });
            ASSERT_NE (line, status.end()) << field;
            const auto mask = (uint64_t) line->fromFirstOccurrenceOf (":", false, false).trim().getHexValue64();
            EXPECT_EQ (mask & ~reserved, 0u) << line->toStdString();
        }
    }

    // Starting the opener leaves the host's memory as it was: a fork would
    // mark every writable page of the host copy-on-write, and each thread of
    // the host, its audio threads too, would then fault on each page it next
    // writes. A thread of the host keeps writing a large buffer meanwhile.
    class PageWriter
    {
    public:
        static constexpr size_t pageSize = 4096;
        static constexpr size_t pages = 32768; // 128 MiB

        PageWriter()
        {
            memory = ::mmap (nullptr, pages * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

            // A fork would cost a fault per huge page rather than per page.
            if (memory != MAP_FAILED)
                ::madvise (memory, pages * pageSize, MADV_NOHUGEPAGE);

            writer = std::thread ([this] { run(); });
        }

        ~PageWriter()
        {
            stop();
            if (memory != MAP_FAILED)
                ::munmap (memory, pages * pageSize);
        }

        bool ready() const noexcept { return memory != MAP_FAILED; }

        // Waits until every page has been written twice since the call.
        void waitForTwoPasses() const
        {
            const auto target = passes.load() + 2;
            while (passes.load() < target)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        // The faults the writer took between its first pass and now.
        long stop()
        {
            if (writer.joinable())
            {
                stopping = true;
                writer.join();
            }

            return faults;
        }

    private:
        static long ownFaults()
        {
            struct rusage usage {};
            ::getrusage (RUSAGE_THREAD, &usage);
            return usage.ru_minflt + usage.ru_majflt;
        }

        void writeEveryPage (char value)
        {
            auto* bytes = static_cast<volatile char*> (memory);
            for (size_t page = 0; page < pages; ++page)
                bytes[page * pageSize] = value;
        }

        void run()
        {
            if (memory == MAP_FAILED)
                return;

            writeEveryPage (1);
            const auto before = ownFaults();

            for (char value = 2; ! stopping; ++value)
            {
                writeEveryPage (value);
                ++passes;
            }

            faults = ownFaults() - before;
        }

        void* memory = MAP_FAILED;
        std::atomic<int> passes { 0 };
        std::atomic<bool> stopping { false };
        long faults = 0;
        std::thread writer;
    };

    TEST_F (UserGuideOpener, StartingTheOpenerLeavesTheHostsMemoryAlone)
    {
        const auto guide = UserGuides::fileFor (UserGuides::Language::english);
        guide.create();
        writeOpener ("exit 0\n");

        // A fork of the host, to show that this machine counts what it costs.
        {
            PageWriter writer;
            ASSERT_TRUE (writer.ready());
            writer.waitForTwoPasses();
            const auto child = ::fork();
            if (child == 0)
                ::_exit (0);
            ::waitpid (child, nullptr, 0);
            writer.waitForTwoPasses();
            ASSERT_GT (writer.stop(), (long) PageWriter::pages / 2) << "a fork went uncounted";
        }

        PageWriter writer;
        ASSERT_TRUE (writer.ready());
        writer.waitForTwoPasses();
        constexpr int starts = 3;

        for (int start = 0; start < starts; ++start)
        {
            ASSERT_TRUE (guides.open (guide));
            writer.waitForTwoPasses();
        }

        EXPECT_LT (writer.stop(), 300) << "faults over " << starts << " starts, where a fork costs " << PageWriter::pages;
        EXPECT_TRUE (waitUntil ([this] { return guides.runningOpeners() == 0; }));
        EXPECT_TRUE (failures.isEmpty());
    }

    void collectEveryChild (int)
    {
        const auto saved = errno;

        while (::waitpid (-1, nullptr, WNOHANG) > 0)
        {
        }

        errno = saved;
    }

    struct ChildCollection
    {
        const char* name;
        void (*handler) (int);
    };

    void PrintTo (const ChildCollection& collection, std::ostream* stream)
    {
        *stream << collection.name;
    }

    // How the host deals with its children while a test runs; restored after.
    class HostCollectingChildren : public UserGuideOpener,
                                   public ::testing::WithParamInterface<ChildCollection>
    {
    protected:
        HostCollectingChildren()
        {
            struct sigaction action {};
            action.sa_handler = GetParam().handler;
            action.sa_flags = SA_RESTART;
            sigemptyset (&action.sa_mask);
            ::sigaction (SIGCHLD, &action, &previous);
        }

        ~HostCollectingChildren() override { ::sigaction (SIGCHLD, &previous, nullptr); }

        struct sigaction previous {};
    };

    // A host may collect its children itself, from a handler of its own or by
    // ignoring them; an opener that fails is told all the same.
    TEST_P (HostCollectingChildren, AFailingOpenerIsStillReported)
    {
        const auto guide = UserGuides::fileFor (UserGuides::Language::english);
        guide.create();
        writeOpener ("exit 3\n");

        ASSERT_TRUE (guides.open (guide));
        EXPECT_TRUE (waitUntil ([this] { return failures.size() == 1; })) << "the failure went unreported";
        EXPECT_EQ (failures, juce::StringArray { guide.getFullPathName() });
    }

    INSTANTIATE_TEST_SUITE_P (UserGuides, HostCollectingChildren,
                              ::testing::Values (ChildCollection { "Handler", collectEveryChild },
                                                 ChildCollection { "Ignored", SIG_IGN }),
                              [] (const ::testing::TestParamInfo<ChildCollection>& test)
                              { return std::string (test.param.name); });
   #endif
}
