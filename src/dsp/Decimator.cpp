// The vector kernel is compiled once per instruction set and picked at run
// time; the class itself is compiled once (HWY_ONCE).
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/Decimator.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

#include "dsp/Decimator.h"

HWY_BEFORE_NAMESPACE();
namespace decimation
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

// out[i] = sum over k of phases[k % factor][i + k / factor] * taps[k], summed
// from k = 0 up: one lane per output sample, so every lane runs exactly the
// serial sum. Four vectors at a time keep the adders busy.
void PhaseSums (const double* const* phases, size_t factor, size_t tapsPerPhase, const double* taps, size_t n,
                double* out)
{
    const hn::ScalableTag<double> d;
    const auto lanes = hn::Lanes (d);
    size_t i = 0;

    for (; i + 4 * lanes <= n; i += 4 * lanes)
    {
        auto a0 = hn::Zero (d), a1 = hn::Zero (d), a2 = hn::Zero (d), a3 = hn::Zero (d);

        for (size_t q = 0; q < tapsPerPhase; ++q)
            for (size_t p = 0; p < factor; ++p)
            {
                const auto c = hn::Set (d, taps[q * factor + p]);
                const auto* x = phases[p] + i + q;
                a0 = hn::Add (a0, hn::Mul (hn::LoadU (d, x), c));
                a1 = hn::Add (a1, hn::Mul (hn::LoadU (d, x + lanes), c));
                a2 = hn::Add (a2, hn::Mul (hn::LoadU (d, x + 2 * lanes), c));
                a3 = hn::Add (a3, hn::Mul (hn::LoadU (d, x + 3 * lanes), c));
            }

        hn::StoreU (a0, d, out + i);
        hn::StoreU (a1, d, out + i + lanes);
        hn::StoreU (a2, d, out + i + 2 * lanes);
        hn::StoreU (a3, d, out + i + 3 * lanes);
    }

    for (; i + lanes <= n; i += lanes)
    {
        auto a = hn::Zero (d);

        for (size_t q = 0; q < tapsPerPhase; ++q)
            for (size_t p = 0; p < factor; ++p)
                a = hn::Add (a, hn::Mul (hn::LoadU (d, phases[p] + i + q), hn::Set (d, taps[q * factor + p])));

        hn::StoreU (a, d, out + i);
    }

    for (; i < n; ++i)
    {
        double a = 0.0;

        for (size_t q = 0; q < tapsPerPhase; ++q)
            for (size_t p = 0; p < factor; ++p)
                a += phases[p][i + q] * taps[q * factor + p];

        out[i] = a;
    }
}
} // namespace HWY_NAMESPACE
} // namespace decimation
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace decimation
{
HWY_EXPORT (PhaseSums);

void phaseSums (const double* const* phases, size_t factor, size_t tapsPerPhase, const double* taps, size_t n,
                double* out) noexcept
{
    HWY_DYNAMIC_DISPATCH (PhaseSums) (phases, factor, tapsPerPhase, taps, n, out);
}
} // namespace decimation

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
    phaseHistory.clear();
    phaseStarts.clear();
    length = 0;
    tapsPerPhase = 0;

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
    tapsPerPhase = length / factor;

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

    const auto phaseLength = tapsPerPhase - 1 + chunkSize;
    phaseHistory.assign (factor * phaseLength, SampleType (0));

    for (size_t p = 0; p < factor; ++p)
        phaseStarts.push_back (phaseHistory.data() + p * phaseLength);
}

template <typename SampleType>
void Decimator<SampleType>::reset() noexcept
{
    std::fill (phaseHistory.begin(), phaseHistory.end(), SampleType (0));
}

template <typename SampleType>
void Decimator<SampleType>::decimate (const SampleType* input, SampleType* output, size_t count) noexcept
{
    if (length == 0)
    {
        std::fill (output, output + count, SampleType (0));
        return;
    }

    for (size_t done = 0; done < count; done += chunkSize)
    {
        const auto n = std::min (chunkSize, count - done);
        decimateChunk (input + done * factor, output + done, n);
    }
}

template <typename SampleType>
void Decimator<SampleType>::decimateChunk (const SampleType* input, SampleType* output, size_t n) noexcept
{
    // Output i's window is the last `length` inputs: in phase p, the
    // tapsPerPhase samples from place i on, the newest being input group i.
    const auto past = tapsPerPhase - 1;

    for (size_t p = 0; p < factor; ++p)
    {
        auto* phase = phaseStarts[p];

        for (size_t i = 0; i < n; ++i)
            phase[past + i] = input[i * factor + p];
    }

    decimation::phaseSums (phaseStarts.data(), factor, tapsPerPhase, taps.data(), n, output);

    for (size_t p = 0; p < factor; ++p)
    {
        auto* phase = phaseStarts[p];
        std::memmove (phase, phase + n, past * sizeof (SampleType));
    }
}

template class Decimator<double>;

#endif // HWY_ONCE
