/*
 * Angle and position math for the moving artwork. It maps a value to a proportion the way the
 * slider does, then a proportion or frame to a knob or needle angle. It aims the stepped equaliser
 * knobs at the centres of their click points from the panel layout. It also places the fader cap's
 * reference line. All angles run clockwise from 12 o'clock with y pointing down the screen.
 */
#include "resources/ArtworkGeometry.h"

#include "editor/PanelLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ArtworkGeometry
{
namespace
{
    double angleTowards (double dx, double dy)
    {
        // Swapping the arguments and negating dy makes 0 point up and positive angles turn
        // clockwise. A point to the right (dx 1, dy 0) gives pi/2, and one straight above gives 0.
        return std::atan2 (dx, -dy);
    }

    // Angle from the knob image's centre to the centre of a click point.
    double clickPointAngle (PanelLayout::Control knob, bool gain, int index)
    {
        const auto& slider = PanelLayout::entry (knob);
        const auto image = PanelLayout::sliderImageBounds (slider, 111, 111);
        const auto offset = gain ? PanelLayout::gainPointOffset (index) : PanelLayout::freqPointOffset (index);
        const auto size = PanelLayout::clickPointSize (gain, index);
        // The click point's centre is its offset, a fraction of the slider's bounds, plus half its
        // own size.
        const double px = slider.bounds.x + offset.x * slider.bounds.w + size.w / 2.0;
        const double py = slider.bounds.y + offset.y * slider.bounds.h + size.h / 2.0;
        return angleTowards (px - image.centreX(), py - image.centreY());
    }

    struct ScaledParameter
    {
        const char* id;
        Range range;
    };

    constexpr ScaledParameter scaledParameters[] = {
        { "ov_tamsel_input_sldr", { -12.0, 12.0, 1.0, false } },
        { "ov_tamsel_bias_sldr", { -36.0, 36.0, 1.0, false } },
        { "ov_tamsel_comp_threshold_sldr", { -50.0, 0.0, 1.1, false } },
        { "ov_tamsel_comp_attack_sldr", { -10.0, 10.0, 1.0, false } },
        { "ov_tamsel_comp_release_sldr", { -10.0, 10.0, 1.0, false } },
        { "ov_tamsel_comp_output_sldr", { -12.0, 12.0, 1.0, false } },
        { "ov_tamsel_eq_outgain_sldr", { -12.0, 12.0, 1.0, false } },
        { "ov_tamsel_mainoutl_sldr", { -12.0, 12.0, 0.7, true } },
        { "ov_tamsel_mainoutr_sldr", { -12.0, 12.0, 0.7, true } },
    };
} // namespace

const Range* scaleRange (const char* parameterId)
{
    for (const auto& parameter : scaledParameters)
        if (std::strcmp (parameter.id, parameterId) == 0)
            return &parameter.range;
    return nullptr;
}

double proportionOf (const Range& range, double value)
{
    // Values outside the range are clamped to 0 or 1 before any skew.
    const double linear = std::clamp ((value - range.start) / (range.end - range.start), 0.0, 1.0);
    if (range.skew == 1.0)
        return linear;
    // The plain skew bends the whole travel. On the threshold range, -25 gives linear 0.5 and
    // 0.5^1.1, about 0.466.
    if (! range.symmetric)
        return std::pow (linear, range.skew);
    // The symmetric skew bends each half about the middle, which stays at 0.5. On -12..12 with
    // skew 0.7, 6 gives linear 0.75, then 0.5 from the middle, 0.5^0.7 of about 0.616, and finally
    // about 0.808.
    const double fromMiddle = 2.0 * linear - 1.0;
    const double sign = fromMiddle < 0 ? -1.0 : 1.0;
    return (1.0 + std::pow (std::abs (fromMiddle), range.skew) * sign) / 2.0;
}

double knobFrameAngle (int frame, int frameCount)
{
    // The product is taken in double before dividing, so frames between the ends get fractional
    // angles. Frame 0 is the start angle and the last frame is start plus sweep.
    return knobStartAngle + knobSweep * frame / (frameCount - 1);
}

double knobValueAngle (const Range& range, double value)
{
    return knobStartAngle + knobSweep * proportionOf (range, value);
}

double eqFrequencyAngle (int index)
{
    return clickPointAngle (PanelLayout::Control::lowFreqSlider, false, index);
}

double eqGainAngle (int index)
{
    return clickPointAngle (PanelLayout::Control::lowGainSlider, true, index);
}

double needleFrameOf (double dB)
{
    // -50 dB or less gives frame 0 and 0 dB or more gives frame 140. -25 dB gives p = 0.5 and 140
    // × 0.5^2.4, about 26.5.
    const double p = std::clamp ((dB + 50.0) / 50.0, 0.0, 1.0);
    return (needleFrames - 1) * std::pow (p, 2.4);
}

double needleFrameAngle (int frame)
{
    return needleStartAngle + needleSweep * frame / (needleFrames - 1);
}

double needleDbAngle (double dB)
{
    // The fractional frame is kept, so the angle follows dB smoothly instead of snapping to a
    // frame.
    return needleStartAngle + needleSweep * needleFrameOf (dB) / (needleFrames - 1);
}

double faderReferenceY (double proportion, double capHeightFraction)
{
    // The cap's top moves from 1 - capHeightFraction at proportion 0 up to 0 at proportion 1, and
    // the reference line sits faderCapReference of the cap height below that top.
    return (1.0 - capHeightFraction) * (1.0 - proportion) + PanelLayout::faderCapReference * capHeightFraction;
}
} // namespace ArtworkGeometry
