/*
 * Unit tests for SliderLAF. They cover how it picks film-strip frames and places its image area,
 * how presses step stepped and selector controls, how it lights selector lamps and the LED ladder,
 * and how it lays out, styles and fades the value label. Most tests build a LookedSlider, which
 * owns a juce::Slider and its look and sets the look's geometry the way the panel does, then paint
 * it or press on it. Art comes from GuiTest::strip with known frame indices, so GuiTest::frameAt
 * on a painted image tells which frame was drawn at a pixel, and -1 where nothing was. Label tests
 * call timerCallback by hand rather than waiting, so the order and count of timer steps are
 * checked directly.
 */
#include "laf/SliderLAF.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using LAFs::SliderLAF;
using Types = SliderLAF::SliderTypes;
using Modes = SliderLAF::SliderModes;

// Default width and height of a LookedSlider; the selector cell centres below are measured on this
// 100 x 100 grid.
constexpr int lampSize = 100;

// Lamp c's unlit frame shows index 2c, its lit frame 2c + 1.
SliderLAF::Art lampArt (int lamps)
{
    // Each lamp gets its own 10 x 10 two-frame strip whose indices start at 2 * lamp, so lamp 0
    // shows 0 or 1 and lamp 3 shows 6 or 7; selector tests compare against 2 * cell + lit.
    SliderLAF::Art art;

    for (int lamp = 0; lamp < lamps; ++lamp)
        art.lampStrips.add (GuiTest::strip (10, 10, 2, 2 * lamp));

    return art;
}

// One strip of `frames` frames numbered from 0; a 10 x 20 frame gives the 1 : 2 aspect the
// image-area test relies on.
SliderLAF::Art stripArt (int frames, int frameWidth = 10, int frameHeight = 10)
{
    SliderLAF::Art art;
    art.strip = GuiTest::strip (frameWidth, frameHeight, frames);
    return art;
}

// A slider with its look, placed as the panel's layout places it: the image
// is as wide as the control and centred on it.
struct LookedSlider
{
    // The range's interval decides the kind of control: 0 leaves it continuous, 1 makes whole
    // steps. The look's component and image geometry is set to the whole control, so the image
    // area matches the slider unless a test overrides it.
    LookedSlider (Types type, Modes mode, const SliderLAF::Art& art, double maximum, double interval,
                  int w = lampSize, int h = lampSize)
        : look (std::make_unique<SliderLAF> (type, mode, art))
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setRange (0.0, maximum, interval);
        slider.setSize (w, h);
        look->componentSize = { (float) w, (float) h };
        look->imageSize = { (float) w, (float) h };
        look->imageCentre = { (float) w / 2.0f, (float) h / 2.0f };
        slider.setLookAndFeel (look.get());
    }

    // Members are destroyed in reverse order, so `look` would go before `slider`; detaching here
    // first keeps the slider from pointing at a destroyed look.
    ~LookedSlider() { slider.setLookAndFeel (nullptr); }

    juce::Image paint() { return GuiTest::paint (slider); }
    // Paints once and drops the image; tests call this before sending input or ticking timers so
    // the look has painted this slider first.
    void attach() { paint(); }

    // Sends the press to the look's mouseDown, not the slider's, which is where the tests expect
    // click stepping and lamp selection to happen.
    void press (float x, float y, bool right = false)
    {
        const juce::ModifierKeys button (right ? juce::ModifierKeys::rightButtonModifier
                                               : juce::ModifierKeys::leftButtonModifier);
        look->mouseDown (GuiTest::mouseEvent (slider, { x, y }, button));
    }

    juce::Label& label()
    {
        // The check records a failure when the look has made no value label.
        auto* l = look->getValueLabel();
        EXPECT_NE (l, nullptr);
        return *l;
    }

    juce::Slider slider;
    std::unique_ptr<SliderLAF> look;
};

//==============================================================================
struct FrameCase
{
    Types type;
    int frames;
    double proportion;
    int expectedFrame;
    // Factor on half the height giving the row where the type puts its image's middle; 1.0 means
    // centred, 0.74 on a 100-px control gives row 37.
    float centreYScale;
};

