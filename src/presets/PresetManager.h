#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The preset library: one flat folder of preset files, each holding exactly
// one state block, listed with the Default preset first and the others by
// name, and stamped with their list position and their name.
//
// The folder is shared by every instance in every host on the machine, and
// its files may come from anyone. So the library deletes nothing, leaves out
// files it cannot use (hidden ones, ones that are not a state of this plug-in,
// anything that is not a regular file) without touching them, writes a file
// only when its bytes change, and then as a whole through a temporary file
// renamed over it, so another instance never sees half a file. A preset that
// is a link, or that may not be written, is listed and loads but is never
// replaced; one that is replaced keeps its permissions, and its owner and
// group where the process may give them away.
class PresetManager
{
public:
    // A library that never writes (`writable` false) still lists and reads.
    explicit PresetManager (juce::File folder, bool writable = true);

    // "<shared documents>/Orvane/Tamsel/Presets".
    static juce::File defaultPresetsFolder();

    // Whether an instance made by this wrapper, in this program, may write to
    // the library: not while the build's LV2 helper constructs the processor
    // to describe it, nor when no plug-in format made it.
    static bool mayWriteFor (juce::AudioProcessor::WrapperType wrapper, const juce::File& program);

    bool isWritable() const noexcept { return writable; }

    //==========================================================================
    // The steps, chained by the callers from an empty list. Each takes the
    // list and returns the new one.

    // `files` with the folder's usable preset files appended, in name order.
    juce::Array<juce::File> fillTheFileArray (juce::Array<juce::File> files) const;

    // The first Default preset (name compared ignoring case) moved to slot 0.
    juce::Array<juce::File> pushTheDefaultToTop (juce::Array<juce::File> files) const;

    // Slots 1 onwards by name ignoring case; names equal but for case in a
    // fixed order, so every scan gives the same list.
    juce::Array<juce::File> sortThePresetsAlphabetically (juce::Array<juce::File> files) const;

    // Each file's list position into its existing preset-index settings.
    juce::Array<juce::File> parseAndChangeTheIndexNumOFPresets (juce::Array<juce::File> files) const;

    // Each file's name into its preset-name setting, added when missing.
    juce::Array<juce::File> setPresetNames (juce::Array<juce::File> files) const;

    // fill, push, sort.
    juce::Array<juce::File> sortedListing() const;

    // fill, push, sort, index, names.
    juce::Array<juce::File> scan() const;

    //==========================================================================
    // The file name without the extension, as text XML can hold (a name's
    // bytes need not be UTF-8).
    static juce::String presetNameOf (const juce::File& file);
    static bool isDefaultPreset (const juce::File& file);

    // The Default preset's file: the one listed first, whatever its letter
    // case; else one present that holds no preset; else "Default" with the
    // extension.
    juce::File defaultPresetFile() const;

    // Writes `state` as the Default preset when the folder has none (or only
    // an empty file of that name that may be replaced), creating the folder.
    // True when written.
    bool writeDefaultIfMissing (const juce::MemoryBlock& state) const;

    // The file at `index`, or none when the index is outside the list.
    static juce::File presetAt (const juce::Array<juce::File>& files, int index);

    // The file's bytes when it holds a state block, else an empty block.
    static juce::MemoryBlock loadPreset (const juce::File& file);

    // The file for a preset name typed by the user: always directly inside the
    // presets folder; none when the name cannot be a file name there (empty,
    // hidden, a path, characters some file system refuses, a device name).
    juce::File fileForName (const juce::String& name) const;

    // Replaces the file with `block` when that is a state block and differs
    // from what the file holds, and the file is absent or may be replaced.
    // True when the file holds `block` afterwards.
    bool writePreset (const juce::File& file, const juce::MemoryBlock& block) const;

    // Reads the file's state, lets `change` edit it and writes the result back
    // when its bytes differ, unless another writer changed the file meanwhile.
    // A file that holds no state of this plug-in is left as it is. True when
    // the file holds the changed state afterwards.
    using Change = std::function<void (juce::XmlElement& root)>;
    bool rewritePreset (const juce::File& file, const Change& change) const;

    const juce::File presetsFolder;

private:
    using Stamp = std::function<void (juce::XmlElement& root, int position, const juce::File& file)>;
    void stampEach (const juce::Array<juce::File>& files, const Stamp& stamp) const;
    bool replaceIfUnchangedSince (const juce::File& file, const juce::MemoryBlock& readBefore,
                                  const juce::MemoryBlock& block) const;
    bool replaceAtomically (const juce::File& file, const juce::MemoryBlock& block) const;

    const bool writable;
};
