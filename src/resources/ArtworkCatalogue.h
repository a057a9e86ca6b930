#pragma once

#include <array>
#include <cstddef>

// Every image of the window: its resource name, pixel size and frame count.
// The generator draws exactly these; the plug-in finds them by name.
namespace ArtworkCatalogue
{
enum class Group
{
    button,
    slider,
    faderLed,
    lamp,
    needle,
    grLamp,
    grReadout,
    background,
    overlay,
    flash,
    logo
};

struct Image
{
    Group group;
    int id;            // button or slider type, LED, lamp, theme, flash index...
    int lamp;          // lamp cell of a selector; 0 otherwise
    const char* name;  // resource name, e.g. "button_4.png"
    int width;         // of the whole strip, pixels
    int height;
    int frames;        // stacked top to bottom
};

constexpr std::size_t imageCount = 68;

const std::array<Image, imageCount>& images();

// Null when nothing has that group and id.
const Image* find (Group group, int id, int lamp = 0);

inline int frameHeight (const Image& image) { return image.height / image.frames; }

constexpr const char* fontName = "DejaVuSans.ttf";
} // namespace ArtworkCatalogue
