/*
 * Checks the plug-in's embedded artwork. Every image the window draws is listed with its expected
 * size and frame count, and runs through parameterised size and frame-difference tests. Further
 * tests compare images decoded through the store with plain decodes, and count decodes when
 * threads ask at the same time. Others measure drawn pointers and needles against the angles
 * ArtworkGeometry computes. Strips are cut into frames by equal-height slicing, and angles are
 * radians clockwise from 12 o'clock, compared modulo a full turn.
 */
#include <gtest/gtest.h>

#include "ArtworkData.h"

#include "editor/PanelLayout.h"
#include "resources/Artwork.h"
#include "resources/ArtworkGeometry.h"
#include "resources/ArtworkStore.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <ostream>
#include <thread>
#include <vector>

namespace
{
// One parameter of the ArtworkImages suite: a label, a deferred getter, and the width, full height
// and frame count the image must have.
struct Expected
{
    std::string what;
    // Held as a callable so the image is fetched only when a test runs, not when the parameter
    // list is built at registration.
    std::function<juce::Image()> get;
    int width, height, frames;
};

// Lets googletest print a parameter by its label in failure output rather than as raw bytes.
void PrintTo (const Expected& e, std::ostream* os)
{
    *os << e.what;
}

// Every image with the size and frame layout the window's parts draw it with.
std::vector<Expected> expectedImages()
{
    std::vector<Expected> list;
    // Both helpers capture the selector by value in the getter, so each entry keeps its own type
    // after the loop variable moves on.
    const auto button = [&list] (int type, int w, int h, int frames)
    { list.push_back ({ "button " + std::to_string (type), [type] { return Artwork::buttonStrip (type); }, w, h, frames }); };
    const auto slider = [&list] (int type, int w, int h, int frames)
    { list.push_back ({ "slider " + std::to_string (type), [type] { return Artwork::sliderStrip (type); }, w, h, frames }); };

    for (const int type : { 4, 5 })
        button (type, 82, 192, 2);
    for (const int type : { 6, 9 })
        button (type, 60, 76, 2);
    for (const int type : { 7, 50 })
        button (type, 58, 76, 2);
    for (const int type : { 18, 19 })
        button (type, 96, 76, 2);
    button (20, 64, 152, 4);
    button (21, 62, 76, 2);
    for (const int type : { 25, 26 })
        button (type, 70, 76, 2);
    for (const int type : { 27, 28 })
        button (type, 22, 76, 2);
    button (29, 50, 48, 2);
    button (41, 49, 60, 2);
    button (48, 80, 66, 2);
    button (51, 48, 76, 2);

    // The height is frames times frame height: 23124 / 141 gives 164-pixel frames, and
    // HasItsSizeAndFrameLayout fails on any remainder.
    slider (11, 174, 23124, 141);
    slider (12, 188, 194, 1);
    // Eleven LED strips, indices 0 to 10; faderLedStrip (11) is checked to be null further down.
    for (int led = 0; led < 11; ++led)
        list.push_back ({ "fader LED " + std::to_string (led), [led] { return Artwork::faderLedStrip (led); }, 58, 114, 2 });
    for (int lamp = 0; lamp < 4; ++lamp)
    {
        list.push_back ({ "low-pass lamp " + std::to_string (lamp), [lamp] { return Artwork::lampStrip (13, lamp); }, 95, 168, 2 });
        list.push_back ({ "high-pass lamp " + std::to_string (lamp), [lamp] { return Artwork::lampStrip (14, lamp); }, 95, 200, 2 });
    }
    list.push_back ({ "ratio lamp", [] { return Artwork::lampStrip (15, 0); }, 82, 192, 2 });
    for (const int type : { 16, 17 })
        slider (type, 111, 15651, 141);
    slider (18, 111, 777, 7);
    slider (19, 111, 1221, 11);
    slider (20, 94, 334, 2);
    for (const int type : { 21, 22 })
        slider (type, 205, 526, 2);
    slider (23, 76, 114, 3);
    for (const int type : { 24, 25 })
        slider (type, 94, 308, 2);
    slider (26, 120, 471, 3);
    slider (29, 90, 4760, 140);
    slider (30, 58, 114, 3);

    list.push_back ({ "white needle", [] { return Artwork::needleStrip (false); }, 278, 31725, 141 });
    list.push_back ({ "red needle", [] { return Artwork::needleStrip (true); }, 278, 31725, 141 });
    list.push_back ({ "GR lamp", [] { return Artwork::grLampStrip(); }, 87, 174, 2 });
    list.push_back ({ "GR readout", [] { return Artwork::grReadoutFrame(); }, 126, 34, 1 });
    // Themes 0 and 1 each have a background and an overlay of one shared size; background (2) must
    // be null.
    for (const int theme : { 0, 1 })
    {
        list.push_back ({ "background " + std::to_string (theme), [theme] { return Artwork::background (theme); }, 1617, 1206, 1 });
        list.push_back ({ "overlay " + std::to_string (theme), [theme] { return Artwork::overlay (theme); }, 1617, 1206, 1 });
    }
    // Width and height of each flash image, indexed as Artwork::flash is.
    const int flashSizes[6][2] = { { 70, 75 }, { 77, 77 }, { 60, 57 }, { 68, 57 }, { 56, 45 }, { 56, 45 } };
    for (int i = 0; i < 6; ++i)
        list.push_back ({ "flash " + std::to_string (i), [i] { return Artwork::flash (i); }, flashSizes[i][0], flashSizes[i][1], 1 });
    list.push_back ({ "About logo", [] { return Artwork::aboutLogo(); }, 512, 512, 1 });
    return list;
}

// Cuts frame `frame` out of a vertical strip of `frames` equal frames. For a 777-pixel strip of 7
// frames, frame 2 is rows 222 to 332 at full width.
juce::Image frameOf (const juce::Image& strip, int frames, int frame)
{
    const int h = strip.getHeight() / frames;
    return strip.getClippedImage ({ 0, frame * h, strip.getWidth(), h });
}

// True when every pixel of a matches b's pixel at the same place, compared as colours. b is read
// over a's size, so callers pass images of equal size.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
                return false;
    return true;
}

