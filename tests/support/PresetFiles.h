#pragma once

#include "presets/PresetManager.h"
#include "processor/StateBlock.h"
#include "support/StateBlockBytes.h"

#include <map>

// Preset files written and read back by hand, independently of the code
// under test.
namespace PresetFiles
{
inline const juce::String extension { ".TamselPreset" };
inline const juce::String declaration { "<?xml version=\"1.0\" encoding=\"UTF-8\"?> " };

// A preset as a plug-in of an older release may have left it: the input
// level, and whatever settings follow it.
inline juce::MemoryBlock presetBlock (double inputValue, const juce::String& settings = {})
{
    return stateBlockOf (declaration + "<Tamsel><PARAM id=\"ov_tamsel_input_sldr\" value=\""
                         + juce::String (inputValue, 1) + "\"/>" + settings + "</Tamsel>");
}

inline juce::String setting (const juce::String& id, const juce::String& value)
{
    return "<EXTRA id=\"" + id + "\" value=\"" + value + "\"/>";
}

// The value of the first element whose id is `id`, "missing", or "no block"
// when the file holds no preset.
inline juce::String settingOf (const juce::File& file, const juce::String& id)
{
    const auto xml = StateBlock::decode (PresetManager::loadPreset (file));

    if (xml == nullptr)
        return "no block";

    for (const auto* child : xml->getChildIterator())
        if (child->getStringAttribute ("id") == id)
            return child->getStringAttribute ("value");

    return "missing";
}

// Every file below `folder` with its bytes, by relative path.
inline std::map<juce::String, juce::MemoryBlock> contentsBelow (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> contents;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
    {
        juce::MemoryBlock bytes;
        entry.getFile().loadFileAsData (bytes);
        contents[entry.getFile().getRelativePathFrom (folder)] = bytes;
    }

    return contents;
}
// Dates every file of `folder` far in the past: a file written since has a
// new date.
inline const juce::Time backdated { 2001, 0, 1, 0, 0 };

inline void backdateEverything (const juce::File& folder)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        entry.getFile().setLastModificationTime (backdated);
}

inline juce::StringArray filesWrittenSinceBackdating (const juce::File& folder)
{
    juce::StringArray written;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        if (entry.getFile().getLastModificationTime() != backdated)
            written.add (entry.getFile().getFileName());
    written.sort (false);
    return written;
}
} // namespace PresetFiles
