#include "processor/StateBlock.h"

#include "processor/Globals.h"
#include "processor/StateXmlReader.h"
#include "processor/StateXmlWriter.h"
#include "processor/XmlCharacters.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace
{
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };

    // Every attribute as the text it holds. The framework's conversion turns
    // an attribute named "base64:..." into binary data (of any size the text
    // claims), which saves back as other text.
    juce::ValueTree treeOf (const juce::XmlElement& xml)
    {
        juce::ValueTree tree (xml.getTagName());

        for (int i = 0; i < xml.getNumAttributes(); ++i)
            tree.setProperty (xml.getAttributeName (i), xml.getAttributeValue (i), nullptr);

        for (const auto* child : xml.getChildIterator())
            tree.appendChild (treeOf (*child), nullptr);

        return tree;
    }

    // The conversion reports a number too small for a double as it reports
    // one too large. A mantissa of at most maxNumberLength characters lies
    // far inside the range of a double, so only a negative exponent takes it
    // below the smallest one.
    static_assert (StateBlock::maxNumberLength < 300);

    bool isUnderflow (const char* first, const char* last) noexcept
    {
        const std::string_view text (first, (size_t) (last - first));
        const auto exponent = text.find_first_of ("eE");
        return exponent != std::string_view::npos && exponent + 1 < text.size() && text[exponent + 1] == '-';
    }

    //==========================================================================
    juce::Array<juce::RangedAudioParameter*> parametersOf (const juce::AudioProcessorValueTreeState& state)
    {
        juce::Array<juce::RangedAudioParameter*> result;

        for (auto* parameter : state.processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                result.add (ranged);

        return result;
    }

    // The framework's boolean parameter keeps whatever normalised value it is
    // given and reads it only as on or off; every other parameter holds the
    // nearest step of its range.
    bool keepsTheValueItIsGiven (const juce::RangedAudioParameter& parameter)
    {
        return dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr;
    }

    void appendMissingParameters (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& state)
    {
        // A parameter the block does not mention keeps its current value: it is
        // added to the block as it stands, after everything the block holds.
        for (auto* parameter : parametersOf (state))
        {
            if (tree.getChildWithProperty (idProperty, parameter->paramID).isValid())
                continue;

            juce::ValueTree element (Globals::pJUCETree);
            element.setProperty (idProperty, parameter->paramID, nullptr);
            element.setProperty (valueProperty, StateBlock::storedValueOf (*parameter), nullptr);
            tree.appendChild (element, nullptr);
        }
    }

    // Every element that names a parameter ends up with the value that
    // parameter takes from it, a missing or unreadable value giving the
    // default, so that a save right after writes what was loaded.
    void sanitiseParameterValues (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& state)
    {
        appendMissingParameters (tree, state);

        for (auto child : tree)
        {
            const auto* parameter = state.getParameter (child.getProperty (idProperty).toString());

            if (parameter == nullptr)
                continue;

            const auto stored = StateBlock::readNumber (child.getProperty (valueProperty));
            const auto normalised = stored ? StateBlock::normalisedValueFor (*parameter, *stored)
                                           : parameter->getDefaultValue();

            child.setProperty (valueProperty, StateBlock::storedValueOf (*parameter, normalised), nullptr);
        }
    }
}

//==============================================================================
// The stored value is the real value the parameter holds, which for a switch
// that keeps the value it is given is that normalised value itself.
float StateBlock::normalisedValueFor (const juce::RangedAudioParameter& parameter, double stored)
{
    const auto& range = parameter.getNormalisableRange();
    const auto clamped = (float) juce::jlimit ((double) range.start, (double) range.end, stored);

    return keepsTheValueItIsGiven (parameter) ? range.convertTo0to1 (clamped)
                                              : parameter.convertTo0to1 (clamped);
}

double StateBlock::storedValueOf (const juce::RangedAudioParameter& parameter, float normalised)
{
    const auto value = keepsTheValueItIsGiven (parameter) ? parameter.getNormalisableRange().convertFrom0to1 (normalised)
                                                          : parameter.convertFrom0to1 (normalised);
    return (double) value;
}

double StateBlock::storedValueOf (const juce::RangedAudioParameter& parameter)
{
    return storedValueOf (parameter, parameter.getValue());
}

StateBlock::ParameterValues StateBlock::parameterValuesIn (const juce::ValueTree& tree,
                                                          const juce::AudioProcessorValueTreeState& state)
{
    ParameterValues values;

    for (const auto& child : tree)
        if (auto* parameter = state.getParameter (child.getProperty (idProperty).toString()))
            if (const auto stored = readNumber (child.getProperty (valueProperty)))
                values.emplace_back (parameter, normalisedValueFor (*parameter, *stored));

    return values;
}

void StateBlock::storeParameterValues (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& state)
{
    for (auto child : tree)
        if (const auto* parameter = state.getParameter (child.getProperty (idProperty).toString()))
            child.setProperty (valueProperty, storedValueOf (*parameter), nullptr);
}

//==============================================================================
juce::MemoryBlock StateBlock::encode (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;

    {
        juce::MemoryOutputStream out (block, false);
        out.writeInt ((int) magic);
        out.writeInt (0);
        StateXmlWriter::write (xml, out);
        out.writeByte (0);
    }

    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) (block.getSize() - headerSize - 1));
    block.copyFrom (&length, 4, sizeof (length));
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
    if (data == nullptr || size <= headerSize || size > maxBlockSize)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length <= 0)
        return {};

    // The text is what the length field says, or what is there when the block
    // is shorter, and ends at the first zero byte.
    const auto* text = bytes + headerSize;
    const auto available = juce::jmin (size - headerSize, (size_t) length);
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, available));
    const auto textSize = zero != nullptr ? (size_t) (zero - text) : available;

    if (! XmlCharacters::isStrictUtf8 (text, textSize))
        return {};

    return StateXmlReader::read (text, textSize);
}

juce::ValueTree StateBlock::decodeParameterState (const void* data, size_t size,
                                                  const juce::AudioProcessorValueTreeState& state)
{
    auto xml = decode (data, size);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (state.state.getType().toString()))
        return {};

    auto tree = treeOf (*xml);

    if (tree.isValid())
        sanitiseParameterValues (tree, state);

    return tree;
}

std::optional<double> StateBlock::readNumber (const juce::var& value)
{
    if (value.isDouble() || value.isInt() || value.isInt64() || value.isBool())
    {
        const auto number = (double) value;
        return std::isfinite (number) ? std::optional<double> (number) : std::nullopt;
    }

    const auto text = value.toString().trim().toStdString();
    const auto* first = text.data();
    const auto* last = first + text.size();

    if (text.empty() || text.size() > maxNumberLength)
        return std::nullopt;

    // The stream form of a number may carry a plus sign that the conversion
    // does not take.
    if (*first == '+' && last - first > 1 && first[1] != '-')
        ++first;

    double number = 0.0;
    const auto [end, error] = std::from_chars (first, last, number, std::chars_format::general);

    if (end != last)
        return std::nullopt;

    if (error == std::errc::result_out_of_range)
        return isUnderflow (first, last) ? std::optional<double> (0.0) : std::nullopt;

    if (error != std::errc() || ! std::isfinite (number))
        return std::nullopt;

    return number;
}
