#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** What the control panel asks of the world outside it: delayed one-shot
    callbacks, the modifier keys held right now and whether the pointer is over
    a control. The live environment asks the framework; tests hand the panel
    their own, so they can run time forward and hold keys without a display. */
class PanelEnvironment
{
public:
    using Callback = std::function<void()>;

    // Runs the callback once, on the message thread, after the delay in ms.
    std::function<void (int, Callback)> callAfterDelay;

    // The modifier keys as the platform reports them now (polled by timers,
    // so they cannot wait for the next mouse event).
    std::function<juce::ModifierKeys()> heldModifiers;

    // Whether the mouse is over the component or dragging it.
    std::function<bool (const juce::Component&)> isPointerOver;

    static PanelEnvironment live();
};
