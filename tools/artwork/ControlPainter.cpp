/*
 * Paints the film strips of the panel's controls, one frame per horizontal band of the image.
 * paint clears an image to the spec's size, clips to each frame's band in turn and dispatches on
 * the spec's group. The group's routine draws that frame from the frame index or from an on/off
 * flag. Buttons and selectors share pushButtonFace and illuminatedCap, toggles share lever, and
 * knobs go through rotaryKnob to Drawing::knob. Lever pivots, lamp cells and flashed legends are
 * placed by scaling PanelLayout entries to strip pixels.
 */
#include "ControlPainter.h"

#include "PanelLegends.h"
#include "editor/PanelLayout.h"
#include "resources/ArtworkGeometry.h"

namespace
{
using juce::Colour;
using juce::Rectangle;
using Group = ArtworkCatalogue::Group;

// Lit colours shared by legends, lamps and LEDs.
const Colour amber { 0xffffb43c };
const Colour green { 0xff5cf07a };
const Colour red { 0xffff4a3a };
const Colour ice { 0xff8fd8ff };
// Colour of every unlit legend.
const Colour legendOff { 0xff8d8f93 };

// Legends of the top bar's buttons: off face, on face, lit colour.
struct ButtonLegend
{
    // Matched against the spec id passed to button.
    int type;
    const char* off;
    const char* on;
    Colour lit;
};

// Searched linearly by legendFor; only the PRE/POST entry has a different legend when lit.
const ButtonLegend buttonLegends[] = {
    { 6, "BYPASS", "BYPASS", red },     { 7, "POL", "POL", amber },       { 9, "OS 2x", "OS 2x", green },
    { 18, "THEME", "THEME", ice },      { 21, "MENU", "MENU", ice },      { 25, "SAVE", "SAVE", amber },
    { 26, "SAVE AS", "SAVE AS", amber }, { 27, "<", "<", amber },        { 28, ">", ">", amber },
    { 29, "SIZE", "SIZE", amber },      { 41, "LINK", "LINK", green },    { 48, "PRE", "POST", amber },
    { 50, "WIDE", "WIDE", green },      { 51, "SMTH", "SMTH", green },
};

// Returns null for types not in the table; button then leaves those frames transparent.
const ButtonLegend* legendFor (int type)
{
    for (const auto& legend : buttonLegends)
        if (legend.type == type)
            return &legend;
    return nullptr;
}

// The stepped selectors' frames point at their click zones: the angle from
// the selector's pivot to the centre of each zone.
double angleTo (juce::Point<float> from, juce::Point<float> to)
{
    // Angle measured clockwise from straight up in screen coordinates, where y grows downward. A
    // point directly above the pivot gives 0, and one directly to the right gives pi/2.
    return std::atan2 (double (to.x - from.x), double (from.y - to.y));
}

juce::Image makeStrip (const ArtworkCatalogue::Image& spec)
{
    // The strip starts fully transparent, so anything a routine leaves undrawn stays see-through.
    return juce::Image (juce::Image::ARGB, spec.width, spec.height, true, juce::SoftwareImageType());
}
} // namespace

ControlPainter::ControlPainter (const Drawing& drawing) : draw (drawing)
{
}

juce::Image ControlPainter::paint (const ArtworkCatalogue::Image& spec) const
{
    auto image = makeStrip (spec);
    juce::Graphics g (image);
    // Frame n occupies rows n * fh up to (n + 1) * fh.
    const int fh = ArtworkCatalogue::frameHeight (spec);

    for (int frame = 0; frame < spec.frames; ++frame)
    {
        const Rectangle<float> area (0.0f, float (frame * fh), float (spec.width), float (fh));
        // Restoring the state after each frame undoes the clip. Without it, each frame's clip
        // would intersect the previous one's, and every later frame would be clipped away
        // entirely.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area.toNearestInt());

        switch (spec.group)
        {
            case Group::button: button (g, spec.id, frame, area); break;
            case Group::slider:
                // Id 12 is painted as the fader cap, identical in every frame.
                if (spec.id == 12)
                    faderCap (g, area);
                else
                    slider (g, spec.id, frame, spec.frames, area);
                break;
            // For these on/off groups, frame 1 is the lit frame and any other frame is unlit.
            case Group::faderLed: faderLed (g, spec.id, frame == 1, area); break;
            case Group::lamp: lamp (g, spec.id, spec.lamp, frame == 1, area); break;
            case Group::needle: needle (g, spec.id == 1, frame, area); break;
            case Group::grLamp: grLamp (g, frame == 1, area); break;
            case Group::grReadout: grReadout (g, area); break;
            case Group::flash: flash (g, spec.id, area); break;
            case Group::background:
            case Group::overlay:
            case Group::logo:
                // Returns an empty, invalid image rather than a blank strip, discarding what was
                // allocated.
                return {};
        }
    }
    return image;
}

