/*
 * Tests TibrelPunch and MSFilter against closed-form responses on a clock the test advances by
 * hand. ManualClock supplies the time, and runCalls feeds silent one-sample blocks while moving
 * that clock forward. settle runs 300 calls 50 ms apart and then reset, so the filters reach their
 * targets before any impulse response is measured. Expectations are rebuilt from peakQuality,
 * matchedZQuality, peakPrototype over warpedS, and the clamped matched-Z Nyquist gain, including
 * the golden band at F/phi with gain g/-phi. Further tests cover band setup on prepare, base
 * quality values, section updates at each refresh, flat bypass, and the -100 dB floor.
 */
#include "dsp/TibrelPunch.h"
#include "FilterTestHelpers.h"

#include <gtest/gtest.h>

using namespace FilterTestHelpers;

namespace
{
// The golden band sits at F/phi; for a 1000 Hz bell that is about 618 Hz.
constexpr double phi = 1.618033988749895;
constexpr double rate = 48000.0;

// A clock the test moves by hand.
struct ManualClock
{
    juce::uint32 now = 1000;
    // The returned lambda captures this, so the ManualClock must outlive every filter that holds
    // it.
    MSFilter::Clock source() { return [this] { return now; }; }
};

// Runs `calls` silent one-sample blocks, moving the clock by `stepMs` before each.
void runCalls (const std::function<void (juce::AudioBuffer<double>&)>& process, ManualClock& clock,
               int calls, juce::uint32 stepMs)
{
    juce::AudioBuffer<double> silence (2, 1);
    for (int i = 0; i < calls; ++i)
    {
        clock.now += stepMs;
        // The buffer is cleared before every call, because processing writes into it.
        silence.clear();
        process (silence);
    }
}

void settle (MSFilter& filter, ManualClock& clock)
{
    // 300 calls 50 ms apart move the clock 15 s. reset comes only after that.
    runCalls ([&] (juce::AudioBuffer<double>& b) { filter.process (b); }, clock, 300, 50);
    filter.reset();
}

// A bell on a hand-moved clock, prepared at `rate` and settled on its settings.
std::unique_ptr<MSFilter> makeSettledBell (ManualClock& clock, MSIIR::FilterType type, float frequency,
                                          float gainDb, bool golden)
{
    // Order used here: clock, prepare, golden flag, frequency, gain, updateAE, then settling.
    auto filter = std::make_unique<MSFilter> (type);
    filter->setClock (clock.source());
    filter->prepare ({ rate, 512, 2 });
    filter->setUseGoldenBand (golden);
    filter->setFrequency (frequency);
    filter->setGainDb (gainDb);
    filter->updateAE();
    settle (*filter, clock);
    return filter;
}

std::vector<double> impulseResponseOf (MSFilter& filter)
{
    return impulseResponse ([&] (juce::AudioBuffer<double>& b) { filter.process (b); }, 1 << 17);
}

// Examples: 6 dB gives about 1.995, and anything at or below -100 dB gives exactly 0.
double dbToGain (double db) { return db > -100.0 ? std::pow (10.0, 0.05 * db) : 0.0; }

// The main bell's quality before its section limits it.
double peakQuality (double g)
{
    // For boosts the value grows from 0.28; 6.5 dB gives 0.0645·6.5/... that is, 0.387·6.5/12 +
    // 0.28 ≈ 0.490. For cuts, -6 dB gives 6·(-0.815)/12 + 1.095 ≈ 0.688. The two branches meet
    // near 0.28 at 0 dB.
    return g > 0.0 ? 0.387 * g / 12.0 + 0.28 : (g + 12.0) * -0.815000057 / 12.0 + 1.0950000286;
}

double matchedZQuality (double F, double g, double fs)
{
    // Example: band 3 at level 1 (2169.5 Hz, 3.8 dB, 48 kHz) gives A = 1.9. The sum is then 1.158
    // − 1.531 + 0.790 ≈ 0.418, which matchedZNyquistGain raises to 1.
    const auto A = g > 0.0 ? g / 2.0 : g + 12.0;
    return (A / 12.0 + 1.0) + (2.0 * (F - 2500.0) / (fs / 2.0 - 2500.0) - 1.5)
         + (1.6 - ((g - 1.0) * 0.29999995 * 0.25 + 0.6));
}

// Nyquist gain of a matched-Z section as its filter type limits it.
double matchedZNyquistGain (double F, double Q, double gain, double fs)
{
    const auto w0 = 2.0 * pi * F / fs;
    // The gain is clamped to [0.01, 5] and Q to [1, 5] before the analog magnitude is taken at pi.
    return analogBellMagnitude (pi, juce::jlimit (0.01, 5.0, gain), w0, w0 / juce::jlimit (1.0, 5.0, Q));
}

struct PunchBand
{
    // gainDb holds the settings for punch levels 1 and 2, at index 0 and 1.
    double frequency, gainDb[2];
};

// Bands 0 and 1 are tested as peak bells and bands 2 and 3 as matched-Z bells.
constexpr PunchBand punchBands[] = { { 38.89, { 2.0, 6.5 } },
                                     { 240.0, { 2.5, 6.5 } },
                                     { 2169.5, { 3.8, 5.91 } },
                                     { 14950.0, { 0.5, 1.3 } } };

class FilterPunch : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // Every band shares the one fixture clock. The level comes from the parameter, and the
        // bands are then settled on it.
        punch.prepare ({ rate, 512, 2 });
        for (size_t i = 0; i < TibrelPunch::numBands; ++i)
            punch.getBand (i).setClock (clock.source());

