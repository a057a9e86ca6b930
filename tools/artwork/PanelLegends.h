#pragma once

#include "editor/PanelLayout.h"

// Legends that the background prints and a flash image lights up: the flash
// draws the same legend, at the same size and place, glowing.
namespace PanelLegends
{
struct Lit
{
    PanelLayout::Control zone; // the legend is centred on this click zone
    const char* text;          // empty for an emblem
    float height;              // design units
    int emblem;                // 0 shade, 1 rising wedge; -1 for text
};

// In the order of the flash images.
constexpr Lit flashed[PanelLayout::flashCount] = {
    { PanelLayout::Control::ombraZone, "", 0.0f, 0 },
    { PanelLayout::Control::creskZone, "", 0.0f, 1 },
    { PanelLayout::Control::lineAmpOnZone, "ON", 9.0f, -1 },
    { PanelLayout::Control::lineAmpOffZone, "OFF", 9.0f, -1 },
    { PanelLayout::Control::x2Zone, "2 CH", 7.8f, -1 },
    { PanelLayout::Control::x8Zone, "8 CH", 7.8f, -1 },
};

constexpr float emblemRadius = 10.0f;
constexpr float boldness = 0.9f;
} // namespace PanelLegends