void ControlPainter::pushButtonFace (juce::Graphics& g, Rectangle<float> area, const juce::String& legend, bool lit,
                                     Colour litColour) const
{
    // The face is inset 1.5 pixels, with a corner radius of 16 % of its height, and a shadow copy
    // is drawn 1 pixel lower.
    auto face = area.reduced (1.5f);
    const float corner = face.getHeight() * 0.16f;
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRoundedRectangle (face.translated (0.0f, 1.0f), corner);

    juce::ColourGradient body (Colour (0xff3b3d42), 0.0f, face.getY(), Colour (0xff1c1d20), 0.0f, face.getBottom(), false);
    g.setGradientFill (body);
    g.fillRoundedRectangle (face, corner);
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    // A faint highlight runs along the top edge, between the rounded corners.
    g.drawHorizontalLine (int (face.getY()) + 1, face.getX() + corner, face.getRight() - corner);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (face, corner, 1.0f);

    // Text height is the smaller of half the face height and a width fit that allows about 0.62
    // height per character. For example, "SAVE AS" on a 60 by 24 face gives min(12, 60 / 4.94 ≈
    // 12.1) = 12.
    const float height = juce::jmin (face.getHeight() * 0.5f, face.getWidth() / (float (legend.length()) * 0.62f + 0.6f));
    if (lit)
        draw.glowingText (g, legend, face, height, litColour.brighter (0.5f), litColour, 0.6f);
    else
        draw.text (g, legend, face, height, legendOff, juce::Justification::centred, 0.6f);
}

void ControlPainter::button (juce::Graphics& g, int type, int frame, Rectangle<float> area) const
{
    // Odd frames are lit and even ones unlit, so two-frame strips go off then on, and four-frame
    // strips hold two off/on pairs.
    const bool lit = (frame % 2) == 1;

    if (type == 4 || type == 5)
    {
        // Square illuminated push button in the upper part; the legend under
        // it is printed on the panel, since one strip serves several buttons.
        const auto cap = Rectangle<float> (area.getWidth() * 0.72f, area.getWidth() * 0.72f)
                             .withCentre ({ area.getCentreX(), area.getY() + area.getHeight() * 0.4f });
        illuminatedCap (g, cap, lit, type == 4 ? green : amber);
        return;
    }
    if (type == 19)
    {
        auto face = area;
        // Here the face is drawn without a legend; unlit frames highlight "A" and lit frames
        // highlight "B".
        pushButtonFace (g, face, "", false, amber);
        auto inner = face.reduced (3.0f);
        draw.text (g, "A", inner.removeFromLeft (inner.getWidth() / 2), inner.getHeight() * 0.62f,
                   lit ? legendOff : amber.brighter (0.4f), juce::Justification::centred, 0.8f);
        draw.text (g, "B", inner, inner.getHeight() * 0.62f, lit ? amber.brighter (0.4f) : legendOff,
                   juce::Justification::centred, 0.8f);
        return;
    }
    if (type == 20)
    {
        // Frames 0 and 1 copy A to B, frames 2 and 3 copy B to A.
        pushButtonFace (g, area, frame < 2 ? "A>B" : "B>A", lit, amber);
        return;
    }
    // Types not handled above or found in the table leave the frame blank.
    if (const auto* legend = legendFor (type))
        pushButtonFace (g, area, lit ? legend->on : legend->off, lit, legend->lit);
}

void ControlPainter::illuminatedCap (juce::Graphics& g, Rectangle<float> cap, bool lit, Colour litColour) const
{
    // The bezel extends 3 pixels beyond the cap, and its shadow sits 2 pixels lower.
    const float corner = cap.getWidth() * 0.12f;
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (cap.expanded (3.0f).translated (0.0f, 2.0f), corner * 1.5f);
    juce::ColourGradient bezel (Colour (0xffc8cacf), 0.0f, cap.getY() - 3.0f, Colour (0xff55585e), 0.0f,
                                cap.getBottom() + 3.0f, false);
    g.setGradientFill (bezel);
    g.fillRoundedRectangle (cap.expanded (3.0f), corner * 1.5f);

    // A lit lens uses a radial gradient glowing from the centre; an unlit lens uses a dark,
    // desaturated vertical gradient of the same hue.
    if (lit)
    {
        juce::ColourGradient lens (litColour.brighter (0.9f), cap.getCentreX(), cap.getCentreY(), litColour,
                                   cap.getRight(), cap.getBottom(), true);
        g.setGradientFill (lens);
    }
    else
    {
        juce::ColourGradient lens (litColour.darker (2.2f).withSaturation (0.35f), cap.getCentreX(), cap.getY(),
                                   litColour.darker (3.5f).withSaturation (0.3f), cap.getCentreX(), cap.getBottom(), false);
        g.setGradientFill (lens);
    }
    g.fillRoundedRectangle (cap, corner);
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.45f : 0.12f));
    // The glare is a band 22 % of the cap's height across its inset top.
    g.fillRoundedRectangle (cap.reduced (cap.getWidth() * 0.12f).withHeight (cap.getHeight() * 0.22f), corner * 0.6f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (cap, corner, 1.2f);
}

