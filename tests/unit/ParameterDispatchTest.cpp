/*
 * Checks that PluginProcessor::parameterChanged, given values in each parameter's own units,
 * carries every change to the right building block: gains, punch, filters, compressor, equaliser
 * bands and transformer filters. Each case starts from a new processor. Voicing switches and the
 * oversampling switch changed off the message thread are held back until carryOutRequests runs,
 * which is also where the equaliser is re-prepared and its latency reported. A table of every
 * atomic mirror member and its default checks that the mirrors start at their parameters' defaults
 * and that each change lands only in its own mirror.
 */
#include <gtest/gtest.h>

#include "processor/EqTables.h"
#include "processor/Globals.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <thread>

// Parameter changes and the building-block settings they must produce. The
// expected values are worked out here from the laws and the raw tables, not
// through the processor's own lookups.
namespace
{
    // NaN and infinity stand for out-of-range values in the clamping cases.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    // The dB-to-gain law in single precision, widened to double. -6 dB gives about 0.501, and -100
    // dB or less gives 0.
    double singleLaw (float db) { return db > -100.0f ? (double) std::pow (10.0f, 0.05f * db) : 0.0; }

    // std::round takes halves away from zero, so 2.5 becomes 3.
    double nearest (double x) { return std::round (x); }

    float fullScaleStep (int position)
    {
        // Maps a gain position to whole dB. Positions 1 to 5 give 2, 4, 6, 9 and 12; for position
        // 5, 5^1.25272 x 1.56076 + 0.159416 is about 11.88, rounded to 12. Position 0 gives 0, and
        // negative positions mirror the positive ones.
        const auto magnitude = nearest (std::pow ((double) std::abs (position), 1.25272) * 1.56076 + 0.159416);
        return (float) (position > 0 ? magnitude : -magnitude);
    }

    float multiplierOf (int position)
    {
        // Positions 0, 1 and 2 give 0.25, 0.5 and 1.0. For position 2, 2^1.58496 is about 3, times
        // 25 plus 25 is 100, and 100 over 100 is 1.0.
        return (float) (nearest (std::pow ((double) position, 1.58496) * 25.0 + 25.0) / 100.0);
    }

    // The last row whose first three columns equal the keys.
    template <size_t Rows, size_t Columns>
    const float* rowWithKeys (const float (&table)[Rows][Columns], float a, float b, float c)
    {
        // Keeps the last match, so duplicated keys resolve to the later row, and returns nullptr
        // when nothing matches. The keys are compared exactly.
        const float* found = nullptr;

        for (const auto& row : table)
            if (row[0] == a && row[1] == b && row[2] == c)
                found = row;

        return found;
    }

    // Shelf rows: full-scale step, nominal, percent.
    template <size_t Rows, size_t Columns>
    const float* shelfRow (const float (&table)[Rows][Columns], float nominal, float multiplier, float gainDb)
    {
        const float* found = nullptr;

        // The nominal must match exactly, the percent column over 100 must equal the multiplier,
        // and the step times the multiplier must equal the band's dB. For example, step 12 at 100
        // percent is +12 dB.
        for (const auto& row : table)
            if (row[1] == nominal && row[2] / 100.0f == multiplier && row[0] * multiplier == gainDb)
                found = row;

        return found;
    }

    // The section's frequency after its parameter ramp has run out.
    float settledFrequency (MSIIR& filter, int channel)
    {
        // One two-channel sample per call, cleared each time, so that only the ramp moves the
        // frequency across the thousand calls.
        juce::AudioBuffer<double> silence (2, 1);

        for (int call = 0; call < 1000; ++call)
        {
            silence.clear();
            filter.process (silence);
        }

        return filter.getFilterFreq (channel);
    }

    std::unique_ptr<PluginProcessor> freshProcessor()
    {
        // Each case gets its own processor, so no earlier change leaks into the next check.
        return std::make_unique<PluginProcessor>();
    }

    //==========================================================================
    struct BlockCase
    {
        // id refers to one of PluginProcessor's static parameter ids; check runs the assertions on
        // the processor after the change.
        const char* name;
        const juce::String& id;
        float value;
        std::function<void (PluginProcessor&)> check;
    };

