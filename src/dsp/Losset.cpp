#include "dsp/Losset.h"
#include "dsp/LossetKernels.h"
#include "dsp/RampTarget.h"

#include <cmath>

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

    const auto version = settingsVersion.load (std::memory_order_acquire);
    selectFunctions();

    // Every preparation starts the stage from nothing; a volume already set
    // fades in over the ramp, so a re-preparation never switches in at full level.
    for (int c = 0; c < numChannels; ++c)
    {
        takenVersion[c] = version;
        smoothedVolume[c].reset ((int) std::floor (rampSeconds * rate));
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
    float volumes[runLength];

    for (int i = 0; i < numChannelsToRender; ++i)
    {
        // A clip stage at rest at volume 0 is the input itself.
        if (isSilentVolume (channels[i]))
            continue;

        fillVolumes (channels[i], volumes, numSamples);
        LossetKernels::clipCascadeBlendRun (volumes, samples[i], numSamples, kGainCompensate);
    }
}

void Losset::renderBlock (const juce::dsp::AudioBlock<double>& block) noexcept
{
    const auto n = (int) block.getNumSamples();

    if (block.getNumChannels() >= 2)
        renderBlock (block.getChannelPointer (0), block.getChannelPointer (1), n);
    else if (block.getNumChannels() == 1)
        renderBlock (block.getChannelPointer (0), n, 0);
}

void Losset::renderSeries (std::initializer_list<Losset*> stages, const juce::dsp::AudioBlock<double>& block) noexcept
{
    jassert (stages.size() <= (size_t) maxSeriesStages);
    auto sines = 0;

    if (block.getNumChannels() >= 2 && stages.size() <= (size_t) maxSeriesStages)
    {
        for (auto* stage : stages)
        {
            for (int channel = 0; channel < numChannels; ++channel)
                stage->takeSettings (channel);

            sines += stage->rendersSineCascade() ? 1 : 0;
        }
    }

    // Without two recursions to run side by side the stages run one after another.
    if (sines < 2)
    {
        for (auto* stage : stages)
            stage->renderBlock (block);

        return;
    }

    double* const channels[] { block.getChannelPointer (0), block.getChannelPointer (1) };
    renderSkewed (stages.begin(), (int) stages.size(), channels, (int) block.getNumSamples());
}

// At each step stage s renders run (step - s): its input, run (step - s) of
// the stage before, was rendered a step earlier, and no two stages touch the
// same run within a step. Each stage sees its runs in order, cut where
// renderRuns() cuts them, so it does what its own call would do.
void Losset::renderSkewed (Losset* const* stages, int numStages, double* const* channels, int numSamples) noexcept
{
    const int both[] { 0, 1 };
    const auto numRuns = (numSamples + runLength - 1) / runLength;
    SineRun sineRuns[maxSeriesStages];

    for (int step = 0; step < numRuns + numStages - 1; ++step)
    {
        double* runs[maxSeriesStages][numChannels] {};
        int lengths[maxSeriesStages] {}, sineIndices[maxSeriesStages] {};
        int numSines = 0;

        for (int s = 0; s < numStages; ++s)
        {
            const auto r = step - s;
            auto& stage = *stages[s];

            if (r < 0 || r >= numRuns || stage.renderFunction == &Losset::cleanRender)
                continue;

            const auto start = r * runLength;
            lengths[s] = std::min (runLength, numSamples - start);
            runs[s][0] = channels[0] + start;
            runs[s][1] = channels[1] + start;

            if (stage.rendersSineCascade())
            {
                stage.shapeSineRun (runs[s], both, numChannels, lengths[s], sineRuns[s]);
                sineIndices[numSines++] = s;
            }
            else
            {
                stage.clipRun (runs[s], both, numChannels, lengths[s]);
            }
        }

        // Two sine stages at a time, where their runs are of one length (only
        // a block's last run is shorter).
        for (int k = 0; k < numSines;)
        {
            const auto s = sineIndices[k];
            const auto paired = k + 1 < numSines && lengths[sineIndices[k + 1]] == lengths[s];
            blockSineRuns (stages, sineRuns, sineIndices + k, paired ? 2 : 1, lengths[s]);
            k += paired ? 2 : 1;
        }

        for (int k = 0; k < numSines; ++k)
        {
            const auto s = sineIndices[k];
            stages[s]->blendSineRun (runs[s], numChannels, lengths[s], sineRuns[s]);
        }
    }
}

