#pragma once

#include <expat.h>

#include <string>

// Whether `text` is a well-formed XML 1.0 document, as a strict parser
// judges it (expat: character references and raw bytes must both be XML
// characters); the parser's complaint otherwise.
inline std::string xmlWellFormednessError (const std::string& text)
{
    auto* parser = XML_ParserCreate (nullptr);
    std::string error;

    if (XML_Parse (parser, text.data(), (int) text.size(), XML_TRUE) == XML_STATUS_ERROR)
        error = std::string (XML_ErrorString (XML_GetErrorCode (parser))) + " at column "
              + std::to_string (XML_GetCurrentColumnNumber (parser));

    XML_ParserFree (parser);
    return error;
}

// The XML text a state block carries: the bytes after its eight-byte header,
// without the closing zero byte.
inline std::string xmlTextOfBlock (const void* data, size_t size)
{
    if (size < 9)
        return {};

    return std::string (static_cast<const char*> (data) + 8, size - 9);
}
