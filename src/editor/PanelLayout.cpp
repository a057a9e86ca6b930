/*
 * Holds the panel's one geometry table and the geometry derived from it, all in design units that
 * callers scale. Each Control has one row giving its member name, kind, parameter or state name,
 * look type, slider mode, momentary flag and bounds, and lookups index the table directly by enum
 * value. Mask holes, the equaliser's click points, flash rectangles and film-strip image
 * rectangles come from fixed fraction or rectangle tables combined with a row's bounds. Click
 * points are placed relative to their knob's row, so moving a knob in the table carries its ring
 * of points with it.
 */
#include "editor/PanelLayout.h"

#include <cassert>

namespace PanelLayout
{
namespace
{
    // Short aliases that keep each table row on one line; they are used only in the rows below.
    constexpr auto btn = Kind::toggleButton;
    constexpr auto sld = Kind::slider;
    constexpr auto zone = Kind::clickZone;
    constexpr auto mask = Kind::clickMask;
    constexpr auto cont = SliderMode::continuous;
    constexpr auto sel = SliderMode::selector;
    constexpr auto step = SliderMode::stepped;

    using C = Control;

    // Rows must follow the Control enum's order exactly, because entry() indexes by enum value; a
    // missing row would leave a zero-filled entry at the end that the assertion in entry()
    // catches. Each mask row repeats its switch slider's bounds, so the mask lies exactly over the
    // switch and its hole fractions apply to the switch's rectangle. Only abCopyButton and
    // saveSizeButton are momentary. The presetBar row reuses presetBarBounds, so the table and the
    // window's placement cannot drift apart.
    const std::array<Entry, controlCount> table { {
        // Top bar
        { C::bypassButton, "bypassButton", btn, "ov_tamsel_bypass_btn", 6, cont, false, { 2.5f, 2.5f, 30, 19 } },
        { C::phaseButton, "phaseButton", btn, "ov_tamsel_phaseflip_btn", 7, cont, false, { 34.5f, 2.5f, 30, 19 } },
        { C::punchSlider, "punchSlider", sld, "ov_tamsel_punch_sldr", 30, step, false, { 66.5f, 2.5f, 30, 19 } },
        { C::widenerButton, "widenerButton", btn, "ov_tamsel_widener_sldr", 50, cont, false, { 98.5f, 2.5f, 29, 19 } },
        { C::boostEngineButton, "boostEngineButton", btn, "ov_wenlow_boostengine_sldr", 51, cont, false, { 129.5f, 2.5f, 29, 19 } },
        { C::osButton, "osButton", btn, "ov_tamsel_os_btn", 9, cont, false, { 160.5f, 2.5f, 30, 19 } },
        { C::grDisplay, "grDisplay", Kind::grDisplay, "", 0, cont, false, { 195, 2.5f, 75, 19 } },
        { C::presetBar, "presetBar", Kind::presetBar, "", 0, cont, false, presetBarBounds },
        { C::abButton, "abButton", btn, "", 19, cont, false, { 540, 2.5f, 48, 19 } },
        { C::abCopyButton, "abCopyButton", btn, "", 20, cont, true, { 590, 2.5f, 32, 19 } },
        { C::lineAmpModeSlider, "lineAmpModeSlider", sld, "ov_tamsel_emu_lineampmode_sldr", 23, step, false, { 632.5f, 2.5f, 38, 19 } },
        { C::themeButton, "themeButton", btn, "ov_tamsel_theme_btn", 18, cont, false, { 723, 2.5f, 48, 19 } },
        // Meters
        { C::ioMeterLeft, "ioMeterLeft", Kind::ioMeter, "", 0, cont, false, { 57, 99, 139, 112.5f } },
        { C::ioMeterRight, "ioMeterRight", Kind::ioMeter, "", 0, cont, false, { 250, 99, 139, 112.5f } },
        { C::meterLPosButton, "meterLPosButton", btn, "ov_tamsel_meterlpos_btn", 48, cont, false, { 52.5f, 170, 40, 16.5f } },
        { C::meterRPosButton, "meterRPosButton", btn, "ov_tamsel_meterrpos_btn", 48, cont, false, { 245, 170, 40, 16.5f } },
        // Input, drive and global switch
        { C::inButton, "inButton", btn, "", 4, cont, false, { 427, 51, 41, 48 } },
        { C::inputSlider, "inputSlider", sld, "ov_tamsel_input_sldr", 16, cont, false, { 484.5f, 61, 55.5f, 90 } },
        { C::biasSlider, "biasSlider", sld, "ov_tamsel_bias_sldr", 17, cont, false, { 484.5f, 150, 55.5f, 90 } },
        // Voicing switches
        { C::ombraCreskSlider, "ombraCreskSlider", sld, "ov_tamsel_emu_ombracresk_sldr", 21, cont, false, { 582.5f, 50, 102.5f, 131.5f } },
        { C::ombraCreskMask, "ombraCreskMask", mask, "", 0, cont, false, { 582.5f, 50, 102.5f, 131.5f } },
        { C::ombraZone, "ombraZone", zone, "", 0, cont, false, { 587.5f, 52.5f, 30, 30 } },
        { C::creskZone, "creskZone", zone, "", 0, cont, false, { 647.5f, 52.5f, 30, 30 } },
        { C::x2x8Slider, "x2x8Slider", sld, "ov_tamsel_emu_x2x8_sldr", 20, cont, false, { 423.5f, 159.5f, 47, 83.5f } },
        { C::x2x8Mask, "x2x8Mask", mask, "", 0, cont, false, { 423.5f, 159.5f, 47, 83.5f } },
        { C::x2Zone, "x2Zone", zone, "", 0, cont, false, { 434.5f, 160, 26, 21 } },
        { C::x8Zone, "x8Zone", zone, "", 0, cont, false, { 434.5f, 210, 26, 21 } },
        { C::lineAmpSlider, "lineAmpSlider", sld, "ov_tamsel_emu_lineamp_sldr", 22, cont, false, { 682.5f, 50, 102.5f, 131.5f } },
        { C::lineAmpMask, "lineAmpMask", mask, "", 0, cont, false, { 682.5f, 50, 102.5f, 131.5f } },
        { C::lineAmpOffZone, "lineAmpOffZone", zone, "", 0, cont, false, { 692.5f, 55, 25, 25 } },
        { C::lineAmpOnZone, "lineAmpOnZone", zone, "", 0, cont, false, { 747.5f, 55, 25, 25 } },
        // Equaliser
        { C::eqInButton, "eqInButton", btn, "ov_tamsel_eq_actv_btn", 4, cont, false, { 227.5f, 251, 41, 48 } },
        { C::lowFreqSlider, "lowFreqSlider", sld, "ov_tamsel_eq_lfreq_sldr", 18, cont, false, { 52, 277.5f, 55.5f, 55.5f } },
        { C::lowMidFreqSlider, "lowMidFreqSlider", sld, "ov_tamsel_eq_lmfreq_sldr", 18, cont, false, { 164, 277.5f, 55.5f, 55.5f } },
        { C::midHighFreqSlider, "midHighFreqSlider", sld, "ov_tamsel_eq_mhfreq_sldr", 18, cont, false, { 276, 277.5f, 55.5f, 55.5f } },
        { C::highFreqSlider, "highFreqSlider", sld, "ov_tamsel_eq_hfreq_sldr", 18, cont, false, { 388, 277.5f, 55.5f, 55.5f } },
        { C::lowGainSlider, "lowGainSlider", sld, "ov_tamsel_eq_lgain_sldr", 19, cont, false, { 52, 368.5f, 55.5f, 85 } },
        { C::lowMidGainSlider, "lowMidGainSlider", sld, "ov_tamsel_eq_lmgain_sldr", 19, cont, false, { 164, 368.5f, 55.5f, 85 } },
        { C::midHighGainSlider, "midHighGainSlider", sld, "ov_tamsel_eq_mhgain_sldr", 19, cont, false, { 276, 368.5f, 55.5f, 85 } },
        { C::highGainSlider, "highGainSlider", sld, "ov_tamsel_eq_hgain_sldr", 19, cont, false, { 388, 368.5f, 55.5f, 85 } },
        { C::lowBandTypeSlider, "lowBandTypeSlider", sld, "ov_tamsel_eq_peaklowshelf_sldr", 24, cont, false, { 111.5f, 320, 47, 77 } },
        { C::lowBandTypeMask, "lowBandTypeMask", mask, "", 0, cont, false, { 111.5f, 320, 47, 77 } },
        { C::lowPeakZone, "lowPeakZone", zone, "", 0, cont, false, { 127, 320, 17.5f, 18.5f } },
        { C::lowShelfZone, "lowShelfZone", zone, "", 0, cont, false, { 126.5f, 363, 19, 15.5f } },
        { C::highBandTypeSlider, "highBandTypeSlider", sld, "ov_tamsel_eq_peakhighshelf_sldr", 25, cont, false, { 336, 320, 47, 77 } },
        { C::highBandTypeMask, "highBandTypeMask", mask, "", 0, cont, false, { 336, 320, 47, 77 } },
        { C::highPeakZone, "highPeakZone", zone, "", 0, cont, false, { 351, 320.5f, 17.5f, 18.5f } },
        { C::highShelfZone, "highShelfZone", zone, "", 0, cont, false, { 351, 363, 18.5f, 15.5f } },
        { C::eqGainXSlider, "eqGainXSlider", sld, "ov_tamsel_eq_gainx_sldr", 26, cont, false, { 211, 313.5f, 60, 78.5f } },
        { C::eqGainXMask, "eqGainXMask", mask, "", 0, cont, false, { 211, 313.5f, 60, 78.5f } },
        { C::gainX2Zone, "gainX2Zone", zone, "", 0, cont, false, { 237.5f, 321.5f, 20, 15 } },
        { C::gainX1Zone, "gainX1Zone", zone, "", 0, cont, false, { 216, 342.5f, 20, 15 } },
        { C::gainX0Zone, "gainX0Zone", zone, "", 0, cont, false, { 237.5f, 363.5f, 20, 15 } },
        { C::eqOutGainSlider, "eqOutGainSlider", sld, "ov_tamsel_eq_outgain_sldr", 29, cont, false, { 225, 414, 46, 42.5f } },
        { C::lpfSlider, "lpfSlider", sld, "ov_tamsel_eq_lpf_sldr", 13, sel, false, { 468, 258.5f, 95, 92 } },
        { C::hpfSlider, "hpfSlider", sld, "ov_tamsel_eq_hpf_sldr", 14, sel, false, { 468, 347.5f, 95, 92 } },
        // Compressor
        { C::thresholdSlider, "thresholdSlider", sld, "ov_tamsel_comp_threshold_sldr", 11, cont, false, { 36, 476, 87, 110 } },
        { C::attackSlider, "attackSlider", sld, "ov_tamsel_comp_attack_sldr", 11, cont, false, { 148, 476, 87, 110 } },
        { C::releaseSlider, "releaseSlider", sld, "ov_tamsel_comp_release_sldr", 11, cont, false, { 260, 476, 87, 110 } },
        { C::compOutSlider, "compOutSlider", sld, "ov_tamsel_comp_output_sldr", 11, cont, false, { 372, 476, 87, 110 } },
        { C::ratioSlider, "ratioSlider", sld, "ov_tamsel_comp_ratio_btn", 15, sel, false, { 472, 472, 41, 96 } },
        { C::compInButton, "compInButton", btn, "ov_tamsel_comp_bypass_btn", 4, cont, false, { 513.5f, 472, 41, 48 } },
        { C::scHpButton, "scHpButton", btn, "ov_tamsel_comp_schp_btn", 5, cont, false, { 513.5f, 518.5f, 41, 48 } },
        { C::grLed, "grLed", Kind::grLed, "", 0, cont, false, { 231.5f, 466, 34, 34 } },
        // Output
        { C::mainOutLSlider, "mainOutLSlider", sld, "ov_tamsel_mainoutl_sldr", 12, cont, false, { 591.5f, 236, 94, 355.5f } },
        { C::mainOutRSlider, "mainOutRSlider", sld, "ov_tamsel_mainoutr_sldr", 12, cont, false, { 686.5f, 236, 94, 355.5f } },
        { C::linkButton, "linkButton", btn, "ov_tamsel_linkout_btn", 41, cont, false, { 672, 552, 24.5f, 15 } },
        // Flush with the right edge, just above the window's resize corner.
        { C::saveSizeButton, "saveSizeButton", btn, "", 29, cont, true, { 776, 570, 32.5f, 15 } },
    } };

