#include "BenchSupport.h"
#include "dsp/Losset.h"
#include "dsp/MCompressor.h"
#include "dsp/GainReduction.h"
#include "dsp/MLimiter.h"
#include "dsp/OnePoleLP.h"
#include "support/ReferenceForms.h"

namespace
{
// The same noise block every run, a little below full scale.
bench::BlockRig<double> makeDynamicsRig()
{
    return bench::BlockRig<double> (4321, 0.8);
}
} // namespace

// The channel compressor as the processor runs it: crest analysis on the key,
// then every sample keyed by itself, with automatic times and a soft knee. The
// plain form (one sample at a time, kept as the reference) beside the run form
// per channel and the stereo run form.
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
    const auto form = state.range (0);
    const auto runForm = form == 1;
    float gains[bench::numChannels][bench::blockSize];
    float* const gainPointers[] { gains[0], gains[1] };

    bench::timeBlocks (state, rig, [&]
    {
        compressor.beginBlock();
        compressor.getDetector().processCrestFactor (rig.work.getReadPointer (0), bench::blockSize);

        if (form == 2)
        {
            auto* const* samples = rig.work.getArrayOfWritePointers();
            compressor.processStereoBlockWithSideChain (samples, samples, bench::blockSize, gainPointers);
            benchmark::DoNotOptimize (gains);
            return;
        }

        for (int c = 0; c < bench::numChannels; ++c)
        {
            auto* samples = rig.work.getWritePointer (c);

            if (runForm)
            {
                compressor.processBlockWithSideChain (c, samples, samples, bench::blockSize, gains[c]);
                continue;
            }

            for (int i = 0; i < bench::blockSize; ++i)
            {
                int rangeActive = 0;
                samples[i] = compressor.processSampleWithSideChain (c, samples[i], samples[i], rangeActive);
                gains[c][i] = compressor.getGainFactor();
            }
        }

        benchmark::DoNotOptimize (gains);
    });

    state.SetLabel (form == 2 ? "stereo run form" : runForm ? "run form" : "plain form");
}
BENCHMARK (BM_CompressorStereoBlock)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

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

// One saturation stage per shaper, rendering both channels of the block. The
// plain form (one sample at a time, as the stage was first written and as the
// tests keep it for reference) beside the run form that the containers use.
namespace
{
enum LossetForm { plainForm, runForm };

void timeLossetStage (benchmark::State& state, Losset::StageType type, float volume)
{
    auto rig = makeDynamicsRig();
    Losset stage;
    stage.setStageType (type);
    stage.prepare (bench::sampleRate, 20.0f);
    stage.setVolume (volume);
    auto* left = rig.work.getWritePointer (0);
    auto* right = rig.work.getWritePointer (1);

    if (state.range (0) == plainForm)
    {
        bench::timeBlocks (state, rig, [&]
        {
            for (int c = 0; c < bench::numChannels; ++c)
                for (auto* x = rig.work.getWritePointer (c); x != rig.work.getWritePointer (c) + bench::blockSize; ++x)
                    stage.render (*x, c);
        });
    }
    else
    {
        bench::timeBlocks (state, rig, [&] { stage.renderBlock (left, right, bench::blockSize); });
    }

    state.SetLabel (state.range (0) == plainForm ? "plain form" : "run form");
}
} // namespace

static void BM_LossetClipCascadeStereoBlock (benchmark::State& state)
{
    timeLossetStage (state, Losset::StageType::clipCascade, 0.5f);
}
BENCHMARK (BM_LossetClipCascadeStereoBlock)->Arg (plainForm)->Arg (runForm)->Unit (benchmark::kMicrosecond);

static void BM_LossetClipCascadeAtVolumeZeroStereoBlock (benchmark::State& state)
{
    timeLossetStage (state, Losset::StageType::clipCascade, 0.0f);
}
BENCHMARK (BM_LossetClipCascadeAtVolumeZeroStereoBlock)->Arg (plainForm)->Arg (runForm)->Unit (benchmark::kMicrosecond);

static void BM_LossetSineCascadeStereoBlock (benchmark::State& state)
{
    timeLossetStage (state, Losset::StageType::sineCascade, 0.5f);
}
BENCHMARK (BM_LossetSineCascadeStereoBlock)->Arg (plainForm)->Arg (runForm)->Unit (benchmark::kMicrosecond);

// The drive chain's three stages in series (sine, clip, sine): each stage's
// own call in turn beside the series form, whose stages run a run apart so
// that the two sine stages' DC-blocker recursions overlap.
static void BM_LossetDriveSeriesStereoBlock (benchmark::State& state)
{
    auto rig = makeDynamicsRig();
    Losset stages[3];

    for (int k = 0; k < 3; ++k)
    {
        stages[k].setStageType (k == 1 ? Losset::StageType::clipCascade : Losset::StageType::sineCascade);
        stages[k].prepare (bench::sampleRate, 20.0f);
        stages[k].setVolume (0.025f);
    }

    const juce::dsp::AudioBlock<double> block (rig.work);

    if (state.range (0) == plainForm)
        bench::timeBlocks (state, rig, [&] { for (auto& stage : stages) stage.renderBlock (block); });
    else
        bench::timeBlocks (state, rig, [&] { Losset::renderSeries ({ &stages[0], &stages[1], &stages[2] }, block); });

    state.SetLabel (state.range (0) == plainForm ? "stage by stage" : "in series");
}
BENCHMARK (BM_LossetDriveSeriesStereoBlock)->Arg (plainForm)->Arg (runForm)->Unit (benchmark::kMicrosecond);