double wrappedDifference (double a, double b)
{
    // Distance between two angles in radians, folded into 0 to pi. For 6.2 and 0.1 the raw
    // difference is 6.1, remainder maps that to about -0.18, and the result is 0.18.
    return std::abs (std::remainder (a - b, juce::MathConstants<double>::twoPi));
}

// The angle (clockwise from 12 o'clock) of the brightest stretch of a circle
// around the frame's centre: on a dark knob face that is its pointer. The
// angle is the mean over the samples near the peak brightness, so the
// pointer's width does not matter.
double brightestAngle (const juce::Image& frame, double radius)
{
    const juce::Image::BitmapData data (frame, juce::Image::BitmapData::readOnly);
    const double cx = frame.getWidth() / 2.0;
    const double cy = frame.getHeight() / 2.0;
    // 1440 samples put one every quarter degree.
    constexpr int steps = 1440;
    std::vector<double> light (steps);
    for (int step = 0; step < steps; ++step)
    {
        const double a = juce::MathConstants<double>::twoPi * step / steps;
        // Screen y grows downward, so the point at angle a is cx + r sin a, cy - r cos a; floor
        // picks the pixel that contains it.
        const auto c = data.getPixelColour (int (std::floor (cx + radius * std::sin (a))), int (std::floor (cy - radius * std::cos (a))));
        // Brightness is the sum of the three channels weighted by alpha, so transparent pixels
        // count as dark.
        light[size_t (step)] = (c.getFloatRed() + c.getFloatGreen() + c.getFloatBlue()) * c.getFloatAlpha();
    }
    const double peak = *std::max_element (light.begin(), light.end());
    double sx = 0.0;
    double sy = 0.0;
    // The unit vectors of all samples within 85% of the peak are averaged, not the raw angles. A
    // pointer straddling 12 o'clock therefore does not average out to 6 o'clock.
    for (int step = 0; step < steps; ++step)
        if (light[size_t (step)] >= 0.85 * peak)
        {
            const double a = juce::MathConstants<double>::twoPi * step / steps;
            sx += std::sin (a);
            sy += std::cos (a);
        }
    // With the sine sum first, atan2 gives the angle clockwise from 12 in -pi to pi, the
    // convention of the ArtworkGeometry angles it is compared with.
    return std::atan2 (sx, sy);
}