void Losset::blockSineRuns (Losset* const* stages, SineRun* runs, const int* indices, int numStages,
                            int numSamples) noexcept
{
    auto& first = *stages[indices[0]];
    auto& a = runs[indices[0]];

    if (numStages == 1)
    {
        OnePoleLP::processRunPair (first.dcBlocker[0], first.dcBlocker[1], a.shaped[0], a.shaped[1], a.lowPassed[0],
                                   a.lowPassed[1], numSamples);
        return;
    }

    auto& second = *stages[indices[1]];
    auto& b = runs[indices[1]];
    OnePoleLP* blockers[] { &first.dcBlocker[0], &first.dcBlocker[1], &second.dcBlocker[0], &second.dcBlocker[1] };
    const float* shaped[] { a.shaped[0], a.shaped[1], b.shaped[0], b.shaped[1] };
    float* lowPassed[] { a.lowPassed[0], a.lowPassed[1], b.lowPassed[0], b.lowPassed[1] };
    OnePoleLP::processRuns (blockers, shaped, lowPassed, numSamples);
}

void Losset::renderBlocks (Losset& first, double* const* firstChannels, Losset& second,
                           double* const* secondChannels, int numSamples) noexcept
{
    const int both[] { 0, 1 };
    Losset* const stages[] { &first, &second };

    for (auto* stage : stages)
        for (auto channel : both)
            stage->takeSettings (channel);

    if (! (first.rendersSineCascade() && second.rendersSineCascade()))
    {
        first.renderRuns (firstChannels, both, numChannels, numSamples);
        second.renderRuns (secondChannels, both, numChannels, numSamples);
        return;
    }

    for (int start = 0; start < numSamples; start += runLength)
    {
        const auto n = std::min (runLength, numSamples - start);
        double* firstRun[] { firstChannels[0] + start, firstChannels[1] + start };
        double* secondRun[] { secondChannels[0] + start, secondChannels[1] + start };
        SineRun runs[2];

        first.shapeSineRun (firstRun, both, numChannels, n, runs[0]);
        second.shapeSineRun (secondRun, both, numChannels, n, runs[1]);
        blockSineRuns (stages, runs, both, 2, n);
        first.blendSineRun (firstRun, numChannels, n, runs[0]);
        second.blendSineRun (secondRun, numChannels, n, runs[1]);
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

// The ramp steps one sample at a time, as render() steps it.
void Losset::fillVolumes (int channel, float* volumes, int numSamples) noexcept
{
    auto& ramp = smoothedVolume[channel];

    if (! ramp.isSmoothing())
    {
        juce::FloatVectorOperations::fill (volumes, (float) ramp.getTargetValue(), numSamples);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
        volumes[i] = (float) ramp.getNextValue();
}

void Losset::shapeSineRun (const double* const* samples, const int* channels, int numChannelsToRender,
                           int numSamples, SineRun& run) noexcept
{
    // At volume 0 every finite sample drives the cascade with 0: its output is
    // the constant for silence, and only the DC blocker moves.
    static const auto silentShape = LossetKernels::sineCascade (0.0f);

    for (int c = 0; c < numChannelsToRender; ++c)
    {
        const auto* x = samples[c];
        const auto silent = isSilentVolume (channels[c]);
        fillVolumes (channels[c], run.volumes[c], numSamples);

        if (silent)
        {
            LossetKernels::silentShapeRun (x, silentShape, run.shaped[c], numSamples);
            continue;
        }

        float drive[runLength];
        LossetKernels::driveRun (run.volumes[c], x, drive, numSamples);
        LossetKernels::sineCascadeRun (drive, run.shaped[c], numSamples);
    }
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
    for (int c = 0; c < numChannelsToRender; ++c)
        LossetKernels::sineBlendRun (run.volumes[c], run.shaped[c], run.lowPassed[c], samples[c], numSamples,
                                     kAltGainCompensate);
}
