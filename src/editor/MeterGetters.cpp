#include "editor/MeterGetters.h"

#include "processor/PluginProcessor.h"

namespace MeterGetters
{
namespace
{
using Meter = PluginProcessor::Meter;

constexpr float restingDb = -100.0f;

Getter level (const PluginProcessor& processor, Meter meter)
{
    return [&processor, meter] { return (float) processor.getMeterLevel (meter); };
}

// Needles of the right channel rest unless the processor has a second input.
Getter rightNeedle (const PluginProcessor& processor, Meter meter)
{
    return [&processor, meter]
    {
        return processor.getTotalNumInputChannels() >= 2 ? (float) processor.getMeterLevel (meter) : restingDb;
    };
}

// Readouts of the right channel fall back to the left peak on a mono input.
Getter rightPeak (const PluginProcessor& processor, Meter right, Meter left)
{
    return [&processor, right, left]
    {
        return (float) processor.getMeterLevel (processor.getChannelCountOfBus (true, 0) >= 2 ? right : left);
    };
}
} // namespace

IOMeterGetters forChannel (const PluginProcessor& processor, int channel)
{
    if (channel == 0)
        return { level (processor, Meter::vuInL), level (processor, Meter::peakInL),
                 level (processor, Meter::vuOutL), level (processor, Meter::peakOutL) };

    return { rightNeedle (processor, Meter::vuInR), rightPeak (processor, Meter::peakInR, Meter::peakInL),
             rightNeedle (processor, Meter::vuOutR), rightPeak (processor, Meter::peakOutR, Meter::peakOutL) };
}

Getter gainReduction (const PluginProcessor& processor)
{
    return [&processor] { return processor.getGainReduction(); };
}
} // namespace MeterGetters
