/*
 * Chains two MCompressor stages into a peak limiter. update() pushes fixed first-stage settings
 * and the atomically stored threshold and release into the stages. process() opens a block on each
 * stage, then runs the block through both in series. prepare() prepares the stages before update()
 * and reset(), so the settings land on prepared stages and the history starts empty.
 */
#include "dsp/MLimiter.h"

template <typename SampleType>
MLimiter<SampleType>::MLimiter()
{
    // The stages carry their settings even if processing never calls prepare().
    update();
}

template <typename SampleType>
void MLimiter<SampleType>::prepare (const juce::dsp::ProcessSpec& spec)
{
    firstStage.prepare (spec);
    secondStage.prepare (spec);
    update();
    reset();
}

template <typename SampleType>
void MLimiter<SampleType>::reset() noexcept
{
    firstStage.reset();
    secondStage.reset();
}

template <typename SampleType>
void MLimiter<SampleType>::setThreshold (double dB) noexcept
{
    // Storing before update() means the stage is handed the value just set, not an older one.
    thresholdDb.store (dB);
    update();
}

template <typename SampleType>
void MLimiter<SampleType>::setRelease (double ms) noexcept
{
    releaseMs.store (ms);
    update();
}

template <typename SampleType>
void MLimiter<SampleType>::update() noexcept
{
    // The first stage only rounds off what nears full scale.
    firstStage.setThreshold (-1.0);
    firstStage.setRatio (4.0);
    firstStage.setAttack (2.0);
    firstStage.setRelease (200.0);

    // The second stage holds the ceiling with an all but instant attack.
    secondStage.setThreshold (thresholdDb.load());
    secondStage.setRatio (1000.0);
    secondStage.setAttack (0.001);
    secondStage.setRelease (releaseMs.load());
}

template <typename SampleType>
void MLimiter<SampleType>::process (const juce::dsp::ProcessContextReplacing<SampleType>& context) noexcept
{
    if (context.isBypassed)
        return;

    auto block = context.getOutputBlock();
    // Both stages open their block before the shared series run, and second-stage settings from
    // another thread are picked up here.
    firstStage.beginBlock();
    secondStage.beginBlock();
    MCompressor<SampleType>::processHardKneeSeries (firstStage, secondStage, block);
}

template class MLimiter<double>;
