#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the preset list: a light grey closed box with a black text and
    a chevron, and a light grey popup with a thin black frame round every
    entry that opens below the box in as many columns as the list needs. */
class ComboBoxLAF : public juce::LookAndFeel_V4
{
public:
    ComboBoxLAF() = default;
    ~ComboBoxLAF() override = default;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;

    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    // Entries per popup column before another column opens, and the most
    // columns the popup may have.
    static constexpr int entriesPerColumn = 15;
    static constexpr int maxColumns = 9;

    // Set by the preset bar's previous and next buttons, read by its
    // selection handling; this look only keeps it.
    int userChangedPreset = 0;

    juce::Colour popupBackgroundColour { 0xffc9c9c9 };
    juce::Colour highlightedTextColour { 0xffffffff };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxLAF)
};
