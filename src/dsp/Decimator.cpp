#include "dsp/Decimator.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace
{
// The exact Blackman window: the coefficients 7938, 9240 and 1430 over 18608
// place zeros at the third and fourth side-lobes instead of approximating them.
double exactBlackman (size_t j, size_t n)
{
    constexpr auto twoPi = juce::MathConstants<double>::twoPi;
    const auto x = (double) j / (double) n;
    return 7938.0 / 18608.0 - 9240.0 / 18608.0 * std::cos (twoPi * x) + 1430.0 / 18608.0 * std::cos (2.0 * twoPi * x);
}
} // namespace

template <typename SampleType>
void Decimator<SampleType>::initialize (double newSampleRate, double cutoff, unsigned newFactor, unsigned order)
{
    taps.clear();
    history.clear();
    length = 0;
    position = 0;

    if (! (newSampleRate > 0.0) || ! std::isfinite (newSampleRate) || newFactor == 0)
    {
        jassertfalse;
        return;
    }

    sampleRate = newSampleRate;
    factor = newFactor;
    highRate = factor * sampleRate;

    const size_t n = order + (order & 1u);
    const size_t numTaps = n + 1;
    const size_t pad = factor - numTaps % factor;
    length = pad + numTaps;

    // Radians per input sample of the point half-way between cutoff and the output Nyquist frequency.
    const auto wc = juce::MathConstants<double>::twoPi * ((0.5 * sampleRate + cutoff) / 2.0) / highRate;

    std::vector<double> design (numTaps);
    double sum = 0.0;

    for (size_t j = 0; j < numTaps; ++j)
    {
        const auto m = (double) j - (double) (n / 2);
        design[j] = j == n / 2 ? wc : std::sin (wc * m) / m * exactBlackman (j, n);
        sum += design[j];
    }

    // The normalisation factor is rounded to single precision on purpose: it is part of the response.
    const auto norm = (double) (float) (1.0 / sum);

    taps.assign (length, SampleType (0));
    for (size_t j = 0; j < numTaps; ++j)
        taps[pad + j] = (SampleType) (design[j] * norm);

    history.assign (2 * length, SampleType (0));
}

template <typename SampleType>
void Decimator<SampleType>::reset() noexcept
{
    std::fill (history.begin(), history.end(), SampleType (0));
    position = 0;
}

template <typename SampleType>
void Decimator<SampleType>::decimate (const SampleType* input, SampleType* output, size_t count) noexcept
{
    if (length == 0)
    {
        std::fill (output, output + count, SampleType (0));
        return;
    }

    for (size_t i = 0; i < count; ++i)
        output[i] = nextOutput (input + i * factor);
}

template <typename SampleType>
SampleType Decimator<SampleType>::nextOutput (const SampleType* group) noexcept
{
    for (size_t i = 0; i < factor; ++i)
    {
        history[position + i] = group[i];
        history[position + i + length] = group[i];
    }

    position += factor;
    if (position == length)
        position = 0;

    // The oldest sample meets the first tap, the newest the last.
    const auto* window = history.data() + position;
    SampleType sum = 0;

    for (size_t k = 0; k < length; ++k)
        sum += window[k] * taps[k];

    return sum;
}

template class Decimator<double>;
