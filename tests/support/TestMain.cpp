#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include "dsp/KernelTarget.h"
#include "support/ScratchFolder.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace
{
// The test command runs the fast-versus-plain suites once per instruction
// set the kernels are compiled for, each run naming its set in
// TAMSEL_HWY_TARGET. A set this processor cannot run is reported as skipped.
constexpr int skippedExitCode = 77;

struct TargetChoice
{
    bool ok = true;
    int exitCode = 0;
    int64_t target = 0;
};

TargetChoice chooseTarget()
{
    const auto* requested = std::getenv ("TAMSEL_HWY_TARGET");
    if (requested == nullptr || *requested == '\0')
        return {};

    const auto target = KernelTarget::named (requested);
    if (target == 0)
    {
        std::cerr << "The kernels are not compiled for " << requested << "; compiled:";
        for (auto t : KernelTarget::compiled())
            std::cerr << ' ' << KernelTarget::nameOf (t);
        std::cerr << '\n';
        return { false, 1, 0 };
    }

    if (! KernelTarget::runsHere (target))
    {
        std::cout << "Skipped: this processor cannot run " << requested << " code\n";
        return { false, skippedExitCode, target };
    }

    KernelTarget::restrictTo (target);
    return { true, 0, target };
}

// The restriction only counts if the dispatch really picks that set, before
// the tests and still after them.
bool dispatchesTo (int64_t target, const char* when)
{
    const auto actual = KernelTarget::current();
    std::cout << "Kernel dispatch " << when << ": " << KernelTarget::nameOf (actual) << '\n';
    if (actual == target)
        return true;

    std::cerr << "The dispatch picked " << KernelTarget::nameOf (actual) << " in place of "
              << KernelTarget::nameOf (target) << '\n';
    return false;
}
} // namespace

// Every test runs with the framework initialised (timers, message manager)
// and with every folder the plug-in writes to redirected to a scratch folder,
// so no test ever touches the user's own presets.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    const auto choice = chooseTarget();
    if (! choice.ok)
        return choice.exitCode;
    if (choice.target != 0 && ! dispatchesTo (choice.target, "before the tests"))
        return 1;

    const auto scratch = makeScratchFolder ("tamsel-tests");
    ::setenv ("TAMSEL_SHARED_DOCUMENTS", scratch.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        result = RUN_ALL_TESTS();
    }

    scratch.deleteRecursively();

    if (choice.target != 0 && ! dispatchesTo (choice.target, "after the tests"))
        return 1;
    return result;
}
