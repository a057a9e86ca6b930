/*
 * Builds the settings lists the host benchmark applies to the strip. There is an empty list for
 * the strip as it opens, a full list with every section on for a given voicing set, and
 * single-section lists picked by name from that full list. Each entry names a parameter, then
 * gives the value to set, then the range.
 */
#include "StripSettings.h"

namespace StripSettings
{
// The four numbers after each name are the Analog, Summing, TLA and TLA Mode values that
// everySection() writes into its last four entries.
const std::array<VoicingSet, 10> voicingSets {{
    { "OmbraX2",   0, 1, 0, 0 },
    { "OmbraX2T",  0, 1, 1, 0 },
    { "OmbraX8",   0, 0, 0, 0 },
    { "OmbraX8T1", 0, 0, 1, 0 },
    { "OmbraX8T2", 0, 0, 1, 1 },
    { "CreskX2",   1, 1, 0, 0 },
    { "CreskX2T",  1, 1, 1, 0 },
    { "CreskX8",   1, 0, 0, 0 },
    { "CreskX8T1", 1, 0, 1, 0 },
    { "CreskX8T2", 1, 0, 1, 1 },
}};

HostSettings defaults()
{
    return {};
}

HostSettings everySection (const VoicingSet& set)
{
    return { { "EQ ACTV", 1, 0, 1 },       { "OS SW", 1, 0, 1 },         { "EQ L Gain", 3, -5, 5 },
             { "EQ LM Gain", -2, -5, 5 },  { "EQ MH Gain", 2, -5, 5 },   { "EQ H Gain", -3, -5, 5 },
             { "Comp Actv", 1, 0, 1 },     { "Threshold", -20, -50, 0, 1.1f },
             { "Punch", 2, 0, 2 },         { "HPF", 2, 0, 4 },           { "LPF", 2, 0, 4 },
             { "Widener", 1, 0, 1 },       { "Analog", set.analog, 0, 1 }, { "Summing", set.summing, 0, 1 },
             { "TLA", set.lineAmp, 0, 1 }, { "TLA Mode", set.lineAmpMode, 0, 1 } };
}
std::vector<Section> sections()
{
    const auto all = everySection (voicingSets.front());
    // Keeps the order of the names given. A name missing from the full list adds nothing.
    const auto pick = [&all] (std::initializer_list<const char*> names)
    {
        HostSettings picked;

        for (const auto* name : names)
            for (const auto& setting : all)
                if (setting.name == name)
                    picked.push_back (setting);

        return picked;
    };

    // The widener and the four voicing switches belong to no section, so taking the first voicing
    // set above changes nothing in these lists.
    return { { "equaliser", pick ({ "EQ ACTV", "OS SW", "EQ L Gain", "EQ LM Gain", "EQ MH Gain", "EQ H Gain" }) },
             { "compressor", pick ({ "Comp Actv", "Threshold" }) },
             { "punch", pick ({ "Punch" }) },
             { "filters", pick ({ "HPF", "LPF" }) } };
}
} // namespace StripSettings
