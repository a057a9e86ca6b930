#include "BenchSupport.h"
#include "voicing/Dravik.h"
#include "voicing/DravikSection.h"
#include "voicing/VoicingSets.h"

namespace
{
// The module in its section, as the processor runs it. The clock moves on by
// one block's duration per block, so the drifts step at the pace they would
// in a host.
struct DravikRig
{
    explicit DravikRig (Voicing::VoicingSet set)
    {
        dravik.setDriftClock ([this] { return clockMs; });
        dravik.setRandomSeed (42);
        section.prepare (rig.spec);
        Voicing::applyVoicingSet (set, nullptr, &dravik, nullptr);
    }

    void process() noexcept
    {
        clockMs += (juce::int64) (1000.0 * bench::blockSize / bench::sampleRate);
        section.process (rig.work);
    }

    bench::BlockRig<double> rig { 78, 0.5 };
    Dravik dravik;
    DravikSection section { dravik };
    juce::int64 clockMs = 0;
};
} // namespace

// One voicing set per argument, in set order: the heaviest set is the one to watch.
static void BM_DravikStereoBlock (benchmark::State& state)
{
    const auto set = static_cast<Voicing::VoicingSet> (state.range (0));
    DravikRig rig (set);
    state.SetLabel (Voicing::getVoicingSetData (set).name);
    bench::timeBlocks (state, rig.rig, [&] { rig.process(); });
}
BENCHMARK (BM_DravikStereoBlock)->DenseRange (0, Voicing::numVoicingSets - 1)->Unit (benchmark::kMicrosecond);
