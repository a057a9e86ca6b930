/*
 * Checks how PluginProcessor saves its state to a block and loads it back: a little-endian magic
 * word, a length word, one line of XML text and a zero terminator. The State fixture gives each
 * test two fresh processors, source to build blocks from and target to load them into. Its helpers
 * save and load as a host would, read and set parameters in real units, and cut the XML text out
 * of a block. The tests cover round trips, blocks that must be rejected without changing anything,
 * and how unreadable, missing or out-of-range values load. They also cover the free-form settings
 * kept beside the parameters, and loads racing setting writes from another thread.
 */
#include <gtest/gtest.h>

#include "processor/Globals.h"
#include "processor/PluginProcessor.h"
#include "support/RandomOrder.h"
#include "support/StateBlockBytes.h"

#include <cmath>
#include <vector>

namespace
{
    // The first four bytes of every saved block, read little-endian.
    constexpr juce::uint32 stateMagic = 0x21324356;

    class State : public ::testing::Test
    {
    protected:
        // Returns the block that getStateInformation fills, as a host would receive it.
        static juce::MemoryBlock save (PluginProcessor& p)
        {
            juce::MemoryBlock block;
            p.getStateInformation (block);
            return block;
        }

        // Passes the block's data and its size, cast to int, to setStateInformation as a host
        // would.
        static void load (PluginProcessor& p, const juce::MemoryBlock& block)
        {
            p.setStateInformation (block.getData(), (int) block.getSize());
        }

        // Reads a parameter in real units by mapping its normalised value through its range, so a
        // linear 0 to 4 position held as 0.5 reads 2.
        static float valueOf (PluginProcessor& p, const juce::String& id)
        {
            auto* parameter = p.apvts.getParameter (id);
            return parameter->convertFrom0to1 (parameter->getValue());
        }

        // The reverse of valueOf: maps a real value into 0 to 1 through the range, then sets it as
        // a host would.
        static void set (PluginProcessor& p, const juce::String& id, float realValue)
        {
            auto* parameter = p.apvts.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
        }

        // Skips the eight header bytes and drops the terminator, so a 100-byte block gives 91
        // bytes of text; the block must be longer than nine bytes.
        static juce::String xmlTextOf (const juce::MemoryBlock& block)
        {
            return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
        }

        // A state whose XML text has been edited by `edit`.
        juce::MemoryBlock editedState (const std::function<void (juce::String&)>& edit)
        {
            // Starts from source's current state, so any value set on source before the call is
            // already in the text being edited.
            auto text = xmlTextOf (save (source));
            edit (text);
            return stateBlockOf (text);
        }

        // Both are constructed fresh for each test, so every parameter and setting starts at its
        // default.
        PluginProcessor source, target;
    };