void ControlPainter::lever (juce::Graphics& g, juce::Point<float> pivot, double angle, float length,
                            float baseRadius) const
{
    // Bushing: a chrome ring round a hex nut, seen from the front.
    Drawing::softShadow (g, pivot.translated (0.0f, baseRadius * 0.2f), baseRadius * 1.3f, 0.5f);
    juce::ColourGradient ring (Colour (0xffeef0f2), pivot.x, pivot.y - baseRadius, Colour (0xff5f636a), pivot.x,
                               pivot.y + baseRadius, false);
    g.setGradientFill (ring);
    g.fillEllipse (Rectangle<float> (2 * baseRadius, 2 * baseRadius).withCentre (pivot));
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawEllipse (Rectangle<float> (2 * baseRadius, 2 * baseRadius).withCentre (pivot), 1.0f);
    juce::Path hex;
    // A hexagonal nut of 0.78 times the bushing radius, with a dark hole of 0.45 times that radius
    // in its centre.
    hex.addPolygon (pivot, 6, baseRadius * 0.78f, 0.0f);
    juce::ColourGradient nut (Colour (0xff9ea3aa), pivot.x, pivot.y + baseRadius, Colour (0xffe1e4e8), pivot.x,
                              pivot.y - baseRadius, false);
    g.setGradientFill (nut);
    g.fillPath (hex);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.strokePath (hex, juce::PathStrokeType (0.8f));
    g.setColour (Colour (0xff1b1c1f));
    g.fillEllipse (Rectangle<float> (baseRadius * 0.9f, baseRadius * 0.9f).withCentre (pivot));

    // The lever: a tapered chrome rod with a ball tip, lit across its width.
    const auto tip = Drawing::polar (pivot, length, angle);
    // The direction perpendicular to the lever, used to give the rod its width.
    const double across = angle + juce::MathConstants<double>::halfPi;
    // These are half-widths measured to each side of the axis. With a base radius of 14, the rod
    // tapers from 4.76 to 3.08 on each side, and the ball radius is 5.04.
    const float rootWidth = baseRadius * 0.34f;
    const float tipWidth = baseRadius * 0.22f;
    const float ball = baseRadius * 0.36f;
    juce::Path rod;
    rod.startNewSubPath (Drawing::polar (pivot, rootWidth, across));
    rod.lineTo (Drawing::polar (tip, tipWidth, across));
    rod.lineTo (Drawing::polar (tip, -tipWidth, across));
    rod.lineTo (Drawing::polar (pivot, -rootWidth, across));
    rod.closeSubPath();

    // The shadow of the rod and ball is drawn first, offset down and right, so the chrome covers
    // it.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillPath (rod, juce::AffineTransform::translation (baseRadius * 0.12f, baseRadius * 0.25f));
    g.fillEllipse (Rectangle<float> (2 * ball, 2 * ball).withCentre (tip.translated (baseRadius * 0.12f, baseRadius * 0.25f)));

    const auto left = Drawing::polar (pivot, rootWidth, across);
    const auto right = Drawing::polar (pivot, -rootWidth, across);
    // The gradient runs across the rod from one side to the other, with its brightest stop 30 % of
    // the way across.
    juce::ColourGradient chrome (Colour (0xff6d727a), left.x, left.y, Colour (0xff555a61), right.x, right.y, false);
    chrome.addColour (0.3, Colour (0xfff7f8fa));
    chrome.addColour (0.6, Colour (0xffa9aeb5));
    g.setGradientFill (chrome);
    g.fillPath (rod);
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.strokePath (rod, juce::PathStrokeType (0.7f));

    // The ball's radial highlight is offset up and to the left of the tip.
    juce::ColourGradient sphere (Colour (0xffffffff), tip.x - ball * 0.35f, tip.y - ball * 0.4f, Colour (0xff5a5f66),
                                 tip.x + ball, tip.y + ball, true);
    sphere.addColour (0.35, Colour (0xffc9cdd2));
    g.setGradientFill (sphere);
    g.fillEllipse (Rectangle<float> (2 * ball, 2 * ball).withCentre (tip));
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.drawEllipse (Rectangle<float> (2 * ball, 2 * ball).withCentre (tip), 0.7f);
}

