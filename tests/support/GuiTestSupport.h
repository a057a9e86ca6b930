#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Headless helpers for widget tests: no window exists, so tests call the
// handlers, paint into images and pump the message queue themselves.
namespace GuiTest
{
// A mouse event on the component at the position (component coordinates),
// as the framework would send it to the component and its mouse listeners.
juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                             juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::Point<float> downPosition = { -1.0f, -1.0f });

// Runs every message already posted (async updates, timer callbacks due).
void pumpMessages();

// Keeps running messages for the given time, so real timers fire.
void pumpMessagesFor (int milliseconds);

// The keys the framework reports as held, set for the life of the object.
class HeldKeys
{
public:
    explicit HeldKeys (int flags);
    ~HeldKeys();

private:
    juce::ModifierKeys previous;
};

// The component painted into a transparent ARGB image of its size.
juce::Image paint (juce::Component& component);

// A strip of frames of the given size stacked top to bottom; frame i is
// filled with frameColour (firstIndex + i), so a painted pixel tells which
// frame it shows.
juce::Image strip (int frameWidth, int frameHeight, int frames, int firstIndex = 0);
juce::Colour frameColour (int index);

// The frame index a pixel painted from strip() shows, or -1 for a pixel no
// frame covers.
int frameAt (const juce::Image& image, int x, int y);
} // namespace GuiTest
