#include "dsp/Losset.h"
#include "dsp/LossetKernels.h"
#include "dsp/RampTarget.h"

#include <algorithm>
#include <cmath>
#include <cstring>

const float kGainCompensate = std::pow (10.0f, -0.2f);
const float kAltGainCompensate = std::pow (10.0f, 0.2f);

namespace
{
    constexpr double rampSeconds = 0.05;
    constexpr float silentVolume = 0.0001f;
}

Losset::Losset (const stk::Stk* rateSource, DCBlockerCorner* corner)
    : sharedCorner (corner)
{
    // The sine cascade gives a constant for silence; starting the DC blockers
    // there means a silent input leaves a silent output from the first sample.
    for (auto& blocker : dcBlocker)
    {
        blocker.setRateSource (rateSource);
        blocker.setState (LossetKernels::sineCascade (0.0f));
    }
}

void Losset::prepare (double newSampleRate, float dcBlockerFc)
{
    sampleRate.store ((int) newSampleRate);
    const auto rate = (double) sampleRate.load();

    for (auto& blocker : dcBlocker)
        blocker.setPole (blocker.poleFor (dcBlockerFc, rate));

    for (auto& ramp : smoothedVolume)
        ramp.reset ((int) std::floor (rampSeconds * rate));

    restartVolume();
}

void Losset::reset() noexcept
{
    for (auto& blocker : dcBlocker)
        blocker.setState (LossetKernels::sineCascade (0.0f));

    restartVolume();
}

// Every preparation starts the stage from nothing; a volume already set fades
// in over the ramp, so a re-preparation never switches in at full level.
void Losset::restartVolume() noexcept
{
    const auto version = settingsVersion.load (std::memory_order_acquire);
    selectFunctions();

    for (int c = 0; c < numChannels; ++c)
    {
        takenVersion[c] = version;
        smoothedVolume[c].setCurrentAndTargetValue (0.0);

        if (saturating.load())
            Ramp::setTarget (smoothedVolume[c], (double) volume.load());
    }
}

//==============================================================================
void Losset::setStageType (StageType type) noexcept
{
    stageType.store ((int) type);
    settingsVersion.fetch_add (1, std::memory_order_release);
}

Losset::StageType Losset::getStageType() const noexcept
{
    return stageType.load() == (int) StageType::sineCascade ? StageType::sineCascade : StageType::clipCascade;
}

void Losset::setVolume (float newVolume) noexcept
{
    volume.store (newVolume > silentVolume ? std::min (newVolume, 1.0f) : 0.0f);
    saturating.store (true);
    settingsVersion.fetch_add (1, std::memory_order_release);
}

void Losset::setDCBlockerHpfFreq (float fcHz) noexcept
{
    if (sharedCorner != nullptr)
        sharedCorner->set (fcHz);

    for (auto& blocker : dcBlocker)
        blocker.setPole (blocker.poleFor (fcHz, (double) sampleRate.load()));
}

float Losset::getDCBlockerPole (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, numChannels) ? dcBlocker[channel].getPole() : 1.0f;
}

//==============================================================================
void Losset::selectFunctions() noexcept
{
    renderFunction = saturating.load() ? &Losset::satRender : &Losset::cleanRender;
    stageFunction = getStageType() == StageType::sineCascade ? &Losset::satStageCascade : &Losset::satClipCascade;
}

void Losset::takeSettings (int channel) noexcept
{
    const auto version = settingsVersion.load (std::memory_order_acquire);

    if (version == takenVersion[channel])
        return;

    takenVersion[channel] = version;
    selectFunctions();

    if (saturating.load())
        Ramp::setTarget (smoothedVolume[channel], (double) volume.load());
}

void Losset::render (double& sample, int channel) noexcept
{
    if (! juce::isPositiveAndBelow (channel, numChannels))
        return;

    takeSettings (channel);
    (this->*renderFunction) (sample, channel);
}

void Losset::renderBlock (double* samples, int numSamples, int channel) noexcept
{
    if (! juce::isPositiveAndBelow (channel, numChannels))
        return;

    double* const channelSamples[] { samples };
    const int channelIndices[] { channel };
    renderRuns (channelSamples, channelIndices, 1, numSamples);
}

