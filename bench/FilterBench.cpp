#include "BenchSupport.h"
#include "dsp/API5500.h"
#include "dsp/MSIIR.h"
#include "dsp/TibrelPunch.h"
#include "support/ReferenceForms.h"

namespace
{
using FilterRig = bench::BlockRig<double>;

// The same noise block every run, a little below full scale.
FilterRig makeFilterRig()
{
    return FilterRig (2468, 0.8);
}

// A biquad prepared for the rig and settled on its settings.
void prepareSettled (MSIIR& filter, FilterRig& rig, float frequency, float Q, float gain)
{
    filter.prepare (rig.spec, 0);
    filter.setFilterFreq (frequency, -1.0f);
    filter.setQValue (Q, -1.0f);
    filter.setQGain (gain, -1.0f);

    for (int i = 0; i < 3000; ++i)
    {
        rig.refill();
        filter.process (rig.work);
    }
}

// A settled biquad of one type, timed on a fresh block per iteration.
void timeSettled (benchmark::State& state, MSIIR::FilterType type, float frequency, float Q, float gain)
{
    auto rig = makeFilterRig();
    MSIIR filter (type);
    prepareSettled (filter, rig, frequency, Q, gain);
    bench::timeBlocks (state, rig, [&] { filter.process (rig.work); });
}
} // namespace

// One settled peak biquad on both channels: the common case.
static void BM_MSIIRPeakStereoBlock (benchmark::State& state)
{
    timeSettled (state, MSIIR::peak, 1000.0f, 1.0f, 2.0f);
}
BENCHMARK (BM_MSIIRPeakStereoBlock)->Unit (benchmark::kMicrosecond);

// The same biquad while a drift moves: coefficients are recomputed every block.
static void BM_MSIIRPeakDriftingStereoBlock (benchmark::State& state)
{
    auto rig = makeFilterRig();
    MSIIR filter (MSIIR::peak);
    prepareSettled (filter, rig, 1000.0f, 1.0f, 2.0f);
    auto drift = 0.01f;

    bench::timeBlocks (state, rig, [&]
    {
        drift = -drift;
        filter.setFilterFreqRand (drift, -1.0f);
        filter.process (rig.work);
    });
}
BENCHMARK (BM_MSIIRPeakDriftingStereoBlock)->Unit (benchmark::kMicrosecond);

// The matched-Z bell of the upper punch bands.
static void BM_MSIIRMatchedZStereoBlock (benchmark::State& state)
{
    timeSettled (state, MSIIR::matchedZBell, 2169.5f, 1.0f, 1.5f);
}
BENCHMARK (BM_MSIIRMatchedZStereoBlock)->Unit (benchmark::kMicrosecond);

// The plain form of the biquad, kept as the reference: the settled peak's
// coefficients run one channel after the other.
static void BM_MSIIRPeakPlainStereoBlock (benchmark::State& state)
{
    auto rig = makeFilterRig();
    MSIIR filter (MSIIR::peak);
    prepareSettled (filter, rig, 1000.0f, 1.0f, 2.0f);
    std::array<smacore::Filter, 2> channels;

    for (size_t ch = 0; ch < 2; ++ch)
    {
        const auto c = filter.getCoefficients ((int) ch);
        channels[ch].coefficients.assign (std::array<double, 6> { c[0], c[1], c[2], 1.0, c[3], c[4] });
    }

    bench::timeBlocks (state, rig, [&]
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            double* data[] = { rig.work.getWritePointer (ch) };
            juce::dsp::AudioBlock<double> block (data, 1, (size_t) bench::blockSize);
            channels[(size_t) ch].processInternal (juce::dsp::ProcessContextReplacing<double> (block));
        }
    });
}
BENCHMARK (BM_MSIIRPeakPlainStereoBlock)->Unit (benchmark::kMicrosecond);

