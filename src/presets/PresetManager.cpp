#include "presets/PresetManager.h"

#include "presets/PresetFileName.h"
#include "presets/PresetPath.h"
#include "presets/PresetSettings.h"

#include "processor/Globals.h"
#include "processor/Platform.h"
#include "processor/StateBlock.h"

#include <algorithm>
#include <filesystem>

namespace
{
    bool isStateOfThisPlugIn (const juce::XmlElement* xml)
    {
        return xml != nullptr && xml->getTagName().equalsIgnoreCase (Globals::PluginNameInPresetFile);
    }

    // The file's bytes, or none when it is no regular file or larger than
    // any state.
    juce::MemoryBlock readSmallFile (const juce::File& file)
    {
        return PresetPath (file).read (StateBlock::maxBlockSize);
    }

    bool hasPresetExtension (const juce::File& file)
    {
        const auto name = file.getFileName();
        return name.length() > Globals::PresetExtention.length() && name.endsWithIgnoreCase (Globals::PresetExtention);
    }

    // Files whose names begin with a dot are other programs' business (the
    // metadata copies some systems write, temporary files of a write in
    // progress) or a user's hidden preset: never listed, never touched.
    bool isHidden (const juce::File& file)
    {
        return file.getFileName().startsWithChar ('.');
    }

    std::filesystem::path pathOf (const juce::File& file)
    {
        return std::filesystem::u8path (file.getFullPathName().toStdString());
    }

    // Listed here rather than by the framework's directory iterator, which
    // would make a string of every name before any could be looked at: a
    // name that string cannot hold is left out, untouched.
    juce::Array<juce::File> visiblePresetFiles (const juce::File& folder)
    {
        juce::Array<juce::File> files;
        std::error_code error;

        for (std::filesystem::directory_iterator entry (pathOf (folder), error), end; ! error && entry != end;
             entry.increment (error))
        {
            const auto name = entry->path().filename().string();

            if (! PresetFileName::fitsTheFrameworksString (name))
                continue;

            const auto file = folder.getChildFile (juce::String (juce::CharPointer_UTF8 (name.c_str())));

            if (! isHidden (file) && hasPresetExtension (file) && ! PresetPath (file).isFolder())
                files.add (file);
        }

        return files;
    }

    bool comesBefore (const juce::File& a, const juce::File& b)
    {
        const auto nameA = PresetManager::presetNameOf (a);
        const auto nameB = PresetManager::presetNameOf (b);

        if (const auto order = nameA.compareIgnoreCase (nameB); order != 0)
            return order < 0;

        if (const auto order = nameA.compare (nameB); order != 0)
            return order < 0;

        return a.getFileName().compare (b.getFileName()) < 0;
    }

    bool isReservedDeviceName (const juce::String& name)
    {
        static const juce::StringArray devices { "CON", "PRN", "AUX", "NUL",
                                                 "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9",
                                                 "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9" };
        return devices.contains (name.upToFirstOccurrenceOf (".", false, false).trim(), true);
    }
}

//==============================================================================
PresetManager::PresetManager (juce::File folder, bool canWrite)
    : presetsFolder (std::move (folder)), writable (canWrite)
{
}

juce::File PresetManager::defaultPresetsFolder()
{
    return Platform::productFolder().getChildFile ("Presets");
}

bool PresetManager::mayWriteFor (juce::AudioProcessor::WrapperType wrapper, const juce::File& program)
{
    return wrapper != juce::AudioProcessor::wrapperType_Undefined
        && program.getFileNameWithoutExtension() != "juce_lv2_helper";
}

//==============================================================================
juce::Array<juce::File> PresetManager::fillTheFileArray (juce::Array<juce::File> files) const
{
    juce::Array<juce::File> found;

    for (const auto& file : visiblePresetFiles (presetsFolder))
        if (! loadPreset (file).isEmpty())
            found.add (file);

    std::sort (found.begin(), found.end(), comesBefore);
    files.addArray (found);
    return files;
}

juce::Array<juce::File> PresetManager::pushTheDefaultToTop (juce::Array<juce::File> files) const
{
    for (int i = 0; i < files.size(); ++i)
    {
        if (isDefaultPreset (files.getReference (i)))
        {
            files.swap (0, i);
            break;
        }
    }

    return files;
}

juce::Array<juce::File> PresetManager::sortThePresetsAlphabetically (juce::Array<juce::File> files) const
{
    if (files.size() > 2)
        std::sort (files.begin() + 1, files.end(), comesBefore);

    return files;
}

juce::Array<juce::File> PresetManager::parseAndChangeTheIndexNumOFPresets (juce::Array<juce::File> files) const
{
    stampEach (files, [] (juce::XmlElement& root, int position, const juce::File&)
               { PresetSettings::setWhereExists (root, Globals::pPresetIndex, (double) position); });
    return files;
}

