/*
 * Sweeps every MSIIR type and an API5500 low-pass band at eight sample rates, over grids of
 * frequency, Q, gain and drift that include out-of-range values. MSIIR cases are the type-by-rate
 * pairs from allMSIIRCases. Each setting's coefficients for both channels must be finite, with a1
 * and a2 passing polesInside, and a block of noise must stay finite. API5500 cases are
 * parameterised by rate alone; each band must keep its peak over long runs of noise below 1e4.
 */
#include "dsp/API5500.h"
#include "dsp/MSIIR.h"
#include "FilterTestHelpers.h"

#include <gtest/gtest.h>

using namespace FilterTestHelpers;

// Every setting, including the ones the filters have to limit (gain 0, a Q
// of 0 or below, a frequency at or above Nyquist, a drift of -100 %), must
// give a finite filter whose poles lie inside the unit circle.
namespace
{
const double sampleRates[] = { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

struct MSIIRCase
{
    MSIIR::FilterType type;
    double sampleRate;
};

// Lets gtest print a readable name for a failing parameter.
std::ostream& operator<< (std::ostream& os, const MSIIRCase& c)
{
    return os << "type " << (int) c.type << " at " << c.sampleRate << " Hz";
}

std::vector<MSIIRCase> allMSIIRCases()
{
    std::vector<MSIIRCase> cases;
    // Types 0 to 8 cast from int, times eight rates, gives 72 cases.
    for (int type = 0; type <= 8; ++type)
        for (auto fs : sampleRates)
            cases.push_back ({ (MSIIR::FilterType) type, fs });
    return cases;
}

// False at the first non-finite sample of 64 noise samples on each of two channels (seed 99).
bool blockStaysFinite (MSIIR& filter)
{
    juce::AudioBuffer<double> buffer (2, 64);
    fillNoise (buffer, 99);
    filter.process (buffer);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

void runCalls (MSIIR& filter, int calls)
{
    juce::AudioBuffer<double> silence (2, 1);
    for (int i = 0; i < calls; ++i)
    {
        // Cleared each call, so only the filter's own state and parameter changes can move the
        // output away from silence.
        silence.clear();
        filter.process (silence);
    }
}

class FilterStabilityMSIIR : public ::testing::TestWithParam<MSIIRCase> {};
} // namespace

TEST_P (FilterStabilityMSIIR, EverySettingGivesAStableFiniteFilter)
{
    const auto c = GetParam();
    const auto fs = c.sampleRate;

    // 10 frequencies × 7 Qs × 6 gains × 4 drifts give 1680 settings per case, each on a freshly
    // prepared filter.
    for (auto f : { -10.0, 0.0, 5.0, 20.0, 1000.0, 0.3 * fs, 0.476 * fs, 0.5 * fs, 0.7 * fs, 2.0 * fs })
        for (auto q : { -1.0, 0.0, 0.01, 0.0522, 0.707, 10.0, 5000.0 })
            for (auto g : { 0.0, 1.0e-6, 0.01, 1.0, 5.0, 1.0e6 })
                for (auto drift : { 0.0, -1.0, -2.0, 0.5 })
                {
                    MSIIR filter (c.type);
                    filter.prepare ({ fs, 512, 2 }, 0);
                    filter.smoothRandom = false;
                    filter.setFilterFreq ((float) f, -1.0f);
                    filter.setQValue ((float) q, 0.3f);
                    filter.setQGain ((float) g, -1.0f);
                    filter.setFilterFreqRand ((float) drift, -1.0f);
                    filter.setFilterQValueRand ((float) drift, -1.0f);
                    filter.setFilterQGainRand ((float) drift, -1.0f);
                    // Twelve one-sample calls run before the coefficients are read, so the checks
                    // see the filter after processing has begun rather than straight after the
                    // setters.
                    runCalls (filter, 12);

                    for (int ch : { 0, 1 })
                    {
                        const auto coefficients = filter.getCoefficients (ch);
                        for (auto x : coefficients)
                            ASSERT_TRUE (std::isfinite (x)) << f << " Hz, Q " << q << ", gain " << g << ", drift " << drift;
                        // Indices 3 and 4 are the a1 and a2 terms, as the failure message labels
                        // them.
                        ASSERT_TRUE (polesInside (coefficients[3], coefficients[4]))
                            << "channel " << ch << ", " << f << " Hz, Q " << q << ", gain " << g << ", drift " << drift
                            << ": a1 " << coefficients[3] << ", a2 " << coefficients[4];
                    }

                    ASSERT_TRUE (blockStaysFinite (filter)) << f << " Hz, Q " << q << ", gain " << g;
                }
}

INSTANTIATE_TEST_SUITE_P (FilterSweep, FilterStabilityMSIIR, ::testing::ValuesIn (allMSIIRCases()));

namespace
{
class FilterStabilityAPI5500 : public ::testing::TestWithParam<double> {};

// Largest output magnitude of a long run of noise: an unstable band grows
// without bound, a stable one stays within its resonance gain.
double peakOutputOverNoise (API5500<double>& band, int length)
{
    juce::AudioBuffer<double> buffer (1, 4096);
    double peak = 0.0;

    // The noise is reseeded with each block's start, so every 4096-sample block differs. 1 << 16
    // gives sixteen blocks and 1 << 14 gives four.
    for (int start = 0; start < length; start += 4096)
    {
        fillNoise (buffer, start);
        band.processChannelByChannel (juce::dsp::AudioBlock<double> (buffer));
        band.snapToZero();

        for (int i = 0; i < 4096; ++i)
        {
            const auto y = buffer.getSample (0, i);
            // A non-finite sample returns infinity at once, which makes the caller's ASSERT_LT
            // fail.
            if (! std::isfinite (y))
                return std::numeric_limits<double>::infinity();
            peak = std::max (peak, std::abs (y));
        }
    }

    return peak;
}
} // namespace

TEST_P (FilterStabilityAPI5500, EveryCutOffAndQualityStaysBounded)
{
    const auto fs = GetParam();

    for (auto f : { -100.0, 0.0, 20.0, 1000.0, 0.45 * fs, 0.5 * fs, 0.6 * fs, 40000.0, 2.0 * fs })
        for (auto q : { -1.0, 0.0, 0.0522, 0.707, 50.0 })
        {
            API5500<double> band ("Sweep");
            band.prepare ({ fs, 4096, 1 });
            band.setType (API5500<double>::lowPassMode);
            band.setFreq (f);
            band.setQ (q);
            band.setGain (1.0);

            ASSERT_LT (peakOutputOverNoise (band, 1 << 16), 1.0e4) << f << " Hz, Q " << q;
        }
}

TEST_P (FilterStabilityAPI5500, EveryModeStaysFiniteWithLimitedSettings)
{
    const auto fs = GetParam();

    // Modes 0 to 5, each at 0.8·fs (above Nyquist) with Q 0, so every mode has to limit its
    // settings.
    for (int mode = 0; mode <= 5; ++mode)
        for (auto gain : { -2.0, 0.0, 3.0 })
        {
            API5500<double> band ("Modes");
            band.prepare ({ fs, 4096, 1 });
            band.setType (mode);
            band.setFreq (0.8 * fs);
            band.setQ (0.0);
            band.setGain (gain);
            band.setRandDepth (10.0);

            ASSERT_LT (peakOutputOverNoise (band, 1 << 14), 1.0e4) << "mode " << mode << ", gain " << gain;
        }
}

INSTANTIATE_TEST_SUITE_P (FilterSweep, FilterStabilityAPI5500, ::testing::ValuesIn (sampleRates));
