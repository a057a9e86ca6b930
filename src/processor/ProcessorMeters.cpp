#include "processor/PluginProcessor.h"

#include "dsp/RampTarget.h"
#include "dsp/StereoLanes.h"

#include <cmath>
#include <optional>
#include <utility>

// The twelve meter smoothers are shared by the audio thread (measurements) and
// the meter timer (the fall): both touch them only while holding meterLock,
// which the audio thread merely tries, group by group, so it never waits.

std::array<juce::SmoothedValue<double>*, 12> PluginProcessor::allMeters() noexcept
{
    return { &rmsInL, &rmsInR, &rmsOutL, &rmsOutR, &peakInL, &peakInR, &peakOutL, &peakOutR,
             &vuInL, &vuInR, &vuOutL, &vuOutR };
}

void PluginProcessor::setMeterRampLengths (double sampleRate)
{
    for (auto* meter : { &rmsInL, &rmsInR, &rmsOutL, &rmsOutR })
        meter->reset ((int) std::floor (2.0 * sampleRate));

    for (auto* meter : { &peakInL, &peakInR, &peakOutL, &peakOutR })
        meter->reset ((int) std::floor (4.0 * sampleRate));

    for (auto* meter : { &vuInL, &vuInR, &vuOutL, &vuOutR })
        meter->reset ((int) std::floor ((double) 0.4f * sampleRate));
}

void PluginProcessor::resetMeters() noexcept
{
    for (auto* meter : allMeters())
        meter->setCurrentAndTargetValue ((double) meterFloorDb);

    publishMeters();
}

void PluginProcessor::publishMeters() noexcept
{
    const auto meters = allMeters();

    for (size_t i = 0; i < meters.size(); ++i)
        publishedMeters[i].store (meters[i]->getCurrentValue());
}

// Any thread: the meters drop to the floor at the next chance the audio
// thread or the meter timer has to take the lock, or at once when it is free.
void PluginProcessor::requestMeterReset() noexcept
{
    meterResetRequested = true;

    const juce::SpinLock::ScopedTryLockType lock (meterLock);

    if (lock.isLocked())
        applyRequestedMeterReset();
}

// With meterLock held.
void PluginProcessor::applyRequestedMeterReset() noexcept
{
    if (meterResetRequested.exchange (false))
        resetMeters();
}

// Message thread, every 50 ms: the falls advance 0.1 s of their ramps.
void PluginProcessor::advanceMeterFall() noexcept
{
    const auto steps = (int) (float) (processSpec.sampleRate() * (double) 0.1f);
    const juce::SpinLock::ScopedLockType lock (meterLock);
    applyRequestedMeterReset();

    for (auto* meter : allMeters())
        meter->skip (steps);

    publishMeters();
}

namespace
{
    bool hasSamplesOf (const juce::AudioBuffer<double>& block, int channel)
    {
        return block.getNumSamples() > 0 && ! block.hasBeenCleared()
            && channel >= 0 && channel < block.getNumChannels();
    }

    double rmsOf (const juce::AudioBuffer<double>& block, int channel)
    {
        if (! hasSamplesOf (block, channel))
            return 0.0;

        const auto* data = block.getReadPointer (channel);
        double sum = 0.0;

        for (int i = 0; i < block.getNumSamples(); ++i)
            sum += data[i] * data[i];

        return std::sqrt (sum / block.getNumSamples());
    }

    struct StereoLevels
    {
        double rmsLeft, rmsRight;
        std::optional<double> peakLeft, peakRight; // when the pass could take them
    };

    // Both channels' RMS in one pass, side by side: each lane sums its own
    // channel's squares in the same order as rmsOf, so each gives rmsOf's
    // value. The same pass takes each channel's largest magnitude, which is
    // the block's magnitude as the framework finds it while every sample and
    // square is finite (a sum that is not finite says one was not).
    StereoLevels levelsOfBoth (const juce::AudioBuffer<double>& block)
    {
        if (! (hasSamplesOf (block, 0) && hasSamplesOf (block, 1)))
            return { rmsOf (block, 0), rmsOf (block, 1), std::nullopt, std::nullopt };

        const auto* left = block.getReadPointer (0);
        const auto* right = block.getReadPointer (1);
        const auto n = block.getNumSamples();
        auto sum = StereoLanes::both (0.0), peak = StereoLanes::both (0.0);

        for (int i = 0; i < n; ++i)
        {
            const auto x = StereoLanes::load (left + i, right + i);
            sum += x * x;
            peak = StereoLanes::larger (peak, x.magnitude());
        }

        const auto peakIfFinite = [] (double sumOfSquares, double magnitude)
        {
            return std::isfinite (sumOfSquares) ? std::optional<double> (magnitude) : std::nullopt;
        };

        return { std::sqrt (sum.left() / n), std::sqrt (sum.right() / n), peakIfFinite (sum.left(), peak.left()),
                 peakIfFinite (sum.right(), peak.right()) };
    }

    double peakOf (const juce::AudioBuffer<double>& block, int channel)
    {
        return hasSamplesOf (block, channel) ? block.getMagnitude (channel, 0, block.getNumSamples()) : 0.0;
    }

    // Level in dB, floored at -100; a non-finite level (from non-finite
    // samples) reads as the floor rather than poisoning the meter.
    double levelDb (double level)
    {
        if (! (level > 0.0) || ! std::isfinite (level))
            return -100.0;

        return (double) (float) juce::jmax (20.0 * std::log10 (level), -100.0);
    }
}

