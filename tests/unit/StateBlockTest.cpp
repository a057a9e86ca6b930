#include <gtest/gtest.h>

#include "processor/StateBlock.h"
#include "support/StateBlockBytes.h"

#include <cmath>
#include <string>

namespace
{
    const auto blockOf = [] (const std::string& text) { return stateBlockOf (text); };

    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

    std::string documentWithValue (const std::string& value)
    {
        return declaration + "<Tamsel><EXTRA id=\"n\" value=\"" + value + "\"/></Tamsel>";
    }

    std::string nested (int levels)
    {
        std::string text = declaration;
        for (int i = 0; i < levels; ++i)
            text += "<a>";
        for (int i = 0; i < levels; ++i)
            text += "</a>";
        return text;
    }

    std::string withAttributes (int count)
    {
        std::string text = declaration + "<Tamsel><EXTRA";
        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string (i) + "=\"1\"";
        return text + "/></Tamsel>";
    }

    bool accepted (const std::string& text)
    {
        return StateBlock::decode (blockOf (text)) != nullptr;
    }

    TEST (StateBlock, EncodesMagicLengthSingleLineTextAndZero)
    {
        juce::XmlElement root ("Tamsel");
        auto* child = root.createNewChildElement ("PARAM");
        child->setAttribute ("id", "a");
        child->setAttribute ("value", 1.0);

        const auto text = declaration + "<Tamsel><PARAM id=\"a\" value=\"1.0\"/></Tamsel>";
        EXPECT_EQ (StateBlock::encode (root), blockOf (text));

        const auto decoded = StateBlock::decode (blockOf (text));
        ASSERT_NE (decoded, nullptr);
        EXPECT_TRUE (decoded->isEquivalentTo (&root, false));
    }

    TEST (StateBlock, NestingBeyondTheLimitIsRejectedBeforeParsing)
    {
        EXPECT_TRUE (accepted (nested (StateBlock::maxDepth)));
        EXPECT_FALSE (accepted (nested (StateBlock::maxDepth + 1)));

        // Deep enough to overflow the stack of a recursive parser.
        EXPECT_FALSE (accepted (nested (32000)));
    }

    TEST (StateBlock, ElementsWithTooManyAttributesAreRejected)
    {
        EXPECT_TRUE (accepted (withAttributes (StateBlock::maxAttributes)));
        EXPECT_FALSE (accepted (withAttributes (StateBlock::maxAttributes + 1)));
    }

    TEST (StateBlock, BlocksLargerThanTheLimitAreRejected)
    {
        const auto fitting = [] (size_t blockSize)
        {
            // A comment pads the text so that the block is exactly blockSize.
            const auto frame = documentWithValue ("x") + "<!---->";
            const auto padding = blockSize - StateBlock::headerSize - 1 - frame.size();
            return documentWithValue ("x") + "<!--" + std::string (padding, ' ') + "-->";
        };

        EXPECT_EQ (blockOf (fitting (StateBlock::maxBlockSize)).getSize(), StateBlock::maxBlockSize);
        EXPECT_TRUE (accepted (fitting (StateBlock::maxBlockSize)));
        EXPECT_FALSE (accepted (fitting (StateBlock::maxBlockSize + 1)));
    }

    TEST (StateBlock, OnlyStrictUtf8IsAccepted)
    {
        const struct { const char* name; std::string bytes; bool valid; } cases[] {
            { "two bytes", "\xC3\xA9", true },
            { "three bytes", "\xE2\x82\xAC", true },
            { "four bytes", "\xF0\x9D\x84\x9E", true },
            { "last before surrogates", "\xED\x9F\xBF", true },
            { "first after surrogates", "\xEE\x80\x80", true },
            { "highest code point", "\xF4\x8F\xBF\xBF", true },
            { "overlong two bytes", "\xC1\xBF", false },
            { "overlong slash", "\xC0\xAF", false },
            { "overlong three bytes", "\xE0\x9F\xBF", false },
            { "overlong four bytes", "\xF0\x80\x80\xAF", false },
            { "surrogate", "\xED\xA0\x80", false },
            { "above the highest code point", "\xF4\x90\x80\x80", false },
            { "lead byte F5", "\xF5\x80\x80\x80", false },
            { "lone continuation", "\x80", false },
            { "truncated sequence", "\xE2\x82", false },
        };

        for (const auto& c : cases)
            EXPECT_EQ (accepted (documentWithValue ("a" + c.bytes + "b")), c.valid) << c.name;

        // What a lenient decoder would make of an overlong slash.
        EXPECT_FALSE (accepted (documentWithValue ("a\xF0\x80\x80\xAF" "b")));
    }