// The cases fit frame = round(proportion * (frames - 1)): 0.5 of 141 frames is 70, 1.0 of 140 is
// 139, 0.25 of 3 is 0.5 and rounds up to 1, while 0.24 gives 0.48 and frame 0.
TEST (SliderLAF, FilmStripFrameFollowsTheProportion)
{
    const FrameCase cases[] = {
        { SliderLAF::compressorKnob, 141, 0.5, 70, 0.74f },
        { SliderLAF::compressorKnob, 141, 0.0, 0, 0.74f },
        { SliderLAF::compressorKnob, 141, 1.0, 140, 0.74f },
        { SliderLAF::inputKnob, 141, 0.25, 35, 0.6f },
        { SliderLAF::eqTrim, 140, 1.0, 139, 0.65f },
        { SliderLAF::eqFrequency, 7, 0.5, 3, 1.0f },
        { SliderLAF::gainMultiplier, 3, 0.25, 1, 1.0f }, // 0.5 rounds away from zero
        { SliderLAF::gainMultiplier, 3, 0.24, 0, 1.0f },
        { SliderLAF::summingSwitch, 2, 1.0, 1, 1.0f },
    };

    for (const auto& c : cases)
    {
        // An interval of 0 keeps the exact proportion on the 0..1 range, so the value equals the
        // proportion.
        LookedSlider s (c.type, SliderLAF::continuous, stripArt (c.frames), 1.0, 0.0);
        s.slider.setValue (c.proportion, juce::dontSendNotification);
        const auto image = s.paint();

        // The middle of the image area, placed by the type's rule.
        const auto y = (int) (c.centreYScale * (float) lampSize / 2.0f);
        EXPECT_EQ (GuiTest::frameAt (image, lampSize / 2, y), c.expectedFrame)
            << "type " << c.type << " at " << c.proportion;
    }
}

// Expected area for a 10 x 20 frame, imageSize width 30 and centre (40, 70): x is 40 - 15 = 25,
// height is 30 * 2 = 60, and the middle sits at scale * 70, so y is scale * 70 - 30.
TEST (SliderLAF, ImageAreaIsRaisedForTheKnobsWithLabels)
{
    struct Case { Types type; int frames; float scale; };
    const Case cases[] = { { SliderLAF::compressorKnob, 141, 0.74f }, { SliderLAF::inputKnob, 141, 0.6f },
                           { SliderLAF::biasKnob, 141, 0.6f },        { SliderLAF::eqGain, 11, 0.65f },
                           { SliderLAF::eqTrim, 140, 0.65f },         { SliderLAF::eqFrequency, 7, 1.0f },
                           { SliderLAF::voicingSwitch, 2, 1.0f } };

    for (const auto& c : cases)
    {
        LookedSlider s (c.type, SliderLAF::continuous, stripArt (c.frames, 10, 20), 1.0, 0.0);
        // The 999 height must be ignored, which shows the height comes from the frame's aspect
        // ratio.
        s.look->imageSize = { 30.0f, 999.0f };
        s.look->imageCentre = { 40.0f, 70.0f };
        s.paint();

        // Width from imageSize, height from the frame's aspect ratio (1 : 2).
        const juce::Rectangle<float> expected { 25.0f, c.scale * 70.0f - 30.0f, 30.0f, 60.0f };
        const auto area = s.look->getImageArea();
        EXPECT_FLOAT_EQ (area.getX(), expected.getX()) << c.type;
        EXPECT_FLOAT_EQ (area.getY(), expected.getY()) << c.type;
        EXPECT_FLOAT_EQ (area.getWidth(), expected.getWidth()) << c.type;
        EXPECT_FLOAT_EQ (area.getHeight(), expected.getHeight()) << c.type;
    }
}

// True only when every pixel has zero alpha; an image with no pixels also counts as blank.
bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}

// A stepped control shows the frame whose index is the value; with 3 frames on a 0..5 range,
// values 3 and 5 have no frame and must draw nothing.
TEST (SliderLAF, SteppedFrameIsTheValueAndNothingOutsideTheStrip)
{
    struct Case { double value; int expectedFrame; };

    for (const auto c : { Case { 0, 0 }, Case { 1, 1 }, Case { 2, 2 }, Case { 3, -1 }, Case { 5, -1 } })
    {
        LookedSlider s (SliderLAF::punch, SliderLAF::stepped, stripArt (3), 5.0, 1.0);
        s.slider.setValue (c.value, juce::dontSendNotification);
        const auto image = s.paint();

        if (c.expectedFrame < 0)
            EXPECT_TRUE (isBlank (image)) << "value " << c.value;
        else
            EXPECT_EQ (GuiTest::frameAt (image, 50, 50), c.expectedFrame) << "value " << c.value;
    }
}

// Empty art draws nothing for a typed knob, and the frameworkLook type draws nothing even when
// given a strip.
TEST (SliderLAF, TypesWithoutArtworkDrawNothing)
{
    LookedSlider missing (SliderLAF::compressorKnob, SliderLAF::continuous, {}, 1.0, 0.0);
    EXPECT_TRUE (isBlank (missing.paint()));

    LookedSlider framework (SliderLAF::frameworkLook, SliderLAF::continuous, stripArt (3), 1.0, 0.0);
    EXPECT_TRUE (isBlank (framework.paint()));
}