// Audio thread: the input meters of the channels whose tap sits before the
// input gain (afterInputGain false) or after it (true). Only the channels the
// host gave are measured: a mono block, run as a pair, moves the left meters.
void PluginProcessor::measureInputMeters (juce::AudioBuffer<double>& pair, bool afterInputGain) noexcept
{
    juce::AudioBuffer<double> block (pair.getArrayOfWritePointers(), juce::jmin (meteredChannels, pair.getNumChannels()),
                                     pair.getNumSamples());
    const auto left = (meterLPosValue.get() != 0.0f) == afterInputGain;
    const auto right = (meterRPosValue.get() != 0.0f) == afterInputGain;

    if (! (left || right))
        return;

    const juce::SpinLock::ScopedTryLockType lock (meterLock);

    if (! lock.isLocked())
        return;

    applyRequestedMeterReset();

    const auto bothSides = left && right && mainInputChannels() >= 2;
    const auto levels = bothSides ? levelsOfBoth (block)
                                  : StereoLevels { left ? rmsOf (block, 0) : 0.0, 0.0, std::nullopt, std::nullopt };
    const auto rmsL = levels.rmsLeft, rmsR = levels.rmsRight;

    if (left)
    {
        calculateLevel (rmsInL, rmsL, 0);
        calculateLevel (peakInL, levels.peakLeft ? *levels.peakLeft : peakOf (block, 0), 0);
        processLevelValue (vuInL, rmsL, 0);
    }

    if (right)
        vuMeterInRMeasurements (block, bothSides ? std::optional<double> (rmsR) : std::nullopt, levels.peakRight);

    publishMeters();
}

// Audio thread, after the chain.
void PluginProcessor::measureOutputMeters (juce::AudioBuffer<double>& pair) noexcept
{
    juce::AudioBuffer<double> block (pair.getArrayOfWritePointers(), juce::jmin (meteredChannels, pair.getNumChannels()),
                                     pair.getNumSamples());
    const juce::SpinLock::ScopedTryLockType lock (meterLock);

    if (! lock.isLocked())
        return;

    applyRequestedMeterReset();

    const auto inputs = mainInputChannels();
    const auto levels = inputs >= 2 ? levelsOfBoth (block) : StereoLevels { rmsOf (block, 0), 0.0, std::nullopt, std::nullopt };
    const auto rmsL = levels.rmsLeft, rmsR = levels.rmsRight;
    processLevelValue (vuOutL, rmsL, 0);
    if (inputs == 2)
        processLevelValue (vuOutR, rmsR, 1);
    calculateLevel (rmsOutL, rmsL, 0);
    if (inputs >= 2)
        calculateLevel (rmsOutR, rmsR, 1);
    calculateLevel (peakOutL, levels.peakLeft ? *levels.peakLeft : peakOf (block, 0), 0);
    if (inputs >= 2)
        calculateLevel (peakOutR, levels.peakRight ? *levels.peakRight : peakOf (block, 1), 1);

    publishMeters();
}

double PluginProcessor::getMeterLevel (Meter meter) const noexcept
{
    return publishedMeters[(size_t) meter].load();
}


// measured: the channel's RMS or peak over the block.
void PluginProcessor::calculateLevel (juce::SmoothedValue<double>& meter, double measured, int channel)
{
    double level = (double) meterFloorDb;

    if (channel < mainInputChannels())
        level = levelDb (measured);

    if (channel != 0 && channel != 1)
        return;

    auto& hold = channel == 0 ? peakReleaseL : peakReleaseR;

    if (meter.getCurrentValue() < level)
    {
        meter.setCurrentAndTargetValue (level);
        hold.newMaximum (meterClock());
        return;
    }

    if (! hold.isReleased())
        return;

    Ramp::setTarget (meter, (double) meterFloorDb);
}

void PluginProcessor::processLevelValue (juce::SmoothedValue<double>& meter, double rms, int channel)
{
    const auto level = channel < getTotalNumInputChannels() ? levelDb (rms) : -100.0;

    if (level < meter.getCurrentValue())
        Ramp::setTarget (meter, level);
    else
        meter.setCurrentAndTargetValue (level);
}

// rmsMeasured and peakMeasured: the right channel's, when the left meters'
// pass has worked them out.
void PluginProcessor::vuMeterInRMeasurements (juce::AudioBuffer<double>& block, std::optional<double> rmsMeasured,
                                              std::optional<double> peakMeasured)
{
    const auto inputs = mainInputChannels();

    if (inputs < 2)
        return;

    const auto rms = rmsMeasured ? *rmsMeasured : rmsOf (block, 1);
    calculateLevel (rmsInR, rms, 1);
    calculateLevel (peakInR, peakMeasured ? *peakMeasured : peakOf (block, 1), 1);

    if (inputs == 2)
        processLevelValue (vuInR, rms, 1);
}

// The hold ends 1000 ms after the channel's most recent new maximum: a tick
// that comes earlier (the maximum arrived after the timer was started) waits
// for the rest of that time.
void PluginProcessor::handleHoldTimer (int timerID)
{
    auto& hold = timerID == holdTimerL ? peakReleaseL : peakReleaseR;
    const auto wait = hold.releaseIfDue (meterClock(), peakHoldMs);
    startTimer (timerID, (int) (wait > 0 ? wait : peakHoldMs));
}

