#pragma once

#include <juce_graphics/juce_graphics.h>

// Every image and the typeface of the window, decoded from the embedded data
// into the process's ArtworkStore, which keeps them while a window is open
// and for a short grace after the last one closed.
// An id that has no artwork gives a null image, which every drawing routine
// treats as "draw nothing".
namespace Artwork
{
// Decodes, several at a time, every image a window of the theme (1 new,
// 0 old) shows when it opens and that the store does not hold yet.
void prepareWindow (int theme);

// Toggle-button strips by button type (frames stacked top to bottom).
juce::Image buttonStrip (int buttonType);

// Film strips by slider type; for the LED fader (type 12) this is the cap.
// The lamp selectors (13, 14, 15) have no strip of their own: see lampStrip.
juce::Image sliderStrip (int sliderType);

// The LED fader's eleven LED strips, top LED first (unlit and lit frame).
juce::Image faderLedStrip (int led);

// Lamp strips of the selectors (unlit and lit frame): types 13 and 14 have
// one per cell (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right);
// type 15 has one (lamp 0), used for both of its lamps.
juce::Image lampStrip (int sliderType, int lamp);

// VU needle strips: white for the input, red for the output (141 frames).
juce::Image needleStrip (bool red);

// Gain-reduction lamp strip (unlit and lit frame) and the readout's frame.
juce::Image grLampStrip();
juce::Image grReadoutFrame();

// Panel background and glass overlay; theme 1 is the new theme, 0 the old.
juce::Image background (int theme);
juce::Image overlay (int theme);

// Flash images in the panel's order: Ombra, Cresk, line amp ON, line amp
// OFF, 2 CH, 8 CH (index 0 to 5).
juce::Image flash (int index);

juce::Image aboutLogo();

// The embedded typeface every text of the window is drawn with.
juce::Typeface::Ptr typeface();
} // namespace Artwork
