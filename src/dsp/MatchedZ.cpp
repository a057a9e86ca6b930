/*
 * Designs a peaking bell biquad whose gain at Nyquist follows the analog bell, and filters audio
 * with it. prepare() sizes the per-channel state slots and sets the frequency limits, then clears
 * the state and designs. coefficients() turns the inputs into peak gain, band-edge gain, centre
 * and bandwidth in radians, and has designBell() or a flat set build the raw coefficients.
 * publish() then stores the normalised set that the processing loops read. Four filter structures
 * share six state vectors, and processPair() and addPairTo() run channel slot 0 of two filters
 * together; processing a non-empty block finishes with snapStateToZero().
 */
#include "dsp/MatchedZ.h"
#include "dsp/StateSnap.h"

#include <cmath>

namespace
{
double squared (double x) noexcept { return x * x; }

// The ratio of two non-negative values, taken as 0 when the design says the
// denominator vanishes (a flat filter or a band edge at the Nyquist gain).
double ratioOrZero (double numerator, double denominator, bool vanishes) noexcept
{
    // Returns the square root of the ratio, not the ratio itself; designBell uses it as a gain
    // factor.
    return vanishes ? 0.0 : std::sqrt (numerator / denominator);
}
} // namespace

template <typename SampleType>
MatchedZ<SampleType>::MatchedZ()
{
    // One slot so that the filter also runs for a single channel before prepare().
    for (auto& slots : state)
        slots.assign (1, SampleType (0));
}

template <typename SampleType>
void MatchedZ<SampleType>::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;

    // Even a zero-channel spec keeps one slot, so slot 0, which processPair() and addPairTo() use,
    // always exists.
    const auto numSlots = std::max<size_t> (1, spec.numChannels);
    for (auto& slots : state)
        slots.assign (numSlots, SampleType (0));

    radiansPerHz = 2.0 * pi / sampleRate;
    // At 48 kHz this gives limits of about 1.95 Hz and 22588 Hz.
    minFrequency = sampleRate / 24576.0;
    maxFrequency = sampleRate / 2.125;
    // The design comes after the new radiansPerHz, so the coefficients match the new sample rate.
    reset();
    coefficients();
}

template <typename SampleType>
void MatchedZ<SampleType>::reset() noexcept
{
    for (auto& slots : state)
        std::fill (slots.begin(), slots.end(), SampleType (0));
}

template <typename SampleType>
double MatchedZ<SampleType>::bandEdgeGainFor (double peak) noexcept
{
    // A peak of 0 or less sits at the -100 dB floor. For example, a peak of 2 is 6.02 dB, its edge
    // is 6.02 / 1.414 = 4.26 dB, and that returns about 1.632.
    const auto peakDb = peak > 0.0 ? std::max (20.0 * std::log10 (peak), -100.0) : -100.0;
    const auto edgeDb = peakDb / squareRootOfTwo;
    return edgeDb > -100.0 ? std::pow (10.0, edgeDb / 20.0) : 0.0;
}

template <typename SampleType>
void MatchedZ<SampleType>::coefficients() noexcept
{
    peakGain = gain;
    bandEdgeGain = bandEdgeGainFor (peakGain);
    // For example, 1 kHz at 48 kHz gives 0.1309 rad.
    omega0 = frequency * radiansPerHz;
    // omega0 / Q, evaluated through the quality in this order on purpose: the
    // bandwidth's rounding is part of the expected response.
    deltaOmega = ((frequency * radiansPerHz) / bandwidthFactor) * bandwidthFactor * bandwidthFactor;

    // A peak gain of 1 has a band-edge gain of 1 too: the filter is flat.
    if (peakGain == bandEdgeGain)
    {
        // The default RawCoefficients pass samples through unchanged (b0 = 1, all others 0).
        nyquistGain = referenceGain;
        publish (RawCoefficients {});
        return;
    }

    publish (designBell (peakGain, bandEdgeGain, omega0, deltaOmega));
}