void ControlPainter::rotaryKnob (juce::Graphics& g, int type, double angle, Rectangle<float> area) const
{
    Drawing::KnobStyle style;
    style.body = Colour (0xff3a3b3f);
    style.bodyDark = Colour (0xff111214);
    style.cap = Colour (0xffd9dce0);
    style.capDark = Colour (0xff6f737a);
    style.pointer = Colour (0xfff2f2ee);
    style.skirt = Colour (0xff2a2b2e);
    style.skirtDark = Colour (0xff0d0d0f);

    // Radii are fractions of the shorter side, 0.36 unless a type below changes it.
    const float side = juce::jmin (area.getWidth(), area.getHeight());
    auto centre = area.getCentre();
    float radius = side * 0.36f;

    switch (type)
    {
        case 11:
            style.skirted = true;
            radius = side * 0.40f;
            centre = { area.getCentreX(), area.getY() + area.getHeight() * 0.5f };
            break;
        case 16:
            style.cap = Colour (0xffc9ccd1);
            radius = side * 0.33f;
            break;
        case 17:
            style.cap = Colour (0xffe2553f);
            style.capDark = Colour (0xff7a1c12);
            radius = side * 0.33f;
            break;
        case 18:
            style.cap = Colour (0xff7b93b8);
            style.capDark = Colour (0xff2e3d57);
            // Only type 18 changes how much of the knob the cap covers.
            style.capFraction = 0.62f;
            radius = side * 0.30f;
            break;
        case 19:
            style.skirted = true;
            style.skirt = Colour (0xff45474c);
            style.skirtDark = Colour (0xff18191b);
            style.cap = Colour (0xffd2d5da);
            radius = side * 0.34f;
            break;
        default:
            break;
    }
    Drawing::knob (g, centre, radius, angle, style);
}