    TEST (StateBlock, ReferencesMustNameCharacters)
    {
        const struct { const char* reference; bool valid; } cases[] {
            { "&amp;", true }, { "&lt;", true }, { "&quot;", true },
            { "&#233;", true }, { "&#x1F600;", true }, { "&#10;", true },
            { "&#0;", false }, { "&#xD800;", false }, { "&#x110000;", false },
            { "&#99999999999;", false }, { "&#x;", false }, { "&unknown;", false }, { "& ", false },
        };

        for (const auto& c : cases)
            EXPECT_EQ (accepted (documentWithValue (std::string ("a") + c.reference)), c.valid) << c.reference;

        const auto decoded = StateBlock::decode (blockOf (documentWithValue ("&#233;&amp;")));
        ASSERT_NE (decoded, nullptr);
        EXPECT_EQ (decoded->getChildElement (0)->getStringAttribute ("value"), juce::String (juce::CharPointer_UTF8 ("\xC3\xA9&")));
    }

    TEST (StateBlock, ConstructsTheStateNeverUsesAreRejected)
    {
        const auto body = "<Tamsel><EXTRA id=\"n\" value=\"v\"/></Tamsel>";

        EXPECT_TRUE (accepted (declaration + "<!-- note -->" + body));
        EXPECT_FALSE (accepted (declaration + "<!DOCTYPE t [<!ENTITY e \"x\">]>" + body));
        EXPECT_FALSE (accepted (declaration + "<Tamsel><![CDATA[x]]></Tamsel>"));
        EXPECT_FALSE (accepted (declaration + "<Tamsel><EXTRA id=\"unterminated/></Tamsel>"));
        EXPECT_FALSE (accepted (declaration + "<Tamsel><EXTRA id=\"n\"/>"));
    }

    TEST (StateBlock, RepeatedAttributesAreRejected)
    {
        EXPECT_FALSE (accepted (declaration + "<Tamsel><PARAM id=\"ov_tamsel_input_sldr\" "
                                              "id=\"ov_tamsel_bias_sldr\" value=\"3\"/></Tamsel>"));
        EXPECT_FALSE (accepted (declaration + "<Tamsel><a><b x=\"1\" x=\"1\"/></a></Tamsel>"));
        EXPECT_TRUE (accepted (declaration + "<Tamsel><PARAM id=\"a\" ID=\"b\"/></Tamsel>"));
    }

    TEST (StateBlock, TextEndsAtTheLengthFieldOrAtAZeroByte)
    {
        const auto text = documentWithValue ("v");
        auto withTrailingGarbage = blockOf (text);
        withTrailingGarbage.removeSection (withTrailingGarbage.getSize() - 1, 1);
        withTrailingGarbage.append ("\0\xFF\xFE<", 4);
        EXPECT_NE (StateBlock::decode (withTrailingGarbage), nullptr);

        auto cut = blockOf (text);
        static_cast<char*> (cut.getData())[4] = (char) (text.size() - 3);
        EXPECT_EQ (StateBlock::decode (cut), nullptr);
    }

    TEST (StateBlock, NumbersAreReadOnlyWhenTheWholeTextIsAFiniteNumber)
    {
        const auto longest = "0." + std::string (StateBlock::maxNumberLength - 3, '0') + "1";
        const auto tooLong = "0." + std::string (StateBlock::maxNumberLength - 2, '0') + "1";
        const auto manyDigits = "1" + std::string (65535, '0');

        const struct { std::string text; std::optional<double> expected; } cases[] {
            { "1.5", 1.5 }, { "-3e2", -300.0 }, { "+2", 2.0 }, { " 4 ", 4.0 }, { ".5", 0.5 },
            { longest, std::pow (10.0, -(double) (StateBlock::maxNumberLength - 2)) },
            { tooLong, std::nullopt }, { manyDigits, std::nullopt },
            { "1e-2147483649", std::nullopt }, { "1e999", std::nullopt },
            { "nan", std::nullopt }, { "inf", std::nullopt }, { "-inf", std::nullopt },
            { "", std::nullopt }, { "abc", std::nullopt }, { "1.0.0", std::nullopt },
            { "0x10", std::nullopt }, { "5e", std::nullopt }, { "+-1", std::nullopt }, { "+", std::nullopt },
        };

        for (const auto& c : cases)
        {
            const auto read = StateBlock::readNumber (juce::String (c.text));
            ASSERT_EQ (read.has_value(), c.expected.has_value()) << c.text.substr (0, 40);

            if (read)
            {
                EXPECT_DOUBLE_EQ (*read, *c.expected) << c.text;
            }
        }

        EXPECT_EQ (StateBlock::readNumber (juce::var (2.5)), std::optional<double> (2.5));
        EXPECT_EQ (StateBlock::readNumber (juce::var (std::nan (""))), std::nullopt);
    }
}