// Empty fixture; googletest needs a named class to hang the parameterised tests and their
// instantiation on.
class ArtworkImages : public ::testing::TestWithParam<Expected>
{
};
} // namespace

TEST_P (ArtworkImages, HasItsSizeAndFrameLayout)
{
    const auto& e = GetParam();
    const auto image = e.get();
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), e.width);
    EXPECT_EQ (image.getHeight(), e.height);
    // No remainder rows, so frameOf's integer division cuts every frame exactly.
    EXPECT_EQ (image.getHeight() % e.frames, 0);
}

TEST_P (ArtworkImages, EachFrameDiffersFromItsNeighbour)
{
    const auto& e = GetParam();
    const auto image = e.get();
    ASSERT_TRUE (image.isValid());
    // Starts at 1, so single-frame images check nothing; each adjacent pair of frames must differ
    // in at least one pixel.
    for (int frame = 1; frame < e.frames; ++frame)
        EXPECT_FALSE (sameImage (frameOf (image, e.frames, frame - 1), frameOf (image, e.frames, frame)))
            << "frames " << frame - 1 << " and " << frame;
}

// Registers one instance of both tests for each entry of expectedImages.
INSTANTIATE_TEST_SUITE_P (All68, ArtworkImages, ::testing::ValuesIn (expectedImages()));

TEST (Artwork, ImagesDecodedTogetherEqualThoseDecodedOneByOne)
{
    const juce::SharedResourcePointer<ArtworkStore> store;
    // Both themes' windows are prepared so that every catalogue entry is asked of the store after
    // a whole-window request, then compared with a lone decode.
    Artwork::prepareWindow (1);
    Artwork::prepareWindow (0);

    for (const auto& entry : ArtworkCatalogue::images())
    {
        const auto* resource = ArtworkData::find (entry.name);
        ASSERT_NE (resource, nullptr) << entry.name;
        // The reference decode goes straight through JUCE's image format loader from the embedded
        // bytes, with no store involved.
        const auto plain = juce::ImageFileFormat::loadFrom (resource->data, (size_t) resource->size);
        const auto stored = store->image (entry);
        // Bounds must match before sameImage, which reads the second image over the first one's
        // size.
        ASSERT_EQ (stored.getBounds(), plain.getBounds()) << entry.name;
        EXPECT_EQ (stored.getFormat(), plain.getFormat()) << entry.name;
        EXPECT_TRUE (sameImage (stored, plain)) << entry.name;
    }
}

TEST (Artwork, ImagesAskedForFromSeveralThreadsAtOnceAreDecodedOnce)
{
    const juce::SharedResourcePointer<ArtworkStore> store;
    // The decode counter is read as a difference, so decodes made by earlier tests in the process
    // do not count.
    const auto before = ArtworkStore::decodeCount();

    // Half the threads open a window's worth, the others ask for one strip.
    std::array<juce::Image, 6> knobs;
    std::vector<std::thread> threads;
    // Even-numbered threads (0, 2, 4) prepare theme 1's window before asking for slider strip 11,
    // and odd ones ask for the strip alone, so requests for the same image overlap.
    for (size_t t = 0; t < knobs.size(); ++t)
        threads.emplace_back ([t, &knobs]
        {
            if (t % 2 == 0)
                Artwork::prepareWindow (1);
            knobs[t] = Artwork::sliderStrip (11);
        });
    for (auto& thread : threads)
        thread.join();

    // Across all six threads the decode count must be exactly the catalogue's image count less
    // three; an image decoded twice in a race would push it higher.
    EXPECT_EQ (ArtworkStore::decodeCount() - before, (int) ArtworkCatalogue::imageCount - 3);
    // Every thread must hold the same pixel buffer: one shared decode rather than equal copies.
    for (const auto& knob : knobs)
        EXPECT_EQ (knob.getPixelData(), knobs[0].getPixelData());
}

