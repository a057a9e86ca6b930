/*
 * Reads and writes global options as child elements of preset roots: an option is a child whose
 * tag matches the tree name, ignoring case, and whose first attribute equals the key, with its
 * value in the second. Reads go to the Default preset; setGlobalOption rewrites every preset
 * through the library, setDefaultSize only the Default file, and carryInto copies the Default's
 * carried options into a root before it is saved. A missing or foreign root, or a missing option,
 * reads as the text InvalidTree.
 */
#include "presets/GlobalOptions.h"

#include "processor/Globals.h"
#include "processor/StateBlock.h"

namespace
{
    const juce::Identifier idAttribute { "id" };
    const juce::Identifier valueAttribute { "value" };
    const juce::String invalidTree { "InvalidTree" };

    // Only the value of the first attribute is compared, case-sensitively; its name is not
    // checked, so an element with any first attribute equal to key counts.
    bool isOption (const juce::XmlElement& element, const juce::String& tree, const juce::String& key)
    {
        return element.getTagName().equalsIgnoreCase (tree)
            && element.getNumAttributes() > 0
            && element.getAttributeValue (0) == key;
    }

    const juce::XmlElement* findOption (const juce::XmlElement& root, const juce::String& tree, const juce::String& key)
    {
        for (const auto* child : root.getChildIterator())
            if (isOption (*child, tree, key))
                return child;

        return nullptr;
    }

    juce::var valueOf (const juce::XmlElement* root, const juce::String& tree, const juce::String& key)
    {
        if (root == nullptr || ! root->getTagName().equalsIgnoreCase (Globals::PluginNameInPresetFile))
            return invalidTree;

        // An option holding only its id reads as empty text, not as InvalidTree.
        if (const auto* option = findOption (*root, tree, key))
            return option->getNumAttributes() > 1 ? option->getAttributeValue (1) : juce::String();

        return invalidTree;
    }

    void setOption (juce::XmlElement& root, const juce::String& tree, const juce::String& key,
                    const juce::var& value, const juce::var& initialValue)
    {
        // The element added here is matched by the loop below too, and every duplicate is set, so
        // all matching children end with value.
        if (findOption (root, tree, key) == nullptr)
        {
            auto* element = root.createNewChildElement (tree);
            element->setAttribute (idAttribute, key);
            element->setAttribute (valueAttribute, initialValue.toString());
        }

        for (auto* child : root.getChildIterator())
            if (isOption (*child, tree, key))
                child->setAttribute (valueAttribute, value.toString());
    }

    void removeOption (juce::XmlElement& root, const juce::String& tree, const juce::String& key)
    {
        for (auto* child = root.getFirstChildElement(); child != nullptr;)
        {
            // The next sibling is read first because removeChildElement with true deletes the
            // child.
            auto* next = child->getNextElement();

            if (isOption (*child, tree, key))
                root.removeChildElement (child, true);

            child = next;
        }
    }

    void setSize (juce::XmlElement& root, const juce::String& key, double value)
    {
        bool found = false;

        for (auto* child : root.getChildIterator())
        {
            if (child->getTagName().equalsIgnoreCase (Globals::pEXTRATree)
                && child->getNumAttributes() > 0 && child->getAttributeValue (0) == key)
            {
                // Every matching entry gets the size; a new one is appended only when none
                // matched.
                child->setAttribute (valueAttribute, value);
                found = true;
            }
        }

        if (found)
            return;

        auto* element = root.createNewChildElement (Globals::pEXTRATree);
        element->setAttribute (idAttribute, key);
        element->setAttribute (valueAttribute, value);
    }

    const juce::StringArray& carriedOptions()
    {
        static const juce::StringArray keys { Globals::pFXSwitch, Globals::pThemeOpt };
        return keys;
    }
}

GlobalOptions::GlobalOptions (const PresetManager& presetLibrary)
    : library (presetLibrary)
{
}

std::unique_ptr<juce::XmlElement> GlobalOptions::readDefault() const
{
    // With the Default moved to the top, index 0 is the Default, or the first preset when none
    // exists.
    const auto files = library.pushTheDefaultToTop (library.fillTheFileArray ({}));
    return StateBlock::decode (PresetManager::loadPreset (PresetManager::presetAt (files, 0)));
}

juce::var GlobalOptions::getGlobalOption (const juce::String& tree, const juce::String& key) const
{
    return valueOf (readDefault().get(), tree, key);
}

void GlobalOptions::setGlobalOption (const juce::String& tree, const juce::String& key,
                                     const juce::var& value, const juce::var& initialValue) const
{
    for (const auto& file : library.fillTheFileArray ({}))
        library.rewritePreset (file, [&] (juce::XmlElement& root) { setOption (root, tree, key, value, initialValue); });
}

// The size chosen is stored the first time as well: a Default without size
// entries would otherwise get the design size, and the user's choice would
// only count when made a second time.
// Only the Default that every reader finds: a second file that differs from it
// only in letter case is some user's preset.
bool GlobalOptions::setDefaultSize (double width, double height) const
{
    return library.rewritePreset (library.defaultPresetFile(), [width, height] (juce::XmlElement& root)
    {
        setSize (root, Globals::pWindowWidth, width);
        setSize (root, Globals::pWindowHeight, height);
    });
}

void GlobalOptions::carryInto (juce::XmlElement& root) const
{
    const auto defaults = readDefault();

    for (const auto& key : carriedOptions())
    {
        const auto global = valueOf (defaults.get(), Globals::pEXTRATree, key);

        // Comparing with the marker also removes the option when the Default cannot be read, so
        // nothing is kept that no global value backs.
        if (global.toString() == invalidTree)
            removeOption (root, Globals::pEXTRATree, key);
        else
            setOption (root, Globals::pEXTRATree, key, global, global);
    }
}

bool GlobalOptions::isDimmingOn (const juce::var& option)
{
    const auto text = option.toString();
    // "InvalidTree" and "1" read as on; "0" is off, and so is any text getIntValue reads as 0,
    // such as empty text.
    return text.equalsIgnoreCase (invalidTree) || text.getIntValue() != 0;
}
