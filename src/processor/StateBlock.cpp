#include "processor/StateBlock.h"

#include "processor/Globals.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace
{
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };

    //==========================================================================
    // Strict UTF-8: every sequence in its shortest form, no surrogates, nothing
    // above U+10FFFF. A lenient decoder turns an overlong slash into a real one,
    // so a preset name could become a path.
    size_t utf8SequenceLength (const unsigned char* p, const unsigned char* end) noexcept
    {
        const auto lead = p[0];

        if (lead < 0x80)
            return 1;

        const auto available = (size_t) (end - p);
        const auto continues = [p, available] (size_t index, unsigned char low = 0x80, unsigned char high = 0xBF)
        {
            return index < available && p[index] >= low && p[index] <= high;
        };

        if (lead >= 0xC2 && lead <= 0xDF)
            return continues (1) ? 2 : 0;

        if (lead >= 0xE0 && lead <= 0xEF)
        {
            const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;   // overlong below U+0800
            const unsigned char high = lead == 0xED ? 0x9F : 0xBF;  // surrogates U+D800..DFFF
            return continues (1, low, high) && continues (2) ? 3 : 0;
        }

        if (lead >= 0xF0 && lead <= 0xF4)
        {
            const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;   // overlong below U+10000
            const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;  // above U+10FFFF
            return continues (1, low, high) && continues (2) && continues (3) ? 4 : 0;
        }

        return 0;
    }

    bool isStrictUtf8 (const char* text, size_t size) noexcept
    {
        const auto* p = reinterpret_cast<const unsigned char*> (text);
        const auto* end = p + size;

        while (p < end)
        {
            const auto length = utf8SequenceLength (p, end);

            if (length == 0)
                return false;

            p += length;
        }

        return true;
    }

    //==========================================================================
    // One linear pass over the XML text before the framework's parser sees it.
    // The parser recurses once per nesting level and the tree's property
    // lookups are linear, so depth and attribute counts are bounded here;
    // constructs the state never uses (document types and their entities,
    // character data sections) are refused, and so are character references
    // to code points that are not characters.
    class XmlShapeScan
    {
    public:
        XmlShapeScan (const char* textToScan, size_t sizeOfText) : text (textToScan), size (sizeOfText) {}

        bool isAcceptable()
        {
            while (pos < size)
            {
                if (text[pos] != '<')
                {
                    if (! skipCharacterData())
                        return false;

                    continue;
                }

                if (! readMarkup())
                    return false;
            }

            return depth == 0;
        }

    private:
        bool startsWith (const char* token) const noexcept
        {
            const auto length = std::strlen (token);
            return size - pos >= length && std::memcmp (text + pos, token, length) == 0;
        }

        bool skipPast (const char* token) noexcept
        {
            const auto length = std::strlen (token);

            for (; pos + length <= size; ++pos)
            {
                if (std::memcmp (text + pos, token, length) == 0)
                {
                    pos += length;
                    return true;
                }
            }

            return false;
        }

        static bool isCharacterCode (long long code) noexcept
        {
            return code > 0 && code <= 0x10FFFF && ! (code >= 0xD800 && code <= 0xDFFF);
        }

        // At an '&': one of the five named references or a numeric one.
        bool skipReference() noexcept
        {
            const auto* start = text + pos + 1;
            const auto* stop = static_cast<const char*> (std::memchr (start, ';', juce::jmin<size_t> (size - pos - 1, 12)));

            if (stop == nullptr)
                return false;

            const std::string_view name (start, (size_t) (stop - start));
            pos += name.size() + 2;

            if (name == "amp" || name == "quot" || name == "apos" || name == "lt" || name == "gt")
                return true;

            if (name.size() < 2 || name[0] != '#')
                return false;

            const auto hex = name[1] == 'x' || name[1] == 'X';
            const auto digits = name.substr (hex ? 2 : 1);
            long long code = 0;
            const auto [end, error] = std::from_chars (digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);

            return error == std::errc() && end == digits.data() + digits.size() && isCharacterCode (code);
        }

        bool skipCharacterData() noexcept
        {
            while (pos < size && text[pos] != '<')
            {
                if (text[pos] == '&')
                {
                    if (! skipReference())
                        return false;
                }
                else
                {
                    ++pos;
                }
            }

            return true;
        }

        bool readMarkup() noexcept
        {
            if (startsWith ("<?"))
                return skipPast ("?>");

            if (startsWith ("<!--"))
                return skipPast ("-->");

            if (startsWith ("<!"))
                return false;

            if (startsWith ("</"))
                return --depth >= 0 && skipPast (">");

            return readStartTag();
        }

        bool readStartTag() noexcept
        {
            ++pos;
            int attributes = 0;

            while (pos < size)
            {
                const auto c = text[pos];

                if (c == '<')
                    return false;

                if (c == '"' || c == '\'')
                {
                    if (++attributes > StateBlock::maxAttributes || ! skipQuoted (c))
                        return false;

                    continue;
                }

                if (c == '>')
                {
                    const auto selfClosing = text[pos - 1] == '/';
                    ++pos;
                    return selfClosing || ++depth <= StateBlock::maxDepth;
                }

                ++pos;
            }

            return false;
        }

        bool skipQuoted (char quote) noexcept
        {
            ++pos;

            while (pos < size && text[pos] != quote)
            {
                if (text[pos] == '&')
                {
                    if (! skipReference())
                        return false;
                }
                else
                {
                    ++pos;
                }
            }

            if (pos >= size)
                return false;

            ++pos;
            return true;
        }

        const char* text;
        size_t size;
        size_t pos = 0;
        int depth = 0;
    };

    // A repeated attribute would load through one of its values and save
    // through the other.
    bool hasRepeatedAttribute (const juce::XmlElement& element)
    {
        const auto count = element.getNumAttributes();

        for (int i = 0; i < count; ++i)
            for (int j = i + 1; j < count; ++j)
                if (element.getAttributeName (i) == element.getAttributeName (j))
                    return true;

        for (const auto* child : element.getChildIterator())
            if (hasRepeatedAttribute (*child))
                return true;

        return false;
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

    if (! isStrictUtf8 (text, textSize) || ! XmlShapeScan (text, textSize).isAcceptable())
        return {};

    auto xml = juce::parseXML (juce::String::fromUTF8 (text, (int) textSize));

    if (xml == nullptr || hasRepeatedAttribute (*xml))
        return {};

    return xml;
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

    if (error != std::errc() || end != last || ! std::isfinite (number))
        return std::nullopt;

    return number;
}
