/*
 * Checks through painted pixels which frame of an image strip ButtonLAF draws for a toggle button,
 * and where. The toggle state picks the face; a copy-type button picks its pair of faces from the
 * A/B state; momentary buttons fall back after a timer without notifying listeners; blinking
 * buttons alternate their lit face on a timer; and any nonzero lights-off value shows the on face
 * unlit. Each test goes through LookedButton, which attaches the look and paints once before
 * anything is asserted. Timers are driven by calling timerCallback directly, so no test waits on
 * real time.
 */
#include "laf/ButtonLAF.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using LAFs::ButtonLAF;

// A button with its look, placed the way the panel's layout places it: the
// image fills the button and is centred, unless a test says otherwise.
struct LookedButton
{
    // By default the strip holds two 58 by 38 frames, the off and on faces; copy-type tests pass
    // four.
    LookedButton (ButtonLAF::ButtonTypes type, bool blink, bool momentary, int frames = 2,
                  int frameWidth = 58, int frameHeight = 38)
        : look (type, blink, momentary, GuiTest::strip (frameWidth, frameHeight, frames))
    {
        button.setSize (90, 90);
        // The image area is the whole 90 by 90 button with its centre at 45,45, so the pixel that
        // shownFrame samples always falls inside the drawn frame.
        look.componentSize = { 90.0f, 90.0f };
        look.imageSize = { 90.0f, 90.0f };
        look.imageCentre = { 45.0f, 45.0f };
        button.setLookAndFeel (&look);
        // Counting onClick lets a test tell whether a state change reached the button's listeners.
        button.onClick = [this] { ++clicksHeard; };
        GuiTest::paint (button); // the first draw attaches the look
    }

    // Clears the button's pointer to the look before the members are destroyed in reverse order,
    // button first and then look.
    ~LookedButton() { button.setLookAndFeel (nullptr); }

    // Paints afresh on every call, so it reflects any state changed since the last paint.
    int shownFrame() { return GuiTest::frameAt (GuiTest::paint (button), 45, 45); }

    ButtonLAF look;
    juce::ToggleButton button;
    int clicksHeard = 0;
};

// With a 40 by 20 image centred at 45,45 the area runs from 45-20=25 to 45+20=65 across and from
// 45-10=35 to 45+10=55 down. The 58 by 38 frame is scaled into it, not cropped, which the frame-0
// pixels near both corners confirm.
TEST (ButtonLAF, FrameIsSqueezedIntoTheImageArea)
{
    LookedButton b (ButtonLAF::polarity, false, false);
    b.look.imageSize = { 40.0f, 20.0f };
    b.look.imageCentre = { 45.0f, 45.0f };

    const auto image = GuiTest::paint (b.button);
    juce::Rectangle<int> covered;

    // Bounding box of every pixel at least half opaque, so faint antialiased edges do not widen
    // it.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() >= 128)
                covered = covered.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                            : covered.getUnion ({ x, y, 1, 1 });

    EXPECT_EQ (covered, juce::Rectangle<int>::leftTopRightBottom (25, 35, 65, 55));
    EXPECT_EQ (b.look.getImageArea(), juce::Rectangle<float>::leftTopRightBottom (25.0f, 35.0f, 65.0f, 55.0f));
    EXPECT_EQ (GuiTest::frameAt (image, 26, 36), 0);
    EXPECT_EQ (GuiTest::frameAt (image, 63, 53), 0);
}

// dontSendNotification changes only the state, so the face follows the toggle state itself and not
// a click.
TEST (ButtonLAF, ToggleStateChoosesTheFace)
{
    LookedButton b (ButtonLAF::bypass, false, false);
    EXPECT_EQ (b.shownFrame(), 0);

    b.button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (b.shownFrame(), 1);
}

// The synchronous notification fires onClick once; heardBefore is taken after it, so the final
// comparison covers only the release and the reset.
TEST (ButtonLAF, MomentaryButtonDropsBackWithoutTellingItsListeners)
{
    LookedButton b (ButtonLAF::presetSave, false, true);
    b.look.momentaryResetMs = 100;

    b.button.setToggleState (true, juce::sendNotificationSync);
    const auto heardBefore = b.clicksHeard;
    b.look.mouseUp (GuiTest::mouseEvent (b.button, { 45.0f, 45.0f }));

    ASSERT_TRUE (b.look.isTimerRunning (ButtonLAF::momentaryTimer));
    EXPECT_EQ (b.look.getTimerInterval (ButtonLAF::momentaryTimer), 100);
    EXPECT_EQ (b.shownFrame(), 1) << "on face until the reset";

    // Stands in for the timer firing; the reset must clear the toggle state and stop the timer
    // without a click.
    b.look.timerCallback (ButtonLAF::momentaryTimer);

    EXPECT_FALSE (b.button.getToggleState());
    EXPECT_EQ (b.shownFrame(), 0);
    EXPECT_EQ (b.clicksHeard, heardBefore);
    EXPECT_FALSE (b.look.isTimerRunning (ButtonLAF::momentaryTimer));
}

// momentaryResetMs is left unset here, so the interval comes from the look's default.
TEST (ButtonLAF, MomentaryResetDefaultsTo300Ms)
{
    LookedButton b (ButtonLAF::abCopy, false, true, 4);
    b.look.mouseUp (GuiTest::mouseEvent (b.button, { 45.0f, 45.0f }));
    EXPECT_EQ (b.look.getTimerInterval (ButtonLAF::momentaryTimer), 300);
}

