#pragma once

#include <functional>

class PluginProcessor;

/** The getters the panel hands its meters. Each reads the processor's last
    published meter value (an atomic), so the message thread never touches
    the smoothers that the audio thread writes. The processor must outlive
    the meters that hold these getters. */
namespace MeterGetters
{
using Getter = std::function<float()>;

struct IOMeterGetters
{
    Getter inNeedle, inReadout, outNeedle, outReadout;
};

// Left channel (0) or right channel (1). With fewer than two input channels
// the right meter's needles rest and its readouts show the left peaks.
IOMeterGetters forChannel (const PluginProcessor& processor, int channel);

Getter gainReduction (const PluginProcessor& processor);
} // namespace MeterGetters
