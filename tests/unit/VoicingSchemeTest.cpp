/*
 * Unit tests for the voicing tables, set selection and the VoicingModule base class. allModules
 * turns each module's id and value arrays into a ModuleTables view, so one set of loops checks
 * selectors, counts, id ranges, repeats, step ranges and switches for all three. The selection
 * tests feed switch values to chooseVoicingSet and compare the chosen set with its DC corner and
 * transformer type. RecordingModule and VantorRangeModule override the two handlers to record what
 * the base class runs, which shows that parameterChanged only stores values and that
 * applyChangedControls later runs the handlers in slot order. The last tests check the clamping of
 * step indexes and the mapping from transformer position to corner.
 */
#include "dsp/Losset.h"
#include "dsp/Stk.h"
#include "voicing/VoicingModule.h"
#include "voicing/VoicingSets.h"
#include "voicing/VoicingTables.h"

#include "support/VoicingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace
{
using namespace Voicing;

// One module's view of the data, so the checks run over all three alike.
struct ModuleTables
{
    // Used both as the SCOPED_TRACE label and as the key into the expected counts.
    const char* name;
    // Also stored as ids[0], which the first table test checks.
    int32_t selector;
    size_t count;
    // Points to count + 1 entries: entry 0 is the selector and entries 1..count are control ids,
    // so values[s][i - 1] belongs to ids[i].
    const int32_t* ids;
    // Each module's tables are listed in the same order in allModules, so index s names the same
    // set in all three modules.
    std::vector<const float*> values;    // one per set, in set order
};

// The id array has one more entry than the value arrays because of the leading selector, which is
// why its size is N + 1 and count is N.
template <size_t N>
ModuleTables tablesOf (const char* name, int32_t selector, const std::array<int32_t, N + 1>& ids,
                       std::vector<const std::array<float, N>*> values)
{
    // Only pointers to the arrays' storage are kept, so each view reads the global tables
    // directly.
    std::vector<const float*> pointers;
    for (auto* v : values)
        pointers.push_back (v->data());
    return { name, selector, N, ids.data(), pointers };
}

// The template argument must equal the value count of that module's tables, or tablesOf will not
// match the std::array types.
std::vector<ModuleTables> allModules()
{
    return {
        tablesOf<ferrelValueCount> ("Ferrel", 1001, ferrelIntIDs,
            { &OmbraX2_ferrelValues, &OmbraX2T_ferrelValues, &OmbraX8_ferrelValues, &OmbraX8T1_ferrelValues,
              &OmbraX8T2_ferrelValues, &CreskX2_ferrelValues, &CreskX2T_ferrelValues, &CreskX8_ferrelValues,
              &CreskX8T1_ferrelValues, &CreskX8T2_ferrelValues }),
        tablesOf<dravikValueCount> ("Dravik", 1002, dravikIntIDs,
            { &OmbraX2_dravikValues, &OmbraX2T_dravikValues, &OmbraX8_dravikValues, &OmbraX8T1_dravikValues,
              &OmbraX8T2_dravikValues, &CreskX2_dravikValues, &CreskX2T_dravikValues, &CreskX8_dravikValues,
              &CreskX8T1_dravikValues, &CreskX8T2_dravikValues }),
        tablesOf<vantorValueCount> ("Vantor", 1003, vantorIntIDs,
            { &OmbraX2_vantorValues, &OmbraX2T_vantorValues, &OmbraX8_vantorValues, &OmbraX8T1_vantorValues,
              &OmbraX8T2_vantorValues, &CreskX2_vantorValues, &CreskX2T_vantorValues, &CreskX8_vantorValues,
              &CreskX8T1_vantorValues, &CreskX8T2_vantorValues }),
    };
}

// Controls whose value indexes a table or picks one of a few modes, with the
// inclusive range of indexes that exist; and the on/off switches.
struct Range { float low, high; };

const std::map<int32_t, std::map<int, Range>> stepRanges {
    { 1001, { { 26, { 0, 11 } }, { 53, { 0, 11 } },                               // shelf steps
              { 33, { 0, 23 } }, { 40, { 0, 23 } }, { 47, { 0, 23 } },            // band frequency steps
              { 35, { -12, 12 } }, { 42, { -12, 12 } }, { 49, { -12, 12 } },      // band gain steps
              { 31, { 0, 2 } }, { 38, { 0, 2 } }, { 45, { 0, 2 } },               // Q ranges
              { 66, { 0, 5 } }, { 3, { 0, 4 } } } },                              // cross-feed type, transformer
    { 1002, { { 122, { 0, 2 } }, { 123, { 0, 2 } }, { 125, { 0, 2 } }, { 126, { 0, 2 } },
              { 127, { 0, 2 } }, { 128, { 0, 2 } }, { 3, { 0, 4 } } } },
    { 1003, { { 205, { 0, 2 } }, { 226, { 0, 4 } } } },
};

// These ids must hold exactly 0 or 1 in every set.
const std::map<int32_t, std::set<int>> switches {
    { 1001, { 24, 25, 52, 56, 58, 59, 63, 78 } },
    { 1002, { 134, 138, 139, 140, 141, 148 } },
    { 1003, { 206, 207, 213, 215, 217, 218, 221, 222, 224, 225 } },
};

// Bound once at namespace scope and shared by every test that loops over the sets.
const auto& everySet = VoicingTestSupport::everySet();

// A module with four controls that records the handlers it runs.
class RecordingModule : public VoicingModule
{
public:
    // The slots are listed as 226, 4, 200 and 5. This order is the slot order, so it decides the
    // order in which the handlers run: 226 runs before 5 even when 5 changed first.
    RecordingModule()
        : VoicingModule (VoicingIds::vantorSelector, { { 226, 1.0f }, { 4, 20000.0f }, { 200, 0.009f }, { 5, 15.0f } })
    {
    }

    // Records each id together with the value control(id) holds when its handler runs, so it shows
    // which value was current at apply time.
    std::vector<std::pair<int, float>> applied;
    // Gets one entry per boost-engine change that the base class forwards.
    std::vector<bool> boostCalls;

    // Makes the protected generator reachable so the seed test can draw from it.
    juce::Random& generator() { return randomGenerator(); }

private:
    // Reads the stored value back through control() instead of receiving it as an argument.
    void applyControl (int id) noexcept override { applied.emplace_back (id, control (id)); }
    void setBoostEngine (bool on) noexcept override { boostCalls.push_back (on); }
};

// A module that answers to the whole of Vantor's range, to take whole value sets.
class VantorRangeModule : public VoicingModule
{
public:
    // The slots are ids 4 to 11 and 200 to 226, 35 in all, each defaulting to -5. Any slot a value
    // set leaves alone therefore still reads -5.
    VantorRangeModule() : VoicingModule (VoicingIds::vantorSelector, slotsOfRange()) {}

    std::vector<int> applied;

private:
    // The slot index is id - 4 for ids 4..11 and id - 200 + 8 for ids 200..226. The sorting check
    // in the value-set test uses the same mapping.
    static std::vector<ControlSlot> slotsOfRange()
    {
        std::vector<ControlSlot> table;
        for (int id = 4; id <= 11; ++id)
            table.push_back ({ id, -5.0f });
        for (int id = 200; id <= 226; ++id)
            table.push_back ({ id, -5.0f });
        return table;
    }

    void applyControl (int id) noexcept override { applied.push_back (id); }
    void setBoostEngine (bool) noexcept override {}
};
} // namespace

