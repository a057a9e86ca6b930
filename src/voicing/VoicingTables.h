#pragma once

#include "voicing/VoicingModule.h"

#include <array>
#include <cstddef>
#include <cstdint>

/** The voicing data of the three modules. Each module has one id table: entry
    0 is the module's selector, entries 1 to N the ids a value set writes, in the
    order they are applied. Each of the ten sets has one value table per module:
    value i belongs to id entry i + 1. These values are the sound of each
    voicing; they are data, kept exactly as voiced. */
namespace Voicing
{
constexpr size_t ferrelValueCount = 47;
constexpr size_t dravikValueCount = 35;
constexpr size_t vantorValueCount = 26;

using FerrelIds = std::array<int32_t, ferrelValueCount + 1>;
using DravikIds = std::array<int32_t, dravikValueCount + 1>;
using VantorIds = std::array<int32_t, vantorValueCount + 1>;

using FerrelValues = std::array<float, ferrelValueCount>;
using DravikValues = std::array<float, dravikValueCount>;
using VantorValues = std::array<float, vantorValueCount>;

extern const FerrelIds ferrelIntIDs;
extern const DravikIds dravikIntIDs;
extern const VantorIds vantorIntIDs;

extern const FerrelValues OmbraX2_ferrelValues, OmbraX2T_ferrelValues, OmbraX8_ferrelValues,
    OmbraX8T1_ferrelValues, OmbraX8T2_ferrelValues, CreskX2_ferrelValues, CreskX2T_ferrelValues,
    CreskX8_ferrelValues, CreskX8T1_ferrelValues, CreskX8T2_ferrelValues;

extern const DravikValues OmbraX2_dravikValues, OmbraX2T_dravikValues, OmbraX8_dravikValues,
    OmbraX8T1_dravikValues, OmbraX8T2_dravikValues, CreskX2_dravikValues, CreskX2T_dravikValues,
    CreskX8_dravikValues, CreskX8T1_dravikValues, CreskX8T2_dravikValues;

extern const VantorValues OmbraX2_vantorValues, OmbraX2T_vantorValues, OmbraX8_vantorValues,
    OmbraX8T1_vantorValues, OmbraX8T2_vantorValues, CreskX2_vantorValues, CreskX2T_vantorValues,
    CreskX8_vantorValues, CreskX8T1_vantorValues, CreskX8T2_vantorValues;
} // namespace Voicing
