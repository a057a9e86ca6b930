/*
 * Paints the full-panel images. background draws the metal, plates, top bar, meter faces, scales
 * and legends for a theme. overlay draws only the meter glass and needle hubs onto an otherwise
 * transparent image, and logo draws a fixed square icon. Both panel images are drawn in design
 * units on a canvas scaled by pixelsPerUnit. Every scale is placed through ArtworkGeometry's angle
 * and position functions and the PanelLayout entries, so marks land where the control images and
 * click zones put them. The section painters share nothing but the Drawing reference and the theme
 * passed down, and background calls them in a fixed order, each painting over the last.
 */
#include "PanelPainter.h"

#include "PanelLegends.h"
#include "processor/Globals.h"
#include "resources/ArtworkCatalogue.h"

namespace
{
using juce::Colour;
using juce::Rectangle;
using PanelLayout::Control;
using PanelLayout::entry;

// Every painter below works in design units. background and overlay apply this scale once, so a
// design unit covers pixelsPerUnit pixels of the output.
constexpr float scaleFactor = PanelLayout::pixelsPerUnit;

// The fader cap's body is centred at this fraction of the cap image's width.
constexpr float faderCapBodyCentre = 0.58f;

// Returns a cleared ARGB software image the size of the design area in pixels. The int casts drop
// any fractional pixel size.
juce::Image canvas()
{
    return juce::Image (juce::Image::ARGB, int (PanelLayout::designWidth * scaleFactor),
                        int (PanelLayout::designHeight * scaleFactor), true, juce::SoftwareImageType());
}

// Gives the centre, in design units, of the frame image placed within the control's entry. The
// callers pass the frame sizes of the images they mark: 111 × 111 for the small knobs and 174 ×
// 164 for the compressor knobs.
juce::Point<float> imageCentreOf (Control control, int frameWidth, int frameHeight)
{
    const auto r = PanelLayout::sliderImageBounds (entry (control), frameWidth, frameHeight);
    return { r.centreX(), r.centreY() };
}

const ArtworkGeometry::Range& rangeOf (Control control)
{
    // The result of scaleRange is dereferenced directly, so only controls whose entry name has a
    // scale range may be passed.
    return *ArtworkGeometry::scaleRange (entry (control).name);
}

juce::String frequencyText (float hz)
{
    // Values of 1000 and up print in kilohertz: 1000 gives "1k", 12000 gives "12k" and 1500 gives
    // "1.5k". Smaller values are rounded to whole hertz, so 120.4 gives "120".
    if (hz >= 1000.0f)
    {
        const float k = hz / 1000.0f;
        return (juce::approximatelyEqual (k, std::round (k)) ? juce::String (int (std::round (k))) : juce::String (k, 1)) + "k";
    }
    return juce::String (int (std::round (hz)));
}
} // namespace

PanelPainter::PanelPainter (const Drawing& drawing) : draw (drawing)
{
}

void PanelPainter::legend (juce::Graphics& g, const Theme& theme, const juce::String& s, Rectangle<float> area,
                           float height, float boldness) const
{
    // Every legend is engraved in the theme's ink over its ink edge, centred in the area.
    draw.engraved (g, s, area, height, theme.ink, theme.inkEdge, juce::Justification::centred, boldness);
}

void PanelPainter::heading (juce::Graphics& g, const Theme& theme, const juce::String& s, Rectangle<float> area) const
{
    // Headings share one height (8.5), left alignment and weight, in the accent colour.
    draw.engraved (g, s, area, 8.5f, theme.accent, theme.inkEdge, juce::Justification::centredLeft, 1.2f);
}

void PanelPainter::screw (juce::Graphics& g, const Theme& theme, juce::Point<float> c) const
{
    const float r = 4.0f;
    // A dark ellipse one unit larger and nudged down and right is the screw's shadow. A diagonal
    // light-to-dark head and a slot at a fixed slant in the plate edge colour follow.
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillEllipse (Rectangle<float> (2 * r + 1.0f, 2 * r + 1.0f).withCentre (c.translated (0.3f, 0.6f)));
    juce::ColourGradient head (Colour (0xffe6e8ea), c.x - r, c.y - r, Colour (0xff5d6066), c.x + r, c.y + r, false);
    g.setGradientFill (head);
    g.fillEllipse (Rectangle<float> (2 * r, 2 * r).withCentre (c));
    g.setColour (theme.plateEdge.withAlpha (0.9f));
    g.drawLine (c.x - r * 0.7f, c.y - r * 0.35f, c.x + r * 0.7f, c.y + r * 0.35f, 1.0f);
}

void PanelPainter::knobScale (juce::Graphics& g, const Theme& theme, juce::Point<float> c, float radius,
                              const ArtworkGeometry::Range& range, std::initializer_list<double> ticks,
                              std::initializer_list<std::pair<double, const char*>> labels, float textHeight) const
{
    // Tick angles come from knobValueAngle with the control's own range, so each mark sits where
    // the knob pointer points at that value. Plain ticks are 2.5 units long. Labelled values get a
    // longer, heavier 3.5-unit tick and a label in a 30-unit box.
    g.setColour (theme.scale);
    for (const auto v : ticks)
    {
        const double a = ArtworkGeometry::knobValueAngle (range, v);
        g.drawLine (juce::Line<float> (Drawing::polar (c, radius, a), Drawing::polar (c, radius + 2.5f, a)), 0.7f);
    }
    for (const auto& [v, text] : labels)
    {
        const double a = ArtworkGeometry::knobValueAngle (range, v);
        g.setColour (theme.scale);
        g.drawLine (juce::Line<float> (Drawing::polar (c, radius, a), Drawing::polar (c, radius + 3.5f, a)), 1.1f);
        // The label centre lies beyond its tick by 0.95 of the text height. Radius 20 and text
        // height 7 put it 20 + 3.5 + 6.65 = 30.15 units from the knob centre.
        const auto at = Drawing::polar (c, radius + 3.5f + textHeight * 0.95f, a);
        draw.text (g, text, Rectangle<float> (30.0f, textHeight).withCentre (at), textHeight, theme.ink,
                   juce::Justification::centred, 0.4f);
    }
}