void Losset::renderBlock (double* left, double* right, int numSamples) noexcept
{
    double* const channelSamples[] { left, right };
    const int channelIndices[] { 0, 1 };
    renderRuns (channelSamples, channelIndices, numChannels, numSamples);
}

//==============================================================================
void Losset::cleanRender (double&, int) noexcept {}

void Losset::satRender (double& sample, int channel) noexcept
{
    const auto v = (float) smoothedVolume[channel].getNextValue();
    const auto drive = v * (float) sample;
    const auto shaped = (this->*stageFunction) ((double) drive, channel);
    sample = (double) (1.0f - v) * sample + shaped;
}

double Losset::satClipCascade (double x, int) noexcept
{
    return (double) LossetKernels::clipCascade ((float) x, kGainCompensate);
}

double Losset::satStageCascade (double x, int channel) noexcept
{
    const auto shaped = LossetKernels::sineCascade ((float) x);
    const auto dc = dcBlocker[channel].process (shaped);
    return (double) ((shaped - dc) * kAltGainCompensate);
}

//==============================================================================
void Losset::renderRuns (double* const* samples, const int* channels, int numChannelsToRender,
                         int numSamples) noexcept
{
    for (int i = 0; i < numChannelsToRender; ++i)
        takeSettings (channels[i]);

    if (renderFunction == &Losset::cleanRender)
        return;

    const auto sine = rendersSineCascade();

    for (int start = 0; start < numSamples; start += runLength)
    {
        const auto n = std::min (runLength, numSamples - start);
        double* run[numChannels] {};

        for (int i = 0; i < numChannelsToRender; ++i)
            run[i] = samples[i] + start;

        if (sine)
        {
            SineRun sineRun;
            shapeSineRun (run, channels, numChannelsToRender, n, sineRun);
            blockSineRun (channels, numChannelsToRender, n, sineRun);
            blendSineRun (run, numChannelsToRender, n, sineRun);
            continue;
        }

        clipRun (run, channels, numChannelsToRender, n);
    }
}

void Losset::clipRun (double* const* samples, const int* channels, int numChannelsToRender, int numSamples) noexcept
{
    float volumes[numChannels][runLength];
    const float* volumeRuns[numChannels];
    double* sampleRuns[numChannels];
    auto numRuns = 0;

    for (int i = 0; i < numChannelsToRender; ++i)
    {
        // A clip stage at rest at volume 0 is the input itself.
        if (isSilentVolume (channels[i]))
            continue;

        volumeRuns[numRuns] = volumesFor (channels[i], volumes[numRuns], numSamples);
        sampleRuns[numRuns++] = samples[i];
    }

    if (numRuns > 0)
        LossetKernels::clipCascadeBlendRuns (volumeRuns, sampleRuns, numRuns, numSamples, kGainCompensate);
}

void Losset::renderBlock (const juce::dsp::AudioBlock<double>& block) noexcept
{
    const auto n = (int) block.getNumSamples();

    if (block.getNumChannels() >= 2)
        renderBlock (block.getChannelPointer (0), block.getChannelPointer (1), n);
    else if (block.getNumChannels() == 1)
        renderBlock (block.getChannelPointer (0), n, 0);
}

//==============================================================================
// One step of the skewed forms: the runs of the sine stages shaped so far,
// their recursions then run side by side, then their blends; and the run of a
// parallel pair with its chains' copies, summed once the chains are done.
struct Losset::SkewedStep
{
    static constexpr int maxSines = maxSeriesStages + 2;

    Losset* stages[maxSines];
    double* runs[maxSines][numChannels];
    int lengths[maxSines];
    SineRun sineRuns[maxSines];
    int count = 0;

    double* pairRun[numChannels] {};
    int pairLength = 0;
    double hot[numChannels][runLength], cool[numChannels][runLength];