//==============================================================================
TEST (VoicingTables, EachModuleHasItsSelectorCountAndTenSets)
{
    // Uses .at, so a module name missing from this map throws instead of comparing against a
    // default value.
    const std::map<std::string, std::pair<int32_t, size_t>> expected { { "Ferrel", { 1001, 47 } },
                                                                       { "Dravik", { 1002, 35 } },
                                                                       { "Vantor", { 1003, 26 } } };

    for (const auto& module : allModules())
    {
        SCOPED_TRACE (module.name);
        EXPECT_EQ (module.selector, expected.at (module.name).first);
        EXPECT_EQ (module.count, expected.at (module.name).second);
        // Entry 0 of each id array must be the module's own selector.
        EXPECT_EQ (module.ids[0], module.selector);
        EXPECT_EQ (module.values.size(), (size_t) numVoicingSets);
    }
}

TEST (VoicingTables, EveryIdIsInItsModulesRangeAndNoneIsTheBoostEngine)
{
    for (const auto& module : allModules())
    {
        // Starts at 1 to skip the selector in entry 0.
        for (size_t i = 1; i <= module.count; ++i)
        {
            SCOPED_TRACE (std::string (module.name) + " entry " + std::to_string (i));
            EXPECT_TRUE (VoicingIds::isInModuleRange (module.selector, module.ids[i]));
            EXPECT_NE (module.ids[i], VoicingIds::boostEngine);
        }
    }
}

