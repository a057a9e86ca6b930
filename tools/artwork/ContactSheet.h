#pragma once

#include "Drawing.h"

#include <vector>

// One picture with every image at reduced size, so a reviewer sees all of the
// artwork at once. Film strips show a few of their frames side by side.
class ContactSheet
{
public:
    struct Item
    {
        juce::String name;
        juce::Image image;
        int frames;
    };

    static juce::Image build (const std::vector<Item>&, const Drawing&);
};
