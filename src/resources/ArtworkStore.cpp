#include "resources/ArtworkStore.h"

#include "ArtworkData.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <system_error>
#include <thread>

#if defined(__linux__)
    #include <sys/mman.h>
    #include <unistd.h>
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
// resident there once freed. Such images are decoded by the calling thread.
bool decodedByTheCallingThread (const ArtworkStore::Entry& entry)
{
    constexpr size_t threadHeapBytes = (size_t) 64 << 20;
    return 2 * pixelCount (entry) * 4 > threadHeapBytes;
}

// The allocator keeps memory freed inside a heap resident until the heap's
// top grows past a threshold that follows the sizes the whole process frees,
// so what a window's images leave behind is handed back here, and only ever
// memory of our own: nothing that works on the host's whole heap is called.
//
// This hands the pages wholly inside a block this code holds back to the
// system; the block stays allocated, and reads as zeros where touched again.
void discardPages (const void* data, size_t size)
{
#if defined(__linux__)
    const auto pageSize = (uintptr_t) ::sysconf (_SC_PAGESIZE);
    const auto begin = ((uintptr_t) data + pageSize - 1) & ~(pageSize - 1);
    const auto end = ((uintptr_t) data + size) & ~(pageSize - 1);

    if (end > begin)
        ::madvise (reinterpret_cast<void*> (begin), end - begin, MADV_DONTNEED);
#else
    juce::ignoreUnused (data, size);
#endif
}

// The pixels about to be freed: the store's own, which nobody else can read
// any more.
void discardPixels (const juce::Image& image)
{
    if (dynamic_cast<juce::SoftwareImageType*> (image.getPixelData()->createType().get()) == nullptr)
        return;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    discardPages (pixels.data, pixels.size);
}

// The decoder reads the whole image into a scratch buffer of the image's size
// and frees it before it returns. A block of that size asked for on the same
// thread right after is that freed memory, whose pages are handed back before
// it is freed again; should the allocator place it elsewhere, the pages
// discarded are still only ours.
void discardFreedScratch (size_t bytes)
{
    if (auto* block = std::malloc (bytes))
    {
        discardPages (block, bytes);
        std::free (block);
    }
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
    releaseImages();
}

juce::Image ArtworkStore::decode (const Entry& entry)
{
    const auto* resource = ArtworkData::find (entry.name);
    if (resource == nullptr)
        return {};

    ++decodes;
    auto image = juce::ImageFileFormat::loadFrom (resource->data, (size_t) resource->size);

    if (image.isValid())
        discardFreedScratch ((size_t) image.getWidth() * (size_t) image.getHeight() * 4);

    return image;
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

    if (openWindows == 0)
        releaseImages();
}

// Drops the store's references; a window still open keeps the images it
// holds.
void ArtworkStore::releaseImages()
{
    std::array<juce::Image, ArtworkCatalogue::imageCount> released;
    {
        const juce::ScopedLock sl (lock);
        std::swap (released, images);
    }

    for (auto& image : released)
    {
        if (image.isValid() && image.getPixelData()->getReferenceCount() == 1)
            discardPixels (image);

        image = {};
    }
}

int ArtworkStore::decodeCount() noexcept
{
    return decodes.load();
}