void ControlPainter::slider (juce::Graphics& g, int type, int frame, int frames, Rectangle<float> area) const
{
    using namespace PanelLayout;

    switch (type)
    {
        case 11:
        case 16:
        case 17:
            // Each frame's pointer angle comes from ArtworkGeometry, the same source for every
            // frame count.
            rotaryKnob (g, type, ArtworkGeometry::knobFrameAngle (frame, frames), area);
            return;
        case 18:
            rotaryKnob (g, type, ArtworkGeometry::eqFrequencyAngle (frame), area);
            return;
        case 19:
            rotaryKnob (g, type, ArtworkGeometry::eqGainAngle (frame), area);
            return;
        case 29:
        {
            // A small horizontal trim slide: the thumb travels the printed slot.
            const float travel = area.getWidth() - 24.0f;
            const float x = area.getX() + 12.0f + travel * float (frame) / float (frames - 1);
            const auto thumb = Rectangle<float> (14.0f, area.getHeight() - 6.0f).withCentre ({ x, area.getCentreY() });
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillRoundedRectangle (thumb.translated (1.5f, 2.0f), 3.0f);
            juce::ColourGradient body (Colour (0xff55585e), thumb.getX(), 0.0f, Colour (0xff1d1e21), thumb.getRight(), 0.0f, false);
            body.addColour (0.35, Colour (0xff7a7e85));
            g.setGradientFill (body);
            g.fillRoundedRectangle (thumb, 3.0f);
            g.setColour (Colour (0xfff2f2ee));
            // White index line down the middle of the thumb.
            g.fillRect (Rectangle<float> (2.0f, thumb.getHeight() - 8.0f).withCentre (thumb.getCentre()));
            return;
        }
        case 20:
        case 24:
        case 25:
        {
            // Two-way toggles: frame 1 up, frame 0 down.
            const auto& entryOf = type == 20 ? entry (Control::x2x8Slider)
                                             : entry (type == 24 ? Control::lowBandTypeSlider : Control::highBandTypeSlider);
            const auto hole = maskHole (type == 20 ? Control::x2x8Mask : Control::lowBandTypeMask);
            // The mask hole is a fraction of the control's bounds, so the pivot is its centre
            // scaled to the area. The pixels-per-design-unit factor sx sizes the lever.
            const float sx = area.getWidth() / entryOf.bounds.w;
            const juce::Point<float> pivot { area.getX() + (hole.x + hole.w / 2) * area.getWidth(),
                                             area.getY() + (hole.y + hole.h / 2) * area.getHeight() };
            const double angle = frame == 1 ? 0.0 : juce::MathConstants<double>::pi;
            lever (g, pivot, angle, 11.0f * sx, 7.5f * sx);
            return;
        }
        case 21:
        case 22:
        {
            const float sx = area.getWidth() / entry (Control::ombraCreskSlider).bounds.w;
            const auto pivot = area.getCentre();
            // These levers pivot at the area's centre and tilt 0.55 radians to either side.
            lever (g, pivot, frame == 1 ? 0.55 : -0.55, 24.0f * sx, 14.0f * sx);
            return;
        }
        case 26:
        {
            const auto& e = entry (Control::eqGainXSlider);
            const float sx = area.getWidth() / e.bounds.w;
            const auto hole = maskHole (Control::eqGainXMask);
            // The pivot is worked out in design units so that the angle to each zone's centre is
            // exact. Frame 0, 1 or 2 picks the zone to aim at.
            const juce::Point<float> pivotDesign { e.bounds.x + (hole.x + hole.w / 2) * e.bounds.w,
                                                   e.bounds.y + (hole.y + hole.h / 2) * e.bounds.h };
            const Control zones[] = { Control::gainX0Zone, Control::gainX1Zone, Control::gainX2Zone };
            const auto& zone = entry (zones[frame]).bounds;
            const double angle = angleTo (pivotDesign, { zone.centreX(), zone.centreY() });
            // Both axes are converted with the horizontal factor sx.
            const juce::Point<float> pivot { area.getX() + (pivotDesign.x - e.bounds.x) * sx,
                                             area.getY() + (pivotDesign.y - e.bounds.y) * sx };
            // A chicken-head pointer knob: a round base under a long vane.
            Drawing::softShadow (g, pivot.translated (0.0f, 2.0f * sx), 14.0f * sx, 0.55f);
            g.setColour (Colour (0xff141517));
            g.fillEllipse (Rectangle<float> (18.0f * sx, 18.0f * sx).withCentre (pivot));
            juce::Path vane;
            // The vane is a kite with its tip 19.5 units along the angle, sides 7 units out at
            // right angles, and a tail 9.5 units behind, then rounded.
            vane.startNewSubPath (Drawing::polar (pivot, 19.5f * sx, angle));
            vane.lineTo (Drawing::polar (pivot, 7.0f * sx, angle - juce::MathConstants<double>::halfPi));
            vane.lineTo (Drawing::polar (pivot, 9.5f * sx, angle + juce::MathConstants<double>::pi));
            vane.lineTo (Drawing::polar (pivot, 7.0f * sx, angle + juce::MathConstants<double>::halfPi));
            vane.closeSubPath();
            vane = vane.createPathWithRoundedCorners (3.0f * sx);
            g.setColour (juce::Colours::black.withAlpha (0.45f));
            g.fillPath (vane, juce::AffineTransform::translation (1.0f * sx, 1.6f * sx));
            juce::ColourGradient body (Colour (0xff55585e), pivot.x, pivot.y - 12.0f * sx, Colour (0xff16171a), pivot.x,
                                       pivot.y + 12.0f * sx, false);
            g.setGradientFill (body);
            g.fillPath (vane);
            g.setColour (juce::Colours::black);
            g.strokePath (vane, juce::PathStrokeType (0.8f));
            g.setColour (Colour (0xfff2f2ee));
            // The white pointer line runs along the vane from near the pivot toward its tip.
            g.drawLine (juce::Line<float> (Drawing::polar (pivot, 1.0f * sx, angle), Drawing::polar (pivot, 16.5f * sx, angle)),
                        1.4f * sx);
            return;
        }
        case 23:
        {
            const juce::String legends[] = { "MOD 1", "MOD 2", "MOD 3" };
            // The frame is clamped to 0 to 2; frame 0 shows "MOD 1" unlit, and later frames show
            // their legend lit.
            pushButtonFace (g, area, legends[juce::jlimit (0, 2, frame)], frame > 0, amber);
            return;
        }
        case 30:
        {
            pushButtonFace (g, area, "", false, amber);
            auto face = area.reduced (4.0f);
            // "PUNCH" fills the upper 62 %, and the two dots sit in the rest.
            draw.text (g, "PUNCH", face.removeFromTop (face.getHeight() * 0.62f), face.getHeight() * 0.5f,
                       frame > 0 ? amber.brighter (0.4f) : legendOff, juce::Justification::centred, 0.5f);
            for (int dot = 0; dot < 2; ++dot)
            {
                const auto c = juce::Point<float> (face.getCentreX() + (dot == 0 ? -6.0f : 6.0f), face.getCentreY() + 1.0f);
                // Dot 0 is on from frame 1 and dot 1 from frame 2, so frames 0, 1 and 2 show zero,
                // one and two lit dots.
                const bool on = frame > dot;
                if (on)
                    Drawing::glow (g, c, 6.0f, amber.withAlpha (0.7f));
                g.setColour (on ? amber.brighter (0.6f) : Colour (0xff3a2a14));
                g.fillEllipse (Rectangle<float> (5.0f, 5.0f).withCentre (c));
            }
            return;
        }
        default:
            return;
    }
}