template <typename SampleType>
typename MatchedZ<SampleType>::RawCoefficients
MatchedZ<SampleType>::designBell (double G, double GB, double w0, double dw) noexcept
{
    const auto G0 = referenceGain;
    const auto G2 = G * G, GB2 = GB * GB, G02 = G0 * G0;

    // F is 0 only on the flat case, which coefficients() handles before calling here, so the
    // divisions by F are never by 0.
    const auto F = std::abs (G2 - GB2);
    const auto F00 = std::abs (GB2 - G02);
    // K is 0 only when w0 equals pi; the den0 test below covers that case.
    const auto K = squared (squared (w0) - squared (pi));
    const auto bandTerm = F00 * squared (pi) * squared (dw) / F;

    // Gain of the analog bell at the Nyquist frequency.
    const auto den0 = K + bandTerm;
    // G1 is the analog bell's magnitude at Nyquist; it is kept for getNyquistGain().
    const auto G1 = den0 != 0.0 ? std::sqrt ((G02 * K + G2 * bandTerm) / den0) : 0.0;
    nyquistGain = G1;

    const auto G12 = G1 * G1;
    const auto G00 = std::abs (G2 - G02);
    const auto G11 = std::abs (G2 - G12);
    const auto F11 = std::abs (GB2 - G12);
    const auto G01 = std::abs (G2 - G0 * G1);
    const auto F01 = std::abs (GB2 - G0 * G1);

    // W2 is the squared pre-warped centre, scaled by the gain ratio. When G equals G0 the ratio is
    // taken as 0 rather than dividing by a zero G00.
    const auto W2 = ratioOrZero (G11, G00, G2 == G02) * squared (std::tan (w0 / 2.0));
    const auto DW = (1.0 + ratioOrZero (F00, F11, GB2 == G12) * W2) * std::tan (dw / 2.0);

    const auto C = F11 * squared (DW) - 2.0 * W2 * (F01 - std::sqrt (F00 * F11));
    const auto D = 2.0 * W2 * (G01 - std::sqrt (G00 * G11));
    const auto A = std::sqrt ((C + D) / F);
    const auto B = std::sqrt ((G2 * C + GB2 * D) / F);
    // Dividing by den leaves a0 at 1, which is why r.a0 is set to 1 and not divided.
    const auto den = 1.0 + W2 + A;

    RawCoefficients r;
    r.b0 = (G1 + G0 * W2 + B) / den;
    r.b1 = -2.0 * (G1 - G0 * W2) / den;
    r.b2 = (G1 - B + G0 * W2) / den;
    r.a0 = 1.0;
    r.a1 = -2.0 * (1.0 - G0 * W2) / den;
    r.a2 = (1.0 + G0 * W2 - A) / den;
    return r;
}

template <typename SampleType>
void MatchedZ<SampleType>::publish (const RawCoefficients& r) noexcept
{
    raw = r;
    const auto n = r.a0 / r.a0;
    // c1 and c2 hold -a1 and -a2, so every loop adds its feedback terms instead of subtracting
    // them.
    normalised = { n, -r.a1 * n, -r.a2 * n, r.b0 * n, r.b1 * n, r.b2 * n };
}

template <typename SampleType>
void MatchedZ<SampleType>::process (const juce::dsp::ProcessContextReplacing<SampleType>& context) noexcept
{
    auto& block = context.getOutputBlock();
    const auto numChannels = block.getNumChannels();
    jassert (numChannels <= state[0].size());

    if (block.getNumSamples() == 0)
        return;

    // In a release build, channels beyond the state slots are left unfiltered instead of indexing
    // past the vectors.
    for (size_t ch = 0; ch < std::min (numChannels, state[0].size()); ++ch)
        processChannel (block.getChannelPointer (ch), block.getNumSamples(), ch);

    snapStateToZero();
}

