/*
 * Shared helpers for the DSP tests: decibel conversion, sine generation, RMS, a single-bin DFT
 * reading of one tone's amplitude, a steady-state gain measurement built on those, and a
 * finiteness check over a buffer. measureGain feeds fillSine block by block with a running start
 * sample, so the test sine stays continuous across block boundaries, then reads the fundamental
 * with toneAmplitude.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <functional>
#include <vector>

// Small signal helpers shared by the DSP tests.
namespace SignalTestUtils
{
    // The gain is floored at 1e-30 before the logarithm, so zero or negative gains read as -600 dB
    // rather than -inf or NaN.
    inline double toDb (double gain)      { return 20.0 * std::log10 (std::max (gain, 1.0e-30)); }
    inline double fromDb (double db)      { return std::pow (10.0, db / 20.0); }

    inline std::vector<double> sine (double frequency, double sampleRate, int numSamples, double amplitude = 1.0)
    {
        std::vector<double> out ((size_t) numSamples);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * (double) i / sampleRate);
        return out;
    }

    // startSample offsets the phase, so consecutive blocks filled with a running start join into
    // one unbroken sine; every channel gets the same signal.
    inline void fillSine (juce::AudioBuffer<double>& buffer, double frequency, double sampleRate,
                          double amplitude = 1.0, int startSample = 0)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency
                                                               * (double) (startSample + i) / sampleRate));
    }

    inline double rms (const double* data, int numSamples)
    {
        double sum = 0.0;
        for (int i = 0; i < numSamples; ++i)
            sum += data[i] * data[i];
        // An empty run gives 0 rather than dividing by zero.
        return numSamples > 0 ? std::sqrt (sum / numSamples) : 0.0;
    }

    // Amplitude of the component at `frequency` (single-bin DFT over the
    // given samples; use a whole number of periods for an exact reading).
    inline double toneAmplitude (const double* data, int numSamples, double frequency, double sampleRate)
    {
        double re = 0.0, im = 0.0;
        for (int i = 0; i < numSamples; ++i)
        {
            const auto phase = juce::MathConstants<double>::twoPi * frequency * (double) i / sampleRate;
            re += data[i] * std::cos (phase);
            im += data[i] * std::sin (phase);
        }
        // The factor 2 turns the bin's magnitude into the sine's peak amplitude, e.g. 1.0 for a
        // unit sine over whole periods.
        return 2.0 * std::sqrt (re * re + im * im) / numSamples;
    }

    // Steady-state gain of a processor at one frequency: a unit sine runs
    // through `process` block by block for `seconds`, and the amplitude of
    // the fundamental is read over the second half.
    inline double measureGain (const std::function<void (juce::AudioBuffer<double>&)>& process,
                               double frequency, double sampleRate, int numChannels = 2,
                               int blockSize = 512, double seconds = 0.5, int channel = 0)
    {
        const auto total = (int) (seconds * sampleRate);
        std::vector<double> out ((size_t) total);
        juce::AudioBuffer<double> block (numChannels, blockSize);

        for (int start = 0; start < total; start += blockSize)
        {
            const auto n = std::min (blockSize, total - start);
            // The last block may be shorter than blockSize; passing true for avoidReallocating
            // keeps the storage and only changes the size.
            block.setSize (numChannels, n, false, false, true);
            fillSine (block, frequency, sampleRate, 1.0, start);
            process (block);
            std::copy (block.getReadPointer (channel), block.getReadPointer (channel) + n, out.begin() + start);
        }

        const auto half = total / 2;
        // E.g. 0.5 s at 48000 Hz gives total 24000 and half 12000; at 1000 Hz periods = 250, so
        // length = 12000, exactly whole periods. Under one period, the whole second half is used.
        const auto periods = std::floor ((double) (total - half) * frequency / sampleRate);
        const auto length = periods >= 1.0 ? (int) std::round (periods * sampleRate / frequency) : total - half;
        // The min keeps a rounded length from reaching past the samples that were recorded.
        return toneAmplitude (out.data() + half, std::min (length, total - half), frequency, sampleRate);
    }

    inline bool allFinite (const juce::AudioBuffer<double>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return false;
        return true;
    }
}
