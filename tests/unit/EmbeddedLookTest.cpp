/*
 * Renders SliderLAF and ButtonLAF controls offscreen and compares each image pixel by pixel with
 * one frame cut from its artwork strip. Sliders are painted at their maximum and minimum values
 * and must match the strip's last and first frames. Toggle buttons are painted off and on and must
 * match frames 0 and 1. The two helpers do the work: differingPixels counts mismatched pixels, and
 * frameOf cuts a frame out of a vertically stacked strip.
 */
#include "laf/ButtonLAF.h"
#include "laf/SliderLAF.h"
#include "resources/Artwork.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

// The production looks load their own artwork: drawn at the artwork's own
// size, a control shows exactly the frame its state selects, cut from the
// strip as the strip's frame layout says.
namespace
{
using LAFs::ButtonLAF;
using LAFs::SliderLAF;

// Scans only a's area and counts exact colour mismatches, so both images must share a size.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y) == b.getPixelAt (x, y) ? 0 : 1;
    return n;
}

// Frames are stacked vertically, so frame i starts at y = i * h; for the compressor knob, frame
// 140 starts at 140 * 164 = 22960.
juce::Image frameOf (const juce::Image& strip, int index, int w, int h)
{
    return strip.getClippedImage ({ 0, index * h, w, h });
}

TEST (EmbeddedLooks, KnobsAndSwitchesShowTheirLastFrameAtTheTop)
{
    // Type, frames and frame size as the strips are laid out.
    struct Case { SliderLAF::SliderTypes type; int frames, w, h; float centreYScale; };
    // centreYScale divides the vertical centre: for the compressor knob, 164 / 2 / 0.74 ≈ 110.8.
    const Case cases[] = {
        { SliderLAF::compressorKnob, 141, 174, 164, 0.74f }, { SliderLAF::inputKnob, 141, 111, 111, 0.6f },
        { SliderLAF::biasKnob, 141, 111, 111, 0.6f },        { SliderLAF::eqFrequency, 7, 111, 111, 1.0f },
        { SliderLAF::eqGain, 11, 111, 111, 0.65f },          { SliderLAF::summingSwitch, 2, 94, 167, 1.0f },
        { SliderLAF::voicingSwitch, 2, 205, 263, 1.0f },     { SliderLAF::lineAmpSwitch, 2, 205, 263, 1.0f },
        { SliderLAF::lowBandType, 2, 94, 154, 1.0f },        { SliderLAF::highBandType, 2, 94, 154, 1.0f },
        { SliderLAF::gainMultiplier, 3, 120, 157, 1.0f },    { SliderLAF::eqTrim, 140, 90, 34, 0.65f },
    };

    for (const auto& c : cases)
    {
        SliderLAF look (c.type, SliderLAF::continuous);
        look.componentSize = { (float) c.w, (float) c.h };
        // The component and image sizes are both w by h, so the artwork is drawn without scaling.
        look.imageSize = { (float) c.w, (float) c.h };
        look.imageCentre = { (float) c.w / 2.0f, (float) c.h / 2.0f / c.centreYScale };
        look.showValueLabel = false;

        juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        slider.setSize (c.w, c.h);
        slider.setLookAndFeel (&look);
        GuiTest::paint (slider); // attaches

        const auto strip = SliderLAF::Art::embedded (c.type).strip;
        // If a strip's height is not frames * h, for example 141 * 164 = 23124 for the compressor
        // knob, the whole test stops.
        ASSERT_EQ (strip.getHeight(), c.frames * c.h) << c.type;

        // The value is set without notifications; the maximum must show the last frame and the
        // minimum frame 0.
        slider.setValue (slider.getMaximum(), juce::dontSendNotification);
        EXPECT_EQ (differingPixels (GuiTest::paint (slider), frameOf (strip, c.frames - 1, c.w, c.h)), 0) << c.type;
        slider.setValue (slider.getMinimum(), juce::dontSendNotification);
        EXPECT_EQ (differingPixels (GuiTest::paint (slider), frameOf (strip, 0, c.w, c.h)), 0) << c.type;
        // Detaches the look before the loop-local look and slider are destroyed.
        slider.setLookAndFeel (nullptr);
    }
}

TEST (EmbeddedLooks, ButtonsShowTheirOffAndOnFaces)
{
    struct Case { ButtonLAF::ButtonTypes type; int w, h; };
    const Case cases[] = {
        { ButtonLAF::inOut, 82, 96 },         { ButtonLAF::sideChainHighPass, 82, 96 }, { ButtonLAF::bypass, 60, 38 },
        { ButtonLAF::polarity, 58, 38 },      { ButtonLAF::oversampling, 60, 38 },      { ButtonLAF::theme, 96, 38 },
        { ButtonLAF::abSelect, 96, 38 },      { ButtonLAF::abCopy, 64, 38 },            { ButtonLAF::options, 62, 38 },
        { ButtonLAF::presetSave, 70, 38 },    { ButtonLAF::presetSaveAs, 70, 38 },      { ButtonLAF::presetPrevious, 22, 38 },
        { ButtonLAF::presetNext, 22, 38 },    { ButtonLAF::windowSize, 50, 24 },        { ButtonLAF::linkFaders, 49, 30 },
        { ButtonLAF::meterPosition, 80, 33 }, { ButtonLAF::widener, 58, 38 },           { ButtonLAF::smooth, 48, 38 },
    };

    for (const auto& c : cases)
    {
        ButtonLAF look (c.type, false, false);
        look.imageSize = { (float) c.w, (float) c.h };
        look.imageCentre = { (float) c.w / 2.0f, (float) c.h / 2.0f };

        juce::ToggleButton button;
        button.setSize (c.w, c.h);
        button.setLookAndFeel (&look);

        // Frame 0 of the strip is the off face and frame 1 the on face.
        const auto strip = Artwork::buttonStrip (c.type);
        EXPECT_EQ (differingPixels (GuiTest::paint (button), frameOf (strip, 0, c.w, c.h)), 0) << c.type;
        button.setToggleState (true, juce::dontSendNotification);
        EXPECT_EQ (differingPixels (GuiTest::paint (button), frameOf (strip, 1, c.w, c.h)), 0) << c.type;
        button.setLookAndFeel (nullptr);
    }
}
} // namespace