// Nine settled peaks in series, as the voicing modules' chains run them: the
// plain form (each section on one channel at a time, the reference), one
// filter after another (each two-lane), or as one series.
static void BM_MSIIRNinePeaksInSeriesStereoBlock (benchmark::State& state)
{
    auto rig = makeFilterRig();
    std::array<std::unique_ptr<MSIIR>, 9> filters;
    std::array<MSIIR*, 9> pointers {};
    std::array<std::array<smacore::Filter, 2>, 9> plain;
    auto frequency = 80.0f;

    for (size_t k = 0; k < filters.size(); ++k)
    {
        filters[k] = std::make_unique<MSIIR> (MSIIR::peak);
        prepareSettled (*filters[k], rig, frequency, 1.0f, k % 2 == 0 ? 2.0f : 0.6f);
        pointers[k] = filters[k].get();
        frequency *= 1.8f;

        for (size_t ch = 0; ch < 2; ++ch)
        {
            const auto c = filters[k]->getCoefficients ((int) ch);
            plain[k][ch].coefficients.assign (std::array<double, 6> { c[0], c[1], c[2], 1.0, c[3], c[4] });
        }
    }

    const auto form = state.range (0);

    bench::timeBlocks (state, rig, [&]
    {
        if (form == 1)
        {
            MSIIR::processSeries (pointers.data(), pointers.size(), juce::dsp::AudioBlock<double> (rig.work));
            return;
        }

        if (form == 0)
        {
            for (auto* filter : pointers)
                filter->process (rig.work);
            return;
        }

        for (auto& sections : plain)
            for (int ch = 0; ch < 2; ++ch)
            {
                double* data[] = { rig.work.getWritePointer (ch) };
                juce::dsp::AudioBlock<double> block (data, 1, (size_t) bench::blockSize);
                sections[(size_t) ch].processInternal (juce::dsp::ProcessContextReplacing<double> (block));
            }
    });

    state.SetLabel (form == 1 ? "series" : form == 0 ? "one after another" : "plain");
    state.counters["s_per_section_frame"] = benchmark::Counter (
        (double) state.iterations() * 9.0 * bench::blockSize, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_MSIIRNinePeaksInSeriesStereoBlock)->Arg (2)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

// Baseline: the framework's own biquad with the same peak coefficients.
static void BM_FrameworkIIRPeakStereoBlock (benchmark::State& state)
{
    auto rig = makeFilterRig();
    using Duplicator = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<double>, juce::dsp::IIR::Coefficients<double>>;
    Duplicator filter (juce::dsp::IIR::Coefficients<double>::makePeakFilter (bench::sampleRate, 1000.0, 1.0, 2.0));
    filter.prepare (rig.spec);

    bench::timeReplacing (state, rig, filter);
}
BENCHMARK (BM_FrameworkIIRPeakStereoBlock)->Unit (benchmark::kMicrosecond);

namespace
{
// A bell band as the processor sets it, with the smoothed jitter gain
// ramping (a new target every block).
void setBenchBell (API5500<double>& band, const juce::dsp::ProcessSpec& spec)
{
    band.prepare (spec);
    band.setType (API5500<double>::bellMode);
    band.setFreq (1000.0);
    band.setQ (0.71);
    band.setGain (1.8);
    band.setRandDepth (2.0);
    band.setSmoothRandom (true);
    band.setRandomSeed (1);
}
} // namespace

// One equaliser band as the processor runs it at the base rate: channel by
// channel, then the state flush. Both channels run in one loop.
static void BM_API5500BellStereoBlock (benchmark::State& state)
{
    auto rig = makeFilterRig();
    API5500<double> band ("Bench");
    setBenchBell (band, rig.spec);

    bench::timeBlocks (state, rig, [&]
    {
        band.timerCallback (API5500<double>::timerId);
        band.processChannelByChannel (juce::dsp::AudioBlock<double> (rig.work));
        band.snapToZero();
    });
}
BENCHMARK (BM_API5500BellStereoBlock)->Unit (benchmark::kMicrosecond);

// The band's plain form, kept as the reference: processSample for every
// sample, one channel after the other.
static void BM_API5500BellPlainStereoBlock (benchmark::State& state)
{
    auto rig = makeFilterRig();
    API5500<double> band ("Bench");
    setBenchBell (band, rig.spec);

    bench::timeBlocks (state, rig, [&]
    {
        band.timerCallback (API5500<double>::timerId);
        band.beginBlock();

        for (int ch = 0; ch < bench::numChannels; ++ch)
        {
            auto* samples = rig.work.getWritePointer (ch);
            for (int i = 0; i < bench::blockSize; ++i)
                samples[i] = band.processSample (ch, samples[i]);
        }

        band.snapToZero();
    });
}
BENCHMARK (BM_API5500BellPlainStereoBlock)->Unit (benchmark::kMicrosecond);

// Baseline: the framework's state-variable filter on the same block.
static void BM_FrameworkStateVariableStereoBlock (benchmark::State& state)
{
    auto rig = makeFilterRig();
    juce::dsp::StateVariableTPTFilter<double> filter;
    filter.setType (juce::dsp::StateVariableTPTFilterType::bandpass);
    filter.setCutoffFrequency (1000.0);
    filter.setResonance (0.71);
    filter.prepare (rig.spec);

    bench::timeReplacing (state, rig, filter);
}
BENCHMARK (BM_FrameworkStateVariableStereoBlock)->Unit (benchmark::kMicrosecond);

// The punch bands as the processor runs them, at punch level 1 or 2 (the
// argument), settled; the bands refresh their sections every 47 ms as they
// do in use. All gains are boosts, so seven sections run: four bells and
// three golden bands.
static void BM_TibrelPunchStereoBlock (benchmark::State& state)
{
    auto rig = makeFilterRig();
    TibrelPunch punch;
    punch.prepare (rig.spec);
    punch.setPunchLevel ((int) state.range (0));

    for (int i = 0; i < 3000; ++i)
    {
        rig.refill();
        punch.process (rig.work);
    }

    bench::timeBlocks (state, rig, [&] { punch.process (rig.work); });
}
BENCHMARK (BM_TibrelPunchStereoBlock)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

// Baseline for the punch bands: seven of the framework's peak biquads in
// series, as many sections as the punch runs.
static void BM_FrameworkIIRSevenPeaksStereoBlock (benchmark::State& state)
{
    auto rig = makeFilterRig();
    using Duplicator = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<double>, juce::dsp::IIR::Coefficients<double>>;
    std::vector<std::unique_ptr<Duplicator>> sections;

    for (auto frequency : { 38.89, 24.0, 240.0, 148.3, 2169.5, 1340.8, 14950.0 })
    {
        sections.push_back (std::make_unique<Duplicator> (
            juce::dsp::IIR::Coefficients<double>::makePeakFilter (bench::sampleRate, frequency, 0.5, 1.5)));
        sections.back()->prepare (rig.spec);
    }

    bench::timeBlocks (state, rig, [&]
    {
        juce::dsp::AudioBlock<double> block (rig.work);
        const juce::dsp::ProcessContextReplacing<double> context (block);

        for (auto& section : sections)
            section->process (context);
    });
}
BENCHMARK (BM_FrameworkIIRSevenPeaksStereoBlock)->Unit (benchmark::kMicrosecond);
