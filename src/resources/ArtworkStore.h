#pragma once

#include "resources/ArtworkCatalogue.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

/** The decoded images of the window, shared by every window and every
    instance of the plug-in in the process. An image is decoded the first time
    it is asked for and kept for as long as the store lives.

    The store lives while someone holds it through a
    juce::SharedResourcePointer<ArtworkStore>: every processor does, so the
    images outlive a closed window and the next one opens without decoding,
    and they go, all at once, with the last instance, before the host may
    unload the library. A pointer made for one look-up while nobody holds the
    store decodes for that look-up only.

    Safe to use from any thread; the window asks from the message thread. */
class ArtworkStore
{
public:
    using Entry = ArtworkCatalogue::Image;

    ArtworkStore() = default;

    /** The decoded image of a catalogue entry; null if the embedded data has
        none or cannot be decoded. */
    juce::Image image (const Entry&);

    /** Decodes the entries not decoded yet, several at a time, so that a
        first window waits about as long as its largest image takes. */
    void prepare (const std::vector<const Entry*>&);

    /** How many images were decoded in this process: lets tests see that a
        window reused what an earlier one decoded. */
    static int decodeCount() noexcept;

private:
    static juce::Image decode (const Entry&);
    static size_t indexOf (const Entry&);

    juce::CriticalSection lock;
    std::array<juce::Image, ArtworkCatalogue::imageCount> images;

    JUCE_DECLARE_NON_COPYABLE (ArtworkStore)
};
