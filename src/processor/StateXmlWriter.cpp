#include "processor/StateXmlWriter.h"

#include "processor/XmlCharacters.h"

#include <cstring>

namespace
{
    // The characters the framework writes as they are; everything else is
    // written as a reference.
    bool isWrittenLiterally (std::uint32_t c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || (c != 0 && c < 0x80 && std::strchr (" .,;:-()_+=?!$#@[]/|*%~{}'\\", (int) c) != nullptr);
    }

    // Calls `visit` with each character of a string's UTF-8 and the bytes it
    // came from; a byte that starts no valid sequence is U+FFFD.
    template <typename Visit>
    void forEachCharacter (const juce::String& text, Visit&& visit)
    {
        // The bytes as they are: the framework counts them by decoding, which
        // miscounts a string that is not valid UTF-8.
        const auto* raw = text.toRawUTF8();
        const auto* p = reinterpret_cast<const unsigned char*> (raw);
        const auto* end = p + std::strlen (raw);

        while (p < end)
        {
            const auto length = XmlCharacters::sequenceLength (p, end);
            const auto c = length == 0 ? XmlCharacters::replacement : XmlCharacters::codePointOf (p, length);
            visit (c, p, length);
            p += length == 0 ? 1 : length;
        }
    }

    void writeEscaped (juce::OutputStream& out, const juce::String& text)
    {
        forEachCharacter (text, [&out] (std::uint32_t c, const unsigned char*, size_t)
        {
            switch (c)
            {
                case '&': out << "&amp;"; return;
                case '"': out << "&quot;"; return;
                case '>': out << "&gt;"; return;
                case '<': out << "&lt;"; return;
                default: break;
            }

            if (isWrittenLiterally (c))
                out.writeByte ((char) c);
            else
                out << "&#" << (int) (XmlCharacters::isChar (c) ? c : XmlCharacters::replacement) << ';';
        });
    }

    void writeName (juce::OutputStream& out, const juce::String& name)
    {
        bool first = true;

        forEachCharacter (name, [&out, &first] (std::uint32_t c, const unsigned char* bytes, size_t length)
        {
            const auto valid = length > 0 && (first ? XmlCharacters::isNameStartChar (c) : XmlCharacters::isNameChar (c));

            if (valid)
                out.write (bytes, length);
            else
                out.writeByte ('_');

            first = false;
        });

        if (first)
            out.writeByte ('_');
    }

    bool hasChildElements (const juce::XmlElement& xml)
    {
        for (const auto* child : xml.getChildIterator())
            if (! child->isTextElement())
                return true;

        return false;
    }

    void writeElement (juce::OutputStream& out, const juce::XmlElement& xml)
    {
        out.writeByte ('<');
        writeName (out, xml.getTagName());

        for (int i = 0; i < xml.getNumAttributes(); ++i)
        {
            out.writeByte (' ');
            writeName (out, xml.getAttributeName (i));
            out.write ("=\"", 2);
            writeEscaped (out, xml.getAttributeValue (i));
            out.writeByte ('"');
        }

        if (! hasChildElements (xml))
        {
            out.write ("/>", 2);
            return;
        }

        out.writeByte ('>');

        for (const auto* child : xml.getChildIterator())
            if (! child->isTextElement())
                writeElement (out, *child);

        out.write ("</", 2);
        writeName (out, xml.getTagName());
        out.writeByte ('>');
    }
}

void StateXmlWriter::write (const juce::XmlElement& root, juce::OutputStream& out)
{
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
    writeElement (out, root);
}
