#include "resources/ArtworkStore.h"

#include "ArtworkData.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#if defined(__linux__)
    #include <sys/mman.h>
    #include <unistd.h>
#endif

#if defined(__GLIBC__)
    #include <malloc.h>
#endif

namespace
{
std::atomic<int> decodes { 0 };

// The needle strips alone take most of a first decode, so more threads than
// this would only wait for them.
constexpr unsigned maxDecodeThreads = 4;

size_t pixelCount (const ArtworkStore::Entry& entry)
{
    return (size_t) entry.width * (size_t) entry.height;
}

// The decoder holds a scratch copy of the pixels beside the image. On a
// thread of its own, glibc places them in a heap of at most 64 MiB; when both
// do not fit, the scratch is carved from the top of that heap and stays
// resident there once freed, since nothing trims the top of a thread's arena.
// Such images are decoded by the calling thread, whose heap is trimmed.
bool decodedByTheCallingThread (const ArtworkStore::Entry& entry)
{
    constexpr size_t threadHeapBytes = (size_t) 64 << 20;
    return 2 * pixelCount (entry) * 4 > threadHeapBytes;
}

// Hands the pages of pixels that are about to be freed back to the system.
// They were allocated on the decode threads, each of which had an allocator
// arena of its own, and glibc keeps the memory freed at the top of such an
// arena resident: no allocator call trims it. Only the store's own pixels,
// which nobody else can read any more, and only pages wholly inside them.
void discardPixels (const juce::Image& image)
{
#if defined(__linux__)
    if (dynamic_cast<juce::SoftwareImageType*> (image.getPixelData()->createType().get()) == nullptr)
        return;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto pageSize = (uintptr_t) ::sysconf (_SC_PAGESIZE);
    const auto begin = ((uintptr_t) pixels.data + pageSize - 1) & ~(pageSize - 1);
    const auto end = ((uintptr_t) pixels.data + pixels.size) & ~(pageSize - 1);

    if (end > begin)
        ::madvise (reinterpret_cast<void*> (begin), end - begin, MADV_DONTNEED);
#else
    juce::ignoreUnused (image);
#endif
}

// What else the decodes and the images left free in the allocator (the
// decoders' scratch buffers, say) goes back to the system as well.
void returnFreedMemoryToTheSystem()
{
#if defined(__GLIBC__)
    malloc_trim (0);
#endif
}
} // namespace

ArtworkStore::Window::Window()
{
    store->windowOpened();
}

ArtworkStore::Window::~Window()
{
    store->windowClosed();
}

ArtworkStore::~ArtworkStore()
{
    // The last instance may go on a thread of its own; it holds the message
    // thread while its members go, so the timer cannot be firing here.
    stopTimer();

    if (releaseImages())
        returnFreedMemoryToTheSystem();
}

juce::Image ArtworkStore::decode (const Entry& entry)
{
    const auto* resource = ArtworkData::find (entry.name);
    if (resource == nullptr)
        return {};

    ++decodes;
    return juce::ImageFileFormat::loadFrom (resource->data, (size_t) resource->size);
}

size_t ArtworkStore::indexOf (const Entry& entry)
{
    const auto& table = ArtworkCatalogue::images();
    jassert (&entry >= table.data() && &entry < table.data() + table.size());
    return (size_t) (&entry - table.data());
}

juce::Image ArtworkStore::image (const Entry& entry)
{
    startGraceIfNoWindow();

    const juce::ScopedLock sl (lock);
    auto& slot = images[indexOf (entry)];

    if (slot.isNull())
        slot = decode (entry);

    return slot;
}

void ArtworkStore::prepare (const std::vector<const Entry*>& wanted)
{
    startGraceIfNoWindow();

    const juce::ScopedLock sl (lock);

    std::vector<const Entry*> missing;
    for (const auto* entry : wanted)
        if (entry != nullptr && images[indexOf (*entry)].isNull())
            missing.push_back (entry);

    // Largest first: the threads then finish at about the same time.
    std::sort (missing.begin(), missing.end(),
               [] (const Entry* a, const Entry* b) { return pixelCount (*a) > pixelCount (*b); });

    // Each thread writes only the slots of the entries it takes.
    const auto ownCount = (size_t) (std::partition_point (missing.begin(), missing.end(),
                                                          [] (const Entry* e) { return decodedByTheCallingThread (*e); })
                                    - missing.begin());
    std::atomic<size_t> next { ownCount };
    const auto work = [&]
    {
        for (auto i = next++; i < missing.size(); i = next++)
            images[indexOf (*missing[i])] = decode (*missing[i]);
    };

    const auto threads = std::min ({ std::max (1u, std::thread::hardware_concurrency()), maxDecodeThreads,
                                     (unsigned) std::max<size_t> (1, missing.size()) });
    std::vector<std::thread> helpers;

    for (unsigned t = 1; t < threads; ++t)
    {
        try
        {
            helpers.emplace_back (work);
        }
        catch (const std::system_error&)
        {
            break; // no more threads to be had: the others take the rest
        }
    }

    for (size_t i = 0; i < ownCount; ++i)
        images[indexOf (*missing[i])] = decode (*missing[i]);

    work();

    for (auto& helper : helpers)
        helper.join();

    // The decoders' scratch buffers lie free below the images now; once the
    // images go they would join the arenas' tops, which nothing trims.
    if (! missing.empty())
        returnFreedMemoryToTheSystem();
}

void ArtworkStore::windowOpened()
{
    JUCE_ASSERT_MESSAGE_THREAD
    ++openWindows;
    stopTimer();
}

void ArtworkStore::windowClosed()
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (openWindows > 0);
    if (--openWindows == 0)
        startTimer (graceMs.load());
}

// An image asked for with no window open (by a part of the window made on
// its own, say) is not kept for ever either. The window count and the timer
// belong to the message thread; an image asked for elsewhere with no window
// open stays until the grace after the next window, or until the store goes.
void ArtworkStore::startGraceIfNoWindow()
{
    if (juce::MessageManager::existsAndIsCurrentThread() && openWindows == 0 && ! isTimerRunning())
        startTimer (graceMs.load());
}

void ArtworkStore::timerCallback()
{
    stopTimer();

    if (openWindows == 0 && releaseImages())
        returnFreedMemoryToTheSystem();
}

// Drops the store's references; a window still open keeps the images it
// holds. True when that freed pixels nobody else held.
bool ArtworkStore::releaseImages()
{
    std::array<juce::Image, ArtworkCatalogue::imageCount> released;
    {
        const juce::ScopedLock sl (lock);
        std::swap (released, images);
    }

    bool freed = false;
    for (auto& image : released)
    {
        if (image.isValid() && image.getPixelData()->getReferenceCount() == 1)
        {
            discardPixels (image);
            freed = true;
        }
        image = {};
    }
    return freed;
}

int ArtworkStore::decodeCount() noexcept
{
    return decodes.load();
}
