/*
 * Parses the XML text of a state block in one forward pass over raw bytes, building
 * juce::XmlElement objects as it goes. document() reads an optional declaration, comments and
 * white space, and exactly one root element. element(), attribute() and content() recurse through
 * the tree, sharing one byte cursor and one buffer for the attribute value being decoded. Any
 * departure from the accepted form makes a call return null or false, which unwinds to a null
 * result. Partly built elements are freed by the unique_ptr or vector that holds them.
 */
#include "processor/StateXmlReader.h"

#include "processor/StateBlock.h"
#include "processor/XmlCharacters.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace
{
    class Parser
    {
    public:
        // The cursor and every name view point into the caller's text, so that text must outlive
        // the parse.
        Parser (const char* text, size_t size)
            : p (reinterpret_cast<const unsigned char*> (text)), end (p + size) {}

        std::unique_ptr<juce::XmlElement> document()
        {
            skip ("\xEF\xBB\xBF");

            // A declaration is recognised only at the very start, after the optional leading
            // marker.
            if (startsWith ("<?xml") && ! declaration())
                return {};

            // The root must be an element: "<!" would open a document type or character data, and
            // "<?" a processing instruction, so both are refused.
            if (! miscellany() || ! startsWith ("<") || startsWith ("<!") || startsWith ("<?"))
                return {};

            auto root = element (0);

            // After the root only comments and white space may follow, and every byte must be
            // consumed, so trailing text refuses the document.
            if (root == nullptr || ! miscellany() || p != end)
                return {};

            return root;
        }

    private:
        //======================================================================
        bool startsWith (std::string_view token) const noexcept
        {
            // The length check comes first, so memcmp never reads past end.
            return (size_t) (end - p) >= token.size() && std::memcmp (p, token.data(), token.size()) == 0;
        }

        bool skip (std::string_view token) noexcept
        {
            if (! startsWith (token))
                return false;

            p += token.size();
            return true;
        }

        bool skipSpaces() noexcept
        {
            const auto* start = p;

            while (p < end && XmlCharacters::isSpace (*p))
                ++p;

            // Reports whether anything was skipped, for the places where XML requires white space.
            return p != start;
        }

        // White space may sit on either side of the sign, as in id = "x".
        bool skipEquals() noexcept
        {
            skipSpaces();
            const auto found = skip ("=");
            skipSpaces();
            return found;
        }

        // The next character, or 0 when the bytes there are none.
        std::uint32_t peekCharacter (size_t& length) const noexcept
        {
            if (p >= end)
                return 0;

            length = XmlCharacters::sequenceLength (p, end);
            return length == 0 ? 0 : XmlCharacters::codePointOf (p, length);
        }

        std::string_view name() noexcept
        {
            const auto* start = p;
            size_t length = 0;

            // The first character must start a name and the rest must continue it. For example,
            // "1a" gives an empty name and "a1" gives "a1". The loop ends at an invalid sequence
            // or at the end, where peekCharacter gives 0.
            for (auto c = peekCharacter (length);
                 p == start ? XmlCharacters::isNameStartChar (c) : XmlCharacters::isNameChar (c);
                 c = peekCharacter (length))
                p += length;

            return { reinterpret_cast<const char*> (start), (size_t) (p - start) };
        }

        //======================================================================
        // version, then encoding and standalone, each after white space.
        bool declaration()
        {
            skip ("<?xml");

            // White space between "<?xml" and version is required.
            if (! skipSpaces() || ! skip ("version") || ! skipEquals())
                return false;

            const auto version = quoted();

            // The version must be "1." followed by at least one digit: "1.0" and "1.10" pass,
            // while "1." and "2.0" fail. An unquoted value comes back empty and fails on its size.
            if (version.size() < 3 || version.substr (0, 2) != "1."
                || version.find_first_not_of ("0123456789", 2) != std::string_view::npos)
                return false;

            // Each further pseudo-attribute must follow white space, in the fixed order encoding,
            // then standalone.
            auto spaced = skipSpaces();

            if (spaced && skip ("encoding"))
            {
                // Only UTF-8 is accepted, in any letter case, matching the strict UTF-8 check the
                // text has already passed.
                if (! skipEquals() || ! juce::String (std::string (quoted())).equalsIgnoreCase ("UTF-8"))
                    return false;

                spaced = skipSpaces();
            }

            if (spaced && skip ("standalone"))
            {
                if (! skipEquals())
                    return false;

                const auto standalone = quoted();

                if (standalone != "yes" && standalone != "no")
                    return false;

                skipSpaces();
            }

            return skip ("?>");
        }

        // A quoted text of the declaration, which holds no references; empty
        // when unquoted or unterminated.
        std::string_view quoted() noexcept
        {
            if (p >= end || (*p != '"' && *p != '\''))
                return {};

            const auto quote = *p++;
            const auto* start = p;

            // Scanning stops at '<', so a value missing its closing quote fails at the next tag
            // instead of running to the end.
            while (p < end && *p != quote && *p != '<')
                ++p;

            if (p >= end || *p != quote)
                return {};

            // The length is taken before p++ steps past the closing quote.
            return { reinterpret_cast<const char*> (start), (size_t) (p++ - start) };
        }

        // Comments and white space, before and after the root.
        bool miscellany()
        {
            for (;;)
            {
                skipSpaces();

                if (! startsWith ("<!--"))
                    return true;

                if (! comment())
                    return false;
            }
        }

        bool comment() noexcept
        {
            // Steps over "<!--", which miscellany has already matched.
            p += 4;

            while (p < end)
            {
                // "--" must close the comment, so "<!-- a -- b -->" is refused.
                if (skip ("--"))
                    return skip (">");

                size_t length = 0;

                // Each character of the comment must be a legal XML character; an invalid sequence
                // yields 0 and stops here.
                if (! XmlCharacters::isChar (peekCharacter (length)))
                    return false;

                p += length;
            }

            return false;
        }

        //======================================================================
        // openAncestors: the elements with content that enclose this one.
        std::unique_ptr<juce::XmlElement> element (int openAncestors)
        {
            // Steps over the '<' that the caller has checked.
            ++p;
            const auto tag = name();

            if (tag.empty())
                return {};

            auto xml = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (tag.data(), (int) tag.size()));
            // Views into the input that catch repeated attribute names; the list never grows past
            // maxAttributes, so a linear search is cheap.
            std::vector<std::string_view> attributeNames;

            for (;;)
            {
                const auto spaced = skipSpaces();

                // An empty element returns before the depth check, so only elements with content
                // count. With maxDepth 8, eight nested elements with content load and a ninth is
                // refused, though an empty element may sit inside the eighth.
                if (skip ("/>"))
                    return xml;

                if (skip (">"))
                    break;

                // Each attribute must follow white space, so <a b="1"c="2"> is refused.
                if (! spaced || ! attribute (*xml, attributeNames))
                    return {};
            }

            if (openAncestors + 1 > StateBlock::maxDepth || ! content (*xml, openAncestors + 1, tag))
                return {};

            return xml;
        }

        bool attribute (juce::XmlElement& xml, std::vector<std::string_view>& names)
        {
            const auto attributeName = name();

            // The count is checked before the name is added, so with maxAttributes 8 the ninth
            // attribute is refused.
            if (attributeName.empty() || ! skipEquals()
                || (int) names.size() >= StateBlock::maxAttributes
                || std::find (names.begin(), names.end(), attributeName) != names.end())
                return false;

            names.push_back (attributeName);
            // The value buffer is shared by all attributes, so it must be emptied first.
            value.clear();

            if (! attributeValue())
                return false;

            xml.setAttribute (juce::String::fromUTF8 (attributeName.data(), (int) attributeName.size()),
                              juce::String::fromUTF8 (value.data(), (int) value.size()));
            return true;
        }

        // Line ends and white space are normalised to spaces as XML 1.0 says;
        // white space that the writer meant keeps its form as references.
        bool attributeValue()
        {
            if (p >= end || (*p != '"' && *p != '\''))
                return false;

            const auto quote = *p++;

            while (p < end && *p != quote)
            {
                // Fast path for printable ASCII other than '<' and '&'. The quote that did not
                // open the value is kept as a literal here.
                if (*p > 0x20 && *p < 0x7F && *p != '<' && *p != '&')
                {
                    value += (char) *p++;
                    continue;
                }

                if (*p == '<')
                    return false;

                if (*p == '&')
                {
                    if (! reference())
                        return false;

                    continue;
                }

                // For a CR LF pair the CR is stepped over, so the pair becomes a single space.
                if (*p == '\r' && p + 1 < end && p[1] == '\n')
                    ++p;

                size_t length = 0;
                const auto c = peekCharacter (length);

                if (! XmlCharacters::isChar (c))
                    return false;

                // A literal tab, line feed or lone CR becomes ' ', while characters that arrive
                // through references bypass this step.
                if (XmlCharacters::isSpace (c))
                    value += ' ';
                else
                    value.append (reinterpret_cast<const char*> (p), length);

                p += length;
            }

            if (p >= end)
                return false;

            ++p;
            return true;
        }

        // One of the five named references or a numeric one. A numeric one
        // may name any code point: the framework's own writer has written
        // references to control characters (from a file name that was not
        // UTF-8, say), and such presets keep loading. They are never written
        // back.
        bool reference()
        {
            ++p;
            static constexpr std::pair<std::string_view, char> named[] {
                { "amp;", '&' }, { "lt;", '<' }, { "gt;", '>' }, { "quot;", '"' }, { "apos;", '\'' }
            };

            for (const auto& [entity, character] : named)
            {
                if (skip (entity))
                {
                    // For example, "&amp;" appends '&'.
                    value += character;
                    return true;
                }
            }

            if (! skip ("#"))
                return false;

            const auto code = characterCode();

            // characterCode uses 0 both for failure and for a reference to code 0, so that
            // reference is read as none.
            if (! XmlCharacters::isCodePoint (code))
                return false;

            char bytes[4];
            // Appends the UTF-8 bytes of the code point, with the count that encode returns.
            value.append (bytes, XmlCharacters::encode (code, bytes));
            return true;
        }

        // The number of "&#...;" after the "#", 0 when it is none.
        std::uint32_t characterCode() noexcept
        {
            // Only a lowercase x selects hex: "&#x41;" and "&#65;" both give 65, while "&#X41;" is
            // refused because X is not a digit.
            const std::uint32_t base = skip ("x") ? 16 : 10;
            std::uint32_t code = 0;
            const auto* start = p;

            for (; p < end && *p != ';'; ++p)
            {
                const auto digit = juce::CharacterFunctions::getHexDigitValue (*p);

                // A hex letter in a decimal reference is refused, as in "&#1a;". Once the value
                // passes 0x10FFFF, any further digit is refused, so the value stays below
                // 0x10FFFF*16+16 and never wraps.
                if (digit < 0 || (std::uint32_t) digit >= base || code > 0x10FFFF)
                    return 0;

                code = code * base + (std::uint32_t) digit;
            }

            // No digits, as in "&#;", or a missing ';' gives 0.
            return p != start && skip (";") ? code : 0;
        }

        // White space, comments and child elements up to the end tag.
        bool content (juce::XmlElement& xml, int depth, std::string_view tag)
        {
            std::vector<std::unique_ptr<juce::XmlElement>> children;

            for (;;)
            {
                // Anything other than a tag after white space and comments, such as text, is
                // refused here.
                if (! miscellany() || ! startsWith ("<") || startsWith ("<!") || startsWith ("<?"))
                    return false;

                if (skip ("</"))
                {
                    // The end tag must match exactly, so <a></A> is refused.
                    if (name() != tag)
                        return false;

                    skipSpaces();

                    if (! skip (">"))
                        return false;

                    break;
                }

                auto child = element (depth);

                if (child == nullptr)
                    return false;

                // Children are held here and attached only once the end tag is read; on failure,
                // the vector frees them.
                children.push_back (std::move (child));
            }

            // Prepending is constant time, appending walks the list.
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                xml.prependChildElement (child->release());

            return true;
        }

        const unsigned char* p;
        const unsigned char* const end;
        // Reused across attributes and cleared at the start of each one.
        std::string value;  // of the attribute being read
    };
}

std::unique_ptr<juce::XmlElement> StateXmlReader::read (const char* text, size_t size)
{
    // Each read has its own parser, so no state carries from one read to the next.
    return Parser (text, size).document();
}
