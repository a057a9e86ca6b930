// The vector kernels are compiled once per instruction set and picked at run
// time; the class itself is compiled once (HWY_ONCE).
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/HalfBandOversampler.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

#include "dsp/HalfBandOversampler.h"

HWY_BEFORE_NAMESPACE();
namespace halfband
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

// out[i] = sum over t of (x[i - far[t]] + x[i - near[t]]) * taps[t], summed
// from t = 0 up, for i = 0 .. n-1: one lane per output sample, so every lane
// runs exactly the serial sum. Four vectors at a time keep the adders busy.
void SymmetricSums (const double* x, size_t n, const double* taps, const size_t* far, const size_t* near,
                    size_t numTerms, double* out)
{
    const hn::ScalableTag<double> d;
    const auto lanes = hn::Lanes (d);
    size_t i = 0;

    for (; i + 4 * lanes <= n; i += 4 * lanes)
    {
        auto a0 = hn::Zero (d), a1 = hn::Zero (d), a2 = hn::Zero (d), a3 = hn::Zero (d);

        for (size_t t = 0; t < numTerms; ++t)
        {
            const auto c = hn::Set (d, taps[t]);
            const auto* p = x + i - far[t];
            const auto* q = x + i - near[t];
            a0 = hn::Add (a0, hn::Mul (hn::Add (hn::LoadU (d, p), hn::LoadU (d, q)), c));
            a1 = hn::Add (a1, hn::Mul (hn::Add (hn::LoadU (d, p + lanes), hn::LoadU (d, q + lanes)), c));
            a2 = hn::Add (a2, hn::Mul (hn::Add (hn::LoadU (d, p + 2 * lanes), hn::LoadU (d, q + 2 * lanes)), c));
            a3 = hn::Add (a3, hn::Mul (hn::Add (hn::LoadU (d, p + 3 * lanes), hn::LoadU (d, q + 3 * lanes)), c));
        }

        hn::StoreU (a0, d, out + i);
        hn::StoreU (a1, d, out + i + lanes);
        hn::StoreU (a2, d, out + i + 2 * lanes);
        hn::StoreU (a3, d, out + i + 3 * lanes);
    }

    for (; i + lanes <= n; i += lanes)
    {
        auto a = hn::Zero (d);

        for (size_t t = 0; t < numTerms; ++t)
            a = hn::Add (a, hn::Mul (hn::Add (hn::LoadU (d, x + i - far[t]), hn::LoadU (d, x + i - near[t])),
                                     hn::Set (d, taps[t])));

        hn::StoreU (a, d, out + i);
    }

    for (; i < n; ++i)
    {
        double a = 0.0;

        for (size_t t = 0; t < numTerms; ++t)
            a += (x[i - far[t]] + x[i - near[t]]) * taps[t];

        out[i] = a;
    }
}

// out[2i] = even[i], out[2i + 1] = odd[i] * centre.
void InterleaveWithCentre (const double* even, const double* odd, double centre, size_t n, double* out)
{
    const hn::ScalableTag<double> d;
    const auto lanes = hn::Lanes (d);
    const auto c = hn::Set (d, centre);
    size_t i = 0;

    for (; i + lanes <= n; i += lanes)
        hn::StoreInterleaved2 (hn::LoadU (d, even + i), hn::Mul (hn::LoadU (d, odd + i), c), d, out + 2 * i);

    for (; i < n; ++i)
    {
        out[2 * i] = even[i];
        out[2 * i + 1] = odd[i] * centre;
    }
}

// even[i] = in[2i], odd[i] = in[2i + 1].
void Deinterleave (const double* in, size_t n, double* even, double* odd)
{
    const hn::ScalableTag<double> d;
    const auto lanes = hn::Lanes (d);
    size_t i = 0;

    for (; i + lanes <= n; i += lanes)
    {
        hn::Vec<decltype (d)> e, o;
        hn::LoadInterleaved2 (d, in + 2 * i, e, o);
        hn::StoreU (e, d, even + i);
        hn::StoreU (o, d, odd + i);
    }

    for (; i < n; ++i)
    {
        even[i] = in[2 * i];
        odd[i] = in[2 * i + 1];
    }
}