    void finish (const ParallelPair* pair) noexcept
    {
        blockAll();

        for (int k = 0; k < count; ++k)
            stages[k]->blendSineRun (runs[k], numChannels, lengths[k], sineRuns[k]);

        count = 0;

        if (pair != nullptr && pairLength > 0)
            sumPair (pair->gain);

        pairLength = 0;
    }

private:
    // Runs of one length together (only a block's last run is shorter), at
    // most the kernel's number of filters at a time.
    void blockAll() noexcept
    {
        bool done[maxSines] {};

        for (int k = 0; k < count; ++k)
        {
            if (done[k])
                continue;

            OnePoleLP* filters[OnePoleKernels::maxFilters];
            const float* inputs[OnePoleKernels::maxFilters];
            float* lowPassed[OnePoleKernels::maxFilters];
            auto numFilters = 0;

            for (int m = k; m < count && numFilters + numChannels <= OnePoleKernels::maxFilters; ++m)
            {
                if (done[m] || lengths[m] != lengths[k])
                    continue;

                for (int c = 0; c < numChannels; ++c, ++numFilters)
                {
                    filters[numFilters] = &stages[m]->dcBlocker[c];
                    inputs[numFilters] = sineRuns[m].shaped[c];
                    lowPassed[numFilters] = sineRuns[m].lowPassed[c];
                }

                done[m] = true;
            }

            OnePoleLP::processRuns (filters, inputs, lowPassed, numFilters, lengths[k]);
        }
    }

    void sumPair (double gain) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
        {
            auto* x = pairRun[c];

            for (int i = 0; i < pairLength; ++i)
                x[i] = gain * ((hot[c][i] - cool[c][i]) + x[i]);
        }
    }
};

// A clip stage renders its run at once; a sine stage shapes it and leaves the
// rest to the step.
void Losset::startSkewedRun (double* const* run, int numSamples, SkewedStep& step) noexcept
{
    const int both[] { 0, 1 };

    if (renderFunction == &Losset::cleanRender)
        return;

    if (! rendersSineCascade())
    {
        clipRun (run, both, numChannels, numSamples);
        return;
    }

    jassert (step.count < SkewedStep::maxSines);
    const auto k = step.count++;
    step.stages[k] = this;
    step.runs[k][0] = run[0];
    step.runs[k][1] = run[1];
    step.lengths[k] = numSamples;
    shapeSineRun (run, both, numChannels, numSamples, step.sineRuns[k]);
}

void Losset::takeSettingsOfAll (Losset* const* stages, int numStages) noexcept
{
    for (int s = 0; s < numStages; ++s)
        for (int channel = 0; channel < numChannels; ++channel)
            stages[s]->takeSettings (channel);
}

void Losset::renderSeries (std::initializer_list<Losset*> stages, const juce::dsp::AudioBlock<double>& block) noexcept
{
    jassert (stages.size() <= (size_t) maxSeriesStages);
    auto sines = 0;

    if (block.getNumChannels() >= 2 && stages.size() <= (size_t) maxSeriesStages)
    {
        takeSettingsOfAll (stages.begin(), (int) stages.size());

        for (auto* stage : stages)
            sines += stage->rendersSineCascade() ? 1 : 0;
    }

    // Without two recursions to run side by side the stages run one after another.
    if (sines < 2)
    {
        for (auto* stage : stages)
            stage->renderBlock (block);

        return;
    }

    double* const channels[] { block.getChannelPointer (0), block.getChannelPointer (1) };
    renderSkewed (stages.begin(), (int) stages.size(), { nullptr, 1.0 }, channels, (int) block.getNumSamples());
}

bool Losset::renderSeriesThenPair (std::initializer_list<Losset*> series, double seriesGain, const ParallelPair& pair,
                                   const juce::dsp::AudioBlock<double>& block) noexcept
{
    jassert (series.size() <= (size_t) maxSeriesStages);

    if (block.getNumChannels() < 2 || series.size() > (size_t) maxSeriesStages)
        return false;

    Losset* const pairStages[] { pair.hot[0], pair.hot[1], pair.cool[0], pair.cool[1] };
    takeSettingsOfAll (series.begin(), (int) series.size());
    takeSettingsOfAll (pairStages, 4);

    // The pair's second stages start on their chains' runs within the step,
    // which needs the first stages' runs finished there.
    if (pair.hot[0]->rendersSineCascade() || pair.cool[0]->rendersSineCascade())
        return false;

    double* const channels[] { block.getChannelPointer (0), block.getChannelPointer (1) };
    renderSkewed (series.begin(), (int) series.size(), { &pair, seriesGain }, channels, (int) block.getNumSamples());
    return true;
}

