#include "BenchSupport.h"
#include "dsp/OverSampling.h"

namespace
{
// A prepared stereo oversampler with its buffers, all made outside the timed
// loop. The low-rate block is the rig's work block; it is never refilled, as
// each pass writes it whole.
struct OversamplerRig
{
    OversamplerRig()
    {
        oversampler.prepare (rig.spec);
        highRate.setSize (bench::numChannels, oversampler.getHighRateBlockSize());
        bench::fillWithNoise (highRate, noiseSeed);
    }

    static constexpr juce::int64 noiseSeed = 1234;

    bench::BlockRig<double> rig { noiseSeed };
    OverSampling oversampler;
    juce::AudioBuffer<double> highRate;
    juce::AudioBuffer<double>& block = rig.work;
};
} // namespace

// The FIR decimator alone on a stereo high-rate block: where the oversampler spends its time.
static void BM_DecimatorStereoBlock (benchmark::State& state)
{
    OversamplerRig rig;
    bench::timeIterations (state, rig.block, [&] { rig.oversampler.decimator (rig.block, rig.highRate); });
}
BENCHMARK (BM_DecimatorStereoBlock)->Unit (benchmark::kMicrosecond);

// The whole up/down round trip, for comparison with the decimator alone.
static void BM_OverSamplingRoundTripStereoBlock (benchmark::State& state)
{
    OversamplerRig rig;

    bench::timeIterations (state, rig.block, [&]
    {
        rig.oversampler.process (rig.block, rig.highRate);
        rig.oversampler.decimator (rig.block, rig.highRate);
    });
}
BENCHMARK (BM_OverSamplingRoundTripStereoBlock)->Unit (benchmark::kMicrosecond);
