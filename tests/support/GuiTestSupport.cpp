/*
 * Gives headless tests synthetic mouse events, manual draining of the message queue, scoped
 * modifier keys, and images of painted components or numbered frame strips; strip and frameAt
 * share one colour encoding of frame indices.
 */
#include "support/GuiTestSupport.h"

namespace juce
{
// The framework's own dispatch step (declared in its message loop source).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace GuiTest
{
juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                             juce::Point<float> downPosition)
{
    const auto now = juce::Time::getCurrentTime();
    // The default down position of -1,-1 means the press was at the event's position.
    const auto down = downPosition.x < 0.0f ? position : downPosition;

    // Press and event share the current time and one click; it counts as dragged only when the
    // press was elsewhere.
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, down, now, 1, down != position };
}

void pumpMessages()
{
    // Stops once the dispatch step finds nothing pending, so messages posted while dispatching
    // also run.
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

void pumpMessagesFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
    {
        pumpMessages();
        juce::Thread::sleep (1);
    }
}

HeldKeys::HeldKeys (int flags) : previous (juce::ModifierKeys::currentModifiers)
{
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (flags);
}

HeldKeys::~HeldKeys()
{
    juce::ModifierKeys::currentModifiers = previous;
}

juce::Image paint (juce::Component& component)
{
    // A zero-sized component still gets a 1 by 1 image.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()),
                       true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

juce::Colour frameColour (int index)
{
    // Green 200 marks a frame; the index's low byte goes to red and the next to blue, so 300 gives
    // red 44, blue 1.
    return juce::Colour ((juce::uint8) (index & 0xff), (juce::uint8) 200, (juce::uint8) ((index >> 8) & 0xff));
}

juce::Image strip (int frameWidth, int frameHeight, int frames, int firstIndex)
{
    juce::Image image (juce::Image::ARGB, frameWidth, frameHeight * frames, true);
    juce::Graphics g (image);

    for (int i = 0; i < frames; ++i)
    {
        g.setColour (frameColour (firstIndex + i));
        g.fillRect (0, i * frameHeight, frameWidth, frameHeight);
    }

    return image;
}

int frameAt (const juce::Image& image, int x, int y)
{
    const auto pixel = image.getPixelAt (x, y);

    // Background pixels fail the alpha test.
    if (pixel.getAlpha() < 255 || pixel.getGreen() != 200)
        return -1;

    return pixel.getRed() | (pixel.getBlue() << 8);
}
} // namespace GuiTest
