#pragma once

#include <juce_core/juce_core.h>

// Settings inside a preset's state as the processor keeps them: "EXTRA"
// elements whose "id" names the setting (matched ignoring case, as the
// processor's own accessors do) and whose "value" holds it.
class PresetSettings
{
public:
    // Sets every matching element's value; appends one when none matches.
    static void set (juce::XmlElement& root, const juce::String& id, const juce::var& value);

    // Sets every matching element's value; appends nothing.
    static void setWhereExists (juce::XmlElement& root, const juce::String& id, const juce::var& value);

    static bool matches (const juce::XmlElement& element, const juce::String& id);
};
