/*
 * Maps a theme index to its colour set. The braces fill Theme's fields in declaration order, so
 * the 19 colours in each list must keep the struct's order.
 */
#include "Theme.h"

Theme Theme::forIndex (int theme)
{
    using juce::Colour;
    // Only index 1 selects this set.
    if (theme == 1)
        return { Colour (0xff34373d), Colour (0xff212327),
                 Colour (0xff2c2f34), Colour (0xff25272b), Colour (0xff121315), Colour (0x24ffffff),
                 Colour (0xffe8e6df), Colour (0xcc000000), Colour (0xfff0a23a), Colour (0xffcfcdc6),
                 Colour (0xff141518), Colour (0xff050506),
                 Colour (0xff17191c), Colour (0xff070808), Colour (0xfff1efe8), Colour (0xffff5a47), Colour (0xff0a0a0b),
                 Colour (0xff0b0c0d),
                 Colour (0xffb9bdc4) };

    // Every other index, including out-of-range ones, falls back to this set.
    return { Colour (0xffc4bdac), Colour (0xffa9a290),
             Colour (0xffcfc9b9), Colour (0xffbcb5a3), Colour (0xff6f6857), Colour (0x99fffdf4),
             Colour (0xff1d1b18), Colour (0x8cfffaf0), Colour (0xff9c2418), Colour (0xff24211d),
             Colour (0xff2b2722), Colour (0xff0d0b09),
             Colour (0xfff2e4bd), Colour (0xffd9c48f), Colour (0xff1c1a16), Colour (0xffc42a1c), Colour (0xff1a1713),
             Colour (0xff26231e),
             Colour (0xffc9a85a) };
}
