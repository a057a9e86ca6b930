/*
 * Tests StateBlock from both sides: the codec that turns a state tree into a block of header, XML
 * text and closing zero byte, and back. The reading side must refuse anything past its limits on
 * size, depth, attributes and number length. It must also refuse anything that is not strict UTF-8
 * or a well-formed document of elements and attributes, yet load every form the framework's writer
 * has produced as the framework's reader does. The writing side must match the framework where
 * that output is well-formed, and otherwise replace what XML cannot hold so that a strict parser
 * accepts it. Small helpers build texts and blocks, asWritten and readsBackAsWritten model a round
 * trip, and the fuzz test joins both sides.
 */
#include <gtest/gtest.h>

#include "processor/StateBlock.h"
#include "support/StateBlockBytes.h"
#include "support/StrictXml.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
    // A short name for stateBlockOf, which wraps a text as a whole block;
    // EncodesMagicLengthSingleLineTextAndZero shows that block equal to what encode makes, so
    // header and closing zero come from it and the text stays as given.
    const auto blockOf = [] (const std::string& text) { return stateBlockOf (text); };

    // Every hand-made text starts with this declaration and a space, and encode writes the same
    // prefix, as the textOf comparisons below show, so texts differ only in their bodies.
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

    std::string documentWithValue (const std::string& value)
    {
        // The value is spliced in as raw bytes, so a test can put references, broken markup or
        // invalid UTF-8 straight into an attribute of an otherwise acceptable document.
        return declaration + "<Tamsel><EXTRA id=\"n\" value=\"" + value + "\"/></Tamsel>";
    }

    std::string nested (int levels)
    {
        // With no root of its own, the nesting is all of the document: nested (3) is the
        // declaration then <a><a><a></a></a></a>, three levels deep.
        std::string text = declaration;
        for (int i = 0; i < levels; ++i)
            text += "<a>";
        for (int i = 0; i < levels; ++i)
            text += "</a>";
        return text;
    }

    std::string withAttributes (int count)
    {
        // One EXTRA element gets count attributes a0, a1 and so on, each with value 1:
        // withAttributes (2) ends <EXTRA a0="1" a1="1"/></Tamsel>.
        std::string text = declaration + "<Tamsel><EXTRA";
        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string (i) + "=\"1\"";
        return text + "/></Tamsel>";
    }

    bool accepted (const std::string& text)
    {
        // A null tree is the only sign of refusal these tests read, so accepted is true exactly
        // when decode returns a tree.
        return StateBlock::decode (blockOf (text)) != nullptr;
    }

    // A state as the plug-in keeps it, with a preset name, and an element of
    // a later version with enough attributes for the multi-line form to wrap.
    juce::XmlElement stateNamed (const juce::String& presetName)
    {
        juce::XmlElement root ("Tamsel");
        auto* param = root.createNewChildElement ("PARAM");
        param->setAttribute ("id", "ov_tamsel_input_sldr");
        param->setAttribute ("value", -3.25);

        auto* extra = root.createNewChildElement ("EXTRA");
        extra->setAttribute ("id", "ov_tamsel_presetname");
        extra->setAttribute ("value", presetName);

        auto* later = root.createNewChildElement ("FUTURE")->createNewChildElement ("NESTED");
        later->setAttribute ("base64:value", "3.////");

        // NESTED already holds base64:value, so starting at 1 adds maxAttributes - 1 more and
        // leaves it exactly at the limit; one more would get the whole state refused.
        for (int i = 1; i < StateBlock::maxAttributes; ++i)
            later->setAttribute ("attribute" + juce::String (i), "a value long enough to wrap");

        return root;
    }

    // A string holding exactly these bytes, valid UTF-8 or not.
    juce::String stringOfBytes (const std::string& bytes)
    {
        // Passing the size keeps every byte, including a sequence cut off at the end, rather than
        // stopping early.
        return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
    }

    std::string textOf (const juce::MemoryBlock& block)
    {
        // Skips the header and drops the last byte, the zero that ends the block, leaving only the
        // text: a block of headerSize + 10 + 1 bytes yields 10 characters.
        return { static_cast<const char*> (block.getData()) + StateBlock::headerSize,
                 block.getSize() - StateBlock::headerSize - 1 };
    }

    std::string writtenValue (const std::string& bytes)
    {
        juce::XmlElement element ("EXTRA");
        element.setAttribute ("value", stringOfBytes (bytes));
        // Returns just the text encode writes for a lone EXTRA holding these bytes, so tests
        // compare it with declaration + <EXTRA value="..."/>.
        return textOf (StateBlock::encode (element));
    }

    // A string as written: what XML cannot hold becomes U+FFFD.
    juce::String asWritten (const juce::String& loaded)
    {
        juce::String result;

        for (const auto c : loaded)
        {
            // The Char production of XML 1.0, which leaves out the other controls, the surrogates,
            // U+FFFE and U+FFFF: U+0001 becomes U+FFFD, U+00E9 stays.
            const auto isXmlChar = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
                                || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
            result += juce::String::charToString (isXmlChar ? c : (juce::juce_wchar) 0xFFFD);
        }

        return result;
    }

    // The tree read back from what was written for `loaded`.
    ::testing::AssertionResult readsBackAsWritten (const juce::XmlElement& loaded, const juce::XmlElement& readBack)
    {
        // Shape is checked before attributes and children, so the index loops below never step
        // past the read-back tree's ends.
        if (loaded.getTagName() != readBack.getTagName() || loaded.getNumAttributes() != readBack.getNumAttributes()
            || loaded.getNumChildElements() != readBack.getNumChildElements())
            return ::testing::AssertionFailure() << "shape differs at " << loaded.getTagName();

        // Names must match as they stand and in the same order, while each value is compared after
        // the mapping encode applies, so a control character loaded matches the U+FFFD read back.
        for (int i = 0; i < loaded.getNumAttributes(); ++i)
            if (loaded.getAttributeName (i) != readBack.getAttributeName (i)
                || asWritten (loaded.getAttributeValue (i)) != readBack.getAttributeValue (i))
                return ::testing::AssertionFailure() << "attribute differs: " << loaded.getAttributeName (i);

        // Recurses child by child and returns the first difference, whose message names the tag or
        // attribute where it lies.
        for (int i = 0; i < loaded.getNumChildElements(); ++i)
            if (auto result = readsBackAsWritten (*loaded.getChildElement (i), *readBack.getChildElement (i)); ! result)
                return result;

        return ::testing::AssertionSuccess();
    }

    // Expat's verdict on each text as a whole document: an XML 1.0 parser
    // that is not ours and is strict.
    ::testing::AssertionResult strictlyWellFormed (const std::vector<std::string>& texts)
    {
        // Stops at the first text the strict parser rejects and shows its error with the first 200
        // characters, enough to find it among thousands of fuzzed texts.
        for (const auto& text : texts)
            if (const auto error = xmlWellFormednessError (text); ! error.empty())
                return ::testing::AssertionFailure() << error << ": " << text.substr (0, 200);

        return ::testing::AssertionSuccess();
    }

    TEST (StateBlock, EncodesMagicLengthSingleLineTextAndZero)
    {
        juce::XmlElement root ("Tamsel");
        auto* child = root.createNewChildElement ("PARAM");
        child->setAttribute ("id", "a");
        child->setAttribute ("value", 1.0);

        // Single-line, no white space between elements, and the double 1.0 written as 1.0; any
        // change to encode's layout breaks this equality.
        const auto text = declaration + "<Tamsel><PARAM id=\"a\" value=\"1.0\"/></Tamsel>";
        EXPECT_EQ (StateBlock::encode (root), blockOf (text));

        const auto decoded = StateBlock::decode (blockOf (text));
        ASSERT_NE (decoded, nullptr);
        // With false, attribute order counts, so decode must keep the order the text gives.
        EXPECT_TRUE (decoded->isEquivalentTo (&root, false));
    }

    TEST (StateBlock, NestingBeyondTheLimitIsRejectedBeforeParsing)
    {
        // The limit itself is accepted and one level more refused, fixing maxDepth as the deepest
        // nesting allowed.
        EXPECT_TRUE (accepted (nested (StateBlock::maxDepth)));
        EXPECT_FALSE (accepted (nested (StateBlock::maxDepth + 1)));

        // Deep enough to overflow the stack of a recursive parser.
        EXPECT_FALSE (accepted (nested (32000)));
    }

    TEST (StateBlock, ElementsWithTooManyAttributesAreRejected)
    {
        // Likewise exactly maxAttributes on one element loads, and one more is refused.
        EXPECT_TRUE (accepted (withAttributes (StateBlock::maxAttributes)));
        EXPECT_FALSE (accepted (withAttributes (StateBlock::maxAttributes + 1)));
    }

    TEST (StateBlock, BlocksLargerThanTheLimitAreRejected)
    {
        const auto fitting = [] (size_t blockSize)
        {
            // A comment pads the text so that the block is exactly blockSize.
            const auto frame = documentWithValue ("x") + "<!---->";
            // The comment's spaces fill whatever is left: padding = blockSize - headerSize - 1 -
            // frame.size(), where frame has an empty comment and 1 counts the closing zero, so the
            // block is headerSize + frame.size() + padding + 1 = blockSize.
            const auto padding = blockSize - StateBlock::headerSize - 1 - frame.size();
            return documentWithValue ("x") + "<!--" + std::string (padding, ' ') + "-->";
        };

        // The arithmetic is checked first, so a refusal below can come only from the size limit.
        EXPECT_EQ (blockOf (fitting (StateBlock::maxBlockSize)).getSize(), StateBlock::maxBlockSize);
        EXPECT_TRUE (accepted (fitting (StateBlock::maxBlockSize)));
        // One more space in the comment, one byte over the limit, is refused although the document
        // is otherwise the same.
        EXPECT_FALSE (accepted (fitting (StateBlock::maxBlockSize + 1)));
    }

    TEST (StateBlock, OnlyStrictUtf8IsAccepted)
    {
        // Each sequence sits between a and b in a value. Valid rows mark UTF-8's edges: last
        // before the surrogates, first after, highest code point. Invalid rows cover overlong
        // forms, surrogates, values past U+10FFFF, a lead byte that starts nothing, a stray
        // continuation and a cut sequence.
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
        // A reference must name an XML character, so these are refused: zero, a surrogate and
        // anything past U+10FFFF. So are a decimal too large for any code point, hex with no
        // digits, a named entity beyond XML's predefined ones and a bare ampersand.
        const struct { const char* reference; bool valid; } cases[] {
            { "&amp;", true }, { "&lt;", true }, { "&quot;", true },
            { "&#233;", true }, { "&#x1F600;", true }, { "&#10;", true },
            { "&#0;", false }, { "&#xD800;", false }, { "&#x110000;", false },
            { "&#99999999999;", false }, { "&#x;", false }, { "&unknown;", false }, { "& ", false },
        };

        for (const auto& c : cases)
            EXPECT_EQ (accepted (documentWithValue (std::string ("a") + c.reference)), c.valid) << c.reference;

        // Decoding resolves the references: &#233; becomes é, given in the expected string as its
        // two UTF-8 bytes, and &amp; a plain ampersand.
        const auto decoded = StateBlock::decode (blockOf (documentWithValue ("&#233;&amp;")));
        ASSERT_NE (decoded, nullptr);
        EXPECT_EQ (decoded->getChildElement (0)->getStringAttribute ("value"), juce::String (juce::CharPointer_UTF8 ("\xC3\xA9&")));
    }

    // The smallest texts that show each rule: a well-formed XML 1.0 document
    // of elements and attributes, declaration, white space and comments.
    TEST (StateBlock, OnlyWellFormedDocumentsOfElementsAndAttributesAreAccepted)
    {
        const std::string body = "<Tamsel><EXTRA id=\"n\" value=\"v\"/></Tamsel>";

        // Each false row breaks one rule: character data of any kind, even a reference to a space,
        // is refused. So are processing instructions anywhere, a declaration not at the very start
        // or of another version or encoding, a double hyphen in a comment, a document type and a
        // CDATA section.
        const struct { const char* what; std::string text; bool valid; } cases[] {
            { "declaration and body", declaration + body, true },
            { "no declaration", body, true },
            { "declaration without encoding", "<?xml version=\"1.0\"?>" + body, true },
            { "declaration in single quotes, standalone", "<?xml version='1.0' encoding='utf-8' standalone='yes'?>" + body, true },
            { "byte order mark", "\xEF\xBB\xBF" + declaration + body, true },
            { "comments around the root", declaration + "<!-- note -->" + body + "<!---->", true },
            { "white space between elements", declaration + "\r\n<Tamsel>\r\n  <a\r\n   x=\"1\"  />\t</Tamsel >\n", true },
            { "comment inside", declaration + "<Tamsel><!-- a - b --><a/></Tamsel>", true },
            { "single-quoted value", declaration + "<Tamsel><a x='\"'/></Tamsel>", true },
            { "empty element with end tag", declaration + "<Tamsel></Tamsel>", true },

            { "text beside an element", declaration + "<Tamsel>x<a><b/></a></Tamsel>", false },
            { "text alone", declaration + "<Tamsel>x</Tamsel>", false },
            { "reference as text", declaration + "<Tamsel>&#32;</Tamsel>", false },
            { "text after the root", declaration + body + "x", false },
            { "mismatched end tag", declaration + "<Tamsel><PARAM id=\"a\"></PARAMX></Tamsel>", false },
            { "unclosed element", declaration + "<Tamsel><EXTRA id=\"n\"/>", false },
            { "end tag without start", declaration + body + "</Tamsel>", false },
            { "second root", declaration + body + body, false },
            { "no root", declaration, false },
            { "unquoted value", declaration + "<Tamsel><PARAM id=a value=\"1\"/></Tamsel>", false },
            { "attribute without value", declaration + "<Tamsel><PARAM id/></Tamsel>", false },
            { "attributes not apart", declaration + "<Tamsel><PARAM id=\"a\"value=\"1\"/></Tamsel>", false },
            { "unterminated value", declaration + "<Tamsel><EXTRA id=\"unterminated/></Tamsel>", false },
            { "less-than in a value", declaration + "<Tamsel><a x=\"<\"/></Tamsel>", false },
            { "control character in a value", declaration + "<Tamsel><a x=\"\x01\"/></Tamsel>", false },
            { "U+FFFE in a value", declaration + "<Tamsel><a x=\"\xEF\xBF\xBE\"/></Tamsel>", false },
            { "name starting with a digit", declaration + "<Tamsel><1a/></Tamsel>", false },
            { "processing instruction after the root", declaration + body + "<?pi x?>", false },
            { "processing instruction inside", declaration + "<Tamsel><?pi x?></Tamsel>", false },
            { "processing instruction before the root", declaration + "<?pi x?>" + body, false },
            { "declaration not first", " " + declaration + body, false },
            { "declaration of another encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + body, false },
            { "declaration of another version", "<?xml version=\"2.0\"?>" + body, false },
            { "declaration without version", "<?xml encoding=\"UTF-8\"?>" + body, false },
            { "double hyphen in a comment", declaration + "<!-- a -- b -->" + body, false },
            { "unterminated comment", declaration + body + "<!--", false },
            { "document type", declaration + "<!DOCTYPE t [<!ENTITY e \"x\">]>" + body, false },
            { "character data section", declaration + "<Tamsel><![CDATA[x]]></Tamsel>", false },
        };

        for (const auto& c : cases)
            EXPECT_EQ (accepted (c.text), c.valid) << c.what;
    }

    // Presets keep loading as the framework's reader loaded them, in every
    // form its writer has had.
    TEST (StateBlock, EveryFormTheFrameworkWritesLoadsAsItsOwnReaderLoadsIt)
    {
        // Every ASCII character, some that are not, and control characters,
        // which the framework writes as references.
        const auto root = stateNamed (juce::CharPointer_UTF8 ("\x01\x0F\x1F\t\r\n !\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}~\x7F"
                                                              "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"));

        // A default TextFormat writes the header and breaks lines; singleLine and withoutHeader
        // give the other combinations, four forms in all.
        const juce::XmlElement::TextFormat multiLine;
        const juce::String forms[] {
            root.toString (multiLine.singleLine()),
            root.toString (multiLine.singleLine().withoutHeader()),
            root.toString (multiLine),
            root.toString (multiLine.withoutHeader()),
        };

        for (const auto& form : forms)
        {
            const auto decoded = StateBlock::decode (stateBlockOf (form));
            ASSERT_NE (decoded, nullptr) << form;
            // The reference is the framework's own parser on the same text, so decode must give
            // each form the tree a preset already loaded as.
            EXPECT_TRUE (decoded->isEquivalentTo (juce::parseXML (form).get(), false)) << form;
        }
    }

    TEST (StateBlock, RepeatedAttributesAreRejected)
    {
        // Repeats are refused with differing values and with equal ones, at the top level and
        // nested, while names that differ only in case count as different.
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
        // Drops the block's own zero and appends a zero followed by bytes that are not well-formed
        // text; acceptance shows the text ends at the first zero and what follows is never read.
        withTrailingGarbage.append ("\0\xFF\xFE<", 4);
        EXPECT_NE (StateBlock::decode (withTrailingGarbage), nullptr);

        auto cut = blockOf (text);
        // Overwrites byte 4 so the stated length falls short of the text; the root then never
        // closes inside it, and decode must refuse rather than read on to the zero.
        static_cast<char*> (cut.getData())[4] = (char) (text.size() - 3);
        EXPECT_EQ (StateBlock::decode (cut), nullptr);
    }

    TEST (StateBlock, NumbersAreReadOnlyWhenTheWholeTextIsAFiniteNumber)
    {
        // With L for maxNumberLength, longest is 0. then L - 3 zeros then 1, exactly L characters
        // and worth 10^-(L - 2); tooLong has one zero more, L + 1 characters, and is refused
        // although finite.
        const auto longest = "0." + std::string (StateBlock::maxNumberLength - 3, '0') + "1";
        const auto tooLong = "0." + std::string (StateBlock::maxNumberLength - 2, '0') + "1";
        const auto manyDigits = "1" + std::string (65535, '0');

        // Underflow reads as zero, even an exponent past a 32-bit int and 0.001e-321, which is
        // 1e-324, below the smallest double. Overflow such as 1000e306 is refused, as are NaN,
        // infinities, empty text, hex, doubled or lone signs and stray characters. White space
        // around a number is allowed.
        const struct { std::string text; std::optional<double> expected; } cases[] {
            { "1.5", 1.5 }, { "-3e2", -300.0 }, { "+2", 2.0 }, { " 4 ", 4.0 }, { ".5", 0.5 },
            { longest, std::pow (10.0, -(double) (StateBlock::maxNumberLength - 2)) },
            { tooLong, std::nullopt }, { manyDigits, std::nullopt },
            { "1e-2147483649", 0.0 }, { "1e-400", 0.0 }, { "-1e-400", 0.0 }, { "0.001e-321", 0.0 },
            { "1e999", std::nullopt }, { "-1e400", std::nullopt }, { "1000e306", std::nullopt },
            { "nan", std::nullopt }, { "inf", std::nullopt }, { "-inf", std::nullopt },
            { "", std::nullopt }, { "abc", std::nullopt }, { "1.0.0", std::nullopt },
            { "0x10", std::nullopt }, { "5e", std::nullopt }, { "+-1", std::nullopt }, { "+", std::nullopt },
        };

        for (const auto& c : cases)
        {
            const auto read = StateBlock::readNumber (juce::String (c.text));
            // ASSERT, so a value is compared below only when both sides hold one; the message
            // stops at 40 characters since manyDigits is 65536 long.
            ASSERT_EQ (read.has_value(), c.expected.has_value()) << c.text.substr (0, 40);

            if (read)
            {
                EXPECT_DOUBLE_EQ (*read, *c.expected) << c.text;
            }
        }

        // A var holding a double is taken as it is, and a NaN in one is refused like the text nan.
        EXPECT_EQ (StateBlock::readNumber (juce::var (2.5)), std::optional<double> (2.5));
        EXPECT_EQ (StateBlock::readNumber (juce::var (std::nan (""))), std::nullopt);
    }

    //==========================================================================
    TEST (StateBlock, WritesWhatTheFrameworkWritesWhereThatIsWellFormed)
    {
        // The name keeps only characters XML can hold, U+FFFD among them, so the framework's block
        // is well-formed and encode must match it byte for byte, header and zero included.
        const auto root = stateNamed (juce::CharPointer_UTF8 ("\t\r\n !\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}~\x7F"
                                                              "\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBD\xF0\x9F\x98\x80"));

        juce::MemoryBlock framework;
        juce::AudioProcessor::copyXmlToBinary (root, framework);
        EXPECT_EQ (StateBlock::encode (root), framework) << textOf (framework);
    }

    // The 77-byte preset that crashed the framework's writer: text beside an
    // element. It is refused, and a text node that code puts into a tree is
    // left out of what is written.
    TEST (StateBlock, TextBesideAnElementIsNeverWritten)
    {
        const auto preset = blockOf (declaration + "<Tamsel>x<a><b/></a></Tamsel>");
        ASSERT_EQ (preset.getSize(), 77u);
        EXPECT_EQ (StateBlock::decode (preset), nullptr);

        juce::XmlElement root ("Tamsel");
        root.addTextElement ("x");
        root.createNewChildElement ("a")->createNewChildElement ("b");
        root.createNewChildElement ("c")->addTextElement ("y");

        // Text put in by code, beside a at the root and as c's only child, is dropped on writing,
        // leaving c the empty element <c/>.
        EXPECT_EQ (textOf (StateBlock::encode (root)), declaration + "<Tamsel><a><b/></a><c/></Tamsel>");
    }

    TEST (StateBlock, CharactersXmlCannotHoldAreWrittenAsReplacementCharacters)
    {
        // One replacement per byte of an invalid sequence: an overlong slash gives two, a
        // surrogate three. U+FFFD itself, U+007F and U+10FFFF are written as numeric references.
        // So are tab, line feed and return, which an XML reader turns into spaces when literal in
        // an attribute value.
        const std::string replaced = "&#65533;";
        const struct { const char* what; std::string bytes; std::string written; } cases[] {
            { "U+0001", "\x01", replaced }, { "U+0008", "\x08", replaced }, { "U+000B", "\x0B", replaced },
            { "U+000C", "\x0C", replaced }, { "U+000E", "\x0E", replaced }, { "U+000F", "\x0F", replaced },
            { "U+001F", "\x1F", replaced }, { "U+FFFE", "\xEF\xBF\xBE", replaced }, { "U+FFFF", "\xEF\xBF\xBF", replaced },
            { "tab, line feed, return", "\t\n\r", "&#9;&#10;&#13;" },
            { "U+007F", "\x7F", "&#127;" }, { "U+FFFD", "\xEF\xBF\xBD", replaced }, { "U+10FFFF", "\xF4\x8F\xBF\xBF", "&#1114111;" },
            { "file name that is not UTF-8", "bad\xFF\xFEname", "bad" + replaced + replaced + "name" },
            { "overlong slash", "\xC0\xAF", replaced + replaced },
            { "surrogate", "\xED\xA0\x80", replaced + replaced + replaced },
            { "truncated sequence", "a\xE2\x82", "a" + replaced + replaced },
            { "lone continuation", "\x80z", replaced + "z" },
        };

        for (const auto& c : cases)
            EXPECT_EQ (writtenValue (c.bytes), declaration + "<EXTRA value=\"" + c.written + "\"/>") << c.what;

        // Names come from the tree's types and properties.
        juce::XmlElement element (stringOfBytes ("1 bad\xFF"));
        element.setAttribute (stringOfBytes ("a<b"), "v");
        // Names are mended, not refused: each character not allowed where it stands becomes an
        // underscore. The leading digit, the space and byte FF turn the element name into __bad_,
        // and a<b becomes a_b.
        EXPECT_EQ (textOf (StateBlock::encode (element)), declaration + "<__bad_ a_b=\"v\"/>");
    }

    TEST (StateBlock, WrittenTextsAreWellFormedForAStrictParser)
    {
        std::vector<std::string> texts;

        // Every ASCII code from 1 to 0x7F alone as a value, each control character included.
        for (juce::uint32 c = 1; c < 0x80; ++c)
            texts.push_back (writtenValue (std::string (1, (char) c)));

        // Code points at the edges of XML's ranges, noncharacters it allows such as U+FDD0 and
        // U+1FFFE, and U+FFFE and U+FFFF, which it does not.
        for (juce::uint32 c : { 0x80u, 0x9Fu, 0xD7FFu, 0xE000u, 0xFDD0u, 0xFFFDu, 0xFFFEu, 0xFFFFu, 0x10000u, 0x1FFFEu, 0x10FFFFu })
            texts.push_back (writtenValue (juce::String::charToString ((juce::juce_wchar) c).toStdString()));

        // Each byte from 0x80 to 0xFF alone between a and b, none of them valid UTF-8 by itself.
        for (int byte = 0x80; byte < 0x100; ++byte)
            texts.push_back (writtenValue ("a" + std::string (1, (char) byte) + "b"));

        for (const auto* bytes : { "bad\xFF\xFEname", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF0\x80\x80\xAF" })
            texts.push_back (writtenValue (bytes));

        juce::XmlElement element (stringOfBytes ("1 bad\xFF"));
        element.setAttribute (stringOfBytes ("a<b"), "v");
        texts.push_back (textOf (StateBlock::encode (element)));

        // One strict verdict over them all, so every form encode writes for odd input must parse
        // as XML 1.0.
        EXPECT_TRUE (strictlyWellFormed (texts));
    }

    // Blocks made from a state by random edits, XML's own characters and
    // tokens most among them: each is refused, or loads as something that
    // writes well-formed XML and reads back as the same tree.
    TEST (StateBlock, FuzzedBlocksAreRefusedOrWrittenBackWellFormed)
    {
        // The seed gives the edits something to break: two PARAMs, a name with references, a
        // single-quoted attribute and a prefixed attribute name inside an element unknown to the
        // plug-in.
        const std::string seed = declaration + "<Tamsel><PARAM id=\"ov_tamsel_input_sldr\" value=\"-3.25\"/>"
                                 "<PARAM id=\"ov_tamsel_eq_lpf_sldr\" value=\"4.0\"/>"
                                 "<EXTRA id=\"ov_tamsel_presetname\" value=\"A &amp; B &#233;\"/>"
                                 "<FUTURE a='1'><NESTED base64:value=\"3.////\"/></FUTURE></Tamsel>";

        // Tokens weighted towards XML syntax, plus bytes that are not UTF-8 or not XML characters
        // and a declaration that is legal only at the start.
        const char* tokens[] { "<", ">", "/", "=", "\"", "'", "&", ";", "#", "x", "-", "!", "?", " ", "\r\n", "\t",
                               "<a>", "</a>", "<b/>", "<!--", "-->", "<?x?>", "&amp;", "&#1;", "&#x41;", "&#X41;",
                               "<![CDATA[", "]]>", "base64:", "=\"1\"", "\xC3\xA9", "\xFF", "\x01", "\xEF\xBF\xBE",
                               "<?xml version=\"1.0\"?>" };

        // A fixed seed makes every run edit the same 10000 texts, so a failure can be reproduced
        // from the text it logs.
        juce::Random random (2212);
        std::vector<std::string> written;

        for (int i = 0; i < 10000; ++i)
        {
            auto text = seed;

            // One to four edits: the count is drawn once, then the pre-decrement condition counts
            // it down to zero.
            for (int edits = 1 + random.nextInt (4); --edits >= 0;)
            {
                const auto at = (size_t) random.nextInt ((int) text.size());

                // Insert a token, erase 1 to 8 bytes, repeat up to 24 bytes right after themselves
                // (substr stops at the end), or overwrite one byte with any value, zero included.
                switch (random.nextInt (4))
                {
                    case 0:  text.insert (at, tokens[random.nextInt ((int) std::size (tokens))]); break;
                    case 1:  text.erase (at, (size_t) (1 + random.nextInt (8))); break;
                    case 2:  text.insert (at, text.substr (at, (size_t) (1 + random.nextInt (24)))); break;
                    default: text[at] = (char) random.nextInt (256); break;
                }
            }

            const auto decoded = StateBlock::decode (blockOf (text));

            // A refusal is an allowed outcome; only loaded trees go on to the writing side.
            if (decoded == nullptr)
                continue;

            // Three rules for each loaded tree: what encode writes loads again, reads back as the
            // same tree after non-XML characters are replaced, and encodes again to the same
            // bytes, so one write settles the form.
            const auto block = StateBlock::encode (*decoded);
            const auto again = StateBlock::decode (block);
            ASSERT_NE (again, nullptr) << text;
            EXPECT_TRUE (readsBackAsWritten (*decoded, *again)) << text;
            EXPECT_EQ (StateBlock::encode (*again), block) << text;
            written.push_back (textOf (block));
        }

        // Enough of them load for the writing side to be tried as well.
        EXPECT_GT (written.size(), 500u);
        // Every written text, not a sample, goes through the strict parser once the loop is done.
        EXPECT_TRUE (strictlyWellFormed (written));
    }
}
