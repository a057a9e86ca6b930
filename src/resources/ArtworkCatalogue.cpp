/*
 * Holds one fixed table of every artwork image, with its group, id, lamp cell, resource name,
 * whole-strip size and frame count. images hands out the whole table, which lets prepareWindow
 * choose what to decode up front. find resolves a single request by a linear search over the
 * table. Frames are stacked top to bottom, so frameHeight divides the strip height by the count.
 * For example, slider_11 is 23124 / 141 = 164 pixels per frame, and the needles are 31725 / 141 =
 * 225.
 */
#include "resources/ArtworkCatalogue.h"

namespace ArtworkCatalogue
{
namespace
{
    using G = Group;

    // The entries must fill imageCount exactly. Too many fails to compile, while too few leaves
    // trailing entries zero-filled with a null name. Each height must be a whole multiple of its
    // frame count, or integer division in frameHeight drops pixels. The lamp selectors 13, 14 and
    // 15 appear only in the lamp group, so a slider lookup for them finds nothing.
    const std::array<Image, imageCount> table { {
        { G::button, 4, 0, "button_4.png", 82, 192, 2 },
        { G::button, 5, 0, "button_5.png", 82, 192, 2 },
        { G::button, 6, 0, "button_6.png", 60, 76, 2 },
        { G::button, 7, 0, "button_7.png", 58, 76, 2 },
        { G::button, 9, 0, "button_9.png", 60, 76, 2 },
        { G::button, 18, 0, "button_18.png", 96, 76, 2 },
        { G::button, 19, 0, "button_19.png", 96, 76, 2 },
        { G::button, 20, 0, "button_20.png", 64, 152, 4 },
        { G::button, 21, 0, "button_21.png", 62, 76, 2 },
        { G::button, 25, 0, "button_25.png", 70, 76, 2 },
        { G::button, 26, 0, "button_26.png", 70, 76, 2 },
        { G::button, 27, 0, "button_27.png", 22, 76, 2 },
        { G::button, 28, 0, "button_28.png", 22, 76, 2 },
        { G::button, 29, 0, "button_29.png", 50, 48, 2 },
        { G::button, 41, 0, "button_41.png", 49, 60, 2 },
        { G::button, 48, 0, "button_48.png", 80, 66, 2 },
        { G::button, 50, 0, "button_50.png", 58, 76, 2 },
        { G::button, 51, 0, "button_51.png", 48, 76, 2 },

        { G::slider, 11, 0, "slider_11.png", 174, 23124, 141 },
        { G::slider, 12, 0, "slider_12_cap.png", 188, 194, 1 },
        { G::faderLed, 0, 0, "fader_led_0.png", 58, 114, 2 },
        { G::faderLed, 1, 0, "fader_led_1.png", 58, 114, 2 },
        { G::faderLed, 2, 0, "fader_led_2.png", 58, 114, 2 },
        { G::faderLed, 3, 0, "fader_led_3.png", 58, 114, 2 },
        { G::faderLed, 4, 0, "fader_led_4.png", 58, 114, 2 },
        { G::faderLed, 5, 0, "fader_led_5.png", 58, 114, 2 },
        { G::faderLed, 6, 0, "fader_led_6.png", 58, 114, 2 },
        { G::faderLed, 7, 0, "fader_led_7.png", 58, 114, 2 },
        { G::faderLed, 8, 0, "fader_led_8.png", 58, 114, 2 },
        { G::faderLed, 9, 0, "fader_led_9.png", 58, 114, 2 },
        { G::faderLed, 10, 0, "fader_led_10.png", 58, 114, 2 },
        { G::lamp, 13, 0, "lamp_13_0.png", 95, 168, 2 },
        { G::lamp, 13, 1, "lamp_13_1.png", 95, 168, 2 },
        { G::lamp, 13, 2, "lamp_13_2.png", 95, 168, 2 },
        { G::lamp, 13, 3, "lamp_13_3.png", 95, 168, 2 },
        { G::lamp, 14, 0, "lamp_14_0.png", 95, 200, 2 },
        { G::lamp, 14, 1, "lamp_14_1.png", 95, 200, 2 },
        { G::lamp, 14, 2, "lamp_14_2.png", 95, 200, 2 },
        { G::lamp, 14, 3, "lamp_14_3.png", 95, 200, 2 },
        { G::lamp, 15, 0, "lamp_15_0.png", 82, 192, 2 },
        { G::slider, 16, 0, "slider_16.png", 111, 15651, 141 },
        { G::slider, 17, 0, "slider_17.png", 111, 15651, 141 },
        { G::slider, 18, 0, "slider_18.png", 111, 777, 7 },
        { G::slider, 19, 0, "slider_19.png", 111, 1221, 11 },
        { G::slider, 20, 0, "slider_20.png", 94, 334, 2 },
        { G::slider, 21, 0, "slider_21.png", 205, 526, 2 },
        { G::slider, 22, 0, "slider_22.png", 205, 526, 2 },
        { G::slider, 23, 0, "slider_23.png", 76, 114, 3 },
        { G::slider, 24, 0, "slider_24.png", 94, 308, 2 },
        { G::slider, 25, 0, "slider_25.png", 94, 308, 2 },
        { G::slider, 26, 0, "slider_26.png", 120, 471, 3 },
        { G::slider, 29, 0, "slider_29.png", 90, 4760, 140 },
        { G::slider, 30, 0, "slider_30.png", 58, 114, 3 },

        { G::needle, 0, 0, "needle_white.png", 278, 31725, 141 },
        { G::needle, 1, 0, "needle_red.png", 278, 31725, 141 },
        { G::grLamp, 0, 0, "gr_lamp.png", 87, 174, 2 },
        { G::grReadout, 0, 0, "gr_readout.png", 126, 34, 1 },

        { G::background, 0, 0, "background_old.png", 1617, 1206, 1 },
        { G::background, 1, 0, "background_new.png", 1617, 1206, 1 },
        { G::overlay, 0, 0, "overlay_old.png", 1617, 1206, 1 },
        { G::overlay, 1, 0, "overlay_new.png", 1617, 1206, 1 },

        { G::flash, 0, 0, "flash_ombra.png", 70, 75, 1 },
        { G::flash, 1, 0, "flash_cresk.png", 77, 77, 1 },
        { G::flash, 2, 0, "flash_lineamp_on.png", 60, 57, 1 },
        { G::flash, 3, 0, "flash_lineamp_off.png", 68, 57, 1 },
        { G::flash, 4, 0, "flash_2ch.png", 56, 45, 1 },
        { G::flash, 5, 0, "flash_8ch.png", 56, 45, 1 },

        { G::logo, 0, 0, "about_logo.png", 512, 512, 1 },
    } };
} // namespace

const std::array<Image, imageCount>& images()
{
    return table;
}

// The scan returns the first entry whose group, id and lamp all match, so a duplicate later in the
// table could never be found. The lamp cell is what tells the four lamp_13 entries apart.
const Image* find (Group group, int id, int lamp)
{
    for (const auto& image : table)
        if (image.group == group && image.id == id && image.lamp == lamp)
            return &image;
    // Null means the caller gets a null image, which is drawn as nothing.
    return nullptr;
}
} // namespace ArtworkCatalogue
