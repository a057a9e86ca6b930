#include "BenchSupport.h"
#include "voicing/Vantor.h"
#include "voicing/VoicingSets.h"

namespace
{
// The clock moves on by one block's duration per block, so the drifts step
// at the pace they would in a host.
struct VantorRig
{
    explicit VantorRig (Voicing::VoicingSet set)
    {
        vantor.setClock ([this] { return clockMs; });
        vantor.setRandomSeed (42);
        vantor.prepareToPlay (rig.spec);
        Voicing::applyVoicingSet (set, nullptr, nullptr, &vantor);
    }

    void process() noexcept
    {
        clockMs += (juce::uint32) (1000.0 * bench::blockSize / bench::sampleRate);
        vantor.processWet (rig.work);
    }

    bench::BlockRig<double> rig { 77, 0.5 };
    Vantor vantor;
    juce::uint32 clockMs = 0;
};
} // namespace

// One voicing set per argument, in set order: the heaviest set is the one to watch.
static void BM_VantorStereoBlock (benchmark::State& state)
{
    const auto set = static_cast<Voicing::VoicingSet> (state.range (0));
    VantorRig rig (set);
    state.SetLabel (Voicing::getVoicingSetData (set).name);
    bench::timeBlocks (state, rig.rig, [&] { rig.process(); });
}
BENCHMARK (BM_VantorStereoBlock)->DenseRange (0, Voicing::numVoicingSets - 1)->Unit (benchmark::kMicrosecond);