void PanelPainter::plates (juce::Graphics& g, const Theme& theme) const
{
    // The whole design area is filled first, so every later step paints over this gradient.
    const Rectangle<float> all (0.0f, 0.0f, PanelLayout::designWidth, PanelLayout::designHeight);
    juce::ColourGradient metal (theme.panelTop, 0.0f, 0.0f, theme.panelBottom, 0.0f, all.getHeight(), false);
    g.setGradientFill (metal);
    g.fillRect (all);

    const Rectangle<float> sections[] = {
        { 12.0f, 30.0f, 398.0f, 212.0f },  // meters
        { 416.0f, 30.0f, 158.0f, 216.0f }, // input stage
        { 580.0f, 30.0f, 216.0f, 160.0f }, // voicing
        { 12.0f, 246.0f, 562.0f, 212.0f }, // equaliser
        { 12.0f, 460.0f, 562.0f, 136.0f }, // compressor
        { 580.0f, 196.0f, 216.0f, 400.0f } // output
    };
    for (const auto& s : sections)
    {
        g.setColour (theme.plateHighlight);
        // Each section plate gets a highlight offset by (0.5, 0.6), drawn before its fill, so only
        // its lower and right rim shows past the plate.
        g.drawRoundedRectangle (s.translated (0.5f, 0.6f), 5.0f, 1.0f);
        juce::ColourGradient plate (theme.plateTop, 0.0f, s.getY(), theme.plateBottom, 0.0f, s.getBottom(), false);
        g.setGradientFill (plate);
        g.fillRoundedRectangle (s, 5.0f);
        g.setColour (theme.plateEdge);
        g.drawRoundedRectangle (s, 5.0f, 0.9f);
    }

    // Four screws sit at fixed design positions, drawn after the plates so they lie on top.
    for (const auto p : { juce::Point<float> (6.0f, 30.0f), juce::Point<float> (802.5f, 30.0f),
                          juce::Point<float> (6.0f, 597.0f), juce::Point<float> (576.8f, 597.0f) })
        screw (g, theme, p);
}

void PanelPainter::topBar (juce::Graphics& g, const Theme& theme) const
{
    // The bar is 24 units tall. A dark edge line at y 24 and a faint light line at y 25 below it
    // give it a lip.
    const Rectangle<float> bar (0.0f, 0.0f, PanelLayout::designWidth, 24.0f);
    juce::ColourGradient fill (theme.bar.brighter (0.15f), 0.0f, 0.0f, theme.bar, 0.0f, bar.getBottom(), false);
    g.setGradientFill (fill);
    g.fillRect (bar);
    g.setColour (theme.barEdge);
    g.drawHorizontalLine (24, 0.0f, bar.getWidth());
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.drawHorizontalLine (25, 0.0f, bar.getWidth());

    // Recessed plates behind the button groups and under the preset bar.
    const auto recess = [&g] (Rectangle<float> r)
    {
        // Each recess is a dark rounded fill with a faint light outline shifted half a unit down,
        // so it reads as sunk below the bar.
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillRoundedRectangle (r, 3.0f);
        g.setColour (juce::Colours::white.withAlpha (0.09f));
        g.drawRoundedRectangle (r.translated (0.0f, 0.5f), 3.0f, 0.6f);
    };
    recess ({ 1.0f, 1.5f, 191.0f, 21.0f });
    // The preset bar's recess is its bounds grown by one unit each side, which leaves a dark rim
    // round the plate drawn next.
    recess (toRect (PanelLayout::presetBarBounds).expanded (1.0f, 1.0f));
    recess ({ 538.5f, 1.5f, 134.0f, 21.0f });
    recess ({ 721.5f, 1.5f, 85.0f, 21.0f });

    // The preset bar's own plate, exactly under the bar (558, 5, 500 x 38 pixels).
    const auto plate = toRect (PanelLayout::presetBarBounds);
    // Drawn after all recesses, so the near-black plate covers the middle of its own recess.
    g.setColour (Colour (0xff0d0e10));
    g.fillRoundedRectangle (plate, 2.5f);
    g.setColour (Colour (0xff3a3c41));
    g.drawRoundedRectangle (plate.reduced (0.25f), 2.5f, 0.5f);
}

void PanelPainter::brand (juce::Graphics& g, const Theme& theme) const
{
    draw.engraved (g, "TAMSEL", { 22.0f, 38.0f, 200.0f, 22.0f }, 22.0f, theme.ink, theme.inkEdge,
                   juce::Justification::centredLeft, 1.6f);
    draw.engraved (g, "STEREO ANALOG CHANNEL STRIP", { 24.0f, 65.0f, 240.0f, 8.0f }, 7.6f, theme.accent,
                   theme.inkEdge, juce::Justification::centredLeft, 0.8f);
    // A 1.2-unit accent rule, 372 units long, runs under the name and subtitle.
    g.setColour (theme.accent);
    g.fillRect (Rectangle<float> (24.0f, 78.0f, 372.0f, 1.2f));

    for (const auto control : { Control::ioMeterLeft, Control::ioMeterRight })
    {
        const auto& r = entry (control).bounds;
        legend (g, theme, control == Control::ioMeterLeft ? "LEFT" : "RIGHT",
                { r.x, 84.0f, r.w, 10.0f }, 7.8f, 0.8f);
    }
}

