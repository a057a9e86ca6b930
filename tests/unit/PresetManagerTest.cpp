/*
 * Tests the preset library against a real scratch folder: listing order, stamping each file's
 * index and name, which files count as presets, writing, and how typed names map to files. Most
 * tests write raw preset files, run scan(), writePreset() or writeDefaultIfMissing(), and then
 * compare the folder's bytes, the files written since backdating, modes and owners. Some tests run
 * two scanners at once on threads, or fork a child that gives up root, to show that nothing is
 * lost and that other users' files keep what may be carried. The PresetLibrary fixture deletes its
 * scratch folder after each test.
 */
#include <gtest/gtest.h>

#include "presets/PresetManager.h"
#include "processor/StateBlock.h"
#include "support/PresetFiles.h"
#include "support/ScratchFolder.h"
#include "support/StateBlockBytes.h"
#include "support/StrictXml.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    using namespace PresetFiles;

    // The element that holds a preset's recorded position in the list.
    juce::String indexElement (const juce::String& value)
    {
        return setting ("ov_tamsel_presetindex", value);
    }

    // The element that holds a preset's recorded name.
    juce::String nameElement (const juce::String& value)
    {
        return setting ("ov_tamsel_presetname", value);
    }

    juce::StringArray fileNames (const juce::Array<juce::File>& files)
    {
        juce::StringArray names;
        for (const auto& file : files)
            names.add (file.getFileName());
        return names;
    }

    // Reads the file's exact bytes. A missing file gives an empty string.
    std::string bytesOf (const std::string& path)
    {
        std::ifstream in (path, std::ios::binary);
        return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
    }

    // lstat describes a link itself, not its target. If the call fails, the zeroed struct is
    // returned.
    struct stat statusOf (const std::string& path)
    {
        struct stat status {};
        ::lstat (path.c_str(), &status);
        return status;
    }

    // Counts every entry, hidden and temporary ones included, so any file a write leaves behind
    // shows up.
    std::ptrdiff_t entriesIn (const juce::File& folder)
    {
        return std::distance (std::filesystem::directory_iterator (folder.getFullPathName().toStdString()),
                              std::filesystem::directory_iterator());
    }

    // The user and group id the child process switches to.
    constexpr uid_t nobody = 65534;

    // How far a child process got: `done`, or the first step that failed.
    enum ChildStep : int
    {
        done = 0,
        stillPrivileged = 10,
        mayGiveFilesAway,
        cannotReachTheFolder,
        notStamped,
        notSaved,
        // Also returned when the child dies from a signal, not only on timeout.
        hung = 99,
    };

    // Runs `work` in a child process that is user and group `nobody` with the
    // supplementary `groups`, and returns how far it got. Only root can
    // become another user.
    ChildStep asNobody (const std::vector<gid_t>& groups, const std::function<ChildStep()>& work)
    {
        // Flushes the parent's buffered output so the child cannot print it a second time.
        std::fflush (nullptr);
        const auto child = ::fork();

        if (child == 0)
        {
            // Groups are set before the ids, because once setuid drops root they can no longer
            // change. A setuid(0) that succeeds would mean root could be regained, so it counts as
            // a failure.
            const auto dropped = ::setgroups (groups.size(), groups.data()) == 0 && ::setgid (nobody) == 0
                              && ::setuid (nobody) == 0 && ::getuid() == nobody && ::geteuid() == nobody
                              && ::getegid() == nobody && ::setuid (0) != 0;
            ::_exit (dropped ? work() : stillPrivileged);
        }

        int status = 0;

        // Polls every 10 ms, 6000 times, about 60 seconds, before killing the child.
        for (int waited = 0; ::waitpid (child, &status, WNOHANG) == 0; ++waited)
        {
            if (waited == 6000)
            {
                ::kill (child, SIGKILL);
                ::waitpid (child, &status, 0);
                return hung;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        return WIFEXITED (status) ? (ChildStep) WEXITSTATUS (status) : hung;
    }

    class PresetLibrary : public ::testing::Test
    {
    protected:
        void TearDown() override { scratch.deleteRecursively(); }

        juce::File write (const juce::String& name, const juce::MemoryBlock& bytes)
        {
            folder.createDirectory();
            const auto file = folder.getChildFile (name);
            file.replaceWithData (bytes.getData(), bytes.getSize());
            return file;
        }


        // Declaration order sets the order of initialization: scratch, then folder inside it, then
        // the library on that folder. The folder does not exist until something creates it.
        juce::File scratch = makeScratchFolder ("tamsel-presets");
        juce::File folder = scratch.getChildFile ("Presets");
        PresetManager library { folder };
    };

    TEST_F (PresetLibrary, DefaultComesFirstAndTheRestByNameIgnoringCase)
    {
        // Created in an order unlike the expected one, so the directory's own
        // order cannot pass for the sort.
        for (const auto* name : { "c", "bass", "b", "Default", "Bass", "A", "Bass.2" })
            write (juce::String (name) + extension, presetBlock (1.0, indexElement ("7")));

        // Default comes first, and case is ignored. "b" sorts before "Bass", and where two names
        // differ only in case, "Bass" precedes "bass".
        const juce::StringArray expected { "Default", "A", "b", "Bass", "bass", "Bass.2", "c" };
        const auto files = library.scan();
        EXPECT_EQ (fileNames (files).joinIntoString ("|"), (expected.joinIntoString (extension + "|") + extension));

        for (int i = 0; i < files.size(); ++i)
        {
            // The stamped index is the file's list position, written as a decimal: position 3 is
            // "3.0".
            EXPECT_EQ (settingOf (files[i], "ov_tamsel_presetindex"), juce::String (i) + ".0") << expected[i];
            EXPECT_EQ (settingOf (files[i], "ov_tamsel_presetname"), expected[i]);
        }

        // The same list from any starting order.
        EXPECT_EQ (fileNames (PresetManager (folder).sortThePresetsAlphabetically (
                       juce::Array<juce::File> { files[0], files[6], files[4], files[3], files[5], files[2], files[1] })),
                   fileNames (files));
    }

    TEST_F (PresetLibrary, StampsTheIndexWhereItExistsAndTheNameAlways)
    {
        write ("Default" + extension, presetBlock (0.0));
        write ("Warm" + extension, presetBlock (2.5, indexElement ("9") + nameElement ("Old name")));

        const auto files = library.scan();
        ASSERT_EQ (files.size(), 2);
        // A preset without an index element gets none added; only the stale 9 is rewritten, to
        // "1.0".
        EXPECT_EQ (settingOf (files[0], "ov_tamsel_presetindex"), "missing");
        EXPECT_EQ (settingOf (files[1], "ov_tamsel_presetindex"), "1.0");
        EXPECT_EQ (settingOf (files[1], "ov_tamsel_presetname"), "Warm");

        // The added name is the last element; the parameter is untouched.
        EXPECT_EQ (PresetManager::loadPreset (files[0]),
                   presetBlock (0.0, nameElement ("Default")));
    }

    TEST_F (PresetLibrary, ADefaultNamedInOtherLettersCountsAsTheDefault)
    {
        write ("Zed" + extension, presetBlock (1.0));
        // The extension in capitals and the lowercase name are still recognized. The name is
        // stamped in the letters the file carries.
        const auto odd = write ("default.TAMSELPRESET", presetBlock (2.0));

        const auto files = library.scan();
        ASSERT_EQ (files.size(), 2);
        EXPECT_EQ (files[0], odd);
        EXPECT_EQ (settingOf (odd, "ov_tamsel_presetname"), "default");
        EXPECT_EQ (library.defaultPresetFile(), odd);

        // Because that file counts as the Default, no second Default is written and the listing
        // stays at two.
        EXPECT_FALSE (library.writeDefaultIfMissing (presetBlock (0.0)));
        EXPECT_EQ (library.sortedListing().size(), 2);
    }

    TEST_F (PresetLibrary, ASecondScanWritesNothing)
    {
        write ("Default" + extension, presetBlock (0.0));
        write ("Stale" + extension, presetBlock (1.0, indexElement ("5")));
        write ("Fresh" + extension, presetBlock (1.0, indexElement ("1.0") + nameElement ("Fresh")));
        backdateEverything (folder);

        library.scan();
        // Default lacked a name and Stale had index 5 where list position 2 belongs, so both were
        // rewritten. Fresh already held index 1 and its name.
        EXPECT_EQ (filesWrittenSinceBackdating (folder).joinIntoString ("|"), "Default" + extension + "|Stale" + extension);

        const auto before = contentsBelow (folder);
        backdateEverything (folder);
        // A new library on the same folder finds every stamp correct and writes no file.
        PresetManager (folder).scan();

        EXPECT_EQ (contentsBelow (folder), before);
        EXPECT_TRUE (filesWrittenSinceBackdating (folder).isEmpty()) << filesWrittenSinceBackdating (folder).joinIntoString (", ");
    }

    TEST_F (PresetLibrary, FilesThatAreNotPresetsAreLeftAloneAndUnlisted)
    {
        // The comment pads the block past StateBlock::maxBlockSize while the XML stays valid.
        auto oversized = presetBlock (1.0, "<!--" + juce::String::repeatedString (" ", (int) StateBlock::maxBlockSize) + "-->");
        const auto good = write ("Good" + extension, presetBlock (1.0));

        write ("Empty" + extension, {});
        write ("Garbage" + extension, juce::MemoryBlock ("not a preset at all", 19));
        write ("Truncated" + extension, juce::MemoryBlock (presetBlock (1.0).getData(), 30));
        write ("Other" + extension, stateBlockOf (declaration + "<Another><EXTRA id=\"ov_tamsel_presetname\" value=\"x\"/></Another>"));
        write ("Huge" + extension, oversized);
        write ("Bass.txt", presetBlock (1.0));
        folder.getChildFile ("Folder" + extension).createDirectory();

        const auto before = contentsBelow (folder);
        backdateEverything (folder);
        const auto files = library.scan();

        ASSERT_EQ (files.size(), 1);
        EXPECT_EQ (files[0], good);

        auto after = contentsBelow (folder);
        // Only Good may change, since it is stamped; every other entry must keep its bytes.
        after.erase ("Good" + extension);
        auto expected = before;
        expected.erase ("Good" + extension);
        EXPECT_EQ (after, expected);
        EXPECT_EQ (filesWrittenSinceBackdating (folder).joinIntoString ("|"), "Good" + extension);
    }

    TEST_F (PresetLibrary, HiddenFilesAreKeptAndNotListed)
    {
        write ("Default" + extension, presetBlock (0.0));
        write (".Warm" + extension, presetBlock (1.0));
        write ("._Bass" + extension, juce::MemoryBlock ("metadata", 8));
        write (".Bass" + extension + "_temp1a2b", presetBlock (2.0));
        // A file whose whole name is the extension starts with a dot, so it is hidden too.
        write (extension, presetBlock (3.0));

        const auto hidden = contentsBelow (folder);
        const auto files = library.scan();

        EXPECT_EQ (fileNames (files).joinIntoString ("|"), "Default" + extension);

        for (const auto& [name, bytes] : hidden)
        {
            if (name.startsWithChar ('.'))
            {
                // The map's operator[] inserts an empty value for a missing name, so a hidden file
                // that vanished fails this comparison.
                EXPECT_EQ (contentsBelow (folder)[name], bytes) << name;
            }
        }
    }

    TEST_F (PresetLibrary, DefaultIsWrittenOnlyWhenMissingAndTheFolderIsCreated)
    {
        const auto state = presetBlock (0.0);

        ASSERT_FALSE (folder.exists());
        // Creates the missing folder and reports true only when it wrote. The second call finds
        // the Default there and keeps the first state.
        EXPECT_TRUE (library.writeDefaultIfMissing (state));
        EXPECT_EQ (PresetManager::loadPreset (folder.getChildFile ("Default" + extension)), state);
        EXPECT_FALSE (library.writeDefaultIfMissing (presetBlock (5.0)));
        EXPECT_EQ (PresetManager::loadPreset (folder.getChildFile ("Default" + extension)), state);

        // An empty file holds nothing to keep; anything else that does not
        // decode might be someone's and is left as it is.
        write ("Default" + extension, {});
        // An empty Default counts as missing.
        EXPECT_TRUE (library.writeDefaultIfMissing (state));
        EXPECT_EQ (PresetManager::loadPreset (folder.getChildFile ("Default" + extension)), state);

        write ("Default" + extension, juce::MemoryBlock ("garbage", 7));
        // Bytes that do not decode are kept; the file stays 7 bytes long.
        EXPECT_FALSE (library.writeDefaultIfMissing (state));
        EXPECT_EQ (folder.getChildFile ("Default" + extension).getSize(), 7);
    }

    TEST_F (PresetLibrary, WritesOnlyStateBlocksAndOnlyWhenTheBytesChange)
    {
        const auto file = write ("Warm" + extension, presetBlock (1.0));
        backdateEverything (folder);

        // Identical bytes count as success but are not written. The later check on files written
        // since backdating proves this.
        EXPECT_TRUE (library.writePreset (file, presetBlock (1.0)));
        // Empty bytes, non-block bytes and a block with another root element are each refused, and
        // the file keeps its 1.0.
        EXPECT_FALSE (library.writePreset (file, {}));
        EXPECT_FALSE (library.writePreset (file, juce::MemoryBlock ("garbage", 7)));
        EXPECT_FALSE (library.writePreset (file, stateBlockOf (declaration + "<Another/>")));
        EXPECT_TRUE (filesWrittenSinceBackdating (folder).isEmpty());
        EXPECT_EQ (PresetManager::loadPreset (file), presetBlock (1.0));

        EXPECT_TRUE (library.writePreset (file, presetBlock (2.0)));
        EXPECT_EQ (PresetManager::loadPreset (file), presetBlock (2.0));

        // Nothing of the temporary file remains.
        EXPECT_EQ (fileNames (folder.findChildFiles (juce::File::findFiles, false, "*")).joinIntoString ("|"),
                   "Warm" + extension);
    }

    TEST_F (PresetLibrary, ReadOnlyLibraryWritesNothing)
    {
        write ("Stale" + extension, presetBlock (1.0, indexElement ("5")));
        const auto before = contentsBelow (scratch);

        // The second argument makes the library read-only: it still lists the file but leaves
        // Stale's index 5 and writes no Default and no new preset.
        PresetManager readOnly (folder, false);
        EXPECT_EQ (readOnly.scan().size(), 1);
        EXPECT_FALSE (readOnly.writeDefaultIfMissing (presetBlock (0.0)));
        EXPECT_FALSE (readOnly.writePreset (folder.getChildFile ("New" + extension), presetBlock (0.0)));

        EXPECT_EQ (contentsBelow (scratch), before);
    }

    TEST (PresetLibraryWriters, OnlyAPlugInFormatOutsideTheBuildHelperMayWrite)
    {
        using W = juce::AudioProcessor;
        // A wrapper type other than Undefined grants writing, unless the program is the build
        // helper, which is refused with or without ".exe".
        const struct { W::WrapperType wrapper; const char* program; bool mayWrite; } cases[] {
            { W::wrapperType_LV2, "/build/juce_lv2_helper", false },
            { W::wrapperType_LV2, "/opt/build/juce_lv2_helper.exe", false },
            { W::wrapperType_Undefined, "/usr/bin/host", false },
            { W::wrapperType_LV2, "/usr/bin/host", true },
            { W::wrapperType_VST3, "/usr/bin/host", true },
            { W::wrapperType_Standalone, "/usr/bin/Tamsel", true },
        };

        for (const auto& c : cases)
            EXPECT_EQ (PresetManager::mayWriteFor (c.wrapper, juce::File (c.program)), c.mayWrite) << c.program;
    }

    TEST_F (PresetLibrary, TypedNamesNeverLeaveTheFolder)
    {
        const struct { const char* typed; const char* fileName; } usable[] {
            { "Warm", "Warm" }, { "Bass 2", "Bass 2" }, { "Bass.2", "Bass.2" }, { "  Padded  ", "Padded" },
            { "Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e" }, { "Default", "Default" }, { "CONSOLE", "CONSOLE" },
        };

        // Surrounding spaces are trimmed; dots inside the name, "Default" and "CONSOLE" pass
        // unchanged.
        for (const auto& c : usable)
            EXPECT_EQ (library.fileForName (juce::CharPointer_UTF8 (c.typed)),
                       folder.getChildFile (juce::String (juce::CharPointer_UTF8 (c.fileName)) + extension)) << c.typed;

        // Refused: empty or blank names, path parts and separators, a drive prefix, leading or
        // trailing dots, control and reserved punctuation characters, and device names in any
        // letters or with an extension.
        const juce::String unusable[] {
            "", "   ", ".", "..", "../Escaped", "a/b", "a\\b", "/etc/x", "C:x", ".hidden", "trailing.",
            "a\nb", "tab\there", "what?", "star*", "pipe|", "<tag>", "\"quoted\"", "CON", "nul.txt", "Lpt1",
            juce::String::repeatedString ("x", 243),
        };

        for (const auto& typed : unusable)
            EXPECT_EQ (library.fileForName (typed), juce::File()) << typed;

        // The longest name whose file name still fits a folder entry.
        const auto longest = juce::String::repeatedString ("x", 242);
        // The 242 characters plus the extension fill exactly 255 bytes, which is why 243
        // characters are refused above.
        EXPECT_EQ (library.fileForName (longest).getFileName().getNumBytesAsUTF8(), 255u);
    }

    TEST_F (PresetLibrary, NothingIsWrittenOutsideTheFolder)
    {
        const auto outsideTheFolder = [this]
        {
            auto contents = contentsBelow (scratch);
            for (auto it = contents.begin(); it != contents.end();)
                it = it->first.startsWith ("Presets") ? contents.erase (it) : std::next (it);
            return contents;
        };

        scratch.getChildFile ("Neighbour" + extension).replaceWithData ("x", 1);
        write ("Stale" + extension, presetBlock (1.0, indexElement ("5")));
        const auto before = outsideTheFolder();

        library.writeDefaultIfMissing (presetBlock (0.0));
        library.scan();

        for (const auto* typed : { "../Escaped", "../../Escaped", "/tmp/Escaped", "..", "Kept" })
            if (const auto file = library.fileForName (typed); file != juce::File())
                library.writePreset (file, presetBlock (3.0));

        EXPECT_EQ (outsideTheFolder(), before);
        EXPECT_TRUE (folder.getChildFile ("Kept" + extension).existsAsFile());
    }

    TEST_F (PresetLibrary, PresetAtSelectsOnlyInsideTheList)
    {
        const juce::Array<juce::File> files { folder.getChildFile ("a"), folder.getChildFile ("b") };
        const struct { int index; juce::File expected; } cases[] {
            { 0, files[0] }, { 1, files[1] }, { 2, {} }, { -1, {} }, { std::numeric_limits<int>::min(), {} },
        };

        for (const auto& c : cases)
            EXPECT_EQ (PresetManager::presetAt (files, c.index), c.expected) << c.index;
    }

    // Two instances scanning at once stamp every file once and lose nothing;
    // once stamped, a preset saved while both scan keeps its last save.
    TEST_F (PresetLibrary, LibrariesScanningAtOnceLoseNothing)
    {
        // Every file starts with index 99, so each needs stamping and the two scanners compete for
        // the same files.
        const juce::StringArray names { "Default", "Alpha", "Bravo", "Charlie", "Delta", "Live" };

        for (int i = 0; i < names.size(); ++i)
            write (names[i] + extension, presetBlock ((double) i, indexElement ("99")));

        const auto scanConcurrently = [this] (std::function<void()> alongside)
        {
            std::atomic<bool> stop { false };
            // Each pass builds a new PresetManager, so neither scanner keeps state from a previous
            // pass.
            const auto scanner = [this, &stop] { while (! stop) PresetManager (folder).scan(); };
            std::thread first (scanner), second (scanner);
            alongside();
            stop = true;
            first.join();
            second.join();
        };

        scanConcurrently ([] { std::this_thread::sleep_for (std::chrono::milliseconds (200)); });

        const auto files = library.sortedListing();
        ASSERT_EQ (files.size(), names.size());

        for (int i = 0; i < files.size(); ++i)
        {
            const auto name = PresetManager::presetNameOf (files[i]);
            EXPECT_EQ (settingOf (files[i], "ov_tamsel_presetindex"), juce::String (i) + ".0") << name;
            EXPECT_EQ (settingOf (files[i], "ov_tamsel_presetname"), name);
            // The input level shows the file's content survived: the file first written as i holds
            // "i.0".
            EXPECT_EQ (settingOf (files[i], "ov_tamsel_input_sldr"), juce::String ((double) names.indexOf (name), 1));
        }

        const auto live = folder.getChildFile ("Live" + extension);
        const auto savedWith = [&live] (int value)
        {
            // Builds the next save from the current file, changing only the input slider value.
            auto xml = StateBlock::decode (PresetManager::loadPreset (live));
            xml->getChildByAttribute ("id", "ov_tamsel_input_sldr")->setAttribute ("value", (double) value);
            return StateBlock::encode (*xml);
        };

        int overwritten = 0;
        scanConcurrently ([&]
        {
            for (int value = 100; value <= 200; ++value)
            {
                const auto saved = savedWith (value);
                library.writePreset (live, saved);
                // Reading back right after each write catches a scanner's stamp that carried older
                // content over the save.
                overwritten += PresetManager::loadPreset (live) != saved ? 1 : 0;
            }
        });

        EXPECT_EQ (overwritten, 0);
        EXPECT_EQ (settingOf (live, "ov_tamsel_input_sldr"), "200.0");
        // The six presets and no temporary file are left.
        EXPECT_EQ (fileNames (folder.findChildFiles (juce::File::findFiles, false, "*")).size(), names.size());
    }

    // A name's bytes need not be UTF-8, and valid UTF-8 may still hold
    // characters XML 1.0 cannot: the stamped name holds U+FFFD for each such
    // byte or character, the file stays listed and loadable, and a strict
    // XML 1.0 parser accepts what was written.
    TEST_F (PresetLibrary, NamesAreStampedAsTextThatXmlCanHold)
    {
        const struct { const char* rawName; const char* stampedUtf8; } cases[] {
            { "bad\xff\xfe" "name", "bad\xef\xbf\xbd\xef\xbf\xbd" "name" },
            { "control\x01" "char", "control\xef\xbf\xbd" "char" },
            { "cut\xe2\x82", "cut\xef\xbf\xbd\xef\xbf\xbd" },
            { "surrogate\xed\xa0\x80", "surrogate\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" },
            { "beyond\xf4\x90\x80\x80", "beyond\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" },
            { "Gr\xc3\xbc\xc3\x9f" "e", "Gr\xc3\xbc\xc3\x9f" "e" },
            { "tab\there", "tab\there" },
        };

        folder.createDirectory();
        const auto folderPath = folder.getFullPathName().toStdString() + "/";

        for (const auto& c : cases)
            writeRaw (folderPath + c.rawName + extension.toStdString(), presetBlock (1.0));

        const auto files = library.scan();
        ASSERT_EQ (files.size(), (int) std::size (cases));

        for (const auto& c : cases)
        {
            const auto path = folderPath + c.rawName + extension.toStdString();
            SCOPED_TRACE (juce::String (juce::CharPointer_UTF8 (c.stampedUtf8)));

            const auto* file = std::find_if (files.begin(), files.end(),
                                             [&path] (const juce::File& f) { return f.getFullPathName().toStdString() == path; });
            ASSERT_NE (file, files.end());
            EXPECT_EQ (settingOf (*file, "ov_tamsel_presetname"), juce::String (juce::CharPointer_UTF8 (c.stampedUtf8)));

            const auto written = bytesOf (path);
            // A strict XML 1.0 parser must accept the text of the written block. The message shows
            // the written bytes from offset 8 on.
            EXPECT_EQ (xmlWellFormednessError (xmlTextOfBlock (written.data(), written.size())), "") << written.substr (8);
        }
    }

    // A link (perhaps into a synced folder) and a read-only preset are read
    // but never replaced, by a scan or by a save; a preset that is replaced
    // keeps its permissions, and its owner where the process may set it.
    TEST_F (PresetLibrary, LinksAndReadOnlyPresetsAreNeverReplaced)
    {
        folder.createDirectory();
        const auto at = [this] (const char* name) { return folder.getFullPathName().toStdString() + "/" + name + extension.toStdString(); };
        const auto elsewhere = scratch.getFullPathName().toStdString() + "/Elsewhere" + extension.toStdString();

        writeRaw (elsewhere, presetBlock (1.0));
        // Linked points at a file outside the folder.
        ASSERT_EQ (::symlink (elsewhere.c_str(), at ("Linked").c_str()), 0);
        writeRaw (at ("Locked"), presetBlock (2.0), 0444);
        writeRaw (at ("Shared"), presetBlock (3.0), 0640);
        // The chown only works when the tests run as root, and the owner checks below depend on
        // it.
        const auto givenAway = ::chown (at ("Shared").c_str(), 4321, 4321) == 0; // only as root

        const auto linkedBefore = entryOnDisk (at ("Linked"));
        const auto lockedBefore = entryOnDisk (at ("Locked"));

        const auto files = library.scan();
        // All three are listed, in name order.
        EXPECT_EQ (fileNames (files).joinIntoString ("|"), "Linked" + extension + "|Locked" + extension + "|Shared" + extension);

        ASSERT_EQ (files.size(), 3);
        // Only Shared is expected to carry the stamped name; the link and the read-only file are
        // read without rewriting.
        EXPECT_EQ (settingOf (files[2], "ov_tamsel_presetname"), "Shared") << "the writable preset is stamped";

        EXPECT_FALSE (library.writePreset (files[0], presetBlock (5.0))) << "a link";
        EXPECT_FALSE (library.writePreset (files[1], presetBlock (5.0))) << "a read-only preset";
        EXPECT_TRUE (library.writePreset (files[2], presetBlock (5.0)));

        // entryOnDisk compares the link and the locked file as entries, so any replacement shows
        // even with equal bytes.
        EXPECT_EQ (entryOnDisk (at ("Linked")), linkedBefore);
        EXPECT_EQ (entryOnDisk (at ("Locked")), lockedBefore);
        EXPECT_EQ (PresetManager::loadPreset (files[0]), presetBlock (1.0)) << "a link is read through";
        EXPECT_EQ (PresetManager::loadPreset (files[2]), presetBlock (5.0));

        const auto shared = statusOf (at ("Shared"));
        // The replacement keeps the mode 0640 of the file it replaced.
        EXPECT_EQ (shared.st_mode & 07777, 0640u);

        if (givenAway)
        {
            EXPECT_EQ (shared.st_uid, 4321u);
            EXPECT_EQ (shared.st_gid, 4321u);
        }

        EXPECT_EQ (entriesIn (folder), 3) << "no temporary file is left";
    }

    // A user saving over a preset that a colleague (or root) owns, in a
    // folder both may write to: the preset is replaced whole, keeps its mode,
    // and its group where the user belongs to it; the user becomes its owner,
    // as after an editor's save by rename. The name stamp of a scan lands
    // too. The tests run as root, who may give any file away, so a child
    // process becomes an unprivileged user first.
    TEST_F (PresetLibrary, AnotherUsersPresetIsReplacedWithWhatMayBeCarried)
    {
        // Only root can lay down a file owned by another user.
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root can lay a preset that another user owns";

        constexpr uid_t colleague = 4321;
        // A member of the file's group keeps that group; a non-member gets group nobody instead.
        const struct { const char* what; mode_t mode; std::vector<gid_t> groups; gid_t groupAfter; } cases[] {
            { "a member of the preset's group", 0660, { colleague }, colleague },
            { "a member of none of its groups", 0666, {}, nobody },
        };

        folder.createDirectory();
        // nobody must be able to pass through scratch and write in the folder, or the save could
        // not happen at all.
        ASSERT_EQ (::chmod (scratch.getFullPathName().toRawUTF8(), 0755), 0);
        ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0777), 0);
        const auto file = folder.getChildFile ("Shared" + extension);
        const auto path = file.getFullPathName().toStdString();
        const auto saved = presetBlock (5.0, nameElement ("Shared"));

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            ::unlink (path.c_str());
            writeRaw (path, presetBlock (1.0), c.mode);
            ASSERT_EQ (::chown (path.c_str(), colleague, colleague), 0);

            const auto step = asNobody (c.groups, [&]
            {
                // The child must be unable to give files away: a chown that succeeds, or fails for
                // another reason than EPERM, means it is still privileged.
                if (::chown (path.c_str(), colleague, colleague) == 0 || errno != EPERM)
                    return mayGiveFilesAway;

                if (::access (folder.getFullPathName().toRawUTF8(), W_OK | X_OK) != 0)
                    return cannotReachTheFolder;

                PresetManager (folder).scan();

                if (settingOf (file, "ov_tamsel_presetname") != "Shared")
                    return notStamped;

                // The fixture's library exists in the child because fork copied it.
                return library.writePreset (file, saved) ? done : notSaved;
            });

            EXPECT_EQ (step, done);
            EXPECT_EQ (PresetManager::loadPreset (file), saved);

            const auto after = statusOf (path);
            EXPECT_EQ (after.st_mode & 07777, c.mode);
            // The new file belongs to the user who saved it, while the mode is carried over.
            EXPECT_EQ (after.st_uid, nobody);
            EXPECT_EQ (after.st_gid, c.groupAfter);
            EXPECT_EQ (entriesIn (folder), 1) << "no temporary file is left";
        }
    }

    // Names up to the longest a folder entry may have are listed, stamped and
    // saved over like any other.
    TEST_F (PresetLibrary, PresetsWithTheLongestNamesAreStampedAndSaved)
    {
        folder.createDirectory();

        for (const auto bytes : { 250, 255 })
        {
            SCOPED_TRACE (bytes);
            // The extension is counted into each total, so the file names are 250 and 255 bytes
            // long.
            const auto name = juce::String::repeatedString ("x", bytes - extension.length());
            const auto file = folder.getChildFile (name + extension);
            writeRaw (file.getFullPathName().toStdString(), presetBlock (1.0));
            ASSERT_EQ (file.getFileName().getNumBytesAsUTF8(), (size_t) bytes);

            EXPECT_TRUE (library.scan().contains (file));
            EXPECT_EQ (settingOf (file, "ov_tamsel_presetname"), name);

            const auto saved = presetBlock (5.0, nameElement (name));
            EXPECT_TRUE (library.writePreset (file, saved));
            EXPECT_EQ (PresetManager::loadPreset (file), saved);
            EXPECT_EQ (entriesIn (folder), 1) << "no temporary file is left";
            // Deleting the file keeps the next round's entry count at 1.
            ASSERT_TRUE (file.deleteFile());
        }

        const auto longest = folder.getChildFile (juce::String::repeatedString ("y", 255 - extension.length()) + extension);
        // A preset that does not exist yet, with a name of the longest length, is written too; the
        // folder then holds exactly that one file.
        EXPECT_TRUE (library.writePreset (longest, presetBlock (2.0))) << "a new preset of the longest name";
        EXPECT_EQ (PresetManager::loadPreset (longest), presetBlock (2.0));
        EXPECT_EQ (entriesIn (folder), 1);
    }
}