void ControlPainter::faderCap (juce::Graphics& g, Rectangle<float> area) const
{
    // The cap sits right of the LED ladder; its reference line is at the
    // fraction of the cap height where the ladder's lighting rule looks.
    const float w = area.getWidth();
    const float h = area.getHeight();
    const float refY = area.getY() + h * PanelLayout::faderCapReference;
    // The body spans 36 % to 80 % of the width and is 42 % of the height, centred on the reference
    // line.
    const auto body = Rectangle<float> (area.getX() + w * 0.36f, refY - h * 0.21f, w * 0.44f, h * 0.42f);

    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRoundedRectangle (body.expanded (2.0f).translated (3.0f, 5.0f), 7.0f);
    juce::ColourGradient sideShade (Colour (0xff2b2c30), body.getX(), 0.0f, Colour (0xff0f1012), body.getRight(), 0.0f, false);
    sideShade.addColour (0.3, Colour (0xff4a4c52));
    g.setGradientFill (sideShade);
    g.fillRoundedRectangle (body, 6.0f);

    // Concave grip: two bands that catch the light above and below the line.
    const auto top = body.withHeight (body.getHeight() * 0.5f).reduced (4.0f, 4.0f);
    juce::ColourGradient upper (Colour (0xff6a6d74), 0.0f, top.getY(), Colour (0xff222327), 0.0f, top.getBottom(), false);
    g.setGradientFill (upper);
    g.fillRoundedRectangle (top, 4.0f);
    const auto bottom = body.withTrimmedTop (body.getHeight() * 0.5f).reduced (4.0f, 4.0f);
    juce::ColourGradient lower (Colour (0xff222327), 0.0f, bottom.getY(), Colour (0xff5c5f66), 0.0f, bottom.getBottom(), false);
    g.setGradientFill (lower);
    g.fillRoundedRectangle (bottom, 4.0f);

    g.setColour (Colour (0xfff4f4ef));
    // The white reference line is 3 pixels tall, centred on refY.
    g.fillRect (Rectangle<float> (body.getX() + 3.0f, refY - 1.5f, body.getWidth() - 6.0f, 3.0f));
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (body, 6.0f, 1.2f);
}

void ControlPainter::faderLed (juce::Graphics& g, int led, bool lit, Rectangle<float> area) const
{
    // LEDs 0 to 2 are red, 3 and 4 amber, and 5 and above green.
    const Colour colour = led < 3 ? red : (led < 5 ? amber : green);
    const auto c = area.getCentre();
    // The lens radius is 16 % of the width; the dark socket behind it is 2.5 pixels larger all
    // round.
    const float r = area.getWidth() * 0.16f;
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillEllipse (Rectangle<float> (2 * r + 5.0f, 2 * r + 5.0f).withCentre (c));
    if (lit)
    {
        Drawing::glow (g, c, r * 2.6f, colour.withAlpha (0.55f));
        juce::ColourGradient lens (colour.brighter (0.9f), c.x - r * 0.3f, c.y - r * 0.3f, colour, c.x + r, c.y + r, true);
        g.setGradientFill (lens);
    }
    else
    {
        juce::ColourGradient lens (colour.darker (2.0f), c.x - r * 0.3f, c.y - r * 0.3f, colour.darker (4.0f), c.x + r, c.y + r, true);
        g.setGradientFill (lens);
    }
    g.fillEllipse (Rectangle<float> (2 * r, 2 * r).withCentre (c));
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.6f : 0.18f));
    g.fillEllipse (Rectangle<float> (r * 0.7f, r * 0.5f).withCentre (c.translated (-r * 0.3f, -r * 0.4f)));
}

