#include "BenchSupport.h"
#include "voicing/Ferrel.h"
#include "voicing/VoicingSets.h"
#include "voicing/VoicingTables.h"

namespace
{
// CreskX8T1 runs the most of the module: the low shelf, all three bands with
// two companions, both Soul and both O2 pairs, the type-5 cross-feed with its
// saturation, and the side path.
void timeSet (benchmark::State& state, Voicing::VoicingSet set)
{
    bench::BlockRig<double> rig (1357, 0.5);
    Ferrel ferrel;
    Voicing::applyValueSet (ferrel, Voicing::ferrelIntIDs, *Voicing::getVoicingSetData (set).ferrelValues);
    ferrel.prepareToPlay (rig.spec);

    for (int i = 0; i < 200; ++i)
    {
        rig.refill();
        ferrel.processWet (rig.work);
    }

    bench::timeBlocks (state, rig, [&] { ferrel.processWet (rig.work); });
}
} // namespace

// The heaviest set, per stereo block of 512 samples at 48 kHz, drift running.
static void BM_FerrelHeaviestSetStereoBlock (benchmark::State& state)
{
    timeSet (state, Voicing::VoicingSet::CreskX8T1);
}
BENCHMARK (BM_FerrelHeaviestSetStereoBlock)->Unit (benchmark::kMicrosecond);

// A light set for comparison: no Soul or O2 stages, one companion.
static void BM_FerrelLightSetStereoBlock (benchmark::State& state)
{
    timeSet (state, Voicing::VoicingSet::OmbraX2);
}
BENCHMARK (BM_FerrelLightSetStereoBlock)->Unit (benchmark::kMicrosecond);
