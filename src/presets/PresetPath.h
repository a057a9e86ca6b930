#pragma once

#include <juce_core/juce_core.h>

#include <sys/stat.h>

// What lies at a path of the presets folder, looked at without opening it,
// and the only way the library reads or replaces what is there.
//
// The folder's entries may be anything someone put there: a FIFO whose open
// never returns, a device that never ends, a link into a synced folder, a
// file its owner made read-only. The library reads only regular files (also
// through a link), and replaces only a regular file that is no link and that
// may be written. Permission bits are judged by the plug-in itself as well
// as by the system, because a process running as root passes every check of
// the system.
class PresetPath
{
public:
    explicit PresetPath (const juce::File& file);

    // Nothing at all is there, not even a link that leads nowhere.
    bool isFree() const noexcept;

    bool isFolder() const noexcept;

    // A regular file, directly or through a link, with a read permission bit.
    bool isReadable() const noexcept;

    // A regular file of its own (no link) that the process may write and
    // whose permission bits let anyone write it.
    bool mayBeReplaced() const noexcept;

    bool isEmptyFile() const noexcept;

    // The bytes of a readable file of at most `maxSize` bytes, read without
    // ever blocking on the open; none for anything else.
    juce::MemoryBlock read (size_t maxSize) const;

    // Puts `bytes` here through a temporary copy renamed over the path. A
    // file replaced keeps its permissions, and its owner and group where the
    // process may give them away. Only the caller judges whether the path
    // may be replaced.
    bool replaceWith (const juce::MemoryBlock& bytes) const;

private:
    juce::File file;
    struct stat own {}, resolved {};
    bool hasEntry = false, resolves = false, free = false;
};
