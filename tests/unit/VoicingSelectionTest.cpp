#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "voicing/VoicingTables.h"

#include "support/VoicingTestSupport.h"

#include <atomic>
#include <cmath>
#include <map>
#include <thread>
#include <vector>

// The four voicing switches choose one of ten sets; the set reaches the three
// modules whole, with the drive stage's DC corner and the transformer type; a
// change may fade the output down, switch and fade it up again.
namespace
{
    using Voicing::VoicingSet;

    using Row = VoicingTestSupport::SwitchRow;
    const auto& everyCombination = VoicingTestSupport::everySwitchCombination();

    // What a module's slots hold once a set has been sent to a fresh module,
    // for every set: the fingerprint a block's modules must match whole.
    using Fingerprint = std::vector<float>;

    // Dravik moves its id 100 itself while it runs, so that one is left out.
    template <typename Module>
    Fingerprint fingerprintOf (const Module& module)
    {
        Fingerprint values;
        for (size_t i = 0; i < module.getNumSlots(); ++i)
            if (! (module.getSelector() == VoicingIds::dravikSelector && module.getSlotId (i) == 100))
                values.push_back (module.getControl (module.getSlotId (i)));
        return values;
    }

    struct SetPrints
    {
        Fingerprint ferrel, dravik, vantor;
    };

    SetPrints referencePrints (VoicingSet set)
    {
        Ferrel ferrel;
        Dravik dravik;
        Vantor vantor;
        const juce::dsp::ProcessSpec spec { 48000.0, 256, 2 };
        ferrel.prepareToPlay (spec);
        dravik.prepareToPlay (spec);
        vantor.prepareToPlay (spec);
        Voicing::applyVoicingSet (set, &ferrel, &dravik, &vantor);

        // The modules take their controls at their next block.
        juce::AudioBuffer<double> block (2, 32);
        block.clear();
        ferrel.processWet (block);
        dravik.processWet (block);
        vantor.processWet (block);
        return { fingerprintOf (ferrel), fingerprintOf (dravik), fingerprintOf (vantor) };
    }

