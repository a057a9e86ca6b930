#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** A transparent frame of four click-absorbing strips laid over a slider: the
    slider can be clicked or dragged only through the hole in the middle. The
    mask itself takes no clicks; its strips take them and do nothing. */
class ComponentMask : public juce::Component
{
public:
    enum Blocker { top = 0, bottom, left, right };

    ComponentMask();
    ~ComponentMask() override = default;

    void paint (juce::Graphics&) override {}
    void resized() override {}

    /** Places the strips around the hole (in the mask's own coordinates);
        call after the mask has its size. */
    void setHole (juce::Rectangle<float> hole);

    juce::Rectangle<int> getBlockerBounds (Blocker b) const { return blockers[(size_t) b].getBounds(); }

private:
    std::array<juce::TextButton, 4> blockers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentMask)
};
