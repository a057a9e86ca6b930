#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>
#include <complex>
#include <functional>
#include <vector>

// Helpers of the filter tests: impulse responses of processors, their
// frequency response, and the analog prototypes that the expected values
// are computed from.
namespace FilterTestHelpers
{
using Complex = std::complex<double>;
using BlockProcessor = std::function<void (juce::AudioBuffer<double>&)>;

constexpr double pi = juce::MathConstants<double>::pi;

// Runs an impulse on every channel through `process`, block by block, and
// returns channel `channel` of the output scaled back to a unit impulse. The
// impulse is large so that the filters' flushing of tiny state values cuts
// the tail far below the precision the tests ask for.
inline std::vector<double> impulseResponse (const BlockProcessor& process, int length,
                                            int numChannels = 2, int blockSize = 512, int channel = 0)
{
    constexpr double height = 1.0e6;
    std::vector<double> out ((size_t) length);
    juce::AudioBuffer<double> block (numChannels, blockSize);

    for (int start = 0; start < length; start += blockSize)
    {
        const auto n = std::min (blockSize, length - start);
        block.setSize (numChannels, n, false, false, true);
        block.clear();

        if (start == 0)
            for (int ch = 0; ch < numChannels; ++ch)
                block.setSample (ch, 0, height);

        process (block);

        for (int i = 0; i < n; ++i)
            out[(size_t) (start + i)] = block.getSample (channel, i) / height;
    }

    return out;
}

// Frequency response of a (decayed) impulse response at `frequency`.
inline Complex responseAt (const std::vector<double>& h, double frequency, double sampleRate)
{
    const auto w = 2.0 * pi * frequency / sampleRate;
    Complex sum = 0.0;

    for (size_t n = 0; n < h.size(); ++n)
        sum += h[n] * std::polar (1.0, -w * (double) n);

    return sum;
}

inline double magnitudeAt (const std::vector<double>& h, double frequency, double sampleRate)
{
    return std::abs (responseAt (h, frequency, sampleRate));
}

inline double toDb (double gain) { return 20.0 * std::log10 (std::max (gain, 1.0e-30)); }

// The Laplace variable at which a bilinear design pre-warped to f0 sees the
// digital frequency f: s = j tan (pi f / fs) / tan (pi f0 / fs).
inline Complex warpedS (double f, double f0, double sampleRate)
{
    return { 0.0, std::tan (pi * f / sampleRate) / std::tan (pi * f0 / sampleRate) };
}

// Second-order sections of the normalised analog prototypes (corner at s = j).
inline Complex lowPass2 (Complex s, double Q)  { return 1.0 / (s * s + s / Q + 1.0); }
inline Complex highPass2 (Complex s, double Q) { return s * s / (s * s + s / Q + 1.0); }
inline Complex bandPass2 (Complex s, double Q) { return s / (s * s + s / Q + 1.0); }

// Peak and shelves as specified by their linear gain g (A = sqrt g).
inline Complex peakPrototype (Complex s, double Q, double g)
{
    const auto A = std::sqrt (g);
    return (s * s + s * (A / Q) + 1.0) / (s * s + s / (A * Q) + 1.0);
}

inline Complex lowShelfPrototype (Complex s, double Q, double g)
{
    const auto A = std::sqrt (g);
    const auto k = std::sqrt (A) / Q;
    return A * (s * s + k * s + A) / (A * s * s + k * s + 1.0);
}

inline Complex highShelfPrototype (Complex s, double Q, double g)
{
    const auto A = std::sqrt (g);
    const auto k = std::sqrt (A) / Q;
    return A * (A * s * s + k * s + 1.0) / (s * s + k * s + A);
}

// The analog bell with reference gain 1, peak gain G at w0 (rad/sample) and
// band-edge gain GB = G^(1/sqrt 2) a bandwidth dw apart, evaluated at w.
inline double analogBellMagnitude (double w, double G, double w0, double dw)
{
    const auto GB = std::pow (G, 1.0 / std::sqrt (2.0));
    const auto B2 = dw * dw * std::abs (GB * GB - 1.0) / std::abs (G * G - GB * GB);
    const auto X = w0 * w0 - w * w;
    return std::sqrt ((X * X + G * G * B2 * w * w) / (X * X + B2 * w * w));
}

// Response of a normalised section {b0, b1, b2, a1, a2} at `frequency`.
inline Complex sectionResponse (const std::array<double, 5>& c, double frequency, double sampleRate)
{
    const auto z1 = std::polar (1.0, -2.0 * pi * frequency / sampleRate);
    const auto z2 = z1 * z1;
    return (c[0] + c[1] * z1 + c[2] * z2) / (1.0 + c[3] * z1 + c[4] * z2);
}

// True when both poles of 1 + a1 z^-1 + a2 z^-2 lie strictly inside the unit circle.
inline bool polesInside (double a1, double a2)
{
    return std::abs (a2) < 1.0 && std::abs (a1) < 1.0 + a2;
}

inline bool allFinite (const std::vector<double>& v)
{
    for (auto x : v)
        if (! std::isfinite (x))
            return false;
    return true;
}

inline double peakAbs (const std::vector<double>& v, size_t from, size_t to)
{
    double m = 0.0;
    for (auto i = from; i < std::min (to, v.size()); ++i)
        m = std::max (m, std::abs (v[i]));
    return m;
}

inline void fillNoise (juce::AudioBuffer<double>& buffer, juce::int64 seed)
{
    juce::Random random (seed);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, random.nextDouble() * 2.0 - 1.0);
}
// True when `process` hands a block of noise back bit for bit.
inline bool leavesNoiseUntouched (const BlockProcessor& process, int numChannels, int numSamples, juce::int64 seed = 1)
{
    juce::AudioBuffer<double> buffer (numChannels, numSamples), input;
    fillNoise (buffer, seed);
    input.makeCopyOf (buffer);
    process (buffer);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            if (buffer.getSample (ch, i) != input.getSample (ch, i))
                return false;
    return true;
}
// True when two identical processors give the same output for one block of
// noise as a whole and cut into slices of 1, 0, 7, 256, 300 and 436 samples.
inline bool sameOutputForAnySlicing (const BlockProcessor& whole, const BlockProcessor& sliced, int numChannels)
{
    juce::AudioBuffer<double> a (numChannels, 1000), b;
    fillNoise (a, 9);
    b.makeCopyOf (a);
    whole (a);

    int start = 0;
    for (int length : { 1, 0, 7, 256, 300, 436 })
    {
        std::vector<double*> channels;
        for (int ch = 0; ch < numChannels; ++ch)
            channels.push_back (b.getWritePointer (ch, start));

        juce::AudioBuffer<double> slice (channels.data(), numChannels, length);
        sliced (slice);
        start += length;
    }

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < 1000; ++i)
            if (std::abs (a.getSample (ch, i) - b.getSample (ch, i)) > 1.0e-15 * std::abs (a.getSample (ch, i)))
                return false;
    return true;
}
} // namespace FilterTestHelpers
