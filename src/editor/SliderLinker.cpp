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
    offset = lastA - lastB;
}

void SliderLinker::sliderValueChanged (juce::Slider* slider)
{
    if (! linkEnabled || slider == nullptr)
        return;

    // Already at the distance: this also ends the echo of the linker's own move.
    if (sliderA.getValue() - sliderB.getValue() == (double) offset)
        return;

    if (slider->getName().equalsIgnoreCase (sliderA.getName()))
        sliderB.setValue (sliderA.getValue() - (double) offset, juce::sendNotificationAsync);
    else if (slider->getName().equalsIgnoreCase (sliderB.getName()))
        sliderA.setValue (sliderB.getValue() + (double) offset, juce::sendNotificationAsync);
}
