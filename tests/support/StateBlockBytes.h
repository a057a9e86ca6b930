#pragma once

#include <juce_core/juce_core.h>

#include <string>

// A state block laid out by hand, byte by byte: "VC2!", the little-endian
// length of the text (plus `lengthAdjustment`), the text as given (invalid
// UTF-8 included) and a zero byte.
inline juce::MemoryBlock stateBlockOf (const std::string& text, int lengthAdjustment = 0)
{
    const auto length = (juce::uint32) ((int) text.size() + lengthAdjustment);
    std::string bytes = "VC2!";

    for (int shift = 0; shift < 32; shift += 8)
        bytes += (char) ((length >> shift) & 0xff);

    bytes += text;
    bytes += '\0';
    return juce::MemoryBlock (bytes.data(), bytes.size());
}

inline juce::MemoryBlock stateBlockOf (const juce::String& text, int lengthAdjustment = 0)
{
    return stateBlockOf (text.toStdString(), lengthAdjustment);
}

inline juce::MemoryBlock stateBlockOf (const char* text, int lengthAdjustment = 0)
{
    return stateBlockOf (std::string (text), lengthAdjustment);
}