// Stage s renders run (step - lag s) at each step, its lag being the number of
// sine stages before it: a sine stage's run, blended at the end of a step, is
// read by the stages after it a step later, and a clip stage renders at once,
// before the stages after it that share its lag. The pair follows every stage
// of the series. No two stages touch one run within a step, and each stage
// sees its runs in order, cut where renderRuns() cuts them, so it does what
// its own call would do.
void Losset::renderSkewed (Losset* const* stages, int numStages, const PairedSeries& paired,
                           double* const* channels, int numSamples) noexcept
{
    const auto numRuns = (numSamples + runLength - 1) / runLength;
    int lags[maxSeriesStages] {};
    auto numSines = 0;

    for (int s = 0; s < numStages; ++s)
    {
        lags[s] = numSines;
        numSines += stages[s]->rendersSineCascade() ? 1 : 0;
    }

    const auto lastLag = paired.pair != nullptr ? numSines : (numStages > 0 ? lags[numStages - 1] : 0);
    const auto runAt = [&] (int r, double** run)
    {
        const auto start = r * runLength;
        run[0] = channels[0] + start;
        run[1] = channels[1] + start;
        return std::min (runLength, numSamples - start);
    };

    SkewedStep step;

    for (int t = 0; t < numRuns + lastLag; ++t)
    {
        for (int s = 0; s < numStages; ++s)
        {
            const auto r = t - lags[s];
            double* run[numChannels] {};

            if (r >= 0 && r < numRuns)
                stages[s]->startSkewedRun (run, runAt (r, run), step);
        }

        const auto q = t - numSines;

        if (paired.pair != nullptr && q >= 0 && q < numRuns)
        {
            double* run[numChannels] {};
            const auto n = runAt (q, run);
            renderPairRun (paired, run, n, step);
        }

        step.finish (paired.pair);
    }
}

// The series' output times its gain, copied into both chains, which start on it.
void Losset::renderPairRun (const PairedSeries& paired, double* const* run, int numSamples, SkewedStep& step) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        auto* x = run[c];

        if (paired.seriesGain != 1.0)
            for (int i = 0; i < numSamples; ++i)
                x[i] *= paired.seriesGain;

        std::copy (x, x + numSamples, step.hot[c]);
        std::copy (x, x + numSamples, step.cool[c]);
        step.pairRun[c] = x;
    }

    step.pairLength = numSamples;
    double* hotRun[] { step.hot[0], step.hot[1] };
    double* coolRun[] { step.cool[0], step.cool[1] };
    const auto& pair = *paired.pair;

    for (int k = 0; k < 2; ++k)
    {
        pair.hot[k]->startSkewedRun (hotRun, numSamples, step);
        pair.cool[k]->startSkewedRun (coolRun, numSamples, step);
    }
}

void Losset::renderBlocks (Losset& first, double* const* firstChannels, Losset& second,
                           double* const* secondChannels, int numSamples) noexcept
{
    Losset* const stages[] { &first, &second };
    takeSettingsOfAll (stages, 2);
    SkewedStep step;

    for (int start = 0; start < numSamples; start += runLength)
    {
        const auto n = std::min (runLength, numSamples - start);
        double* firstRun[] { firstChannels[0] + start, firstChannels[1] + start };
        double* secondRun[] { secondChannels[0] + start, secondChannels[1] + start };

        first.startSkewedRun (firstRun, n, step);
        second.startSkewedRun (secondRun, n, step);
        step.finish (nullptr);
    }
}

void Losset::renderBlocks (Losset& first, const juce::dsp::AudioBlock<double>& firstBlock, Losset& second,
                           const juce::dsp::AudioBlock<double>& secondBlock) noexcept
{
    jassert (firstBlock.getNumSamples() == secondBlock.getNumSamples());

    if (firstBlock.getNumChannels() < 2 || secondBlock.getNumChannels() < 2)
    {
        first.renderBlock (firstBlock);
        second.renderBlock (secondBlock);
        return;
    }

    double* const firstChannels[] { firstBlock.getChannelPointer (0), firstBlock.getChannelPointer (1) };
    double* const secondChannels[] { secondBlock.getChannelPointer (0), secondBlock.getChannelPointer (1) };
    renderBlocks (first, firstChannels, second, secondChannels, (int) firstBlock.getNumSamples());
}