        punch.setPunchLevel (GetParam());
        runCalls ([this] (juce::AudioBuffer<double>& b) { punch.process (b); }, clock, 300, 50);
        punch.reset();
    }

    // Maps level 1 or 2 to its column; band 2 at level 2 gives 5.91 dB.
    double gainDb (size_t band) const { return punchBands[band].gainDb[GetParam() - 1]; }

    // Declared before punch, so it is destroyed after the bands that hold its clock source.
    ManualClock clock;
    TibrelPunch punch;
};
} // namespace

TEST_P (FilterPunch, PeakBandsSettleOnTheirBellAndGoldenBand)
{
    for (size_t band : { 0u, 1u })
    {
        const auto F = punchBands[band].frequency;
        const auto g = gainDb (band);
        // Band 0 at level 1 has g = 2, giving c = 0.387·2/12 + 0.28 ≈ 0.345.
        const auto c = peakQuality (g);
        const auto h = impulseResponseOf (punch.getBand (band));

        // The points span two octaves below to three octaves above the centre, plus the golden
        // centre.
        for (auto ratio : { 0.25, 1.0 / phi, 1.0, 2.0, 8.0 })
        {
            const auto f = ratio * F;
            // The main bell at F with gain g is multiplied by the golden band at F/phi with gain
            // g/-phi. Both use the same quality c, so 2 dB pairs with about -1.24 dB.
            const auto expected = peakPrototype (warpedS (f, F, rate), c, dbToGain (g))
                                * peakPrototype (warpedS (f, F / phi, rate), c, dbToGain (g / -phi));
            EXPECT_NEAR (toDb (magnitudeAt (h, f, rate)), toDb (std::abs (expected)), 1.0e-3)
                << "band " << band + 1 << " at " << f << " Hz";
        }
    }
}

TEST_P (FilterPunch, MatchedZBandsSettleOnTheirBellAndGoldenBand)
{
    for (size_t band : { 2u, 3u })
    {
        const auto F = punchBands[band].frequency;
        const auto g = gainDb (band);
        const auto c = matchedZQuality (F, g, rate);
        auto& filter = punch.getBand (band);
        // Setup switches golden on for bands 0 to 2 only, so here it is on for band 2 and off for
        // band 3.
        const auto golden = filter.getUseGoldenBand();

        // Each section has its gain at its own centre.
        EXPECT_NEAR (std::abs (sectionResponse (filter.getMainBell().getCoefficients (0), F, rate)), dbToGain (g), 1.0e-5);
        if (golden)
        {
            EXPECT_NEAR (std::abs (sectionResponse (filter.getGoldenBand().getCoefficients (0), F / phi, rate)),
                         dbToGain (g / -phi), 1.0e-5);
        }

        // Together: flat at DC and the product of the analog Nyquist gains at Nyquist.
        const auto h = impulseResponseOf (filter);
        // One quality c serves both sections. Each section's gain and Q are clamped inside
        // matchedZNyquistGain.
        auto nyquist = matchedZNyquistGain (F, c, dbToGain (g), rate);
        if (golden)
            nyquist *= matchedZNyquistGain (F / phi, c, dbToGain (g / -phi), rate);

        EXPECT_NEAR (magnitudeAt (h, 0.0, rate), 1.0, 1.0e-6) << "band " << band + 1;
        EXPECT_NEAR (magnitudeAt (h, rate / 2.0, rate), nyquist, 1.0e-5) << "band " << band + 1;
    }
}

