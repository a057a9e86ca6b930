/*
 * Exercises the plugin editor panel against a real processor: control placement and hit testing at
 * the default and doubled size, naming and parameter attachments, click points and zones, A/B
 * snapshots, timed flashes and labels, bypass and visibility rules, saved window state, fader
 * linking and the band mute. FakeWorld supplies the panel's environment, so each test sets when
 * delayed callbacks run, which modifier keys are held and where the pointer rests. The
 * ControlPanel fixture stops the panel's own two timers, so tests run a tick by calling
 * timerCallback with the timer id. Host changes go through automate and user clicks through click,
 * and both pump the message loop so queued updates have run before the expectations. The fixture
 * puts the global theme flag back after every test.
 */
#include "editor/PluginGUI.h"
#include "processor/Globals.h"
#include "processor/PluginProcessor.h"
#include "resources/Artwork.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace
{
using C = PanelLayout::Control;
using P = PluginProcessor;

// Plain ints so tests can OR them into FakeWorld::heldKeys, for example alt | command for the
// listen keys.
constexpr int alt = juce::ModifierKeys::altModifier;
constexpr int command = juce::ModifierKeys::commandModifier;
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;

// The world outside the panel, run by the test: time moves only when the test
// says, keys are held and the pointer rests over whatever the test chooses.
struct FakeWorld
{
    // A callback queued through callAfterDelay, with the world time in milliseconds at which it
    // becomes runnable.
    struct Pending
    {
        int due;
        std::function<void()> callback;
    };

    // Builds the hooks handed to PluginGUI. Each lambda captures this, so the FakeWorld must
    // outlive any panel built from it. Assigning world = {} keeps the same object, so the hooks
    // stay valid while the queue empties and the clock returns to 0. A delay of ms queued at time
    // now gets due = now + ms: a 2000 ms delay queued at 0 runs on advanceTo (2000) but not on
    // advanceTo (1999).
    PanelEnvironment environment()
    {
        PanelEnvironment e;
        e.callAfterDelay = [this] (int ms, std::function<void()> f) { pending.push_back ({ now + ms, std::move (f) }); };
        e.heldModifiers = [this] { return juce::ModifierKeys (heldKeys); };
        // Hover is reported only for components the test put into pointerOver; the set compares
        // addresses, not names.
        e.isPointerOver = [this] (const juce::Component& c) { return pointerOver.count (&c) > 0; };
        return e;
    }

    // Runs every callback due by then, earliest first.
    void advanceTo (int time)
    {
        // Rescans after every callback because a callback may queue further ones; any of those
        // that fall due by time also run within this same call.
        for (;;)
        {
            auto next = pending.end();

            // The strict < keeps the earliest-queued entry among callbacks with the same due time,
            // so ties run in the order they were queued.
            for (auto it = pending.begin(); it != pending.end(); ++it)
                if (it->due <= time && (next == pending.end() || it->due < next->due))
                    next = it;

            if (next == pending.end())
                break;

            // Set before the call so a callback that queues another delay measures it from its own
            // due time rather than from the target. Example: a 100 ms callback queued at 0 that
            // queues another 100 ms delay runs both on advanceTo (250), at 100 and at 200.
            now = next->due;
            // The callback is moved out and its entry erased before it runs, so the running
            // function never lives inside a vector that its own push_back could reallocate.
            auto callback = std::move (next->callback);
            pending.erase (next);
            callback();
        }

        // With nothing left due, the clock still moves to the target, so delays queued afterwards
        // count from there.
        now = time;
    }

    // World time in milliseconds; besides a reset by assignment, only advanceTo changes it.
    int now = 0;
    // Kept unsorted; advanceTo searches it for the earliest due entry on every pass.
    std::vector<Pending> pending;
    int heldKeys = 0;
    std::set<const juce::Component*> pointerOver;
};

// Fixture owning one processor, one FakeWorld and the panel under test. Members are destroyed in
// reverse order of declaration, so the panel goes before the world and the processor its hooks and
// attachments refer to.
struct ControlPanel : public ::testing::Test
{
    ControlPanel() { open(); }

    ~ControlPanel() override
    {
        // Reset explicitly before the theme flag is restored, so the panel is destroyed while the
        // flag still holds the test's value.
        panel.reset();
        Globals::pluginTheme = savedTheme;
    }

    // A new window on the processor; its own timers are driven by the tests.
    void open()
    {
        // Assigning to panel builds the new window before the old one is deleted, so the two
        // briefly share the processor; tests that need the old one gone first call panel.reset()
        // before open().
        panel = std::make_unique<PluginGUI> (processor, world.environment());
        // Both periodic timers are stopped so nothing runs between test steps; tests call
        // timerCallback with a timer id when they want a tick.
        panel->stopTimer (PluginGUI::stateTimer);
        panel->stopTimer (PluginGUI::bandMuteTimer);
        // The default size, at which expectedBounds scales design rectangles horizontally by 808 /
        // 808.5 and vertically by 1.
        panel->setSize (808, 603);
    }

    void click (juce::Button& b)
    {
        // triggerClick delivers the click through the message queue, so pumping is what makes its
        // effects visible before click returns.
        b.triggerClick();
        GuiTest::pumpMessages();
    }

    // Reads the parameter's current value in its own units, not normalised, straight from the
    // tree's atomic.
    float value (const juce::String& id) { return processor.apvts.getRawParameterValue (id)->load(); }

    // A change that comes from the host.
    void automate (const juce::String& id, float v)
    {
        auto* parameter = processor.apvts.getParameter (id);
        // convertTo0to1 maps the value in real units, such as dB, to the normalised position a
        // host sends; pumping afterwards runs whatever the change queued for the panel.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (v));
        GuiTest::pumpMessages();
    }

    juce::Component* childNamed (const juce::String& name)
    {
        // Searches direct children only and returns the first match, or nullptr when no child has
        // that name.
        for (auto* child : panel->getChildren())
            if (child->getName() == name)
                return child;

        return nullptr;
    }

    // Captured as the fixture is built, before any test can flip the global.
    bool savedTheme = Globals::pluginTheme;
    P processor;
    FakeWorld world;
    std::unique_ptr<PluginGUI> panel;
};

//==============================================================================
// Design rectangle (x, y, w, h) scaled to a W x H panel, truncated.
juce::Rectangle<int> expectedBounds (const PanelLayout::Rect& r, double width, double height)
{
    // Each coordinate is scaled and floored on its own, so width and height are not derived from
    // the scaled corners. Example: x = 52 at a width of 808 gives 52 x 808 / 808.5 = 51.97, stored
    // as 51.
    return { (int) std::floor (r.x * width / 808.5), (int) std::floor (r.y * height / 603.0),
             (int) std::floor (r.w * width / 808.5), (int) std::floor (r.h * height / 603.0) };
}

TEST_F (ControlPanel, EveryControlIsPlacedFromTheTableAtTheDefaultAndTwiceTheSize)
{
    // One rectangle pinned by literal values, independent of the table and of expectedBounds.
    EXPECT_EQ (panel->button (C::bypassButton).getBounds(), juce::Rectangle<int> (2, 2, 29, 19));

    // Every table entry is checked; entry.member names the failing entry in the message.
    for (const auto& entry : PanelLayout::controls())
        EXPECT_EQ (panel->component (entry.control).getBounds(), expectedBounds (entry.bounds, 808, 603))
            << entry.member;

    // 1617 x 1206 is exactly twice 808.5 x 603, so every design value doubles and plain truncation
    // of 2 x r must match.
    panel->setSize (1617, 1206);

    for (const auto& entry : PanelLayout::controls())
    {
        const auto& r = entry.bounds;
        EXPECT_EQ (panel->component (entry.control).getBounds(),
                   juce::Rectangle<int> ((int) (2 * r.x), (int) (2 * r.y), (int) (2 * r.w), (int) (2 * r.h)))
            << entry.member;
    }
}

TEST_F (ControlPanel, ClickPointsSurroundTheirKnobs)
{
    panel->setSize (1617, 1206);

    struct Knob
    {
        C knob;
        bool gain;
    };

    for (const auto k : { Knob { C::lowFreqSlider, false }, Knob { C::highFreqSlider, false },
                          Knob { C::lowMidGainSlider, true }, Knob { C::highGainSlider, true } })
    {
        const auto knob = panel->component (k.knob).getBounds();
        const auto& points = panel->clickPoints (k.knob);
        // Frequency knobs carry 7 points and gain knobs 11; a wrong count stops this knob's checks
        // before any indexing.
        ASSERT_EQ (points.size(), k.gain ? 11 : 7);

        // First point at the lower left, the middle one above the knob, the
        // last one at the lower right.
        EXPECT_LT (points.getFirst()->getX(), knob.getX());
        EXPECT_GT (points.getFirst()->getY(), knob.getCentreY());
        EXPECT_LT (points[points.size() / 2]->getY(), knob.getY());
        EXPECT_GT (points.getLast()->getRight(), knob.getRight());
        EXPECT_GT (points.getLast()->getY(), knob.getCentreY());
    }

    // Gain point 5 of the low gain knob (52, 368.5, 55.5 x 85), doubled:
    // corner (104 + 0.32 x 111, 737 - 0.28 x 170), 40 x 40.
    const auto* zeroDb = panel->clickPoints (C::lowGainSlider)[5];
    EXPECT_EQ (zeroDb->getBounds(), juce::Rectangle<int> (139, 689, 40, 40));
    // Frequency point 0 of the low frequency knob (52, 277.5, 55.5 x 55.5):
    // (104 - 0.25 x 111, 555 + 0.9 x 111), 50 x 40.
    EXPECT_EQ (panel->clickPoints (C::lowFreqSlider)[0]->getBounds(), juce::Rectangle<int> (76, 654, 50, 40));
}

TEST_F (ControlPanel, MasksLetTheirSliderBeReachedOnlyThroughTheHole)
{
    panel->setSize (1617, 1206);
    panel->setVisible (true);   // as in its window: hit tests look at visible components only

    struct Case
    {
        C mask, slider;
        float holeCentreX, holeCentreY;   // fractions of the mask
    };

    for (const auto& c : { Case { C::ombraCreskMask, C::ombraCreskSlider, 0.5f, 0.5f },
                           Case { C::lineAmpMask, C::lineAmpSlider, 0.5f, 0.5f },
                           Case { C::x2x8Mask, C::x2x8Slider, 0.5f, 0.45f },
                           Case { C::lowBandTypeMask, C::lowBandTypeSlider, 0.51f, 0.425f },
                           Case { C::highBandTypeMask, C::highBandTypeSlider, 0.51f, 0.425f },
                           Case { C::eqGainXMask, C::eqGainXSlider, 0.62f, 0.48f } })
    {
        auto& mask = panel->component (c.mask);
        auto& covered = panel->slider (c.slider);
        // The mask covers exactly its slider, so only the hole decides where the slider can be
        // reached.
        EXPECT_EQ (mask.getBounds(), covered.getBounds());

        const auto b = mask.getBounds().toFloat();
        // The hole centre is given as fractions of the mask's size; a point 3 pixels above the
        // bottom edge must land in a child of the mask instead.
        const auto inHole = b.getRelativePoint (c.holeCentreX, c.holeCentreY).toInt();
        const juce::Point<int> nearBottom ((int) b.getCentreX(), (int) b.getBottom() - 3);

        EXPECT_EQ (panel->getComponentAt (inHole), &covered) << covered.getName();
        auto* blocker = panel->getComponentAt (nearBottom);
        ASSERT_NE (blocker, nullptr);
        // The component hit is a child of the mask rather than the mask itself, so the test
        // compares its parent.
        EXPECT_EQ (blocker->getParentComponent(), &mask) << covered.getName();
    }

    // Click zones lie over the masks, and the click points over everything.
    for (const auto zone : { C::ombraZone, C::creskZone, C::x2Zone, C::x8Zone, C::lineAmpOffZone, C::lineAmpOnZone,
                             C::lowPeakZone, C::lowShelfZone, C::highPeakZone, C::highShelfZone, C::gainX2Zone,
                             C::gainX1Zone, C::gainX0Zone })
        EXPECT_EQ (panel->getComponentAt (panel->button (zone).getBounds().getCentre()), &panel->button (zone));

    std::set<juce::Component*> points;

    for (const auto knob : { C::lowFreqSlider, C::lowMidFreqSlider, C::midHighFreqSlider, C::highFreqSlider,
                             C::lowGainSlider, C::lowMidGainSlider, C::midHighGainSlider, C::highGainSlider })
        for (auto* point : panel->clickPoints (knob))
            points.insert (point);

    const auto children = panel->getNumChildComponents();
    // Four frequency knobs with 7 points and four gain knobs with 11 give 28 + 44 = 72 distinct
    // points; collecting them into a set also catches a point shared by two knobs.
    ASSERT_EQ (points.size(), 72u);
    EXPECT_EQ (children, 68 + 72);

    // The click points must be the last 72 children; later children lie in front, which puts them
    // above the zones and masks.
    for (int i = children - 72; i < children; ++i)
        EXPECT_EQ (points.count (panel->getChildComponent (i)), 1u) << i;
}

TEST_F (ControlPanel, ControlsAreNamedAfterTheirParametersAndStateKeys)
{
    // A multiset, so a name given to two controls, or a name left out, makes the comparison fail.
    std::multiset<juce::String> expected;

    // pInfoDump has no visible control; its hidden button is checked below not to be a child at
    // all.
    for (const auto& id : processor.parameterIds)
        if (id != P::pInfoDump)
            expected.insert (id);

    // Three state keys that are not parameters also name controls.
    for (const auto* key : { &Globals::pThemeBtn, &Globals::pMeterLPos, &Globals::pMeterRPos })
        expected.insert (*key);

    std::multiset<juce::String> named;

    for (const auto& entry : PanelLayout::controls())
        if (panel->component (entry.control).getName().isNotEmpty())
            named.insert (panel->component (entry.control).getName());

    EXPECT_EQ (named, expected);
    // The bypass button's text is its parameter id.
    EXPECT_EQ (panel->button (C::bypassButton).getButtonText(), P::pBypassBtn);
    EXPECT_FALSE (panel->getInfoDumpButton().isShowing());
    EXPECT_EQ (panel->getInfoDumpButton().getParentComponent(), nullptr);

    struct Points
    {
        C knob;
        const char* first;
        const char* last;
        int count;
    };

    for (const auto& p : { Points { C::lowFreqSlider, "LFreq30btn", "LFreq400btn", 7 },
                           Points { C::lowMidFreqSlider, "LMFreq75btn", "LMFreq1000btn", 7 },
                           Points { C::midHighFreqSlider, "MHFreq800btn", "MHFreq12500btn", 7 },
                           Points { C::highFreqSlider, "HFreq2500btn", "HFreq20000btn", 7 },
                           Points { C::lowGainSlider, "LGain-5btn", "LGain5btn", 11 },
                           Points { C::lowMidGainSlider, "LMGain-5btn", "LMGain5btn", 11 },
                           Points { C::midHighGainSlider, "MHGain-5btn", "MHGain5btn", 11 },
                           Points { C::highGainSlider, "HGain-5btn", "HGain5btn", 11 } })
    {
        const auto& points = panel->clickPoints (p.knob);
        ASSERT_EQ (points.size(), p.count);
        EXPECT_EQ (points.getFirst()->getName(), p.first);
        EXPECT_EQ (points.getLast()->getName(), p.last);
    }

    // Index 5 of the eleven gain points, which run from -5 to 5, is the 0 dB point.
    EXPECT_EQ (panel->clickPoints (C::lowGainSlider)[5]->getName(), "LGain0btn");
}

TEST_F (ControlPanel, EveryParameterMovesWithItsControl)
{
    // Ids and attachments are counted alike, so every parameter is attached, pInfoDump included,
    // even though the loop below skips it.
    EXPECT_EQ (processor.parameterIds.size(), 38);
    EXPECT_EQ (panel->getNumAttachments(), 38);

    for (const auto& id : processor.parameterIds)
    {
        if (id == P::pInfoDump)
            continue;

        auto* control = childNamed (id);
        ASSERT_NE (control, nullptr) << id;
        auto* parameter = processor.apvts.getParameter (id);
        const auto before = value (id);

        if (auto* s = dynamic_cast<juce::Slider*> (control))
        {
            // Goes to the maximum, or to the minimum if already there, so the value always moves;
            // the parameter receives the target snapped to a legal step.
            const auto target = s->getValue() == s->getMaximum() ? s->getMinimum() : s->getMaximum();
            s->setValue (target, juce::sendNotificationSync);
            EXPECT_FLOAT_EQ (value (id), parameter->getNormalisableRange().snapToLegalValue ((float) target)) << id;
        }
        else if (auto* b = dynamic_cast<juce::Button*> (control))
        {
            b->setToggleState (! b->getToggleState(), juce::sendNotificationSync);
            // A button's parameter reads non-zero exactly when the button is on.
            EXPECT_EQ (value (id) != 0.0f, b->getToggleState()) << id;
        }

        EXPECT_NE (value (id), before) << id;
        // Pumps after each control so updates queued by one change do not land while the next one
        // is checked.
        GuiTest::pumpMessages();
    }
}

// A change beside the parameters clicks the hidden button once (its
// attachment writes its parameter's value, which hosts ignore when it is
// unchanged) and tells the host directly that the state changed.
TEST_F (ControlPanel, NonParameterChangeClicksTheHiddenButtonAndTellsTheHost)
{
    struct Heard : public juce::AudioProcessorListener
    {
        // Parameter changes are ignored; only notifications flagged as non-parameter state are
        // counted.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override
        {
            nonParameterChanges += d.nonParameterStateChanged ? 1 : 0;
        }

        int nonParameterChanges = 0;
    } heard;

    int hiddenClicks = 0;
    // Counts the hidden button's clicks through its onClick handler.
    panel->getInfoDumpButton().onClick = [&hiddenClicks] { ++hiddenClicks; };
    processor.addListener (&heard);

    // A tick with the flag clear must neither notify nor click.
    panel->timerCallback (PluginGUI::stateTimer);
    GuiTest::pumpMessages();
    EXPECT_EQ (heard.nonParameterChanges, 0) << "nothing changed yet";
    EXPECT_EQ (hiddenClicks, 0);

    click (panel->button (C::meterLPosButton));
    // A meter position is state beside the parameters, so its click raises the flag for the next
    // tick.
    EXPECT_TRUE (processor.nonParamStateChanged);
    panel->timerCallback (PluginGUI::stateTimer);
    GuiTest::pumpMessages();

    // The tick clears the flag and gives exactly one notification and one hidden click, leaving
    // pInfoDump at 0.
    EXPECT_FALSE (processor.nonParamStateChanged);
    EXPECT_EQ (heard.nonParameterChanges, 1);
    EXPECT_EQ (hiddenClicks, 1);
    EXPECT_EQ (value (P::pInfoDump), 0.0f);

    // A parameter left on (an old state) is written back to off by the click.
    automate (P::pInfoDump, 1.0f);
    // The button goes off without notifying, so the parameter stays at 1 until the tick's click
    // writes the button's state back.
    panel->getInfoDumpButton().setToggleState (false, juce::dontSendNotification);
    processor.nonParamStateChanged = true;
    panel->timerCallback (PluginGUI::stateTimer);
    GuiTest::pumpMessages();
    EXPECT_EQ (value (P::pInfoDump), 0.0f);

    processor.removeListener (&heard);
}

//==============================================================================
TEST_F (ControlPanel, ClickPointsSetTheirKnobs)
{
    // The four frequency knobs come first, then the four gain knobs; k >= 4 selects the gain
    // mapping.
    for (size_t k = 0; k < 8; ++k)
    {
        const auto knob = std::array<C, 8> { C::lowFreqSlider, C::lowMidFreqSlider, C::midHighFreqSlider,
                                             C::highFreqSlider, C::lowGainSlider, C::lowMidGainSlider,
                                             C::midHighGainSlider, C::highGainSlider }[k];
        const auto gain = k >= 4;
        auto& slider = panel->slider (knob);
        const auto& points = panel->clickPoints (knob);

        // From the top of the scale down, so every click changes the value.
        for (int i = points.size(); --i >= 0;)
        {
            click (*points[i]);
            // Gain point i sets -5 + i dB, so point 0 is -5 and point 10 is +5; frequency point i
            // sets the slider's value to i itself.
            const auto expected = gain ? -5 + i : i;
            EXPECT_EQ (slider.getValue(), expected) << slider.getName() << " point " << i;
            // The slider's name is its parameter id, so the same value is read back from the tree.
            EXPECT_EQ (value (slider.getName()), (float) expected) << slider.getName() << " point " << i;
        }
    }
}

TEST_F (ControlPanel, ClickZonesSetTheirSwitches)
{
    struct Case
    {
        C zone, slider;
        double value;
    };

    // The zones of one switch are listed together, each setting a value different from the one
    // before, so every click is seen to act.
    for (const auto& c : { Case { C::creskZone, C::ombraCreskSlider, 1 }, Case { C::ombraZone, C::ombraCreskSlider, 0 },
                           Case { C::lineAmpOffZone, C::lineAmpSlider, 0 }, Case { C::lineAmpOnZone, C::lineAmpSlider, 1 },
                           Case { C::x2Zone, C::x2x8Slider, 1 }, Case { C::x8Zone, C::x2x8Slider, 0 },
                           Case { C::lowShelfZone, C::lowBandTypeSlider, 0 }, Case { C::lowPeakZone, C::lowBandTypeSlider, 1 },
                           Case { C::highShelfZone, C::highBandTypeSlider, 0 }, Case { C::highPeakZone, C::highBandTypeSlider, 1 },
                           Case { C::gainX0Zone, C::eqGainXSlider, 0 }, Case { C::gainX1Zone, C::eqGainXSlider, 1 },
                           Case { C::gainX2Zone, C::eqGainXSlider, 2 } })
    {
        auto& zone = panel->button (c.zone);
        click (zone);
        // (int) c.zone identifies the failing case.
        EXPECT_EQ (panel->slider (c.slider).getValue(), c.value) << (int) c.zone;
        EXPECT_EQ (value (panel->slider (c.slider).getName()), (float) c.value) << (int) c.zone;
    }
}

//==============================================================================
struct AB : public ControlPanel
{
    AB()
    {
        // What the start-up leaves: both snapshots hold the state it loaded.
        processor.getStateInformation (processor.stateA);
        processor.getStateInformation (processor.stateB);
    }

    // Moves the input slider as the user would, with a synchronous notification, so its parameter
    // is written before the next step.
    void setInput (double db)
    {
        panel->slider (C::inputSlider).setValue (db, juce::sendNotificationSync);
    }
};

TEST_F (AB, SwitchingKeepsEachSidesChanges)
{
    auto& ab = panel->button (C::abButton);
    setInput (3.0);

    click (ab);   // to B: A keeps +3, B is still the loaded state
    EXPECT_EQ (processor.abState, 1);
    // The input starts at 0 in the loaded state, which B still holds.
    EXPECT_EQ (value (P::pInputSlider), 0.0f);
    EXPECT_EQ (panel->slider (C::inputSlider).getValue(), 0.0);

    setInput (-4.0);
    click (ab);   // back to A
    EXPECT_EQ (processor.abState, 0);
    EXPECT_EQ (value (P::pInputSlider), 3.0f);

    click (ab);   // B kept its change
    // Switching saves the side being left, so the -4 set on B survives the round trip through A.
    EXPECT_EQ (value (P::pInputSlider), -4.0f);
}

TEST_F (AB, CopyPutsTheSideShownIntoTheOther)
{
    auto& ab = panel->button (C::abButton);
    auto& copy = panel->button (C::abCopyButton);

    setInput (2.0);
    click (copy);   // A into B
    click (ab);
    // After switching to B it shows the copied +2.
    EXPECT_EQ (value (P::pInputSlider), 2.0f);

    setInput (-6.0);
    click (copy);   // B into A
    click (ab);
    // Back on A, which now holds the -6 copied from B.
    EXPECT_EQ (processor.abState, 0);
    EXPECT_EQ (value (P::pInputSlider), -6.0f);
}

TEST_F (AB, SnapshotThatIsNotAStateChangesNothing)
{
    // An empty B snapshot: switching to it must leave the live values alone.
    processor.stateB.reset();
    setInput (5.0);

    click (panel->button (C::abButton));
    EXPECT_EQ (value (P::pInputSlider), 5.0f);
    // The side being left is still saved into A.
    EXPECT_GT (processor.stateA.getSize(), 0u);
}

TEST_F (AB, RestoredSideBOpensWithTheSwitchOn)
{
    processor.abState = 1;
    // open() reads abState, so the switch's toggle follows the side restored with the state.
    open();
    EXPECT_TRUE (panel->button (C::abButton).getToggleState());

    processor.abState = 0;
    open();
    EXPECT_FALSE (panel->button (C::abButton).getToggleState());
}

//==============================================================================
// Opacity of a flash at 50, 150, 250 and 350 ms after it started.
std::vector<float> flashSteps (FakeWorld& world, const PluginGUI& panel, PluginGUI::Flash flash)
{
    // Advances world time to each sample point in turn, so every callback due by then has run
    // before the opacity is read; the times assume the flash started at world time 0.
    std::vector<float> seen;

    for (const auto t : { 50, 150, 250, 350 })
    {
        world.advanceTo (t);
        seen.push_back (panel.getFlashOpacity (flash));
    }

    return seen;
}

TEST_F (ControlPanel, VoicingZonesFlashTheirChoiceUnlessBypassed)
{
    struct Case
    {
        C zone;
        PluginGUI::Flash flash;
    };

    const std::vector<float> blink { 1.0f, 0.0f, 1.0f, 0.0f };

    for (const auto& c : { Case { C::ombraZone, PluginGUI::ombraFlash }, Case { C::creskZone, PluginGUI::creskFlash },
                           Case { C::lineAmpOnZone, PluginGUI::lineAmpOnFlash },
                           Case { C::lineAmpOffZone, PluginGUI::lineAmpOffFlash },
                           Case { C::x2Zone, PluginGUI::x2Flash }, Case { C::x8Zone, PluginGUI::x8Flash } })
    {
        // Resets time and drops queued callbacks before a fresh window, so pending counts and
        // flashSteps times start from 0 in each case.
        world = {};
        open();
        panel->button (c.zone).triggerClick();
        GuiTest::pumpMessages();   // the click, then the slider's change if it changed

        EXPECT_EQ (panel->getFlashOpacity (c.flash), 1.0f) << (int) c.zone;
        // Three callbacks per flash: 3 when only the click flashed, 6 when the slider's value
        // change flashed as well.
        EXPECT_TRUE (world.pending.size() == 3 || world.pending.size() == 6) << (int) c.zone;
        EXPECT_EQ (flashSteps (world, *panel, c.flash), blink) << (int) c.zone;
    }
}

TEST_F (ControlPanel, VoicingClickFlashesOnceMoreWhenTheValueChanges)
{
    panel->button (C::creskZone).triggerClick();
    GuiTest::pumpMessages();
    // The first click moves the switch to Cresk, so both the click and the change queue a flash.
    EXPECT_EQ (world.pending.size(), 6u) << "the click and the value change";

    // By 1000 ms every queued callback has run, leaving the queue empty before the second click.
    world.advanceTo (1000);
    panel->button (C::creskZone).triggerClick();
    GuiTest::pumpMessages();
    EXPECT_EQ (world.pending.size(), 3u) << "already Cresk: the click alone";
}

TEST_F (ControlPanel, BypassedPanelDoesNotFlash)
{
    // Bypass is set from the host; the click that follows still reaches its parameter.
    automate (P::pBypassBtn, 1.0f);
    click (panel->button (C::creskZone));

    // The switch moves, yet nothing flashes and no callback is queued.
    EXPECT_EQ (value (P::pOmbraCreskSlider), 1.0f);
    EXPECT_EQ (panel->getFlashOpacity (PluginGUI::creskFlash), 0.0f);
    EXPECT_TRUE (world.pending.empty());
}

TEST_F (ControlPanel, FlashIsDrawnOverItsZone)
{
    panel->setSize (1617, 1206);
    panel->backgroundImage = Artwork::background (1);
    const auto target = PanelLayout::flashTarget (PluginGUI::creskFlash);
    // The flash target is in design units, doubled to match the 1617 x 1206 size.
    const juce::Point<int> centre ((int) (2 * target.centreX()), (int) (2 * target.centreY()));

    const auto before = GuiTest::paint (*panel);
    panel->flashCresk();
    const auto during = GuiTest::paint (*panel);

    // The target's centre pixel must change with the flash, while a pixel far from it must not.
    EXPECT_NE (before.getPixelAt (centre.x, centre.y), during.getPixelAt (centre.x, centre.y));
    EXPECT_EQ (before.getPixelAt (10, 590), during.getPixelAt (10, 590)) << "nothing else changes";
}

// Callbacks still queued when the window closes find no panel: they must not
// reach a new panel either, even one built in the same memory.
TEST_F (ControlPanel, PendingOneShotsDoNothingOnceThePanelIsGone)
{
    // Turning ScHp on queues the label's hide and flashx8 queues its three steps: four callbacks
    // in all.
    automate (P::pSCHPButton, 1.0f);
    panel->flashx8();
    ASSERT_EQ (world.pending.size(), 4u);

    // Moved aside so the new panel's own callbacks stay separate; clear gives the moved-from
    // vector a known empty state.
    auto stale = std::move (world.pending);
    world.pending.clear();
    // Destroyed before the new panel is built, so the new one may occupy the same address as the
    // old.
    panel.reset();
    open();

    // Runs the old panel's callbacks while the new panel is alive; none may change its flashes or
    // hide its label.
    for (auto& p : stale)
        p.callback();

    for (int f = 0; f < PanelLayout::flashCount; ++f)
        EXPECT_EQ (panel->getFlashOpacity ((PluginGUI::Flash) f), 0.0f);

    EXPECT_EQ (panel->getScHpLabelOpacity(), 1.0f) << "the new panel's own label";
}

//==============================================================================
TEST_F (ControlPanel, ScHpLabelShowsForTwoSecondsAfterSwitchingOn)
{
    // Switched on at world time 0, so the label's hide is due at 2000.
    automate (P::pSCHPButton, 1.0f);
    EXPECT_EQ (panel->getScHpLabelOpacity(), 1.0f);

    automate (P::pSCHPButton, 0.0f);
    // One millisecond before the hide, the label is still fully shown although the switch is
    // already off.
    world.advanceTo (1999);
    EXPECT_EQ (panel->getScHpLabelOpacity(), 1.0f) << "switching off does not hide it";

    world.advanceTo (2000);
    EXPECT_EQ (panel->getScHpLabelOpacity(), 0.0f);
}

TEST_F (ControlPanel, RestoredScHpShowsTheLabelAsTheWindowOpens)
{
    automate (P::pSCHPButton, 1.0f);
    // With the parameter left on, resetting the world drops the old panel's queued hide and makes
    // the new window's hide due at 2000 from time 0.
    world = {};
    open();
    panel->setSize (1617, 1206);

    EXPECT_EQ (panel->getScHpLabelOpacity(), 1.0f);
    // The new window queues the label's hide and nothing else.
    ASSERT_EQ (world.pending.size(), 1u);
    EXPECT_EQ (world.pending[0].due, 2000);

    // Black at 80 % under the button, at 0.3 of its height.
    const auto area = panel->scHpLabelArea();
    const auto scHp = panel->button (C::scHpButton).getBounds();
    // Same x and width as the button, starting at its bottom edge, with a height truncated from
    // 0.3 of the button's height.
    EXPECT_EQ (area, juce::Rectangle<int> (scHp.getX(), scHp.getBottom(), scHp.getWidth(), (int) (0.3 * scHp.getHeight())));

    // A pixel just inside the label's corner is read while the label shows and again after the
    // hide, so the difference comes from the label alone.
    const auto labelCorner = GuiTest::paint (*panel).getPixelAt (area.getX() + 1, area.getY() + 1);
    world.advanceTo (2000);
    const auto plainCorner = GuiTest::paint (*panel).getPixelAt (area.getX() + 1, area.getY() + 1);
    EXPECT_GE (labelCorner.getAlpha(), 200);
    EXPECT_LT (labelCorner.getBrightness(), 0.2f);
    EXPECT_NE (labelCorner, plainCorner);
}

//==============================================================================
// The face a button shows, painted alone.
juce::Image face (juce::Button& b)
{
    // false leaves child components out, so only the button's own painting is compared.
    return b.createComponentSnapshot (b.getLocalBounds(), false);
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    // Images of different sizes never match; otherwise the first differing pixel ends the scan.
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

TEST_F (ControlPanel, BypassDarkensTheLampsAndRestsTheMeters)
{
    auto& compIn = panel->button (C::compInButton);
    // The compressor lamp is lit before bypass, giving the face to compare against.
    automate (P::pCompButton, 1.0f);
    const auto lit = face (compIn);

    automate (P::pBypassBtn, 1.0f);   // from the host, as automation would
    // Both meters report bypass, and the global in switch shows off.
    EXPECT_EQ (panel->levelMeter (false).bypassed, 1);
    EXPECT_EQ (panel->levelMeter (true).bypassed, 1);
    EXPECT_FALSE (panel->button (C::inButton).getToggleState());
    const auto dark = face (compIn);

    // Toggled off and back without notification, so the parameter stays on while the off face is
    // captured.
    compIn.setToggleState (false, juce::dontSendNotification);
    const auto off = face (compIn);
    compIn.setToggleState (true, juce::dontSendNotification);

    EXPECT_FALSE (sameImage (lit, dark));
    EXPECT_TRUE (sameImage (dark, off)) << "a bypassed lamp shows its off face";

    click (panel->button (C::inButton));   // the global switch brings the strip back in
    EXPECT_EQ (value (P::pBypassBtn), 0.0f);
    EXPECT_EQ (panel->levelMeter (false).bypassed, 0);
    // Leaving bypass restores the lit face pixel for pixel.
    EXPECT_TRUE (sameImage (face (compIn), lit));
}

TEST_F (ControlPanel, RestoredBypassOpensDark)
{
    automate (P::pBypassBtn, 1.0f);
    // A new window on a bypassed processor starts with the meters bypassed and the in switch off.
    open();
    EXPECT_EQ (panel->levelMeter (false).bypassed, 1);
    EXPECT_FALSE (panel->button (C::inButton).getToggleState());
}

TEST_F (ControlPanel, CompressorSwitchDimsTheReadoutAndDarkensTheLamp)
{
    // Off by default: half opacity, allowed to differ by one 8-bit alpha step.
    EXPECT_NEAR (panel->gainReductionDisplay().getAlpha(), 0.5f, 1.0f / 255);
    EXPECT_EQ (panel->gainReductionLamp().off, 1);

    automate (P::pCompButton, 1.0f);
    // The readout's opacity follows the parameter at once, while the lamp changes only on the
    // state tick.
    EXPECT_EQ (panel->gainReductionDisplay().getAlpha(), 1.0f);
    panel->timerCallback (PluginGUI::stateTimer);
    EXPECT_EQ (panel->gainReductionLamp().off, 0);
}

TEST_F (ControlPanel, LineAmpModeShowsOnlyWithEightChannelsAndLineAmpOn)
{
    struct Case
    {
        float x2x8, lineAmp;
        bool shown;
    };

    auto& mode = panel->slider (C::lineAmpModeSlider);

    // Shown only for x2x8 = 0 together with lineAmp = 1; the last case repeats the first to show
    // the mode returns after being hidden.
    for (const auto& c : { Case { 0, 1, true }, Case { 1, 1, false }, Case { 0, 0, false }, Case { 1, 0, false },
                           Case { 0, 1, true } })
    {
        automate (P::px2x8Slider, c.x2x8);   // the change itself updates the switch
        automate (P::pLineAmpSlider, c.lineAmp);
        // Hidden means alpha 0 with click stepping off; the slider itself stays visible in every
        // case.
        EXPECT_EQ (mode.getAlpha(), c.shown ? 1.0f : 0.0f) << c.x2x8 << " " << c.lineAmp;
        EXPECT_EQ (panel->sliderLook (C::lineAmpModeSlider).clickStepping, c.shown);
        EXPECT_TRUE (mode.isVisible());
    }
}

TEST_F (ControlPanel, OversamplingSwitchShowsOnlyAtHighRatesWithTheEqualiserIn)
{
    struct Case
    {
        double rate;
        float eqIn;
        bool shown;
    };

    auto& os = panel->button (C::osButton);

    // Shown only at 88200 Hz or above with the equaliser in; the final 44100 case checks it hides
    // again after being shown.
    for (const auto& c : { Case { 44100, 1, false }, Case { 48000, 1, false }, Case { 88200, 1, true },
                           Case { 96000, 0, false }, Case { 192000, 1, true }, Case { 44100, 1, false } })
    {
        // The stored spec is read on the state tick, which is why a tick follows each change.
        processor.processSpec.store ({ c.rate, 512, 2 });
        automate (P::pEqActvBtn, c.eqIn);
        panel->timerCallback (PluginGUI::stateTimer);
        EXPECT_EQ (os.isVisible(), c.shown) << c.rate << " " << c.eqIn;
        EXPECT_EQ (os.isEnabled(), c.shown) << c.rate << " " << c.eqIn;
    }
}

//==============================================================================
TEST_F (ControlPanel, MeterPositionsFollowTheirTogglesAndShiftMovesBoth)
{
    auto& left = panel->button (C::meterLPosButton);
    auto& right = panel->button (C::meterRPosButton);
    // The toggle reads off when the state holds no saved entry for it, and the processor's value
    // agrees.
    EXPECT_FALSE (left.getToggleState()) << "no saved entry reads as off";
    EXPECT_EQ (processor.meterLPosValue.get(), 0.0f);

    click (left);
    EXPECT_TRUE (left.getToggleState());
    EXPECT_FALSE (right.getToggleState());
    EXPECT_EQ (processor.meterLPosValue.get(), 1.0f);
    EXPECT_EQ (processor.meterRPosValue.get(), 0.0f);
    // The position is saved into the EXTRA tree as well as into the processor's value.
    EXPECT_TRUE ((bool) processor.getEXTRAState (Globals::pMeterLPos, Globals::pEXTRATree));

    {
        // Shift is held for this click only; leaving the scope releases it before the checks.
        GuiTest::HeldKeys keys (shift);
        click (right);
    }

    // A Shift click sets both toggles to the clicked one's new state: both on here, both off after
    // the next Shift click.
    EXPECT_TRUE (right.getToggleState());
    EXPECT_TRUE (left.getToggleState());

    {
        GuiTest::HeldKeys keys (shift);
        click (left);
    }

    EXPECT_FALSE (left.getToggleState());
    EXPECT_FALSE (right.getToggleState());
    EXPECT_EQ (processor.meterLPosValue.get(), 0.0f);
    EXPECT_EQ (processor.meterRPosValue.get(), 0.0f);
    EXPECT_FALSE ((bool) processor.getEXTRAState (Globals::pMeterRPos, Globals::pEXTRATree));

    // A new window opens with the saved positions.
    click (right);
    // Only the right position is on in the rebuilt window, which reads it back from the saved
    // state.
    open();
    EXPECT_TRUE (panel->button (C::meterRPosButton).getToggleState());
    EXPECT_FALSE (panel->button (C::meterLPosButton).getToggleState());
    EXPECT_EQ (processor.meterRPosValue.get(), 1.0f);
}

TEST_F (ControlPanel, ThemeToggleSwitchesBackgroundAndMarksThePreset)
{
    for (const auto on : { true, false })
    {
        processor.presetModified = false;
        processor.nonParamStateChanged = false;
        auto& theme = panel->button (C::themeButton);

        // Forced to the opposite state without notification, so the click always lands on the
        // value on.
        if (theme.getToggleState() == on)
            theme.setToggleState (! on, juce::dontSendNotification);

        click (theme);
        EXPECT_EQ (Globals::pluginTheme, on);
        // The theme is saved in the EXTRA tree as the text newtheme or oldtheme.
        EXPECT_EQ (processor.getEXTRAState (Globals::pThemeBtn, Globals::pEXTRATree).toString(),
                   on ? "newtheme" : "oldtheme");
        EXPECT_EQ (panel->backgroundImage.getWidth(), 1617);
        // Both flags were cleared at the top of the pass, so this pass's click is what set them.
        EXPECT_TRUE (processor.presetModified);
        EXPECT_TRUE (processor.nonParamStateChanged);
    }
}

TEST_F (ControlPanel, SizeButtonSavesTheWindowSize)
{
    panel->setSize (1000, 746);
    click (panel->button (C::saveSizeButton));

    // The window's current size is saved, not the default 808 x 603.
    EXPECT_EQ ((int) processor.getEXTRAState (Globals::pWindowWidth, Globals::pEXTRATree), 1000);
    EXPECT_EQ ((int) processor.getEXTRAState (Globals::pWindowHeight, Globals::pEXTRATree), 746);
    EXPECT_TRUE (processor.presetModified);
    EXPECT_TRUE (processor.nonParamStateChanged);
}

// With the link on, the user's own move of one fader in the window moves the
// other; values from the host, a state load or A/B move only their own fader,
// so the output is the same whether the window is open or not.
TEST_F (ControlPanel, FaderLinkCouplesOnlyTheUsersMoves)
{
    const auto moveByHand = [this] (C fader, double to)
    {
        auto& s = panel->slider (fader);
        {
            // The drag notification wraps the change, which is what marks it as a move by hand.
            juce::Slider::ScopedDragNotification byHand (s);
            s.setValue (to, juce::sendNotificationSync);
        }
        GuiTest::pumpMessages();
    };

    EXPECT_TRUE (panel->getOutputLinker().isLinked()) << "linked by default, at a distance of 0 dB";

    // A host change to one fader leaves the other at 0 even while linked.
    automate (P::pMainOutLSlider, 2.0f);
    EXPECT_EQ (value (P::pMainOutLSlider), 2.0f);
    EXPECT_EQ (value (P::pMainOutRSlider), 0.0f) << "host automation moved the other fader";

    // Linked at a distance of 0 dB, moving R by hand to -1 carries L to -1.
    moveByHand (C::mainOutRSlider, -1.0);
    EXPECT_EQ (value (P::pMainOutLSlider), -1.0f);

    click (panel->button (C::linkButton));
    EXPECT_FALSE (panel->getOutputLinker().isLinked());
    // Unlinked, L moves alone and R stays at -1.
    moveByHand (C::mainOutLSlider, 2.0);
    EXPECT_EQ (value (P::pMainOutRSlider), -1.0f);

    click (panel->button (C::linkButton));   // on again at a distance of 3 dB
    moveByHand (C::mainOutRSlider, 0.0);
    // The link keeps the distance L - R = 2 - (-1) = 3 dB it had when switched on, so R at 0 puts
    // L at 3.
    EXPECT_EQ (value (P::pMainOutLSlider), 3.0f);

    // A state load and the A/B switch give each fader its stored value.
    automate (P::pMainOutLSlider, 5.0f);
    automate (P::pMainOutRSlider, -5.0f);
    // B is snapshotted at 5 and -5, the stored state is taken at -6 and 4, and both faders are set
    // to 1 before loading it.
    processor.getStateInformation (processor.stateB);
    automate (P::pMainOutLSlider, -6.0f);
    automate (P::pMainOutRSlider, 4.0f);
    juce::MemoryBlock stored;
    processor.getStateInformation (stored);
    automate (P::pMainOutLSlider, 1.0f);
    automate (P::pMainOutRSlider, 1.0f);
    processor.setStateInformation (stored.getData(), (int) stored.getSize());
    GuiTest::pumpMessages();
    EXPECT_EQ (value (P::pMainOutLSlider), -6.0f);
    EXPECT_EQ (value (P::pMainOutRSlider), 4.0f);

    // Switching to B and back gives each fader its stored value, with no coupling between them.
    click (panel->button (C::abButton));
    EXPECT_EQ (value (P::pMainOutLSlider), 5.0f);
    EXPECT_EQ (value (P::pMainOutRSlider), -5.0f);
    click (panel->button (C::abButton));
    EXPECT_EQ (value (P::pMainOutLSlider), -6.0f);
    EXPECT_EQ (value (P::pMainOutRSlider), 4.0f);

    // The link state lives in a parameter, so a new window starts unlinked.
    automate (P::pLinkOutButton, 0.0f);
    open();
    EXPECT_FALSE (panel->getOutputLinker().isLinked()) << "restored from the parameter";
}

//==============================================================================
struct BandMute : public ControlPanel
{
    BandMute()
    {
        // A low-mid boost of 3 dB makes the band's playing gains differ from those of a flat band.
        automate (P::pEqLMGainSlider, 3.0f);
        // The gains with the boost, compared against once the mute ends.
        playing = { processor.lmBand.getGain(), processor.lmBand.getBandMixGain() };

        // A band with neither boost nor cut: what the mute must sound like.
        API5500<double> flat { "flat" };
        flat.setGain (0.0);
        flat.setdBandMixGain (0.0);
        silent = { flat.getGain(), flat.getBandMixGain() };
    }

    // Sets the held keys, then runs one band mute tick; hover is set separately through
    // world.pointerOver.
    void tick (int keys)
    {
        world.heldKeys = keys;
        panel->timerCallback (PluginGUI::bandMuteTimer);
    }

    std::pair<double, double> band() const { return { processor.lmBand.getGain(), processor.lmBand.getBandMixGain() }; }

    // Muted when getParam gives false or zero for both low-mid ids.
    bool muted() { return ! processor.getParam (P::pEqLMFreqSlider) && ! processor.getParam (P::pEqLMGainSlider); }

    std::pair<double, double> playing, silent;
};

TEST_F (BandMute, ListenKeysOverAKnobMuteItsBandUntilReleased)
{
    // The later comparison with silent would prove nothing if the boosted band already matched a
    // flat one.
    ASSERT_NE (playing, silent);
    auto& freq = panel->slider (C::lowMidFreqSlider);
    auto& gain = panel->slider (C::lowMidGainSlider);
    // Hover over the gain knob alone is enough to pick the band.
    world.pointerOver = { &gain };

    tick (alt | command);
    EXPECT_TRUE (muted());
    EXPECT_EQ (band(), silent);
    // Both knobs of the band are disabled while it is muted; the low band's knob stays enabled.
    EXPECT_FALSE (freq.isEnabled());
    EXPECT_FALSE (gain.isEnabled());
    EXPECT_TRUE (processor.getParam (P::pEqLGainSlider)) << "other bands untouched";
    EXPECT_TRUE (panel->slider (C::lowGainSlider).isEnabled());

    world.pointerOver.clear();
    tick (alt);   // Command released, Option still held
    // Once muted, the band stays muted with the pointer gone and only Option held.
    EXPECT_TRUE (muted());

    tick (0);
    EXPECT_FALSE (muted());
    // Releasing every key restores the exact gains recorded before the mute and enables both knobs
    // again.
    EXPECT_EQ (band(), playing);
    EXPECT_TRUE (freq.isEnabled());
    EXPECT_TRUE (gain.isEnabled());
}

TEST_F (BandMute, OnlyTheListenKeysOverAKnobMute)
{
    struct Case
    {
        int keys;
        bool over;
        bool mutes;
    };

    // Both keys without hover, and either key alone over a knob, leave the band playing; Shift
    // held as well still mutes.
    std::vector<Case> cases { { alt | command, false, false }, { alt, true, false }, { command, true, false },
                              { alt | command | shift, true, true } };

    // Control is a key of its own only where Command is not Ctrl (on a Mac):
    // there holding it as well keeps the band playing.
    if (ctrl != command)
        cases.push_back ({ alt | command | ctrl, true, false });

    for (const auto& c : cases)
    {
        world.pointerOver.clear();

        if (c.over)
            world.pointerOver.insert (&panel->slider (C::lowMidFreqSlider));

        tick (c.keys);
        EXPECT_EQ (muted(), c.mutes) << c.keys << " " << c.over;
        // A tick with no keys ends any mute before the next case.
        tick (0);
    }
}

TEST_F (BandMute, ClosingTheWindowBringsAMutedBandBack)
{
    world.pointerOver = { &panel->slider (C::lowMidFreqSlider) };
    tick (alt | command);
    ASSERT_TRUE (muted());
    // Cleared so the check shows that neither the mute nor its end marked the preset.
    processor.presetModified = false;

    panel.reset();
    // Destroying the window lifts the mute and restores the playing gains.
    EXPECT_FALSE (muted());
    EXPECT_EQ (band(), playing);
    EXPECT_FALSE (processor.presetModified) << "a mute only listened";
}

TEST_F (ControlPanel, EditorFlagIsSetByTheTimerAndClearedOnClose)
{
    processor.editorActive = false;
    // One band mute tick marks the editor as active; destroying the panel clears the flag.
    panel->timerCallback (PluginGUI::bandMuteTimer);
    EXPECT_TRUE (processor.editorActive);

    panel.reset();
    EXPECT_FALSE (processor.editorActive);
}

TEST (PanelTimers, RunAtTheirPeriodsAndFlashesRunOnRealTime)
{
    P processor;
    // Built without a FakeWorld environment, so its delays run on real time through the message
    // loop.
    PluginGUI panel (processor);
    EXPECT_EQ (panel.getTimerInterval (PluginGUI::stateTimer), 500);
    EXPECT_EQ (panel.getTimerInterval (PluginGUI::bandMuteTimer), 200);
    // The keys are polled from the display, which a test run has none of.
    panel.stopTimer (PluginGUI::bandMuteTimer);

    panel.flashx2();
    EXPECT_EQ (panel.getFlashOpacity (PluginGUI::x2Flash), 1.0f);
    // 450 ms of real message handling is enough for the whole flash to end with its opacity at 0.
    GuiTest::pumpMessagesFor (450);
    EXPECT_EQ (panel.getFlashOpacity (PluginGUI::x2Flash), 0.0f);
}
} // namespace