bool Losset::rendersSineCascade() const noexcept
{
    return renderFunction == &Losset::satRender && stageFunction == &Losset::satStageCascade;
}

bool Losset::isSilentVolume (int channel) const noexcept
{
    const auto& ramp = smoothedVolume[channel];
    return ! ramp.isSmoothing() && ramp.getTargetValue() == 0.0;
}

// The channel's volumes for the next numSamples samples: the ramp's steps in
// scratch, one sample at a time as render() steps it, or the run of the
// volume it rests at.
const float* Losset::volumesFor (int channel, float* scratch, int numSamples) noexcept
{
    jassert (numSamples <= runLength);
    auto& ramp = smoothedVolume[channel];

    if (! ramp.isSmoothing())
    {
        const auto resting = (float) ramp.getTargetValue();

        if (std::memcmp (&resting, &steadyVolume[channel], sizeof resting) != 0)
        {
            juce::FloatVectorOperations::fill (steadyVolumes[channel], resting, runLength);
            steadyVolume[channel] = resting;
        }

        return steadyVolumes[channel];
    }

    for (int i = 0; i < numSamples; ++i)
        scratch[i] = (float) ramp.getNextValue();

    return scratch;
}

void Losset::shapeSineRun (const double* const* samples, const int* channels, int numChannelsToRender,
                           int numSamples, SineRun& run) noexcept
{
    // At volume 0 every finite sample drives the cascade with 0: its output is
    // the constant for silence, and only the DC blocker moves.
    static const auto silentShape = LossetKernels::sineCascade (0.0f);
    float drive[numChannels][runLength];
    bool driven[numChannels] {};
    const float* drivenVolumes[numChannels];
    const double* drivenSamples[numChannels];
    float* drives[numChannels];
    auto numDriven = 0;

    for (int c = 0; c < numChannelsToRender; ++c)
    {
        const auto* x = samples[c];
        const auto silent = isSilentVolume (channels[c]);
        run.volumes[c] = volumesFor (channels[c], run.volumeScratch[c], numSamples);

        if (silent)
        {
            LossetKernels::silentShapeRun (x, silentShape, run.shaped[c], numSamples);
            continue;
        }

        drivenVolumes[numDriven] = run.volumes[c];
        drivenSamples[numDriven] = x;
        drives[numDriven++] = drive[c];
        driven[c] = true;
    }

    if (numDriven > 0)
        LossetKernels::driveRuns (drivenVolumes, drivenSamples, drives, numDriven, numSamples);

    // Both channels' whole runs in one call, which gives the two calls' results:
    // a run's length is a multiple of every target's vector length, so the
    // vectors fall where the two calls would put them.
    static_assert (runLength % 16 == 0);

    if (numDriven == numChannels && numSamples == runLength)
    {
        LossetKernels::sineCascadeRun (drive[0], run.shaped[0], numChannels * runLength);
        return;
    }

    for (int c = 0; c < numChannelsToRender; ++c)
        if (driven[c])
            LossetKernels::sineCascadeRun (drive[c], run.shaped[c], numSamples);
}

void Losset::blockSineRun (const int* channels, int numChannelsToRender, int numSamples, SineRun& run) noexcept
{
    if (numChannelsToRender == numChannels)
        OnePoleLP::processRunPair (dcBlocker[channels[0]], dcBlocker[channels[1]], run.shaped[0], run.shaped[1],
                                   run.lowPassed[0], run.lowPassed[1], numSamples);
    else
        dcBlocker[channels[0]].processRun (run.shaped[0], run.lowPassed[0], numSamples);
}

void Losset::blendSineRun (double* const* samples, int numChannelsToRender, int numSamples,
                           const SineRun& run) noexcept
{
    const float* shaped[] { run.shaped[0], run.shaped[1] };
    const float* lowPassed[] { run.lowPassed[0], run.lowPassed[1] };
    LossetKernels::sineBlendRuns (run.volumes, shaped, lowPassed, samples, numChannelsToRender, numSamples,
                                  kAltGainCompensate);
}
