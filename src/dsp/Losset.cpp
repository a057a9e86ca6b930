#include "dsp/Losset.h"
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
        blocker.setState (sineCascade (0.0f));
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

    takeSettings (channel);

    for (int i = 0; i < numSamples; ++i)
        (this->*renderFunction) (samples[i], channel);
}

//==============================================================================
void Losset::cleanRender (double&, int) noexcept {}

// The wet part is the shaper's output as it is, not scaled down by the volume
// again: at full volume only the shaped signal remains.
void Losset::satRender (double& sample, int channel) noexcept
{
    const auto v = (float) smoothedVolume[channel].getNextValue();
    const auto drive = v * (float) sample;
    const auto shaped = (this->*stageFunction) ((double) drive, channel);
    sample = (double) (1.0f - v) * sample + shaped;
}

// Each cubic step maps +-1 onto itself with zero slope there, so three of them
// saturate smoothly into a hard ceiling.
double Losset::satClipCascade (double x, int) noexcept
{
    auto a = juce::jlimit (-1.0f, 1.0f, (float) x);

    for (int step = 0; step < 3; ++step)
    {
        const auto wide = (double) a;
        a = (float) ((1.0 - wide * wide / 3.0) * (1.5 * wide));
    }

    return (double) (a * kGainCompensate);
}

double Losset::satStageCascade (double x, int channel) noexcept
{
    const auto shaped = sineCascade ((float) x);
    const auto dc = dcBlocker[channel].process (shaped);
    return (double) ((shaped - dc) * kAltGainCompensate);
}

// The even powers inside the sines bend both half-waves the same way, which
// is what makes the second harmonic.
float Losset::sineCascade (float x) noexcept
{
    const auto a = std::sin (x);
    const auto a2 = a * a;
    const auto a4 = a2 * a2;
    const auto b = std::sin (a + std::abs (a4 * a4) - 0.1f);
    const auto b2 = b * b;
    const auto c = std::sin (b + std::abs (b2 * b2) - 0.1f);
    return std::abs (c * c) + c - 0.1f;
}
