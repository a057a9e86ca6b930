#include "processor/PluginProcessor.h"
#include "resources/ArtworkStore.h"
#include "support/GuiTestSupport.h"
#include "support/ScopedEnvironment.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <unistd.h>

// What the window's images cost the process once no window is open: the
// resident size, as the system counts it, against what it was before the
// first window opened. One theme's images take over 100 MiB.
namespace
{
constexpr double allowedAboveStartMiB = 25.0;

double residentMiB()
{
    std::ifstream statm ("/proc/self/statm");
    long totalPages = 0, residentPages = 0;
    statm >> totalPages >> residentPages;
    return (double) residentPages * (double) ::sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

struct ArtworkMemory : ::testing::Test
{
    void SetUp() override
    {
        if (! std::ifstream ("/proc/self/statm").good())
            GTEST_SKIP() << "this system does not tell the resident size";
    }

    void TearDown() override
    {
        processor = nullptr;
        scratch.deleteRecursively();
    }

    // Opened by the processor, as a host does, painted once and closed.
    void openAndCloseWindow()
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
        GuiTest::paint (*editor);
        processor->editorBeingDeleted (editor.get());
    }

    juce::File scratch = makeScratchFolder ("tamsel-artwork-memory");
    ScopedEnvironment shared { "TAMSEL_SHARED_DOCUMENTS", scratch.getFullPathName().toRawUTF8() };
    std::unique_ptr<PluginProcessor> processor = std::make_unique<PluginProcessor>();
};

// Several rounds: the allocator hands out and keeps memory differently once
// it has seen large blocks come and go, and nothing may pile up either.
constexpr int rounds = 3;

TEST_F (ArtworkMemory, ImagesLeaveMemoryWhenTheGraceRunsOut)
{
    const juce::SharedResourcePointer<ArtworkStore> store;
    store->setGrace (100);
    const auto start = residentMiB();

    for (int round = 0; round < rounds; ++round)
    {
        openAndCloseWindow();
        GuiTest::pumpMessagesFor (1000);
        EXPECT_LT (residentMiB() - start, allowedAboveStartMiB) << "MiB above the start, round " << round;
    }
}

TEST_F (ArtworkMemory, ImagesLeaveMemoryWithTheLastInstance)
{
    const auto start = residentMiB();

    for (int round = 0; round < rounds; ++round)
    {
        if (processor == nullptr)
            processor = std::make_unique<PluginProcessor>();

        openAndCloseWindow();
        processor = nullptr;
        EXPECT_LT (residentMiB() - start, allowedAboveStartMiB) << "MiB above the start, round " << round;
    }
}

// The whole way, with the grace the plug-in ships with: a window opened again
// soon decodes nothing, and once the grace has run out the memory is back.
TEST_F (ArtworkMemory, ImagesStayForTheShippedGraceAndThenLeaveMemory)
{
    const auto start = residentMiB();

    openAndCloseWindow();
    GuiTest::pumpMessagesFor (1000);
    const auto decodes = ArtworkStore::decodeCount();
    openAndCloseWindow();
    EXPECT_EQ (ArtworkStore::decodeCount(), decodes) << "decoded again within the grace";

    GuiTest::pumpMessagesFor (ArtworkStore::defaultGraceMs + 5000);
    EXPECT_LT (residentMiB() - start, allowedAboveStartMiB) << "MiB above the start after the grace";
}
} // namespace
