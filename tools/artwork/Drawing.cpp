/*
 * Implements the shared drawing helpers. All text goes through textPath, which turns a string into
 * a glyph outline in the stored typeface and moves it into the target area. text fills that
 * outline and may stroke it for weight, and engraved draws it twice with a small downward offset.
 * glowingText renders a bolder copy into an offscreen layer, blurs it through blurInto, then draws
 * the crisp text on top. The static helpers need no typeface: they build radial or vertical
 * gradients, and polar turns an angle measured clockwise from straight up into a point, which knob
 * uses for every radial mark.
 */
#include "Drawing.h"

Drawing::Drawing (juce::Typeface::Ptr face) : typeface (std::move (face))
{
}

juce::Font Drawing::font (float height) const
{
    // A fresh Font is built from the stored typeface on each call, with only the height varying.
    return juce::Font (typeface).withHeight (height);
}

juce::Path Drawing::textPath (const juce::String& s, juce::Rectangle<float> area, float height,
                              juce::Justification justification) const
{
    juce::GlyphArrangement glyphs;
    // Laid out at the origin, so the path's baseline is y = 0 until the translation below moves
    // it.
    glyphs.addLineOfText (font (height), s, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);

    // Place by the glyphs' advance box, not their ink, so digits line up.
    const auto box = glyphs.getBoundingBox (0, -1, false);
    // Cap height is taken as 72% of the ascent rather than measured. The box being justified is
    // therefore the advance width by roughly the height of a capital.
    const float ascent = font (height).getAscent();
    const float capHeight = ascent * 0.72f;
    auto placed = justification.appliedToRectangle (juce::Rectangle<float> (box.getWidth(), capHeight), area);
    // The translation puts the baseline (y = 0) on the placed box's bottom edge. For a 40-wide box
    // centred in a 100-wide area at x 0, placed.getX() is 30, so the glyphs' left edge lands at 30
    // whatever box.getX() was.
    path.applyTransform (juce::AffineTransform::translation (placed.getX() - box.getX(), placed.getBottom()));
    return path;
}

void Drawing::text (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> area, float height,
                    juce::Colour colour, juce::Justification justification, float boldness) const
{
    const auto path = textPath (s, area, height, justification);
    g.setColour (colour);
    g.fillPath (path);
    // The stroke adds weight on top of the fill, with width boldness × height × 0.06. Boldness 0.9
    // at height 9 gives a 0.486-unit stroke, half of it outside the outline.
    if (boldness > 0.0f)
        g.strokePath (path, juce::PathStrokeType (boldness * height * 0.06f, juce::PathStrokeType::curved));
}

void Drawing::engraved (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> area, float height,
                        juce::Colour ink, juce::Colour edge, juce::Justification justification, float boldness) const
{
    // The edge copy is drawn first, shifted down by at least 0.8 units: height 7.6 gives 0.456, so
    // 0.8 is used, while height 22 gives 1.32. The ink copy drawn over it leaves only the edge's
    // lower rim visible.
    const float offset = juce::jmax (0.8f, height * 0.06f);
    text (g, s, area.translated (0.0f, offset), height, edge, justification, boldness);
    text (g, s, area, height, ink, justification, boldness);
}

void Drawing::blurInto (juce::Graphics& g, const juce::Image& source, float radius, juce::Point<int> at)
{
    // The kernel size must be odd, hence the | 1, and is kept within 3 to 41. Radius 2.52 gives 5,
    // radius 1 gives 3, and radius 30 would give 61, which is cut to 41.
    const int size = juce::jlimit (3, 41, int (radius * 2.0f) | 1);
    juce::ImageConvolutionKernel kernel (size);
    kernel.createGaussianBlur (radius);
    // The result image starts cleared to transparent and matches the source's size, so it is drawn
    // with its top-left at the given point.
    juce::Image blurred (juce::Image::ARGB, source.getWidth(), source.getHeight(), true);
    kernel.applyToImage (blurred, source, source.getBounds());
    g.drawImageAt (blurred, at.x, at.y);
}

