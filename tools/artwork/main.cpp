// Draws every image of the window and writes them for the plug-in to embed.
//
//   tamsel_artwork --font DejaVuSans.ttf --embed <folder>   ArtworkData.h/.cpp
//                  [--png <folder>]                         each image as a file
//                  [--contact-sheet <file.png>]             all of it on one page
#include "ContactSheet.h"
#include "ControlPainter.h"
#include "EmbeddedSource.h"
#include "PanelPainter.h"
#include "PanelPreview.h"
#include "resources/ArtworkCatalogue.h"

#include <iostream>
#include <map>

namespace
{
// Returns the argument following the first occurrence of `name`, or an empty string if the flag is
// absent or is the last argument.
juce::String option (const juce::StringArray& args, const juce::String& name)
{
    const int i = args.indexOf (name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : juce::String();
}

// Background and overlay images pass spec.id as the theme index; every group not named here goes
// to ControlPainter.
juce::Image paint (const ArtworkCatalogue::Image& spec, const ControlPainter& controls, const PanelPainter& panel)
{
    using Group = ArtworkCatalogue::Group;
    if (spec.group == Group::background)
        return panel.background (spec.id);
    if (spec.group == Group::overlay)
        return panel.overlay (spec.id);
    if (spec.group == Group::logo)
        return panel.logo();
    return controls.paint (spec);
}

// The PNG bytes are kept in memory so one encoding serves both the --png file and the embedded
// data.
juce::MemoryBlock encode (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// Returns 1 so that main can exit with `return fail (...)`.
int fail (const juce::String& message)
{
    std::cerr << "tamsel_artwork: " << message << std::endl;
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    const juce::File fontFile (option (args, "--font"));
    juce::MemoryBlock fontData;
    // The run stops before any image is drawn if the font cannot be read.
    if (! fontFile.existsAsFile() || ! fontFile.loadFileAsData (fontData))
        return fail ("cannot read the font given with --font");

    // The legends are drawn with the embedded face itself, loaded from
    // memory, so the pictures do not depend on the fonts of this machine.
    auto face = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
    if (face == nullptr)
        return fail ("the font cannot be loaded");

    // One Drawing with the loaded face is shared by both painters and the contact sheet.
    const Drawing drawing (face);
    const ControlPainter controls (drawing);
    const PanelPainter panel (drawing);

    EmbeddedSource embedded;
    std::vector<ContactSheet::Item> sheetItems;
    const juce::String pngFolder = option (args, "--png");

    for (const auto& spec : ArtworkCatalogue::images())
    {
        const auto image = paint (spec, controls, panel);
        // A size differing from the catalogue aborts the whole run before anything is embedded,
        // because the embedded data is written only after this loop.
        if (image.getWidth() != spec.width || image.getHeight() != spec.height)
            return fail (juce::String ("wrong size drawn for ") + spec.name);
        auto png = encode (image);
        if (pngFolder.isNotEmpty())
        {
            const auto file = juce::File (pngFolder).getChildFile (spec.name);
            // The folder is created for each image; the write fails the run if the folder cannot
            // be made or the file cannot be replaced.
            if (! juce::File (pngFolder).createDirectory() || ! file.replaceWithData (png.getData(), png.getSize()))
                return fail ("cannot write " + file.getFullPathName());
        }
        sheetItems.push_back ({ spec.name, image, spec.frames });
        embedded.add (spec.name, std::move (png));
    }
    // The font travels with the images under the catalogue's font name.
    embedded.add (ArtworkCatalogue::fontName, fontData);

    const juce::String embedFolder = option (args, "--embed");
    // --embed is optional; without it the images are still drawn and size-checked.
    if (embedFolder.isNotEmpty() && ! embedded.writeTo (juce::File (embedFolder)))
        return fail ("cannot write the embedded data to " + embedFolder);

    const juce::String sheetFile = option (args, "--contact-sheet");
    if (sheetFile.isNotEmpty())
    {
        std::map<juce::String, juce::Image> drawn;
        for (const auto& item : sheetItems)
            drawn[item.name] = item.image;
        // Previews read the freshly drawn images by name. std::map's operator[] yields an empty
        // Image for a name never drawn.
        const auto source = [&drawn] (const ArtworkCatalogue::Image& spec) { return drawn[spec.name]; };
        std::vector<ContactSheet::Item> withPreviews;
        for (const int theme : { 1, 0 })
            withPreviews.push_back ({ theme == 1 ? "panel, new theme" : "panel, old theme", PanelPreview::build (theme, source), 1 });
        // The two previews come first, new theme then old, followed by every catalogue image.
        withPreviews.insert (withPreviews.end(), sheetItems.begin(), sheetItems.end());
        const auto sheet = ContactSheet::build (withPreviews, drawing);
        if (pngFolder.isNotEmpty())
            for (const auto& preview : { withPreviews[0], withPreviews[1] })
            {
                // The preview name becomes the file name: "panel, new theme" gives
                // "panel-new-theme.png".
                juce::FileOutputStream previewOut (juce::File (pngFolder).getChildFile (preview.name.replace (", ", "-").replace (" ", "-") + ".png"));
                previewOut.setPosition (0);
                // FileOutputStream opens an existing file at its end, so it is rewound and
                // truncated to overwrite rather than append.
                previewOut.truncate();
                juce::PNGImageFormat().writeImageToStream (preview.image, previewOut);
            }
        const juce::File file (sheetFile);
        // Deleted first for the same reason: the stream would otherwise append to an older sheet.
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (sheet, out))
            return fail ("cannot write the contact sheet " + sheetFile);
    }
    return 0;
}
