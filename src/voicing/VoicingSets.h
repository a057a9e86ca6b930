#pragma once

#include "voicing/VoicingModule.h"
#include "voicing/VoicingTables.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

/** The ten voicing sets, how the four analog-voicing switches choose one, and
    how a set is handed to the modules. */
namespace Voicing
{
enum class VoicingSet
{
    OmbraX2,
    OmbraX2T,
    OmbraX8,
    OmbraX8T1,
    OmbraX8T2,
    CreskX2,
    CreskX2T,
    CreskX8,
    CreskX8T1,
    CreskX8T2
};

constexpr int numVoicingSets = 10;

/** One set: its three value tables, and what the processor itself sets with
    it: the DC-blocker corner of its first drive stage and the transformer
    emulation type. */
struct VoicingSetData
{
    const char* name;
    const FerrelValues* ferrelValues;
    const DravikValues* dravikValues;
    const VantorValues* vantorValues;
    float dcBlockerHz;
    int txEmuType;
};

const VoicingSetData& getVoicingSetData (VoicingSet set) noexcept;

/** The set the four switches select: analog (0 Ombra, 1 Cresk), summing (1 for
    two channels, 0 for eight), line amplifier (on when not 0) and its mode (0 or
    1, asked only for the eight-channel sets with the line amplifier on). "0"
    means plus or minus zero and "1" exactly 1.0; any other value where the
    choice needs 0 or 1 selects no set. */
std::optional<VoicingSet> chooseVoicingSet (float analog, float summing, float lineAmp, float lineAmpMode) noexcept;

/** Sends one value set to one module: when entry 0 of `ids` is the module's
    selector, parameterChanged(ids[i + 1], values[i]) for i = 0 to numValues - 1,
    in this order. Returns false (and sends nothing) for another module's table. */
bool applyValueSet (VoicingModule& module, const int32_t* ids, const float* values, size_t numValues) noexcept;

template <size_t N>
bool applyValueSet (VoicingModule& module, const std::array<int32_t, N + 1>& ids, const std::array<float, N>& values) noexcept
{
    return applyValueSet (module, ids.data(), values.data(), N);
}

/** Sends the set's tables to Ferrel, then Dravik, then Vantor; a null module is skipped. */
void applyVoicingSet (VoicingSet set, VoicingModule* ferrel, VoicingModule* dravik, VoicingModule* vantor) noexcept;
} // namespace Voicing
