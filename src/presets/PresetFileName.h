#pragma once

#include <juce_core/juce_core.h>

#include <string>

// File names as the system gives them: bytes that need not be UTF-8 at all.
// The framework makes a string of a name found in a folder by keeping its
// bytes as they are and reading them leniently (a stray 0xFF reads as the
// control character 15), which XML 1.0 cannot hold; and when the lenient
// reading takes fewer bytes than the name has, it copies the name into too
// small a buffer.
namespace PresetFileName
{
    // Whether the framework's string can hold these bytes unchanged and
    // safely: each character it reads takes exactly the bytes it came from.
    bool fitsTheFrameworksString (const std::string& rawName);

    // The name as text that XML 1.0 can hold: every byte that is not part of
    // a well-formed UTF-8 sequence, and every character that XML 1.0 does
    // not allow, becomes U+FFFD.
    juce::String asText (const juce::String& fileName);
}