TEST (Artwork, ListsSixtyEightImages)
{
    // Counts the entries of expectedImages, so the size of the All68 instantiation stays checked.
    EXPECT_EQ (expectedImages().size(), 68u);
}

TEST (Artwork, TypesWithoutArtworkGiveNullImages)
{
    // Selectors without artwork, and indices past the last of each family, must give invalid
    // images.
    EXPECT_FALSE (Artwork::buttonStrip (0).isValid());
    EXPECT_FALSE (Artwork::buttonStrip (8).isValid());
    for (const int selector : { 13, 14, 15 })
        EXPECT_FALSE (Artwork::sliderStrip (selector).isValid()) << selector;
    EXPECT_FALSE (Artwork::lampStrip (15, 1).isValid());
    EXPECT_FALSE (Artwork::faderLedStrip (11).isValid());
    EXPECT_FALSE (Artwork::flash (6).isValid());
    EXPECT_FALSE (Artwork::background (2).isValid());
}

TEST (Artwork, TypefaceIsTheEmbeddedFaceWithTabularDigits)
{
    const auto face = Artwork::typeface();
    ASSERT_NE (face, nullptr);
    EXPECT_EQ (face->getName(), "DejaVu Sans");

    const juce::Font font (face);
    // Tabular digits: each of 1 to 9 must be exactly as wide as 0, and 0 must have a positive
    // width so that empty glyphs cannot pass.
    const float zero = font.getStringWidthFloat ("0");
    EXPECT_GT (zero, 0.0f);
    for (const auto* digit : { "1", "2", "3", "4", "5", "6", "7", "8", "9" })
        EXPECT_FLOAT_EQ (font.getStringWidthFloat (digit), zero) << digit;
}

// Needle frame n of the level meter: n = round(140 p^2.4), p = (dB + 50) / 50;
// the printed dB marks sit where the needle of that frame points.
TEST (Artwork, PrintedMeterMarksSitUnderTheNeedleOfTheirFrame)
{
    // Each mark may miss its frame's angle by at most half a frame step (the sweep over 140 steps,
    // halved), plus 1e-9 for rounding. For -25 dB, p = 0.5; 0.5^2.4 is about 0.189, and 140 times
    // that rounds to frame 27.
    const double halfStep = ArtworkGeometry::needleSweep / 140.0 / 2.0 + 1e-9;
    const std::pair<double, int> marks[] = { { -50.0, 0 }, { -25.0, 27 }, { -12.0, 72 }, { -6.0, 103 }, { 0.0, 140 } };
    for (const auto& [dB, frame] : marks)
        EXPECT_LE (wrappedDifference (ArtworkGeometry::needleDbAngle (dB), ArtworkGeometry::needleFrameAngle (frame)), halfStep)
            << dB << " dB";
}

TEST (Artwork, NeedleFramesShowOnlyTheirNeedle)
{
    for (const bool red : { false, true })
    {
        const auto strip = Artwork::needleStrip (red);
        ASSERT_TRUE (strip.isValid());
        // Every seventh frame from 0 to 140, so 21 frames per needle.
        for (int frame = 0; frame < 141; frame += 7)
        {
            const auto image = frameOf (strip, 141, frame);
            const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
            const double a = ArtworkGeometry::needleFrameAngle (frame);
            const double dx = std::sin (a);
            const double dy = -std::cos (a);
            int inked = 0;
            int stray = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    if (data.getPixelColour (x, y).getAlpha() == 0)
                        continue;
                    ++inked;
                    // Pixel centres are measured from the needle's pivot. along is the distance in
                    // the needle's direction, and across is the perpendicular distance from its
                    // axis.
                    const double px = x + 0.5 - ArtworkGeometry::needlePivotX;
                    const double py = y + 0.5 - ArtworkGeometry::needlePivotY;
                    const double along = px * dx + py * dy;
                    const double across = std::abs (px * dy - py * dx);
                    // An inked pixel counts as stray if it lies more than 3.5 pixels off the axis,
                    // behind the pivot, or more than 3 pixels past the tip.
                    if (across > 3.5 || along < 0.0 || along > ArtworkGeometry::needleLength + 3.0)
                        ++stray;
                }
            // More than 100 inked pixels keeps an empty frame from passing with no strays.
            EXPECT_GT (inked, 100) << "frame " << frame;
            EXPECT_EQ (stray, 0) << (red ? "red" : "white") << " frame " << frame;
        }
    }
}

