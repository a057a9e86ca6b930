#pragma once

#include <juce_core/juce_core.h>

// Writes a tree of elements and attributes as the framework's single-line
// XML (the declaration, a space, the root element), byte for byte as the
// framework writes it wherever that is well-formed XML 1.0. The framework's
// writer is not used: it crashes on a text node beside an element in its
// single-line form, and it writes references to characters that XML 1.0
// forbids.
//
// Whatever a string holds, the output is well-formed XML 1.0: a character
// that XML cannot hold, even as a reference, and a byte that is not part of
// valid UTF-8 are written as U+FFFD; a character that is not allowed in a
// name is written as "_". Text nodes are left out: the settings tree has
// none, and the reader refuses them.
class StateXmlWriter
{
public:
    static void write (const juce::XmlElement& root, juce::OutputStream& out);
};
