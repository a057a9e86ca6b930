#include "resources/ArtworkStore.h"

#include "ArtworkData.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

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
} // namespace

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
    const juce::ScopedLock sl (lock);
    auto& slot = images[indexOf (entry)];

    if (slot.isNull())
        slot = decode (entry);

    return slot;
}

void ArtworkStore::prepare (const std::vector<const Entry*>& wanted)
{
    const juce::ScopedLock sl (lock);

    std::vector<const Entry*> missing;
    for (const auto* entry : wanted)
        if (entry != nullptr && images[indexOf (*entry)].isNull())
            missing.push_back (entry);

    // Largest first: the threads then finish at about the same time.
    std::sort (missing.begin(), missing.end(),
               [] (const Entry* a, const Entry* b) { return pixelCount (*a) > pixelCount (*b); });

    // Each thread writes only the slots of the entries it takes.
    std::atomic<size_t> next { 0 };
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

    work();

    for (auto& helper : helpers)
        helper.join();
}

int ArtworkStore::decodeCount() noexcept
{
    return decodes.load();
}
