#pragma once

// Where the moving parts of the artwork point, shared by the generator that
// draws the frames and the scales printed under them, and by the tests that
// hold the two together. Angles are in radians, clockwise from 12 o'clock.
namespace ArtworkGeometry
{
// A parameter range as the slider sees it (start, end, skew, symmetric skew).
struct Range
{
    double start, end, skew;
    bool symmetric;
};

// The range of the parameter a continuous slider edits, by parameter id, as
// its printed scale assumes; null for any other id.
const Range* scaleRange (const char* parameterId);

// The slider's proportion for a value: the framework's normalised position.
double proportionOf (const Range& range, double value);

// Rotary knobs sweep 270 degrees, frame 0 at the lower left.
constexpr double knobStartAngle = -2.356194490192345;
constexpr double knobSweep = 4.71238898038469;
double knobFrameAngle (int frame, int frameCount);
double knobValueAngle (const Range& range, double value);

// The equaliser's stepped knobs point at their click points: frame i of a
// frequency (7) or gain (11) knob aims at the centre of click point i.
double eqFrequencyAngle (int index);
double eqGainAngle (int index);

// VU needles: frame n = 140 (p ^ 2.4), p = (dB + 50) / 50; the needle of
// frame n is at needleStartAngle + n / 140 needleSweep around the pivot.
constexpr int needleFrames = 141;
constexpr double needleStartAngle = -0.8726646259971648;   // -50 degrees
constexpr double needleSweep = 1.7453292519943295;          // 100 degrees
constexpr double needlePivotX = 139.0;                      // frame pixels
constexpr double needlePivotY = 206.0;
constexpr double needleLength = 158.0;
double needleFrameOf (double dB);
double needleFrameAngle (int frame);
double needleDbAngle (double dB);

// The LED fader: y of the cap's reference line, as a fraction of the control
// height, for a proportion (the cap is capHeight of the control height).
double faderReferenceY (double proportion, double capHeightFraction);
} // namespace ArtworkGeometry