// out[i] += odd[i] * centre.
void AddCentre (const double* odd, double centre, size_t n, double* out)
{
    const hn::ScalableTag<double> d;
    const auto lanes = hn::Lanes (d);
    const auto c = hn::Set (d, centre);
    size_t i = 0;

    for (; i + lanes <= n; i += lanes)
        hn::StoreU (hn::Add (hn::LoadU (d, out + i), hn::Mul (hn::LoadU (d, odd + i), c)), d, out + i);

    for (; i < n; ++i)
        out[i] += odd[i] * centre;
}
} // namespace HWY_NAMESPACE
} // namespace halfband
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include <algorithm>
#include <cstring>

namespace halfband
{
HWY_EXPORT (SymmetricSums);
HWY_EXPORT (InterleaveWithCentre);
HWY_EXPORT (Deinterleave);
HWY_EXPORT (AddCentre);

namespace
{
// The framework's maximum-quality design for its first two-times stage. Its
// parameters pass through single precision on their way to the design, so
// they are written the same way to get the same coefficients.
constexpr float transitionWidthUp = 0.10f * 0.5f;
constexpr float stopbandDbUp = -90.0f;
constexpr float transitionWidthDown = 0.12f * 0.5f;
constexpr float stopbandDbDown = -75.0f;

// The framework's filter keeps its input at every second place of a delay
// line of N (odd) places, newest at N - 1, and sums (buf[k] + buf[N-1-k])
// * h[k] over the even k below N / 2. Place k holds the sample (N-1-k)/2
// steps old.
HalfBandOversampler::HalfBand designHalfBand (double transitionWidth, double stopbandDb)
{
    HalfBandOversampler::HalfBand band;
    const auto design = juce::dsp::FilterDesign<double>::designFIRLowpassHalfBandEquirippleMethod (transitionWidth, stopbandDb);
    const auto* fir = design->getRawCoefficients();
    const auto N = design->getFilterOrder() + 1;
    const auto half = N / 2;

    band.taps.assign (fir, fir + N);
    band.centreTap = fir[half];
    band.historyLength = (N - 1) / 2;

    for (size_t k = 0; k < half; k += 2)
    {
        band.pairTaps.push_back (fir[k]);
        band.farOffsets.push_back ((N - 1 - k) / 2);
        band.nearOffsets.push_back (k / 2);
    }

    return band;
}

void sums (const HalfBandOversampler::HalfBand& band, const double* x, size_t n, double* out) noexcept
{
    HWY_DYNAMIC_DISPATCH (SymmetricSums) (x, n, band.pairTaps.data(), band.farOffsets.data(),
                                          band.nearOffsets.data(), band.pairTaps.size(), out);
}

void interleaveWithCentre (const double* even, const double* odd, double centre, size_t n, double* out) noexcept
{
    HWY_DYNAMIC_DISPATCH (InterleaveWithCentre) (even, odd, centre, n, out);
}

void deinterleave (const double* in, size_t n, double* even, double* odd) noexcept
{
    HWY_DYNAMIC_DISPATCH (Deinterleave) (in, n, even, odd);
}

void addCentre (const double* odd, double centre, size_t n, double* out) noexcept
{
    HWY_DYNAMIC_DISPATCH (AddCentre) (odd, centre, n, out);
}

// Keeps the last `history` samples of a run of history + n in front for the next block.
void keepHistory (double* run, size_t history, size_t n) noexcept
{
    std::memmove (run, run + n, history * sizeof (double));
}
} // namespace
} // namespace halfband

HalfBandOversampler::HalfBandOversampler (size_t channels, size_t factorExponent)
    : numChannels (std::max<size_t> (1, channels)), factor (factorExponent == 0 ? 1 : 2)
{
    jassert (factorExponent <= 1);

    if (factor == 1)
        return;

    up = halfband::designHalfBand (halfband::transitionWidthUp, halfband::stopbandDbUp);
    down = halfband::designHalfBand (halfband::transitionWidthDown, halfband::stopbandDbDown);

    // The framework places the centre tap at an even place (N/2 + 1 in the up
    // filter's line) and delays the down filter's odd samples by N/4 + 1.
    jassert ((up.taps.size() / 2 + 1) % 2 == 0);
    centreDelay = down.taps.size() / 4 + 1;

    // As the framework reports it: half the two orders, at the doubled rate.
    const auto orders = (double) (up.taps.size() - 1 + down.taps.size() - 1);
    latency = orders * 0.5f / 2.0;
}