void Drawing::glowingText (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> area, float height,
                           juce::Colour core, juce::Colour halo, float boldness) const
{
    // The margin leaves room round the text for the halo's blur to spread. Height 9 gives int(5.4)
    // + 4 = 9 units on each side.
    const int margin = int (height * 0.6f) + 4;
    const auto bounds = area.getSmallestIntegerContainer().expanded (margin);
    // The layer is sized in g's own coordinates, so when g carries a scale transform the layer is
    // drawn stretched by that scale.
    juce::Image layer (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
    {
        juce::Graphics lg (layer);
        // The area is shifted into the layer's coordinates. The halo is drawn 2 points bolder and
        // always centred, as is the core below, so glowingText takes no justification.
        text (lg, s, area.translated (float (-bounds.getX()), float (-bounds.getY())), height, halo,
              juce::Justification::centred, boldness + 2.0f);
    }
    // The blur radius is 28% of the text height.
    blurInto (g, layer, height * 0.28f, bounds.getPosition());
    text (g, s, area, height, core, juce::Justification::centred, boldness);
}

void Drawing::softShadow (juce::Graphics& g, juce::Point<float> centre, float radius, float strength)
{
    // A radial gradient runs from the centre to the rim at radius. The stop at 0.6 keeps 60% of
    // the strength out to 60% of the radius before it fades to clear.
    juce::ColourGradient shade (juce::Colours::black.withAlpha (strength), centre.x, centre.y,
                                juce::Colours::transparentBlack, centre.x + radius, centre.y, true);
    shade.addColour (0.6, juce::Colours::black.withAlpha (strength * 0.6f));
    g.setGradientFill (shade);
    g.fillEllipse (juce::Rectangle<float> (radius * 2, radius * 2).withCentre (centre));
}

void Drawing::glow (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour)
{
    // Same shape as softShadow but in the given colour: 55% of its alpha at 35% of the radius,
    // fading to transparent at the rim.
    juce::ColourGradient halo (colour, centre.x, centre.y, colour.withAlpha (0.0f), centre.x + radius, centre.y, true);
    halo.addColour (0.35, colour.withMultipliedAlpha (0.55f));
    g.setGradientFill (halo);
    g.fillEllipse (juce::Rectangle<float> (radius * 2, radius * 2).withCentre (centre));
}

juce::Point<float> Drawing::polar (juce::Point<float> centre, float radius, double angle)
{
    // Angle 0 points straight up and positive angles turn clockwise on screen, because y grows
    // downward. Angle π/2 with radius r gives (centre.x + r, centre.y).
    return { centre.x + radius * float (std::sin (angle)), centre.y - radius * float (std::cos (angle)) };
}

void Drawing::knob (juce::Graphics& g, juce::Point<float> c, float r, double angle, const KnobStyle& style)
{
    // The shadow is drawn first so the knob covers all but its lower edge. It is offset down by
    // 12% of the radius and drawn 12% wider than the knob.
    softShadow (g, c.translated (0.0f, r * 0.12f), r * 1.12f, 0.55f);

    float bodyRadius = r;
    if (style.skirted)
    {
        juce::ColourGradient skirt (style.skirt, c.x, c.y - r, style.skirtDark, c.x, c.y + r, false);
        g.setGradientFill (skirt);
        g.fillEllipse (juce::Rectangle<float> (2 * r, 2 * r).withCentre (c));
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.drawEllipse (juce::Rectangle<float> (2 * r - 1.0f, 2 * r - 1.0f).withCentre (c), 1.0f);
        // The skirt's own index line, out to its rim.
        g.setColour (style.pointer);
        g.drawLine (juce::Line<float> (polar (c, r * 0.74f, angle), polar (c, r * 0.97f, angle)), r * 0.075f);
        // The skirt and its index line are drawn before the body. The body then shrinks to 74% of
        // the radius, so only the skirt's outer ring and its line stay visible.
        bodyRadius = r * 0.74f;
    }

    // Light from above: vertical gradients keep every row of a frame uniform,
    // which keeps the long film strips small.
    juce::ColourGradient body (style.body, c.x, c.y - bodyRadius, style.bodyDark, c.x, c.y + bodyRadius, false);
    g.setGradientFill (body);
    g.fillEllipse (juce::Rectangle<float> (2 * bodyRadius, 2 * bodyRadius).withCentre (c));

    if (style.knurled)
    {
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        // The ridges are offset by the knob's angle, so the knurling turns with the pointer from
        // frame to frame.
        const int ridges = 36;
        for (int i = 0; i < ridges; ++i)
        {
            const double a = angle + juce::MathConstants<double>::twoPi * i / ridges;
            g.drawLine (juce::Line<float> (polar (c, bodyRadius * 0.86f, a), polar (c, bodyRadius * 0.99f, a)),
                        juce::jmax (0.8f, bodyRadius * 0.035f));
        }
    }
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.drawEllipse (juce::Rectangle<float> (2 * bodyRadius - 1.0f, 2 * bodyRadius - 1.0f).withCentre (c), 1.0f);

    // The cap radius is a fraction of the body radius, not of the skirt radius.
    const float capRadius = bodyRadius * style.capFraction;
    juce::ColourGradient cap (style.cap, c.x, c.y - capRadius, style.capDark, c.x, c.y + capRadius, false);
    g.setGradientFill (cap);
    g.fillEllipse (juce::Rectangle<float> (2 * capRadius, 2 * capRadius).withCentre (c));
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.drawEllipse (juce::Rectangle<float> (2 * capRadius, 2 * capRadius).withCentre (c), 0.8f);

    // The pointer line across the knob's face.
    const auto from = polar (c, bodyRadius * 0.18f, angle);
    const auto to = polar (c, bodyRadius * 0.93f, angle);
    // A wider dark line (13% of the body radius) under the narrower pointer line (8.5%) gives the
    // pointer a dark outline.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawLine (juce::Line<float> (from, to).withShortenedStart (0.0f), bodyRadius * 0.13f);
    g.setColour (style.pointer);
    g.drawLine (juce::Line<float> (from, to), bodyRadius * 0.085f);
}

void Drawing::emblem (juce::Graphics& g, int which, juce::Point<float> c, float r, juce::Colour colour)
{
    g.setColour (colour);
    g.drawEllipse (juce::Rectangle<float> (2 * r, 2 * r).withCentre (c), r * 0.13f);
    juce::Path mark;
    // Any value other than 0 draws the wedge: a triangle with its point at the left and its open
    // side at the right. The pie segment for 0 spans π to 2π, which is the left half of the disc.
    if (which == 0)
        mark.addPieSegment (juce::Rectangle<float> (2 * r, 2 * r).withCentre (c), juce::MathConstants<float>::pi,
                            juce::MathConstants<float>::twoPi, 0.0f);
    else
    {
        mark.startNewSubPath (c.x - r * 0.65f, c.y);
        mark.lineTo (c.x + r * 0.6f, c.y - r * 0.5f);
        mark.lineTo (c.x + r * 0.6f, c.y + r * 0.5f);
        mark.closeSubPath();
    }
    g.fillPath (mark);
}
