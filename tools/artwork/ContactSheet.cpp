/*
 * Builds one dark sheet image that shows every artwork item at reduced size. Images wider than 600
 * pixels get half-width cells, two to a row, below a grid of 150-pixel cells ten to a row. build
 * first counts both kinds to size the sheet, then places items in input order. Each cell gets a
 * checkerboard behind a few frames of its vertical strip, and a caption drawn through the supplied
 * Drawing.
 */
#include "ContactSheet.h"

namespace
{
// Side of a small cell in pixels; the sheet is always ten of these wide, so 1500 pixels.
constexpr int cell = 150;
constexpr int columns = 10;
// Height of the caption strip under each picture, added to every cell's height.
constexpr int caption = 14;

// Which frames of a strip to show: all of a short strip, else its first,
// middle and last.
std::vector<int> shownFrames (int frames)
{
    // Strips of four or fewer frames list every frame, and zero frames gives an empty list. Longer
    // strips list three frames, for example 9 frames gives 0, 4 and 8.
    if (frames <= 4)
    {
        std::vector<int> all;
        for (int i = 0; i < frames; ++i)
            all.push_back (i);
        return all;
    }
    return { 0, frames / 2, frames - 1 };
}

// Draws 8-pixel squares over a grey fill. Each 8-pixel row starts 8 pixels further right than the
// one before, so the squares alternate. Squares at the right and bottom edges are clipped to the
// area.
void checkerboard (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour (juce::Colour (0xff6a6a6a));
    g.fillRect (area);
    g.setColour (juce::Colour (0xff7c7c7c));
    for (int y = area.getY(); y < area.getBottom(); y += 8)
        for (int x = area.getX() + ((y - area.getY()) / 8 % 2) * 8; x < area.getRight(); x += 16)
            g.fillRect (juce::Rectangle<int> (x, y, 8, 8).getIntersection (area));
}
} // namespace

juce::Image ContactSheet::build (const std::vector<Item>& items, const Drawing& draw)
{
    // Panel-sized images get a wide cell of their own row.
    int smallCount = 0;
    int largeCount = 0;
    // This uses the same width test as the placement loop below; if the two disagreed, cells would
    // overlap or fall off the sheet.
    for (const auto& item : items)
        (item.image.getWidth() > 600 ? largeCount : smallCount)++;

    const int width = columns * cell;
    // Wide cells are half the sheet wide, with a height scaled by 1206/1617 plus a caption. For
    // example, 750 * 1206 / 1617 = 559 in integer arithmetic, so each wide cell is 573 pixels
    // tall.
    const int largeHeight = width / 2 * 1206 / 1617 + caption;
    // Rounds up, so 23 small items need 3 rows.
    const int smallRows = (smallCount + columns - 1) / columns;
    // Wide items pair up, so 3 of them take 2 rows.
    const int height = smallRows * (cell + caption) + ((largeCount + 1) / 2) * largeHeight;

    juce::Image sheet (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff202020));

    int small = 0;
    int large = 0;
    // Wide cells start below the last row of small cells.
    const int largeTop = smallRows * (cell + caption);
    for (const auto& item : items)
    {
        juce::Rectangle<int> area;
        if (item.image.getWidth() > 600)
        {
            // Even-numbered wide items go in the left half and odd-numbered ones in the right.
            area = { (large % 2) * (width / 2), largeTop + (large / 2) * largeHeight, width / 2, largeHeight };
            ++large;
        }
        else
        {
            // For example, the 14th small item (small = 13) lands in column 3, row 1, at x 450 and
            // y 164.
            area = { (small % columns) * cell, (small / columns) * (cell + caption), cell, cell + caption };
            ++small;
        }
        // A 3-pixel gutter surrounds each picture, and the caption strip is cut from its bottom.
        auto picture = area.reduced (3);
        const auto label = picture.removeFromBottom (caption);
        checkerboard (g, picture);

        // Frames are stacked vertically in the strip image; rows left over from the integer
        // division are never shown.
        const int frameHeight = item.image.getHeight() / item.frames;
        const auto frames = shownFrames (item.frames);
        // Each shown frame gets an equal slice of the width; a 144-pixel picture with three frames
        // gives 48-pixel slots.
        const int slotWidth = picture.getWidth() / int (frames.size());
        for (size_t i = 0; i < frames.size(); ++i)
        {
            const auto slot = juce::Rectangle<int> (picture.getX() + int (i) * slotWidth, picture.getY(), slotWidth,
                                                    picture.getHeight());
            const auto frame = item.image.getClippedImage ({ 0, frames[i] * frameHeight, item.image.getWidth(), frameHeight });
            // Frames smaller than their slot are centred at native size, and only larger frames
            // are scaled down.
            g.drawImageWithin (frame, slot.getX(), slot.getY(), slot.getWidth(), slot.getHeight(),
                               juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
        }
        // Only multi-frame items show their frame count in parentheses after the name.
        draw.text (g, item.name + (item.frames > 1 ? " (" + juce::String (item.frames) + ")" : juce::String()),
                   label.toFloat(), 10.0f, juce::Colours::white, juce::Justification::centredLeft);
    }
    return sheet;
}
