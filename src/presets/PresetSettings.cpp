/*
 * Reads and writes settings kept as Globals::pEXTRATree children of a preset's XML root. Both
 * setters run setEach, which updates every matching child; set then appends a new child only when
 * setEach found none.
 */
#include "presets/PresetSettings.h"

#include "processor/Globals.h"

namespace
{
    const juce::Identifier idAttribute { "id" };
    const juce::Identifier valueAttribute { "value" };

    bool setEach (juce::XmlElement& root, const juce::String& id, const juce::var& value)
    {
        bool found = false;

        // There is no early exit, so duplicates with the same id, in any letter case, all receive
        // the value.
        for (auto* child : root.getChildIterator())
        {
            if (! PresetSettings::matches (*child, id))
                continue;

            found = true;

            // Values are compared as text, so an equal value leaves the attribute untouched.
            if (child->getStringAttribute (valueAttribute) != value.toString())
                child->setAttribute (valueAttribute, value.toString());
        }

        return found;
    }
}

bool PresetSettings::matches (const juce::XmlElement& element, const juce::String& id)
{
    return element.getTagName().equalsIgnoreCase (Globals::pEXTRATree)
        && element.getStringAttribute (idAttribute).equalsIgnoreCase (id);
}

void PresetSettings::set (juce::XmlElement& root, const juce::String& id, const juce::var& value)
{
    if (setEach (root, id, value))
        return;

    auto* element = root.createNewChildElement (Globals::pEXTRATree);
    element->setAttribute (idAttribute, id);
    element->setAttribute (valueAttribute, value.toString());
}

void PresetSettings::setWhereExists (juce::XmlElement& root, const juce::String& id, const juce::var& value)
{
    setEach (root, id, value);
}