TEST (VoicingTables, IdsAppearOnceExceptDraviksO2AmountWhichRepeatsAfterTheSoulAmount)
{
    for (const auto& module : allModules())
    {
        SCOPED_TRACE (module.name);
        // Maps each id to the 1-based positions where it appears. The positions are pushed in
        // rising order, so where[0] is the first occurrence.
        std::map<int, std::vector<size_t>> positions;
        for (size_t i = 1; i <= module.count; ++i)
            positions[module.ids[i]].push_back (i);

        for (const auto& [id, where] : positions)
        {
            if (module.selector == VoicingIds::dravikSelector && id == VoicingIds::o2Amount)
            {
                ASSERT_EQ (where.size(), 2u);
                // The entry just before the second o2Amount must be soulAmount.
                EXPECT_EQ (module.ids[where[1] - 1], VoicingIds::soulAmount);

                // Value index is position - 1, so both copies must carry the same number in every
                // set.
                for (const auto* values : module.values)
                    EXPECT_EQ (values[where[0] - 1], values[where[1] - 1]);
            }
            else
            {
                EXPECT_EQ (where.size(), 1u) << "id " << id;
            }
        }
    }
}

TEST (VoicingTables, StepValuesStayInsideTheirTablesAndSwitchesAreZeroOrOne)
{
    for (const auto& module : allModules())
    {
        for (size_t s = 0; s < module.values.size(); ++s)
        {
            for (size_t i = 1; i <= module.count; ++i)
            {
                const auto id = module.ids[i];
                // Shifted by one from ids because ids[0] holds the selector.
                const auto value = module.values[s][i - 1];
                SCOPED_TRACE (std::string (module.name) + " set " + std::to_string (s) + " id " + std::to_string (id));
                // Stops the test at the first NaN or infinity, before the range checks compare it.
                ASSERT_TRUE (std::isfinite (value));

                const auto& ranges = stepRanges.at (module.selector);
                if (const auto range = ranges.find (id); range != ranges.end())
                {
                    // Equal to its own trunc only if it is a whole number, so 5.5 fails while -12
                    // passes.
                    EXPECT_EQ (value, std::trunc (value));
                    EXPECT_GE (value, range->second.low);
                    EXPECT_LE (value, range->second.high);
                }

                if (switches.at (module.selector).count (id) > 0)
                {
                    EXPECT_TRUE (value == 0.0f || value == 1.0f);
                }
            }
        }
    }
}

TEST (VoicingTables, ControlsLeftAtTheirDefaultsAppearInNoSet)
{
    // Dravik has no entry, so the loop below skips it.
    const std::map<int32_t, std::vector<int>> neverSent {
        { 1001, { 10, 20, 21, 29, 30, 37, 44, 51, 61, 65, 67, 68, 69, 70, 72, 76, 77 } },
        { 1003, { 7, 10, 11, 208, 211, 212, 214, 216, 223 } },
    };

    for (const auto& module : allModules())
    {
        if (neverSent.count (module.selector) == 0)
            continue;

        for (auto id : neverSent.at (module.selector))
            EXPECT_EQ (std::count (module.ids + 1, module.ids + 1 + module.count, id), 0) << module.name << " id " << id;
    }
}

TEST (VoicingTables, TransformerPositionFourOnlyInVantorsCreskX8)
{
    // Starts the search after the selector entry. The position found in ids is one past the
    // matching value index.
    const auto position = [] (const auto& ids, const auto& values, int id) {
        const auto at = std::find (ids.begin() + 1, ids.end(), id) - ids.begin();
        return values[(size_t) at - 1];
    };

    // Vantor id 226 is the transformer control, and CreskX8 sets it to 4.
    EXPECT_EQ (position (vantorIntIDs, CreskX8_vantorValues, 226), 4.0f);

    for (auto set : everySet)
    {
        // Ferrel's transformerCorner must not be 4 in any set.
        EXPECT_NE (position (ferrelIntIDs, *getVoicingSetData (set).ferrelValues, VoicingIds::transformerCorner), 4.0f)
            << getVoicingSetData (set).name;
    }
}