//==============================================================================
TEST (SliderLAF, ClicksStepThroughThePositions)
{
    struct Case { int positions; bool right; std::vector<int> values; };
    // Left presses step up and wrap at clickPositions: with 3, 0 goes to 1, 2, 0, 1; right presses
    // step down: 2, 1, 0, 2. With 2 positions both directions toggle between 0 and 1, so the
    // range's top value 2 is never reached.
    const Case cases[] = {
        { 3, false, { 1, 2, 0, 1 } },
        { 3, true, { 2, 1, 0, 2 } },
        { 2, false, { 1, 0, 1 } },
        { 2, true, { 1, 0, 1 } },
    };

    for (const auto& c : cases)
    {
        LookedSlider s (SliderLAF::punch, SliderLAF::stepped, stripArt (3), 2.0, 1.0);
        s.look->clickPositions = c.positions;
        s.attach();

        for (const auto expected : c.values)
        {
            s.press (50.0f, 50.0f, c.right);
            EXPECT_EQ (s.slider.getValue(), expected) << c.positions << " positions, right " << c.right;
        }
    }
}

TEST (SliderLAF, ClickSteppingOffLeavesTheValue)
{
    LookedSlider s (SliderLAF::lineAmpMode, SliderLAF::stepped, stripArt (3), 2.0, 1.0);
    s.attach();
    // Turned off after attach, so the press reaches a look that has already painted and must still
    // leave the value at 0.
    s.look->clickStepping = false;
    s.press (50.0f, 50.0f);
    EXPECT_EQ (s.slider.getValue(), 0.0);
}

