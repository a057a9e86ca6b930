#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Writes resources as a C++ source and header the plug-in compiles in, so the
// images reach it without any file that must exist when the build is
// configured.
class EmbeddedSource
{
public:
    void add (const juce::String& name, juce::MemoryBlock data);

    // ArtworkData.h and ArtworkData.cpp in the folder; false when a file
    // could not be written.
    bool writeTo (const juce::File& folder) const;

    struct Resource
    {
        juce::String name;
        juce::MemoryBlock data;
    };
    const std::vector<Resource>& resources() const { return items; }

private:
    juce::String header() const;
    juce::String source() const;

    std::vector<Resource> items;
};
