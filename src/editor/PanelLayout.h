#pragma once

#include <array>
#include <cstddef>

// The control panel's geometry in design units of the 808.5 x 603 canvas (the
// artwork is drawn at twice that, 1617 x 1206 pixels). One table serves both
// the panel, which scales it to the window, and the artwork generator, which
// prints the scales and legends of the background exactly under the controls.
namespace PanelLayout
{
constexpr float designWidth = 808.5f;
constexpr float designHeight = 603.0f;
constexpr float pixelsPerUnit = 2.0f;

struct Rect
{
    float x, y, w, h;

    float centreX() const { return x + w / 2; }
    float centreY() const { return y + h / 2; }
    float right() const { return x + w; }
    float bottom() const { return y + h; }
};

enum class Kind
{
    toggleButton,
    slider,
    clickZone,
    clickMask,
    ioMeter,
    grLed,
    grDisplay,
    presetBar
};

// How a slider's look turns its value into a picture.
enum class SliderMode
{
    continuous = 0,
    selector = 1,
    stepped = 2
};

enum class Control
{
    bypassButton, phaseButton, punchSlider, widenerButton, boostEngineButton, osButton, grDisplay, presetBar,
    abButton, abCopyButton, lineAmpModeSlider, themeButton,
    ioMeterLeft, ioMeterRight, meterLPosButton, meterRPosButton,
    inButton, inputSlider, biasSlider,
    ombraCreskSlider, ombraCreskMask, ombraZone, creskZone,
    x2x8Slider, x2x8Mask, x2Zone, x8Zone,
    lineAmpSlider, lineAmpMask, lineAmpOffZone, lineAmpOnZone,
    eqInButton,
    lowFreqSlider, lowMidFreqSlider, midHighFreqSlider, highFreqSlider,
    lowGainSlider, lowMidGainSlider, midHighGainSlider, highGainSlider,
    lowBandTypeSlider, lowBandTypeMask, lowPeakZone, lowShelfZone,
    highBandTypeSlider, highBandTypeMask, highPeakZone, highShelfZone,
    eqGainXSlider, eqGainXMask, gainX2Zone, gainX1Zone, gainX0Zone,
    eqOutGainSlider, lpfSlider, hpfSlider,
    thresholdSlider, attackSlider, releaseSlider, compOutSlider, ratioSlider, compInButton, scHpButton, grLed,
    mainOutLSlider, mainOutRSlider, linkButton, saveSizeButton
};

constexpr std::size_t controlCount = 68;

struct Entry
{
    Control control;
    const char* member;   // the panel's member name
    Kind kind;
    const char* name;     // parameter id or state key; empty when unnamed
    int lookType;         // button or slider type of the look; 0 for none
    SliderMode mode;
    bool momentary;
    Rect bounds;          // design units
};

const std::array<Entry, controlCount>& controls();
const Entry& entry (Control);

// Click mask holes: fractions of the mask's own size.
struct Hole
{
    float x, y, w, h;
};
Hole maskHole (Control mask);

// The equaliser's click points: 7 per frequency knob, 11 per gain knob,
// clockwise from the lower left; fractions of the knob's bounds locate the
// top-left corner.
constexpr int freqPointCount = 7;
constexpr int gainPointCount = 11;
constexpr int clickPointCount = 4 * freqPointCount + 4 * gainPointCount;

struct Fraction
{
    float x, y;
};
Fraction freqPointOffset (int index);
Fraction gainPointOffset (int index);
// Design size of a point: 25 x 20 for frequencies, 20 x 17.5 for gains, and
// 20 x 20 for the 0 dB gain point (index 5).
Rect clickPointSize (bool gain, int index);

struct ClickPoint
{
    Control knob;
    bool gain;
    int index;
    const char* prefix;   // "LFreq", "LMGain", ...
    Rect bounds;          // design units
};
// All 72 in the panel's order: low, low-mid, mid-high and high frequency,
// then the four gains.
std::array<ClickPoint, clickPointCount> clickPoints();

// Flash images over the voicing switches, in the panel's order: Ombra,
// Cresk, line amp ON, line amp OFF, 2 CH, 8 CH.
constexpr int flashCount = 6;
Rect flashTarget (int index);

// The window's resize corner: the framework draws it over the panel, this many
// pixels square at the bottom right whatever the window's size, so at the
// smallest window (808 x 603) no control may reach under it.
constexpr int resizeCornerPixels = 18;

// Placed by the window, not by the panel.
constexpr Rect presetBarBounds { 279.0f, 2.5f, 250.0f, 19.0f };
constexpr Rect optionsButtonBounds { 774.0f, 2.5f, 31.0f, 19.0f };
constexpr Rect aboutBounds { 154.0f, 176.0f, 500.0f, 250.0f };

// Inside the preset bar (design units relative to the bar): save, previous,
// list, next and save as.
constexpr Rect presetSaveBounds { 0.0f, 0.0f, 35.0f, 19.0f };
constexpr Rect presetPreviousBounds { 38.0f, 0.0f, 11.0f, 19.0f };
constexpr Rect presetListBounds { 50.0f, 0.0f, 150.0f, 19.0f };
constexpr Rect presetNextBounds { 201.0f, 0.0f, 11.0f, 19.0f };
constexpr Rect presetSaveAsBounds { 215.0f, 0.0f, 35.0f, 19.0f };

// The LED fader's ladder: LED centres as fractions of the control height,
// top first; the LED width as a fraction of the cap width; where the cap's
// reference line sits in the cap; how far the cap is pushed right.
constexpr int faderLedCount = 11;
constexpr std::array<double, faderLedCount> faderLedLevels { 0.07924, 0.145519, 0.2189, 0.305, 0.3788, 0.44262,
                                                               0.50644, 0.5803, 0.6663, 0.74, 0.806 };
constexpr float faderLedWidth = 0.3085f;
constexpr float faderCapReference = 0.287f;
constexpr float faderCapCentreX = 1.2f;

// Where a knob's film-strip image sits inside its control: the image is the
// control's width wide, keeps the frame's aspect ratio, and its centre is at
// this fraction of the control's centre height (1 = centred).
float imageCentreYFactor (int sliderType);
// The image rectangle of a film-strip slider, in design units.
Rect sliderImageBounds (const Entry& slider, int frameWidth, int frameHeight);
} // namespace PanelLayout