//==============================================================================
TEST (VoicingSelection, TheFourSwitchesChooseTheirSet)
{
    // Each row lists analog, summing, line amp, mode, the expected set, its DC corner in hertz and
    // its transformer type.
    auto cases = VoicingTestSupport::everySwitchCombination();
    // minus zero is zero; any non-zero line amplifier counts as on
    cases.push_back ({ -0.0f, -0.0f, 0.5f, -0.0f, VoicingSet::OmbraX8T1, 11.2f, 2 });
    // the mode is asked only where it matters
    cases.push_back ({ 1, 1, 0, 7, VoicingSet::CreskX2, 9.9f, 2 });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (getVoicingSetData (c.set).name);
        // The four switch values are passed in the same order as the row fields.
        const auto chosen = chooseVoicingSet (c.analog, c.summing, c.lineAmp, c.mode);
        ASSERT_TRUE (chosen.has_value());
        EXPECT_EQ (*chosen, c.set);
        EXPECT_EQ (getVoicingSetData (*chosen).dcBlockerHz, c.dcCornerHz);
        EXPECT_EQ (getVoicingSetData (*chosen).txEmuType, c.txType);
    }
}

TEST (VoicingSelection, ValuesOtherThanZeroOrOneWhereTheChoiceNeedsThemSelectNoSet)
{
    const float nan = std::nanf ("");
    // Each row puts a value other than 0 or 1 where the choice reads it. In { 1, 0, 1, 2 }, the
    // line amp is on, so the mode is read and 2 is rejected.
    const std::vector<std::array<float, 4>> cases {
        { 0.5f, 1, 0, 0 }, { 2, 0, 0, 0 }, { nan, 1, 1, 0 }, { 0, 0.999f, 0, 0 }, { 1, -1, 0, 0 },
        { 0, 0, 1, 0.5f }, { 1, 0, 1, nan }, { 1, 0, 1, 2 },
    };

    for (const auto& c : cases)
    {
        EXPECT_FALSE (chooseVoicingSet (c[0], c[1], c[2], c[3]).has_value())
            << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
    }
}

TEST (VoicingSelection, EachSetHandsItsOwnTablesToTheModules)
{
    // insert().second is false when a table pointer has already been seen, so any table shared
    // between sets fails the test.
    std::set<const void*> seen;

    for (auto set : everySet)
    {
        const auto& data = getVoicingSetData (set);
        EXPECT_TRUE (seen.insert (data.ferrelValues).second);
        EXPECT_TRUE (seen.insert (data.dravikValues).second);
        EXPECT_TRUE (seen.insert (data.vantorValues).second);
    }

    // Spot checks that the pointers lead to the named global tables and not just to distinct ones.
    EXPECT_EQ (getVoicingSetData (VoicingSet::OmbraX8T1).vantorValues, &OmbraX8T1_vantorValues);
    EXPECT_EQ (getVoicingSetData (VoicingSet::CreskX2T).ferrelValues, &CreskX2T_ferrelValues);
}

//==============================================================================
TEST (VoicingModule, SlotsStartAtTheirDefaultsAndOnlyOwnedIdsStore)
{
    RecordingModule module;
    EXPECT_EQ (module.getControl (4), 20000.0f);
    EXPECT_EQ (module.getControl (200), 0.009f);
    EXPECT_EQ (module.getNumSlots(), 4u);
    EXPECT_EQ (module.getSlotId (0), 226);

    // None of these ids is one of the four slots, so nothing is stored or queued, and getControl
    // reports 0 for them.
    for (int id : { 0, 1, 3, 13, 15, 60, 199, 227, 1003, -4 })
    {
        module.parameterChanged (id, 123.0f);
        EXPECT_FALSE (module.answersTo (id)) << id;
        EXPECT_EQ (module.getControl (id), 0.0f) << id;
    }

    module.applyChangedControls();
    EXPECT_TRUE (module.applied.empty());
    EXPECT_TRUE (module.boostCalls.empty());

    // Storing a new value leaves the default from construction unchanged.
    module.parameterChanged (200, 1.5f);
    EXPECT_EQ (module.getControl (200), 1.5f);
    EXPECT_EQ (module.getDefault (200), 0.009f);
}