void ControlPainter::lamp (juce::Graphics& g, int type, int cell, bool lit, Rectangle<float> area) const
{
    if (type == 15)
    {
        // One lens for both ratio lamps; "A" and "B" are printed beside them.
        const auto c = juce::Point<float> (area.getCentreX(), area.getY() + area.getHeight() * 0.36f);
        const float r = area.getWidth() * 0.26f;
        juce::ColourGradient bezel (Colour (0xffd5d8dc), c.x, c.y - r * 1.3f, Colour (0xff4d5056), c.x, c.y + r * 1.3f, false);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillEllipse (Rectangle<float> (2.7f * r, 2.7f * r).withCentre (c.translated (0.0f, 2.0f)));
        g.setGradientFill (bezel);
        g.fillEllipse (Rectangle<float> (2.6f * r, 2.6f * r).withCentre (c));
        if (lit)
        {
            Drawing::glow (g, c, r * 1.8f, amber.withAlpha (0.6f));
            juce::ColourGradient lens (amber.brighter (0.9f), c.x, c.y, Colour (0xffd9741a), c.x + r, c.y + r, true);
            g.setGradientFill (lens);
        }
        else
        {
            juce::ColourGradient lens (Colour (0xff5a3a18), c.x, c.y - r, Colour (0xff24170a), c.x, c.y + r, false);
            g.setGradientFill (lens);
        }
        g.fillEllipse (Rectangle<float> (2 * r, 2 * r).withCentre (c));
        g.setColour (juce::Colours::white.withAlpha (lit ? 0.55f : 0.15f));
        g.fillEllipse (Rectangle<float> (r * 0.8f, r * 0.5f).withCentre (c.translated (-r * 0.3f, -r * 0.45f)));
        return;
    }

    // The filter selectors' cells are drawn stretched: the top row of the
    // low-pass and the top row of the high-pass differ in height from the
    // artwork, so each cell is drawn pre-squeezed to look right on screen.
    const auto& e = PanelLayout::entry (type == 13 ? PanelLayout::Control::lpfSlider : PanelLayout::Control::hpfSlider);
    const float topRow = type == 13 ? 0.54338f : 0.4565f;
    // Cells 0 and 1 form the top row. The low-pass selector's top row uses the larger fraction of
    // its height and the high-pass selector's top row the smaller one, so the rows swap heights
    // between the two.
    const float rowFraction = cell < 2 ? topRow : (type == 13 ? 0.4565f : 0.54338f);
    const float cellHeightPixels = e.bounds.h * rowFraction * PanelLayout::pixelsPerUnit;
    // This is the strip height over the cell's on-screen height. Drawing in screen-sized units and
    // scaling y by this factor fits the cell into the strip.
    const float squeeze = area.getHeight() / cellHeightPixels;

    static const char* const lowPass[] = { "20K", "15K", "10K", "5K" };
    static const char* const highPass[] = { "20", "40", "70", "90" };
    // cell must be 0 to 3 to index these tables.
    const juce::String legend = type == 13 ? lowPass[cell] : highPass[cell];

    juce::Graphics::ScopedSaveState state (g);
    // Moves the area's top to the origin, scales y, then moves it back, so the squeeze is anchored
    // at the area's top edge.
    g.addTransform (juce::AffineTransform::translation (0.0f, -area.getY())
                        .scaled (1.0f, squeeze)
                        .translated (0.0f, area.getY()));
    // Every cap has the same size on screen; the rows of a selector are
    // pulled together so that its four lamps read as one group.
    const auto screenCell = area.withHeight (cellHeightPixels);
    const auto capSize = Rectangle<float> (70.0f, 60.0f);
    const bool inTopRow = cell < 2;
    // Top-row caps sit 5 pixels above their cell's bottom and bottom-row caps 5 pixels below their
    // cell's top, pulling the rows together.
    const float capY = inTopRow ? screenCell.getBottom() - capSize.getHeight() - 5.0f : screenCell.getY() + 5.0f;
    const auto cap = capSize.withCentre ({ screenCell.getCentreX(), capY + capSize.getHeight() / 2 });
    illuminatedCap (g, cap, lit, amber);
    // The legend is dark brown on a lit lens and pale tan on an unlit one.
    draw.text (g, legend, cap, cap.getHeight() * 0.36f, lit ? Colour (0xff3a1d00) : Colour (0xffb08d62),
               juce::Justification::centred, 0.8f);
}

void ControlPainter::needle (juce::Graphics& g, bool isRed, int frame, Rectangle<float> area) const
{
    using namespace ArtworkGeometry;
    const juce::Point<float> pivot { area.getX() + float (needlePivotX), area.getY() + float (needlePivotY) };
    const double angle = needleFrameAngle (frame);
    // The needle starts 16 pixels out from the pivot. A 3.6-pixel dark line under the 2-pixel
    // coloured one acts as its outline and shadow.
    const auto from = Drawing::polar (pivot, 16.0f, angle);
    const auto to = Drawing::polar (pivot, float (needleLength), angle);
    const Colour colour = isRed ? Colour (0xffe3261c) : Colour (0xfff7f7f2);

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawLine (juce::Line<float> (from, to), 3.6f);
    g.setColour (colour);
    g.drawLine (juce::Line<float> (from, to.translated (0.0f, 0.0f)), 2.0f);
}

