// Prints the window's design table as JSON for the end-to-end check, so that
// it clicks exactly where the panel puts its controls.
#include "editor/PanelLayout.h"

#include <cstdio>
#include <string>

namespace
{
// Formats a rectangle as a JSON array [x, y, w, h] with four decimals; the floats are cast to
// double to match the %f conversions.
std::string rect (const PanelLayout::Rect& r)
{
    char text[128];
    std::snprintf (text, sizeof (text), "[%.4f, %.4f, %.4f, %.4f]", (double) r.x, (double) r.y, (double) r.w,
                   (double) r.h);
    return text;
}

// Preset-bar bounds are relative to the bar, so this adds the bar's origin to get window
// coordinates and keeps the size, e.g. bar at (10, 5) and control at (2, 3) gives (12, 8).
PanelLayout::Rect inPresetBar (const PanelLayout::Rect& r)
{
    const auto& bar = PanelLayout::presetBarBounds;
    return { bar.x + r.x, bar.y + r.y, r.w, r.h };
}
} // namespace

int main()
{
    // The JSON is written by hand, so each line must end with the comma its next key needs.
    std::printf ("{\n  \"design\": [%.4f, %.4f],\n", (double) PanelLayout::designWidth,
                 (double) PanelLayout::designHeight);
    std::printf ("  \"optionsButton\": %s,\n", rect (PanelLayout::optionsButtonBounds).c_str());
    std::printf ("  \"about\": %s,\n", rect (PanelLayout::aboutBounds).c_str());
    std::printf ("  \"resizeCorner\": %d,\n", PanelLayout::resizeCornerPixels);
    std::printf ("  \"presetNext\": %s,\n", rect (inPresetBar (PanelLayout::presetNextBounds)).c_str());
    std::printf ("  \"presetList\": %s,\n", rect (inPresetBar (PanelLayout::presetListBounds)).c_str());

    std::printf ("  \"flashes\": [");
    // A separator goes before every entry but the first, so the array gets no trailing comma.
    for (int i = 0; i < PanelLayout::flashCount; ++i)
        std::printf ("%s%s", i == 0 ? "" : ", ", rect (PanelLayout::flashTarget (i)).c_str());
    std::printf ("],\n");

    std::printf ("  \"controls\": {\n");
    const auto& all = PanelLayout::controls();
    for (std::size_t i = 0; i < all.size(); ++i)
        std::printf ("    \"%s\": %s%s\n", all[i].member, rect (all[i].bounds).c_str(), i + 1 < all.size() ? "," : "");
    std::printf ("  }\n}\n");
    return 0;
}
