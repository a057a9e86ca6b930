#pragma once

#include "presets/PresetManager.h"

// Options that hold for every instance on the machine (the dimming transition
// and the theme option) rather than for one state. They live as "EXTRA"
// elements in every preset file, so every preset carries them and a new
// instance finds them in whatever it loads; they are read from the Default
// preset. The Default also holds the window size a new editor opens with.
//
// Message thread. Files that hold no state of this plug-in are never touched,
// and a file is rewritten only when its bytes change.
class GlobalOptions
{
public:
    explicit GlobalOptions (const PresetManager& library);

    // The option's value as text, or "InvalidTree" when the Default preset (the
    // first preset listed when there is none) does not hold it. An option is
    // the first child of `tree`'s tag whose first attribute is `key`; its
    // value is the child's second attribute.
    juce::var getGlobalOption (const juce::String& tree, const juce::String& key) const;

    // Writes `value` into every preset, adding the option where it is missing.
    void setGlobalOption (const juce::String& tree, const juce::String& key,
                          const juce::var& value, const juce::var& initialValue) const;

    // Stores the size in the Default preset the library lists first. A Default
    // that holds no size yet gets the design size instead. True when the
    // Default holds the new entries afterwards.
    bool setDefaultSize (double width, double height) const;

    // Puts the current global values into a preset about to be written, so
    // that writing it never brings back an older value for everyone: each
    // option is set to its global value, or removed when no preset holds one.
    void carryInto (juce::XmlElement& root) const;

    // The dimming option as read: on unless a preset holds a value that reads
    // as the integer 0.
    static bool isDimmingOn (const juce::var& option);

private:
    std::unique_ptr<juce::XmlElement> readDefault() const;

    const PresetManager& library;
};
