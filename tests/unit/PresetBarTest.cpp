/*
 * Tests the preset bar as a user drives it: choosing, stepping, saving, save-as, the list text,
 * the red dot, layout and what happens to the presets folder. Each row of the main table gets a
 * fresh BarWorld that starts from preset B applied and modified. The row runs its action, the
 * watcher gets one tick, and then the live input level, the list text, a folder summary, the dot
 * and the counts of scripted dialogs are checked. The `script` object answers the file dialogs and
 * replace questions and records them. The tests after the table each set up their own situation,
 * from exports and late dialog answers to suspension and global options.
 */
#include <gtest/gtest.h>

#include "presets/GlobalOptions.h"
#include "support/GuiTestSupport.h"
#include "support/PresetBarWorld.h"

#include <csignal>
#include <sys/resource.h>

namespace
{
    using namespace PresetFiles;

    // Writes into the folder fail while this exists: the folder is read-only,
    // and, since permissions do not stop the superuser, files may not grow
    // beyond a few bytes. Expectations are checked after it is gone (a test
    // log written to a file could not grow either).
    class ScopedFailingWrites
    {
    public:
        // Order matters: the folder is made read-only, then SIGXFSZ is ignored, and only then is
        // the soft file-size limit lowered. Only the soft limit changes; the hard limit is kept
        // from the previous values.
        explicit ScopedFailingWrites (const juce::File& f) : folder (f)
        {
            folder.setReadOnly (true);
            ::getrlimit (RLIMIT_FSIZE, &previousLimit);
            auto limit = previousLimit;
            limit.rlim_cur = 16;
            // With SIGXFSZ at its default action, a write past the limit would end the whole test
            // process. Ignored, the write fails with an error that the bar can report.
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            ::setrlimit (RLIMIT_FSIZE, &limit);
        }

        // Undoes the constructor in reverse order, so the signal is never back at its default
        // while the 16-byte limit still holds.
        ~ScopedFailingWrites()
        {
            ::setrlimit (RLIMIT_FSIZE, &previousLimit);
            std::signal (SIGXFSZ, previousHandler);
            folder.setReadOnly (false);
        }

    private:
        // Kept so the destructor can make the same folder writable again.
        juce::File folder;
        // The limits in force before the constructor ran, restored whole by the destructor.
        rlimit previousLimit {};
        void (*previousHandler) (int) = SIG_DFL;
    };

    // Test-side helpers over PresetBarWorld, shared by the table rows and, through PresetBar, by
    // the TEST_F cases.
    class BarWorld : public PresetBarWorld
    {
    public:
        // The state the table starts from: B applied, its input changed to 7
        // and marked as modified.
        void startFromModifiedB()
        {
            // The list is Default, A, B, C with Default first, so index 2 is B. The watcher must
            // run before setInput changes the input, and tick() lets it mark the state modified,
            // so the dot is on when a row starts.
            makeBar();
            processor->startRedDotWatcher();
            choose (2);
            setInput (7.0f);
            tick();
        }

        // Joins the typed text as it stands. "../x" therefore points beside the folder, and "B"
        // gets no extension here.
        juce::File inFolder (const juce::String& typed) const { return folder.getChildFile (typed); }

        // Id 0 clears the selection and shows empty text. dontSendNotification keeps the bar from
        // applying anything.
        void selectNothing() const { bar->presetComboBox.setSelectedId (0, juce::dontSendNotification); }

        // What choosing the already selected entry in the open list does.
        void chooseSelectedAgain() const
        {
            // Calls the menu item's action directly, because re-selecting the id that is already
            // selected would not count as a change. Only the item with the selected id and a set
            // action runs.
            for (juce::PopupMenu::MenuItemIterator entries (*bar->presetComboBox.getRootMenu()); entries.next();)
                if (entries.getItem().itemID == bar->presetComboBox.getSelectedId() && entries.getItem().action)
                    entries.getItem().action();
        }

