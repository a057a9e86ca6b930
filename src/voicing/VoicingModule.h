#pragma once

#include "dsp/Losset.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

/** The numbers that address the voicing modules' controls, and which module
    answers to which of them. */
namespace VoicingIds
{
    // Entry 0 of each id table names the module the table drives.
    constexpr int32_t ferrelSelector = 1001;
    constexpr int32_t dravikSelector = 1002;
    constexpr int32_t vantorSelector = 1003;

    // Ids 1 to 12 mean the same kind of control in every module that has them.
    constexpr int o2Amount = 1;
    constexpr int soulAmount = 2;
    constexpr int transformerCorner = 3;
    constexpr int lowPassCorner = 4;
    constexpr int highPassCorner = 5;
    constexpr int outputGain = 6;
    constexpr int bypass = 7;
    constexpr int mix = 8;
    constexpr int inputGain = 9;
    constexpr int dualMono = 10;
    constexpr int deltaSolo = 11;
    /** The Smooth control: switches the random smoothing of a module's filters.
        It has no slot; the module stores nothing for it. */
    constexpr int boostEngine = 12;

    /** No module answers to an id above this. */
    constexpr int maximumId = 226;

    /** Whether the module with this selector answers to the id. Ferrel: 1 to 5,
        10, 12, 20 to 59 and 61 to 78; Dravik: 1 to 3, 6 to 9, 11, 12 and 100 to
        158; Vantor: 4 to 12 and 200 to 226. */
    bool isInModuleRange (int32_t selector, int id) noexcept;
} // namespace VoicingIds

/** What the three voicing modules share: their controls are numbered slots of
    atomic floats, each with a default, written through parameterChanged(id,
    value) by the voicing selection, the preparation and the Smooth control.

    A module derives from this, hands its slot table (id and default, in slot
    order) to the constructor and implements applyControl(), which turns the
    stored value of one control into filter, stage and latency settings.

    Threads: parameterChanged() may be called on any thread, the audio thread
    included (host automation reaches it through the processor). It only stores
    the value and marks the control as changed. The module's own processing
    calls applyChangedControls() at the start of each block, which runs the
    handlers of the changed controls in slot order on the audio thread; the
    preparation calls reapplyAllControls() while processing is stopped. Every
    handler reads the slots as they are when it runs, so the state after a
    whole value set is the same as after storing the set and recomputing
    everything, whatever the order of the calls. */
class VoicingModule
{
public:
    struct ControlSlot
    {
        int id;
        float defaultValue;
    };

    /** A source of milliseconds; tests replace the wall clock with their own. */
    using Clock = std::function<juce::uint32()>;

    /** slots: the module's controls in slot order; every id must be in the
        selector's range and appear once. */
    VoicingModule (int32_t selector, const std::vector<ControlSlot>& slots);
    virtual ~VoicingModule();

    int32_t getSelector() const noexcept { return selector; }

    //==========================================================================
    // Any thread
    /** Stores the value in the id's slot and marks it for the next block. An id
        the module does not answer to, and a value that is not finite, change
        nothing. Id 12 switches the random smoothing (setBoostEngine) and
        stores nothing. */
    void parameterChanged (int id, float value) noexcept;

    /** Whether parameterChanged does anything with the id. */
    bool answersTo (int id) const noexcept;
    /** Whether the id has a slot (every id the module answers to except 12). */
    bool hasSlot (int id) const noexcept;
    /** The stored value of the id's slot; 0 for an id without one. */
    float getControl (int id) const noexcept;
    /** The construction value of the id's slot; 0 for an id without one. */
    float getDefault (int id) const noexcept;

    size_t getNumSlots() const noexcept { return slotIds.size(); }
    /** The id of slot `index` in slot order. */
    int getSlotId (size_t index) const noexcept { return slotIds[index]; }

    /** The generator the module's drifts draw from takes this seed at the next block. */
    void setRandomSeed (juce::int64 seed) noexcept;

    //==========================================================================
    // Processing thread (or while processing is stopped)
    /** Runs the handler of every control stored since the last call, in slot
        order, and takes over a new random seed. */
    void applyChangedControls() noexcept;

    /** Runs every control's handler in slot order, as the preparation does. */
    void reapplyAllControls() noexcept;

    /** Set before processing starts. */
    void setClock (Clock newClock);

    //==========================================================================
    /** The DC-blocker corner selected by a transformer position: 0, 1, 2, 3, 4
        give 3, 5, 10, 15, 20 Hz; any other value (compared exactly, so 2.5
        too) gives 3 Hz. */
    static float transformerCornerHz (float position) noexcept;

    /** Moves the DC blockers of the given stages to the corner of the position;
        each stage also records it as its instance's corner. Any thread. */
    static void applyTransformerCorner (float position, std::initializer_list<Losset*> stages) noexcept;

    /** The entry a step control selects in a table of `tableSize` entries: the
        value truncated toward zero and kept inside the table (NaN gives 0), so
        no control value can read outside it. */
    static size_t tableIndex (float step, size_t tableSize) noexcept;

    /** Milliseconds from `then` to `now` on a 32-bit counter that may wrap. */
    static juce::uint32 elapsedMs (juce::uint32 then, juce::uint32 now) noexcept { return now - then; }

protected:
    /** Called before a value is stored, on the caller's thread: may change the
        value (a limit), or return false to store nothing. Reads atomics only. */
    virtual bool acceptControl (int id, float& value) noexcept;

    /** Recomputes what depends on one control from the slots (processing thread). */
    virtual void applyControl (int id) noexcept = 0;

    /** Id 12: turns the random smoothing of the module's filters on or off.
        Any thread: only stores. */
    virtual void setBoostEngine (bool on) noexcept = 0;

    /** The stored value of a slot the module owns (any thread). */
    float control (int id) const noexcept;
    /** Overwrites a slot without marking it (for limits the preparation applies). */
    void storeControl (int id, float value) noexcept;

    juce::uint32 now() const { return clock(); }
    /** The module's generator; only the processing thread draws from it. */
    juce::Random& randomGenerator() noexcept { return random; }

private:
    int slotIndex (int id) const noexcept;

    const int32_t selector;
    std::vector<int> slotIds;
    std::vector<float> defaults;
    std::unique_ptr<std::atomic<float>[]> slots;
    std::unique_ptr<std::atomic<bool>[]> changed;
    std::vector<int16_t> slotOfId;
    std::atomic<bool> anyChanged { false };

    juce::Random random;
    std::atomic<juce::int64> pendingSeed { 0 };
    std::atomic<bool> seedPending { false };
    Clock clock { [] { return juce::Time::getMillisecondCounter(); } };

    JUCE_DECLARE_NON_COPYABLE (VoicingModule)
};