TEST_P (FilterPunch, LevelsOtherThanOneAndTwoLeaveTheBandsAsTheyAre)
{
    // Out-of-range levels are stored and reported back, but each band keeps the frequency and gain
    // of the parameter's level.
    for (int level : { 3, 0, -1 })
    {
        punch.setPunchLevel (level);
        EXPECT_EQ (punch.getPunchLevel(), level);

        for (size_t band = 0; band < TibrelPunch::numBands; ++band)
        {
            EXPECT_EQ (punch.getBand (band).getFrequency(), (float) punchBands[band].frequency);
            EXPECT_EQ (punch.getBand (band).getGainDb(), (float) gainDb (band));
        }
    }
}

// Only levels 1 and 2 have a column in punchBands.
INSTANTIATE_TEST_SUITE_P (FilterLevels, FilterPunch, ::testing::Values (1, 2));

TEST (FilterPunchSetup, PreparationSwitchesTheGoldenBandOnForTheLowerThree)
{
    TibrelPunch punch;
    punch.prepare ({ 44100.0, 256, 2 });

    for (size_t band = 0; band < TibrelPunch::numBands; ++band)
    {
        // Preparing alone, at level 0, turns golden on for bands 0, 1 and 2 and leaves no band
        // flat.
        EXPECT_EQ (punch.getBand (band).getUseGoldenBand(), band < 3);
        EXPECT_FALSE (punch.getBand (band).isFlat());
    }

    EXPECT_EQ (punch.getPunchLevel(), 0);
    EXPECT_EQ (punch.getBand (0).getFilterType(), MSIIR::peak);
    EXPECT_EQ (punch.getBand (3).getFilterType(), MSIIR::matchedZBell);
}

TEST (FilterPunchSetup, BaseQualityOfTheReferenceSettings)
{
    // These values match the closed forms: peakQuality(-2) ≈ 0.416 and peakQuality(6.5) ≈ 0.490.
    // matchedZQuality(2169.5, 5.91, 44100) ≈ 1.246 − 1.534 + 0.632 ≈ 0.344.
    EXPECT_NEAR (MSFilter::baseQuality (MSIIR::peak, 1000.0f, -2.0f, 44100.0), 0.416, 0.001);
    EXPECT_NEAR (MSFilter::baseQuality (MSIIR::peak, 1000.0f, 6.5f, 44100.0), 0.490, 0.001);
    EXPECT_NEAR (MSFilter::baseQuality (MSIIR::matchedZBell, 2169.5f, 5.91f, 44100.0), 0.344, 0.001);
}

namespace
{
struct BellCase
{
    // gainDb is in decibels, unlike the linear gain in the matched-Z tests.
    double gainDb;
    bool golden;
};

class FilterMSFilterBell : public ::testing::TestWithParam<BellCase> {};
} // namespace