// A drag on a plain rotary slider moves it; on a stepped control it must not.
TEST (SliderLAF, DraggingAClickControlDoesNothing)
{
    // Sends one down, eight drags each 10 px further up, and an up, straight to the slider's own
    // handlers rather than the look.
    const auto drag = [] (juce::Slider& slider)
    {
        const juce::Point<float> start { 50.0f, 50.0f };
        slider.mouseDown (GuiTest::mouseEvent (slider, start));

        for (float dy = 10.0f; dy <= 80.0f; dy += 10.0f)
            slider.mouseDrag (GuiTest::mouseEvent (slider, start.translated (0.0f, -dy), {}, start));

        slider.mouseUp (GuiTest::mouseEvent (slider, start.translated (0.0f, -80.0f), {}, start));
    };

    juce::Slider plain (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    plain.setRange (0.0, 2.0, 1.0);
    plain.setSize (lampSize, lampSize);
    drag (plain);
    // Guards the test: if this drag could not move a plain slider, the unchanged stepped value
    // below would prove nothing.
    ASSERT_NE (plain.getValue(), 0.0) << "the drag used here must move a plain slider";

    LookedSlider s (SliderLAF::punch, SliderLAF::stepped, stripArt (3), 2.0, 1.0);
    s.attach();
    drag (s.slider);
    EXPECT_EQ (s.slider.getValue(), 0.0);
}

TEST (SliderLAF, PressSetsTheVelocityDrag)
{
    LookedSlider s (SliderLAF::compressorKnob, SliderLAF::continuous, stripArt (141), 1.0, 0.0);
    s.attach();
    s.press (50.0f, 50.0f);
    // Checks the velocity-drag settings a press on a continuous knob leaves on the slider.
    EXPECT_DOUBLE_EQ (s.slider.getVelocitySensitivity(), 0.01);
    EXPECT_EQ (s.slider.getVelocityThreshold(), 0);
    EXPECT_DOUBLE_EQ (s.slider.getVelocityOffset(), 0.1);
    EXPECT_TRUE (s.slider.getVelocityModeIsSwappable());
}

//==============================================================================
// Cell centres of a 100 x 100 selector.
struct Point { float x, y; };
// Columns centre at x 25 and 75, rows at y 20 and 80.
constexpr Point topLeft { 25, 20 }, topRight { 75, 20 }, bottomLeft { 25, 80 }, bottomRight { 75, 80 };

struct LampCase
{
    const char* name;
    Types type;
    double start;
    std::vector<Point> presses;
    // values[i] is the value expected after presses[i]; the test indexes both lists with the same
    // i.
    std::vector<int> values;
};

class LampSelector : public ::testing::TestWithParam<LampCase> {};

TEST_P (LampSelector, PressesSelectAndTurnOff)
{
    const auto& c = GetParam();
    // The ratio selector's two lamps share one lamp strip; the filter selectors use four. The
    // range is 0..4 in whole steps.
    LookedSlider s (c.type, SliderLAF::selector, lampArt (c.type == SliderLAF::ratioSelector ? 1 : 4), 4.0, 1.0);
    s.slider.setValue (c.start, juce::dontSendNotification);
    s.attach();

    for (size_t i = 0; i < c.presses.size(); ++i)
    {
        s.press (c.presses[i].x, c.presses[i].y);
        EXPECT_EQ (s.slider.getValue(), c.values[i]) << "press " << i;
    }
}

// The cases show the mappings: high-pass cells top-left to bottom-right select 1 to 4 and pressing
// the lit one gives 0; low-pass cells select 3, 2, 1, 0 and pressing the lit one gives 4. For the
// ratio selector, y 75 picks the lower lamp (1) and y 25 the upper (0); y 150, below the control,
// still counts as lower, whereas the high-pass presses outside the control leave the value.
INSTANTIATE_TEST_SUITE_P (SliderLAF, LampSelector, ::testing::Values (
    LampCase { "HighPassSameLampTwice", SliderLAF::highPassSelector, 0, { topLeft, topLeft }, { 1, 0 } },
    LampCase { "HighPassTwoLamps", SliderLAF::highPassSelector, 0, { topLeft, topRight }, { 1, 2 } },
    LampCase { "HighPassEveryCell", SliderLAF::highPassSelector, 0, { bottomLeft, bottomRight, topRight }, { 3, 4, 2 } },
    LampCase { "LowPassBottomRightTwice", SliderLAF::lowPassSelector, 4, { bottomRight, bottomRight }, { 0, 4 } },
    LampCase { "LowPassEveryCell", SliderLAF::lowPassSelector, 4, { topLeft, topRight, bottomLeft }, { 3, 2, 1 } },
    LampCase { "PressOutsideChangesNothing", SliderLAF::highPassSelector, 2, { { 150, 50 }, { 50, -1 } }, { 2, 2 } },
    // The lit lamp turns off even when it was chosen elsewhere (a preset).
    LampCase { "LitLampFromAPresetTurnsOff", SliderLAF::highPassSelector, 2, { topRight }, { 0 } },
    LampCase { "UnlitLampIsSelected", SliderLAF::lowPassSelector, 1, { topLeft, topLeft }, { 3, 4 } },
    LampCase { "RatioUpperAndLower", SliderLAF::ratioSelector, 0, { { 50, 75 }, { 50, 25 }, { 50, 150 } }, { 1, 0, 1 } }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// The look decides from the slider's current value, not its last press: once a preset lights
// bottom-left, top-left is unlit, so pressing it selects 1 rather than toggling off.
TEST (SliderLAF, ChoiceMadeElsewhereIsNotUndoneByAStaleToggle)
{
    LookedSlider s (SliderLAF::highPassSelector, SliderLAF::selector, lampArt (4), 4.0, 1.0);
    s.attach();
    s.press (topLeft.x, topLeft.y);
    ASSERT_EQ (s.slider.getValue(), 1.0);

    s.slider.setValue (3.0, juce::sendNotificationSync); // a preset lights bottom-left
    s.press (topLeft.x, topLeft.y);
    EXPECT_EQ (s.slider.getValue(), 1.0) << "an unlit lamp selects, never turns off";
}

// Which cell (0 top-left ... 3 bottom-right) is lit for each value.
TEST (SliderLAF, SelectorLightsTheLampOfTheValue)
{
    // litCell -1 means no lamp is lit: low-pass value 4 and high-pass value 0 are the off values,
    // and the two types map the other values to the cells in opposite order.
    struct Case { Types type; int value; int litCell; };
    const Case cases[] = {
        { SliderLAF::lowPassSelector, 0, 3 }, { SliderLAF::lowPassSelector, 1, 2 },
        { SliderLAF::lowPassSelector, 2, 1 }, { SliderLAF::lowPassSelector, 3, 0 },
        { SliderLAF::lowPassSelector, 4, -1 }, { SliderLAF::highPassSelector, 0, -1 },
        { SliderLAF::highPassSelector, 1, 0 }, { SliderLAF::highPassSelector, 2, 1 },
        { SliderLAF::highPassSelector, 3, 2 }, { SliderLAF::highPassSelector, 4, 3 },
    };
    const Point centres[] = { topLeft, topRight, bottomLeft, bottomRight };

    for (const auto& c : cases)
    {
        for (const auto lightsOff : { false, true })
        {
            LookedSlider s (c.type, SliderLAF::selector, lampArt (4), 4.0, 1.0);
            s.slider.setValue (c.value, juce::dontSendNotification);
            // With lights off every lamp must show its unlit frame, whatever the value.
            s.look->setLightsOff (lightsOff);
            const auto image = s.paint();

            for (int cell = 0; cell < 4; ++cell)
            {
                const auto lit = cell == c.litCell && ! lightsOff;
                EXPECT_EQ (GuiTest::frameAt (image, (int) centres[cell].x, (int) centres[cell].y), 2 * cell + (lit ? 1 : 0))
                    << "type " << c.type << " value " << c.value << " cell " << cell << " lights off " << lightsOff;
            }
        }
    }
}

// The row split sits at 0.54338 or 0.4565 of the height, 54 or 45 px here. At x 25, just above it
// shows top-left's unlit frame 0, and just below it shows bottom-left's unlit frame 4; the default
// value 0 lights no lamp in the left column for either type.
TEST (SliderLAF, SelectorRowsFollowTheType)
{
    // Low-pass: the top row is 0.54338 of the height; high-pass: 0.4565.
    struct Case { Types type; int lastTopRowY; };

    for (const auto c : { Case { SliderLAF::lowPassSelector, 54 }, Case { SliderLAF::highPassSelector, 45 } })
    {
        LookedSlider s (c.type, SliderLAF::selector, lampArt (4), 4.0, 1.0);
        const auto image = s.paint();
        EXPECT_EQ (GuiTest::frameAt (image, 25, c.lastTopRowY - 1), 0) << c.type;
        EXPECT_EQ (GuiTest::frameAt (image, 25, c.lastTopRowY + 2), 4) << c.type;
    }
}

// Lights off changes only the drawing: top-right still selects 2.
TEST (SliderLAF, LightsOffStillLetsPressesChoose)
{
    LookedSlider s (SliderLAF::highPassSelector, SliderLAF::selector, lampArt (4), 4.0, 1.0);
    s.look->setLightsOff (true);
    s.attach();
    s.press (topRight.x, topRight.y);
    EXPECT_EQ (s.slider.getValue(), 2.0);
}

// Value 0 lights the upper lamp and 1 the lower, both using the single strip's frames 0 and 1;
// value 2 draws neither.
TEST (SliderLAF, RatioSelectorLightsUpperOrLowerLamp)
{
    struct Case { int value; int upperFrame, lowerFrame; };

    for (const auto c : { Case { 0, 1, 0 }, Case { 1, 0, 1 }, Case { 2, -1, -1 } })
    {
        LookedSlider s (SliderLAF::ratioSelector, SliderLAF::selector, lampArt (1), 4.0, 1.0);
        s.slider.setValue (c.value, juce::dontSendNotification);
        const auto image = s.paint();
        EXPECT_EQ (GuiTest::frameAt (image, 50, 25), c.upperFrame) << c.value;
        EXPECT_EQ (GuiTest::frameAt (image, 50, 75), c.lowerFrame) << c.value;
    }
}

//==============================================================================
// LED i has its unlit frame at index 2i and its lit frame at 2i + 1; the cap
// is one frame of index 100.
SliderLAF::Art faderArt()
{
    // A single cap frame of index 100 keeps the cap apart from the LED indices 0 to 21.
    SliderLAF::Art art;
    art.strip = GuiTest::strip (20, 20, 1, 100);

    for (int led = 0; led < 11; ++led)
        art.ledStrips.add (GuiTest::strip (58, 57, 2, 2 * led));

    return art;
}

TEST (SliderLAF, LedLadderLightsTheLedsAtOrBelowTheCap)
{
    constexpr int w = 60, h = 300;
    constexpr float capSize = 60.0f; // the image width; the cap's artwork is square
    const double levels[] = { 0.07924, 0.145519, 0.2189, 0.305, 0.3788, 0.44262,
                              0.50644, 0.5803,   0.6663, 0.74,  0.806 };

    for (const auto proportion : { 0.0, 0.2, 0.5, 0.77, 1.0 })
    {
        LookedSlider s (SliderLAF::ledFader, SliderLAF::continuous, faderArt(), 1.0, 0.0, w, h);
        s.slider.setValue (proportion, juce::dontSendNotification);
        const auto image = s.paint();

        // The cap travels over the height minus its own size, top at proportion 1 and bottom (240)
        // at 0.
        const auto capY = ((float) h - capSize) * (1.0f - (float) proportion);
        const auto referenceLine = capSize * 0.287f + capY;
        int litCount = 0;

        for (int led = 0; led < 11; ++led)
        {
            const auto centreY = (float) h * (float) levels[led];
            const auto lit = referenceLine <= centreY;
            litCount += lit ? 1 : 0;
            // x 2 is at the ladder's left edge, clear of the cap, which sits right of centre.
            EXPECT_EQ (GuiTest::frameAt (image, 2, (int) centreY), 2 * led + (lit ? 1 : 0))
                << "proportion " << proportion << " LED " << led;
        }

        // The cap is drawn over the ladder, shifted right of the centre.
        EXPECT_EQ (GuiTest::frameAt (image, 40, (int) (capY + capSize / 2.0f)), 100) << proportion;
        // At x 5 on the cap's row the ladder shows instead of the cap.
        EXPECT_EQ (GuiTest::frameAt (image, 5, (int) (capY + capSize / 2.0f)) == 100, false) << proportion;

        // At 1.0 the line is at 17.2, above LED 0's centre at 23.8, so all 11 light; at 0.0 it is
        // at 257.2, below LED 10's centre at 241.8, so none do; the check allows one.
        if (proportion == 1.0)
        {
            EXPECT_EQ (litCount, 11);
        }
        else if (proportion == 0.0)
        {
            EXPECT_LE (litCount, 1);
        }
    }
}

//==============================================================================
TEST (SliderLAF, TextBoxLayoutByType)
{
    struct Case { Types type; juce::Rectangle<int> box; };
    // A 91 x 57 control, each box worked out from its type's fractions.
    const Case cases[] = {
        { SliderLAF::ledFader, { 13, 54, 63, 2 } },
        { SliderLAF::inputKnob, { 0, 44, 91, 13 } },
        { SliderLAF::eqGain, { 0, 44, 91, 13 } },
        { SliderLAF::eqTrim, { 0, 34, 91, 22 } },
        { SliderLAF::compressorKnob, { 14, 49, 63, 7 } },
    };

    for (const auto& c : cases)
    {
        SliderLAF look (c.type, SliderLAF::continuous, {});
        look.componentSize = { 91.7f, 57.3f };
        juce::Slider slider;
        // The slider is never sized, so the layout comes from componentSize alone; the slider
        // bounds are that size cut down to whole pixels, 91 x 57.
        const auto layout = look.getSliderLayout (slider);
        EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 0, 91, 57)) << c.type;
        EXPECT_EQ (layout.textBoxBounds, c.box) << c.type;
    }
}

TEST (SliderLAF, ValueLabelFontAndColours)
{
    struct Case { Types type; float factor; };
    const Case cases[] = { { SliderLAF::ledFader, 0.17f }, { SliderLAF::inputKnob, 0.26f },
                           { SliderLAF::biasKnob, 0.26f },  { SliderLAF::eqGain, 0.26f },
                           { SliderLAF::eqTrim, 0.25f },    { SliderLAF::compressorKnob, 0.16f } };

    for (const auto& c : cases)
    {
        LookedSlider s (c.type, SliderLAF::continuous, stripArt (141), 1.0, 0.0, 120, 80);
        s.look->componentSize = { 120.0f, 80.0f };
        s.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 10); // recreates the box
        auto& label = s.label();
        // The font height scales with the control's width (120), not its height (80).
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), c.factor * 120.0f) << c.type;
        // White text on translucent black, no visible outline, and opaque black while editing.
        EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xffffffff));
        EXPECT_EQ (label.findColour (juce::Label::backgroundColourId), juce::Colour (0x99000000));
        EXPECT_EQ (label.findColour (juce::Label::outlineColourId), juce::Colour (0x00000000));
        EXPECT_EQ (label.findColour (juce::Label::backgroundWhenEditingColourId), juce::Colour (0xff000000));
        EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centred));
    }
}

