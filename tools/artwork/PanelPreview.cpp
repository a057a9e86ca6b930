/*
 * Composes a preview of the whole window from catalogue images handed in by a Source callback. It
 * copies the theme's background, then walks PanelLayout::controls() in order and draws each
 * control's image at its layout bounds, converted from design units to pixels. Frames are picked
 * from the control's kind and lookType: fixed on/off states for buttons and lamps, a table for
 * ordinary sliders, and needle frames from fixed values. The options button, the overlay and a
 * flash image go last. Later drawing covers earlier drawing, so the overlay must follow every
 * control.
 */
#include "PanelPreview.h"

#include "editor/PanelLayout.h"
#include "resources/ArtworkGeometry.h"

namespace
{
using juce::Rectangle;
using PanelLayout::Control;
using PanelLayout::Kind;
using Group = ArtworkCatalogue::Group;

// Scale from PanelLayout design units to pixels; every PanelLayout rectangle drawn here passes
// through it.
constexpr float px = PanelLayout::pixelsPerUnit;

// Position and size are scaled alike: with a scale of 2, {10, 20, 5, 5} becomes {20, 40, 10, 10}.
Rectangle<float> toPixels (const PanelLayout::Rect& r)
{
    return { r.x * px, r.y * px, r.w * px, r.h * px };
}

// An image holding `frames` equal-height frames stacked top to bottom.
struct Strip
{
    juce::Image image;
    int frames;

    juce::Image frame (int i) const
    {
        // Rows left over by the integer division are never shown: 301 rows in 3 frames gives h =
        // 100, and row 300 is dropped.
        const int h = image.getHeight() / frames;
        // The index is clamped, so out-of-range requests get the first or last frame: with 3
        // frames, frame(5) clips rows 200 to 299.
        return image.getClippedImage ({ 0, juce::jlimit (0, frames - 1, i) * h, image.getWidth(), h });
    }
};

// A plausible state for some sliders (a frame); the rest sit mid-way.
int frameFor (const PanelLayout::Entry& e, int frames)
{
    // Fixed frame indices for the listed controls. They are not checked against the strip's frame
    // count here; Strip::frame clamps them.
    const std::pair<Control, int> states[] = {
        { Control::thresholdSlider, 80 }, { Control::attackSlider, 48 }, { Control::releaseSlider, 95 },
        { Control::inputSlider, 82 }, { Control::biasSlider, 70 }, { Control::lowFreqSlider, 3 },
        { Control::lowMidFreqSlider, 1 }, { Control::midHighFreqSlider, 4 }, { Control::highFreqSlider, 6 },
        { Control::lowGainSlider, 7 }, { Control::lowMidGainSlider, 4 }, { Control::midHighGainSlider, 6 },
        { Control::highGainSlider, 8 }, { Control::eqGainXSlider, 2 }, { Control::ombraCreskSlider, 1 },
        { Control::lineAmpSlider, 1 }, { Control::x2x8Slider, 0 }, { Control::lowBandTypeSlider, 0 },
        { Control::highBandTypeSlider, 1 }, { Control::punchSlider, 1 }, { Control::lineAmpModeSlider, 0 },
    };
    // Linear search; the first entry matching the control wins.
    for (const auto& [control, frame] : states)
        if (control == e.control)
            return frame;
    // Any control not in the table sits mid-way, e.g. 101 frames gives frame 50.
    return frames / 2;
}
} // namespace

