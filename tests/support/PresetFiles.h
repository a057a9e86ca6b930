#pragma once

#include "presets/PresetManager.h"
#include "processor/StateBlock.h"
#include "support/StateBlockBytes.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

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

// Written in place, by name: the framework's own replacement goes through a
// temporary file whose name is longer than the file's, which a name near the
// longest a folder entry may have cannot take.
inline void writeRaw (const std::string& path, const juce::MemoryBlock& bytes, mode_t mode = 0644)
{
    std::ofstream (path, std::ios::binary).write (static_cast<const char*> (bytes.getData()), (std::streamsize) bytes.getSize());
    ::chmod (path.c_str(), mode);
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

// What a directory entry is, as `ls -l`, `readlink` and `cat` would show it:
// its own type and mode, where it links to, and the type, mode and bytes of
// what it resolves to. Nothing but a regular file is ever opened.
inline std::string entryOnDisk (const std::string& path)
{
    struct stat own {}, resolved {};

    if (::lstat (path.c_str(), &own) != 0)
        return "absent";

    std::ostringstream out;
    out << std::oct << "type " << (own.st_mode & S_IFMT) << " mode " << (own.st_mode & 07777);

    if (S_ISLNK (own.st_mode))
    {
        char target[4096] {};
        out << " -> " << std::string (target, (size_t) std::max<ssize_t> (0, ::readlink (path.c_str(), target, sizeof (target))));
    }

    if (::stat (path.c_str(), &resolved) != 0)
        return out.str() + " (resolves to nothing)";

    out << ", resolves to type " << (resolved.st_mode & S_IFMT) << " mode " << (resolved.st_mode & 07777);

    if (S_ISREG (resolved.st_mode))
    {
        std::ifstream in (path, std::ios::binary);
        const std::string bytes { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
        out << std::dec << ", " << bytes.size() << " bytes, hash " << std::hash<std::string>() (bytes);
    }

    return out.str();
}
} // namespace PresetFiles