void PanelPainter::meterFace (juce::Graphics& g, const Theme& theme, const Rect& meter) const
{
    using namespace ArtworkGeometry;
    const auto r = toRect (meter);
    // The needle frame spans the meter's width in 278 pixels, so pivot and length given in frame
    // pixels convert by this factor. A meter 139 units wide gives 0.5 units per pixel.
    const float unit = meter.w / 278.0f; // design units per needle-frame pixel

    // Bezel and face.
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // The drop shadow and bezel both extend 4 units round the face. The face gradient is radial
    // from its horizontal centre at 35% of its height.
    g.fillRoundedRectangle (r.expanded (4.0f).translated (0.0f, 1.0f), 7.0f);
    juce::ColourGradient bezel (theme.meterBezel.brighter (0.5f), 0.0f, r.getY() - 4.0f, theme.meterBezel, 0.0f,
                                r.getBottom() + 4.0f, false);
    g.setGradientFill (bezel);
    g.fillRoundedRectangle (r.expanded (4.0f), 7.0f);
    juce::ColourGradient face (theme.meterFaceTop, r.getCentreX(), r.getY() + r.getHeight() * 0.35f, theme.meterFaceBottom,
                               r.getX(), r.getBottom(), true);
    g.setGradientFill (face);
    g.fillRoundedRectangle (r, 4.0f);

    const juce::Point<float> pivot { r.getX() + float (needlePivotX) * unit, r.getY() + float (needlePivotY) * unit };
    const float arc = float (needleLength) * unit * 0.8f;

    // The red zone, then the arc.
    juce::Path redZone;
    // The red band spans the angles for -6 dB to 0 dB, 1.6 units outside the arc line. The printed
    // arc itself is 80% of the needle length from the pivot.
    redZone.addCentredArc (pivot.x, pivot.y, arc + 1.6f, arc + 1.6f, 0.0f, float (needleDbAngle (-6.0)),
                           float (needleDbAngle (0.0)), true);
    g.setColour (theme.meterRed);
    g.strokePath (redZone, juce::PathStrokeType (3.2f));
    juce::Path line;
    line.addCentredArc (pivot.x, pivot.y, arc, arc, 0.0f, float (needleDbAngle (-50.0)), float (needleDbAngle (0.0)), true);
    g.setColour (theme.meterInk);
    g.strokePath (line, juce::PathStrokeType (0.8f));

    // Ticks and numbers at the needle's own positions for those levels.
    for (const double dB : { -50.0, -30.0, -25.0, -20.0, -15.0, -12.0, -10.0, -8.0, -6.0, -5.0, -4.0, -3.0, -2.0, -1.0, 0.0 })
    {
        const double a = needleDbAngle (dB);
        // Levels above -6.5 dB are red, so -6 dB through 0 dB print in red and -8 dB and below
        // print in ink.
        g.setColour (dB > -6.5 ? theme.meterRed : theme.meterInk);
        g.drawLine (juce::Line<float> (Drawing::polar (pivot, arc, a), Drawing::polar (pivot, arc + 4.0f, a)), 0.9f);
    }
    for (const double dB : { -30.0, -20.0, -10.0, -6.0, -3.0, 0.0 })
    {
        const double a = needleDbAngle (dB);
        const auto at = Drawing::polar (pivot, arc + 10.5f, a);
        // Labels print the level without its sign, int(-dB), so -30 dB prints "30" and 0 dB prints
        // "0". They sit 10.5 units beyond the arc.
        draw.text (g, juce::String (int (-dB)), Rectangle<float> (16.0f, 7.5f).withCentre (at), 7.5f,
                   dB > -6.5 ? theme.meterRed : theme.meterInk, juce::Justification::centred, 0.5f);
    }
    // The VU label sits under the pivot's x, 62% of the way down the face.
    draw.text (g, "VU", Rectangle<float> (30.0f, 10.0f).withCentre ({ pivot.x, r.getY() + r.getHeight() * 0.62f }), 9.0f,
               theme.meterInk, juce::Justification::centred, 0.9f);
    // Dark windows under the two numeric readouts, which print white and red.
    for (const float fx : { 0.02f, 0.8f })
    {
        // The windows start 2% and 80% across the face and 79% down, and are 20% wide by 10% tall
        // with a 0.8-unit dark rim.
        const Rectangle<float> window (r.getX() + fx * r.getWidth(), r.getY() + 0.79f * r.getHeight(), 0.2f * r.getWidth(),
                                       0.1f * r.getHeight());
        g.setColour (Colour (0xff0a0a0b));
        g.fillRoundedRectangle (window.expanded (0.8f), 1.5f);
        g.setColour (theme.meterInk.withAlpha (0.35f));
        g.drawRoundedRectangle (window.expanded (0.8f), 1.5f, 0.5f);
    }
}

