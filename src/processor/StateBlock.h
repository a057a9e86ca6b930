#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The binary block that carries the settings tree: the host keeps one in its
// project, and every preset file is exactly one. Layout: the magic "VC2!",
// the length of the XML text (both 32-bit little-endian), the tree as
// single-line XML, a zero byte.
//
// A block may come from anyone who shares a preset, so decoding treats it as
// untrusted input: whatever it accepts loads quickly, saves quickly and saves
// back as it loaded.
class StateBlock
{
public:
    static constexpr juce::uint32 magic = 0x21324356;
    static constexpr size_t headerSize = 8;

    // Bounds far beyond any real state (a few kilobytes, two levels, two
    // attributes per element), so that nothing a block holds can make a load
    // or any later save slow.
    static constexpr size_t maxBlockSize = 256 * 1024;
    static constexpr int maxDepth = 8;
    static constexpr int maxAttributes = 8;
    static constexpr size_t maxNumberLength = 40;

    // Always well-formed XML 1.0, whatever the element's strings hold.
    static juce::MemoryBlock encode (const juce::XmlElement& xml);

    // An empty block when the tree cannot be written as XML.
    static juce::MemoryBlock encode (const juce::ValueTree& tree);

    // The XML element a block holds, or nullptr when the block is not one
    // (StateXmlReader says what its text may hold).
    static std::unique_ptr<juce::XmlElement> decode (const void* data, size_t size);
    static std::unique_ptr<juce::XmlElement> decode (const juce::MemoryBlock& block);

    // The tree that a block makes the parameter state's new tree, with every
    // parameter value readable and in range; an invalid tree when the block is
    // rejected (not a block, or its root is not the state's type).
    //
    // Values are clamped and snapped as the parameter takes them, and written
    // back so that a save right after writes what was loaded; a value that is
    // missing or not a finite number loads the parameter's default.
    static juce::ValueTree decodeParameterState (const void* data, size_t size,
                                                 const juce::AudioProcessorValueTreeState& state);

    // The normalised value a parameter holds once it is given a stored value,
    // exactly as its own class keeps it.
    static float normalisedValueFor (const juce::RangedAudioParameter& parameter, double stored);

    // The value a state stores for a parameter holding a normalised value
    // (by default, the one it holds now): loading it gives that value back.
    static double storedValueOf (const juce::RangedAudioParameter& parameter, float normalised);
    static double storedValueOf (const juce::RangedAudioParameter& parameter);

    // Writes the values the parameters hold into every element that names
    // one, as a save must: the parameter state writes a switch's value only
    // as on or off.
    static void storeParameterValues (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& state);

    // Each parameter that a decoded tree names, with the normalised value it
    // is to take, in the tree's order (a later element naming the same
    // parameter wins, as in the parameter state).
    using ParameterValues = std::vector<std::pair<juce::RangedAudioParameter*, float>>;
    static ParameterValues parameterValuesIn (const juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& state);

    // A stored number: a numeric value, or a text of at most maxNumberLength
    // characters that is a decimal number as a whole; nothing when it is not
    // one or not finite. A number too small for a double reads as 0, the
    // nearest one.
    static std::optional<double> readNumber (const juce::var& value);
};