void ControlPainter::grLamp (juce::Graphics& g, bool lit, Rectangle<float> area) const
{
    const auto c = area.getCentre();
    // Built like the ratio lamp, with a red lens and a slightly larger bezel.
    const float r = area.getWidth() * 0.3f;
    juce::ColourGradient bezel (Colour (0xffdfe2e6), c.x, c.y - r * 1.4f, Colour (0xff464950), c.x, c.y + r * 1.4f, false);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (Rectangle<float> (2.8f * r, 2.8f * r).withCentre (c.translated (0.0f, 2.0f)));
    g.setGradientFill (bezel);
    g.fillEllipse (Rectangle<float> (2.7f * r, 2.7f * r).withCentre (c));
    if (lit)
    {
        Drawing::glow (g, c, r * 1.5f, red.withAlpha (0.8f));
        juce::ColourGradient lens (Colour (0xffffd0c0), c.x, c.y, red, c.x + r, c.y + r, true);
        g.setGradientFill (lens);
    }
    else
    {
        juce::ColourGradient lens (Colour (0xff5a1510), c.x, c.y - r, Colour (0xff250806), c.x, c.y + r, false);
        g.setGradientFill (lens);
    }
    g.fillEllipse (Rectangle<float> (2 * r, 2 * r).withCentre (c));
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.5f : 0.15f));
    g.fillEllipse (Rectangle<float> (r * 0.8f, r * 0.5f).withCentre (c.translated (-r * 0.3f, -r * 0.45f)));
}

void ControlPainter::grReadout (juce::Graphics& g, Rectangle<float> area) const
{
    auto frame = area.reduced (1.0f);
    juce::ColourGradient bezel (Colour (0xff5b5e64), 0.0f, frame.getY(), Colour (0xff202124), 0.0f, frame.getBottom(), false);
    g.setGradientFill (bezel);
    g.fillRoundedRectangle (frame, 5.0f);
    const auto window = frame.reduced (3.0f);
    g.setColour (Colour (0xff0b0605));
    g.fillRoundedRectangle (window, 3.0f);
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    // A faint reflection over the top 45 % of the glass.
    g.fillRect (window.withHeight (window.getHeight() * 0.45f).reduced (2.0f, 1.0f));
    // Legend in the window's left part; the readout itself sits from 27 % on.
    draw.text (g, "GR", window.withWidth (area.getWidth() * 0.24f), window.getHeight() * 0.5f, Colour (0xff9a5048),
               juce::Justification::centred, 0.6f);
    g.setColour (Colour (0xff2a1412));
    g.drawVerticalLine (int (area.getX() + area.getWidth() * 0.25f), window.getY() + 3.0f, window.getBottom() - 3.0f);
}

void ControlPainter::flash (juce::Graphics& g, int index, Rectangle<float> area) const
{
    // The printed legend of the flash's click zone, lit, at the same place
    // and size as on the panel.
    const auto& lit = PanelLegends::flashed[index];
    // The flash target is the design-unit rectangle this strip covers; the zone's offset from it
    // is scaled per axis into the strip. For example, a target 200 units wide on a 100-pixel strip
    // gives sx 0.5, so a zone 40 units in starts 20 pixels in.
    const auto target = PanelLayout::flashTarget (index);
    const float sx = area.getWidth() / target.w;
    const float sy = area.getHeight() / target.h;
    const auto& zone = PanelLayout::entry (lit.zone).bounds;
    const Rectangle<float> legendArea (area.getX() + (zone.x - target.x) * sx, area.getY() + (zone.y - target.y) * sy,
                                       zone.w * sx, zone.h * sy);
    const Colour core { 0xfffff6dc };
    const Colour halo { 0xffffb24a };
    // A non-negative emblem index draws that emblem instead of text.
    if (lit.emblem >= 0)
    {
        const float r = PanelLegends::emblemRadius * sx;
        Drawing::glow (g, legendArea.getCentre(), r * 1.6f, halo.withAlpha (0.75f));
        Drawing::emblem (g, lit.emblem, legendArea.getCentre(), r, core);
        return;
    }
    // The text height is scaled by the vertical factor, so legends keep their panel proportions.
    draw.glowingText (g, lit.text, legendArea, lit.height * sy, core, halo, PanelLegends::boldness);
}
