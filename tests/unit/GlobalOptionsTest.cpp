/*
 * Tests GlobalOptions, which reads and writes app-wide options kept as EXTRA settings inside the
 * preset files of a scratch Presets folder. The fixture creates that folder, builds a
 * PresetManager over it and a GlobalOptions over the manager, and deletes everything when the test
 * ends. Each test writes preset blocks with the PresetFiles helpers, calls setGlobalOption,
 * getGlobalOption, setDefaultSize or carryInto, and then inspects the files. The tests expect
 * reads to come from the Default preset, or from the first preset when there is none, and writes
 * to change only files whose bytes would differ.
 */
#include <gtest/gtest.h>

#include "presets/GlobalOptions.h"
#include "processor/Globals.h"
#include "support/PresetFiles.h"
#include "support/ScratchFolder.h"

namespace
{
    using namespace PresetFiles;

    // These keys appear as the id attribute of EXTRA elements inside the preset blocks.
    const juce::String fx { "ov_tamsel_fxswitch" }, theme { "ov_tamsel_globaltheme_opt" },
        width { "ov_tamsel_width" }, height { "ov_tamsel_height" };

    class GlobalOptionFiles : public ::testing::Test
    {
    protected:
        // The folder must exist before any test writes a preset into it.
        GlobalOptionFiles() { folder.createDirectory(); }
        ~GlobalOptionFiles() override { scratch.deleteRecursively(); }

        juce::File write (const juce::String& name, const juce::MemoryBlock& bytes) const
        {
            const auto file = folder.getChildFile (name);
            file.replaceWithData (bytes.getData(), bytes.getSize());
            return file;
        }

        // When the option cannot be found, the tests expect the string "InvalidTree".
        juce::var read (const juce::String& key) const { return options.getGlobalOption ("EXTRA", key); }


        // Members initialise in declaration order: folder needs scratch, library needs folder and
        // options needs library, so reordering them would use members that are not yet built.
        juce::File scratch = makeScratchFolder ("tamsel-options");
        juce::File folder = scratch.getChildFile ("Presets");
        PresetManager library { folder };
        GlobalOptions options { library };
    };

    TEST_F (GlobalOptionFiles, SetInEveryPresetAndReadFromTheDefault)
    {
        const auto defaultPreset = write ("Default" + extension, presetBlock (0.0));
        const auto holding = write ("Holding" + extension, presetBlock (1.0, setting (fx, "1") + setting (fx, "1")));
        const auto plain = write ("Plain" + extension, presetBlock (2.0, setting ("ov_tamsel_presetname", "Plain")));
        // Broken holds thirteen bytes that do not make a complete preset block, and Foreign is a
        // state block whose root is not a preset; untouchable lists these and any other non-preset
        // files so the test can show that writes leave their bytes alone.
        write ("Broken" + extension, juce::MemoryBlock ("VC2!\x05\0\0\0<Tam", 13));
        write ("Foreign" + extension, stateBlockOf (declaration + "<Another>" + setting (fx, "1") + "</Another>"));
        const auto untouchable = [this]
        {
            auto contents = contentsBelow (folder);
            for (const auto* kept : { "Default", "Holding", "Plain" })
                contents.erase (kept + extension);
            return contents;
        };
        const auto othersBefore = untouchable();

        // Default has no fx entry yet, so the read falls back to the not-found value.
        EXPECT_EQ (read (fx).toString(), "InvalidTree");

        // With these arguments the test expects every readable preset to end up holding fx as "0".
        options.setGlobalOption ("EXTRA", fx, false, 1);

        for (const auto& file : { defaultPreset, holding, plain })
            EXPECT_EQ (settingOf (file, fx), "0") << file.getFileName();

        // Appended as the last element where missing; every copy set where present.
        EXPECT_EQ (PresetManager::loadPreset (plain),
                   presetBlock (2.0, setting ("ov_tamsel_presetname", "Plain") + setting (fx, "0")));
        // Holding already had two fx entries, so both are changed and none is appended.
        EXPECT_EQ (PresetManager::loadPreset (holding), presetBlock (1.0, setting (fx, "0") + setting (fx, "0")));
        EXPECT_EQ (untouchable(), othersBefore);
        EXPECT_EQ (read (fx).toString(), "0");

        // A string value is written in the same way: it can be read back at once and appears in
        // the other presets as well.
        options.setGlobalOption ("EXTRA", theme, "oldtheme", "preset");
        EXPECT_EQ (read (theme).toString(), "oldtheme");
        EXPECT_EQ (settingOf (plain, theme), "oldtheme");
        EXPECT_EQ (untouchable(), othersBefore);
    }

