#include "presets/PresetPath.h"

#include "presets/TemporaryCopy.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace
{
    constexpr mode_t anyRead = S_IRUSR | S_IRGRP | S_IROTH;
    constexpr mode_t anyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

    bool isSmallRegularFile (const struct stat& status, size_t maxSize)
    {
        return S_ISREG (status.st_mode) && status.st_size >= 0 && (size_t) status.st_size <= maxSize;
    }

    // Reads to the end, but never more than `maxSize` + 1 bytes: a file that
    // has grown past the bound since it was looked at is not taken.
    juce::MemoryBlock readAll (int fd, size_t expectedSize, size_t maxSize)
    {
        juce::MemoryBlock bytes (expectedSize + 1);
        size_t got = 0;

        for (;;)
        {
            if (got == bytes.getSize())
            {
                if (got > maxSize)
                    return {};

                bytes.setSize (maxSize + 1);
            }

            const auto n = ::read (fd, static_cast<char*> (bytes.getData()) + got, bytes.getSize() - got);

            if (n == 0)
                break;

            if (n < 0 && errno == EINTR)
                continue;

            if (n < 0)
                return {};

            got += (size_t) n;
        }

        bytes.setSize (got);
        return bytes;
    }
}

PresetPath::PresetPath (const juce::File& f) : file (f)
{
    const auto* path = file.getFullPathName().toRawUTF8();
    hasEntry = ::lstat (path, &own) == 0;
    free = ! hasEntry && errno == ENOENT && file != juce::File();
    resolves = hasEntry && ::stat (path, &resolved) == 0;
}

bool PresetPath::isFree() const noexcept
{
    return free;
}

bool PresetPath::isFolder() const noexcept
{
    return resolves && S_ISDIR (resolved.st_mode);
}

bool PresetPath::isReadable() const noexcept
{
    return resolves && S_ISREG (resolved.st_mode) && (resolved.st_mode & anyRead) != 0;
}

bool PresetPath::mayBeReplaced() const noexcept
{
    return hasEntry && S_ISREG (own.st_mode) && (own.st_mode & anyWrite) != 0
        && ::access (file.getFullPathName().toRawUTF8(), W_OK) == 0;
}

bool PresetPath::isEmptyFile() const noexcept
{
    return hasEntry && S_ISREG (own.st_mode) && own.st_size == 0;
}

// The type is checked again on what was opened: the entry may have become
// something else since it was looked at. O_NONBLOCK keeps an open of a FIFO
// from waiting for a writer.
juce::MemoryBlock PresetPath::read (size_t maxSize) const
{
    if (! isReadable() || ! isSmallRegularFile (resolved, maxSize))
        return {};

    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (fd < 0)
        return {};

    juce::MemoryBlock bytes;
    struct stat opened {};

    if (::fstat (fd, &opened) == 0 && isSmallRegularFile (opened, maxSize))
        bytes = readAll (fd, (size_t) opened.st_size, maxSize);

    ::close (fd);
    return bytes;
}

// A new preset gets the mode new presets have always had (0644 less the
// umask); a copy that replaces one stays private until it has that one's.
bool PresetPath::replaceWith (const juce::MemoryBlock& bytes) const
{
    TemporaryCopy copy (file.getParentDirectory(), hasEntry ? S_IRUSR | S_IWUSR : 0644);
    return copy.write (bytes) && (! hasEntry || copy.takeOwnerAndModeOf (own)) && copy.replace (file);
}
