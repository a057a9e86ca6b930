#pragma once

#include "resources/ArtworkCatalogue.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>
#include <vector>

/** The decoded images of the window, shared by every window and every
    instance of the plug-in in the process. An image is decoded the first time
    it is asked for and kept while a window is open, so that windows of all
    instances share one decode.

    The images are large (a theme's set is over 100 MiB), so a session with
    every window closed should not hold them: after the last window closes
    they stay for a grace, so that a window opened again soon decodes nothing,
    and then go. A window keeps its own references to what it shows, so
    nothing it paints is ever freed under it.

    Every processor holds the store through a
    juce::SharedResourcePointer<ArtworkStore>, so the store and its timer go,
    with whatever images it still holds, with the last instance, before the
    host may unload the library. A pointer made for one look-up while nobody
    holds the store decodes for that look-up only.

    Look-ups are safe from any thread; windows open and close, and the grace
    runs out, on the message thread. */
class ArtworkStore : private juce::Timer
{
public:
    using Entry = ArtworkCatalogue::Image;

    /** A window's claim on the images, for as long as the window lives. */
    class Window
    {
    public:
        Window();
        ~Window();

    private:
        juce::SharedResourcePointer<ArtworkStore> store;

        JUCE_DECLARE_NON_COPYABLE (Window)
    };

    /** How long the images stay after the last window closed. */
    static constexpr int defaultGraceMs = 20000;

    ArtworkStore() = default;
    ~ArtworkStore() override;

    /** The decoded image of a catalogue entry; null if the embedded data has
        none or cannot be decoded. */
    juce::Image image (const Entry&);

    /** Decodes the entries not decoded yet, several at a time, so that a
        first window waits about as long as its largest image takes. */
    void prepare (const std::vector<const Entry*>&);

    /** Shortens (or lengthens) the grace from the next time it starts: lets
        tests see the images go without waiting the whole grace. */
    void setGrace (int milliseconds) noexcept { graceMs = milliseconds; }

    /** How many images were decoded in this process: lets tests see that a
        window reused what an earlier one decoded. */
    static int decodeCount() noexcept;

private:
    static juce::Image decode (const Entry&);
    static size_t indexOf (const Entry&);

    void windowOpened();
    void windowClosed();
    void startGraceIfNoWindow();
    void timerCallback() override;
    void releaseImages();

    juce::CriticalSection lock;
    std::array<juce::Image, ArtworkCatalogue::imageCount> images;
    int openWindows = 0;
    std::atomic<int> graceMs { defaultGraceMs };

    JUCE_DECLARE_NON_COPYABLE (ArtworkStore)
};
