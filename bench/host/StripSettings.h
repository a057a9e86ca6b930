#pragma once

#include "HostSetting.h"

#include <array>

// The strip's settings as a host sets them, the same ones tamsel_bench gives
// the processor in process (bench/ProcessorBench.cpp), so the two read side by
// side. The plug-in's ranges are restated here because the host benchmark
// knows the plug-in only through its formats.
namespace StripSettings
{
// The voicing sets in the plug-in's order, with the four voicing switches
// (Analog, Summing, TLA, TLA Mode) that select each: the first combination in
// the order tamsel_bench tries them.
struct VoicingSet
{
    const char* name;
    float analog, summing, lineAmp, lineAmpMode;
};

extern const std::array<VoicingSet, 10> voicingSets;

// The strip as it opens.
HostSettings defaults();

// Every section on: the equaliser on and oversampled with all four gains away
// from zero, the compressor pulling down, punch, both filters in and the
// widener on, in one voicing set.
HostSettings everySection (const VoicingSet& set);

// One section of everySection at a time, with everything else as the strip
// opens: timed beside the defaults, each shows what that section adds.
struct Section
{
    const char* name;
    HostSettings settings;
};

std::vector<Section> sections();
} // namespace StripSettings
