/*
 * Couples two sliders while the link is on. It registers as value and mouse listener on both, in
 * the constructor, and removes itself from both in the destructor. Drag start and end mark the
 * slider under a user gesture. A change from that slider, or the returning echo of the linker's
 * own move, sets the other slider at the distance captured by enableLink.
 */
#include "editor/SliderLinker.h"

SliderLinker::SliderLinker (juce::Slider& a, juce::Slider& b) : sliderA (a), sliderB (b)
{
    for (auto* slider : { &sliderA, &sliderB })
    {
        slider->addListener (this);
        slider->addMouseListener (this, false);
    }
}

SliderLinker::~SliderLinker()
{
    for (auto* slider : { &sliderA, &sliderB })
    {
        slider->removeListener (this);
        slider->removeMouseListener (this);
    }
}

void SliderLinker::enableLink (bool on)
{
    linkEnabled = on;
    lastA = (float) sliderA.getValue();
    lastB = (float) sliderB.getValue();
    // With A at -3 and B at -6 the offset is 3, so dragging A to -1 sets B to -4.
    offset = lastA - lastB;
}

void SliderLinker::sliderDragStarted (juce::Slider* slider)
{
    if (slider == &sliderA || slider == &sliderB)
        gestureSlider = slider;
}

void SliderLinker::sliderDragEnded (juce::Slider* slider)
{
    if (slider == gestureSlider)
        gestureSlider = nullptr;
}

void SliderLinker::sliderValueChanged (juce::Slider* slider)
{
    const auto isEcho = slider != nullptr && slider == echoSlider;

    if (isEcho)
        echoSlider = nullptr;

    // A change from automation, a load or the follower itself stops here unless it is the echo of
    // the linker's own move.
    if (! linkEnabled || slider == nullptr || (slider != gestureSlider && ! isEcho))
        return;

    // Already at the distance: this also ends the echo of the linker's own move.
    if (sliderA.getValue() - sliderB.getValue() == (double) offset)
        return;

    // The moved slider is matched by name, ignoring case: A's move sets B to A minus offset, B's
    // move sets A to B plus offset.
    if (slider->getName().equalsIgnoreCase (sliderA.getName()))
        moveFollower (sliderB, sliderA.getValue() - (double) offset);
    else if (slider->getName().equalsIgnoreCase (sliderB.getName()))
        moveFollower (sliderA, sliderB.getValue() + (double) offset);
}

void SliderLinker::moveFollower (juce::Slider& follower, double value)
{
    const auto before = follower.getValue();
    // The asynchronous change arrives later through sliderValueChanged, which echoSlider lets
    // through once.
    follower.setValue (value, juce::sendNotificationAsync);

    // Only a move that happened sends its change back.
    if (follower.getValue() != before)
        echoSlider = &follower;
}
