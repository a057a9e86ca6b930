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