TEST_P (FilterMSFilterBell, CutsAddTheCompanionAtTwiceTheQuality)
{
    const auto [g, golden] = GetParam();
    const auto F = 1000.0;
    ManualClock clock;
    auto filter = makeSettledBell (clock, MSIIR::peak, (float) F, (float) g, golden);

    const auto c = peakQuality (g);
    // For cuts, -6 dB gives 2.2 − 1.1 = 1.1 and -11 dB gives about 1.183. The boost value of 1 is
    // never used, because the companion term only applies when g < 0.
    const auto companionGain = g >= 0.0 ? 1.0 : 2.2 - ((g + 12.0) * 0.20000005 / 12.0 + 1.0);
    const auto h = impulseResponseOf (*filter);

    for (auto f : { 200.0, F / phi, F, 2500.0 })
    {
        const auto s = warpedS (f, F, rate);
        auto expected = peakPrototype (s, c, dbToGain (g));
        if (g < 0.0)
            expected *= peakPrototype (s, 2.0 * c, companionGain);
        if (golden)
            expected *= peakPrototype (warpedS (f, F / phi, rate), c, dbToGain (g / -phi));

        EXPECT_NEAR (toDb (magnitudeAt (h, f, rate)), toDb (std::abs (expected)), 1.0e-3) << "at " << f << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P (FilterGains, FilterMSFilterBell,
                          ::testing::Values (BellCase { -6.0, false }, BellCase { -6.0, true },
                                             BellCase { 4.0, false }, BellCase { 4.0, true },
                                             BellCase { -11.0, true }));

TEST (FilterMSFilter, SectionsFollowTheMainBellAtTheNextRefresh)
{
    ManualClock clock;
    auto holder = makeSettledBell (clock, MSIIR::peak, 1000.0f, -3.0f, true);
    auto& filter = *holder;
    // Before the change, the companion bell sits at 1000 Hz.
    ASSERT_EQ (filter.getCompanionBell().getFilterFreq (0), 1000.0f);

    const auto process = [&] (juce::AudioBuffer<double>& b) { filter.process (b); };
    filter.setFrequency (2000.0f);
    filter.updateAE();

    // The clock stands still: the main bell glides, the others wait.
    runCalls (process, clock, 30, 0);
    // With the clock still, the main bell reaches 2000 Hz within 30 calls, while companion and
    // golden stay at their old centres.
    EXPECT_EQ (filter.getMainBell().getFilterFreq (0), 2000.0f);
    EXPECT_EQ (filter.getCompanionBell().getFilterFreq (0), 1000.0f);
    EXPECT_EQ (filter.getGoldenBand().getFilterFreq (0), (float) (1000.0 / phi));

    // 46 ms is not yet a refresh period of 46.97 ms.
    runCalls (process, clock, 1, 46);
    // Still inside the 46.97 ms period, so the companion is unchanged.
    runCalls (process, clock, 30, 0);
    EXPECT_EQ (filter.getCompanionBell().getFilterFreq (0), 1000.0f);

    // One more millisecond makes 47 ms since the change. That passes the period, and both
    // dependent sections move to the new centre.
    runCalls (process, clock, 1, 1);
    runCalls (process, clock, 30, 0);
    EXPECT_EQ (filter.getCompanionBell().getFilterFreq (0), 2000.0f);
    EXPECT_EQ (filter.getGoldenBand().getFilterFreq (0), (float) (2000.0 / phi));
}

TEST (FilterMSFilter, FlatLeavesTheAudioUntouched)
{
    ManualClock clock;
    auto filter = makeSettledBell (clock, MSIIR::matchedZBell, 3000.0f, 6.0f, true);
    // Flat is set after settling and must pass two channels of noise through unchanged.
    filter->setFlat (true);

    EXPECT_TRUE (leavesNoiseUntouched ([&] (juce::AudioBuffer<double>& b) { filter->process (b); }, 2, 256));
}

TEST (FilterMSFilter, MainBellGainFloorsAtMinus100dB)
{
    // 10^(0.05 g) for g > -100 dB, else 0: a bell of -100 dB stays finite and stable.
    ManualClock clock;
    // At -120 dB, below the floor, the main bell's gain must be exactly 0. Its response must stay
    // finite and fall below 1e-3 at the centre.
    auto filter = makeSettledBell (clock, MSIIR::peak, 500.0f, -120.0f, false);

    EXPECT_EQ (filter->getMainBell().getQGain (0), 0.0f);
    const auto h = impulseResponseOf (*filter);
    EXPECT_TRUE (allFinite (h));
    EXPECT_LT (magnitudeAt (h, 500.0, rate), 1.0e-3);
}
