#pragma once

#include <juce_core/juce_core.h>

#include <string>

#include <sys/stat.h>

// The new bytes of a file, written beside it under a short hidden name of
// their own, put on disk and then renamed over the file, so that a reader
// sees the old file or the new one, whole, even after a power cut. A copy
// that never replaced the file is removed when it goes.
//
// The name is short whatever the file's name: a name that embedded the
// file's own could pass the longest name a folder entry may have.
class TemporaryCopy
{
public:
    // Created empty in `folder` with `mode` (less the umask), or not at all
    // (see isOpen) when the folder takes no new file.
    TemporaryCopy (const juce::File& folder, mode_t mode);
    ~TemporaryCopy();

    TemporaryCopy (const TemporaryCopy&) = delete;
    TemporaryCopy& operator= (const TemporaryCopy&) = delete;

    bool isOpen() const noexcept { return fd >= 0; }

    // All of the bytes, or false.
    bool write (const juce::MemoryBlock& bytes);

    // The mode of `original` always; its owner and group where the process
    // may give them away, else the process's own, as an editor's save by
    // rename leaves them.
    bool takeOwnerAndModeOf (const struct stat& original);

    // Puts the bytes on disk, renames the copy over `file` and puts the
    // folder's new entry on disk.
    bool replace (const juce::File& file);

private:
    juce::File folder;
    std::string path;
    int fd = -1;
};
