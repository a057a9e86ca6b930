/*
 * Strict UTF-8 measuring, decoding and encoding, plus the XML 1.0 character classes, for the state
 * codec. sequenceLength accepts only shortest-form sequences of real code points and gives 0 for
 * anything else. codePointOf then decodes what it accepted, and encode turns a code point back
 * into bytes. The is* predicates sort code points into the classes XML allows in documents, in
 * whitespace and in names.
 */
#include "processor/XmlCharacters.h"

std::size_t XmlCharacters::sequenceLength (const unsigned char* p, const unsigned char* end) noexcept
{
    const auto lead = p[0];

    // Precondition: p < end. A single ASCII byte needs no bounds check.
    if (lead < 0x80)
        return 1;

    const auto available = (std::size_t) (end - p);
    // Each continuation byte is checked against end, so a sequence cut short by the end of the
    // buffer gives 0 and nothing past end is read.
    const auto continues = [p, available] (std::size_t index, unsigned char low = 0x80, unsigned char high = 0xBF)
    {
        return index < available && p[index] >= low && p[index] <= high;
    };

    // C0 and C1 are refused as leads because they could only encode ASCII in overlong form; C0 AF,
    // an overlong "/", gives 0. Stray continuation bytes 80..BF fall through to the final 0.
    if (lead >= 0xC2 && lead <= 0xDF)
        return continues (1) ? 2 : 0;

    if (lead >= 0xE0 && lead <= 0xEF)
    {
        // After E0 the second byte must be A0 or more, so E0 80 80 (an overlong U+0000) is
        // refused. After ED it must be 9F or less, which keeps out ED A0 80 (U+D800).
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;   // overlong below U+0800
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;  // surrogates U+D800..DFFF
        return continues (1, low, high) && continues (2) ? 3 : 0;
    }

    if (lead >= 0xF0 && lead <= 0xF4)
    {
        // F0 needs 90 or more to stay at or above U+10000. F4 stops at 8F, so F4 90 80 80 (beyond
        // U+10FFFF) is refused, and leads F5..FF reach the final 0.
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;   // overlong below U+10000
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;  // above U+10FFFF
        return continues (1, low, high) && continues (2) && continues (3) ? 4 : 0;
    }

    return 0;
}

std::uint32_t XmlCharacters::codePointOf (const unsigned char* p, std::size_t length) noexcept
{
    // The mask is indexed by length 1 to 4, and slot 0 is never used. For example, E2 82 AC: 2,
    // then (2 << 6) | 2 = 0x82, then (0x82 << 6) | 0x2C = 0x20AC.
    static constexpr unsigned char leadMask[] { 0, 0x7F, 0x1F, 0x0F, 0x07 };
    std::uint32_t c = p[0] & leadMask[length];

    for (std::size_t i = 1; i < length; ++i)
        c = (c << 6) | (p[i] & 0x3Fu);

    return c;
}

// An empty text is valid. The first bad or truncated sequence makes the whole text fail.
bool XmlCharacters::isStrictUtf8 (const char* text, std::size_t size) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*> (text);
    const auto* end = p + size;

    while (p < end)
    {
        const auto length = sequenceLength (p, end);

        if (length == 0)
            return false;

        p += length;
    }

    return true;
}

// Most C0 controls, the surrogates, U+FFFE and U+FFFF are not Char, so they cannot appear even as
// a reference.
bool XmlCharacters::isChar (std::uint32_t c) noexcept
{
    return c == 0x9 || c == 0xA || c == 0xD
        || (c >= 0x20 && c <= 0xD7FF)
        || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

bool XmlCharacters::isCodePoint (std::uint32_t c) noexcept
{
    return c > 0 && c <= 0x10FFFF && ! (c >= 0xD800 && c <= 0xDFFF);
}

bool XmlCharacters::isSpace (std::uint32_t c) noexcept
{
    return c == 0x20 || c == 0x9 || c == 0xD || c == 0xA;
}

bool XmlCharacters::isNameStartChar (std::uint32_t c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'
        || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF)
        || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D)
        || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF)
        || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Digits, "-", "." and the combining marks may follow the first character of a name but not start
// it.
bool XmlCharacters::isNameChar (std::uint32_t c) noexcept
{
    return isNameStartChar (c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7
        || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// No range check is made, so the caller passes a value that passes isCodePoint and room for four
// bytes. For example, U+FFFD gives EF BF BD.
std::size_t XmlCharacters::encode (std::uint32_t c, char* out) noexcept
{
    if (c < 0x80)
    {
        out[0] = (char) c;
        return 1;
    }

    if (c < 0x800)
    {
        out[0] = (char) (0xC0 | (c >> 6));
        out[1] = (char) (0x80 | (c & 0x3F));
        return 2;
    }

    if (c < 0x10000)
    {
        out[0] = (char) (0xE0 | (c >> 12));
        out[1] = (char) (0x80 | ((c >> 6) & 0x3F));
        out[2] = (char) (0x80 | (c & 0x3F));
        return 3;
    }

    out[0] = (char) (0xF0 | (c >> 18));
    out[1] = (char) (0x80 | ((c >> 12) & 0x3F));
    out[2] = (char) (0x80 | ((c >> 6) & 0x3F));
    out[3] = (char) (0x80 | (c & 0x3F));
    return 4;
}