// Baseline: the framework's wave shaper with a hyperbolic tangent, its usual
// saturation, on the same block.
static void BM_FrameworkWaveShaperTanhStereoBlock (benchmark::State& state)
{
    auto rig = makeDynamicsRig();
    juce::dsp::WaveShaper<double, double (*) (double)> shaper { [] (double x) { return std::tanh (x); } };
    shaper.prepare (rig.spec);
    bench::timeReplacing (state, rig, shaper);
}
BENCHMARK (BM_FrameworkWaveShaperTanhStereoBlock)->Unit (benchmark::kMicrosecond);

// The two-stage limiter at a ceiling the noise block crosses, beside the
// framework's own limiter on the same block.
static void BM_LimiterStereoBlock (benchmark::State& state)
{
    auto rig = makeDynamicsRig();
    MLimiter<double> limiter;
    limiter.setThreshold (-6.0);
    limiter.setRelease (50.0);
    limiter.prepare (rig.spec);
    bench::timeReplacing (state, rig, limiter);
}
BENCHMARK (BM_LimiterStereoBlock)->Unit (benchmark::kMicrosecond);

// The limiter's two stages as it sets them: the plain form (every channel
// through one stage, then through the other, a call per sample) beside the
// fused loop the limiter runs.
static void BM_LimiterStagesStereoBlock (benchmark::State& state)
{
    auto rig = makeDynamicsRig();
    MCompressor<double> first, second;

    for (auto* stage : { &first, &second })
        stage->prepare (rig.spec);

    first.setThreshold (-1.0);
    first.setRatio (4.0);
    first.setAttack (2.0);
    first.setRelease (200.0);
    second.setThreshold (-6.0);
    second.setRatio (1000.0);
    second.setAttack (0.001);
    second.setRelease (50.0);
    const auto fused = state.range (0) == 1;

    bench::timeBlocks (state, rig, [&]
    {
        first.beginBlock();
        second.beginBlock();

        if (fused)
            MCompressor<double>::processHardKneeSeries (first, second, juce::dsp::AudioBlock<double> (rig.work));
        else
            ReferenceForms::plainHardKneeSeries (first, second, rig.work);
    });
}
BENCHMARK (BM_LimiterStagesStereoBlock)->Arg (plainForm)->Arg (runForm)->Unit (benchmark::kMicrosecond);

// The gain-reduction meter's sum over a stereo block of gains: a logarithm per
// gain in single precision (the plain form) beside one per 32 gains.
static void BM_GainReductionSumStereoBlock (benchmark::State& state)
{
    juce::Random random (99);
    std::vector<float> gains (2 * bench::blockSize);

    for (auto& g : gains)
        g = 0.2f + 0.8f * random.nextFloat();

    const auto runForm = state.range (0) == 1;

    for (auto _ : state)
    {
        const auto sum = runForm ? GainReduction::sumDb (gains.data(), (int) gains.size())
                                 : (double) ReferenceForms::plainGainReductionSumDb (gains.data(), (int) gains.size());
        benchmark::DoNotOptimize (sum);
    }

    bench::reportRealTime (state);
}
BENCHMARK (BM_GainReductionSumStereoBlock)->Arg (plainForm)->Arg (runForm)->Unit (benchmark::kMicrosecond);

// A saturation stage's DC blocker on both channels: one step at a time (the
// plain form) beside the dispatched run of the pair.
static void BM_DCBlockerStereoBlock (benchmark::State& state)
{
    OnePoleLP blockers[2];
    std::vector<float> input[2], output[2];

    for (int c = 0; c < 2; ++c)
    {
        blockers[c].setPole (blockers[c].poleFor (20.0f, bench::sampleRate));
        juce::Random random (7 + c);
        input[c].resize (bench::blockSize);
        output[c].resize (bench::blockSize);

        for (auto& x : input[c])
            x = random.nextFloat() - 0.6f;
    }

    const auto runForm = state.range (0) == 1;

    for (auto _ : state)
    {
        if (runForm)
        {
            OnePoleLP::processRunPair (blockers[0], blockers[1], input[0].data(), input[1].data(), output[0].data(),
                                       output[1].data(), bench::blockSize);
        }
        else
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < bench::blockSize; ++i)
                    output[c][(size_t) i] = blockers[c].process (input[c][(size_t) i]);
        }

        benchmark::DoNotOptimize (output[0].data());
        benchmark::DoNotOptimize (output[1].data());
        benchmark::ClobberMemory();
    }

    bench::reportRealTime (state);
}
BENCHMARK (BM_DCBlockerStereoBlock)->Arg (plainForm)->Arg (runForm)->Unit (benchmark::kMicrosecond);

static void BM_FrameworkLimiterStereoBlock (benchmark::State& state)
{
    auto rig = makeDynamicsRig();
    juce::dsp::Limiter<double> limiter;
    limiter.setThreshold (-6.0);
    limiter.setRelease (50.0);
    limiter.prepare (rig.spec);
    bench::timeReplacing (state, rig, limiter);
}
BENCHMARK (BM_FrameworkLimiterStereoBlock)->Unit (benchmark::kMicrosecond);
