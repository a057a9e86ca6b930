#pragma once

#include <juce_graphics/juce_graphics.h>
#include "resources/ArtworkCatalogue.h"

#include <functional>

// The whole window as the panel will show it: the background, every control
// at its place in a plausible state, the meters and the overlay. For review
// only; the plug-in composes the real window itself.
class PanelPreview
{
public:
    using Source = std::function<juce::Image (const ArtworkCatalogue::Image&)>;

    static juce::Image build (int theme, const Source&);
};