    // One offset per frequency click point, in the header's clockwise order; values below 0 or
    // above 1 place a point outside the knob's bounds, which is how the points ring the knob.
    constexpr std::array<Fraction, freqPointCount> freqOffsets { { { -0.25f, 0.9f }, { -0.43f, 0.33f }, { -0.25f, -0.2f },
                                                                     { 0.3f, -0.4f }, { 0.87f, -0.2f }, { 1.05f, 0.33f },
                                                                     { 0.85f, 0.9f } } };

    // One offset per gain click point, same convention as the frequency offsets; the ring here has
    // 11 positions.
    constexpr std::array<Fraction, gainPointCount> gainOffsets { { { -0.07f, 0.65f }, { -0.3f, 0.47f }, { -0.3f, 0.23f },
                                                                     { -0.3f, 0.01f }, { -0.02f, -0.15f }, { 0.32f, -0.28f },
                                                                     { 0.66f, -0.15f }, { 0.95f, 0.01f }, { 1.0f, 0.23f },
                                                                     { 0.95f, 0.47f }, { 0.7f, 0.65f } } };

    // Absolute design-unit rectangles, not fractions of a control, in the order flashTarget's
    // index expects.
    constexpr std::array<Rect, flashCount> flashTargets { { { 585.5f, 50, 35, 37.5f },
                                                            { 643, 48, 38.5f, 38.5f },
                                                            { 746.5f, 53.5f, 30, 28.5f },
                                                            { 688.5f, 53.5f, 34, 28.5f },
                                                            { 433.5f, 162, 28, 22.5f },
                                                            { 433.5f, 205.5f, 28, 22.5f } } };
} // namespace

// Returns the whole table, in enum order, for callers that walk every control.
const std::array<Entry, controlCount>& controls()
{
    return table;
}

const Entry& entry (Control control)
{
    // Direct indexing works only while the table is in enum order; the assertion checks that the
    // row found is the one asked for.
    const auto& found = table[static_cast<std::size_t> (control)];
    assert (found.control == control);
    return found;
}

// Each mask has one hole, in fractions of the mask's own size. For ombraCreskMask (102.5 wide,
// 131.5 high) the hole starts 0.2 × 102.5 = 20.5 units in and is 0.6 × 102.5 = 61.5 units wide.
Hole maskHole (Control maskControl)
{
    if (maskControl == Control::ombraCreskMask || maskControl == Control::lineAmpMask)
        return { 0.2f, 0.25f, 0.6f, 0.5f };
    if (maskControl == Control::x2x8Mask)
        return { 0.25f, 0.25f, 0.5f, 0.4f };
    if (maskControl == Control::lowBandTypeMask || maskControl == Control::highBandTypeMask)
        return { 0.27f, 0.26f, 0.48f, 0.33f };
    if (maskControl == Control::eqGainXMask)
        return { 0.42f, 0.3f, 0.4f, 0.36f };
    // Any control not listed above, masks included, gets a hole covering the whole rectangle.
    return { 0, 0, 1, 1 };
}

Fraction freqPointOffset (int index)
{
    // at() throws std::out_of_range for an index outside 0 to freqPointCount − 1.
    return freqOffsets.at (static_cast<std::size_t> (index));
}

Fraction gainPointOffset (int index)
{
    // at() throws std::out_of_range for an index outside 0 to gainPointCount − 1.
    return gainOffsets.at (static_cast<std::size_t> (index));
}

Rect clickPointSize (bool gain, int index)
{
    // Frequency points share one size whatever the index.
    if (! gain)
        return { 0, 0, 25, 20 };
    // Only gain index 5 is square; all other gain points are 17.5 high.
    return { 0, 0, 20, index == 5 ? 20.0f : 17.5f };
}

std::array<ClickPoint, clickPointCount> clickPoints()
{
    // Pairs a knob's table row with the label prefix and whether its points come from the gain or
    // frequency set.
    struct Knob
    {
        Control control;
        const char* prefix;
        bool gain;
    };
    // Four frequency knobs and four gain knobs give 4 × 7 + 4 × 11 = 72 points, exactly
    // clickPointCount; the list must keep that total, because points[n++] below has no bounds
    // check.
    constexpr std::array<Knob, 8> knobs { { { Control::lowFreqSlider, "LFreq", false },
                                            { Control::lowMidFreqSlider, "LMFreq", false },
                                            { Control::midHighFreqSlider, "MHFreq", false },
                                            { Control::highFreqSlider, "HFreq", false },
                                            { Control::lowGainSlider, "LGain", true },
                                            { Control::lowMidGainSlider, "LMGain", true },
                                            { Control::midHighGainSlider, "MHGain", true },
                                            { Control::highGainSlider, "HGain", true } } };

    // Filled in knob order, then point index within each knob.
    std::array<ClickPoint, clickPointCount> points {};
    std::size_t n = 0;
    for (const auto& knob : knobs)
    {
        // Taken from the table, so the points follow wherever the knob is placed.
        const auto& bounds = entry (knob.control).bounds;
        const int count = knob.gain ? gainPointCount : freqPointCount;
        for (int i = 0; i < count; ++i)
        {
            const auto offset = knob.gain ? gainPointOffset (i) : freqPointOffset (i);
            const auto size = clickPointSize (knob.gain, i);
            // Top-left corner is the knob's origin plus the offset fraction of its size. Example:
            // lowFreqSlider {52, 277.5, 55.5, 55.5} with offset {-0.25, 0.9} gives x = 52 − 13.875
            // = 38.125 and y = 277.5 + 49.95 = 327.45, with size 25 × 20.
            points[n++] = { knob.control, knob.gain, i, knob.prefix,
                            { bounds.x + offset.x * bounds.w, bounds.y + offset.y * bounds.h, size.w, size.h } };
        }
    }
    // Returned by value, so each call rebuilds the 72 points from the current table.
    return points;
}

Rect flashTarget (int index)
{
    // at() throws std::out_of_range for an index outside 0 to flashCount − 1.
    return flashTargets.at (static_cast<std::size_t> (index));
}

float imageCentreYFactor (int sliderType)
{
    // Keyed on the row's lookType; any type not listed gets 1, which centres the image on the
    // control.
    switch (sliderType)
    {
        // Example: a control 110 high with this type has its image centre 0.74 × 110 / 2 = 40.7
        // units below its top.
        case 11: return 0.74f;
        case 16:
        case 17: return 0.6f;
        case 19:
        case 29: return 0.65f;
        default: return 1.0f;
    }
}

Rect sliderImageBounds (const Entry& slider, int frameWidth, int frameHeight)
{
    // frameWidth must be non-zero, since the image height divides by it.
    const auto& b = slider.bounds;
    const float w = b.w;
    // Width is fixed to the control's width and the height keeps the frame's aspect ratio.
    // Example: a control 87 wide with 200 × 180 frames gives an image 87 × 78.3.
    const float h = w * static_cast<float> (frameHeight) / static_cast<float> (frameWidth);
    const float centreY = imageCentreYFactor (slider.lookType) * b.h / 2;
    // The image is shifted so its centre lands at centreY below the control's top. With the
    // examples above (top at 476, centreY 40.7, height 78.3) the image top is 476 + 40.7 − 39.15 =
    // 477.55.
    return { b.x, b.y + centreY - h / 2, w, h };
}
} // namespace PanelLayout