void PanelPainter::inputSection (juce::Graphics& g, const Theme& theme) const
{
    heading (g, theme, "INPUT STAGE", { 424.0f, 34.0f, 140.0f, 9.0f });

    const auto& in = entry (Control::inButton).bounds;
    legend (g, theme, "IN", { in.x, in.y + in.h * 0.82f, in.w, 8.0f }, 7.6f);

    // Both input knobs use 111 × 111 frames and a scale radius of 20 units. Their legends sit 31
    // units below the frame centre, 6 units wider than the control on each side.
    const auto input = imageCentreOf (Control::inputSlider, 111, 111);
    knobScale (g, theme, input, 20.0f, rangeOf (Control::inputSlider), { -12, -9, -6, -3, 0, 3, 6, 9, 12 },
               { { -12, "-12" }, { -6, "-6" }, { 0, "0" }, { 6, "+6" }, { 12, "+12" } }, 7.0f);
    const auto& inputBounds = entry (Control::inputSlider).bounds;
    legend (g, theme, "INPUT", { inputBounds.x - 6.0f, input.y + 31.0f, inputBounds.w + 12.0f, 8.0f }, 7.8f);

    const auto bias = imageCentreOf (Control::biasSlider, 111, 111);
    knobScale (g, theme, bias, 20.0f, rangeOf (Control::biasSlider), { -36, -27, -18, -9, 0, 9, 18, 27, 36 },
               { { -36, "-36" }, { -18, "-18" }, { 0, "0" }, { 18, "+18" }, { 36, "+36" } }, 7.0f);
    const auto& biasBounds = entry (Control::biasSlider).bounds;
    legend (g, theme, "BIAS", { biasBounds.x - 6.0f, bias.y + 31.0f, biasBounds.w + 12.0f, 8.0f }, 7.8f);

    const auto& sum = entry (Control::x2x8Slider).bounds;
    g.setColour (theme.plateEdge);
    // A 20-unit disc in the plate edge colour is drawn at the x2x8 control, centred at 45% of its
    // height.
    g.fillEllipse (Rectangle<float> (20.0f, 20.0f).withCentre ({ sum.centreX(), sum.y + sum.h * 0.45f }));
}

void PanelPainter::voicingSection (juce::Graphics& g, const Theme& theme) const
{
    heading (g, theme, "VOICING", { 588.0f, 34.0f, 120.0f, 9.0f });

    const auto socket = [&] (const Rect& b)
    {
        g.setColour (theme.plateEdge.withAlpha (0.8f));
        g.fillEllipse (Rectangle<float> (40.0f, 40.0f).withCentre ({ b.centreX(), b.centreY() }));
        g.setColour (theme.plateHighlight);
        g.drawEllipse (Rectangle<float> (40.0f, 40.0f).withCentre ({ b.centreX(), b.centreY() + 0.6f }), 0.7f);
    };

    // The legends that the flash images light up.
    for (const auto& lit : PanelLegends::flashed)
    {
        const auto& zone = entry (lit.zone).bounds;
        // A non-negative emblem is drawn at the zone's centre. -1 draws the text instead, at the
        // table's height and the shared boldness, in the zone rectangle.
        if (lit.emblem >= 0)
            Drawing::emblem (g, lit.emblem, { zone.centreX(), zone.centreY() }, PanelLegends::emblemRadius,
                             theme.ink.withAlpha (0.85f));
        else
            legend (g, theme, lit.text, toRect (zone), lit.height, PanelLegends::boldness);
    }

    const auto& analog = entry (Control::ombraCreskSlider).bounds;
    socket (analog);
    // OMBRA and CRESK go 3 units under their click zones, widened 6 units each side.
    for (int i = 0; i < 2; ++i)
    {
        const auto& zone = entry (i == 0 ? Control::ombraZone : Control::creskZone).bounds;
        legend (g, theme, i == 0 ? "OMBRA" : "CRESK", { zone.x - 6.0f, zone.bottom() + 3.0f, zone.w + 12.0f, 7.0f }, 7.2f);
    }
    // The group names sit 86% of the way down their controls.
    legend (g, theme, "ANALOG", { analog.x, analog.y + analog.h * 0.86f, analog.w, 9.0f }, 8.4f, 0.9f);

    const auto& lineAmp = entry (Control::lineAmpSlider).bounds;
    socket (lineAmp);
    legend (g, theme, "LINE AMP", { lineAmp.x, lineAmp.y + lineAmp.h * 0.86f, lineAmp.w, 9.0f }, 8.4f, 0.9f);
}

