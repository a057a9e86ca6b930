/*
 * Maps each artwork request to a catalogue entry by group, id and lamp cell, then asks the
 * process-wide ArtworkStore for the decoded image. prepareWindow hands the store, in one call,
 * every entry a window of a theme shows when it opens. typeface builds its face from the embedded
 * font bytes once and keeps it for the life of the process.
 */
#include "resources/Artwork.h"

#include "resources/ArtworkCatalogue.h"
#include "resources/ArtworkStore.h"

#include "ArtworkData.h"

#include <vector>

namespace Artwork
{
namespace
{
    using Group = ArtworkCatalogue::Group;

    juce::Image load (Group group, int id, int lamp = 0)
    {
        // An unknown group, id and lamp gives a null image without touching the store.
        const auto* entry = ArtworkCatalogue::find (group, id, lamp);
        if (entry == nullptr)
            return {};
        // The local SharedResourcePointer keeps the one shared store alive for at least this call,
        // whether or not a window holds it.
        const juce::SharedResourcePointer<ArtworkStore> store;
        return store->image (*entry);
    }

    // The About box's logo waits for the box; the other theme for its choice.
    bool shownAtOpening (const ArtworkCatalogue::Image& entry, int theme)
    {
        if (entry.group == Group::logo)
            return false;
        // For example, theme 1 wants background_new and overlay_new, but neither old image nor the
        // logo.
        if (entry.group == Group::background || entry.group == Group::overlay)
            return entry.id == theme;
        return true;
    }
} // namespace

void prepareWindow (int theme)
{
    // The pointers point into the catalogue's static table, so they stay valid for as long as the
    // store may keep them.
    std::vector<const ArtworkCatalogue::Image*> wanted;
    for (const auto& entry : ArtworkCatalogue::images())
        if (shownAtOpening (entry, theme))
            wanted.push_back (&entry);

    const juce::SharedResourcePointer<ArtworkStore> store;
    store->prepare (wanted);
}

juce::Image buttonStrip (int buttonType)
{
    return load (Group::button, buttonType);
}

juce::Image sliderStrip (int sliderType)
{
    return load (Group::slider, sliderType);
}

juce::Image faderLedStrip (int led)
{
    return load (Group::faderLed, led);
}

juce::Image lampStrip (int sliderType, int lamp)
{
    // The slider type is the catalogue id, and the lamp picks the cell. An unknown type or cell
    // gives a null image.
    return load (Group::lamp, sliderType, lamp);
}

juce::Image needleStrip (bool red)
{
    // Id 1 is the red needle entry and id 0 the white one.
    return load (Group::needle, red ? 1 : 0);
}

juce::Image grLampStrip()
{
    return load (Group::grLamp, 0);
}

juce::Image grReadoutFrame()
{
    return load (Group::grReadout, 0);
}

juce::Image background (int theme)
{
    return load (Group::background, theme);
}

juce::Image overlay (int theme)
{
    return load (Group::overlay, theme);
}

juce::Image flash (int index)
{
    return load (Group::flash, index);
}

juce::Image aboutLogo()
{
    return load (Group::logo, 0);
}

juce::Typeface::Ptr typeface()
{
    // Made once: every text of every window shares the one typeface object.
    static const juce::Typeface::Ptr face = []() -> juce::Typeface::Ptr
    {
        // When the font is missing, the null result is cached too, so every later call also
        // returns null.
        const auto* font = ArtworkData::find (ArtworkCatalogue::fontName);
        if (font == nullptr)
            return nullptr;
        // The typeface is made from the embedded bytes in memory; no font file is installed.
        return juce::Typeface::createSystemTypefaceFor (font->data, static_cast<size_t> (font->size));
    }();
    return face;
}
} // namespace Artwork