        // The scripted dialog answers with the typed text resolved in the folder, and the click
        // then goes through the bar's own save-as path.
        void saveAs (const juce::String& typed)
        {
            script->choose = [this, typed] { return inFolder (typed); };
            click (bar->saveAsButton);
        }
    };

    // Joins gtest's fixture with BarWorld so each TEST_F body calls the helpers directly on a
    // fresh world.
    class PresetBar : public ::testing::Test, public BarWorld
    {
    };

    struct BarCase
    {
        // Passed to SCOPED_TRACE so a failing expectation names its row.
        const char* what;
        std::function<void (BarWorld&)> act;
        float input;              // the live state's input level afterwards
        const char* shown;        // the list's text
        const char* folder;       // the presets folder afterwards
        // Whether the modified mark is still on after the action and the tick.
        bool redDot;
        // How many save dialogs, replace questions and warnings the script saw. Rows leave out the
        // trailing counts they expect to be zero.
        int saveDialogs = 0, replaceQuestions = 0, warnings = 0;
    };

    // The folder summary before any row acts: each preset's name and input level, in list order.
    const char* const untouched = "A:1.0 B:2.0 C:3.0 Default:0.0";

    TEST (PresetBarActions, ChoosingSteppingAndSaving)
    {
        // Read each row as action, input, list text, folder and dot. In the first row, AA is
        // written after the bar has listed its entries. A fresh listing would be Default, A, AA,
        // B, C, with B at index 3. The expected 3.0 and "C" show that the bar applies the file its
        // own entry holds, not a rescan.
        const BarCase cases[] {
            { "a choice applies the entry's own file, not what a fresh listing has at its place",
              [] (BarWorld& t) { t.writeFile ("AA" + extension, presetBlock (5.0, setting (Globals::pPresetName, "AA"))); t.choose (3); },
              3.0f, "C", "A:1.0 AA:5.0 B:2.0 C:3.0 Default:0.0", false },
            { "next applies the following entry",
              [] (BarWorld& t) { t.click (t.bar->nextButton); }, 3.0f, "C", untouched, false },
            { "previous applies the preceding entry",
              [] (BarWorld& t) { t.click (t.bar->previousButton); }, 1.0f, "A", untouched, false },
            { "previous on the first entry does nothing",
              [] (BarWorld& t) { t.choose (0); t.setInput (9.0f); t.click (t.bar->previousButton); },
              9.0f, "Default", untouched, true },
            { "next on the last entry does nothing",
              [] (BarWorld& t) { t.choose (3); t.setInput (9.0f); t.click (t.bar->nextButton); },
              9.0f, "C", untouched, true },
            { "previous with nothing selected does nothing",
              [] (BarWorld& t) { t.selectNothing(); t.click (t.bar->previousButton); }, 7.0f, "", untouched, true },
            { "next with nothing selected applies the first entry",
              [] (BarWorld& t) { t.selectNothing(); t.click (t.bar->nextButton); }, 0.0f, "Default", untouched, false },
            { "choosing the selected entry again applies it again",
              [] (BarWorld& t) { t.chooseSelectedAgain(); }, 2.0f, "B", untouched, false },
            { "save writes the entry's file",
              [] (BarWorld& t) { t.click (t.bar->saveButton); }, 7.0f, "B", "A:1.0 B:7.0 C:3.0 Default:0.0", false },
            { "save over a preset renamed meanwhile asks where to save",
              [] (BarWorld& t)
              {
                  // The entry's file disappears under a new name. The dialog answers with an empty
                  // File, so nothing is written, B2 keeps 2.0 and the dot stays on.
                  t.inFolder ("B" + extension).moveFileTo (t.inFolder ("B2" + extension));
                  t.script->choose = [] { return juce::File(); };
                  t.click (t.bar->saveButton);
              },
              7.0f, "B", "A:1.0 B2:2.0 C:3.0 Default:0.0", true, 1 },
            { "save over a preset deleted meanwhile asks where to save",
              [] (BarWorld& t)
              {
                  t.inFolder ("B" + extension).deleteFile();
                  // The dialog's answer has no extension. The expected "B:7.0" shows that saving
                  // adds it.
                  t.script->choose = [&t] { return t.inFolder ("B"); };
                  t.click (t.bar->saveButton);
              },
              7.0f, "B", "A:1.0 B:7.0 C:3.0 Default:0.0", false, 1 },
            { "save with nothing selected asks where to save",
              [] (BarWorld& t)
              {
                  t.selectNothing();
                  // With no entry selected there is no file to save over, so one dialog is
                  // expected, and N becomes the shown entry.
                  t.script->choose = [&t] { return t.inFolder ("N"); };
                  t.click (t.bar->saveButton);
              },
              7.0f, "N", "A:1.0 B:2.0 C:3.0 Default:0.0 N:7.0", false, 1 },
            { "save as a name adds the extension",
              [] (BarWorld& t) { t.saveAs ("a"); }, 7.0f, "a", "A:1.0 B:2.0 C:3.0 Default:0.0 a:7.0", false, 1 },
            { "save as a file name strips exactly the extension for the name",
              [] (BarWorld& t) { t.saveAs ("a" + extension); }, 7.0f, "a", "A:1.0 B:2.0 C:3.0 Default:0.0 a:7.0", false, 1 },
            { "save as a hidden name is refused",
              [] (BarWorld& t) { t.saveAs (".x"); }, 7.0f, "B", untouched, true, 1, 0, 1 },
            { "save as an empty name is refused",
              [] (BarWorld& t) { t.saveAs (""); }, 7.0f, "B", untouched, true, 1, 0, 1 },
            { "save as the extension alone is refused",
              [] (BarWorld& t) { t.saveAs (extension); }, 7.0f, "B", untouched, true, 1, 0, 1 },
            { "save as DEFAULT means the Default, and asks first",
              [] (BarWorld& t) { t.saveAs ("DEFAULT"); }, 7.0f, "Default", "A:1.0 B:2.0 C:3.0 Default:7.0", false, 1, 1 },
            { "save as a path above the folder exports and changes nothing inside",
              [] (BarWorld& t) { t.saveAs ("../x"); }, 7.0f, "B", untouched, true, 1 },
            { "save as an existing name asks, and a no writes nothing",
              [] (BarWorld& t) { t.script->replace = false; t.saveAs ("A"); }, 7.0f, "B", untouched, true, 1, 1 },
            { "save as an existing name asks, and a yes replaces it",
              [] (BarWorld& t) { t.saveAs ("A"); }, 7.0f, "A", "A:7.0 B:2.0 C:3.0 Default:0.0", false, 1, 1 },
            { "a failing save is reported and loses nothing",
              [] (BarWorld& t) { ScopedFailingWrites failing (t.folder); t.click (t.bar->saveButton); },
              7.0f, "B", untouched, true, 0, 0, 1 },
            { "a failing save as is reported and loses nothing",
              [] (BarWorld& t) { t.script->choose = [&t] { return t.inFolder ("a"); };
                                  // `failing` lives only until the end of this lambda, so writes
                                  // work again before world.tick() and before any expectation is
                                  // checked.
                                  ScopedFailingWrites failing (t.folder); t.click (t.bar->saveAsButton); },
              7.0f, "B", untouched, true, 1, 0, 1 },
        };

        // Each row builds a new BarWorld, so no row sees files or state that another row left
        // behind.
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            BarWorld world;
            world.startFromModifiedB();
            // The ASSERTs stop a row whose starting point is already wrong, so its expectations
            // are never blamed on its action.
            ASSERT_EQ (world.bar->presetComboBox.getText(), "B");
            ASSERT_TRUE (world.redDot());

            c.act (world);
            // Lets the watcher see the action's result, for example to clear the dot after a save.
            world.tick();

            EXPECT_FLOAT_EQ (world.input(), c.input);
            EXPECT_EQ (world.bar->presetComboBox.getText(), c.shown);
            EXPECT_EQ (world.folderSummary(), c.folder);
            EXPECT_EQ (world.redDot(), c.redDot);
            EXPECT_EQ (world.script->saveDialogs, c.saveDialogs);
            EXPECT_EQ (world.script->replaceQuestions, c.replaceQuestions);
            // The streamed text lists the warnings when the count differs.
            EXPECT_EQ (world.script->warnings.size(), c.warnings) << world.script->warnings.joinIntoString ("\n");

            // Every preset is named after its file, and the state after the
            // entry it shows.
            for (const auto& file : world.folder.findChildFiles (juce::File::findFiles, false, "*" + extension))
                EXPECT_EQ (settingOf (file, Globals::pPresetName), PresetManager::presetNameOf (file));

            // With nothing selected, there is no shown entry that the recorded name should match.
            if (world.bar->presetComboBox.getSelectedId() != 0)
            {
                EXPECT_EQ (world.processor->getEXTRAState (Globals::pPresetName, Globals::pEXTRATree).toString(), c.shown);
            }
        }
    }

    // The typed "../x" resolves beside the presets folder. The file lands there with the live
    // input and its own name, while the processor keeps B as its preset.
    TEST_F (PresetBar, ExportGoesWhereTheUserChoseAndNowhereElse)
    {
        startFromModifiedB();
        saveAs ("../x");

        const auto exported = folder.getSiblingFile ("x" + extension);
        EXPECT_EQ (settingOf (exported, PluginProcessor::pInputSlider), "7.0");
        EXPECT_EQ (settingOf (exported, Globals::pPresetName), "x");
        EXPECT_EQ (processor->getEXTRAState (Globals::pPresetName, Globals::pEXTRATree).toString(), "B");
    }

    TEST_F (PresetBar, SaveAsTheDefaultWritesTheDefaultThatIsThere)
    {
        makeBar();
        setInput (8.0f);
        // The lowercase name matches the existing Default. One replace question is asked, and no
        // second, lowercase file appears.
        saveAs ("default");

        EXPECT_EQ (folderSummary(), "A:1.0 B:2.0 C:3.0 Default:8.0");
        EXPECT_EQ (settingOf (folder.getChildFile ("Default" + extension), Globals::pPresetName), "Default");
        EXPECT_EQ (script->replaceQuestions, 1);
        EXPECT_FALSE (folder.getChildFile ("default" + extension).exists());
    }

    // A name of 250 bytes, near the longest a folder entry may have.
    TEST_F (PresetBar, SavesOverAPresetWithALongName)
    {
        // The name plus the extension make exactly 250 bytes. Sorted after C, it is entry 4.
        const auto name = juce::String::repeatedString ("x", 250 - extension.length());
        const auto file = folder.getChildFile (name + extension);
        writeRaw (file.getFullPathName().toStdString(), presetBlock (4.0));
        makeBar();
        choose (4);
        ASSERT_EQ (bar->presetComboBox.getText(), name);

        setInput (6.0f);
        click (bar->saveButton);

        EXPECT_TRUE (script->warnings.isEmpty()) << script->warnings.joinIntoString ("\n");
        EXPECT_EQ (settingOf (file, PluginProcessor::pInputSlider), "6.0");
        EXPECT_EQ (settingOf (file, Globals::pPresetName), name);
        EXPECT_EQ (folderSummary(), "A:1.0 B:2.0 C:3.0 Default:0.0 " + name + ":6.0");
    }

    TEST_F (PresetBar, SaveDialogStartsAtTheFolderOrAtTheVanishedEntry)
    {
        startFromModifiedB();
        // Cancelling the first dialog leaves the folder as it was. Deleting B's file then sends
        // the plain save to a dialog, which starts at the vanished file rather than the folder.
        script->choose = [] { return juce::File(); };
        click (bar->saveAsButton);
        folder.getChildFile ("B" + extension).deleteFile();
        click (bar->saveButton);

        EXPECT_EQ (script->startingPoints, (juce::Array<juce::File> { folder, folder.getChildFile ("B" + extension) }));
    }

    TEST (PresetBarList, ShowsThePresetTheStateCameFrom)
    {
        const struct
        {
            const char* what;
            juce::String settings;
            const char* shown;
            // "InvalidTree" is what getEXTRAState reads back when no index was recorded.
            int recordedIndex;   // -1: none recorded
        } cases[] {
            { "by name", setting ("ov_tamsel_presetindex", "0") + setting ("ov_tamsel_presetname", "C"), "C", 3 },
            { "a name no entry carries, as it is", setting ("ov_tamsel_presetname", "Gone"), "Gone", -1 },
            { "by position when the state names no preset", setting ("ov_tamsel_presetindex", "1"), "A", 1 },
            { "nothing for a position beyond the list", setting ("ov_tamsel_presetindex", "9"), "", 9 },
            { "Empty for a state without settings", {}, "Empty", -1 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            PresetBarWorld world;
            const auto state = presetBlock (4.0, c.settings);
            // The state is restored before the bar exists, so the bar only reads what was
            // recorded. The check on 4.0 confirms that showing an entry applies nothing.
            world.processor->setStateInformation (state.getData(), (int) state.getSize());
            world.makeBar();

            EXPECT_EQ (world.bar->presetComboBox.getText(), c.shown);
            EXPECT_EQ (world.processor->getEXTRAState (Globals::pPresetIndex, Globals::pEXTRATree).toString(),
                       c.recordedIndex < 0 ? juce::String ("InvalidTree") : juce::String (c.recordedIndex));
            EXPECT_FLOAT_EQ (world.input(), 4.0f) << "showing applies nothing";
        }
    }

    TEST_F (PresetBar, RedDotFollowsChangesNotLoads)
    {
        makeBar();
        // Calls the start timer's callback directly instead of waiting for the timer to fire.
        bar->timerCallback (PresetManagerGui::watcherStartTimer);

        const auto dotShown = [this]
        {
            // Paints the bar offscreen and reads the corner pixel where the dot is drawn.
            const auto image = GuiTest::paint (*bar);
            return image.getPixelAt (1, 1) == juce::Colour (0xffff0000);
        };

        click (bar->nextButton);
        tick();
        EXPECT_FALSE (redDot()) << "the load itself";
        EXPECT_FALSE (dotShown());

        // A parameter other than input changed after the load still counts as a modification.
        set (PluginProcessor::pBIASSlider, 3.0f);
        tick();
        EXPECT_TRUE (redDot()) << "a change after the load";
        EXPECT_TRUE (dotShown());

        click (bar->saveButton);
        tick();
        EXPECT_FALSE (redDot()) << "a successful save";
        EXPECT_FALSE (dotShown());
        // The start-up sequence selected Default: the step went on to A.
        ASSERT_EQ (bar->presetComboBox.getText(), "A");
        // The saved file records the dot as off.
        EXPECT_EQ (settingOf (folder.getChildFile ("A" + extension), Globals::pRedDotState), "0");
    }

    TEST_F (PresetBar, ApplyingPreparesWhileSuspendedAndRestoresTheBypassMirror)
    {
        makeBar();
        // Bypass starts off, so the check after the step shows that applying the preset leaves the
        // mirror as it was.
        processor->bypassBtnValue.set (0.0f);

        click (bar->nextButton);

        // One preparation happened, and the processor was suspended during it; afterwards it is
        // running again.
        EXPECT_EQ (processor->suspendedAtPreparation, std::vector<bool> { true });
        EXPECT_FALSE (processor->isSuspended());
        EXPECT_EQ (processor->bypassBtnValue.get(), 0.0f) << "the preset leaves bypass off";
        EXPECT_EQ (bar->needsEditorRefresh, 1);

        // Suspended by the host beforehand, it stays suspended.
        processor->suspendProcessing (true);
        // Applying keeps a suspension that the host set and does not resume it.
        click (bar->nextButton);
        EXPECT_TRUE (processor->isSuspended());
    }

    TEST_F (PresetBar, ADialogAnsweredAfterTheBarIsGoneDoesNothing)
    {
        startFromModifiedB();
        click (bar->saveAsButton);
        // The scripted dialog holds its callback instead of answering at once.
        ASSERT_TRUE (script->pendingChoice);

        bar.reset();
        // The answer comes after the bar is destroyed; the folder summary proves nothing was
        // written.
        script->pendingChoice (folder.getChildFile ("Late"));

        EXPECT_EQ (folderSummary(), untouched);
    }

    TEST_F (PresetBar, TheWatcherStopsWithTheBar)
    {
        makeBar();
        bar->timerCallback (PresetManagerGui::watcherStartTimer);
        // Destroying the bar must stop the watcher, so a later change does not mark the state
        // modified.
        bar.reset();

        setInput (5.0f);
        EXPECT_FALSE (processor->presetModified.load());
    }

    TEST_F (PresetBar, SavedPresetsCarryTodaysGlobalOptions)
    {
        // B was saved while the dimming was on; since then it was switched
        // off for everyone. The theme option was never set.
        writeFile ("B" + extension, presetBlock (2.0, setting (Globals::pFXSwitch, "1") + setting (Globals::pThemeOpt, "oldtheme")));
        makeBar();
        choose (2);

        const GlobalOptions options (processor->presetManager);
        // The global option is turned off after B was applied. Saving B then writes today's value
        // 0, not its own 1, and leaves out the theme option, which was never set globally.
        options.setGlobalOption (Globals::pEXTRATree, Globals::pFXSwitch, false, 1);
        setInput (6.0f);
        click (bar->saveButton);

        const auto saved = folder.getChildFile ("B" + extension);
        EXPECT_EQ (settingOf (saved, Globals::pFXSwitch), "0");
        EXPECT_EQ (settingOf (saved, Globals::pThemeOpt), "missing");
        EXPECT_EQ (options.getGlobalOption (Globals::pEXTRATree, Globals::pFXSwitch).toString(), "0");

        // The Default, applied while the option was off and saved after it
        // was switched on, keeps it on for everyone.
        choose (0);
        // The option is switched on after the Default was applied. Saving the Default keeps the
        // global value on.
        options.setGlobalOption (Globals::pEXTRATree, Globals::pFXSwitch, true, 1);
        click (bar->saveButton);
        EXPECT_EQ (options.getGlobalOption (Globals::pEXTRATree, Globals::pFXSwitch).toString(), "1");
    }

    TEST_F (PresetBar, LayoutFollowsTheBarsSize)
    {
        makeBar();

        const struct
        {
            int width, height;
            juce::Rectangle<int> save, previous, list, next, saveAs;
        } cases[] {
            { 250, 19, { 0, 0, 35, 19 }, { 38, 0, 11, 19 }, { 50, 0, 150, 19 }, { 201, 0, 11, 19 }, { 215, 0, 35, 19 } },
            { 500, 38, { 0, 0, 70, 38 }, { 76, 0, 22, 38 }, { 100, 0, 300, 38 }, { 403, 0, 22, 38 }, { 430, 0, 70, 38 } },
            { 375, 29, { 0, 0, 52, 29 }, { 57, 0, 16, 29 }, { 75, 0, 225, 29 }, { 302, 0, 16, 29 }, { 322, 0, 52, 29 } },
        };

        for (const auto& c : cases)
        {
            // Each resize must lay the children out again. In the rows, the list takes three
            // fifths of the width (150 of 250, 300 of 500, 225 of 375) and each child's height
            // equals the bar's.
            bar->setSize (c.width, c.height);
            EXPECT_EQ (bar->saveButton.getBounds(), c.save) << c.width;
            EXPECT_EQ (bar->previousButton.getBounds(), c.previous) << c.width;
            EXPECT_EQ (bar->presetComboBox.getBounds(), c.list) << c.width;
            EXPECT_EQ (bar->nextButton.getBounds(), c.next) << c.width;
            EXPECT_EQ (bar->saveAsButton.getBounds(), c.saveAs) << c.width;
            // The save-as button's look-and-feel must learn the new size too, as a float point.
            EXPECT_EQ (bar->saveAsButtonLAF.componentSize, juce::Point<float> ((float) c.saveAs.getWidth(), (float) c.saveAs.getHeight()));
        }
    }
}
