#include "EmbeddedSource.h"

void EmbeddedSource::add (const juce::String& name, juce::MemoryBlock data)
{
    items.push_back ({ name, std::move (data) });
}

juce::String EmbeddedSource::header() const
{
    return "#pragma once\n\n"
           "// Written by the artwork generator (tools/artwork); do not edit.\n"
           "namespace ArtworkData\n{\n"
           "struct Resource\n{\n"
           "    const char* name;\n"
           "    const unsigned char* data;\n"
           "    int size;\n"
           "};\n\n"
           "// Null when there is no resource of that name.\n"
           "const Resource* find (const char* name);\n"
           "} // namespace ArtworkData\n";
}

juce::String EmbeddedSource::source() const
{
    juce::MemoryOutputStream out;
    out << "// Written by the artwork generator (tools/artwork); do not edit.\n"
           "#include \"ArtworkData.h\"\n\n#include <cstring>\n\nnamespace ArtworkData\n{\nnamespace\n{\n";

    for (size_t i = 0; i < items.size(); ++i)
    {
        out << "const unsigned char data" << int (i) << "[] = {";
        const auto* bytes = static_cast<const unsigned char*> (items[i].data.getData());
        for (size_t b = 0; b < items[i].data.getSize(); ++b)
        {
            if (b % 24 == 0)
                out << "\n";
            out << int (bytes[b]) << ",";
        }
        out << "\n};\n";
    }

    out << "\nconst Resource resources[] = {\n";
    for (size_t i = 0; i < items.size(); ++i)
        out << "    { \"" << items[i].name << "\", data" << int (i) << ", " << int (items[i].data.getSize()) << " },\n";
    out << "};\n} // namespace\n\n"
           "const Resource* find (const char* name)\n{\n"
           "    for (const auto& resource : resources)\n"
           "        if (std::strcmp (resource.name, name) == 0)\n"
           "            return &resource;\n"
           "    return nullptr;\n"
           "}\n} // namespace ArtworkData\n";
    return out.toString();
}

bool EmbeddedSource::writeTo (const juce::File& folder) const
{
    const auto write = [&folder] (const juce::String& fileName, const juce::String& text)
    {
        return folder.getChildFile (fileName).replaceWithText (text, false, false, "\n");
    };
    return folder.createDirectory() && write ("ArtworkData.h", header()) && write ("ArtworkData.cpp", source());
}
