/*
 * Tests three editor helpers on a panel of four gain sliders. CrossMovement moves a partner slider
 * the opposite way, by as much as the dragged slider moved, during a shift-drag. SliderLinker
 * keeps two faders a fixed distance apart when the user moves either one. ComponentMask covers a
 * component with strips around a hole. The Panel fixture replays the framework's event order by
 * hand: pressOn opens a drag gesture and reports the mouse-down, dragTo sets a value and then
 * fires the couplers' sample timer, and release ends the gesture, so every drag must sit between a
 * press and a release.
 */
#include "editor/ComponentMask.h"
#include "editor/CrossMovement.h"
#include "editor/SliderLinker.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace
{
// Modifier masks given to GuiTest::HeldKeys and to each CrossMovement as the key that arms it.
constexpr auto shift = juce::ModifierKeys::shiftModifier;
constexpr auto command = juce::ModifierKeys::commandModifier;

// The gain controls as the panel has them: -12 .. +12 dB in 0.01 dB steps.
void makeGainSlider (juce::Slider& slider, const juce::String& name, double value)
{
    slider.setName (name);
    // The 0.7 skew changes only the slider's travel, not the dB values; the 0.01 interval snaps
    // every value, so results land on hundredths. The 60 x 60 size puts the press point 30, 30 at
    // the centre.
    slider.setNormalisableRange ({ -12.0, 12.0, 0.01, 0.7 });
    slider.setValue (value, juce::dontSendNotification);
    slider.setSize (60, 60);
}

// The panel's couplers: the input against both faders (both directions),
// the compressor output against both faders (one direction), the fader link.
struct Panel : public ::testing::Test
{
    Panel()
    {
        // The tests rely on these start values: input -2 dB, compressor output and both faders 0
        // dB.
        makeGainSlider (input, "ov_tamsel_input_sldr", -2.0);
        makeGainSlider (compOut, "ov_tamsel_compout_sldr", 0.0);
        makeGainSlider (outL, "ov_tamsel_mainoutl_sldr", 0.0);
        makeGainSlider (outR, "ov_tamsel_mainoutr_sldr", 0.0);

        // Input couplers get true as the fourth argument and compressor couplers get false; the
        // cases below show a fader drag moves the input back but never the compressor output.
        movers.push_back (std::make_unique<CrossMovement> (input, outL, shift, true, false));
        movers.push_back (std::make_unique<CrossMovement> (input, outR, shift, true, false));
        movers.push_back (std::make_unique<CrossMovement> (compOut, outL, shift, false, false));
        movers.push_back (std::make_unique<CrossMovement> (compOut, outR, shift, false, false));
        // The link starts off; tests switch it with enableLink.
        linker = std::make_unique<SliderLinker> (outL, outR);
    }

    // What the framework does for a press on a slider: the slider's gesture
    // begins, and every coupler that listens to it hears the mouse-down.
    void pressOn (juce::Slider& slider)
    {
        // Emplacing the scoped notification tells the slider a drag has begun, as a real press
        // would, and it stays open until release resets it. Every coupler hears the event,
        // including those tied to sliders that were not pressed.
        gesture.emplace (slider);

        for (auto& mover : movers)
            mover->mouseDown (GuiTest::mouseEvent (slider, { 30.0f, 30.0f }));
    }

    void release (juce::Slider& slider)
    {
        // Couplers hear the mouse-up while the drag gesture is still open; the gesture ends only
        // afterwards.
        for (auto& mover : movers)
            mover->mouseUp (GuiTest::mouseEvent (slider, { 30.0f, 30.0f }));

        gesture.reset();
    }

    // One change by the user, bracketed as the framework brackets a typed
    // value, a wheel step or a double-click.
    static void moveByHand (juce::Slider& slider, double value)
    {
        // The bracket of drag start and end marks the change as the user's.
        // ValuesFromOutsideMoveOnlyTheirFader shows that the same setValue without this bracket
        // moves no partner.
        juce::Slider::ScopedDragNotification byHand (slider);
        slider.setValue (value, juce::sendNotificationSync);
    }

    // The user's drag moves the slider; 100 ms later the couplers sample it.
    void dragTo (juce::Slider& slider, double value)
    {
        // The synchronous notification runs the slider's listeners before the sample; the pump
        // then delivers anything they posted.
        slider.setValue (value, juce::sendNotificationSync);
        GuiTest::pumpMessages();

        // The callback is called directly rather than after waiting 100 ms, and on every coupler;
        // the first test shows that a coupler which is no longer armed ignores the tick.
        for (auto& mover : movers)
            mover->timerCallback (CrossMovement::sampleTimer);

        // The second pump delivers any partner updates the sample posted before the test reads
        // values.
        GuiTest::pumpMessages();
    }

    juce::Slider input, compOut, outL, outR;
    std::vector<std::unique_ptr<CrossMovement>> movers;
    std::unique_ptr<SliderLinker> linker;
    // Holds the press's drag gesture between pressOn and release; empty otherwise.
    std::optional<juce::Slider::ScopedDragNotification> gesture;
};

TEST_F (Panel, ShiftDragOfTheInputMovesBothFadersTheOtherWay)
{
    GuiTest::HeldKeys keys (shift);
    pressOn (input);
    ASSERT_TRUE (movers[0]->isTimerRunning (CrossMovement::sampleTimer));
    EXPECT_EQ (movers[0]->getTimerInterval (CrossMovement::sampleTimer), 100);

    // The input goes from -2 to 1 in three 1 dB samples, +3 dB in all, so each fader goes from 0
    // to -3.
    for (const auto value : { -1.0, 0.0, 1.0 })
        dragTo (input, value);

    EXPECT_NEAR (outL.getValue(), -3.0, 1.0e-9);
    EXPECT_NEAR (outR.getValue(), -3.0, 1.0e-9);

    release (input);
    EXPECT_FALSE (movers[0]->isTimerRunning (CrossMovement::sampleTimer));
    EXPECT_FALSE (movers[0]->isActive());

    // Shift is still held, but after release no coupler is armed, so the faders stay at -3 while
    // the input rises another 3 dB.
    dragTo (input, 4.0);
    EXPECT_NEAR (outL.getValue(), -3.0, 1.0e-9) << "released: no coupling";
}

TEST_F (Panel, OnlyShiftAloneArmsTheCouplers)
{
    // command is cast to int so the list deduces one type with 0 and shift | command, which are
    // already int. The input is not reset between passes, so each pass adds 2 dB.
    for (const auto keys : { 0, (int) command, shift | command })
    {
        GuiTest::HeldKeys held (keys);
        pressOn (input);
        dragTo (input, input.getValue() + 2.0);
        release (input);
        // Exact equality: the fader must not have moved at all.
        EXPECT_EQ (outL.getValue(), 0.0) << "keys " << keys;
        EXPECT_EQ (outR.getValue(), 0.0) << "keys " << keys;
    }
}

// Shift-drags of one control from the start values (input -2 dB, the others
// 0 dB), with and without the fader link.
TEST_F (Panel, ShiftDragMovesThePartnersTheOtherWay)
{
    enum Control { in, comp, left, right };

    struct Case
    {
        Control dragged;
        double to;
        bool linked;
        double input, compressorOut, faderL, faderR;
    };

    // Dragging the left fader from 0 to 1.5 moves the input from -2 to -3.5. With the link on, the
    // right fader follows to 1.5, yet the input still moves only 1.5. The right fader going to -2
    // lifts the input to 0. The compressor output going to 2.5 pushes each fader to -2.5 through
    // its own coupler, and the linked row shows the link adds nothing on top.
    const Case cases[] = {
        { left, 1.5, false, -3.5, 0.0, 1.5, 0.0 },  // the other fader stays
        { left, 1.5, true, -3.5, 0.0, 1.5, 1.5 },   // unless the link is on
        { right, -2.0, false, 0.0, 0.0, 0.0, -2.0 },
        { comp, 2.5, false, -2.0, 2.5, -2.5, -2.5 },
        { comp, 2.5, true, -2.0, 2.5, -2.5, -2.5 },
    };

    for (const auto& c : cases)
    {
        juce::Slider* controls[] = { &input, &compOut, &outL, &outR };
        const double start[] = { -2.0, 0.0, 0.0, 0.0 };

        // Every case starts from the same values, set without notification so the reset moves no
        // partner.
        for (size_t i = 0; i < 4; ++i)
            controls[i]->setValue (start[i], juce::dontSendNotification);

        // Switching the link on here captures the faders' distance at that moment, 0 dB, since
        // both were just reset to 0.
        linker->enableLink (c.linked);
        GuiTest::HeldKeys keys (shift);
        auto& dragged = *controls[(size_t) c.dragged];
        pressOn (dragged);
        dragTo (dragged, c.to);
        release (dragged);

        const auto where = "control " + std::to_string (c.dragged) + (c.linked ? " linked" : "");
        EXPECT_NEAR (input.getValue(), c.input, 1.0e-9) << where;
        EXPECT_NEAR (compOut.getValue(), c.compressorOut, 1.0e-9) << where << ": one way only";
        EXPECT_NEAR (outL.getValue(), c.faderL, 1.0e-9) << where;
        EXPECT_NEAR (outR.getValue(), c.faderR, 1.0e-9) << where;
    }
}

TEST_F (Panel, PartnerStopsAtItsRangeAndRemembersTheClampedValue)
{
    outL.setValue (-10.0, juce::dontSendNotification);
    input.setValue (0.0, juce::dontSendNotification);

    GuiTest::HeldKeys keys (shift);
    pressOn (input);
    dragTo (input, 4.0);
    // From -10 the fader would move 4 dB down to -14, but it stops at the range end, -12.
    EXPECT_EQ (outL.getValue(), -12.0);

    dragTo (input, 2.0);
    EXPECT_NEAR (outL.getValue(), -10.0, 1.0e-9) << "the 2 dB lost at the end of the range are not made up";
    release (input);
}

TEST_F (Panel, StepWithoutMovementMovesNothing)
{
    GuiTest::HeldKeys keys (shift);
    pressOn (input);
    // Pressed but not yet moved, the input reports no cross movement, and the call with the fader
    // as first argument is refused because the fader is not the pressed slider.
    EXPECT_FALSE (movers[0]->checkCrossMovement (input, outL));
    EXPECT_FALSE (movers[0]->checkCrossMovement (outL, input)) << "the fader is not the dragged slider";
    input.setValue (-1.0, juce::dontSendNotification);
    // A change made without notification still counts as movement since the press.
    EXPECT_TRUE (movers[0]->checkCrossMovement (input, outL));
    release (input);
}

//==============================================================================
TEST_F (Panel, LinkKeepsTheDistanceItWasSwitchedOnWith)
{
    outL.setValue (2.0, juce::dontSendNotification);
    outR.setValue (-1.0, juce::dontSendNotification);
    linker->enableLink (true);
    // The offset is left minus right: 2 - (-1) = 3.
    EXPECT_FLOAT_EQ (linker->getOffset(), 3.0f);

    struct Step { juce::Slider* moved; double to; double expectL, expectR; };
    // L to 4 gives R 1; R to -3 gives L 0; R to 11 would need L at 14, past +12, so L stops at 12
    // and R is pulled back to 9, keeping the 3 dB.
    const Step steps[] = { { &outL, 4.0, 4.0, 1.0 }, { &outR, -3.0, 0.0, -3.0 }, { &outL, 9.5, 9.5, 6.5 },
                           { &outR, 11.0, 12.0, 9.0 } }; // L stops at the top of its range

    for (const auto& s : steps)
    {
        moveByHand (*s.moved, s.to);
        GuiTest::pumpMessages();
        EXPECT_NEAR (outL.getValue(), s.expectL, 1.0e-9) << s.to;
        EXPECT_NEAR (outR.getValue(), s.expectR, 1.0e-9) << s.to;
    }
}

TEST_F (Panel, LinkSettlesOnUnevenValues)
{
    outL.setValue (2.37, juce::dontSendNotification);
    outR.setValue (-1.13, juce::dontSendNotification);
    // The captured offset is 2.37 - (-1.13) = 3.5.
    linker->enableLink (true);

    for (const auto to : { 5.01, -0.77, 3.33, 0.07 })
    {
        moveByHand (outL, to);
        GuiTest::pumpMessages();
        // L may miss its target by half the 0.01 step, and the distance by about one step, because
        // both faders snap to hundredths.
        EXPECT_NEAR (outL.getValue(), to, 0.005) << to;
        EXPECT_NEAR (outL.getValue() - outR.getValue(), 3.5, 0.011) << to;
    }
}

// Every way a user moves a fader in the window: the framework's own
// handlers of the drag, the wheel, the double-click reset and a typed value.
TEST_F (Panel, EveryGestureOnAFaderMovesTheOther)
{
    outL.setSliderStyle (juce::Slider::LinearVertical);
    outL.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 20);
    outL.setBounds (0, 0, 60, 300);
    // The vertical style, text box and height give the framework's own drag, wheel, double-click
    // and text handlers something to act on; a double-click resets to -4.
    outL.setDoubleClickReturnValue (true, -4.0);

    const auto drag = [this]
    {
        outL.mouseDown (GuiTest::mouseEvent (outL, { 30.0f, 200.0f }));
        // Dragging 100 px up, from y 200 to 100, raises the vertical fader.
        outL.mouseDrag (GuiTest::mouseEvent (outL, { 30.0f, 100.0f }, juce::ModifierKeys::leftButtonModifier, { 30.0f, 200.0f }));
        outL.mouseUp (GuiTest::mouseEvent (outL, { 30.0f, 100.0f }, {}, { 30.0f, 200.0f }));
    };
    const auto wheel = [this]
    {
        juce::MouseWheelDetails details {};
        details.deltaY = 0.5f;
        outL.mouseWheelMove (GuiTest::mouseEvent (outL, { 30.0f, 100.0f }, {}), details);
    };
    const auto doubleClick = [this] { outL.mouseDoubleClick (GuiTest::mouseEvent (outL, { 30.0f, 100.0f })); };
    const auto typed = [this]
    {
        // The slider's text box is its Label child; setting the text synchronously makes the
        // slider take 5.5 as a typed value.
        for (auto* child : outL.getChildren())
            if (auto* box = dynamic_cast<juce::Label*> (child))
                box->setText ("5.5", juce::sendNotificationSync);
    };

    const std::pair<const char*, std::function<void()>> gestures[] = {
        { "drag", drag }, { "wheel", wheel }, { "double-click", doubleClick }, { "typed value", typed },
    };

    for (const auto& [name, makeGesture] : gestures)
    {
        outL.setValue (1.0, juce::dontSendNotification);
        outR.setValue (-1.0, juce::dontSendNotification);
        // The link is switched on again each pass, so the captured distance is 1 - (-1) = 2, which
        // the check below expects.
        linker->enableLink (true);

        makeGesture();
        GuiTest::pumpMessages();

        // Rules out a gesture that changes nothing, which would keep the distance trivially.
        EXPECT_NE (outL.getValue(), 1.0) << name << " did not move the fader";
        EXPECT_NEAR (outL.getValue() - outR.getValue(), 2.0, 1.0e-9) << name;
    }
}