    class VoicingSelectionTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            processor.setDriftEnabled (false);
            processor.prepareToPlay (rate, 256);
        }

        void set (const juce::String& id, float value)
        {
            auto* p = processor.apvts.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        void setSwitches (const Row& row)
        {
            set (PluginProcessor::pOmbraCreskSlider, row.analog);
            set (PluginProcessor::px2x8Slider, row.summing);
            set (PluginProcessor::pLineAmpSlider, row.lineAmp);
            set (PluginProcessor::pLineAmpModeSlider, row.mode);
        }

        void runBlock (int n = 256)
        {
            juce::AudioBuffer<double> block (2, n);
            block.clear();
            juce::MidiBuffer midi;
            processor.processBlock (block, midi);
        }

        bool modulesHold (VoicingSet set)
        {
            const auto expected = referencePrints (set);
            return fingerprintOf (processor.ferrel) == expected.ferrel && fingerprintOf (processor.dravik) == expected.dravik
                && fingerprintOf (processor.vantor) == expected.vantor;
        }

        PluginProcessor processor;
        double rate = 48000.0;
    };

    TEST_F (VoicingSelectionTest, EachCombinationSelectsItsSetCornerAndTransformerType)
    {
        processor.fxSwitchValue = 0.0f;

        for (const auto& row : everyCombination)
        {
            SCOPED_TRACE (juce::String (row.analog) + " " + juce::String (row.summing) + " " + juce::String (row.lineAmp)
                          + " " + juce::String (row.mode));
            setSwitches (row);
            runBlock();

            ASSERT_TRUE (processor.voicingSelection.getPublishedSet().has_value());
            EXPECT_EQ (*processor.voicingSelection.getPublishedSet(), row.set);
            EXPECT_TRUE (modulesHold (row.set));
            EXPECT_EQ (processor.txEmuTypeSliderValue.get(), (float) row.txType);
            EXPECT_EQ (processor.txEmuSliderValue.get(), 2.0f);

            const auto pole = std::exp (-2.0 * juce::MathConstants<double>::pi * (double) row.dcCornerHz / rate);
            EXPECT_NEAR (processor.driveStage->getDCBlockerPole (0), pole, 1e-6);

            // No other set fits these modules.
            for (const auto& other : everyCombination)
            {
                if (other.set != row.set)
                {
                    EXPECT_FALSE (modulesHold (other.set)) << Voicing::getVoicingSetData (other.set).name;
                }
            }
        }
    }

    TEST_F (VoicingSelectionTest, DefaultsSelectTheEightChannelLineAmplifierSetInItsFirstMode)
    {
        runBlock();
        EXPECT_EQ (processor.voicingSelection.getPublishedSet(), VoicingSet::OmbraX8T1);
        EXPECT_TRUE (modulesHold (VoicingSet::OmbraX8T1));
        EXPECT_EQ (processor.txEmuTypeSliderValue.get(), 2.0f);
    }

    // The fade: five 30 ms steps down to the floor, the switch at the fifth,
    // five steps back up; the wet chain follows the gain while an editor shows.
    TEST_F (VoicingSelectionTest, FadeStepsDownSwitchesAtTheFloorAndStepsBackUp)
    {
        processor.fxSwitchValue = 1.0f;
        processor.editorActive = true;

        set (PluginProcessor::pOmbraCreskSlider, 1.0f);   // to CreskX8T1
        EXPECT_TRUE (processor.isTimerRunning (VoicingSelection::fadeOutTimer));
        EXPECT_EQ (processor.getTimerInterval (VoicingSelection::fadeOutTimer), 30);

        float expected = 1.0f;

        for (int tick = 1; tick <= 5; ++tick)
        {
            runBlock();
            EXPECT_TRUE (modulesHold (VoicingSet::OmbraX8T1)) << tick;
            processor.timerCallback (VoicingSelection::fadeOutTimer);
            expected = juce::jlimit (0.0f, 1.0f, expected - 0.1f);
            EXPECT_EQ (processor.fadeGain.load(), expected) << tick;
        }

        EXPECT_LT (expected, std::pow (10.0f, -6.0f / 20.0f));
        EXPECT_FALSE (processor.isTimerRunning (VoicingSelection::fadeOutTimer));
        EXPECT_TRUE (processor.isTimerRunning (VoicingSelection::fadeInTimer));
        runBlock();
        EXPECT_TRUE (modulesHold (VoicingSet::CreskX8T1));

        for (int tick = 1; tick <= 5; ++tick)
        {
            processor.timerCallback (VoicingSelection::fadeInTimer);
            expected = juce::jlimit (0.0f, 1.0f, expected + 0.1f);
            EXPECT_EQ (processor.fadeGain.load(), expected) << tick;
        }

        EXPECT_EQ (processor.fadeGain.load(), 1.0f);
        EXPECT_FALSE (processor.isTimerRunning (VoicingSelection::fadeInTimer));
    }

    TEST_F (VoicingSelectionTest, TheOutputFollowsTheFadeGainOnlyWhileAnEditorShows)
    {
        processor.fxSwitchValue = 1.0f;
        // Two equal processors, one dimmed to 0.5: its output is half, bit for bit
        // up to the one multiplication.
        PluginProcessor dimmed;
        for (auto* p : { &processor, &dimmed })
        {
            p->setDriftEnabled (false);
            p->setRandomSeed (7);
            p->prepareToPlay (rate, 256);
        }

        dimmed.fadeGain = 0.5f;
        juce::MidiBuffer midi;

        for (const auto editor : { false, true })
        {
            processor.editorActive = editor;
            dimmed.editorActive = editor;
            juce::AudioBuffer<double> a (2, 256), b (2, 256);
            for (int i = 0; i < 256; ++i)
                for (int c = 0; c < 2; ++c)
                    a.setSample (c, i, 0.3 * std::sin (0.05 * i + c));
            b.makeCopyOf (a);
            processor.processBlock (a, midi);
            dimmed.processBlock (b, midi);

            for (int i = 0; i < 256; ++i)
                EXPECT_EQ (b.getSample (0, i), a.getSample (0, i) * (editor ? 0.5 : 1.0)) << i;
        }
    }

    TEST_F (VoicingSelectionTest, ChangesDuringTheFadeOutSwitchOnceToTheLatestCombination)
    {
        processor.fxSwitchValue = 1.0f;
        processor.editorActive = true;

        set (PluginProcessor::pOmbraCreskSlider, 1.0f);
        processor.timerCallback (VoicingSelection::fadeOutTimer);
        set (PluginProcessor::px2x8Slider, 1.0f);   // now CreskX2T

        // The fade goes on from where it was: five ticks in all.
        for (int tick = 2; tick <= 4; ++tick)
        {
            processor.timerCallback (VoicingSelection::fadeOutTimer);
            runBlock();
            EXPECT_TRUE (modulesHold (VoicingSet::OmbraX8T1)) << tick;
        }

        processor.timerCallback (VoicingSelection::fadeOutTimer);
        runBlock();
        EXPECT_TRUE (modulesHold (VoicingSet::CreskX2T));
        EXPECT_TRUE (processor.isTimerRunning (VoicingSelection::fadeInTimer));
    }

    // Without the dimming option, without an editor or while rendering
    // offline, nothing would hear the dip: the set switches at once.
    TEST_F (VoicingSelectionTest, SwitchesAtOnceWhenNoFadeCanBeHeard)
    {
        struct Case { float option; bool editor; bool offline; };
        const Case cases[] = { { 0.0f, true, false }, { 1.0f, false, false }, { 1.0f, true, true } };
        float analog = 0.0f;

        for (const auto& c : cases)
        {
            processor.fxSwitchValue = c.option;
            processor.editorActive = c.editor;
            processor.setNonRealtime (c.offline);
            analog = 1.0f - analog;
            set (PluginProcessor::pOmbraCreskSlider, analog);

            EXPECT_FALSE (processor.isTimerRunning (VoicingSelection::fadeOutTimer));
            runBlock();
            EXPECT_TRUE (modulesHold (analog == 1.0f ? VoicingSet::CreskX8T1 : VoicingSet::OmbraX8T1));
        }
    }

    // The audio thread takes sets while the message thread keeps switching:
    // after every block the modules hold exactly one set, never a mixture.
    TEST_F (VoicingSelectionTest, NoBlockRunsWithPartsOfTwoSets)
    {
        processor.fxSwitchValue = 0.0f;
        std::map<VoicingSet, SetPrints> prints;
        for (const auto& row : everyCombination)
            prints.emplace (row.set, referencePrints (row.set));

        std::atomic<bool> done { false };
        std::atomic<int> mixedBlocks { 0 }, blocks { 0 };

        std::thread audio ([&]
        {
            juce::AudioBuffer<double> block (2, 32);
            juce::MidiBuffer midi;

            while (! done.load())
            {
                block.clear();
                processor.processBlock (block, midi);
                const SetPrints now { fingerprintOf (processor.ferrel), fingerprintOf (processor.dravik),
                                      fingerprintOf (processor.vantor) };
                bool matched = false;
                for (const auto& [set, p] : prints)
                    matched = matched || (p.ferrel == now.ferrel && p.dravik == now.dravik && p.vantor == now.vantor);
                mixedBlocks += matched ? 0 : 1;
                ++blocks;
            }
        });

        for (int i = 0; i < 300; ++i)
            setSwitches (everyCombination[(size_t) i % everyCombination.size()]);

        while (blocks.load() < 50)
            std::this_thread::yield();

        done = true;
        audio.join();
        EXPECT_EQ (mixedBlocks.load(), 0);
    }
}
