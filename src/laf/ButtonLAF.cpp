/*
 * Draws a toggle button from frames cut out of an artwork strip. The first drawToggleButton
 * attaches the look to its button as a mouse and button listener. Releases then start the
 * momentary reset timer, the blink timer or both, and these reach the button only through a safe
 * pointer. setLightsOff and changeImageOfLAF swap the faces the next draw uses.
 */
#include "laf/ButtonLAF.h"

#include "laf/FilmStrip.h"
#include "resources/Artwork.h"

namespace LAFs
{
namespace
{
constexpr int blinkPeriodMs = 500;

int framesOfType (ButtonLAF::ButtonTypes type)
{
    // Only the A/B copy strip holds two frame pairs (see changeImageOfLAF); every other strip
    // holds an off and an on frame.
    return type == ButtonLAF::abCopy ? 4 : 2;
}
} // namespace

ButtonLAF::ButtonLAF (ButtonTypes type, bool shouldBlink, bool isMomentary)
    : ButtonLAF (type, shouldBlink, isMomentary, Artwork::buttonStrip (type))
{
}

ButtonLAF::ButtonLAF (ButtonTypes type, bool shouldBlink, bool isMomentary, const juce::Image& artwork)
    : buttonType (type),
      blink (shouldBlink),
      momentary (isMomentary),
      frameCount (framesOfType (type)),
      strip (type == clickArea ? juce::Image() : artwork)
{
    cutFrames();
    offImage = FilmStrip::frame (frames, 0);
    onImage = FilmStrip::frame (frames, 1);
}

ButtonLAF::~ButtonLAF()
{
    stopTimer (momentaryTimer);
    stopTimer (blinkTimer);
    detach();
}

void ButtonLAF::cutFrames()
{
    frames = FilmStrip::cut (strip, frameCount);
}

void ButtonLAF::attachTo (juce::Button& button)
{
    // A different button first loses this look's listeners.
    if (attachedButton != &button)
        detach();

    attachedButton = &button;
    button.addMouseListener (this, false);
    button.addListener (this);
    needsAttach = false;
}

// A button that outlives its look must not call back into it.
void ButtonLAF::detach()
{
    if (auto* button = attachedButton.getComponent())
    {
        button->removeMouseListener (this);
        button->removeListener (this);
    }

    attachedButton = nullptr;
}

void ButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    if (needsAttach)
        attachTo (button);

    // The face is centred on imageCentre: centre (50, 40) and size (60, 20) give the area (20, 30,
    // 60, 20).
    imageArea = { imageCentre.x - imageSize.x / 2.0f, imageCentre.y - imageSize.y / 2.0f, imageSize.x, imageSize.y };
    FilmStrip::drawStretched (g, button.getToggleState() ? onImage : offImage, imageArea);
}

void ButtonLAF::mouseUp (const juce::MouseEvent&)
{
    if (momentary)
        startTimer (momentaryTimer, momentaryResetMs);

    if (blink)
    {
        // Each release restarts the blink so that the next tick shows frame 0, the unlit face.
        blinkPhase = true;
        startTimer (blinkTimer, blinkPeriodMs);
    }
}

void ButtonLAF::timerCallback (int timerId)
{
    if (timerId == momentaryTimer)
    {
        if (auto* button = attachedButton.getComponent())
            button->setToggleState (false, juce::dontSendNotification);

        // One-shot: the timer stops after its first tick.
        stopTimer (momentaryTimer);
    }
    else if (timerId == blinkTimer)
    {
        // Alternates the on face between frames 0 and 1 on each 500 ms tick; the off face stays.
        onImage = FilmStrip::frame (frames, blinkPhase ? 0 : 1);
        blinkPhase = ! blinkPhase;
        repaintAttached();
    }
}

void ButtonLAF::repaintAttached()
{
    // The click area has no artwork, so it is not repainted.
    if (auto* button = attachedButton.getComponent(); button != nullptr && buttonType != clickArea)
        button->repaint();
}

void ButtonLAF::setLightsOff (int off)
{
    offImage = FilmStrip::frame (frames, 0);
    onImage = FilmStrip::frame (frames, off != 0 ? 0 : 1);
    repaintAttached();
}

void ButtonLAF::changeImageOfLAF (int abState, int)
{
    if (buttonType != abCopy)
        return;

    cutFrames();
    const auto firstFrame = abState != 0 ? 2 : 0;
    offImage = FilmStrip::frame (frames, firstFrame);
    onImage = FilmStrip::frame (frames, firstFrame + 1);
}
} // namespace LAFs