TEST (VoicingModule, NonFiniteValuesAreNotStored)
{
    RecordingModule module;

    // NaN and both infinities are dropped, both for a slot and for the boost-engine id.
    for (float bad : { std::nanf (""), INFINITY, -INFINITY })
    {
        module.parameterChanged (5, bad);
        module.parameterChanged (VoicingIds::boostEngine, bad);
    }

    module.applyChangedControls();
    EXPECT_EQ (module.getControl (5), 15.0f);
    EXPECT_TRUE (module.applied.empty());
    EXPECT_TRUE (module.boostCalls.empty());
}

TEST (VoicingModule, BoostEngineSwitchesSmoothingAndStoresNothing)
{
    RecordingModule module;
    // Handled without a slot, so parameterChanged accepts it even though hasSlot denies it.
    EXPECT_TRUE (module.answersTo (VoicingIds::boostEngine));
    EXPECT_FALSE (module.hasSlot (VoicingIds::boostEngine));

    module.parameterChanged (VoicingIds::boostEngine, 1.0f);
    module.parameterChanged (VoicingIds::boostEngine, 0.0f);
    // Any non-zero value counts as on, so -0.25 gives true. Unlike control values, each change
    // becomes its own call, in arrival order.
    module.parameterChanged (VoicingIds::boostEngine, -0.25f);
    module.applyChangedControls();

    EXPECT_EQ (module.boostCalls, (std::vector<bool> { true, false, true }));
    EXPECT_TRUE (module.applied.empty());
}

TEST (VoicingModule, ChangedControlsApplyOnceEachInSlotOrderWithTheLatestValues)
{
    RecordingModule module;
    // Two writes to id 5 before one apply leave only 40 to be seen.
    module.parameterChanged (5, 30.0f);
    module.parameterChanged (226, 2.0f);
    module.parameterChanged (5, 40.0f);
    EXPECT_TRUE (module.applied.empty()) << "nothing is recomputed on the caller's thread";

    module.applyChangedControls();
    const std::vector<std::pair<int, float>> expected { { 226, 2.0f }, { 5, 40.0f } };
    EXPECT_EQ (module.applied, expected);

    module.applied.clear();
    // With nothing changed since the last apply, no handler runs.
    module.applyChangedControls();
    EXPECT_TRUE (module.applied.empty());

    // Runs every slot in slot order with its current value, whether or not it changed.
    module.reapplyAllControls();
    const std::vector<std::pair<int, float>> all { { 226, 2.0f }, { 4, 20000.0f }, { 200, 0.009f }, { 5, 40.0f } };
    EXPECT_EQ (module.applied, all);
}

TEST (VoicingModule, ValueSetsWriteTheirIdsInTableOrderAndOnlyForTheirModule)
{
    for (auto set : everySet)
    {
        SCOPED_TRACE (getVoicingSetData (set).name);
        VantorRangeModule module;
        const auto& values = *getVoicingSetData (set).vantorValues;

        // Ferrel and Dravik ids fall outside Vantor's range, so applyValueSet returns false and
        // nothing is queued.
        EXPECT_FALSE (applyValueSet (module, ferrelIntIDs, *getVoicingSetData (set).ferrelValues));
        EXPECT_FALSE (applyValueSet (module, dravikIntIDs, *getVoicingSetData (set).dravikValues));
        module.applyChangedControls();
        EXPECT_TRUE (module.applied.empty());

        EXPECT_TRUE (applyValueSet (module, vantorIntIDs, values));

        // ids[i + 1] pairs with values[i] because of the leading selector.
        for (size_t i = 0; i < vantorValueCount; ++i)
            EXPECT_EQ (module.getControl (vantorIntIDs[i + 1]), values[i]);

        // ids no set holds keep their defaults
        for (int id : { 7, 10, 11, 208, 211, 212, 214, 216, 223 })
            EXPECT_EQ (module.getControl (id), -5.0f) << id;

        // applying the set again reproduces the same slots
        applyValueSet (module, vantorIntIDs, values);
        for (size_t i = 0; i < vantorValueCount; ++i)
            EXPECT_EQ (module.getControl (vantorIntIDs[i + 1]), values[i]);

        module.applyChangedControls();
        // Although the set was applied twice, each of the 26 ids runs its handler once.
        EXPECT_EQ (module.applied.size(), vantorValueCount);
        EXPECT_TRUE (std::is_sorted (module.applied.begin(), module.applied.end(), [&] (int a, int b) {
            // Same mapping as slotsOfRange, so the handlers must have run in ascending slot index.
            const auto slot = [] (int id) { return id <= 11 ? id - 4 : id - 200 + 8; };
            return slot (a) < slot (b);
        })) << "handlers run in slot order";
    }
}