    TEST (ParameterDispatch, EachChangeReachesItsBuildingBlock)
    {
        const BlockCase cases[] = {
            { "Input -6 dB", PluginProcessor::pInputSlider, -6.0f,
              [] (PluginProcessor& p) { EXPECT_EQ (p.inputGain->getTargetGain(), singleLaw (-6.0f)); } },
            { "Comp Out -6 dB", PluginProcessor::pCompOutSlider, -6.0f,
              [] (PluginProcessor& p) { EXPECT_NEAR (p.compOutGain->getTargetGain(), 0.501, 0.001); } },
            { "Comp Out 0 dB", PluginProcessor::pCompOutSlider, 0.0f,
              [] (PluginProcessor& p) { EXPECT_EQ (p.compOutGain->getTargetGain(), 1.0); } },
            { "EQ Trim Out +3.5 dB", PluginProcessor::pEqOutGainSlider, 3.5f,
              [] (PluginProcessor& p) { EXPECT_EQ (p.eqOutGain->getTargetGain(), singleLaw (3.5f)); } },
            { "L Fader -12 dB", PluginProcessor::pMainOutLSlider, -12.0f,
              [] (PluginProcessor& p) { EXPECT_EQ (p.mainOutLGain->getTargetGain(), singleLaw (-12.0f));
                                        // Moving L leaves R at unity gain; the R case below checks
                                        // the reverse.
                                        EXPECT_EQ (p.mainOutRGain->getTargetGain(), 1.0); } },
            { "R Fader +7.25 dB", PluginProcessor::pMainOutRSlider, 7.25f,
              [] (PluginProcessor& p) { EXPECT_EQ (p.mainOutRGain->getTargetGain(), singleLaw (7.25f));
                                        EXPECT_EQ (p.mainOutLGain->getTargetGain(), 1.0); } },
            { "Punch 2", PluginProcessor::pPunchSldr, 2.0f,
              [] (PluginProcessor& p) { EXPECT_EQ (p.punch.getPunchLevel(), 2); } },
            { "Punch above its range", PluginProcessor::pPunchSldr, 40.0f,
              [] (PluginProcessor& p) { EXPECT_EQ (p.punch.getPunchLevel(), 2); } },
            { "Punch not a number", PluginProcessor::pPunchSldr, nan,
              [] (PluginProcessor& p) { EXPECT_EQ (p.punch.getPunchLevel(), 0); } },
            { "SC/HP on", PluginProcessor::pSCHPButton, 1.0f,
              [] (PluginProcessor& p) { EXPECT_EQ (settledFrequency (*p.scHighPass, 0), 80.6f);
                                        // Both channels of the side-chain filter must settle to
                                        // the same frequency, 80.6 Hz when on and 19 Hz when off.
                                        EXPECT_EQ (settledFrequency (*p.scHighPass, 1), 80.6f); } },
            { "SC/HP off", PluginProcessor::pSCHPButton, 0.0f,
              [] (PluginProcessor& p) { EXPECT_EQ (settledFrequency (*p.scHighPass, 0), 19.0f);
                                        EXPECT_EQ (settledFrequency (*p.scHighPass, 1), 19.0f); } },
            { "HPF position 3", PluginProcessor::pHpfSlider, 3.0f,
              [] (PluginProcessor& p) { EXPECT_EQ (p.hpFilter.getFrequency(), (double) Globals::HPFFreqPointsArray[3]);
                                        // HPF position 3 takes entry 3 of both the frequency and
                                        // the resonance table; in the next case, infinity clamps
                                        // to entry 4.
                                        EXPECT_EQ (p.hpFilter.getQ(), (double) Globals::HPFResPointsArray[3]); } },
            { "HPF beyond its table", PluginProcessor::pHpfSlider, inf,
              [] (PluginProcessor& p) { EXPECT_EQ (p.hpFilter.getFrequency(), (double) Globals::HPFFreqPointsArray[4]); } },
            { "LPF position 1", PluginProcessor::pLpfSlider, 1.0f,
              [] (PluginProcessor& p) { EXPECT_EQ (p.lpFilter.getFrequency(), (double) Globals::LPFFreqPointsArray[1]);
                                        // In the next case, a negative LPF position clamps to
                                        // entry 0.
                                        EXPECT_EQ (p.lpFilter.getQ(), (double) Globals::LPFResPointsArray[1]); } },
            { "LPF below its table", PluginProcessor::pLpfSlider, -3.0f,
              [] (PluginProcessor& p) { EXPECT_EQ (p.lpFilter.getFrequency(), (double) Globals::LPFFreqPointsArray[0]); } },
            { "Smooth on", PluginProcessor::pBoostEngineBtn, 1.0f,
              [] (PluginProcessor& p)
              {
                  // Smooth on must reach all nine filter blocks and the three side-chain filters,
                  // whose flag is atomic.
                  for (auto* band : { &p.lBand, &p.lmBand, &p.mhBand, &p.hBand, &p.txtrFilter, &p.txhpFilter,
                                      &p.lpFilter, &p.hpFilter, &p.ultrasonicLpfFilter })
                      EXPECT_TRUE (band->getSmoothRandom()) << band->getName();
                  for (auto* filter : { p.scHighPass.get(), p.scHighShelf.get(), p.scLowShelf.get() })
                      EXPECT_TRUE (filter->smoothRandom.load());
              } },
            { "Smooth off", PluginProcessor::pBoostEngineBtn, 0.0f,
              [] (PluginProcessor& p)
              {
                  // The off case checks a subset of the same blocks.
                  for (auto* band : { &p.lBand, &p.hBand, &p.txtrFilter, &p.ultrasonicLpfFilter })
                      EXPECT_FALSE (band->getSmoothRandom()) << band->getName();
                  EXPECT_FALSE (p.scLowShelf->smoothRandom.load());
              } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            auto processor = freshProcessor();
            // The value is passed in the parameter's own units, for example -6 dB, not normalised.
            processor->parameterChanged (c.id, c.value);
            c.check (*processor);
        }
    }

    // The compressor's settings show in its static curve: with a hard knee, a
    // steady level of 0 dB above a threshold T at ratio R is reduced by
    // T (1 - 1/R) dB.
    TEST (ParameterDispatch, ThresholdAndRatioPositionReachTheCompressor)
    {
        // ratio is the ratio expected for the position: 0 gives 1.2, and 1 gives 1.8. The
        // out-of-range positions 9 and -2 clamp to 1.8 and 1.2.
        struct Case { float threshold, ratioPosition; float ratio; };
        const Case cases[] = { { -20.0f, 0.0f, 1.2f }, { -20.0f, 1.0f, 1.8f }, { -35.5f, 1.0f, 1.8f },
                               { -10.0f, 9.0f, 1.8f }, { -10.0f, -2.0f, 1.2f } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.threshold) + " dB, ratio position " + juce::String (c.ratioPosition));
            auto processor = freshProcessor();
            // A hard knee makes the static curve a straight line above the threshold, so the
            // formula holds to the 0.01 dB tolerance.
            processor->compressor->setKnee (0.0);
            processor->parameterChanged (PluginProcessor::pThresholdSlider, c.threshold);
            processor->parameterChanged (PluginProcessor::pRatioSlider, c.ratioPosition);
            processor->compressor->beginBlock();

            int rangeActive = 0;
            // Static gain for an input of 1.0 (0 dB). For example, -20 dB at ratio 1.2 gives -20 x
            // (1 - 1/1.2), about -3.33 dB. rangeActive is only an out parameter here.
            const auto gainDb = 20.0 * std::log10 ((double) processor->compressor->getStaticGain (1.0, rangeActive));
            EXPECT_NEAR (gainDb, (double) c.threshold * (1.0 - 1.0 / (double) c.ratio), 0.01);
        }
    }

    TEST (ParameterDispatch, CompActvOrBypassOffClearsTheGainReduction)
    {
        struct Case { const juce::String& id; float value; bool cleared; };
        // Setting either Comp or Bypass to 0 zeroes the meter value; setting it to 1, or changing
        // an unrelated parameter, leaves the 4.5.
        const Case cases[] = { { PluginProcessor::pCompButton, 0.0f, true }, { PluginProcessor::pBypassBtn, 0.0f, true },
                               { PluginProcessor::pCompButton, 1.0f, false }, { PluginProcessor::pBypassBtn, 1.0f, false },
                               { PluginProcessor::pInputSlider, 0.0f, false } };

        for (const auto& c : cases)
        {
            auto processor = freshProcessor();
            // A non-zero meter reading, so that a clearing change shows.
            processor->grMeterValue = 4.5f;
            processor->parameterChanged (c.id, c.value);
            EXPECT_EQ (processor->getGainReduction(), c.cleared ? 0.0f : 4.5f) << c.id << " = " << c.value;
        }
    }

    //==========================================================================
    // The equaliser: one band at a time, set through its controls in the order
    // a panel would, checked against the tables.
    enum class Band { low, lowMid, midHigh, high };

    struct EqCase
    {
        Band band;
        // Positions are floats so that NaN and infinity can be passed.
        float frequencyPosition, gainPosition, multiplierPosition;
        bool shelf;   // low and high band only
    };

    struct BandControls
    {
        // References to PluginProcessor's static ids, plus the band's table of nominal
        // frequencies, indexed by frequency position.
        const juce::String& frequency;
        const juce::String& gain;
        const juce::Array<float>& nominals;
    };

    BandControls controlsOf (Band band)
    {
        switch (band)
        {
            case Band::low:     return { PluginProcessor::pEqLFreqSlider, PluginProcessor::pEqLGainSlider, LBandFreqPointsArray };
            case Band::lowMid:  return { PluginProcessor::pEqLMFreqSlider, PluginProcessor::pEqLMGainSlider, LMBandFreqPointsArray };
            case Band::midHigh: return { PluginProcessor::pEqMHFreqSlider, PluginProcessor::pEqMHGainSlider, MHBandFreqPointsArray };
            case Band::high:    return { PluginProcessor::pEqHFreqSlider, PluginProcessor::pEqHGainSlider, HBandFreqPointsArray };
        }

        // Reached only for a value outside the four bands; it falls back to the low band.
        return { PluginProcessor::pEqLFreqSlider, PluginProcessor::pEqLGainSlider, LBandFreqPointsArray };
    }

    API5500<double>& bandOf (PluginProcessor& p, Band band)
    {
        return band == Band::low ? p.lBand : band == Band::lowMid ? p.lmBand : band == Band::midHigh ? p.mhBand : p.hBand;
    }

    int positionIn (float value, int first, int last)
    {
        // Clamps to [first, last] and truncates toward zero, so -8 in [-5, 5] gives -5 and
        // infinity gives the last position. NaN gives 0 whatever the range, which makes a NaN gain
        // flat.
        return std::isnan (value) ? 0 : (int) std::max ((float) first, std::min ((float) last, value));
    }

    void checkBand (const EqCase& c)
    {
        auto processor = freshProcessor();
        const auto controls = controlsOf (c.band);

        // On the low and high shelf switches, 0 selects shelf and 1 selects peak.
        if (c.band == Band::low)
            processor->parameterChanged (PluginProcessor::pPeakLowShelfSlider, c.shelf ? 0.0f : 1.0f);
        if (c.band == Band::high)
            processor->parameterChanged (PluginProcessor::pPeakHighShelfSlider, c.shelf ? 0.0f : 1.0f);

        // Multiplier, then frequency, then gain: the gain change comes last, after every key it is
        // looked up with is in place.
        processor->parameterChanged (PluginProcessor::pEqGainXSlider, c.multiplierPosition);
        processor->parameterChanged (controls.frequency, c.frequencyPosition);
        processor->parameterChanged (controls.gain, c.gainPosition);

        const auto& band = bandOf (*processor, c.band);
        // For example, {low, 2, 3, 2}: gain position 3 is step 6 and row 2 is multiplier 1.0, so
        // the band gets 6 dB at nominal entry 2.
        const auto gainPosition = positionIn (c.gainPosition, -5, 5);
        const auto row = positionIn (c.multiplierPosition, 0, 2);
        const auto multiplier = multiplierOf (row);
        const auto gainDb = fullScaleStep (gainPosition) * multiplier;
        const auto nominal = controls.nominals[positionIn (c.frequencyPosition, 0, 6)];

        EXPECT_EQ (processor->eqGainMultiplier.load(), multiplier);

        // Peak cases expect bell mode on any band; shelf cases expect low or high shelf according
        // to the band.
        const auto expectedType = ! c.shelf ? API5500<double>::bellMode
                                : c.band == Band::low ? API5500<double>::lowShelfMode : API5500<double>::highShelfMode;
        EXPECT_EQ (band.getType(), expectedType);

        // A 0 dB band, in either mode, has gain 0 and a dry mix of 1, and nothing else is checked.
        if (gainDb == 0.0f)
        {
            EXPECT_EQ (band.getGain(), 0.0);
            EXPECT_EQ (band.getBandMixGain(), 1.0);
            return;
        }

        if (c.shelf)
        {
            // Shelf rows hold frequency, Q, gain and random depth in columns 3 to 6.
            const auto* r = shelfRow (c.band == Band::low ? LShelfPointsArray : HShelfPointsArray, nominal, multiplier, gainDb);
            ASSERT_NE (r, nullptr);
            EXPECT_EQ (band.getFrequency(), (double) r[3]);
            EXPECT_EQ (band.getQ(), (double) r[4]);
            EXPECT_EQ (band.getGain(), (double) r[5]);
            EXPECT_EQ (band.getRandDepth(), (double) r[6]);

            if (c.band == Band::high)
            {
                const auto* dry = shelfRow (HBandRevGainPoints, nominal, multiplier, gainDb);
                // Column 3 of the high band's dry table is in dB; no row means 0 dB, a factor of
                // 1.
                const auto dryDb = dry != nullptr ? (double) dry[3] : 0.0;
                EXPECT_NEAR (band.getBandMixGain(), std::pow (10.0, dryDb / 20.0), 1.0e-12);
            }

            return;
        }

        const auto boost = gainDb > 0.0f;
        // Peak tables are indexed by multiplier row and by |gain position| - 1, so positions ±1 to
        // ±5 map to columns 0 to 4. The sign picks the boost or the notch table.
        const auto column = (size_t) (std::abs (gainPosition) - 1);
        const auto& rand = boost ? PeakRandPoints : NotchRandPoints;
        EXPECT_EQ (band.getRandDepth(), (double) rand[row][column]);

        if (c.band == Band::high)
        {
            // The high band's peak rows carry their own gain, Q and frequency in columns 3, 4 and
            // 5.
            const auto* r = rowWithKeys (HBandPointsArray, nominal, multiplier, gainDb);
            ASSERT_NE (r, nullptr);
            EXPECT_EQ (band.getGain(), (double) r[3]);
            EXPECT_EQ (band.getQ(), (double) r[4]);
            EXPECT_EQ (band.getFrequency(), (double) r[5]);
            return;
        }

        // The other bands take only the centre frequency, column 3, from their own table; gain and
        // Q come from the shared peak or notch tables.
        const auto& centres = c.band == Band::low ? LBandPointsArray : c.band == Band::lowMid ? LMBandPointsArray : MHBandPointsArray;
        const auto* r = rowWithKeys (centres, nominal, multiplier, gainDb);
        ASSERT_NE (r, nullptr);
        EXPECT_EQ (band.getFrequency(), (double) r[3]);
        EXPECT_EQ (band.getGain(), (double) (boost ? PeakGainPoints : NotchGainPoints)[row][column]);
        EXPECT_EQ (band.getQ(), (double) (boost ? PeakQPoints : NotchQPoints)[row][column]);
    }

    TEST (ParameterDispatch, EqualiserBandsTakeTheirCurveRows)
    {
        // Two traces. {low, nan, 2, nan} gives frequency entry 0, row 0 (0.25) and step 4, so 1
        // dB. {high, inf, -inf, inf, shelf} gives entry 6, row 2 and step -12, so a -12 dB shelf.
        const EqCase cases[] = {
            { Band::low, 2, 3, 2, false },          // peak boost
            { Band::low, 6, -5, 0, false },         // peak cut at a quarter
            { Band::low, 4, 3, 2, true },           // low shelf
            { Band::low, 0, 0, 2, true },           // flat shelf
            { Band::lowMid, 4, 3, 2, false },
            { Band::lowMid, 1, -2, 1, false },
            { Band::midHigh, 5, 5, 1, false },
            { Band::midHigh, 0, -1, 2, false },
            { Band::high, 0, 5, 2, true },          // +12 dB shelf at 2500 Hz: a dry factor below 0 dB
            { Band::high, 3, -4, 0, true },
            { Band::high, 6, 4, 2, false },         // high band peak
            { Band::high, 2, -3, 1, false },
            { Band::lowMid, 3, 0, 2, false },       // flat
            // Out of range or not a number: clamped to the nearest position.
            { Band::lowMid, 40, 9, 7, false },
            { Band::midHigh, -3, -8, -1, false },
            { Band::low, nan, 2, nan, false },
            { Band::high, inf, -inf, inf, true },
            { Band::low, 1, nan, 2, false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE ("band " + std::to_string ((int) c.band) + " freq " + std::to_string (c.frequencyPosition)
                          + " gain " + std::to_string (c.gainPosition) + " mult " + std::to_string (c.multiplierPosition)
                          + (c.shelf ? " shelf" : " peak"));
            checkBand (c);
        }
    }

    TEST (ParameterDispatch, HighShelfDryFactorSurvivesASwitchToPeakUntilTheBandGoesFlat)
    {
        auto processor = freshProcessor();
        // Shelf mode, frequency entry 0, gain position 5 and the default multiplier position 2
        // give the +12 dB high shelf. Its dry entry is -5.65 dB, a factor of about 0.522.
        processor->parameterChanged (PluginProcessor::pPeakHighShelfSlider, 0.0f);
        processor->parameterChanged (PluginProcessor::pEqHFreqSlider, 0.0f);
        processor->parameterChanged (PluginProcessor::pEqHGainSlider, 5.0f);
        const auto shelfDry = std::pow (10.0, -5.65 / 20.0);
        EXPECT_NEAR (processor->hBand.getBandMixGain(), shelfDry, 1.0e-6);

        // Switching to peak alone leaves the dry factor as it was.
        processor->parameterChanged (PluginProcessor::pPeakHighShelfSlider, 1.0f);
        EXPECT_NEAR (processor->hBand.getBandMixGain(), shelfDry, 1.0e-6);

        // Only a flat gain resets the dry factor to 1.
        processor->parameterChanged (PluginProcessor::pEqHGainSlider, 0.0f);
        EXPECT_EQ (processor->hBand.getBandMixGain(), 1.0);
    }

    TEST (ParameterDispatch, MultiplierRecomputesEveryBandAndTheGainTextFollows)
    {
        auto processor = freshProcessor();
        // These changes go through the parameter objects rather than parameterChanged, and the
        // displayed text comes from the parameter, reflecting the multiplied dB.
        auto* lGain = processor->apvts.getParameter (PluginProcessor::pEqLGainSlider);
        auto* multiplier = processor->apvts.getParameter (PluginProcessor::pEqGainXSlider);

        lGain->setValueNotifyingHost (lGain->convertTo0to1 (-4.0f));
        multiplier->setValueNotifyingHost (multiplier->convertTo0to1 (1.0f));
        // Position -4 is step -9, times 0.5 for multiplier position 1, which gives -4.50.
        EXPECT_EQ (lGain->getText (lGain->getValue(), 10), "-4.50");

        // Mid-high and high get position 5 before the multiplier changes, so the later change must
        // recompute them.
        processor->parameterChanged (PluginProcessor::pEqMHGainSlider, 5.0f);
        processor->parameterChanged (PluginProcessor::pEqHGainSlider, 5.0f);
        multiplier->setValueNotifyingHost (multiplier->convertTo0to1 (0.0f));
        // At multiplier position 0 (0.25), position 5 reads 12 x 0.25 = 3.00.
        EXPECT_EQ (lGain->getText (lGain->convertTo0to1 (5.0f), 10), "3.00");

        // Every band now runs its quarter-multiplier row.
        for (const auto* band : { &processor->mhBand, &processor->hBand })
            EXPECT_EQ (band->getRandDepth(), (double) PeakRandPoints[0][4]) << band->getName();
    }

    //==========================================================================
    TEST (ParameterDispatch, TransformerRowsReachBothFilters)
    {
        // Types 0 to 3 against amount positions 0 to 2, which map to 0.25, 0.5 and 1.0 in the same
        // way as the multiplier.
        for (int type = 0; type <= 3; ++type)
        {
            for (int position = 0; position <= 2; ++position)
            {
                SCOPED_TRACE ("type " + std::to_string (type) + " amount position " + std::to_string (position));
                auto processor = freshProcessor();
                // Read before any change, to show that type 3 leaves the filter alone.
                const auto untouchedFrequency = processor->txtrFilter.getFrequency();
                processor->parameterChanged (PluginProcessor::pTXEmuTypeSlider, (float) type);
                processor->parameterChanged (PluginProcessor::pTXEmuSlider, (float) position);

                const auto amount = multiplierOf (position);
                const float* row = nullptr;
                // The last row matching both type and amount, as rowWithKeys would pick.
                for (const auto& r : HpTrPoints)
                    if (r[0] == (float) type && r[1] == amount)
                        row = r;

                if (type == 3)
                {
                    // Type 3 has no rows in the table, and the transformer filter keeps its
                    // untouched frequency.
                    EXPECT_EQ (row, nullptr);
                    EXPECT_EQ (processor->txtrFilter.getFrequency(), untouchedFrequency);
                    continue;
                }

                ASSERT_NE (row, nullptr);
                // Columns 2 to 4 set the high-pass and columns 6 to 9 the transformer filter;
                // their random times are fixed at 60 and 30.
                EXPECT_EQ (processor->txhpFilter.getFrequency(), (double) row[2]);
                EXPECT_EQ (processor->txhpFilter.getQ(), (double) row[3]);
                EXPECT_EQ (processor->txhpFilter.getRandDepth(), (double) row[4]);
                EXPECT_EQ (processor->txhpFilter.getRandTime(), 60.0);
                EXPECT_EQ (processor->txtrFilter.getFrequency(), (double) row[6]);
                EXPECT_EQ (processor->txtrFilter.getQ(), (double) row[7]);
                EXPECT_EQ (processor->txtrFilter.getGain(), (double) row[8]);
                EXPECT_EQ (processor->txtrFilter.getRandDepth(), (double) row[9]);
                EXPECT_EQ (processor->txtrFilter.getRandTime(), 30.0);
            }
        }
    }

    //==========================================================================
    // Stands in for the voicing selection.
    struct RecordingVoicing : VoicingTarget
    {
        void voicingSwitchesChanged() override
        {
            ++switchChanges;
            // Holds the thread of the latest switch notification only.
            onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        }

        // Smooth changes take their own path and carry the value.
        void smoothChanged (float value) override { smoothValues.push_back (value); }

        int switchChanges = 0;
        bool onMessageThread = false;
        std::vector<float> smoothValues;
    };

    TEST (ParameterDispatch, VoicingSwitchesReachTheVoicingSelectionOnTheMessageThread)
    {
        auto processor = freshProcessor();
        RecordingVoicing voicing;
        // A raw pointer. It is cleared at the end because the local voicing, declared after the
        // processor, is destroyed first.
        processor->setVoicingTarget (&voicing);

        // From the test's own thread, each of the four voicing switches reaches the target at
        // once, one call per change.
        for (const auto* id : { &PluginProcessor::pOmbraCreskSlider, &PluginProcessor::px2x8Slider,
                                &PluginProcessor::pLineAmpSlider, &PluginProcessor::pLineAmpModeSlider })
            processor->parameterChanged (*id, 1.0f);

        EXPECT_EQ (voicing.switchChanges, 4);
        EXPECT_EQ (processor->ombraCreskSliderValue.get(), 1.0f) << "the mirror is stored before the hand-over";

        // Two changes from another thread are held back: the target sees nothing until
        // carryOutRequests delivers them.
        std::thread automation ([&]
        {
            processor->parameterChanged (PluginProcessor::pOmbraCreskSlider, 0.0f);
            processor->parameterChanged (PluginProcessor::px2x8Slider, 0.0f);
        });
        automation.join();
        EXPECT_EQ (voicing.switchChanges, 4) << "nothing arrives off the message thread";

        processor->carryOutRequests();
        EXPECT_EQ (voicing.switchChanges, 5) << "two changes, one hand-over";
        EXPECT_TRUE (voicing.onMessageThread);

        // Smooth reaches smoothChanged with its value. Input and the FX switch cause no voicing
        // call, though the FX switch still updates its mirror.
        processor->parameterChanged (PluginProcessor::pBoostEngineBtn, 1.0f);
        processor->parameterChanged (PluginProcessor::pInputSlider, 3.0f);
        processor->parameterChanged (Globals::pFXSwitch, 0.0f);
        EXPECT_EQ (voicing.smoothValues, std::vector<float> { 1.0f });
        EXPECT_EQ (voicing.switchChanges, 5);
        EXPECT_EQ (processor->fxSwitchValue.get(), 0.0f);

        // After detaching, a voicing change reaches nothing.
        processor->setVoicingTarget (nullptr);
        processor->parameterChanged (PluginProcessor::pLineAmpSlider, 0.0f);
        EXPECT_EQ (voicing.switchChanges, 5);
    }

    //==========================================================================
    // OS SW automated on the audio thread: the bands are re-prepared, and the
    // latency reported, only on the message thread; until then the chain and
    // the delay lines stay as the bands were prepared.
    TEST (ThreadHandOver, OversamplingSwitchAutomatedOffTheMessageThread)
    {
        auto processor = freshProcessor();
        auto* eq = processor->apvts.getParameter (PluginProcessor::pEqActvBtn);
        auto* os = processor->apvts.getParameter (PluginProcessor::pOsButton);
        // EQ on, then prepared at 96 kHz with the oversampling switch at its default of 1, so the
        // reported latency is the EQ oversampler's.
        eq->setValueNotifyingHost (1.0f);
        processor->prepareToPlay (96000.0, 256);

        const auto oversampledLatency = (int) processor->eqOversamplers[1]->getLatencyInSamples();
        ASSERT_EQ (processor->getLatencySamples(), oversampledLatency);
        ASSERT_TRUE (processor->isEqualiserRunOversampled());

        juce::AudioBuffer<double> block (2, 256);
        juce::MidiBuffer midi;

        // The switch change and a block run on a separate thread, which plays the audio thread.
        std::thread audio ([&]
        {
            os->setValueNotifyingHost (0.0f);
            block.clear();
            processor->processBlock (block, midi);
        });
        audio.join();

        EXPECT_TRUE (processor->isEqualiserRunOversampled()) << "not re-prepared on the audio thread";
        EXPECT_EQ (processor->getLatencySamples(), oversampledLatency);

        // The message-thread pass re-prepares the EQ at the base rate, 96 kHz, with no
        // oversampling latency.
        processor->carryOutRequests();
        EXPECT_FALSE (processor->isEqualiserRunOversampled());
        EXPECT_EQ (processor->lBand.getSampleRate(), 96000.0);
        EXPECT_EQ (processor->getLatencySamples(), 0);
        EXPECT_FALSE (processor->isSuspended()) << "processing resumes after the re-preparation";

        // Below 88.2 kHz the equaliser stays oversampled whatever the switch.
        processor->prepareToPlay (44100.0, 256);
        EXPECT_TRUE (processor->isEqualiserRunOversampled());
        // The bands run at twice 44.1 kHz.
        EXPECT_EQ (processor->lBand.getSampleRate(), 88200.0);
        EXPECT_EQ (processor->getLatencySamples(), oversampledLatency);
    }

    //==========================================================================
    // A table of every mirror: its parameter (or none), its default.
    struct MirrorCase
    {
        // id is null for the two meter taps, which have no parameter; mirror points to the atomic
        // member.
        const juce::String* id;
        juce::Atomic<float> PluginProcessor::* mirror;
        float defaultValue;
    };

    // Defaults are in each parameter's real units, for example 2 for the EQ multiplier position
    // and 4 for the LPF.
    const MirrorCase mirrorTable[] = {
        { &PluginProcessor::pBypassBtn, &PluginProcessor::bypassBtnValue, 0 },
        { &PluginProcessor::pPhaseBtn, &PluginProcessor::phaseBtnValue, 0 },
        { &PluginProcessor::pInfoDump, &PluginProcessor::infoDumpValue, 0 },
        { &PluginProcessor::pCompButton, &PluginProcessor::compButtonValue, 0 },
        { &PluginProcessor::pRatioSlider, &PluginProcessor::ratioSliderValue, 0 },
        { &PluginProcessor::pSCHPButton, &PluginProcessor::schpButtonValue, 0 },
        { &PluginProcessor::pThresholdSlider, &PluginProcessor::thresholdSliderValue, 0 },
        { &PluginProcessor::pAttackSlider, &PluginProcessor::attackSliderValue, 0 },
        { &PluginProcessor::pReleaseSlider, &PluginProcessor::releaseSliderValue, 0 },
        { &PluginProcessor::pCompOutSlider, &PluginProcessor::compOutSliderValue, 0 },
        { &PluginProcessor::pLpfSlider, &PluginProcessor::lpfSliderValue, 4 },
        { &PluginProcessor::pHpfSlider, &PluginProcessor::hpfSliderValue, 0 },
        { &PluginProcessor::pOsButton, &PluginProcessor::osButtonValue, 1 },
        { &PluginProcessor::pOmbraCreskSlider, &PluginProcessor::ombraCreskSliderValue, 0 },
        { &PluginProcessor::px2x8Slider, &PluginProcessor::x2x8SliderValue, 0 },
        { &PluginProcessor::pLineAmpSlider, &PluginProcessor::lineAmpSliderValue, 1 },
        { &PluginProcessor::pLineAmpModeSlider, &PluginProcessor::lineAmpModeSliderValue, 0 },
        { &PluginProcessor::pMainOutLSlider, &PluginProcessor::mainOutLSliderValue, 0 },
        { &PluginProcessor::pMainOutRSlider, &PluginProcessor::mainOutRSliderValue, 0 },
        { &PluginProcessor::pLinkOutButton, &PluginProcessor::linkOutButtonValue, 1 },
        { &PluginProcessor::pInputSlider, &PluginProcessor::inputSliderValue, 0 },
        { &PluginProcessor::pPeakLowShelfSlider, &PluginProcessor::peakLowShelfSliderValue, 1 },
        { &PluginProcessor::pPeakHighShelfSlider, &PluginProcessor::peakHighShelfSliderValue, 1 },
        { &PluginProcessor::pEqLFreqSlider, &PluginProcessor::eqLFreqSliderValue, 0 },
        { &PluginProcessor::pEqLMFreqSlider, &PluginProcessor::eqLMFreqSliderValue, 0 },
        { &PluginProcessor::pEqMHFreqSlider, &PluginProcessor::eqMHFreqSliderValue, 0 },
        { &PluginProcessor::pEqHFreqSlider, &PluginProcessor::eqHFreqSliderValue, 0 },
        { &PluginProcessor::pEqLGainSlider, &PluginProcessor::eqLGainSliderValue, 0 },
        { &PluginProcessor::pEqLMGainSlider, &PluginProcessor::eqLMGainSliderValue, 0 },
        { &PluginProcessor::pEqMHGainSlider, &PluginProcessor::eqMHGainSliderValue, 0 },
        { &PluginProcessor::pEqHGainSlider, &PluginProcessor::eqHGainSliderValue, 0 },
        { &PluginProcessor::pEqOutGainSlider, &PluginProcessor::eqOutGainSliderValue, 0 },
        { &PluginProcessor::pEqGainXSlider, &PluginProcessor::eqGainXSliderValue, 2 },
        { &PluginProcessor::pEqActvBtn, &PluginProcessor::eqActvBtnValue, 0 },
        { &Globals::pFXSwitch, &PluginProcessor::fxSwitchValue, 1 },
        { &PluginProcessor::pTXEmuTypeSlider, &PluginProcessor::txEmuTypeSliderValue, 3 },
        { &PluginProcessor::pTXEmuSlider, &PluginProcessor::txEmuSliderValue, 0 },
        { &PluginProcessor::pBIASSlider, &PluginProcessor::biasSliderValue, 0 },
        { &PluginProcessor::pAAXgrParam, &PluginProcessor::aaxGrParamValue, 5 },
        { &PluginProcessor::pPunchSldr, &PluginProcessor::punchSldrValue, 0 },
        { &PluginProcessor::pWidenerBtn, &PluginProcessor::widenerBtnValue, 1 },
        { &PluginProcessor::pBoostEngineBtn, &PluginProcessor::boostEngineBtnValue, 0 },
        { nullptr, &PluginProcessor::meterLPosValue, 0 },
        { nullptr, &PluginProcessor::meterRPosValue, 0 },
    };

    TEST (Members, EveryMirrorStartsAtItsParametersDefault)
    {
        PluginProcessor processor;
        int parametersSeen = 0;

        for (const auto& m : mirrorTable)
        {
            const auto name = m.id != nullptr ? *m.id : juce::String ("meter tap");
            EXPECT_EQ ((processor.*m.mirror).get(), m.defaultValue) << name;

            auto* parameter = m.id != nullptr ? processor.apvts.getParameter (*m.id) : nullptr;

            if (parameter == nullptr)
                continue;

            ++parametersSeen;
            // The parameter's normalised default and current value, converted back to real units,
            // must both equal the mirror's default.
            EXPECT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), m.defaultValue) << name;
            EXPECT_EQ (parameter->convertFrom0to1 (parameter->getValue()), m.defaultValue) << name;
        }

        // Only entries with a parameter are counted, so matching parameterIds means no parameter
        // is missing from the table.
        EXPECT_EQ (parametersSeen, processor.parameterIds.size()) << "every parameter has a mirror in the table";
    }

    // A change reaches its own mirror and no other; the info-dump button's and
    // the host's gain-reduction mirrors are never written.
    TEST (Members, EachChangeLandsInItsOwnMirror)
    {
        PluginProcessor processor;

        for (const auto& changed : mirrorTable)
        {
            if (changed.id == nullptr)
                continue;

            // The two ids whose mirror is never written are picked out by address, so each entry
            // must name PluginProcessor's own static string.
            const auto written = changed.id != &PluginProcessor::pInfoDump && changed.id != &PluginProcessor::pAAXgrParam;
            const auto before = (processor.*changed.mirror).get();
            // before + 0.5 differs from every default; for example, ratio 0 becomes 0.5.
            const auto newValue = before + 0.5f;
            processor.parameterChanged (*changed.id, newValue);

            for (const auto& other : mirrorTable)
            {
                // Every other mirror must still hold its default, which relies on the restore at
                // the end of each pass.
                const auto expected = &other == &changed && written ? newValue : other.defaultValue;
                EXPECT_EQ ((processor.*other.mirror).get(), expected)
                    << "after changing " << *changed.id << ": " << (other.id != nullptr ? *other.id : juce::String ("meter tap"));
            }

            // Restoring the old value returns this mirror to its default, so the next pass starts
            // from the defaults.
            processor.parameterChanged (*changed.id, before);
        }
    }
}
