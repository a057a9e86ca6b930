/*
 * Turns file names, which are raw bytes, into forms the framework and XML can take. One check
 * replays the framework's lenient UTF-8 reading and refuses a name whose characters do not each
 * span exactly the bytes they were read from. The other walks the bytes with its own strict
 * decoder and replaces with U+FFFD each byte that starts no well-formed sequence and each
 * character XML 1.0 forbids.
 */
#include "presets/PresetFileName.h"

#include <cstring>

namespace
{
    constexpr juce::juce_wchar replacement = 0xfffd;

    // The ranges XML 1.0 allows; below 0x20 only tab, newline and carriage return pass.
    bool isXmlCharacter (juce::juce_wchar c)
    {
        return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff)
            || (c >= 0xe000 && c <= 0xfffd) || (c >= 0x10000 && c <= 0x10ffff);
    }

    // The length of the well-formed UTF-8 sequence at `p` (no overlong form,
    // no surrogate, nothing above U+10FFFF) and its character; 0 when there
    // is none.
    int wellFormedSequence (const juce::uint8* p, const juce::uint8* end, juce::juce_wchar& c)
    {
        const auto lead = *p;
        int length = 0;
        juce::juce_wchar smallest = 0;

        if (lead < 0x80)
        {
            c = lead;
            return 1;
        }

        // Lead bytes 0xC0 and 0xC1 are refused because they could only start an overlong form, and
        // bytes above 0xF4 because they could only start a value above U+10FFFF.
        if (lead >= 0xc2 && lead <= 0xdf)
            length = 2, c = lead & 0x1f, smallest = 0x80;
        else if ((lead & 0xf0) == 0xe0)
            length = 3, c = lead & 0x0f, smallest = 0x800;
        else if (lead >= 0xf0 && lead <= 0xf4)
            length = 4, c = lead & 0x07, smallest = 0x10000;
        else
            return 0;

        if (end - p < length)
            return 0;

        for (int i = 1; i < length; ++i)
        {
            if ((p[i] & 0xc0) != 0x80)
                return 0;

            c = (c << 6) | (p[i] & 0x3f);
        }

        const auto isSurrogate = c >= 0xd800 && c <= 0xdfff;
        // Example: E0 80 80 decodes to 0, which is below the smallest value of 0x800, so it is
        // refused as overlong.
        return c >= smallest && c <= 0x10ffff && ! isSurrogate ? length : 0;
    }
}

namespace PresetFileName
{
    bool fitsTheFrameworksString (const std::string& rawName)
    {
        juce::CharPointer_UTF8 reader (rawName.c_str());

        while (! reader.isEmpty())
        {
            const auto* start = reader.getAddress();
            const auto c = reader.getAndAdvance();

            if (c == 0 || (size_t) (reader.getAddress() - start) != juce::CharPointer_UTF8::getBytesRequiredFor (c))
                return false;
        }

        return true;
    }

    juce::String asText (const juce::String& fileName)
    {
        const auto* p = reinterpret_cast<const juce::uint8*> (fileName.toRawUTF8());
        const auto* end = p + std::strlen (fileName.toRawUTF8());
        juce::String text;

        while (p < end)
        {
            juce::juce_wchar c = 0;
            const auto length = wellFormedSequence (p, end, c);
            text += juce::String::charToString (length > 0 && isXmlCharacter (c) ? c : replacement);
            // An invalid byte advances by exactly one, so "A", 0xC3, "(" becomes A, U+FFFD, "(":
            // the 0xC3 fails the continuation check and the bracket is then read on its own.
            p += juce::jmax (1, length);
        }

        return text;
    }
}