TEST (Artwork, OverlaysAreClearOutsideTheMeters)
{
    for (const int theme : { 0, 1 })
    {
        const auto overlay = Artwork::overlay (theme);
        ASSERT_TRUE (overlay.isValid());
        const juce::Image::BitmapData data (overlay, juce::Image::BitmapData::readOnly);
        juce::RectangleList<int> meters;
        for (const auto control : { PanelLayout::Control::ioMeterLeft, PanelLayout::Control::ioMeterRight })
        {
            const auto& b = PanelLayout::entry (control).bounds;
            // Layout bounds grow by one unit on each side, are scaled by two onto the overlay's
            // pixel grid, and are rounded outward to whole pixels.
            meters.add (juce::Rectangle<float> (b.x, b.y, b.w, b.h).expanded (1.0f).transformedBy (juce::AffineTransform::scale (2.0f)).getSmallestIntegerContainer());
        }
        int covered = 0;
        int stray = 0;
        for (int y = 0; y < overlay.getHeight(); ++y)
            for (int x = 0; x < overlay.getWidth(); ++x)
                if (data.getPixelColour (x, y).getAlpha() != 0)
                    (meters.containsPoint ({ x, y }) ? covered : stray)++;
        EXPECT_GT (covered, 1000) << theme;
        EXPECT_EQ (stray, 0) << theme;
    }
}

// A knob's pointer at frame round(140 p) points at the printed value whose
// proportion is p, with p as the slider computes it from its parameter.
TEST (Artwork, KnobPointersPointAtTheirPrintedValues)
{
    PluginProcessor processor;
    struct Case
    {
        const char* id;
        int sliderType;
        double radius; // through the knob's face, between its cap and its ridges
        std::vector<double> values;
    };
    const Case cases[] = {
        { "ov_tamsel_comp_threshold_sldr", 11, 38.0, { -50.0, -40.0, -20.0, -10.0, -3.0, 0.0 } },
        { "ov_tamsel_comp_attack_sldr", 11, 38.0, { -10.0, -5.0, 0.0, 7.0 } },
        { "ov_tamsel_input_sldr", 16, 28.0, { -12.0, -6.0, 0.0, 6.0, 12.0 } },
        { "ov_tamsel_bias_sldr", 17, 28.0, { -36.0, -18.0, 9.0, 36.0 } },
    };
    for (const auto& c : cases)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.apvts.getParameter (c.id));
        ASSERT_NE (parameter, nullptr) << c.id;
        const auto& range = parameter->getNormalisableRange();
        const auto* printed = ArtworkGeometry::scaleRange (c.id);
        ASSERT_NE (printed, nullptr) << c.id;
        const auto strip = Artwork::sliderStrip (c.sliderType);
        ASSERT_TRUE (strip.isValid());
        for (const double v : c.values)
        {
            // The proportion comes from the parameter's own normalisable range, so a skewed range
            // is followed; a proportion of 0.5 gives frame 70.
            const double p = range.convertTo0to1 (float (v));
            const int frame = int (std::round (140.0 * p));
            // The pointer found on that frame must lie within 0.035 radians, about two degrees, of
            // the angle ArtworkGeometry gives for the printed value.
            const double pointer = brightestAngle (frameOf (strip, 141, frame), c.radius);
            EXPECT_LE (wrappedDifference (pointer, ArtworkGeometry::knobValueAngle (*printed, v)), 0.035)
                << c.id << " at " << v;
        }
    }
}