// Host automation, a state or preset load and A/B all reach a fader as a
// value set from outside the window's gestures: that fader alone moves.
TEST_F (Panel, ValuesFromOutsideMoveOnlyTheirFader)
{
    linker->enableLink (true);

    // Covers both a synchronous and an asynchronous notification, with the pump delivering the
    // async one.
    for (const auto notification : { juce::sendNotificationSync, juce::sendNotificationAsync })
    {
        outL.setValue (3.0, notification);
        outR.setValue (-2.0, notification);
        GuiTest::pumpMessages();
        EXPECT_EQ (outL.getValue(), 3.0);
        EXPECT_EQ (outR.getValue(), -2.0);
    }

    // Nor while the user holds the other fader.
    pressOn (outR);
    // The right fader's gesture is open, yet a value set on the left without the bracket still
    // leaves the right fader where it is.
    outL.setValue (6.0, juce::sendNotificationSync);
    GuiTest::pumpMessages();
    EXPECT_EQ (outR.getValue(), -2.0);
    release (outR);

    // The user's next move keeps the distance captured when the link came on.
    moveByHand (outL, 1.0);
    GuiTest::pumpMessages();
    // The link came on with both faders at 0, so the kept distance is 0, not 3 - (-2) = 5: R
    // follows L to 1 dB.
    EXPECT_NEAR (outR.getValue(), 1.0, 1.0e-9);
}