juce::Array<juce::File> PresetManager::setPresetNames (juce::Array<juce::File> files) const
{
    stampEach (files, [] (juce::XmlElement& root, int, const juce::File& file)
               { PresetSettings::set (root, Globals::pPresetName, presetNameOf (file)); });
    return files;
}

juce::Array<juce::File> PresetManager::sortedListing() const
{
    return sortThePresetsAlphabetically (pushTheDefaultToTop (fillTheFileArray ({})));
}

juce::Array<juce::File> PresetManager::scan() const
{
    return setPresetNames (parseAndChangeTheIndexNumOFPresets (sortedListing()));
}

void PresetManager::stampEach (const juce::Array<juce::File>& files, const Stamp& stamp) const
{
    for (int i = 0; i < files.size(); ++i)
    {
        const auto& file = files.getReference (i);
        rewritePreset (file, [&stamp, i, &file] (juce::XmlElement& root) { stamp (root, i, file); });
    }
}

// A file that does not hold a state of this plug-in is never rewritten: its
// bytes may be someone's work in a form this version cannot read.
bool PresetManager::rewritePreset (const juce::File& file, const Change& change) const
{
    const auto bytes = readSmallFile (file);
    auto xml = StateBlock::decode (bytes);

    if (! isStateOfThisPlugIn (xml.get()))
        return false;

    change (*xml);
    const auto changed = StateBlock::encode (*xml);

    return changed == bytes || replaceIfUnchangedSince (file, bytes, changed);
}

//==============================================================================
juce::String PresetManager::presetNameOf (const juce::File& file)
{
    return PresetFileName::asText (file.getFileName()).dropLastCharacters (Globals::NumOfCharsToDrop);
}

bool PresetManager::isDefaultPreset (const juce::File& file)
{
    return file.getFileName().equalsIgnoreCase ("Default" + Globals::PresetExtention);
}

juce::File PresetManager::defaultPresetFile() const
{
    // The one every listing puts first, when one holds a preset.
    if (const auto first = presetAt (pushTheDefaultToTop (fillTheFileArray ({})), 0); isDefaultPreset (first))
        return first;

    for (const auto& file : visiblePresetFiles (presetsFolder))
        if (isDefaultPreset (file))
            return file;

    return presetsFolder.getChildFile ("Default" + Globals::PresetExtention);
}

bool PresetManager::writeDefaultIfMissing (const juce::MemoryBlock& state) const
{
    if (! writable)
        return false;

    const auto file = defaultPresetFile();
    const PresetPath path (file);

    // Anything else of that name (a FIFO, a link, a folder, a read-only or
    // unreadable file) is someone's and stays as it is.
    if (! path.isFree() && ! (path.isEmptyFile() && path.mayBeReplaced()))
        return false;

    return presetsFolder.createDirectory() && writePreset (file, state);
}

juce::File PresetManager::presetAt (const juce::Array<juce::File>& files, int index)
{
    return juce::isPositiveAndBelow (index, files.size()) ? files[index] : juce::File();
}

juce::MemoryBlock PresetManager::loadPreset (const juce::File& file)
{
    auto bytes = readSmallFile (file);

    if (! isStateOfThisPlugIn (StateBlock::decode (bytes).get()))
        return {};

    return bytes;
}

juce::File PresetManager::fileForName (const juce::String& name) const
{
    const auto trimmed = name.trim();

    // The longest name a folder entry may have, with the extension added.
    const auto longestName = (size_t) 255 - Globals::PresetExtention.getNumBytesAsUTF8();

    if (trimmed.isEmpty() || trimmed.startsWithChar ('.') || trimmed.endsWithChar ('.')
        || trimmed.containsAnyOf ("/\\:*?\"<>|") || trimmed.getNumBytesAsUTF8() > longestName
        || isReservedDeviceName (trimmed))
        return {};

    for (const auto c : trimmed)
        if (c < 0x20 || c == 0x7f)
            return {};

    const auto file = presetsFolder.getChildFile (trimmed + Globals::PresetExtention);
    return file.getParentDirectory() == presetsFolder ? file : juce::File();
}

bool PresetManager::writePreset (const juce::File& file, const juce::MemoryBlock& block) const
{
    if (! writable || ! isStateOfThisPlugIn (StateBlock::decode (block).get()))
        return false;

    if (readSmallFile (file) == block)
        return true;

    return replaceAtomically (file, block);
}

// Another instance may have rewritten the file since it was read; its version
// is kept rather than overwritten with one stamped from the older bytes.
bool PresetManager::replaceIfUnchangedSince (const juce::File& file, const juce::MemoryBlock& readBefore,
                                             const juce::MemoryBlock& block) const
{
    return readSmallFile (file) == readBefore && replaceAtomically (file, block);
}

bool PresetManager::replaceAtomically (const juce::File& file, const juce::MemoryBlock& block) const
{
    if (! writable || block.isEmpty())
        return false;

    const PresetPath target (file);

    if (! target.isFree() && ! target.mayBeReplaced())
        return false;

    return target.replaceWith (block);
}