TEST (Artwork, FaderScaleFollowsTheSymmetricSkew)
{
    PluginProcessor processor;
    for (const auto* id : { "ov_tamsel_mainoutl_sldr", "ov_tamsel_mainoutr_sldr" })
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.apvts.getParameter (id));
        ASSERT_NE (parameter, nullptr);
        const auto* printed = ArtworkGeometry::scaleRange (id);
        ASSERT_NE (printed, nullptr);
        // On both faders, the printed scale and the parameter's range must give the same
        // proportion, within 1e-5, at each listed value.
        for (const double v : { -12.0, -9.0, -6.0, -3.0, -1.0, 0.0, 2.0, 6.0, 12.0 })
            EXPECT_NEAR (ArtworkGeometry::proportionOf (*printed, v), parameter->getNormalisableRange().convertTo0to1 (float (v)), 1e-5)
                << id << " at " << v;
    }
}

// The stepped equaliser knobs aim at the click point of their step. The
// points' corners and sizes, as fractions of a knob's bounds: frequency
// points 25 x 20, gain points 20 x 17.5 (20 x 20 at 0 dB).
TEST (Artwork, EqualiserPointersAimAtTheirClickPoints)
{
    const double freq[7][2] = { { -0.25, 0.9 }, { -0.43, 0.33 }, { -0.25, -0.2 }, { 0.3, -0.4 }, { 0.87, -0.2 }, { 1.05, 0.33 }, { 0.85, 0.9 } };
    const double gain[11][2] = { { -0.07, 0.65 }, { -0.3, 0.47 }, { -0.3, 0.23 }, { -0.3, 0.01 }, { -0.02, -0.15 }, { 0.32, -0.28 },
                                 { 0.66, -0.15 }, { 0.95, 0.01 }, { 1.0, 0.23 }, { 0.95, 0.47 }, { 0.7, 0.65 } };

    // A frequency knob is 55.5 x 55.5 with its picture centred; a gain knob
    // is 55.5 x 85 with its picture's centre at 0.65 of its centre height.
    const auto strip18 = Artwork::sliderStrip (18);
    for (int i = 0; i < 7; ++i)
    {
        // The click point's centre is taken relative to the knob centre at 27.75: x is corner x
        // times 55.5 plus half the 25 width, y is corner y times 55.5 plus half the 20 height. y
        // is negated so that up is positive, and atan2 (x, up) is then clockwise from 12. For
        // frequency point 0, x is -29.125 and up is -32.2, which gives about -2.41 radians, down
        // and to the left.
        const double aim = std::atan2 (freq[i][0] * 55.5 + 12.5 - 27.75, -(freq[i][1] * 55.5 + 10.0 - 27.75));
        // The geometry's angle must match the aim within 1e-4 radians, and the drawn pointer must
        // match it within 0.03.
        EXPECT_NEAR (wrappedDifference (ArtworkGeometry::eqFrequencyAngle (i), aim), 0.0, 1e-4) << i;
        EXPECT_LE (wrappedDifference (brightestAngle (frameOf (strip18, 7, i), 26.0), aim), 0.03) << "frequency frame " << i;
    }
    const auto strip19 = Artwork::sliderStrip (19);
    for (int i = 0; i < 11; ++i)
    {
        // Index 5 is the 0 dB step, whose point is 20 high; the others are 17.5.
        const double h = i == 5 ? 20.0 : 17.5;
        // Gain points are 20 wide, so half is 10, and their corners scale by the 85 height
        // vertically. They are measured from the picture centre at 0.65 times 42.5, half the
        // knob's height.
        const double aim = std::atan2 (gain[i][0] * 55.5 + 10.0 - 27.75, -(gain[i][1] * 85.0 + h / 2 - 0.65 * 42.5));
        EXPECT_NEAR (wrappedDifference (ArtworkGeometry::eqGainAngle (i), aim), 0.0, 1e-4) << i;
        EXPECT_LE (wrappedDifference (brightestAngle (frameOf (strip19, 11, i), 21.0), aim), 0.03) << "gain frame " << i;
    }
}