TEST_F (Panel, LinkOffLeavesTheOtherFader)
{
    linker->enableLink (true);
    linker->enableLink (false);
    moveByHand (outL, 5.0);
    GuiTest::pumpMessages();
    // Switching the link off leaves the right fader at its start value of 0 dB.
    EXPECT_EQ (outR.getValue(), 0.0);
    EXPECT_FALSE (linker->isLinked());
}

//==============================================================================
TEST (ComponentMask, StripsSurroundTheHole)
{
    struct Case { int w, h; juce::Rectangle<float> hole; juce::Rectangle<int> top, bottom, left, right; };
    // In the first case the hole spans x 40..160 and y 25..75 in 200 x 100. The top strip (y
    // 0..25) and bottom strip (y 75..100) run the full width. The left strip (x 0..40) and right
    // strip (x 160..200) run the full height, so the side strips overlap the top and bottom strips
    // at the corners.
    const Case cases[] = {
        { 200, 100, { 40.0f, 25.0f, 120.0f, 50.0f },
          { 0, 0, 200, 25 }, { 0, 75, 200, 25 }, { 0, 0, 40, 100 }, { 160, 0, 40, 100 } },
        // A band-type mask: 0.27, 0.26, 0.48, 0.33 of 47 x 77.
        { 47, 77, { 0.27f * 47.0f, 0.26f * 77.0f, 0.48f * 47.0f, 0.33f * 77.0f },
          { 0, 0, 47, 20 }, { 0, 45, 47, 31 }, { 0, 0, 12, 77 }, { 35, 0, 11, 77 } },
    };

    for (const auto& c : cases)
    {
        ComponentMask mask;
        mask.setSize (c.w, c.h);
        mask.setHole (c.hole);
        EXPECT_EQ (mask.getBlockerBounds (ComponentMask::top), c.top);
        EXPECT_EQ (mask.getBlockerBounds (ComponentMask::bottom), c.bottom);
        EXPECT_EQ (mask.getBlockerBounds (ComponentMask::left), c.left);
        EXPECT_EQ (mask.getBlockerBounds (ComponentMask::right), c.right);
    }
}

