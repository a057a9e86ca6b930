#include "PeerChain.h"

namespace PeerChain
{
namespace
{
    constexpr float minLevel = 0.015625f, maxLevel = 64.0f;

    // The bands' on switches choose among off, both channels and one channel
    // or side; 1 is both channels.
    HostSetting bandOn (const char* name) { return { name, 1, 0, 5 }; }

    HostSetting level (const char* name, float decibels)
    {
        return { name, juce::Decibels::decibelsToGain (decibels), minLevel, maxLevel };
    }

    HostSetting frequency (const char* name, float hertz) { return { name, hertz, 10, 20000 }; }
}

std::vector<Link> everySection()
{
    // The strip's filters at their middle positions (40 Hz, 15 kHz) and its
    // four bands boosting and cutting by a few decibels.
    Link equaliser { "http://calf.sourceforge.net/plugins/Equalizer8Band",
                     { bandOn ("HP Active"), frequency ("HP Freq", 40), bandOn ("LP Active"),
                       frequency ("LP Freq", 15000), bandOn ("LS Active"), level ("Level L", 3),
                       bandOn ("F2 Active"), level ("Level 2", -2), bandOn ("F3 Active"), level ("Level 3", 2),
                       bandOn ("HS Active"), level ("Level H", -3) } };

    // Noise at a quarter of full scale sits near -17 dB RMS: a -24 dB
    // threshold keeps the compressor working above its knee.
    Link compressor { "http://calf.sourceforge.net/plugins/Compressor",
                      { { "Threshold", juce::Decibels::decibelsToGain (-24.0f), 0.000976563f, 1 },
                        { "Ratio", 4, 1, 20 } } };

    // The saturator drives by default; it is only kept from being bypassed.
    Link saturator { "http://calf.sourceforge.net/plugins/Saturator", { { "Bypass", 0, 0, 1 } } };

    return { equaliser, compressor, saturator };
}
} // namespace PeerChain