TEST (VoicingModule, ApplyVoicingSetSkipsMissingModules)
{
    VantorRangeModule vantor;
    // The two null modules are skipped; only Vantor receives CreskX8's values.
    applyVoicingSet (VoicingSet::CreskX8, nullptr, nullptr, &vantor);
    EXPECT_EQ (vantor.getControl (226), 4.0f);
    EXPECT_EQ (vantor.getControl (204), 648.0f);
}

TEST (VoicingModule, SeedTakesEffectAtTheNextBlock)
{
    RecordingModule a, b;
    // The seed takes effect at applyChangedControls. Two equal seeds must then give the same 20
    // draws.
    a.setRandomSeed (77);
    b.setRandomSeed (77);
    a.applyChangedControls();
    b.applyChangedControls();

    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (a.generator().nextInt (10000), b.generator().nextInt (10000));
}

TEST (VoicingModule, StepValuesIndexInsideTheirTable)
{
    struct Case { float step; size_t size, index; };
    // The step is truncated toward zero and clamped to 0..size-1. For example, 5.99 in 12 gives 5,
    // 12 gives 11, -0.5 gives 0, NaN gives 0, +infinity in 13 gives 12, and size 0 gives 0.
    const Case cases[] {
        { 0.0f, 12, 0 },  { 5.0f, 12, 5 },   { 5.99f, 12, 5 },  { 11.0f, 12, 11 }, { 12.0f, 12, 11 },
        { 1.0e9f, 12, 11 }, { -0.5f, 12, 0 }, { -3.0f, 24, 0 },  { std::nanf (""), 13, 0 },
        { INFINITY, 13, 12 }, { -INFINITY, 13, 0 }, { 4.0f, 0, 0 }, { 2.0f, 1, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (VoicingModule::tableIndex (c.step, c.size), c.index) << c.step << " in " << c.size;
}

//==============================================================================
TEST (TransformerCorner, PositionsSelectTheirCornerAndAnythingElseGivesThreeHertz)
{
    // Positions 0 to 4 give 3, 5, 10, 15 and 20 Hz. Fractions such as 2.5 or 3.9999998,
    // out-of-range values and NaN all give 3 Hz.
    const std::vector<std::pair<float, float>> cases { { 0.0f, 3.0f }, { 1.0f, 5.0f }, { 2.0f, 10.0f },
                                                       { 3.0f, 15.0f }, { 4.0f, 20.0f }, { 2.5f, 3.0f },
                                                       { -1.0f, 3.0f }, { 7.0f, 3.0f }, { 3.9999998f, 3.0f },
                                                       { std::nanf (""), 3.0f } };

    for (const auto& [position, hz] : cases)
        EXPECT_EQ (VoicingModule::transformerCornerHz (position), hz) << position;
}

TEST (TransformerCorner, MovesEveryGivenStagesPoleAndTheInstancesCorner)
{
    stk::Stk rate;
    rate.setSampleRate (48000.0);
    DCBlockerCorner corner;
    // Both stages share one rate and one corner object, so a single call must update both.
    Losset one (&rate, &corner), two (&rate, &corner);

    // The null entry in the list is skipped.
    VoicingModule::applyTransformerCorner (4.0f, { &one, &two, nullptr });

    // The one-pole coefficient exp(-2π·20/48000), about 0.99739, is expected on each channel.
    const auto expected = (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 20.0 / 48000.0);
    for (const auto* stage : { &one, &two })
    {
        for (int channel : { 0, 1 })
            EXPECT_NEAR (stage->getDCBlockerPole (channel), expected, 1.0e-7f);
    }

    // The shared corner object also records the new 20 Hz value.
    EXPECT_EQ (corner.get(), 20.0f);
}
