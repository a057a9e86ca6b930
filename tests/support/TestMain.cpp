#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include "support/ScratchFolder.h"

#include <cstdlib>

// Every test runs with the framework initialised (timers, message manager)
// and with every folder the plug-in writes to redirected to a scratch folder,
// so no test ever touches the user's own presets.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    const auto scratch = makeScratchFolder ("tamsel-tests");
    ::setenv ("TAMSEL_SHARED_DOCUMENTS", scratch.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        result = RUN_ALL_TESTS();
    }

    scratch.deleteRecursively();
    return result;
}
