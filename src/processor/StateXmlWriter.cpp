/*
 * Writes an XmlElement tree as one line of XML after a fixed declaration, building the whole text
 * in a std::string and writing it to the stream in a single call. Names are forced into valid XML
 * names. Attribute values keep only a small ASCII set as it is and write everything else as a
 * reference. Text children are dropped. Strings are walked byte by byte, so a byte that starts no
 * valid UTF-8 sequence is still written as a character.
 */
#include "processor/StateXmlWriter.h"

#include "processor/XmlCharacters.h"

#include <array>
#include <cstring>
#include <string>

namespace
{
    // The characters the framework writes as they are; everything else is
    // written as a reference.
    bool isWrittenLiterally (std::uint32_t c) noexcept
    {
        // The table is built once, on the first call, and is indexed by ASCII code; no character
        // at 128 or above is literal.
        static const auto literal = []
        {
            std::array<bool, 128> table {};

            for (const auto* ch = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,;:-()_+=?!$#@[]/|*%~{}'\\"; *ch != 0; ++ch)
                table[(size_t) *ch] = true;

            return table;
        }();

        // The bounds check keeps code points of 128 and above out of the table.
        return c < literal.size() && literal[c];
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
            // An invalid lead byte advances by one byte only, so each stray byte becomes its own
            // replacement character.
            p += length == 0 ? 1 : length;
        }
    }

    void writeEscaped (std::string& out, const juce::String& text)
    {
        forEachCharacter (text, [&out] (std::uint32_t c, const unsigned char*, size_t)
        {
            switch (c)
            {
                // These four become named references. The apostrophe can stay literal because
                // values are always written in double quotes.
                case '&': out += "&amp;"; return;
                case '"': out += "&quot;"; return;
                case '>': out += "&gt;"; return;
                case '<': out += "&lt;"; return;
                default: break;
            }

            if (isWrittenLiterally (c))
            {
                out += (char) c;
                return;
            }

            out += "&#";
            // Decimal references, for example tab as "&#9;" and é as "&#233;". Because the reader
            // turns a literal tab into a space but keeps a referenced one, writing tab this way
            // lets it survive a round trip.
            out += std::to_string (XmlCharacters::isChar (c) ? c : XmlCharacters::replacement);
            out += ';';
        });
    }

    void writeName (std::string& out, const juce::String& name)
    {
        bool first = true;

        forEachCharacter (name, [&out, &first] (std::uint32_t c, const unsigned char* bytes, size_t length)
        {
            // Each invalid byte or disallowed character becomes one '_', so "1st" becomes "_st"
            // and "a b" becomes "a_b". Valid multi-byte characters are copied as their bytes.
            const auto valid = length > 0 && (first ? XmlCharacters::isNameStartChar (c) : XmlCharacters::isNameChar (c));

            if (valid)
                out.append (reinterpret_cast<const char*> (bytes), length);
            else
                out += '_';

            first = false;
        });

        // first is still true only when no character was visited, so an empty name becomes "_".
        if (first)
            out += '_';
    }

    bool hasChildElements (const juce::XmlElement& xml)
    {
        for (const auto* child : xml.getChildIterator())
            if (! child->isTextElement())
                return true;

        return false;
    }

    void writeElement (std::string& out, const juce::XmlElement& xml)
    {
        out += '<';
        writeName (out, xml.getTagName());

        for (int i = 0; i < xml.getNumAttributes(); ++i)
        {
            out += ' ';
            writeName (out, xml.getAttributeName (i));
            out += "=\"";
            writeEscaped (out, xml.getAttributeValue (i));
            out += '"';
        }

        // Text children are not written, so an element whose only children are text closes itself
        // as "/>".
        if (! hasChildElements (xml))
        {
            out += "/>";
            return;
        }

        out += '>';

        for (const auto* child : xml.getChildIterator())
            if (! child->isTextElement())
                writeElement (out, *child);

        out += "</";
        writeName (out, xml.getTagName());
        out += '>';
    }
}

void StateXmlWriter::write (const juce::XmlElement& root, juce::OutputStream& out)
{
    // The trailing space falls in the white space that the reader skips before the root.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
    writeElement (text, root);
    out.write (text.data(), text.size());
}