// The canvas takes the size of the theme's background image, and every control is drawn onto it in
// pixels.
juce::Image PanelPreview::build (int theme, const Source& source)
{
    // A spec missing from the catalogue yields an empty Strip.
    const auto load = [&source] (Group group, int id, int lamp = 0) -> Strip
    {
        const auto* spec = ArtworkCatalogue::find (group, id, lamp);
        return spec != nullptr ? Strip { source (*spec), spec->frames } : Strip {};
    };

    const auto background = load (Group::background, theme).image;
    // juce::Image is reference-counted, so drawing on a copy leaves the image held by the source
    // untouched.
    juce::Image canvas = background.createCopy();
    juce::Graphics g (canvas);

    // Aspect ratio is not kept here; branches that need it compute their own heights first.
    const auto stretched = [&g] (const juce::Image& image, Rectangle<float> area)
    {
        g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
    };

    for (const auto& e : PanelLayout::controls())
    {
        const auto area = toPixels (e.bounds);
        if (e.kind == Kind::toggleButton)
        {
            const auto strip = load (Group::button, e.lookType);
            // Only these buttons are shown switched on (frame 1); every other toggle shows frame
            // 0.
            const bool on = e.control == Control::eqInButton || e.control == Control::compInButton
                            || e.control == Control::inButton || e.control == Control::linkButton
                            || e.control == Control::themeButton || e.control == Control::widenerButton;
            stretched (strip.frame (on ? 1 : 0), area);
        }
        else if (e.kind == Kind::slider && e.lookType == 12)
        {
            const auto cap = load (Group::slider, 12).image;
            const float w = area.getWidth();
            // The cap keeps its aspect ratio at the fader's width: 40 wide with an 80×120 cap
            // gives capH = 60.
            const float capH = w * float (cap.getHeight()) / float (cap.getWidth());
            const float proportion = e.control == Control::mainOutLSlider ? 0.62f : 0.5f;
            // With H = 300, capH = 60 and proportion 0.5, capY = 240 × 0.5 = 120. The larger
            // proportion for mainOutL lifts its cap higher.
            const float capY = (area.getHeight() - capH) * (1.0f - proportion);
            const float ledW = w * PanelLayout::faderLedWidth;
            for (int led = 0; led < PanelLayout::faderLedCount; ++led)
            {
                const auto strip = load (Group::faderLed, led);
                const auto f0 = strip.frame (0);
                const float ledH = ledW * float (f0.getHeight()) / float (f0.getWidth());
                const float ledY = area.getHeight() * float (PanelLayout::faderLedLevels[size_t (led)]) - ledH / 2;
                // An LED is lit when the cap's reference point (capY + capH × faderCapReference)
                // is at or above the LED's centre line.
                const bool lit = capH * PanelLayout::faderCapReference + capY <= ledH / 2 + ledY;
                stretched (strip.frame (lit ? 1 : 0), { area.getX(), area.getY() + ledY, ledW, ledH });
            }
            // The cap is drawn after the LEDs so it covers them. Its x is offset by
            // (faderCapCentreX − 1) × w / 2, so a value of 1 puts it flush with the area's left
            // edge.
            stretched (cap, { area.getX() + PanelLayout::faderCapCentreX * w / 2 - w / 2, area.getY() + capY, w, capH });
        }
        else if (e.kind == Kind::slider && (e.lookType == 13 || e.lookType == 14))
        {
            // Looks 13 and 14 swap the heights of the top and bottom rows.
            const float top = e.lookType == 13 ? 0.54338f : 0.4565f;
            const float bottom = e.lookType == 13 ? 0.4565f : 0.54338f;
            const float W = area.getWidth(), H = area.getHeight();
            // A 2×2 grid in the order top-left, top-right, bottom-left, bottom-right. Cells are
            // relative to the origin and shifted by the area's position when drawn.
            const Rectangle<float> cells[] = { { 0, 0, W / 2, top * H }, { W / 2, 0, W / 2, top * H },
                                               { 0, top * H, W / 2, bottom * H }, { W / 2, top * H, W / 2, bottom * H } };
            // Only the top-right cell is lit for look 13 and the bottom-left one for look 14. Each
            // cell loads its own lamp image, passing the cell number as the lamp.
            const int litCell = e.lookType == 13 ? 1 : 2;
            for (int cell = 0; cell < 4; ++cell)
                stretched (load (Group::lamp, e.lookType, cell).frame (cell == litCell ? 1 : 0),
                           cells[cell] + area.getPosition());
        }
        else if (e.kind == Kind::slider && e.lookType == 15)
        {
            const auto strip = load (Group::lamp, 15, 0);
            // Both halves come from one strip: lit frame on top, unlit frame below.
            stretched (strip.frame (1), area.withHeight (area.getHeight() / 2));
            stretched (strip.frame (0), area.withTrimmedTop (area.getHeight() / 2));
        }
        else if (e.kind == Kind::slider)
        {
            const auto strip = load (Group::slider, e.lookType);
            const auto f0 = strip.frame (0);
            // The placement comes from PanelLayout using the size of the first frame, which all
            // frames share.
            const auto r = toPixels (PanelLayout::sliderImageBounds (e, f0.getWidth(), f0.getHeight()));
            stretched (strip.frame (frameFor (e, strip.frames)), r);
        }
        else if (e.kind == Kind::ioMeter)
        {
            const auto white = load (Group::needle, 0);
            const auto red = load (Group::needle, 1);
            // Height follows a fixed 278:225 ratio, so an area 278 wide gets a 225-high box
            // centred vertically.
            const float h = area.getWidth() * 225.0f / 278.0f;
            const auto r = area.withSizeKeepingCentre (area.getWidth(), h);
            const bool left = e.control == Control::ioMeterLeft;
            // The red needle is drawn first so the white one lies over it. Each frame comes from
            // needleFrameOf at a fixed value, rounded to the nearest frame.
            stretched (red.frame (int (std::round (ArtworkGeometry::needleFrameOf (left ? -9.0 : -14.0)))), r);
            stretched (white.frame (int (std::round (ArtworkGeometry::needleFrameOf (left ? -6.0 : -11.0)))), r);
        }
        else if (e.kind == Kind::grLed)
        {
            const auto strip = load (Group::grLamp, 0);
            stretched (strip.frame (0), area);
            // The lit frame at 60% opacity over the unlit one shows a partial glow. Opacity is
            // reset so later drawing is opaque.
            g.setOpacity (0.6f);
            stretched (strip.frame (1), area);
            g.setOpacity (1.0f);
        }
        else if (e.kind == Kind::grDisplay)
        {
            const auto frame = load (Group::grReadout, 0).image;
            // Keeps a 126:34 ratio: 126 wide gives 34 high.
            const float h = area.getWidth() * 34.0f / 126.0f;
            stretched (frame, area.withSizeKeepingCentre (area.getWidth(), h));
        }
        else if (e.kind == Kind::presetBar)
        {
            // Preset sub-bounds are in design units relative to the bar, so they are scaled and
            // shifted by the bar's pixel origin.
            const auto at = [&area] (const PanelLayout::Rect& r)
            { return Rectangle<float> (area.getX() + r.x * px, area.getY() + r.y * px, r.w * px, r.h * px); };
            stretched (load (Group::button, 25).frame (0), at (PanelLayout::presetSaveBounds));
            stretched (load (Group::button, 27).frame (0), at (PanelLayout::presetPreviousBounds));
            stretched (load (Group::button, 28).frame (0), at (PanelLayout::presetNextBounds));
            stretched (load (Group::button, 26).frame (0), at (PanelLayout::presetSaveAsBounds));
            const auto list = at (PanelLayout::presetListBounds);
            g.setColour (juce::Colour (0xffc9c9c9));
            // The list field is a plain grey rounded rectangle, not a catalogue image.
            g.fillRoundedRectangle (list, 3.0f);
        }
    }
    stretched (load (Group::button, 21).frame (0), toPixels (PanelLayout::optionsButtonBounds));
    // The overlay is stretched over the whole canvas after every control, so it covers them all.
    stretched (load (Group::overlay, theme).image, canvas.getBounds().toFloat());
    stretched (load (Group::flash, 1).image, toPixels (PanelLayout::flashTarget (1)));
    return canvas;
}
