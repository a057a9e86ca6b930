#pragma once

#include "HostSetting.h"

#include <vector>

// The chain of an open-source LV2 suite's equaliser, compressor and saturator
// that the strip is compared with, set to do the strip's jobs with every
// section on: four bands with high- and low-pass, the compressor pulling down
// and the saturator on. Loaded only when the suite is installed; ranges are
// the ones its plug-ins publish.
namespace PeerChain
{
struct Link
{
    const char* uri;
    HostSettings settings;
};

std::vector<Link> everySection();
} // namespace PeerChain
