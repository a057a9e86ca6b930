/*
 * Keeps each voicing module's controls as atomic float slots that any thread can write and the
 * processing thread turns into settings. The constructor builds a lookup from control id to slot
 * index. parameterChanged filters the id and value, lets the derived module adjust or refuse the
 * value, stores it, and raises a per-slot flag and a shared flag. applyChangedControls and
 * reapplyAllControls first take over any seed left by setRandomSeed, then clear those flags and
 * call the derived applyControl per slot in slot order. The static helpers turn a transformer
 * position or a step value into a corner frequency or a table index.
 */
#include "voicing/VoicingModule.h"

#include <cmath>

namespace VoicingIds
{
// Each module's ranges are written out here, so a new control id has to be added to the matching
// case and kept at or below maximumId. Example: Dravik with id 11 matches deltaSolo and answers;
// Vantor with id 3 falls below 4 and does not.
bool isInModuleRange (int32_t selector, int id) noexcept
{
    switch (selector)
    {
        case ferrelSelector:
            return (id >= 1 && id <= 5) || id == dualMono || id == boostEngine
                || (id >= 20 && id <= 59) || (id >= 61 && id <= 78);
        case dravikSelector:
            return (id >= 1 && id <= 3) || (id >= 6 && id <= 9) || id == deltaSolo || id == boostEngine
                || (id >= 100 && id <= 158);
        case vantorSelector:
            return (id >= 4 && id <= 12) || (id >= 200 && id <= 226);
        default:
            return false;
    }
}
} // namespace VoicingIds

// slotOfId has one entry per possible id, each -1 until a slot claims it, so slotIndex is a plain
// array read.
VoicingModule::VoicingModule (int32_t moduleSelector, const std::vector<ControlSlot>& slotTable)
    : selector (moduleSelector),
      slots (std::make_unique<std::atomic<float>[]> (slotTable.size())),
      changed (std::make_unique<std::atomic<bool>[]> (slotTable.size())),
      slotOfId ((size_t) VoicingIds::maximumId + 1, int16_t (-1))
{
    for (const auto& slot : slotTable)
    {
        jassert (VoicingIds::isInModuleRange (selector, slot.id) && slot.id != VoicingIds::boostEngine);
        // Catches a duplicate id, because its first occurrence has already mapped it to a slot.
        jassert (slotIndex (slot.id) < 0);

        const auto index = slotIds.size();
        slotOfId[(size_t) slot.id] = (int16_t) index;
        slotIds.push_back (slot.id);
        defaults.push_back (slot.defaultValue);
        slots[index].store (slot.defaultValue);
        changed[index].store (false);
    }
}

VoicingModule::~VoicingModule() = default;

// An id outside 0 to maximumId, such as 300 or -4, gives -1 without touching the table. An id
// inside that range but absent from the slot table also gives -1, from the fill value.
int VoicingModule::slotIndex (int id) const noexcept
{
    return juce::isPositiveAndBelow (id, (int) slotOfId.size()) ? (int) slotOfId[(size_t) id] : -1;
}

//==============================================================================
void VoicingModule::parameterChanged (int id, float value) noexcept
{
    if (! answersTo (id) || ! std::isfinite (value))
        return;

    // This check comes before acceptControl and slotIndex because id 12 has no slot.
    if (id == VoicingIds::boostEngine)
    {
        setBoostEngine (value != 0.0f);
        return;
    }

    if (! acceptControl (id, value))
        return;

    // The index is not negative here: answersTo passed and id 12 has already returned, so hasSlot
    // held.
    const auto index = (size_t) slotIndex (id);
    // The value is stored before the flags are raised, so a block that sees a flag reads the new
    // value.
    slots[index].store (value);
    changed[index].store (true);
    anyChanged.store (true);
}

bool VoicingModule::answersTo (int id) const noexcept
{
    // Id 12 is answered by range rather than by slot, since the constructor never gives it one;
    // every other id needs a slot.
    return id == VoicingIds::boostEngine ? VoicingIds::isInModuleRange (selector, id) : hasSlot (id);
}

bool VoicingModule::hasSlot (int id) const noexcept
{
    return slotIndex (id) >= 0;
}

float VoicingModule::getControl (int id) const noexcept
{
    const auto index = slotIndex (id);
    return index >= 0 ? slots[(size_t) index].load() : 0.0f;
}

float VoicingModule::getDefault (int id) const noexcept
{
    const auto index = slotIndex (id);
    return index >= 0 ? defaults[(size_t) index] : 0.0f;
}

void VoicingModule::setRandomSeed (juce::int64 seed) noexcept
{
    pendingSeed.store (seed);
    seedPending.store (true);
}

bool VoicingModule::acceptControl (int, float&) noexcept
{
    return true;
}

float VoicingModule::control (int id) const noexcept
{
    return getControl (id);
}

void VoicingModule::storeControl (int id, float value) noexcept
{
    const auto index = slotIndex (id);

    if (index >= 0)
        slots[(size_t) index].store (value);
}

//==============================================================================
void VoicingModule::applyChangedControls() noexcept
{
    if (seedPending.exchange (false))
        random.setSeed (pendingSeed.load());

    if (! anyChanged.exchange (false))
        return;

    // A store that lands after its slot was passed keeps both flags raised,
    // so it is applied at the next call.
    for (size_t i = 0; i < slotIds.size(); ++i)
        if (changed[i].exchange (false))
            applyControl (slotIds[i]);
}

void VoicingModule::reapplyAllControls() noexcept
{
    if (seedPending.exchange (false))
        random.setSeed (pendingSeed.load());

    anyChanged.store (false);

    for (size_t i = 0; i < slotIds.size(); ++i)
    {
        // Each flag is cleared before its handler runs, so a store that lands during the loop
        // stays marked for the next applyChangedControls.
        changed[i].store (false);
        applyControl (slotIds[i]);
    }
}

void VoicingModule::setClock (Clock newClock)
{
    clock = std::move (newClock);
}

//==============================================================================
float VoicingModule::transformerCornerHz (float position) noexcept
{
    if (position == 0.0f) return 3.0f;
    if (position == 1.0f) return 5.0f;
    if (position == 2.0f) return 10.0f;
    if (position == 3.0f) return 15.0f;
    if (position == 4.0f) return 20.0f;
    return 3.0f;
}

size_t VoicingModule::tableIndex (float step, size_t tableSize) noexcept
{
    // Zero, negative and NaN steps all give 0, since !(step > 0) holds for each. With 4 entries,
    // 2.7 gives 2, and 3.9 or infinity gives 3.
    if (tableSize == 0 || ! (step > 0.0f))
        return 0;

    const auto last = (float) (tableSize - 1);
    return step >= last ? tableSize - 1 : (size_t) std::trunc (step);
}

void VoicingModule::applyTransformerCorner (float position, std::initializer_list<Losset*> stages) noexcept
{
    const auto fc = transformerCornerHz (position);

    for (auto* stage : stages)
        if (stage != nullptr)
            stage->setDCBlockerHpfFreq (fc);
}
