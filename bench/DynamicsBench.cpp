#include "BenchSupport.h"
#include "dsp/Losset.h"
#include "dsp/MCompressor.h"

namespace
{
// The same noise block every run, a little below full scale.
bench::BlockRig<double> makeDynamicsRig()
{
    return bench::BlockRig<double> (4321, 0.8);
}
} // namespace

// The channel compressor as the processor runs it: crest analysis on the key,
// then every sample keyed by itself, with automatic times and a soft knee.
static void BM_CompressorStereoBlock (benchmark::State& state)
{
    auto rig = makeDynamicsRig();
    MCompressor<double> compressor;
    compressor.setThreshold (-20.0);
    compressor.setRatio (1.8);
    compressor.setKnee (1.8);
    compressor.getDetector().setAutoAttack (true);
    compressor.getDetector().setAutoRelease (true);
    compressor.getDetector().setTauFactor (178.3f);
    compressor.prepare (rig.spec);

    bench::timeBlocks (state, rig, [&]
    {
        compressor.beginBlock();
        compressor.getDetector().processCrestFactor (rig.work.getReadPointer (0), bench::blockSize);

        for (int c = 0; c < bench::numChannels; ++c)
        {
            auto* samples = rig.work.getWritePointer (c);

            for (int i = 0; i < bench::blockSize; ++i)
            {
                int rangeActive = 0;
                samples[i] = compressor.processSampleWithSideChain (c, samples[i], samples[i], rangeActive);
            }
        }
    });
}
BENCHMARK (BM_CompressorStereoBlock)->Unit (benchmark::kMicrosecond);

// Baseline: the framework's own compressor on the same block.
static void BM_FrameworkCompressorStereoBlock (benchmark::State& state)
{
    auto rig = makeDynamicsRig();
    juce::dsp::Compressor<double> compressor;
    compressor.setThreshold (-20.0);
    compressor.setRatio (1.8);
    compressor.setAttack (5.0);
    compressor.setRelease (100.0);
    compressor.prepare (rig.spec);

    bench::timeReplacing (state, rig, compressor);
}
BENCHMARK (BM_FrameworkCompressorStereoBlock)->Unit (benchmark::kMicrosecond);

// One saturation stage per shaper, rendering both channels of the block.
static void BM_LossetStageStereoBlock (benchmark::State& state)
{
    auto rig = makeDynamicsRig();
    Losset stage;
    stage.setStageType (state.range (0) == 0 ? Losset::StageType::clipCascade : Losset::StageType::sineCascade);
    stage.prepare (bench::sampleRate, 20.0f);
    stage.setVolume (0.5f);

    bench::timeBlocks (state, rig, [&]
    {
        for (int c = 0; c < bench::numChannels; ++c)
            stage.renderBlock (rig.work.getWritePointer (c), bench::blockSize, c);
    });

    state.SetLabel (state.range (0) == 0 ? "clip cascade" : "sine cascade");
}
BENCHMARK (BM_LossetStageStereoBlock)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
