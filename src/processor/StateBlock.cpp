#include "processor/StateBlock.h"

#include "processor/Globals.h"

#include <cmath>

namespace
{
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };

    // Only a finite number is a value; anything else in a stored state is
    // treated as missing.
    bool readFiniteNumber (const juce::var& value, double& result)
    {
        if (value.isDouble() || value.isInt() || value.isInt64() || value.isBool())
        {
            result = (double) value;
            return std::isfinite (result);
        }

        const auto text = value.toString().trim();

        if (text.isEmpty() || ! text.containsOnly ("0123456789+-.eE"))
            return false;

        result = text.getDoubleValue();
        return std::isfinite (result);
    }

    juce::Array<juce::RangedAudioParameter*> parametersOf (const juce::AudioProcessorValueTreeState& state)
    {
        juce::Array<juce::RangedAudioParameter*> result;

        for (auto* parameter : state.processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                result.add (ranged);

        return result;
    }

    void sanitiseParameterValues (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& state)
    {
        // A parameter the block does not mention keeps its current value: it is
        // added to the block as it stands, after everything the block holds.
        for (auto* parameter : parametersOf (state))
        {
            if (tree.getChildWithProperty (idProperty, parameter->paramID).isValid())
                continue;

            juce::ValueTree element (Globals::pJUCETree);
            element.setProperty (idProperty, parameter->paramID, nullptr);
            element.setProperty (valueProperty, (double) parameter->convertFrom0to1 (parameter->getValue()), nullptr);
            tree.appendChild (element, nullptr);
        }

        for (auto child : tree)
        {
            const auto* parameter = state.getParameter (child.getProperty (idProperty).toString());

            if (parameter == nullptr || ! child.hasProperty (valueProperty))
                continue;

            double value = 0.0;

            if (! readFiniteNumber (child.getProperty (valueProperty), value))
                child.setProperty (valueProperty,
                                   (double) parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                   nullptr);
        }
    }
}

juce::MemoryBlock StateBlock::encode (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

juce::MemoryBlock StateBlock::encode (const juce::ValueTree& tree)
{
    if (auto xml = tree.createXml())
        return encode (*xml);

    return {};
}

std::unique_ptr<juce::XmlElement> StateBlock::decode (const juce::MemoryBlock& block)
{
    return decode (block.getData(), block.getSize());
}

std::unique_ptr<juce::XmlElement> StateBlock::decode (const void* data, size_t size)
{
    if (data == nullptr || size <= headerSize)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length <= 0)
        return {};

    const auto textSize = juce::jmin (size - headerSize, (size_t) length);

    // The text is copied with a zero tail so that a truncated multi-byte
    // sequence at the end cannot make the decoder read past the block.
    juce::MemoryBlock text (bytes + headerSize, textSize);
    text.append ("\0\0\0\0", 4);

    const auto* start = static_cast<const char*> (text.getData());

    if (! juce::CharPointer_UTF8::isValidString (start, (int) textSize))
        return {};

    return juce::parseXML (juce::String (juce::CharPointer_UTF8 (start),
                                         juce::CharPointer_UTF8 (start + textSize)));
}

juce::ValueTree StateBlock::decodeParameterState (const void* data, size_t size,
                                                  const juce::AudioProcessorValueTreeState& state)
{
    auto xml = decode (data, size);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (state.state.getType().toString()))
        return {};

    auto tree = juce::ValueTree::fromXml (*xml);

    if (tree.isValid())
        sanitiseParameterValues (tree, state);

    return tree;
}