// Neither blinking nor momentary, so releasing the mouse starts neither timer.
TEST (ButtonLAF, PlainButtonStartsNoTimerOnRelease)
{
    LookedButton b (ButtonLAF::inOut, false, false);
    b.look.mouseUp (GuiTest::mouseEvent (b.button, { 45.0f, 45.0f }));
    EXPECT_FALSE (b.look.isTimerRunning (ButtonLAF::momentaryTimer));
    EXPECT_FALSE (b.look.isTimerRunning (ButtonLAF::blinkTimer));
}

TEST (ButtonLAF, BlinkingButtonAlternatesItsLitFaceEvery500Ms)
{
    // Starting from the lit face (frame 1), the first tick must show frame 0, then alternate.
    LookedButton b (ButtonLAF::linkFaders, true, false);
    b.button.setToggleState (true, juce::dontSendNotification);
    b.look.mouseUp (GuiTest::mouseEvent (b.button, { 45.0f, 45.0f }));

    ASSERT_TRUE (b.look.isTimerRunning (ButtonLAF::blinkTimer));
    EXPECT_EQ (b.look.getTimerInterval (ButtonLAF::blinkTimer), 500);

    for (const auto expected : { 0, 1, 0, 1 })
    {
        b.look.timerCallback (ButtonLAF::blinkTimer);
        EXPECT_EQ (b.shownFrame(), expected);
    }

    b.button.setToggleState (false, juce::dontSendNotification);

    // Once the toggle is off, ticks must keep showing frame 0 and never the lit face.
    for (int tick = 0; tick < 3; ++tick)
    {
        b.look.timerCallback (ButtonLAF::blinkTimer);
        EXPECT_EQ (b.shownFrame(), 0) << "an unlit blinking button shows its off face";
    }
}

TEST (ButtonLAF, LightsOffShowsTheOnFaceUnlit)
{
    LookedButton b (ButtonLAF::inOut, false, false);
    b.button.setToggleState (true, juce::dontSendNotification);

    struct Case { int off; int frameOn; };

    // Nonzero values (1 and 5) hide the lit face and 0 restores it; the repeated pair checks that
    // it switches back and forth.
    for (const auto c : { Case { 1, 0 }, Case { 0, 1 }, Case { 5, 0 }, Case { 0, 1 } })
    {
        b.look.setLightsOff (c.off);
        EXPECT_EQ (b.shownFrame(), c.frameOn) << "off " << c.off;
    }

    b.button.setToggleState (false, juce::dontSendNotification);
    b.look.setLightsOff (1);
    EXPECT_EQ (b.shownFrame(), 0);
}

TEST (ButtonLAF, CopyButtonShowsTheFramesOfTheCopyDirection)
{
    // For abCopy with four frames, A/B state 1 maps off and on to frames 2 and 3, state 0 to
    // frames 0 and 1.
    struct Case { ButtonLAF::ButtonTypes type; int frames; int abState; int offFrame, onFrame; };
    const Case cases[] = {
        { ButtonLAF::abCopy, 4, 1, 2, 3 },
        { ButtonLAF::abCopy, 4, 0, 0, 1 },
        { ButtonLAF::abSelect, 2, 1, 0, 1 }, // any other type keeps its faces
        { ButtonLAF::bypass, 2, 1, 0, 1 },
    };

    for (const auto& c : cases)
    {
        LookedButton b (c.type, false, false, c.frames);
        // Setting the other state first means the tested state is reached by a change.
        b.look.changeImageOfLAF (1 - c.abState);
        b.look.changeImageOfLAF (c.abState);
        EXPECT_EQ (b.shownFrame(), c.offFrame) << "type " << c.type << " state " << c.abState;
        b.button.setToggleState (true, juce::dontSendNotification);
        EXPECT_EQ (b.shownFrame(), c.onFrame) << "type " << c.type << " state " << c.abState;
    }
}

TEST (ButtonLAF, CopyButtonStripIsCutIntoFourFrames)
{
    // Four 64-pixel frames: off and on must still read back as frames 0 and 1.
    LookedButton b (ButtonLAF::abCopy, false, false, 4, 64, 38);
    EXPECT_EQ (b.shownFrame(), 0);
    b.button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (b.shownFrame(), 1);
}

TEST (ButtonLAF, ClickAreaDrawsNothing)
{
    LookedButton b (ButtonLAF::clickArea, false, false);

    for (const auto on : { false, true })
    {
        b.button.setToggleState (on, juce::dontSendNotification);
        const auto image = GuiTest::paint (b.button);

        // Samples every fifth pixel in both directions, in both toggle states.
        for (int y = 0; y < image.getHeight(); y += 5)
            for (int x = 0; x < image.getWidth(); x += 5)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
    }
}

TEST (ButtonLAF, TimersOutlivingTheirButtonDoNothing)
{
    // The look is declared outside the block, so it outlives the button, with blink and momentary
    // both on so a release can start either timer.
    ButtonLAF look (ButtonLAF::presetSave, true, true, GuiTest::strip (70, 38, 2));

    {
        juce::ToggleButton button;
        button.setSize (90, 90);
        button.setLookAndFeel (&look);
        GuiTest::paint (button);
        look.mouseUp (GuiTest::mouseEvent (button, { 1.0f, 1.0f }));
        button.setLookAndFeel (nullptr);
    }

    // After the button is gone, both callbacks and setLightsOff must return quietly and leave the
    // momentary timer stopped.
    look.timerCallback (ButtonLAF::momentaryTimer);
    look.timerCallback (ButtonLAF::blinkTimer);
    look.setLightsOff (1);
    EXPECT_FALSE (look.isTimerRunning (ButtonLAF::momentaryTimer));
}
} // namespace
