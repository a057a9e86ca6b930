#pragma once

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Controls of the strip by parameter id, each with the real value to set it
// to, applied in order.
using StripSettings = std::vector<std::pair<juce::String, float>>;

// Sets each control as a host does, then carries out at once what the changes
// ask of the message thread, so the strip plays the settings from its next
// preparation or block.
inline void applySettings (PluginProcessor& strip, const StripSettings& settings)
{
    for (const auto& [id, value] : settings)
    {
        auto* parameter = strip.apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    strip.carryOutRequests();
}

// Every control that shapes the sound at a random position.
inline StripSettings randomSettings (const PluginProcessor& strip, juce::Random& random)
{
    using P = PluginProcessor;
    StripSettings settings;

    for (const auto& id : strip.parameterIds)
    {
        if (id == P::pBypassBtn || id == P::pInfoDump || id == P::pAAXgrParam)
            continue;

        const auto& range = strip.apvts.getParameter (id)->getNormalisableRange();
        settings.push_back ({ id, range.convertFrom0to1 (random.nextFloat()) });
    }

    return settings;
}
