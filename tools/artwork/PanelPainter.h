#pragma once

#include "Drawing.h"
#include "Theme.h"
#include "editor/PanelLayout.h"
#include "resources/ArtworkGeometry.h"

// Draws the two panel backgrounds with every printed scale and legend, the
// two glass overlays of the meters, and the About logo. Works in design
// units; the images are drawn at twice that size.
class PanelPainter
{
public:
    explicit PanelPainter (const Drawing&);

    juce::Image background (int theme) const;
    juce::Image overlay (int theme) const;
    juce::Image logo() const;

private:
    using Rect = PanelLayout::Rect;

    void plates (juce::Graphics&, const Theme&) const;
    void topBar (juce::Graphics&, const Theme&) const;
    void brand (juce::Graphics&, const Theme&) const;
    void meterFace (juce::Graphics&, const Theme&, const Rect&) const;
    void inputSection (juce::Graphics&, const Theme&) const;
    void voicingSection (juce::Graphics&, const Theme&) const;
    void equaliser (juce::Graphics&, const Theme&) const;
    void compressor (juce::Graphics&, const Theme&) const;
    void output (juce::Graphics&, const Theme&) const;

    // A rotary scale around a knob centre: ticks at every value of `ticks`,
    // labels at every value of `labels`.
    void knobScale (juce::Graphics&, const Theme&, juce::Point<float> centre, float radius,
                    const ArtworkGeometry::Range&, std::initializer_list<double> ticks,
                    std::initializer_list<std::pair<double, const char*>> labels, float textHeight) const;
    void legend (juce::Graphics&, const Theme&, const juce::String&, juce::Rectangle<float>, float height,
                 float boldness = 0.5f) const;
    void heading (juce::Graphics&, const Theme&, const juce::String&, juce::Rectangle<float>) const;
    void screw (juce::Graphics&, const Theme&, juce::Point<float>) const;

    static juce::Rectangle<float> toRect (const Rect& r) { return { r.x, r.y, r.w, r.h }; }

    const Drawing& draw;
};
