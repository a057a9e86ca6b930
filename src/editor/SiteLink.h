#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A link that opens its address in the system's browser. On Linux the
    framework's link starts the browser as a child of the host that nobody
    collects, which the host then keeps as a zombie; this one starts it the
    way the user guides are opened, never as a child of the host. */
class SiteLink : public juce::HyperlinkButton
{
public:
    using juce::HyperlinkButton::HyperlinkButton;

    /** The program that hands the address to the browser. */
    static constexpr const char* opener = "xdg-open";

protected:
    void clicked() override;

private:
    // Both of the button's click handlers, so that neither hides the other;
    // the modifier keys make no difference to a link.
    void clicked (const juce::ModifierKeys&) override { clicked(); }
};
