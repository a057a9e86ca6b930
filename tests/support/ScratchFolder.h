#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// A fresh folder below the temporary folder, named and created in one step
// (mkdtemp), so programs running at the same time never share one. Without
// it a test would write into the user's real folders: better not to run.
inline juce::File makeScratchFolder (const char* prefix)
{
    auto path = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile (juce::String (prefix) + "-XXXXXX")
                    .getFullPathName()
                    .toStdString();

    if (::mkdtemp (path.data()) == nullptr)
    {
        std::perror ("cannot create a scratch folder");
        std::abort();
    }

    return juce::File (path);
}
