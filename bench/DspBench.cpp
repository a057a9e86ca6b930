#include "BenchSupport.h"
#include "dsp/HalfBandOversampler.h"
#include "dsp/OverSampling.h"
#include "support/ReferenceForms.h"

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

// The FIR decimator alone on a stereo high-rate block: where the oversampler
// spends its time. Vectorised: one lane per output sample.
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

// The decimator's plain form (a serial sum per output), kept as the
// reference: the same taps on the same block.
static void BM_DecimatorPlainStereoBlock (benchmark::State& state)
{
    OversamplerRig rig;
    std::vector<ReferenceForms::PlainDecimator> plain;
    for (size_t ch = 0; ch < 2; ++ch)
        plain.emplace_back (rig.oversampler.getDecimator (ch).getTaps(), 2u);

    bench::timeIterations (state, rig.block, [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            plain[(size_t) ch].decimate (rig.highRate.getReadPointer (ch), rig.block.getWritePointer (ch),
                                         (size_t) bench::blockSize);
    });
}
BENCHMARK (BM_DecimatorPlainStereoBlock)->Unit (benchmark::kMicrosecond);

// Baseline for the decimator: the framework's FIR filter with the same taps
// over the whole high-rate block, every second output kept.
static void BM_FrameworkFIRDecimateStereoBlock (benchmark::State& state)
{
    OversamplerRig rig;
    const auto& taps = rig.oversampler.getDecimator (0).getTaps();
    using Duplicator = juce::dsp::ProcessorDuplicator<juce::dsp::FIR::Filter<double>, juce::dsp::FIR::Coefficients<double>>;
    Duplicator fir (new juce::dsp::FIR::Coefficients<double> (taps.data(), taps.size()));
    fir.prepare ({ 2.0 * bench::sampleRate, (juce::uint32) rig.highRate.getNumSamples(), 2 });
    juce::AudioBuffer<double> work (2, rig.highRate.getNumSamples());

    bench::timeIterations (state, rig.block, [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            work.copyFrom (ch, 0, rig.highRate, ch, 0, work.getNumSamples());

        juce::dsp::AudioBlock<double> block (work);
        fir.process (juce::dsp::ProcessContextReplacing<double> (block));

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < bench::blockSize; ++i)
                rig.block.setSample (ch, i, work.getSample (ch, 2 * i + 1));
    });
}
BENCHMARK (BM_FrameworkFIRDecimateStereoBlock)->Unit (benchmark::kMicrosecond);

namespace
{
// Up, then straight down, through an equaliser oversampler of either kind.
template <typename Oversampler>
void timeEqRoundTrip (benchmark::State& state, Oversampler& oversampler)
{
    bench::BlockRig<double> rig (4321);
    oversampler.initProcessing ((size_t) bench::blockSize);

    bench::timeBlocks (state, rig, [&]
    {
        juce::dsp::AudioBlock<double> block (rig.work);
        oversampler.processSamplesUp (block);
        oversampler.processSamplesDown (block);
    });
}
} // namespace

// The equaliser's 2x round trip: the framework's half-band design computed
// with one vector lane per output sample.
static void BM_EqOversamplerRoundTripStereoBlock (benchmark::State& state)
{
    HalfBandOversampler oversampler ((size_t) bench::numChannels, 1);
    timeEqRoundTrip (state, oversampler);
}
BENCHMARK (BM_EqOversamplerRoundTripStereoBlock)->Unit (benchmark::kMicrosecond);

// The framework's own oversampler with the same design: the reference, and
// the form the equaliser used before.
static void BM_FrameworkOversamplingRoundTripStereoBlock (benchmark::State& state)
{
    using Framework = juce::dsp::Oversampling<double>;
    Framework oversampler ((size_t) bench::numChannels, 1, Framework::filterHalfBandFIREquiripple, true, false);
    timeEqRoundTrip (state, oversampler);
}
BENCHMARK (BM_FrameworkOversamplingRoundTripStereoBlock)->Unit (benchmark::kMicrosecond);
