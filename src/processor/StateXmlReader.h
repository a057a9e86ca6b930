#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reads the XML text of a state block, which must be a well-formed XML 1.0
// document of elements and attributes: the XML declaration at most, white
// space and comments between elements. What else a document may hold (text,
// character data sections, processing instructions, a document type) has no
// place in the settings tree and would not survive a save, so a text that
// holds any of it is refused, as is one that nests deeper or carries more
// attributes per element than StateBlock allows, or repeats an attribute.
//
// The text must already be strict UTF-8. One linear pass; the recursion is
// bounded by the depth limit.
class StateXmlReader
{
public:
    // The root element, or nullptr when the text is refused.
    static std::unique_ptr<juce::XmlElement> read (const char* text, size_t size);
};