TEST (SliderLAF, TypedValueUsesTheLabelsFontCentred)
{
    SliderLAF look (SliderLAF::compressorKnob, SliderLAF::continuous, {});
    look.componentSize = { 100.0f, 100.0f };
    juce::Slider slider;
    slider.setLookAndFeel (&look); // creates the value label with a 16-point font

    juce::TextEditor editor;
    juce::Image image (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (image);
    look.fillTextEditorBackground (g, 10, 10, editor);

    // The label's 16-point font is 0.16 of the 100-px width; the editor gets 0.95 of that height,
    // the same horizontal squeeze, and centred text.
    EXPECT_FLOAT_EQ (editor.getFont().getHeight(), 0.95f * 16.0f);
    EXPECT_FLOAT_EQ (editor.getFont().getHorizontalScale(), 0.95f);
    EXPECT_EQ (editor.getJustificationType(), juce::Justification (juce::Justification::centred));
    slider.setLookAndFeel (nullptr);
}

TEST (SliderLAF, KeyPressIsNotConsumedAndNeedsNoWindow)
{
    LookedSlider s (SliderLAF::compressorKnob, SliderLAF::continuous, stripArt (141), 1.0, 0.0);
    s.attach();
    // Returning false leaves the key for other handlers; the slider is not on screen.
    EXPECT_FALSE (s.look->keyPressed (juce::KeyPress ('a'), &s.slider));
}

//==============================================================================
struct LabelFixture : public ::testing::Test
{
    // labelOnInteraction 0 shows the label on hover; 1 shows it on value changes and presses. The
    // 0..10 range has no interval.
    void make (Types type, int labelOnInteraction)
    {
        s = std::make_unique<LookedSlider> (type, SliderLAF::continuous, stripArt (141), 10.0, 0.0);
        s->look->labelOnInteraction = labelOnInteraction;
        s->attach();
    }

    // Closes any editor a test left open, discarding its text.
    void TearDown() override
    {
        if (s != nullptr)
            s->label().hideEditor (true);
    }

    // Calls the callback directly, so each call is exactly one step of that timer with no message
    // loop involved.
    void tick (int timer, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            s->look->timerCallback (timer);
    }

    float alpha() { return s->label().getAlpha(); }
    bool running (int timer) { return s->look->isTimerRunning (timer); }

    std::unique_ptr<LookedSlider> s;
};

TEST_F (LabelFixture, HoverFadesInHoldsAndFadesOut)
{
    make (SliderLAF::compressorKnob, 0);
    EXPECT_EQ (alpha(), 0.0f) << "hidden until hovered";
    EXPECT_FALSE (s->label().isEditableOnDoubleClick());

    s->look->mouseEnter (GuiTest::mouseEvent (s->slider, { 5.0f, 5.0f }, {}));
    ASSERT_TRUE (running (SliderLAF::fadeInTimer));
    EXPECT_EQ (s->look->getTimerInterval (SliderLAF::fadeInTimer), 25);

    // Fade-in rises 0.2 per 25 ms tick: four ticks give 0.8 and the fifth reaches 1, stops the
    // timer and makes the label editable.
    tick (SliderLAF::fadeInTimer, 4);
    EXPECT_NEAR (alpha(), 0.8f, 1.0f / 255.0f);
    EXPECT_TRUE (running (SliderLAF::fadeInTimer));
    tick (SliderLAF::fadeInTimer);
    EXPECT_EQ (alpha(), 1.0f);
    EXPECT_FALSE (running (SliderLAF::fadeInTimer));
    EXPECT_TRUE (s->label().isEditableOnDoubleClick());
    EXPECT_FALSE (running (SliderLAF::holdTimer)) << "held for as long as the mouse stays";

    s->look->mouseExit (GuiTest::mouseEvent (s->slider, { 5.0f, 5.0f }, {}));
    ASSERT_TRUE (running (SliderLAF::holdTimer));
    EXPECT_EQ (s->look->getTimerInterval (SliderLAF::holdTimer), 1000);

    // While the user types a value the label stays.
    s->label().showEditor();
    ASSERT_TRUE (s->label().isBeingEdited());
    // While the editor is open each hold tick keeps the hold running instead of starting the
    // fade-out.
    tick (SliderLAF::holdTimer, 3);
    EXPECT_TRUE (running (SliderLAF::holdTimer));
    EXPECT_FALSE (running (SliderLAF::fadeOutTimer));
    EXPECT_EQ (alpha(), 1.0f);
    s->label().hideEditor (false);

    tick (SliderLAF::holdTimer);
    EXPECT_FALSE (running (SliderLAF::holdTimer));
    ASSERT_TRUE (running (SliderLAF::fadeOutTimer));
    EXPECT_EQ (s->look->getTimerInterval (SliderLAF::fadeOutTimer), 50);

    // Steps of 0.1, stored in 255ths: gone after ten or eleven ticks.
    tick (SliderLAF::fadeOutTimer, 9);
    EXPECT_GT (alpha(), 0.0f);
    EXPECT_LT (alpha(), 0.15f);
    tick (SliderLAF::fadeOutTimer, 2);
    EXPECT_EQ (alpha(), 0.0f);
    EXPECT_FALSE (running (SliderLAF::fadeOutTimer));

    tick (SliderLAF::fadeOutTimer); // a late tick after the fade only updates the editing
    EXPECT_FALSE (s->label().isEditableOnDoubleClick());
}

TEST_F (LabelFixture, HoverCancelsAFadeOut)
{
    make (SliderLAF::inputKnob, 0);
    s->look->mouseEnter (GuiTest::mouseEvent (s->slider, { 5.0f, 5.0f }, {}));
    tick (SliderLAF::fadeInTimer, 5);
    s->look->mouseExit (GuiTest::mouseEvent (s->slider, { 5.0f, 5.0f }, {}));
    tick (SliderLAF::holdTimer);
    tick (SliderLAF::fadeOutTimer, 3);

    // After three fade-out steps (about 0.7) a move inside stops the fade-out and restarts
    // fade-in, which needs two 0.2 steps to reach 1.
    s->look->mouseMove (GuiTest::mouseEvent (s->slider, { 6.0f, 6.0f }, {}));
    EXPECT_FALSE (running (SliderLAF::fadeOutTimer));
    EXPECT_TRUE (running (SliderLAF::fadeInTimer));
    tick (SliderLAF::fadeInTimer, 2);
    EXPECT_EQ (alpha(), 1.0f);
}

TEST_F (LabelFixture, GainKnobLabelShowsOnChangeAndLeavesByItself)
{
    make (SliderLAF::eqGain, 1);

    s->look->mouseEnter (GuiTest::mouseEvent (s->slider, { 5.0f, 5.0f }, {}));
    // In on-change mode hover alone starts nothing; the setValue below, with a synchronous
    // notification, is what starts the fade-in.
    EXPECT_FALSE (running (SliderLAF::fadeInTimer)) << "hover does not show it";

    s->slider.setValue (3.0, juce::sendNotificationSync);
    ASSERT_TRUE (running (SliderLAF::fadeInTimer));
    tick (SliderLAF::fadeInTimer, 5);
    EXPECT_EQ (alpha(), 1.0f);
    // Unlike hover mode, the hold starts by itself once fully shown.
    ASSERT_TRUE (running (SliderLAF::holdTimer));

    s->label().showEditor(); // held or not, it leaves after one hold
    tick (SliderLAF::holdTimer);
    EXPECT_TRUE (running (SliderLAF::fadeOutTimer));
    tick (SliderLAF::fadeOutTimer, 11);
    EXPECT_EQ (alpha(), 0.0f);
    EXPECT_FALSE (s->label().isBeingEdited()) << "the fade closes the editor";
}

TEST_F (LabelFixture, GainKnobPressShowsTheLabelAtOnce)
{
    make (SliderLAF::eqGain, 1);
    // A press sets full alpha at once; the fade-in timer still runs and hands over to the hold on
    // its next tick.
    s->press (5.0f, 5.0f);
    EXPECT_EQ (alpha(), 1.0f);
    EXPECT_TRUE (running (SliderLAF::fadeInTimer));
    tick (SliderLAF::fadeInTimer);
    EXPECT_TRUE (running (SliderLAF::holdTimer));
}

TEST_F (LabelFixture, NoLabelNoFade)
{
    s = std::make_unique<LookedSlider> (SliderLAF::eqFrequency, SliderLAF::continuous, stripArt (7), 6.0, 1.0);
    // Set before attach, so the first paint sees it and leaves the slider without a text box.
    s->look->showValueLabel = false;
    s->attach();
    EXPECT_EQ (s->slider.getTextBoxPosition(), juce::Slider::NoTextBox);

    s->look->mouseEnter (GuiTest::mouseEvent (s->slider, { 5.0f, 5.0f }, {}));
    EXPECT_FALSE (running (SliderLAF::fadeInTimer));
    // Dropped here so TearDown skips label(), which has no label to return in this test.
    s.reset();
}

TEST (SliderLAF, ClickControlsHideTheirLabel)
{
    LookedSlider s (SliderLAF::punch, SliderLAF::stepped, stripArt (3), 2.0, 1.0);
    ASSERT_NE (s.look->getValueLabel(), nullptr);
    s.attach();
    // The stepped control's label exists but is hidden after the first paint.
    EXPECT_FALSE (s.look->getValueLabel()->isVisible());
}

TEST (SliderLAF, LookOutlivingItsSliderIgnoresTimers)
{
    // The look outlives the slider that used it.
    SliderLAF look (SliderLAF::compressorKnob, SliderLAF::continuous, stripArt (141));

    {
        juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
        slider.setSize (lampSize, lampSize);
        slider.setLookAndFeel (&look);
        GuiTest::paint (slider);
        look.mouseEnter (GuiTest::mouseEvent (slider, { 5.0f, 5.0f }, {}));
        slider.setLookAndFeel (nullptr);
    }

    // A tick after the slider is gone must stop the fade-in timer rather than keep it running.
    look.timerCallback (SliderLAF::fadeInTimer);
    EXPECT_FALSE (look.isTimerRunning (SliderLAF::fadeInTimer));
}
} // namespace
