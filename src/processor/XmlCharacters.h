#pragma once

#include <cstddef>
#include <cstdint>

// The character classes of XML 1.0 that the state codec reads and writes by,
// over strict UTF-8.
class XmlCharacters
{
public:
    static constexpr std::uint32_t replacement = 0xFFFD;

    // The length of the UTF-8 sequence at p, 0 when it is not one in its
    // shortest form, a surrogate or above U+10FFFF. A lenient decoder turns
    // an overlong slash into a real one, so a preset name could become a path.
    static std::size_t sequenceLength (const unsigned char* p, const unsigned char* end) noexcept;

    // The code point of a sequence that sequenceLength measured.
    static std::uint32_t codePointOf (const unsigned char* p, std::size_t length) noexcept;

    static bool isStrictUtf8 (const char* text, std::size_t size) noexcept;

    // Char: what a document may hold, literally or as a reference.
    static bool isChar (std::uint32_t c) noexcept;

    // A code point that is neither zero, a surrogate nor above U+10FFFF.
    static bool isCodePoint (std::uint32_t c) noexcept;

    static bool isSpace (std::uint32_t c) noexcept;
    static bool isNameStartChar (std::uint32_t c) noexcept;
    static bool isNameChar (std::uint32_t c) noexcept;

    // Appends the UTF-8 form of a code point to the bytes at out (up to 4).
    static std::size_t encode (std::uint32_t c, char* out) noexcept;
};