template <typename SampleType>
void MatchedZ<SampleType>::processChannel (SampleType* samples, size_t numSamples, size_t slot) noexcept
{
    // The set is copied once, so the whole block runs with one coefficient set.
    const auto c = normalised;
    auto& s1 = state[0][slot];
    auto& s2 = state[1][slot];
    auto& s3 = state[2][slot];
    auto& s4 = state[3][slot];
    auto& s5 = state[4][slot];
    auto& s6 = state[5][slot];

    switch (structure)
    {
        // s3 and s4 are the last two inputs, s5 and s6 the last two outputs; s1 and s2 are unused
        // here.
        case directFormI:
            for (size_t i = 0; i < numSamples; ++i)
            {
                const auto x = (double) samples[i];
                const auto y = c.b0 * x + c.b1 * s3 + c.b2 * s4 + c.c1 * s5 + c.c2 * s6;
                s4 = s3; s6 = s5; s3 = (SampleType) x; s5 = (SampleType) y;
                samples[i] = (SampleType) y;
            }
            break;

        // s1 and s2 are the last two intermediate values w.
        case directFormII:
            for (size_t i = 0; i < numSamples; ++i)
            {
                const auto w = (double) samples[i] + c.c1 * s1 + c.c2 * s2;
                const auto y = c.b0 * w + c.b1 * s1 + c.b2 * s2;
                s2 = s1; s1 = (SampleType) w;
                samples[i] = (SampleType) y;
            }
            break;

        // This form uses s1 to s4 as four one-step delays; the input is summed with the fed-back
        // s2 before the zeros are applied.
        case transposedDirectFormI:
            for (size_t i = 0; i < numSamples; ++i)
            {
                const auto v = (double) samples[i] + s2;
                const auto y = c.b0 * v + s4;
                s4 = (SampleType) (c.b1 * v + s3);
                s2 = (SampleType) (c.c1 * v + s1);
                s3 = (SampleType) (c.b2 * v);
                s1 = (SampleType) (c.c2 * v);
                samples[i] = (SampleType) y;
            }
            break;

        // Any structure value outside 0 to 2 runs here, with s3 and s4 as the two accumulators.
        default:
            for (size_t i = 0; i < numSamples; ++i)
                samples[i] = transposedStep (c, samples[i], s3, s4);
            break;
    }
}

template <typename SampleType>
SampleType MatchedZ<SampleType>::transposedStep (const CoefficientSet& c, SampleType in, SampleType& s3,
                                                 SampleType& s4) noexcept
{
    const auto x = (double) in;
    const auto y = c.b0 * x + s4;
    s4 = (SampleType) (c.b1 * x + c.c1 * y + s3);
    s3 = (SampleType) (c.b2 * x + c.c2 * y);
    return (SampleType) y;
}

template <typename SampleType>
bool MatchedZ<SampleType>::isTransposedDirectFormII() const noexcept
{
    return structure != directFormI && structure != directFormII && structure != transposedDirectFormI;
}

template <typename SampleType>
void MatchedZ<SampleType>::processPair (MatchedZ& left, MatchedZ& right, SampleType* leftSamples,
                                        SampleType* rightSamples, size_t numSamples) noexcept
{
    if (numSamples == 0)
        return;

    // If either filter uses another structure, each one runs its own loop on slot 0, giving the
    // same per-sample arithmetic.
    if (! (left.isTransposedDirectFormII() && right.isTransposedDirectFormII()))
    {
        left.processChannel (leftSamples, numSamples, 0);
        right.processChannel (rightSamples, numSamples, 0);
    }
    else
    {
        StereoSectionSeries series;
        addPairTo (series, left, right);
        series.run (leftSamples, rightSamples, numSamples);
    }

    // The flush runs on either path, so both paths leave the same state.
    left.snapStateToZero();
    right.snapStateToZero();
}

template <typename SampleType>
bool MatchedZ<SampleType>::addPairTo (StereoSectionSeries& series, MatchedZ& left, MatchedZ& right) noexcept
{
    static_assert (std::is_same_v<SampleType, double>, "the series runs on doubles");

    if (! (left.isTransposedDirectFormII() && right.isTransposedDirectFormII()))
        return false;

    // The transposed step's s4 and s3 are the series' s1 and s2.
    const auto sectionOf = [] (const CoefficientSet& c) { return std::array<double, 5> { c.b0, c.b1, c.b2, -c.c1, -c.c2 }; };
    const auto l = sectionOf (left.normalised), r = sectionOf (right.normalised);
    // The series updates the filters' own state in place, with s4 passed as its s1 and s3 as its
    // s2.
    return series.add (l.data(), r.data(), left.state[3][0], left.state[2][0], right.state[3][0], right.state[2][0]);
}

template <typename SampleType>
void MatchedZ<SampleType>::snapStateToZero() noexcept
{
    // Non-finite input leaves NaN in the state for good; start that filter afresh.
    for (auto& slots : state)
        for (auto s : slots)
            if (! std::isfinite ((double) s))
                return reset();

    // Values at or below the threshold become 0, so a decaying tail does not linger in subnormal
    // numbers.
    for (auto& slots : state)
        for (auto& s : slots)
            if (std::abs ((double) s) <= stateSnapThreshold)
                s = SampleType (0);
}

// Only double is instantiated, which is also the only type that addPairTo's static_assert accepts.
template class MatchedZ<double>;