TEST (ComponentMask, ClicksReachTheSliderOnlyThroughTheHole)
{
    juce::Component panel;
    panel.setSize (300, 200);
    panel.setVisible (true);
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    ComponentMask mask;
    panel.addAndMakeVisible (slider);
    panel.addAndMakeVisible (mask);
    slider.setBounds (50, 50, 200, 100);
    mask.setBounds (slider.getBounds());
    // The hole is in mask coordinates; with the mask at 50, 50 it covers panel x 90..210, y
    // 75..125.
    mask.setHole ({ 40.0f, 25.0f, 120.0f, 50.0f });

    struct Case { int x, y; bool reachesSlider; };
    // The points 91, 76 and 209, 124, just inside two corners of the hole, reach the slider. The
    // point 89, 100, just left of the hole, lands on the left strip, and the remaining points fall
    // on the left, top, bottom and right strips.
    const Case cases[] = { { 150, 100, true }, { 91, 76, true }, { 209, 124, true }, { 60, 100, false },
                           { 150, 60, false }, { 150, 140, false }, { 240, 100, false }, { 89, 100, false } };

    for (const auto c : cases)
    {
        auto* hit = panel.getComponentAt (c.x, c.y);
        EXPECT_EQ (hit == &slider, c.reachesSlider) << c.x << ", " << c.y;
        // Outside its strips the mask passes clicks through, so only a strip or what lies under
        // the hole can be hit.
        EXPECT_NE (hit, &mask) << "the mask itself takes no clicks";
    }

    // A click that lands on a strip is taken by it and does nothing.
    auto* strip = dynamic_cast<juce::TextButton*> (panel.getComponentAt (60, 100));
    // The strip at 60, 100 is a TextButton with no text and zero alpha: it takes the click but
    // draws nothing.
    ASSERT_NE (strip, nullptr);
    EXPECT_TRUE (strip->getButtonText().isEmpty());
    EXPECT_EQ (strip->getAlpha(), 0.0f);
    EXPECT_FALSE (mask.isOpaque());
}
} // namespace
