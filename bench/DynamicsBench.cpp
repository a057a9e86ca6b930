#include "dsp/Losset.h"
#include "dsp/MCompressor.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

namespace
{
constexpr double dynamicsSampleRate = 48000.0;
constexpr int dynamicsBlockSize = 512;
constexpr int dynamicsChannels = 2;

// A stereo block of noise kept as the source, and the block each iteration
// processes in place: every iteration starts from the same signal.
struct DynamicsRig
{
    DynamicsRig()
    {
        juce::Random random (4321);

        for (int c = 0; c < dynamicsChannels; ++c)
            for (int i = 0; i < dynamicsBlockSize; ++i)
                source.setSample (c, i, 0.8 * (random.nextDouble() * 2.0 - 1.0));
    }

    void refill() noexcept
    {
        for (int c = 0; c < dynamicsChannels; ++c)
            work.copyFrom (c, 0, source, c, 0, dynamicsBlockSize);
    }

    juce::dsp::ProcessSpec spec { dynamicsSampleRate, (juce::uint32) dynamicsBlockSize, (juce::uint32) dynamicsChannels };
    juce::AudioBuffer<double> source { dynamicsChannels, dynamicsBlockSize };
    juce::AudioBuffer<double> work { dynamicsChannels, dynamicsBlockSize };
};

void reportDynamicsRealTime (benchmark::State& state)
{
    state.counters["realtime_x"] = benchmark::Counter ((double) state.iterations() * dynamicsBlockSize / dynamicsSampleRate,
                                                       benchmark::Counter::kIsRate);
}
} // namespace

// The channel compressor as the processor runs it: crest analysis on the key,
// then every sample keyed by itself, with automatic times and a soft knee.
static void BM_CompressorStereoBlock (benchmark::State& state)
{
    DynamicsRig rig;
    MCompressor<double> compressor;
    compressor.setThreshold (-20.0);
    compressor.setRatio (1.8);
    compressor.setKnee (1.8);
    compressor.getDetector().setAutoAttack (true);
    compressor.getDetector().setAutoRelease (true);
    compressor.getDetector().setTauFactor (178.3f);
    compressor.prepare (rig.spec);

    for (auto _ : state)
    {
        rig.refill();
        compressor.beginBlock();
        compressor.getDetector().processCrestFactor (rig.work.getReadPointer (0), dynamicsBlockSize);

        for (int c = 0; c < dynamicsChannels; ++c)
        {
            auto* samples = rig.work.getWritePointer (c);

            for (int i = 0; i < dynamicsBlockSize; ++i)
            {
                int rangeActive = 0;
                samples[i] = compressor.processSampleWithSideChain (c, samples[i], samples[i], rangeActive);
            }
        }

        benchmark::DoNotOptimize (rig.work.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    reportDynamicsRealTime (state);
}
BENCHMARK (BM_CompressorStereoBlock)->Unit (benchmark::kMicrosecond);

// Baseline: the framework's own compressor on the same block.
static void BM_FrameworkCompressorStereoBlock (benchmark::State& state)
{
    DynamicsRig rig;
    juce::dsp::Compressor<double> compressor;
    compressor.setThreshold (-20.0);
    compressor.setRatio (1.8);
    compressor.setAttack (5.0);
    compressor.setRelease (100.0);
    compressor.prepare (rig.spec);

    for (auto _ : state)
    {
        rig.refill();
        juce::dsp::AudioBlock<double> block (rig.work);
        compressor.process (juce::dsp::ProcessContextReplacing<double> (block));
        benchmark::DoNotOptimize (rig.work.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    reportDynamicsRealTime (state);
}
BENCHMARK (BM_FrameworkCompressorStereoBlock)->Unit (benchmark::kMicrosecond);

// One saturation stage per shaper, rendering both channels of the block.
static void BM_LossetStageStereoBlock (benchmark::State& state)
{
    DynamicsRig rig;
    Losset stage;
    stage.setStageType (state.range (0) == 0 ? Losset::StageType::clipCascade : Losset::StageType::sineCascade);
    stage.prepare (dynamicsSampleRate, 20.0f);
    stage.setVolume (0.5f);

    for (auto _ : state)
    {
        rig.refill();

        for (int c = 0; c < dynamicsChannels; ++c)
            stage.renderBlock (rig.work.getWritePointer (c), dynamicsBlockSize, c);

        benchmark::DoNotOptimize (rig.work.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    state.SetLabel (state.range (0) == 0 ? "clip cascade" : "sine cascade");
    reportDynamicsRealTime (state);
}
BENCHMARK (BM_LossetStageStereoBlock)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
