#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// The plain, one-sample-at-a-time forms that the vectorised and two-channel
// blocks replaced, kept as the reference the fast forms are tested and
// benchmarked against, and the signals they are compared on.
namespace ReferenceForms
{
// The decimator as a plain loop: a circular history kept twice over, so the
// newest `length` inputs are one contiguous run, and one serial sum of all
// taps per output, oldest sample first.
class PlainDecimator
{
public:
    PlainDecimator (const std::vector<double>& designedTaps, unsigned decimationFactor)
        : taps (designedTaps), factor (decimationFactor), history (2 * designedTaps.size(), 0.0)
    {
    }

    void decimate (const double* input, double* output, size_t count) noexcept
    {
        const auto length = taps.size();

        for (size_t i = 0; i < count; ++i)
        {
            for (size_t j = 0; j < factor; ++j)
            {
                history[position + j] = input[i * factor + j];
                history[position + j + length] = input[i * factor + j];
            }

            position += factor;
            if (position == length)
                position = 0;

            const auto* window = history.data() + position;
            double sum = 0.0;

            for (size_t k = 0; k < length; ++k)
                sum += window[k] * taps[k];

            output[i] = sum;
        }
    }

private:
    std::vector<double> taps;
    size_t factor;
    std::vector<double> history;
    size_t position = 0;
};

// The whole-sample delay line as a plain ring: per sample one slot written and
// the one `delay` slots above it read, the position walking downwards; the
// storage holds `size` samples.
class PlainRingDelay
{
public:
    explicit PlainRingDelay (int size) : store ((size_t) size, 0.0) {}

    void setDelay (int newDelay) { delay = newDelay; }

    void process (double* samples, int numSamples)
    {
        const auto size = (int) store.size();

        for (int i = 0; i < numSamples; ++i)
        {
            store[(size_t) position] = samples[i];
            const auto at = delay + position;
            samples[i] = store[(size_t) (at >= size ? at - size : at)];
            position = (position == 0 ? size : position) - 1;
        }
    }

private:
    std::vector<double> store;
    int delay = 0, position = 0;
};

// The compressor's scan for the last audible turn of the rounded level, from
// the end of a run: 1 rose, 0 fell, -1 none.
inline int plainLastLevelTurn (const double* levelsDb, const double* roundedLevelsDb, double before, double floorDb,
                               int numSamples)
{
    for (int i = numSamples - 1; i >= 0; --i)
    {
        const auto previous = i > 0 ? roundedLevelsDb[i - 1] : before;

        if (! (levelsDb[i] > floorDb))
            continue;

        if (roundedLevelsDb[i] > previous)
            return 1;

        if (roundedLevelsDb[i] < previous)
            return 0;
    }

    return -1;
}

// The limiter's two hard-knee stages as they ran before: every channel of the
// block through the first stage sample by sample, then every channel through
// the second (Stage is MCompressor<double>).
template <typename Stage>
void plainHardKneeSeries (Stage& first, Stage& second, juce::AudioBuffer<double>& buffer)
{
    for (auto* stage : { &first, &second })
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            auto* x = buffer.getWritePointer (ch);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
                x[i] = stage->processSampleHardKnee (ch, x[i]);
        }
    }
}

// The gain-reduction meter's sum as it was taken: per gain, 20 log10 in single
// precision floored at -100 dB, added to a single-precision sum.
inline float plainGainReductionSumDb (const float* gains, int numSamples)
{
    auto sumDb = 0.0f;

    for (int i = 0; i < numSamples; ++i)
        sumDb += gains[i] > 0.0f ? std::max (20.0f * std::log10 (gains[i]), -100.0f) : -100.0f;

    return sumDb;
}

// Input signals the fast forms must match the plain ones on, bit for bit.
enum class Signal
{
    noise,
    sines,
    silence,
    denormals,
    fullScale,
    nonFinite
};

inline std::string nameOf (Signal s)
{
    switch (s)
    {
        case Signal::noise:     return "noise";
        case Signal::sines:     return "sines";
        case Signal::silence:   return "silence";
        case Signal::denormals: return "denormals";
        case Signal::fullScale: return "fullScale";
        case Signal::nonFinite: return "nonFinite";
    }

    return {};
}

// numSamples of the signal on every channel; the channels differ (a seed or
// phase per channel), so a swap of channels shows.
inline void fill (juce::AudioBuffer<double>& buffer, Signal s, juce::int64 seed = 1)
{
    juce::Random random (seed);
    const auto n = buffer.getNumSamples();

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* x = buffer.getWritePointer (ch);

        for (int i = 0; i < n; ++i)
        {
            const auto t = (double) i;

            switch (s)
            {
                case Signal::noise:
                    x[i] = random.nextDouble() * 2.0 - 1.0;
                    break;
                case Signal::sines:
                    // A low, a middle and a high tone, below full scale.
                    x[i] = 0.3 * std::sin (0.0131 * t + ch) + 0.3 * std::sin (0.71 * t) + 0.3 * std::sin (2.9 * t - ch);
                    break;
                case Signal::silence:
                    x[i] = 0.0;
                    break;
                case Signal::denormals:
                    x[i] = (random.nextDouble() * 2.0 - 1.0) * 1.0e3 * std::numeric_limits<double>::denorm_min();
                    break;
                case Signal::fullScale:
                    // Full-scale steps: the largest swings a filter sees.
                    x[i] = ((i / (3 + ch)) % 2 == 0 ? 1.0 : -1.0);
                    break;
                case Signal::nonFinite:
                    x[i] = i % 97 == 13 ? std::numeric_limits<double>::quiet_NaN()
                         : i % 89 == 7 ? std::numeric_limits<double>::infinity()
                                       : random.nextDouble() - 0.5;
                    break;
            }
        }
    }
}

// Bit-for-bit equality that also holds for NaN (same bits) and tells -0 from +0.
inline bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof (double)) == 0 || (std::isnan (a) && std::isnan (b));
}

// The index of the first sample of two buffers that differs in its bits, or -1.
inline int firstDifference (const juce::AudioBuffer<double>& a, const juce::AudioBuffer<double>& b, int channel)
{
    for (int i = 0; i < std::min (a.getNumSamples(), b.getNumSamples()); ++i)
        if (! sameBits (a.getSample (channel, i), b.getSample (channel, i)))
            return i;

    return a.getNumSamples() == b.getNumSamples() ? -1 : std::min (a.getNumSamples(), b.getNumSamples());
}
} // namespace ReferenceForms
