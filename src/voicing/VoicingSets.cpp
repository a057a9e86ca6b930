/*
 * Turns the four analog-voicing switch values into one of ten voicing sets and sends a set's value
 * tables to the three modules. chooseVoicingSet classifies each switch as exactly zero, exactly
 * one or other. chooseWithinVoicing picks an offset from 0 to 4 inside the voicing, which is added
 * to the first set of Ombra or Cresk. applyVoicingSet looks the set up in setTable and hands each
 * table to applyValueSet, which checks the table's selector and feeds every value through
 * parameterChanged.
 */
#include "voicing/VoicingSets.h"

namespace Voicing
{
namespace
{
// Entries follow the VoicingSet order, since getVoicingSetData indexes by the enum value;
// chooseVoicingSet also relies on each voicing's five sets being consecutive.
const std::array<VoicingSetData, numVoicingSets> setTable {{
    { "OmbraX2",   &OmbraX2_ferrelValues,   &OmbraX2_dravikValues,   &OmbraX2_vantorValues,   21.0f, 2 },
    { "OmbraX2T",  &OmbraX2T_ferrelValues,  &OmbraX2T_dravikValues,  &OmbraX2T_vantorValues,  16.1f, 0 },
    { "OmbraX8",   &OmbraX8_ferrelValues,   &OmbraX8_dravikValues,   &OmbraX8_vantorValues,   21.0f, 2 },
    { "OmbraX8T1", &OmbraX8T1_ferrelValues, &OmbraX8T1_dravikValues, &OmbraX8T1_vantorValues, 11.2f, 2 },
    { "OmbraX8T2", &OmbraX8T2_ferrelValues, &OmbraX8T2_dravikValues, &OmbraX8T2_vantorValues, 11.2f, 2 },
    { "CreskX2",   &CreskX2_ferrelValues,   &CreskX2_dravikValues,   &CreskX2_vantorValues,    9.9f, 2 },
    { "CreskX2T",  &CreskX2T_ferrelValues,  &CreskX2T_dravikValues,  &CreskX2T_vantorValues,  10.3f, 2 },
    { "CreskX8",   &CreskX8_ferrelValues,   &CreskX8_dravikValues,   &CreskX8_vantorValues,   23.7f, 0 },
    { "CreskX8T1", &CreskX8T1_ferrelValues, &CreskX8T1_dravikValues, &CreskX8T1_vantorValues, 23.7f, 0 },
    { "CreskX8T2", &CreskX8T2_ferrelValues, &CreskX8T2_dravikValues, &CreskX8T2_vantorValues, 23.7f, 1 },
}};

enum class Switch { zero, one, other };

// Plus and minus zero both count as zero; NaN and every value other than 1.0 count as other.
Switch classify (float value) noexcept
{
    if (value == 0.0f)
        return Switch::zero;

    return value == 1.0f ? Switch::one : Switch::other;
}

// The two-channel sets ignore the line amplifier's mode; of the eight-channel
// sets with the line amplifier on, the mode picks one of two.
std::optional<int> chooseWithinVoicing (float summing, float lineAmp, float lineAmpMode) noexcept
{
    const auto lineAmpOn = lineAmp != 0.0f;

    // The offsets are: 0 for two channels, 1 for two channels with the line amplifier, 2 for eight
    // channels, and 3 or 4 for eight channels with the line amplifier in mode 0 or 1. Example:
    // summing 0, line amplifier 0.5 (on) and mode 1 give 4.
    switch (classify (summing))
    {
        case Switch::one:
            return lineAmpOn ? 1 : 0;
        case Switch::zero:
            if (! lineAmpOn)
                return 2;

            switch (classify (lineAmpMode))
            {
                case Switch::zero: return 3;
                case Switch::one:  return 4;
                case Switch::other: return std::nullopt;
            }
            return std::nullopt;
        case Switch::other:
            return std::nullopt;
    }

    return std::nullopt;
}
} // namespace

const VoicingSetData& getVoicingSetData (VoicingSet set) noexcept
{
    // The clamp keeps an out-of-range enum value inside the table: a value of 12 reads entry 9,
    // and -1 reads entry 0.
    return setTable[(size_t) juce::jlimit (0, numVoicingSets - 1, (int) set)];
}

std::optional<VoicingSet> chooseVoicingSet (float analog, float summing, float lineAmp, float lineAmpMode) noexcept
{
    const auto analogSwitch = classify (analog);

    if (analogSwitch == Switch::other)
        return std::nullopt;

    const auto within = chooseWithinVoicing (summing, lineAmp, lineAmpMode);

    if (! within.has_value())
        return std::nullopt;

    // Example: analog 1, summing 0, line amplifier on and mode 0 give offset 3, so CreskX2 (5)
    // plus 3 selects CreskX8T1.
    const auto firstOfVoicing = analogSwitch == Switch::one ? (int) VoicingSet::CreskX2 : (int) VoicingSet::OmbraX2;
    return static_cast<VoicingSet> (firstOfVoicing + *within);
}

bool applyValueSet (VoicingModule& module, const int32_t* ids, const float* values, size_t numValues) noexcept
{
    // A null pointer, or a table whose entry 0 names another module, sends nothing. Once sent,
    // each value still passes parameterChanged's checks, so an unanswered id or a non-finite value
    // is skipped while the result stays true.
    if (ids == nullptr || values == nullptr || ids[0] != module.getSelector())
        return false;

    for (size_t i = 0; i < numValues; ++i)
        module.parameterChanged (ids[i + 1], values[i]);

    return true;
}

void applyVoicingSet (VoicingSet set, VoicingModule* ferrel, VoicingModule* dravik, VoicingModule* vantor) noexcept
{
    const auto& data = getVoicingSetData (set);

    // Each module is checked separately, so any subset of the three can receive the set; the
    // results of applyValueSet are not used.
    if (ferrel != nullptr)
        applyValueSet (*ferrel, ferrelIntIDs, *data.ferrelValues);

    if (dravik != nullptr)
        applyValueSet (*dravik, dravikIntIDs, *data.dravikValues);

    if (vantor != nullptr)
        applyValueSet (*vantor, vantorIntIDs, *data.vantorValues);
}
} // namespace Voicing