void HalfBandOversampler::initProcessing (size_t maximumNumberOfSamplesBeforeOversampling)
{
    maxBlockSize = maximumNumberOfSamplesBeforeOversampling;
    const auto channels = (int) numChannels;
    const auto block = (int) maxBlockSize;

    highRate.setSize (channels, block * (int) factor);
    upHistory.setSize (channels, (int) up.historyLength + block);
    downEvenHistory.setSize (channels, (int) down.historyLength + block);
    downOddHistory.setSize (channels, (int) centreDelay + block);
    scratch.assign (maxBlockSize, 0.0);

    isReady = true;
    reset();
}

void HalfBandOversampler::reset() noexcept
{
    highRate.clear();
    upHistory.clear();
    downEvenHistory.clear();
    downOddHistory.clear();
}

juce::dsp::AudioBlock<double> HalfBandOversampler::processSamplesUp (const juce::dsp::AudioBlock<const double>& input) noexcept
{
    if (! isReady)
        return {};

    jassert (input.getNumChannels() <= numChannels && input.getNumSamples() <= maxBlockSize);
    const auto n = std::min (input.getNumSamples(), maxBlockSize);

    for (size_t ch = 0; ch < std::min (input.getNumChannels(), numChannels); ++ch)
    {
        if (factor == 1)
            std::copy_n (input.getChannelPointer (ch), n, highRate.getWritePointer ((int) ch));
        else
            upChannel (input.getChannelPointer (ch), ch, n);
    }

    return juce::dsp::AudioBlock<double> (highRate).getSubBlock (0, n * factor);
}

void HalfBandOversampler::processSamplesDown (juce::dsp::AudioBlock<double>& output) noexcept
{
    if (! isReady)
        return;

    jassert (output.getNumChannels() <= numChannels && output.getNumSamples() <= maxBlockSize);
    const auto n = std::min (output.getNumSamples(), maxBlockSize);

    for (size_t ch = 0; ch < std::min (output.getNumChannels(), numChannels); ++ch)
    {
        if (factor == 1)
            std::copy_n (highRate.getReadPointer ((int) ch), n, output.getChannelPointer (ch));
        else
            downChannel (output.getChannelPointer (ch), ch, n);
    }
}

void HalfBandOversampler::upChannel (const double* input, size_t channel, size_t n) noexcept
{
    auto* run = upHistory.getWritePointer ((int) channel);
    auto* x = run + up.historyLength;

    // The framework feeds its line twice the input: the zero-stuffed signal's gain.
    for (size_t i = 0; i < n; ++i)
        x[i] = 2.0 * input[i];

    // Even outputs are the symmetric sum; odd ones the centre tap on the
    // sample at the place after the middle of the line.
    const auto centreAge = (up.taps.size() - 1 - (up.taps.size() / 2 + 1)) / 2;
    halfband::sums (up, x, n, scratch.data());
    halfband::interleaveWithCentre (scratch.data(), x - centreAge, up.centreTap, n,
                                    highRate.getWritePointer ((int) channel));

    halfband::keepHistory (run, up.historyLength, n);
}

void HalfBandOversampler::downChannel (double* output, size_t channel, size_t n) noexcept
{
    auto* evenRun = downEvenHistory.getWritePointer ((int) channel);
    auto* oddRun = downOddHistory.getWritePointer ((int) channel);
    auto* even = evenRun + down.historyLength;

    halfband::deinterleave (highRate.getReadPointer ((int) channel), n, even, oddRun + centreDelay);
    halfband::sums (down, even, n, output);
    halfband::addCentre (oddRun, down.centreTap, n, output);

    halfband::keepHistory (evenRun, down.historyLength, n);
    halfband::keepHistory (oddRun, centreDelay, n);
}

#endif // HWY_ONCE
