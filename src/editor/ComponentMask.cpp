/*
 * Four transparent buttons swallow clicks, while the mask itself passes clicks only to its
 * children; setHole() frames a hole with them.
 */
#include "editor/ComponentMask.h"

ComponentMask::ComponentMask()
{
    setOpaque (false);
    setInterceptsMouseClicks (false, true);

    for (auto& blocker : blockers)
    {
        blocker.setAlpha (0.0f);
        addAndMakeVisible (blocker);
    }
}

void ComponentMask::setHole (juce::Rectangle<float> hole)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto holeBottom = hole.getY() + hole.getHeight();
    const auto holeRight = hole.getX() + hole.getWidth();

    const auto place = [this] (Blocker b, float x, float y, float width, float height)
    {
        blockers[(size_t) b].setBounds ((int) x, (int) y, (int) width, (int) height);
    };

    place (top, 0.0f, 0.0f, w, hole.getY());
    place (bottom, 0.0f, holeBottom, w, h - holeBottom);
    // The left and right strips span the full height and overlap top and bottom: a hole of (10,
    // 20, 30, 40) in a 100 x 100 mask gives a left strip 10 wide and a right strip starting at x
    // 40.
    place (left, 0.0f, 0.0f, hole.getX(), h);
    place (right, holeRight, 0.0f, w - holeRight, h);
}
