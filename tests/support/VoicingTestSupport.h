#pragma once

#include "voicing/VoicingSets.h"

#include <gtest/gtest.h>

#include <vector>

// What the voicing modules' tests share: the ten sets in order, and the value
// a set gives one of a module's ids, read from the set's tables.
namespace VoicingTestSupport
{
inline const std::vector<Voicing::VoicingSet>& everySet()
{
    using Voicing::VoicingSet;
    static const std::vector<VoicingSet> sets { VoicingSet::OmbraX2, VoicingSet::OmbraX2T, VoicingSet::OmbraX8,
                                                VoicingSet::OmbraX8T1, VoicingSet::OmbraX8T2, VoicingSet::CreskX2,
                                                VoicingSet::CreskX2T, VoicingSet::CreskX8, VoicingSet::CreskX8T1,
                                                VoicingSet::CreskX8T2 };
    return sets;
}

// Every combination of the four voicing switches (0 or 1), the set it
// selects, and that set's DC-blocker corner and transformer type.
struct SwitchRow
{
    float analog, summing, lineAmp, mode;
    Voicing::VoicingSet set;
    float dcCornerHz;
    int txType;
};

inline const std::vector<SwitchRow>& everySwitchCombination()
{
    using Voicing::VoicingSet;
    static const std::vector<SwitchRow> rows {
        { 0, 1, 0, 0, VoicingSet::OmbraX2, 21.0f, 2 },   { 0, 1, 0, 1, VoicingSet::OmbraX2, 21.0f, 2 },
        { 0, 1, 1, 0, VoicingSet::OmbraX2T, 16.1f, 0 },  { 0, 1, 1, 1, VoicingSet::OmbraX2T, 16.1f, 0 },
        { 0, 0, 0, 0, VoicingSet::OmbraX8, 21.0f, 2 },   { 0, 0, 0, 1, VoicingSet::OmbraX8, 21.0f, 2 },
        { 0, 0, 1, 0, VoicingSet::OmbraX8T1, 11.2f, 2 }, { 0, 0, 1, 1, VoicingSet::OmbraX8T2, 11.2f, 2 },
        { 1, 1, 0, 0, VoicingSet::CreskX2, 9.9f, 2 },    { 1, 1, 0, 1, VoicingSet::CreskX2, 9.9f, 2 },
        { 1, 1, 1, 0, VoicingSet::CreskX2T, 10.3f, 2 },  { 1, 1, 1, 1, VoicingSet::CreskX2T, 10.3f, 2 },
        { 1, 0, 0, 0, VoicingSet::CreskX8, 23.7f, 0 },   { 1, 0, 0, 1, VoicingSet::CreskX8, 23.7f, 0 },
        { 1, 0, 1, 0, VoicingSet::CreskX8T1, 23.7f, 0 }, { 1, 0, 1, 1, VoicingSet::CreskX8T2, 23.7f, 1 },
    };
    return rows;
}

// ids: the module's id table (entry 0 the selector); values: the set's table for it.
template <typename Ids, typename Values>
float valueInSet (const Ids& ids, const Values& values, int id)
{
    for (size_t i = 1; i < ids.size(); ++i)
        if (ids[i] == id)
            return values[i - 1];

    ADD_FAILURE() << "id " << id << " is in no set";
    return 0.0f;
}
} // namespace VoicingTestSupport