void PanelPainter::equaliser (juce::Graphics& g, const Theme& theme) const
{
    heading (g, theme, "EQUALISER", { 22.0f, 250.0f, 150.0f, 9.0f });

    const auto& eqIn = entry (Control::eqInButton).bounds;
    legend (g, theme, "EQ IN", { eqIn.x - 4.0f, eqIn.y + eqIn.h * 0.8f, eqIn.w + 8.0f, 8.0f }, 7.4f);

    const Control freqKnobs[] = { Control::lowFreqSlider, Control::lowMidFreqSlider, Control::midHighFreqSlider,
                                  Control::highFreqSlider };
    const Control gainKnobs[] = { Control::lowGainSlider, Control::lowMidGainSlider, Control::midHighGainSlider,
                                  Control::highGainSlider };
    const juce::Array<float>* tables[] = { &LBandFreqPointsArray, &LMBandFreqPointsArray, &MHBandFreqPointsArray,
                                           &HBandFreqPointsArray };
    const char* const bands[] = { "LOW", "LOW MID", "HIGH MID", "HIGH" };
    const char* const gainTexts[] = { "-12", "-9", "-6", "-4", "-2", "0", "+2", "+4", "+6", "+9", "+12" };

    // Each band keeps only the click points of its own frequency or gain knob and skips the rest.
    const auto points = PanelLayout::clickPoints();
    for (int band = 0; band < 4; ++band)
    {
        const auto fc = imageCentreOf (freqKnobs[band], 111, 111);
        const auto gc = imageCentreOf (gainKnobs[band], 111, 111);
        for (const auto& p : points)
        {
            const bool isFreq = p.knob == freqKnobs[band];
            if (! isFreq && p.knob != gainKnobs[band])
                continue;
            // Frequency dots sit at radius 18 and gain dots at 20.5, at the angle ArtworkGeometry
            // gives for that step. Each label fills its click point's own bounds.
            const auto centre = isFreq ? fc : gc;
            const double a = isFreq ? ArtworkGeometry::eqFrequencyAngle (p.index) : ArtworkGeometry::eqGainAngle (p.index);
            const float inner = isFreq ? 18.0f : 20.5f;
            g.setColour (theme.scale);
            g.fillEllipse (Rectangle<float> (2.2f, 2.2f).withCentre (Drawing::polar (centre, inner, a)));
            const auto box = Rectangle<float> (p.bounds.x, p.bounds.y, p.bounds.w, p.bounds.h);
            // p.index picks the frequency from the band's table or one of the 11 gain texts, so a
            // gain point's index must be below 11.
            const juce::String text = isFreq ? frequencyText ((*tables[band])[p.index]) : juce::String (gainTexts[p.index]);
            const Colour ink = (! isFreq && p.index < 5) ? theme.ink.interpolatedWith (theme.accent, 0.0f) : theme.ink;
            draw.text (g, text, box, 7.4f, ink, juce::Justification::centred, 0.45f);
        }
        const auto& fb = entry (freqKnobs[band]).bounds;
        // Band names go 1.5 units under the frequency knob, widened 10 units each side.
        legend (g, theme, bands[band], { fb.x - 10.0f, fb.bottom() + 1.5f, fb.w + 20.0f, 8.0f }, 7.4f, 0.9f);
    }

    // Band shape switches: bell above, shelf below.
    const auto icon = [&] (Rectangle<float> r, bool bell, bool lowShelf)
    {
        juce::Path p;
        // The icon fills the zone less 12% at the sides and 22% at top and bottom. A bell is two
        // cubic halves rising to a peak at the centre. A shelf runs flat for 30%, curves across
        // the middle and runs flat again, high on the left for a low shelf and high on the right
        // otherwise.
        const auto b = r.reduced (r.getWidth() * 0.12f, r.getHeight() * 0.22f);
        if (bell)
        {
            p.startNewSubPath (b.getX(), b.getBottom());
            p.cubicTo (b.getCentreX() - b.getWidth() * 0.2f, b.getBottom(), b.getCentreX() - b.getWidth() * 0.12f, b.getY(),
                       b.getCentreX(), b.getY());
            p.cubicTo (b.getCentreX() + b.getWidth() * 0.12f, b.getY(), b.getCentreX() + b.getWidth() * 0.2f, b.getBottom(),
                       b.getRight(), b.getBottom());
        }
        else
        {
            const float hi = b.getY(), lo = b.getBottom();
            p.startNewSubPath (b.getX(), lowShelf ? hi : lo);
            p.lineTo (b.getX() + b.getWidth() * 0.3f, lowShelf ? hi : lo);
            p.cubicTo (b.getCentreX(), lowShelf ? hi : lo, b.getCentreX(), lowShelf ? lo : hi, b.getRight() - b.getWidth() * 0.3f,
                       lowShelf ? lo : hi);
            p.lineTo (b.getRight(), lowShelf ? lo : hi);
        }
        g.setColour (theme.ink);
        g.strokePath (p, juce::PathStrokeType (1.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    // lowShelf only matters for shelf icons, though the bell calls pass it too.
    icon (toRect (entry (Control::lowPeakZone).bounds), true, true);
    icon (toRect (entry (Control::lowShelfZone).bounds), false, true);
    icon (toRect (entry (Control::highPeakZone).bounds), true, false);
    icon (toRect (entry (Control::highShelfZone).bounds), false, false);

    // Gain range selector: its three multipliers at its click zones.
    legend (g, theme, juce::CharPointer_UTF8 ("\xc3\x97" "1"), toRect (entry (Control::gainX2Zone).bounds).translated (6.0f, 0.0f), 7.6f);
    legend (g, theme, juce::CharPointer_UTF8 ("\xc3\x97\xc2\xbd"), toRect (entry (Control::gainX1Zone).bounds).translated (-6.0f, 0.0f), 7.6f);
    legend (g, theme, juce::CharPointer_UTF8 ("\xc3\x97\xc2\xbc"), toRect (entry (Control::gainX0Zone).bounds).translated (7.0f, 0.0f), 7.6f);
    const auto& gx = entry (Control::eqGainXSlider).bounds;
    // RANGE fills the left 60% of the selector, ending at its bottom edge.
    legend (g, theme, "RANGE", { gx.x, gx.bottom() - 9.0f, gx.w * 0.6f, 7.0f }, 7.0f);

    // Trim slot with its scale.
    const auto& trim = entry (Control::eqOutGainSlider);
    // The trim image is 90 × 34 frame pixels, px converts one of them to design units, and the
    // slot runs from 12 pixels in at each end. Each tick sits at the value's proportion of the
    // trim range along the slot, so a proportion of 0.5 lands midway between x0 and x1. The 0 tick
    // is drawn heavier.
    const auto image = PanelLayout::sliderImageBounds (trim, 90, 34);
    const float px = image.w / 90.0f;
    const float x0 = image.x + 12.0f * px;
    const float x1 = image.x + image.w - 12.0f * px;
    g.setColour (theme.slot);
    g.fillRoundedRectangle (Rectangle<float> (x0 - 2.0f, image.centreY() - 1.5f, x1 - x0 + 4.0f, 3.0f), 1.5f);
    for (const double v : { -12.0, -6.0, 0.0, 6.0, 12.0 })
    {
        const float x = x0 + (x1 - x0) * float (ArtworkGeometry::proportionOf (rangeOf (Control::eqOutGainSlider), v));
        g.setColour (theme.scale);
        g.drawLine (x, image.bottom() - 1.0f, x, image.bottom() + 1.5f, v == 0.0 ? 1.1f : 0.7f);
    }
    // The minus and plus sit just outside the slot's two ends.
    draw.text (g, "-", { x0 - 9.0f, image.centreY() - 3.0f, 5.0f, 6.0f }, 7.0f, theme.ink);
    draw.text (g, "+", { x1 + 4.0f, image.centreY() - 3.0f, 5.0f, 6.0f }, 7.0f, theme.ink);
    legend (g, theme, "TRIM", { trim.bounds.x, image.bottom() + 2.5f, trim.bounds.w, 7.0f }, 7.4f);

    // Filters: a frame round each group of four lamps (the caps of a group
    // are pulled towards its middle).
    const auto& lpf = entry (Control::lpfSlider).bounds;
    const auto& hpf = entry (Control::hpfSlider).bounds;
    // The low-pass frame starts 12 units below its control's top and the high-pass one 3 units
    // below, both 78 tall. The group names go above the low-pass frame and below the high-pass
    // one.
    const Rectangle<float> lpfGroup (lpf.x + 1.0f, lpf.y + 12.0f, lpf.w - 2.0f, 78.0f);
    const Rectangle<float> hpfGroup (hpf.x + 1.0f, hpf.y + 3.0f, hpf.w - 2.0f, 78.0f);
    for (const auto& group : { lpfGroup, hpfGroup })
    {
        g.setColour (theme.plateHighlight);
        g.drawRoundedRectangle (group.translated (0.0f, 0.6f), 4.0f, 0.8f);
        g.setColour (theme.plateEdge);
        g.drawRoundedRectangle (group, 4.0f, 0.8f);
    }
    legend (g, theme, "LOW PASS", { lpf.x, lpfGroup.getY() - 9.5f, lpf.w, 8.0f }, 7.4f, 0.8f);
    legend (g, theme, "HIGH PASS", { hpf.x, hpfGroup.getBottom() + 2.0f, hpf.w, 8.0f }, 7.4f, 0.8f);
}

void PanelPainter::compressor (juce::Graphics& g, const Theme& theme) const
{
    heading (g, theme, "COMPRESSOR", { 22.0f, 464.0f, 150.0f, 9.0f });

    struct Knob
    {
        Control control;
        const char* name;
        ArtworkGeometry::Range range;
        std::initializer_list<double> ticks;
        std::initializer_list<std::pair<double, const char*>> labels;
    };
    const Knob knobs[] = {
        { Control::thresholdSlider, "THRESHOLD", rangeOf (Control::thresholdSlider), { -50, -45, -40, -35, -30, -25, -20, -15, -10, -5, 0 },
          { { -50, "-50" }, { -40, "-40" }, { -30, "-30" }, { -20, "-20" }, { -10, "-10" }, { 0, "0" } } },
        { Control::attackSlider, "ATTACK", rangeOf (Control::attackSlider), { -10, -8, -6, -4, -2, 0, 2, 4, 6, 8, 10 },
          { { -10, "-10" }, { -5, "-5" }, { 0, "0" }, { 5, "+5" }, { 10, "+10" } } },
        { Control::releaseSlider, "RELEASE", rangeOf (Control::releaseSlider), { -10, -8, -6, -4, -2, 0, 2, 4, 6, 8, 10 },
          { { -10, "-10" }, { -5, "-5" }, { 0, "0" }, { 5, "+5" }, { 10, "+10" } } },
        { Control::compOutSlider, "OUTPUT", rangeOf (Control::compOutSlider), { -12, -9, -6, -3, 0, 3, 6, 9, 12 },
          { { -12, "-12" }, { -6, "-6" }, { 0, "0" }, { 6, "+6" }, { 12, "+12" } } },
    };
    for (const auto& k : knobs)
    {
        // The compressor knobs use 174 × 164 frames and a larger 31-unit scale radius, and each
        // table entry carries its own ticks and labels.
        const auto c = imageCentreOf (k.control, 174, 164);
        knobScale (g, theme, c, 31.0f, k.range, k.ticks, k.labels, 7.4f);
        const auto& b = entry (k.control).bounds;
        legend (g, theme, k.name, { b.x, b.y + b.h * 0.86f, b.w, 8.0f }, 8.4f, 0.9f);
    }

    const auto& ratio = entry (Control::ratioSlider).bounds;
    legend (g, theme, "RATIO", { ratio.x - 6.0f, ratio.y - 9.5f, ratio.w + 12.0f, 8.0f }, 7.4f, 0.8f);
    // A and B sit 36% of the way into the top and bottom halves of the ratio control.
    legend (g, theme, "A", { ratio.x, ratio.y + ratio.h * 0.5f * 0.72f, ratio.w, 8.0f }, 7.8f, 0.9f);
    legend (g, theme, "B", { ratio.x, ratio.y + ratio.h * 0.5f + ratio.h * 0.5f * 0.72f, ratio.w, 8.0f }, 7.8f, 0.9f);

    const auto& compIn = entry (Control::compInButton).bounds;
    legend (g, theme, "COMP IN", { compIn.x - 6.0f, compIn.y + compIn.h * 0.8f, compIn.w + 12.0f, 8.0f }, 7.4f);
    const auto& scHp = entry (Control::scHpButton).bounds;
    legend (g, theme, "S/C HP", { scHp.x - 6.0f, scHp.y + scHp.h * 0.8f, scHp.w + 12.0f, 8.0f }, 7.4f);

    const auto& gr = entry (Control::grLed).bounds;
    // GR starts 2 units inside the LED's right edge and is centred on it vertically.
    legend (g, theme, "GR", { gr.right() - 2.0f, gr.centreY() - 4.0f, 14.0f, 8.0f }, 7.4f, 0.9f);
}

void PanelPainter::output (juce::Graphics& g, const Theme& theme) const
{
    heading (g, theme, "OUTPUT", { 588.0f, 200.0f, 120.0f, 9.0f });

    // Catalogue slider entry 12 is dereferenced without a check, and only its width and height are
    // used. They give the cap's drawn height when scaled to the fader width: a 100 × 60 cap on a
    // 40-unit fader gives capHeight 24, and a 240-unit fader then gives capFraction 0.1.
    const auto& cap = *ArtworkCatalogue::find (ArtworkCatalogue::Group::slider, 12);
    for (const auto control : { Control::mainOutLSlider, Control::mainOutRSlider })
    {
        const auto& b = entry (control).bounds;
        const float capHeight = b.w * float (cap.height) / float (cap.width);
        const float capFraction = capHeight / b.h;
        // slotX lies 58% of the fader width to the right of the cap's left edge. top and bottom
        // are the heights faderReferenceY gives for proportions 1 and 0.
        const float capLeft = b.x + (PanelLayout::faderCapCentreX * 0.5f - 0.5f) * b.w;
        const float slotX = capLeft + faderCapBodyCentre * b.w;
        const float top = b.y + float (ArtworkGeometry::faderReferenceY (1.0, capFraction)) * b.h;
        const float bottom = b.y + float (ArtworkGeometry::faderReferenceY (0.0, capFraction)) * b.h;

        g.setColour (theme.slot);
        // The slot extends 6 units past both ends, with a thin highlight along its right side.
        g.fillRoundedRectangle (Rectangle<float> (slotX - 2.0f, top - 6.0f, 4.0f, bottom - top + 12.0f), 2.0f);
        g.setColour (theme.plateHighlight);
        g.drawLine (slotX + 2.5f, top - 5.0f, slotX + 2.5f, bottom + 5.0f, 0.5f);

        for (const double v : { 12.0, 9.0, 6.0, 3.0, 0.0, -3.0, -6.0, -9.0, -12.0, 10.0, 8.0, 4.0, 2.0, -2.0, -4.0, -8.0, -10.0 })
        {
            // Each value becomes a proportion of the fader range and then a height, the same way
            // as the slot's ends, so each mark lines up with the cap at that value.
            const float y = b.y + float (ArtworkGeometry::faderReferenceY (ArtworkGeometry::proportionOf (rangeOf (control), v), capFraction)) * b.h;
            // Values whose magnitude is a multiple of 3 are major: 12, 9, 6, 3, 0 and their
            // negatives get longer, heavier ticks on both sides of the slot. 10, 8, 4 and 2 get
            // short ticks only.
            const bool major = std::fmod (std::abs (v), 3.0) == 0.0;
            g.setColour (theme.scale);
            g.drawLine (slotX - 23.0f, y, slotX - (major ? 16.0f : 18.5f), y, major ? 0.9f : 0.6f);
            g.drawLine (slotX + (major ? 16.0f : 18.5f), y, slotX + 23.0f, y, major ? 0.9f : 0.6f);
            // Only major marks get a label, right-aligned left of the slot. Positive values get a
            // plus sign and 0 is printed in the accent colour.
            if (major)
                draw.text (g, v > 0 ? "+" + juce::String (int (v)) : juce::String (int (v)),
                           { slotX - 37.0f, y - 3.5f, 13.0f, 7.0f }, 7.0f, v == 0.0 ? theme.accent : theme.ink,
                           juce::Justification::centredRight, 0.5f);
        }
        // L or R sits under the slot at 90.5% of the fader's height.
        legend (g, theme, control == Control::mainOutLSlider ? "L" : "R", { slotX - 8.0f, b.y + b.h * 0.905f, 16.0f, 9.0f }, 8.0f,
                1.0f);

        // Wells behind the LED ladder.
        const float ledWidth = b.w * PanelLayout::faderLedWidth;
        // The LED well spans from the first to the last faderLedLevels height, 8 units beyond
        // each, over the middle 60% of the LED column width.
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillRoundedRectangle ({ b.x + ledWidth * 0.2f, b.y + float (PanelLayout::faderLedLevels.front()) * b.h - 8.0f,
                                  ledWidth * 0.6f, float (PanelLayout::faderLedLevels.back() - PanelLayout::faderLedLevels.front()) * b.h + 16.0f },
                                4.0f);
    }
}

juce::Image PanelPainter::background (int themeIndex) const
{
    // Order matters: plates fills the whole canvas first and each later section paints over what
    // came before.
    const auto theme = Theme::forIndex (themeIndex);
    auto image = canvas();
    juce::Graphics g (image);
    // After this scale, all coordinates passed to the section painters are design units.
    g.addTransform (juce::AffineTransform::scale (scaleFactor));

    plates (g, theme);
    topBar (g, theme);
    brand (g, theme);
    meterFace (g, theme, entry (Control::ioMeterLeft).bounds);
    meterFace (g, theme, entry (Control::ioMeterRight).bounds);
    inputSection (g, theme);
    voicingSection (g, theme);
    equaliser (g, theme);
    compressor (g, theme);
    output (g, theme);
    return image;
}

juce::Image PanelPainter::overlay (int themeIndex) const
{
    using namespace ArtworkGeometry;
    // Holds only the meter glass and the hubs over the needles' roots. Everything else stays
    // transparent, so the layers beneath show through.
    const auto theme = Theme::forIndex (themeIndex);
    auto image = canvas();
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scaleFactor));

    for (const auto control : { Control::ioMeterLeft, Control::ioMeterRight })
    {
        const auto r = toRect (entry (control).bounds);
        // Uses the same conversion as meterFace, so the hub lands on the pivot the scale was drawn
        // round.
        const float unit = r.getWidth() / 278.0f;

        // Glass: a soft sheen over the upper face and a bright edge.
        juce::Path sheen;
        sheen.startNewSubPath (r.getX(), r.getY());
        sheen.lineTo (r.getRight(), r.getY());
        sheen.lineTo (r.getRight(), r.getY() + r.getHeight() * 0.18f);
        sheen.quadraticTo (r.getCentreX(), r.getY() + r.getHeight() * 0.52f, r.getX(), r.getY() + r.getHeight() * 0.38f);
        sheen.closeSubPath();
        juce::ColourGradient glass (juce::Colours::white.withAlpha (0.16f), 0.0f, r.getY(), juce::Colours::white.withAlpha (0.02f),
                                    0.0f, r.getY() + r.getHeight() * 0.5f, false);
        g.setGradientFill (glass);
        g.fillPath (sheen);
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.drawRoundedRectangle (r.reduced (0.5f), 4.0f, 0.8f);

        // Needle hub over the needles' roots.
        const juce::Point<float> pivot { r.getX() + float (needlePivotX) * unit, r.getY() + float (needlePivotY) * unit };
        // Draws a shadow one unit down and two units wider, then a ring gradient in the theme's
        // hub colour, then a dark cap 70% of the hub's size.
        const float hub = 8.5f;
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillEllipse (Rectangle<float> (2 * hub + 2.0f, 2 * hub + 2.0f).withCentre (pivot.translated (0.0f, 1.0f)));
        juce::ColourGradient ring (theme.hubRing.brighter (0.5f), pivot.x, pivot.y - hub, theme.hubRing.darker (0.8f), pivot.x,
                                   pivot.y + hub, false);
        g.setGradientFill (ring);
        g.fillEllipse (Rectangle<float> (2 * hub, 2 * hub).withCentre (pivot));
        juce::ColourGradient cap (Colour (0xff3a3b3f), pivot.x, pivot.y - hub * 0.7f, Colour (0xff0b0b0c), pivot.x, pivot.y + hub * 0.7f, false);
        g.setGradientFill (cap);
        g.fillEllipse (Rectangle<float> (hub * 1.4f, hub * 1.4f).withCentre (pivot));
    }
    return image;
}

juce::Image PanelPainter::logo() const
{
    // A fixed 512-pixel square, not scaled by pixelsPerUnit and not themed.
    juce::Image image (juce::Image::ARGB, 512, 512, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    const Rectangle<float> tile (16.0f, 16.0f, 480.0f, 480.0f);
    juce::ColourGradient body (Colour (0xff3a3d43), 0.0f, tile.getY(), Colour (0xff141517), 0.0f, tile.getBottom(), false);
    g.setGradientFill (body);
    g.fillRoundedRectangle (tile, 72.0f);
    g.setColour (Colour (0xfff0a23a));
    g.drawRoundedRectangle (tile.reduced (10.0f), 64.0f, 6.0f);

    // A VU arc with its needle over a knob.
    const juce::Point<float> pivot { 256.0f, 330.0f };
    juce::Path arc;
    // The arcs use the same clockwise-from-up angles as polar. The scale spans -0.9 to 0.9 radians
    // at radius 170 and the red part 0.45 to 0.9, while the needle at 0.35 runs out to 190, past
    // the arc.
    arc.addCentredArc (pivot.x, pivot.y, 170.0f, 170.0f, 0.0f, -0.9f, 0.9f, true);
    g.setColour (Colour (0xffe8e6df));
    g.strokePath (arc, juce::PathStrokeType (10.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    juce::Path hot;
    hot.addCentredArc (pivot.x, pivot.y, 170.0f, 170.0f, 0.0f, 0.45f, 0.9f, true);
    g.setColour (Colour (0xffff5a47));
    g.strokePath (hot, juce::PathStrokeType (10.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (Colour (0xfff0a23a));
    g.drawLine (juce::Line<float> (pivot, Drawing::polar (pivot, 190.0f, 0.35)), 9.0f);

    Drawing::KnobStyle style;
    style.body = Colour (0xff3a3b3f);
    style.bodyDark = Colour (0xff111214);
    style.cap = Colour (0xffd9dce0);
    style.capDark = Colour (0xff6f737a);
    style.pointer = Colour (0xfff2f2ee);
    style.skirt = Colour (0xff2a2b2e);
    style.skirtDark = Colour (0xff0d0d0f);
    style.skirted = true;
    // The knob at the needle's pivot is drawn after the needle, covering its root, and its pointer
    // turns to the same 0.35 radians.
    Drawing::knob (g, pivot, 70.0f, 0.35, style);

    // The name is set at height 62 in a box 56 tall, centred across the tile.
    draw.text (g, "TAMSEL", { 60.0f, 412.0f, 392.0f, 56.0f }, 62.0f, Colour (0xffe8e6df), juce::Justification::centred, 1.6f);
    return image;
}
