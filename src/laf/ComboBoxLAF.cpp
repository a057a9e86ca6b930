/*
 * Paints the preset list's closed box and its popup, and sets the popup's options. Each entry is
 * drawn over a grey fill with a one-pixel black frame and then laid out by the framework's own
 * entry drawing. The options place the popup below the box, at least as wide as it, with one more
 * column for each entriesPerColumn entries, up to maxColumns.
 */
#include "laf/ComboBoxLAF.h"

void ComboBoxLAF::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (popupBackgroundColour);
}

void ComboBoxLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                     bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable* icon, const juce::Colour*)
{
    g.setColour (popupBackgroundColour);
    g.fillRect (area);
    g.setColour (juce::Colour (0xff000000));
    g.drawRect (area, 1);

    // The framework's entry layout, with black text (half alpha when
    // inactive) whatever colour the menu passes.
    setColour (juce::PopupMenu::highlightedTextColourId, highlightedTextColour);
    const juce::Colour black (0xff000000);
    juce::LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                             text, shortcutKeyText, icon, &black);
}

void ComboBoxLAF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                juce::ComboBox& box)
{
    // Boxes inside a ChoicePropertyComponent get square corners; all others get a 3-pixel radius.
    const auto cornerSize = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;
    const juce::Rectangle<int> boxBounds (0, 0, width, height);

    // Written into the box's colours while painting, so its text turns black.
    box.setColour (juce::ComboBox::textColourId, juce::Colour (0xff000000));

    g.setColour (popupBackgroundColour);
    g.fillRoundedRectangle (boxBounds.toFloat(), cornerSize);

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (boxBounds.toFloat().reduced (0.5f, 0.5f), cornerSize, 1.0f);

    // The chevron sits in a 20-pixel zone that ends 5 pixels before the right edge; its three
    // points span 14 pixels and rise 5.
    const juce::Rectangle<int> arrowZone (width - 25, 0, 20, height);
    const auto x = (float) arrowZone.getX();
    const auto centreY = (float) arrowZone.getCentreY();

    juce::Path chevron;
    chevron.startNewSubPath (x + 3.0f, centreY - 2.0f);
    chevron.lineTo (x + 10.0f, centreY + 3.0f);
    chevron.lineTo (x + 17.0f, centreY - 2.0f);

    // A disabled box shows a faint arrow (alpha 0.2 against 0.9).
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (chevron, juce::PathStrokeType (2.0f));
}

juce::PopupMenu::Options ComboBoxLAF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    box.setColour (juce::ComboBox::backgroundColourId, popupBackgroundColour);

    // The framework starts at the minimum and never goes back below it, so
    // the minimum itself must respect the column limit.
    const auto columns = juce::jmin (box.getNumItems() / entriesPerColumn + 1, maxColumns);

    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withItemThatMustBeVisible (box.getSelectedId())
        .withMinimumWidth (box.getWidth())
        .withMinimumNumColumns (columns)
        .withMaximumNumColumns (maxColumns)
        .withStandardItemHeight (label.getHeight())
        .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);
}
