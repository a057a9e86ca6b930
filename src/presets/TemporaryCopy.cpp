#include "presets/TemporaryCopy.h"

#include <atomic>
#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <unistd.h>

namespace
{
    constexpr int maxAttempts = 32;

    // Hidden and without the preset extension, so no listing ever shows it.
    // Another writer's copy may hold any name of this form at the same time:
    // the creation refuses a name in use and the next attempt draws another.
    std::string temporaryName()
    {
        static std::atomic<std::uint64_t> made { 0 };
        std::uint64_t random = 0;

        if (::getentropy (&random, sizeof (random)) != 0)
            random = (std::uint64_t) juce::Time::getHighResolutionTicks() ^ ((std::uint64_t) ::getpid() << 32);

        random ^= made.fetch_add (1, std::memory_order_relaxed);
        return ".tamsel-" + juce::String::toHexString ((juce::int64) random).paddedLeft ('0', 16).toStdString() + ".tmp";
    }

    int createExclusively (const std::string& path, mode_t mode)
    {
        for (;;)
        {
            const auto fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);

            if (fd >= 0 || errno != EINTR)
                return fd;
        }
    }

    bool writeAll (int fd, const char* data, size_t size)
    {
        while (size > 0)
        {
            const auto n = ::write (fd, data, size);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                return false;

            data += n;
            size -= (size_t) n;
        }

        return true;
    }

    // The group alone when the owner cannot be given away; the process's own
    // when neither can.
    bool carryOwner (int fd, const struct stat& original)
    {
        return ::fchown (fd, original.st_uid, original.st_gid) == 0 || ::fchown (fd, (uid_t) -1, original.st_gid) == 0;
    }

    // Some file systems cannot sync a folder; the rename has happened anyway.
    void syncFolder (const juce::File& folder)
    {
        const auto fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (fd >= 0)
        {
            ::fsync (fd);
            ::close (fd);
        }
    }
}

TemporaryCopy::TemporaryCopy (const juce::File& f, mode_t mode) : folder (f)
{
    const auto folderPath = folder.getFullPathName().toStdString();

    for (int attempt = 0; attempt < maxAttempts && fd < 0; ++attempt)
    {
        path = folderPath + "/" + temporaryName();
        fd = createExclusively (path, mode);

        if (fd < 0 && errno != EEXIST)
            break;
    }

    if (fd < 0)
        path.clear();
}

TemporaryCopy::~TemporaryCopy()
{
    if (fd >= 0)
        ::close (fd);

    if (! path.empty())
        ::unlink (path.c_str());
}

bool TemporaryCopy::write (const juce::MemoryBlock& bytes)
{
    return isOpen() && writeAll (fd, static_cast<const char*> (bytes.getData()), bytes.getSize());
}

// Changing the owner clears the set-id bits, so the mode comes last.
bool TemporaryCopy::takeOwnerAndModeOf (const struct stat& original)
{
    if (! isOpen())
        return false;

    carryOwner (fd, original);
    return ::fchmod (fd, original.st_mode & 07777) == 0;
}

bool TemporaryCopy::replace (const juce::File& file)
{
    if (! isOpen() || ::fsync (fd) != 0)
        return false;

    const auto closed = ::close (fd) == 0;
    fd = -1;

    if (! closed || ::rename (path.c_str(), file.getFullPathName().toRawUTF8()) != 0)
        return false;

    path.clear();
    syncFolder (folder);
    return true;
}