    TEST_F (State, BlockHasMagicLengthSingleLineXmlAndTerminator)
    {
        const auto block = save (source);
        const auto* bytes = static_cast<const unsigned char*> (block.getData());

        // Stops the test before the header is read from a block too short to hold one.
        ASSERT_GT (block.getSize(), 9u);
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), stateMagic);
        // The length word counts only the text: the block size less eight header bytes and the
        // terminator.
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
        EXPECT_EQ (bytes[block.getSize() - 1], 0);

        const auto text = xmlTextOf (block);
        // The XML declaration and the root share one line, separated by a space, and no line break
        // appears anywhere.
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Tamsel>")) << text;
        EXPECT_FALSE (text.containsAnyOf ("\r\n"));
        // The LPF is saved at its default, written with one decimal place.
        EXPECT_TRUE (text.contains ("<PARAM id=\"ov_tamsel_eq_lpf_sldr\" value=\"4.0\"/>")) << text;
    }

    TEST_F (State, RoundTripCarriesParametersAndSettings)
    {
        // Each value differs from its default, so a round trip that lost one would show.
        set (source, PluginProcessor::pInputSlider, -3.25f);
        set (source, PluginProcessor::pHpfSlider, 3.0f);
        set (source, PluginProcessor::pBypassBtn, 1.0f);
        source.setEXTRAState (7, Globals::pPresetIndex, Globals::pEXTRATree);
        source.setEXTRAState ("newtheme", Globals::pThemeBtn, Globals::pEXTRATree);

        load (target, save (source));

        EXPECT_FLOAT_EQ (valueOf (target, PluginProcessor::pInputSlider), -3.25f);
        EXPECT_FLOAT_EQ (valueOf (target, PluginProcessor::pHpfSlider), 3.0f);
        EXPECT_FLOAT_EQ (valueOf (target, PluginProcessor::pBypassBtn), 1.0f);
        // The mirror that the processor keeps beside the parameter must follow the load as well.
        EXPECT_FLOAT_EQ (target.inputSliderValue.get(), -3.25f);
        EXPECT_EQ ((int) target.getEXTRAState (Globals::pPresetIndex, Globals::pEXTRATree), 7);
        EXPECT_EQ (target.getEXTRAState (Globals::pThemeBtn, Globals::pEXTRATree).toString(), "newtheme");
        // Saving the loaded target gives the source's block byte for byte, so nothing is reordered
        // or reformatted.
        EXPECT_EQ (save (target), save (source));
    }

    TEST_F (State, RejectedBlocksChangeNothing)
    {
        // Target is moved off its defaults and saved first, so a load that changed anything at all
        // would give a different block.
        set (target, PluginProcessor::pInputSlider, 5.0f);
        target.setEXTRAState (3, Globals::pPresetIndex, Globals::pEXTRATree);
        const auto before = save (target);

        // A block accepted by mistake would move target's input from 5 to -7.
        set (source, PluginProcessor::pInputSlider, -7.0f);
        const auto good = save (source);

        auto wrongMagic = good;
        static_cast<char*> (wrongMagic.getData())[0] = 'X';

        auto zeroLength = good;
        juce::ByteOrder::littleEndianInt (zeroLength.getData());
        // A zero length reads the same in either byte order.
        static_cast<juce::uint32*> (zeroLength.getData())[1] = 0;

        auto negativeLength = good;
        // On a little-endian machine this sets the top bit of the length word, which is negative
        // when read as a signed int.
        static_cast<juce::uint32*> (negativeLength.getData())[1] = 0x80000000u;

        // Only the root's name changes; the rest of the state stays valid.
        auto otherRoot = xmlTextOf (good).replace ("Tamsel", "Another");
        juce::MemoryBlock random (4096);
        juce::Random rng (42);
        rng.fillBitsRandomly (random.getData(), random.getSize());
        // The magic is put back, so the random block passes the first check and has to be turned
        // away by a later one.
        static_cast<juce::uint32*> (random.getData())[0] = juce::ByteOrder::swapIfBigEndian (stateMagic);

        juce::MemoryBlock invalidUtf8 = stateBlockOf ("<?xml version=\"1.0\"?> <Tamsel><PARAM id=\"x\" value=\"1\"/></Tamsel>");
        // Writing 0xF0, a UTF-8 lead byte, over a byte near the end leaves the text invalid UTF-8.
        static_cast<unsigned char*> (invalidUtf8.getData())[invalidUtf8.getSize() - 3] = 0xF0;

        auto overlongUtf8 = xmlTextOf (good).replace ("</Tamsel>", "<EXTRA id=\"a\" value=\"a@b\"/></Tamsel>").toStdString();
        // The '@' placeholder becomes a two-byte overlong UTF-8 sequence inside an attribute
        // value.
        overlongUtf8.replace (overlongUtf8.find ('@'), 1, "\xC0\xAF");

        // Each block is named so that a failure reports which one was wrongly accepted: header
        // faults, truncated or random bytes, and text that breaks XML rules or names the wrong
        // root.
        const std::vector<std::pair<const char*, juce::MemoryBlock>> rejected {
            { "empty", juce::MemoryBlock() },
            { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
            { "wrong magic", wrongMagic },
            { "zero length", zeroLength },
            { "negative length", negativeLength },
            { "other root", stateBlockOf (otherRoot) },
            { "random bytes", random },
            { "truncated", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
            { "not xml", stateBlockOf ("just some text") },
            { "invalid utf-8", invalidUtf8 },
            { "overlong utf-8", stateBlockOf (overlongUtf8) },
            { "nested too deep", stateBlockOf ("<?xml version=\"1.0\"?> " + juce::String::repeatedString ("<Tamsel>", 32000)
                                                   + juce::String::repeatedString ("</Tamsel>", 32000)) },
            { "repeated attribute", stateBlockOf ("<?xml version=\"1.0\"?> <Tamsel><PARAM id=\"ov_tamsel_input_sldr\" "
                                                      "id=\"ov_tamsel_bias_sldr\" value=\"3\"/></Tamsel>") },
            { "mismatched end tag", stateBlockOf (xmlTextOf (good).replace ("<PARAM id=\"ov_tamsel_input_sldr\" value=\"-7.0\"/>",
                                                                            "<PARAM id=\"ov_tamsel_input_sldr\" value=\"-7.0\"></PARAMX>")) },
            { "unquoted value", stateBlockOf (xmlTextOf (good).replace ("value=\"-7.0\"", "value=-7.0")) },
            { "text beside an element", stateBlockOf (xmlTextOf (good).replace ("<Tamsel>", "<Tamsel>x")) },
            { "processing instruction after the root", stateBlockOf (xmlTextOf (good) + "<?pi?>") },
        };

        for (const auto& [name, block] : rejected)
        {
            load (target, block);
            // The whole saved block is compared, so a partial load that touched any parameter or
            // setting fails the case, and the input mirror must still hold 5.
            EXPECT_EQ (save (target), before) << name;
            EXPECT_FLOAT_EQ (target.inputSliderValue.get(), 5.0f) << name;
        }

        // Null data with a non-zero size must be ignored rather than read.
        target.setStateInformation (nullptr, 100);
        EXPECT_EQ (save (target), before);
    }

    TEST_F (State, LengthFieldLargerThanTheBlockReadsWhatIsThere)
    {
        set (source, PluginProcessor::pInputSlider, -7.0f);
        auto text = xmlTextOf (save (source));
        // The length word claims 1000 bytes, more than the block holds; the load uses the text
        // that is present and still takes -7.
        load (target, stateBlockOf (text, 1000));
        EXPECT_FLOAT_EQ (valueOf (target, PluginProcessor::pInputSlider), -7.0f);
    }

    TEST_F (State, RootNameIsMatchedWithoutRegardToCase)
    {
        set (source, PluginProcessor::pInputSlider, 2.0f);
        // Only the root's case changes, so the value can only arrive if the root is matched.
        load (target, editedState ([] (juce::String& t) { t = t.replace ("Tamsel", "TAMSEL"); }));
        EXPECT_FLOAT_EQ (valueOf (target, PluginProcessor::pInputSlider), 2.0f);
    }

    TEST_F (State, UnreadableValuesBecomeTheDefaultAndNeverReachAMirror)
    {
        // Target is moved off its defaults first, so the 0 expected below can only come from the
        // load.
        set (target, PluginProcessor::pInputSlider, 4.0f);
        set (target, PluginProcessor::pBIASSlider, 4.0f);
        set (target, PluginProcessor::pLpfSlider, 1.0f);
        set (target, PluginProcessor::pThresholdSlider, -20.0f);

        // No number, infinities, no digits, an empty text, and 1e999, which overflows both float
        // and double.
        const char* badValues[] = { "nan", "inf", "-inf", "abc", "", "1e999" };

        for (const auto* bad : badValues)
        {
            set (source, PluginProcessor::pInputSlider, 1.0f);
            load (target, editedState ([bad] (juce::String& t)
            {
                t = t.replace ("id=\"ov_tamsel_input_sldr\" value=\"1.0\"",
                               "id=\"ov_tamsel_input_sldr\" value=\"" + juce::String (bad) + "\"");
            }));

            // Each one loads the input's default 0, not the 4 it held before and not an end of its
            // range.
            EXPECT_FLOAT_EQ (valueOf (target, PluginProcessor::pInputSlider), 0.0f) << bad;
            EXPECT_TRUE (std::isfinite (target.inputSliderValue.get())) << bad;
            EXPECT_FLOAT_EQ (target.inputSliderValue.get(), 0.0f) << bad;
        }

        // After all the loads, no parameter holds a non-finite normalised value.
        for (auto* parameter : target.getParameters())
            EXPECT_TRUE (std::isfinite (parameter->getValue()));
    }

    TEST_F (State, MissingElementKeepsTheValueAndMissingValueResetsToDefault)
    {
        // Both values differ from their defaults, 0 for the input and 4 for the LPF.
        set (target, PluginProcessor::pInputSlider, 4.0f);
        set (target, PluginProcessor::pLpfSlider, 1.0f);

        load (target, editedState ([] (juce::String& t)
        {
            // The input element is removed, while the LPF and HPF elements stay but lose their
            // value attribute.
            t = t.replace ("<PARAM id=\"ov_tamsel_input_sldr\" value=\"0.0\"/>", "")
                 .replace ("<PARAM id=\"ov_tamsel_eq_lpf_sldr\" value=\"4.0\"/>", "<PARAM id=\"ov_tamsel_eq_lpf_sldr\"/>")
                 .replace ("<PARAM id=\"ov_tamsel_eq_hpf_sldr\" value=\"0.0\"/>", "<PARAM id=\"ov_tamsel_eq_hpf_sldr\"/>");
        }));

        // The input, which has no element, keeps the 4 it held.
        EXPECT_FLOAT_EQ (valueOf (target, PluginProcessor::pInputSlider), 4.0f);
        // The LPF element, which has no value, goes to its default 4 rather than keeping 1.
        EXPECT_FLOAT_EQ (valueOf (target, PluginProcessor::pLpfSlider), 4.0f);

        // The parameter that the block lacked is written out after the others,
        // and the elements without a value are written in their place with the
        // default they loaded, whether the parameter moved (LPF) or not (HPF).
        const auto saved = xmlTextOf (save (target));
        EXPECT_TRUE (saved.contains ("<PARAM id=\"ov_tamsel_input_sldr\" value=\"4.0\"/></Tamsel>")) << saved;
        EXPECT_TRUE (saved.contains ("<PARAM id=\"ov_tamsel_eq_hgain_sldr\" value=\"0.0\"/><PARAM id=\"ov_tamsel_eq_hpf_sldr\" value=\"0.0\"/>"))
            << saved;
        EXPECT_TRUE (saved.contains ("<PARAM id=\"ov_tamsel_eq_lmgain_sldr\" value=\"0.0\"/><PARAM id=\"ov_tamsel_eq_lpf_sldr\" value=\"4.0\"/>"))
            << saved;
    }

    // What each parameter holds for a normalised value set by a host: the
    // framework's switch keeps the value itself, every other parameter snaps
    // to its steps. A save and a load give back exactly what it held, even
    // when the parameter was moved in between to a value that reads the same.
    TEST_F (State, AParameterGetsBackExactlyWhatItHeldWhenSaved)
    {
        // Each case gives the normalised value set, another value set between the save and the
        // load, and the value held after the first set; HPF, for example, holds 0.53 as the step
        // 0.5.
        const struct { juce::String id; float set, other, held; } cases[] {
            { PluginProcessor::pBypassBtn, 0.661f, 0.701f, 0.661f },
            { PluginProcessor::pBypassBtn, 0.2f, 0.3f, 0.2f },
            { PluginProcessor::pInfoDump, 0.53f, 0.97f, 1.0f },
            { PluginProcessor::pHpfSlider, 0.53f, 0.6f, 0.5f },
        };

        for (const auto& c : cases)
        {
            auto* parameter = target.apvts.getParameter (c.id);
            parameter->setValueNotifyingHost (c.set);
            // EXPECT_EQ compares the floats exactly, so the held value must match to the bit.
            EXPECT_EQ (parameter->getValue(), c.held) << c.id;

            const auto saved = save (target);
            parameter->setValueNotifyingHost (c.other);
            load (target, saved);

            EXPECT_EQ (parameter->getValue(), c.held) << c.id;
            EXPECT_EQ (save (target), saved) << c.id;
        }

        // The switch's mirror reads it as on or off.
        target.apvts.getParameter (PluginProcessor::pBypassBtn)->setValueNotifyingHost (0.661f);
        load (target, save (target));
        // A held 0.661 reaches the bypass mirror as 1.
        EXPECT_EQ (target.bypassBtnValue.get(), 1.0f);
    }

    // Every parameter, set in a random order to random values, comes back from
    // a save and a load of a state with other values exactly as it was.
    TEST_F (State, RandomValuesOnEveryParameterSurviveASaveAndALoad)
    {
        // A fixed seed makes every run set the same values.
        juce::Random random (2205);
        const auto parameters = target.getParameters();

        const auto setRandomValues = [&]
        {
            // Each round sets the parameters in the order randomOrder returns, with values drawn
            // from the same generator.
            for (const auto index : randomOrder (parameters.size(), random))
                parameters[index]->setValueNotifyingHost (random.nextFloat());
        };

        for (int round = 0; round < 5; ++round)
        {
            setRandomValues();
            const auto saved = save (target);
            std::vector<float> held;

            // Records the normalised values after each parameter's own snapping, which is what the
            // load must restore.
            for (auto* parameter : parameters)
                held.push_back (parameter->getValue());

            // New random values go in before the load, so the load has to undo them.
            setRandomValues();
            load (target, saved);

            for (int i = 0; i < parameters.size(); ++i)
                EXPECT_EQ (parameters[i]->getValue(), held[(size_t) i]) << parameters[i]->getName (32) << ", round " << round;

            EXPECT_EQ (save (target), saved) << "round " << round;
        }
    }

    // The value a parameter takes is written back, so a save right after a
    // load writes it rather than the text the block held.
    TEST_F (State, SaveAfterLoadWritesTheValuesTheParametersTook)
    {
        // Each case gives a value text written into the block and the real value the parameter
        // ends up taking.
        const struct { juce::String id; const char* stored; double taken; } cases[] {
            { PluginProcessor::pLpfSlider, "400", 4.0 },                 // 0 to 4 position, above the range
            { PluginProcessor::pHpfSlider, "2.6", 3.0 },                 // snapped to the nearest step
            { PluginProcessor::pPhaseBtn, "-13.7", 0.0 },                // on/off, below the range
            { PluginProcessor::pBypassBtn, "-0.75", 0.0 },               // the host's bypass switch
            { PluginProcessor::pInputSlider, "3.14159", 3.14 },          // 0.01 steps
            { PluginProcessor::pThresholdSlider, "-1e3", -50.0 },
        };

        for (const auto& c : cases)
        {
            PluginProcessor fresh;
            const auto block = editedState ([&c] (juce::String& t)
            {
                const auto element = "<PARAM id=\"" + c.id + "\" value=\"";
                // Finds where the value begins; for value="0.0", start points at the first 0, and
                // the text up to the next quote is replaced by the stored text.
                const auto start = t.indexOf (element) + element.length();
                t = t.substring (0, start) + c.stored + t.substring (t.indexOfChar (start, '"'));
            });

            // The second load moves no parameter, which is when the framework
            // leaves the stored text in the tree.
            load (fresh, block);
            load (fresh, block);
            // Kept as a double so that the range check and the var text below use the same number.
            const auto taken = (double) valueOf (fresh, c.id);
            EXPECT_NEAR (taken, c.taken, 1.0e-5) << c.id;

            const auto saved = save (fresh);
            // The expected element uses var's text for the value taken, so 4.0 is written "4.0",
            // as in the saved defaults.
            const auto expectedElement = "<PARAM id=\"" + c.id + "\" value=\"" + juce::var (taken).toString() + "\"/>";
            EXPECT_TRUE (xmlTextOf (saved).contains (expectedElement)) << expectedElement;

            // The block written after the load loads into another processor and saves back the
            // same.
            load (target, saved);
            EXPECT_EQ (save (target), saved) << c.id;
        }
    }

    // The LPF's default is its top position, 4.
    TEST_F (State, NumberTextsTooLongLoadTheDefaultAndTooSmallLoadZero)
    {
        // A 65536-digit number loads the default 4, while 1e-400 underflows to 0; the last
        // exponent is larger than a 32-bit int can hold.
        const struct { juce::String text; float loaded; } cases[] {
            { "1" + juce::String::repeatedString ("0", 65535), 4.0f },
            { "1e-400", 0.0f },
            { "1e-2147483649", 0.0f },
        };

        for (const auto& c : cases)
        {
            // The LPF is moved to 2 before each load, so neither expected result is left over from
            // the case before.
            set (target, PluginProcessor::pLpfSlider, 2.0f);
            load (target, editedState ([&c] (juce::String& t)
            {
                t = t.replace ("id=\"ov_tamsel_eq_lpf_sldr\" value=\"4.0\"", "id=\"ov_tamsel_eq_lpf_sldr\" value=\"" + c.text + "\"");
            }));

            EXPECT_FLOAT_EQ (valueOf (target, PluginProcessor::pLpfSlider), c.loaded) << c.text.substring (0, 20);
            // The LPF mirror must take the same value as the parameter.
            EXPECT_FLOAT_EQ (target.lpfSliderValue.get(), c.loaded);
        }
    }

    TEST_F (State, OutOfRangeValuesAreClampedToTheRange)
    {
        load (target, editedState ([] (juce::String& t)
        {
            t = t.replace ("id=\"ov_tamsel_input_sldr\" value=\"0.0\"", "id=\"ov_tamsel_input_sldr\" value=\"1000\"");
        }));
        // 1000 is clamped to the input's top value, 12.
        EXPECT_FLOAT_EQ (valueOf (target, PluginProcessor::pInputSlider), 12.0f);
    }

    //==========================================================================
    TEST_F (State, SettingsReadByKeyWithoutRegardToCaseButTreeTypeExactly)
    {
        // A key that has not been set reads as the text "InvalidTree".
        EXPECT_EQ (target.getEXTRAState (Globals::pWindowWidth, Globals::pEXTRATree).toString(), "InvalidTree");

        target.setEXTRAState (900, Globals::pWindowWidth, Globals::pEXTRATree);

        // The key matches in upper case, and the tree type matches only when it is exactly
        // "EXTRA".
        EXPECT_EQ ((int) target.getEXTRAState ("OV_TAMSEL_WIDTH", "EXTRA"), 900);
        EXPECT_EQ (target.getEXTRAState (Globals::pWindowWidth, "extra").toString(), "InvalidTree");
        EXPECT_EQ (target.getEXTRAState ("ov_tamsel_unknown", "EXTRA").toString(), "InvalidTree");
    }

    TEST_F (State, SettingsAreAppendedOnceAndKeepTheirPlace)
    {
        auto& tree = target.apvts.state;
        // Counts the children present before any setting is written.
        const auto parameterCount = tree.getNumChildren();

        target.setEXTRAState (1, Globals::pPresetIndex, Globals::pEXTRATree);
        target.setEXTRAState ("a", Globals::pPresetName, Globals::pEXTRATree);
        target.setEXTRAState (2, Globals::pPresetIndex, Globals::pEXTRATree);
        target.setEXTRAState ("b", "OV_TAMSEL_PRESETNAME", Globals::pEXTRATree);

        // Four writes under two keys add only two children after the existing ones: the second
        // index write and the upper-case name write update the entries already there.
        ASSERT_EQ (tree.getNumChildren(), parameterCount + 2);
        EXPECT_EQ (tree.getChild (parameterCount)["id"].toString(), Globals::pPresetIndex);
        EXPECT_EQ ((int) tree.getChild (parameterCount)["value"], 2);
        EXPECT_EQ (tree.getChild (parameterCount + 1)["value"].toString(), "b");
    }

    TEST_F (State, DuplicateSettingsAreAllWrittenAndTheFirstIsRead)
    {
        load (target, editedState ([] (juce::String& t)
        {
            t = t.replace ("</Tamsel>", "<EXTRA id=\"ov_tamsel_width\" value=\"1\"/><EXTRA id=\"ov_tamsel_width\" value=\"2\"/></Tamsel>");
        }));

        // Of two elements with the same key, the first one is read.
        EXPECT_EQ (target.getEXTRAState (Globals::pWindowWidth, Globals::pEXTRATree).toString(), "1");
        // One write then updates both duplicates, and both stay in the tree.
        target.setEXTRAState (5, Globals::pWindowWidth, Globals::pEXTRATree);

        int found = 0;
        for (const auto& child : target.apvts.state)
            if (child["id"].toString() == Globals::pWindowWidth)
            {
                EXPECT_EQ ((int) child["value"], 5);
                ++found;
            }
        EXPECT_EQ (found, 2);
    }

    // Attributes whose names the framework would take for binary data are
    // text like any other.
    TEST_F (State, UnknownElementsAndAttributesSurviveARoundTrip)
    {
        // An unknown element, a setting whose attribute has a base64: prefix, and a nested element
        // with escaped characters.
        const juce::String added = "<FUTURE id=\"x\" value=\"y\"/>"
                                   "<EXTRA id=\"ov_tamsel_later\" base64:value=\"3.////\"/>"
                                   "<FUTURE base64:big=\"2000000000.A\"><NESTED a=\"&lt;&#233;\"/></FUTURE>";

        load (target, editedState ([&added] (juce::String& t) { t = t.replace ("</Tamsel>", added + "</Tamsel>"); }));
        // The added text must come back exactly, escapes included, just before the closing root.
        EXPECT_TRUE (xmlTextOf (save (target)).contains (added + "</Tamsel>")) << xmlTextOf (save (target));
    }

    TEST_F (State, StateCallsAndSettingsWritesFromTwoThreadsStayConsistent)
    {
        const auto block = save (source);
        std::atomic<bool> done { false };

        // The host thread loads and saves 200 times while this thread keeps writing the width
        // setting until the host thread finishes.
        std::thread host ([&]
        {
            for (int i = 0; i < 200; ++i)
            {
                load (target, block);
                save (target);
            }
            done = true;
        });

        int i = 0;
        while (! done)
            target.setEXTRAState (++i, Globals::pWindowWidth, Globals::pEXTRATree);

        host.join();

        // Whatever interleaving happened, the tree is whole: its block loads
        // into another instance and saves back identically.
        target.setEXTRAState (++i, Globals::pWindowWidth, Globals::pEXTRATree);
        const auto finalState = save (target);
        load (source, finalState);
        EXPECT_EQ (save (source), finalState);
        // The last width written survives the save and the load into source.
        EXPECT_EQ ((int) source.getEXTRAState (Globals::pWindowWidth, Globals::pEXTRATree), i);
    }
}
