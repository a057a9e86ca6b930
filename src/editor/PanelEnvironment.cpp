/*
 * Builds the live environment, whose three hooks forward to the framework's one-shot timer,
 * real-time modifier keys and mouse-over-or-dragging query.
 */
#include "editor/PanelEnvironment.h"

PanelEnvironment PanelEnvironment::live()
{
    PanelEnvironment environment;
    environment.callAfterDelay = [] (int ms, Callback callback) { juce::Timer::callAfterDelay (ms, std::move (callback)); };
    environment.heldModifiers = [] { return juce::ModifierKeys::getCurrentModifiersRealtime(); };
    environment.isPointerOver = [] (const juce::Component& c) { return c.isMouseOverOrDragging (true); };
    return environment;
}
