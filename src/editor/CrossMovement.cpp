/*
 * Couples two sliders by listening to the mouse on both. mouseDown() arms only when the held Shift
 * and Command keys exactly match the given flags; it then records which slider was pressed and
 * both values, and starts a 100 ms timer. Each tick moves the partner by the opposite of the
 * dragged slider's change since the last tick. mouseUp() stops the timer and disarms. The dragged
 * slider is recognised by its name.
 */
#include "editor/CrossMovement.h"

namespace
{
constexpr int armingKeys = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier;
const juce::String noSlider { "empty" };
} // namespace

CrossMovement::CrossMovement (juce::Slider& a, juce::Slider& b, juce::ModifierKeys::Flags armingFlags,
                              bool isBidirectional, [[maybe_unused]] bool linearGains)
    : sliderA (a), sliderB (b), bidirectional (isBidirectional), modifierFlags (armingFlags)
{
    // Coupling in decibels of linear gains is not built: every coupled
    // control already holds decibels.
    jassert (! linearGains);

    for (auto* slider : { &sliderA, &sliderB })
    {
        slider->addListener (this);
        slider->addMouseListener (this, false);
    }
}

CrossMovement::~CrossMovement()
{
    stopTimer (sampleTimer);

    for (auto* slider : { &sliderA, &sliderB })
    {
        slider->removeListener (this);
        slider->removeMouseListener (this);
    }
}

void CrossMovement::mouseDown (const juce::MouseEvent& e)
{
    // The event's own modifiers are those of the press; the framework's
    // real-time state is what the keyboard holds now. On Linux the Command
    // key is Ctrl.
    const auto held = juce::ModifierKeys::getCurrentModifiersRealtime().getRawFlags() & armingKeys;

    // With Shift as the flags, Shift alone arms; Shift with Command, or no key at all, does not.
    if (held != (modifierFlags & armingKeys))
        return;

    auto* pressed = e.eventComponent;
    const auto pressedA = pressed == &sliderA;

    if (! pressedA && pressed != &sliderB)
        return;

    draggedSliderName = pressed->getName();
    active = true;
    startTimer (sampleTimer, samplePeriodMs);

    lastDragged = (pressedA ? sliderA : sliderB).getValue();
    lastPartner = (pressedA ? sliderB : sliderA).getValue();
}

void CrossMovement::mouseUp (const juce::MouseEvent&)
{
    stopTimer (sampleTimer);
    draggedSliderName = noSlider;
    active = false;
}

void CrossMovement::timerCallback (int timerId)
{
    if (timerId != sampleTimer)
        return;

    // When B is being dragged, the name test for A fails, so B drives A only if the coupler is
    // bidirectional.
    if (! checkCrossMovement (sliderA, sliderB) && bidirectional)
        checkCrossMovement (sliderB, sliderA);
}

bool CrossMovement::checkCrossMovement (juce::Slider& dragged, juce::Slider& partner)
{
    if (! active || ! dragged.getName().equalsIgnoreCase (draggedSliderName))
        return false;

    const auto value = dragged.getValue();

    if (value == lastDragged)
        return false;

    // A drag from 0 to 2 with the partner at -6 sets the partner to -8.
    partner.setValue (lastPartner - (value - lastDragged), juce::sendNotificationAsync);
    // Both values are read back, so the partner's range-limited value becomes the next baseline.
    lastDragged = dragged.getValue();
    lastPartner = partner.getValue();
    return true;
}
