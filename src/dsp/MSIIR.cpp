/*
 * Runs a stereo filter section whose frequency, quality, gain and three relative deviations can be
 * set from any thread. Each setter packs a left/right float pair into one atomic and sets a bit in
 * a pending mask. On the processing thread, applyPendingChanges() turns those pairs into ramp
 * targets, advanceRamps() moves every ramp a fixed number of steps per call, and
 * recomputeCoefficients() multiplies base by (1 + deviation), caps the frequency and designs
 * either a JUCE biquad or a matched-Z bell per channel. Each block is filtered with the
 * coefficients left by the previous call.
 */
#include "dsp/MSIIR.h"
#include "dsp/RampTarget.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace
{
using ArrayCoefficients = juce::dsp::IIR::ArrayCoefficients<double>;

// Left goes to the high 32 bits and right to the low 32 bits, copied as raw bits. One 64-bit store
// then carries both channels, so a reader never sees a pair half updated.
uint64_t packPair (float left, float right) noexcept
{
    uint32_t l = 0, r = 0;
    std::memcpy (&l, &left, sizeof (l));
    std::memcpy (&r, &right, sizeof (r));
    return (uint64_t (l) << 32) | uint64_t (r);
}

float unpackChannel (uint64_t packed, size_t channel) noexcept
{
    // Channel 0 reads the high half; any other channel reads the low half.
    const auto bits = uint32_t (channel == 0 ? packed >> 32 : packed & 0xffffffffu);
    float value = 0.0f;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

// Ramp steps to skip per process() call: trunc (max (1, fs * factor * 2^k)).
int stepsPerCall (double sampleRate, double factor, int exponent) noexcept
{
    // For example, fs = 48000, factor = 0.001 and exponent 1 give 96 steps. Results below 1 become
    // 1 so ramps always move, and the cap keeps the cast to int in range.
    const auto steps = std::max (1.0, sampleRate * factor * std::ldexp (1.0, exponent));
    return (int) std::min (steps, (double) INT_MAX);
}

template <typename Ramp>
bool anyRamping (const Ramp& ramps) noexcept
{
    for (auto& ramp : ramps)
        if (ramp.isSmoothing())
            return true;

    return false;
}
} // namespace

MSIIR::MSIIR (FilterType type) : filterType (type)
{
    // Ramp lengths come from the default spec until prepare() supplies a real one.
    setRampSteps();

    // The ramps start where the effective values do, so a first setter call
    // glides from the defaults instead of from 0 Hz.
    for (size_t ch = 0; ch < 2; ++ch)
    {
        parameterRamps[frequencyParam * 2 + ch].setCurrentAndTargetValue (filterFreq[ch]);
        parameterRamps[qParam * 2 + ch].setCurrentAndTargetValue (qValue[ch]);
        parameterRamps[gainParam * 2 + ch].setCurrentAndTargetValue (qGain[ch]);
    }
}

void MSIIR::prepare (const juce::dsp::ProcessSpec& newSpec, int newOversamplingExponent)
{
    // Values still waiting to be taken over count as set before the
    // preparation: they start their ramps, and the ramps then jump to the
    // values of the last coefficient update below, which a ramp that has not
    // moved yet has not changed. So they are not kept; owners set their
    // values again after preparing.
    applyPendingChanges();

    spec = newSpec;
    for (auto& section : matchedZ)
        section.prepare (spec);

    // An exponent of 0 keeps the previous oversampling exponent, so a caller passing 0 leaves it
    // unchanged.
    if (newOversamplingExponent != 0)
        oversamplingExponent = newOversamplingExponent;

    // Ramp lengths are in samples of the new rate, so they are set again after the spec changes.
    setRampSteps();

    // A deviation or clamp in effect becomes part of the base value.
    for (size_t ch = 0; ch < 2; ++ch)
    {
        parameterRamps[frequencyParam * 2 + ch].setCurrentAndTargetValue (filterFreq[ch]);
        parameterRamps[qParam * 2 + ch].setCurrentAndTargetValue (qValue[ch]);
        parameterRamps[gainParam * 2 + ch].setCurrentAndTargetValue (qGain[ch]);
    }

    for (auto& ramp : deviationRamps)
        ramp.setCurrentAndTargetValue (0.0);

    reset();
    recomputeCoefficients();
    // Cleared again after the design so the first block starts from zeroed state with the new
    // coefficients.
    reset();
}

void MSIIR::reset() noexcept
{
    for (auto& filter : iirFilters)
        filter.reset();

    for (auto& section : matchedZ)
        section.reset();
}

void MSIIR::setRampSteps() noexcept
{
    const auto fs = spec.sampleRate;

    // Each base ramp spans floor(rampLengthSeconds × fs) steps, and the deviation ramps use their
    // own length the same way.
    for (auto& ramp : parameterRamps)
        ramp.reset ((int) std::floor (rampLengthSeconds * fs));

    for (auto& ramp : deviationRamps)
        ramp.reset ((int) std::floor (randRampLengthSeconds * fs));
}

void MSIIR::setFilterFreq (float left, float right)
{
    // A left frequency of 0 or below becomes 5 Hz. A right frequency of 0 or below is replaced by
    // the left value in storePair().
    storePair (frequencyParam, left <= 0.0f ? 5.0f : left, right);
}

void MSIIR::setQValue (float left, float right)           { storePair (qParam, left, right); }
void MSIIR::setQGain (float left, float right)            { storePair (gainParam, left, right); }
void MSIIR::setFilterFreqRand (float left, float right)   { storePair (frequencyRandParam, left, right); }
void MSIIR::setFilterQValueRand (float left, float right) { storePair (qRandParam, left, right); }
void MSIIR::setFilterQGainRand (float left, float right)  { storePair (gainRandParam, left, right); }

void MSIIR::storePair (Parameter which, float left, float right)
{
    // A pair with any non-finite value is dropped whole, and the previous request stays.
    if (! std::isfinite (left) || ! std::isfinite (right))
        return;

    // The pair is stored before its bit is set. A reader that sees the bit then finds the pair,
    // and a newer pair for the same parameter replaces one not yet taken over.
    requestedPairs[(size_t) which].store (packPair (left, right <= 0.0f ? left : right));
    pendingParameters.fetch_or (1u << which);
}

void MSIIR::updateCoefficients() noexcept
{
    recomputeRequested.store (true);
}

void MSIIR::applyPendingChanges() noexcept
{
    // The exchange reads and clears the mask in one step. A bit set by another thread afterwards
    // stays for the next call.
    const auto pending = pendingParameters.exchange (0);
    const auto requested = recomputeRequested.exchange (false);

    for (int p = 0; p < numParams; ++p)
        if ((pending & (1u << p)) != 0)
            takeOverPair ((Parameter) p);

    // Coefficients are redesigned only when a pair was taken over or updateCoefficients() asked
    // for it.
    if (pending != 0 || requested)
        recomputeCoefficients();
}

void MSIIR::restart() noexcept
{
    jumpToTargets();
    reset();
}

void MSIIR::jumpToTargets() noexcept
{
    applyPendingChanges();

    // Every ramp lands on its target, including ones no setter touched, and the design then uses
    // the landed values.
    for (auto& ramp : parameterRamps)
        ramp.setCurrentAndTargetValue (ramp.getTargetValue());

    for (auto& ramp : deviationRamps)
        ramp.setCurrentAndTargetValue (ramp.getTargetValue());

    recomputeCoefficients();
}

void MSIIR::takeOverPair (Parameter which) noexcept
{
    const auto packed = requestedPairs[(size_t) which].load();

    for (size_t ch = 0; ch < 2; ++ch)
    {
        const auto value = unpackChannel (packed, ch);

        // Parameters before frequencyRandParam drive the base ramps. The rest drive the deviation
        // ramps, counted from frequencyRandParam. Each slot is parameter × 2 + channel.
        if (which < frequencyRandParam)
            Ramp::setTarget (parameterRamps[(size_t) which * 2 + ch], value);
        else
            Ramp::setTarget (deviationRamps[(size_t) (which - frequencyRandParam) * 2 + ch], (double) value);
    }
}

void MSIIR::process (juce::AudioBuffer<double>& buffer) noexcept
{
    process (juce::dsp::AudioBlock<double> (buffer));
}

void MSIIR::process (const juce::dsp::AudioBlock<double>& block) noexcept
{
    // Taking pending values before advancing means new targets start moving in this same call.
    applyPendingChanges();
    advanceRamps();

    // A bypassed section still advances its ramps and redesigns, so it resumes on current values.
    if (! bypass.load() && block.getNumSamples() > 0)
    {
        // A mono block is filtered with channel 0's state. Only the first two channels of a wider
        // block are filtered.
        if (block.getNumChannels() >= 2)
            filterBothChannels (block.getChannelPointer (0), block.getChannelPointer (1), block.getNumSamples());
        else
            filterChannel (block.getChannelPointer (0), block.getNumSamples(), 0);
    }

    // The block ran with the coefficients of the previous call; the next one
    // gets those of the ramps' new positions.
    if (effectiveValuesDifferFromTargets() || deviationsRamping())
        recomputeCoefficients();
}

void MSIIR::processSeries (MSIIR* const* filters, size_t count, const juce::dsp::AudioBlock<double>& block) noexcept
{
    // A series with an empty tail: nothing runs after the sections.
    StereoSectionSeries::NoTail none;
    processSeriesThen (filters, count, block, none);
}

void MSIIR::advanceRamps() noexcept
{
    const auto fs = spec.sampleRate;
    const auto n = stepsPerCall (fs, rampStepFactor, oversamplingExponent);
    const auto m = stepsPerCall (fs, randStepFactor, oversamplingExponent);

    // Each ramp skips one fixed count per call, whatever the block length. Glide time therefore
    // follows the number of process() calls and the block size, not only the sample rate.
    for (auto& ramp : parameterRamps)
        ramp.skip (n);

    for (auto& ramp : deviationRamps)
        ramp.skip (m);
}

void MSIIR::filterChannel (double* samples, size_t numSamples, size_t ch) noexcept
{
    double* channels[] = { samples };
    juce::dsp::AudioBlock<double> single (channels, 1, numSamples);
    const juce::dsp::ProcessContextReplacing<double> context (single);

    // The matched-Z type has its own sections; every other type runs through iirFilters.
    if (filterType == matchedZBell)
        matchedZ[ch].process (context);
    else
        iirFilters[ch].processInternal (context);
}

void MSIIR::filterBothChannels (double* left, double* right, size_t numSamples) noexcept
{
    // The two recursions interleaved: each channel's output is what filtering
    // it alone gives, bit for bit, in about the time of one.
    if (filterType == matchedZBell)
        MatchedZ<double>::processPair (matchedZ[0], matchedZ[1], left, right, numSamples);
    else
        smacore::Filter::processPair (iirFilters[0], iirFilters[1], left, right, numSamples);
}

bool MSIIR::addTo (StereoSectionSeries& series) noexcept
{
    if (filterType == matchedZBell)
        return MatchedZ<double>::addPairTo (series, matchedZ[0], matchedZ[1]);

    return smacore::Filter::addPairTo (series, iirFilters[0], iirFilters[1]);
}

void MSIIR::snapBothChannels() noexcept
{
    for (size_t ch = 0; ch < 2; ++ch)
    {
        if (filterType == matchedZBell)
            matchedZ[ch].snapStateToZero();
        else
            iirFilters[ch].snapToZero();
    }
}

// This compares the effective values, after deviation and the frequency cap, with the base
// targets. Any nonzero deviation or an active cap keeps this true, so coefficients are redesigned
// on every call.
bool MSIIR::effectiveValuesDifferFromTargets() const noexcept
{
    for (size_t ch = 0; ch < 2; ++ch)
        if (filterFreq[ch] != parameterRamps[frequencyParam * 2 + ch].getTargetValue()
            || qValue[ch] != parameterRamps[qParam * 2 + ch].getTargetValue()
            || qGain[ch] != parameterRamps[gainParam * 2 + ch].getTargetValue())
            return true;

    return false;
}

bool MSIIR::deviationsRamping() const noexcept
{
    return anyRamping (deviationRamps);
}

void MSIIR::recomputeCoefficients() noexcept
{
    for (size_t ch = 0; ch < 2; ++ch)
        updateEffectiveValues (ch);

    for (size_t ch = 0; ch < 2; ++ch)
    {
        if (filterType == matchedZBell)
            designMatchedZ (ch);
        else
            designBiquad (ch);
    }
}

void MSIIR::updateEffectiveValues (size_t ch) noexcept
{
    // With smoothing off, the deviations take their targets at once instead of following their
    // ramps.
    const auto smooth = smoothRandom.load();
    const auto deviation = [this, ch, smooth] (Parameter p)
    {
        const auto& ramp = deviationRamps[(size_t) (p - frequencyRandParam) * 2 + ch];
        return smooth ? ramp.getCurrentValue() : ramp.getTargetValue();
    };
    const auto base = [this, ch] (Parameter p)
    {
        return (double) parameterRamps[(size_t) p * 2 + ch].getCurrentValue();
    };

    // For example, a base of 1000 Hz with a frequency deviation of 0.1 gives 1100 Hz. A deviation
    // of -1 gives 0 Hz, which the design then replaces.
    filterFreq[ch] = (float) ((1.0 + deviation (frequencyRandParam)) * base (frequencyParam));
    qValue[ch] = (float) ((1.0 + deviation (qRandParam)) * base (qParam));
    qGain[ch] = (float) ((1.0 + deviation (gainRandParam)) * base (gainParam));

    // The cap is a fixed fraction of the sample rate and is stored back into the effective value.
    const auto limit = maximumFrequencyRatio * spec.sampleRate;
    if ((double) filterFreq[ch] >= limit)
        filterFreq[ch] = (float) limit;
}

void MSIIR::designBiquad (size_t ch) noexcept
{
    const auto fs = spec.sampleRate;
    // A drift of -100 % or more would put the corner at or below 0 Hz.
    const auto f = filterFreq[ch] > 0.0f ? (double) filterFreq[ch] : 5.0;
    // Q and gain are limited only for the design; the effective values stay unlimited.
    const auto q = (double) juce::jlimit (minimumQ, maximumQ, qValue[ch]);
    const auto g = (double) juce::jlimit (minimumGain, maximumGain, qGain[ch]);
    auto& coefficients = iirFilters[ch].coefficients;

    switch (filterType)
    {
        case firstOrderLowPass:  coefficients.assign (ArrayCoefficients::makeFirstOrderLowPass (fs, f)); break;
        case lowPass:            coefficients.assign (ArrayCoefficients::makeLowPass (fs, f, q)); break;
        case firstOrderHighPass: coefficients.assign (ArrayCoefficients::makeFirstOrderHighPass (fs, f)); break;
        case highPass:           coefficients.assign (ArrayCoefficients::makeHighPass (fs, f, q)); break;
        case peak:               coefficients.assign (ArrayCoefficients::makePeakFilter (fs, f, q, g)); break;
        case bandPass:           coefficients.assign (ArrayCoefficients::makeBandPass (fs, f, q)); break;
        case lowShelf:           coefficients.assign (ArrayCoefficients::makeLowShelf (fs, f, q, g)); break;
        case highShelf:          coefficients.assign (ArrayCoefficients::makeHighShelf (fs, f, q, g)); break;
        case matchedZBell:
        // Types with no biquad design get empty coefficients.
        default:                 coefficients = smacore::Coefficients(); break;
    }
}

void MSIIR::designMatchedZ (size_t ch) noexcept
{
    const auto fs = spec.sampleRate;
    // At 48 kHz the frequency range is about 1.95 Hz to 22588 Hz. Q from 1 to 5 becomes a
    // bandwidth factor from 1 down to 0.2, and the linear gain stays within 0.01 to 5.
    const auto f = juce::jlimit (fs / 24576.0, fs / 2.125, (double) filterFreq[ch]);
    const auto bandwidth = 1.0 / juce::jlimit (1.0, 5.0, (double) qValue[ch]);
    const auto g = juce::jlimit (0.01, 5.0, (double) qGain[ch]);
    auto& section = matchedZ[ch];

    // Unchanged values skip the redesign, which matters because an active deviation asks for one
    // on every call.
    if (f == section.getFrequency() && bandwidth == section.getBandwidthFactor() && g == section.getGain())
        return;

    section.setFrequency (f);
    section.setBandwidthFactor (bandwidth);
    section.setGain (g);
    section.coefficients();
}

std::array<double, 5> MSIIR::getCoefficients (int channel) const noexcept
{
    const auto ch = index (channel);

    if (filterType == matchedZBell)
    {
        const auto& c = matchedZ[ch].getCoefficients();
        // Returned as b0, b1, b2 and then the two feedback terms, with the matched-Z feedback
        // terms negated.
        return { c.b0, c.b1, c.b2, -c.c1, -c.c2 };
    }

    const auto& coefficients = iirFilters[ch].coefficients;
    const auto* c = coefficients.getRawCoefficients();

    // A first-order set holds three raw values, so its second-order slots are filled with zeros.
    if (coefficients.getFilterOrder() == 1)
        return { c[0], c[1], 0.0, c[2], 0.0 };

    return { c[0], c[1], c[2], c[3], c[4] };
}