    TEST_F (GlobalOptionFiles, TheDefaultIsWhereOptionsAreRead)
    {
        write ("A" + extension, presetBlock (1.0, setting (fx, "0")));
        // Only A exists here, so its value is the one read.
        EXPECT_EQ (read (fx).toString(), "0") << "without a Default, the first preset";

        write ("Default" + extension, presetBlock (0.0, setting (fx, "1")));
        EXPECT_EQ (read (fx).toString(), "1");

        // Matched by the first attribute exactly; the value is the second.
        write ("Default" + extension, presetBlock (0.0, "<EXTRA id=\"OV_TAMSEL_FXSWITCH\" value=\"0\"/>"
                                                        "<EXTRA value=\"0\" id=\"ov_tamsel_fxswitch\"/>"));
        EXPECT_EQ (read (fx).toString(), "InvalidTree");
        write ("Default" + extension, presetBlock (0.0, "<EXTRA id=\"ov_tamsel_fxswitch\"/>"));
        EXPECT_EQ (read (fx).toString(), "");
    }

    TEST_F (GlobalOptionFiles, APresetIsRewrittenOnlyWhenItsBytesChange)
    {
        write ("Default" + extension, presetBlock (0.0, setting (fx, "0")));
        write ("A" + extension, presetBlock (1.0));
        // Backdating lets filesWrittenSinceBackdating list only the files rewritten afterwards.
        // Default already holds "0", so only A is rewritten, and the second identical call
        // rewrites nothing.
        backdateEverything (folder);

        options.setGlobalOption ("EXTRA", fx, false, 1);
        EXPECT_EQ (filesWrittenSinceBackdating (folder).joinIntoString ("|"), "A" + extension);

        backdateEverything (folder);
        options.setGlobalOption ("EXTRA", fx, false, 1);
        EXPECT_TRUE (filesWrittenSinceBackdating (folder).isEmpty());
    }

    TEST (GlobalOptionReading, DimmingIsOnUnlessAPresetSaysZero)
    {
        // Only "0", "", "0.9" and false turn dimming off; "InvalidTree" in any case, "7" and "-1"
        // leave it on.
        const struct { juce::var stored; bool on; } cases[] {
            { "InvalidTree", true }, { "invalidtree", true }, { "1", true }, { "0", false }, { "", false },
            { "7", true }, { "-1", true }, { "0.9", false }, { true, true }, { false, false },
        };

        for (const auto& c : cases)
            EXPECT_EQ (GlobalOptions::isDimmingOn (c.stored), c.on) << c.stored.toString();
    }

    TEST_F (GlobalOptionFiles, DefaultSizeGoesIntoTheListedDefaultOnly)
    {
        const struct
        {
            const char* what;
            juce::String settings;
            double w, h;
            const char* storedWidth;
            const char* storedHeight;
        } cases[] {
            { "no size yet: the chosen size", {}, 1000.0, 746.0, "1000.0", "746.0" },
            { "a size: replaced", setting (width, "808.5") + setting (height, "603.0"), 1000.0, 746.0, "1000.0", "746.0" },
            { "a fractional size", setting (width, "1") + setting (height, "1"), 1212.75, 904.5, "1212.75", "904.5" },
            { "only a width: both stored", setting (width, "900.0"), 1000.0, 746.0, "1000.0", "746.0" },
            { "the design size", {}, 808.5, 603.0, "808.5", "603.0" },
        };

        for (const auto& c : cases)
        {
            // The lower-case "default" is a separate user preset and must stay byte-identical;
            // Wide must get no width at all.
            const auto defaultPreset = write ("Default" + extension, presetBlock (0.0, c.settings));
            const auto usersOwn = write ("default" + extension, presetBlock (5.0));
            const auto other = write ("Wide" + extension, presetBlock (2.0));
            const auto usersBefore = PresetManager::loadPreset (usersOwn);

            // Stored sizes keep at least one decimal place, e.g. 1000 is written as "1000.0" and
            // 1212.75 stays "1212.75".
            EXPECT_TRUE (options.setDefaultSize (c.w, c.h)) << c.what;
            EXPECT_EQ (settingOf (defaultPreset, width), c.storedWidth) << c.what;
            EXPECT_EQ (settingOf (defaultPreset, height), c.storedHeight) << c.what;
            EXPECT_EQ (PresetManager::loadPreset (usersOwn), usersBefore) << c.what;
            EXPECT_EQ (settingOf (other, width), "missing") << c.what;
        }

        folder.getChildFile ("Default" + extension).deleteFile();
        folder.getChildFile ("default" + extension).deleteFile();
        const auto before = contentsBelow (folder);
        // Reads fall back to the first preset, but setDefaultSize does not: without a Default it
        // returns false and changes no file.
        EXPECT_FALSE (options.setDefaultSize (1000.0, 746.0)) << "without a Default";
        EXPECT_EQ (contentsBelow (folder), before);
    }

    TEST_F (GlobalOptionFiles, OptionsCarriedIntoAPresetAreTodays)
    {
        write ("Default" + extension, presetBlock (0.0, setting (fx, "0")));

        auto stale = StateBlock::decode (presetBlock (4.0, setting (fx, "1") + setting (theme, "newtheme")
                                                          + setting ("ov_tamsel_presetname", "Mine")));
        // carryInto replaces fx with the Default's "0", drops theme because the Default has no
        // theme entry, and keeps the preset's own name.
        options.carryInto (*stale);

        EXPECT_EQ (StateBlock::encode (*stale),
                   presetBlock (4.0, setting (fx, "0") + setting ("ov_tamsel_presetname", "Mine")));
    }
}
