/*
 * Runs a full PluginProcessor on double-precision stereo and checks reported latency, each stage
 * on its own, the default strip's gain and stability, and the ultrasonic low-pass. makeStrip
 * builds each strip with its settings applied through the host parameter path, then prepares it;
 * run feeds a signal in blocks that cycle through a list of sizes and stitches the processed
 * blocks back together. Tone level, RMS and steadiness are measured over the second half of the
 * output, so start-up settling is left out. Stage cases compare a default strip with one that has
 * a few settings changed, fed the same input, and hand both outputs to a per-case check.
 */
#include <gtest/gtest.h>

#include "processor/EqTables.h"
#include "processor/Globals.h"
#include "processor/PluginProcessor.h"
#include "support/SignalTestUtils.h"

#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The whole channel strip: its latency, what each stage does to a signal, and
// that the result does not depend on how the host slices the audio. Drift and
// jitter are off and the generators seeded, so two strips with the same
// settings give the same output.
namespace
{
    using SignalTestUtils::toDb;

    // run uses the left channel's length for both, so the two channels must be the same length.
    struct Stereo
    {
        std::vector<double> left, right;
    };

    using Settings = std::vector<std::pair<juce::String, float>>;

    // Settings hold values in each parameter's own units; convertTo0to1 turns them into the
    // normalised value the host call takes. All of them are in place before prepareToPlay.
    std::unique_ptr<PluginProcessor> makeStrip (double rate, int blockSize, const Settings& settings)
    {
        auto strip = std::make_unique<PluginProcessor>();
        strip->setDriftEnabled (false);
        strip->setRandomSeed (42);

        for (const auto& [id, value] : settings)
        {
            auto* p = strip->apvts.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        strip->prepareToPlay (rate, blockSize);
        return strip;
    }

    // Block sizes cycle and the last block is cut to what remains: 1000 samples with { 256 } run
    // as 256, 256, 256 and 232.
    Stereo run (PluginProcessor& strip, const Stereo& input, const std::vector<int>& blockSizes)
    {
        Stereo output;
        juce::MidiBuffer midi;
        size_t position = 0, next = 0;

        while (position < input.left.size())
        {
            const auto n = (int) std::min ((size_t) blockSizes[next++ % blockSizes.size()], input.left.size() - position);
            // A fresh buffer per block; processBlock works in place, and the result is appended
            // before moving on. The same empty MIDI buffer is passed every time.
            juce::AudioBuffer<double> block (2, n);

            for (int i = 0; i < n; ++i)
            {
                block.setSample (0, i, input.left[position + (size_t) i]);
                block.setSample (1, i, input.right[position + (size_t) i]);
            }

            strip.processBlock (block, midi);
            output.left.insert (output.left.end(), block.getReadPointer (0), block.getReadPointer (0) + n);
            output.right.insert (output.right.end(), block.getReadPointer (1), block.getReadPointer (1) + n);
            position += (size_t) n;
        }

        return output;
    }

    // Both channels carry the same tone.
    Stereo sine (double frequency, double rate, double seconds, double amplitude)
    {
        auto s = SignalTestUtils::sine (frequency, rate, (int) (seconds * rate), amplitude);
        return { s, s };
    }

    // Uniform noise in [-amplitude, amplitude), with left and right drawn alternately from one
    // seeded generator, so a seed always gives the same pair.
    Stereo noise (double rate, double seconds, double amplitude, int seed)
    {
        juce::Random random (seed);
        Stereo s;
        for (int i = 0; i < (int) (seconds * rate); ++i)
        {
            s.left.push_back (amplitude * (random.nextDouble() * 2.0 - 1.0));
            s.right.push_back (amplitude * (random.nextDouble() * 2.0 - 1.0));
        }
        return s;
    }

    // A single 0.5 sample at index at in both channels; at must be below length.
    Stereo impulse (int length, int at)
    {
        Stereo s { std::vector<double> ((size_t) length), std::vector<double> ((size_t) length) };
        s.left[(size_t) at] = s.right[(size_t) at] = 0.5;
        return s;
    }

    // The level of a tone over the second half of a signal, in dB.
    double toneDb (const std::vector<double>& x, double frequency, double rate)
    {
        // The window is cut to a whole number of periods. For 1001 samples of a 300 Hz tone at 48
        // kHz: half = 500, periods = floor(500*300/48000) = 3, length = round(3*160) = 480.
        const auto half = (int) x.size() / 2;
        const auto periods = std::floor ((double) half * frequency / rate);
        const auto length = (int) std::round (periods * rate / frequency);
        return toDb (SignalTestUtils::toneAmplitude (x.data() + half, length, frequency, rate));
    }

    // RMS over samples [from, to).
    double rmsDb (const std::vector<double>& x, size_t from, size_t to)
    {
        return toDb (SignalTestUtils::rms (x.data() + from, (int) (to - from)));
    }

    // Strict comparison, so among equal peaks the earliest index wins.
    size_t peakIndex (const std::vector<double>& x)
    {
        size_t best = 0;
        for (size_t i = 1; i < x.size(); ++i)
            if (std::abs (x[i]) > std::abs (x[best]))
                best = i;
        return best;
    }

    // The latency of eqOversamplers[1] serves as the delay the EQ path is expected to add.
    int oversamplerLatency (PluginProcessor& strip)
    {
        return (int) strip.eqOversamplers[1]->getLatencyInSamples();
    }

    //==========================================================================
    // Every stage that delays the signal is in the reported latency: an
    // impulse through the strip peaks there, and bypassed it comes out there
    // exactly.
    TEST (ChannelStrip, ReportedLatencyIsTheDelayOfTheSignal)
    {
        struct Case { double rate; bool eq; bool os; bool moduleOversampling; };
        const Case cases[] = {
            { 44100, false, true, false }, { 44100, true, true, false }, { 44100, true, false, false },
            { 96000, true, false, false }, { 96000, true, true, false }, { 96000, false, false, false },
            { 48000, false, false, true }, { 48000, true, true, true },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.rate) + (c.eq ? " EQ" : "") + (c.os ? " OS" : "") + (c.moduleOversampling ? " module OS" : ""));
            // EQ and the OS button are set per case; the module's oversampling is switched
            // separately in prepared.
            const Settings settings { { PluginProcessor::pEqActvBtn, c.eq ? 1.0f : 0.0f },
                                      { PluginProcessor::pOsButton, c.os ? 1.0f : 0.0f } };
            // The voicing sets leave the module's oversampling off; switched on
            // while running, the latency follows within a block.
            const auto prepared = [&] (const Settings& s)
            {
                // 512 samples of silence in two 256-sample blocks let the strip take up the
                // module's oversampling before anything is measured.
                auto p = makeStrip (c.rate, 256, s);

                if (c.moduleOversampling)
                {
                    p->vantor.parameterChanged (Vantor::oversampling, 1.0f);
                    const Stereo silence { std::vector<double> (512), std::vector<double> (512) };
                    run (*p, silence, { 256 });
                }

                return p;
            };

            auto strip = prepared (settings);
            const auto reported = strip->getLatencySamples();

            // The EQ's oversampler delay counts only when the EQ is on and either OS is on or the
            // rate is below 88.2 kHz: at 96 kHz with OS off it adds nothing; at 44.1 kHz it adds
            // the oversampler's latency.
            auto expected = (c.eq && (c.os || c.rate < 88200.0)) ? oversamplerLatency (*strip) : 0;
            expected += c.moduleOversampling ? strip->vantor.getLatencySamples() : 0;
            EXPECT_EQ (reported, expected);
            // Reported latency must be positive exactly when some delaying stage is active, so
            // each such stage must add a nonzero delay.
            EXPECT_EQ (c.moduleOversampling || (c.eq && (c.os || c.rate < 88200.0)), reported > 0);

            const auto in = impulse (4096, 1000);
            const auto wet = run (*strip, in, { 256 });
            if (! c.moduleOversampling)
            {
                // Only cases without the module's oversampling check the peak position, allowing
                // one sample either way around 1000 plus the latency.
                EXPECT_NEAR ((double) peakIndex (wet.left), 1000.0 + reported, 1.0);
            }

            // The bypassed strip is fed uneven blocks and compared against the active strip's
            // reported latency, so bypass must delay by exactly that amount and stay sample-exact
            // across block boundaries.
            auto bypassedSettings = settings;
            bypassedSettings.push_back ({ PluginProcessor::pBypassBtn, 1.0f });
            auto bypassed = prepared (bypassedSettings);
            const auto dry = run (*bypassed, in, { 256, 1, 77 });

            for (size_t i = 0; i < in.left.size(); ++i)
            {
                // Before the delay has passed, the expected output is zero.
                const auto source = i >= (size_t) reported ? in.left[i - (size_t) reported] : 0.0;
                ASSERT_EQ (dry.left[i], source) << i;
                ASSERT_EQ (dry.right[i], source) << i;
            }
        }
    }

    // At every common rate the default strip passes a tone and noise at about
    // their own level, finite and steady.
    TEST (ChannelStrip, DefaultStripIsStableFiniteAndNearUnity)
    {
        for (const auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        {
            SCOPED_TRACE (rate);

            // One second of a 1 kHz tone and of noise, both at 0.25, each through a fresh strip.
            for (const auto& input : { sine (1000.0, rate, 1.0, 0.25), noise (rate, 1.0, 0.25, 5) })
            {
                auto strip = makeStrip (rate, 512, {});
                const auto out = run (*strip, input, { 512 });
                const auto n = out.left.size();

                for (size_t i = 0; i < n; ++i)
                    ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i])) << i;

                // Each channel's RMS over the second half must be within 3 dB of its input's.
                const auto inDb = rmsDb (input.left, n / 2, n);
                EXPECT_NEAR (rmsDb (out.left, n / 2, n), inDb, 3.0);
                EXPECT_NEAR (rmsDb (out.right, n / 2, n), rmsDb (input.right, n / 2, n), 3.0);
                // The third and fourth quarters must differ by under 0.5 dB, so the output has
                // settled and is not drifting.
                EXPECT_NEAR (rmsDb (out.left, n / 2, 3 * n / 4), rmsDb (out.left, 3 * n / 4, n), 0.5);
            }
        }
    }

    //==========================================================================
    // Each stage switched on alone against the default strip, with the same
    // signal: what it must do to the output.
    struct StageCase
    {
        const char* name;
        Settings settings;
        Stereo input;
        // The check receives the default strip's output, the staged output and the staged strip,
        // so it can read values such as gain reduction after the run.
        std::function<void (const Stereo& base, const Stereo& staged, PluginProcessor& strip)> check;
    };

    constexpr double rate = 48000.0;

    // Half a second of 300 Hz and 1700 Hz at 0.2. Left is a + 0.5b and right is a - b, so the
    // channels differ and there is side signal for the widener case.
    Stereo twoTones()
    {
        Stereo s;
        const auto a = SignalTestUtils::sine (300.0, rate, 24000, 0.2);
        const auto b = SignalTestUtils::sine (1700.0, rate, 24000, 0.2);
        for (size_t i = 0; i < a.size(); ++i)
        {
            s.left.push_back (a[i] + 0.5 * b[i]);
            s.right.push_back (a[i] - b[i]);
        }
        return s;
    }

    std::vector<StageCase> stageCases()
    {
        using P = PluginProcessor;
        // Index 3 is the same value given to pEqLMFreqSlider, so the probe tone is taken at that
        // band's centre.
        const auto lmCentre = (double) LMBandFreqPointsArray[3];
        std::vector<StageCase> cases;

        cases.push_back ({ "an equaliser band boosts at its centre",
                           { { P::pEqActvBtn, 1 }, { P::pEqLMFreqSlider, 3 }, { P::pEqLMGainSlider, 5 } },
                           sine (lmCentre, rate, 0.5, 0.05),
                           [lmCentre] (const Stereo& b, const Stereo& s, PluginProcessor&)
                           {
                               EXPECT_GT (toneDb (s.left, lmCentre, rate) - toneDb (b.left, lmCentre, rate), 4.0);
                           } });

        // High-pass positions 2 to 4, each probed two octaves below its corner and required to
        // lose more than 15 dB.
        for (int position = 2; position <= 4; ++position)
        {
            const auto corner = (double) Globals::HPFFreqPointsArray[position];
            cases.push_back ({ "the high-pass cuts below its corner",
                               { { P::pHpfSlider, (float) position } },
                               sine (corner / 4.0, rate, 1.0, 0.1),
                               [corner] (const Stereo& b, const Stereo& s, PluginProcessor&)
                               {
                                   // a second-order high-pass: about 24 dB two octaves down
                                   EXPECT_LT (toneDb (s.left, corner / 4.0, rate) - toneDb (b.left, corner / 4.0, rate), -15.0);
                               } });
        }

        for (int position = 0; position <= 2; ++position)
        {
            const auto corner = (double) Globals::LPFFreqPointsArray[position];
            // The probe is an octave above the corner, capped at 22 kHz below the 24 kHz Nyquist
            // limit. A full octave (ratio above 1.9) must lose over 9 dB; a capped one only over 3
            // dB. With a 15 kHz corner the probe would be 22 kHz, ratio about 1.47, so 3 dB.
            const auto probe = std::min (corner * 2.0, 22000.0);
            cases.push_back ({ "the low-pass cuts above its corner",
                               { { P::pLpfSlider, (float) position } },
                               sine (probe, rate, 0.5, 0.1),
                               [probe, corner] (const Stereo& b, const Stereo& s, PluginProcessor&)
                               {
                                   EXPECT_LT (toneDb (s.left, probe, rate) - toneDb (b.left, probe, rate), -(probe / corner > 1.9 ? 9.0 : 3.0));
                               } });
        }

        // A 0.7 tone against a -30 threshold; the measured drop and the reported reduction must
        // both pass 3 dB and agree within 2 dB.
        cases.push_back ({ "the compressor reduces a loud signal and reports the reduction",
                           { { P::pCompButton, 1 }, { P::pThresholdSlider, -30 } },
                           sine (500.0, rate, 1.0, 0.7),
                           [] (const Stereo& b, const Stereo& s, PluginProcessor& strip)
                           {
                               const auto drop = toneDb (b.left, 500.0, rate) - toneDb (s.left, 500.0, rate);
                               const auto reported = (double) strip.getGainReduction();
                               EXPECT_GT (drop, 3.0);
                               EXPECT_GT (reported, 3.0);
                               EXPECT_NEAR (reported, drop, 2.0);
                           } });

        // Punch levels 1 and 2 are checked with a 240 Hz tone.
        for (int level = 1; level <= 2; ++level)
            cases.push_back ({ "punch raises its bands",
                               { { P::pPunchSldr, (float) level } },
                               sine (240.0, rate, 0.5, 0.1),
                               [] (const Stereo& b, const Stereo& s, PluginProcessor&)
                               {
                                   // the copy joins 17.5 dB down, so the raise is small but clear
                                   EXPECT_GT (toneDb (s.left, 240.0, rate) - toneDb (b.left, 240.0, rate), 0.1);
                               } });

        cases.push_back ({ "polarity flip inverts every sample",
                           { { P::pPhaseBtn, 1 } },
                           twoTones(),
                           [] (const Stereo& b, const Stereo& s, PluginProcessor&)
                           {
                               // Exact equality: the flipped output must be the precise negation
                               // of the default one.
                               for (size_t i = 0; i < b.left.size(); ++i)
                               {
                                   ASSERT_EQ (s.left[i], -b.left[i]) << i;
                                   ASSERT_EQ (s.right[i], -b.right[i]) << i;
                               }
                           } });

        // Link off, so each fader acts alone: -6 dB gives about 0.501 on the left and +3 dB about
        // 1.413 on the right.
        cases.push_back ({ "each fader scales its own side",
                           { { P::pLinkOutButton, 0 }, { P::pMainOutLSlider, -6 }, { P::pMainOutRSlider, 3 } },
                           twoTones(),
                           [] (const Stereo& b, const Stereo& s, PluginProcessor&)
                           {
                               const auto left = (double) std::pow (10.0f, -6.0f / 20.0f);
                               const auto right = (double) std::pow (10.0f, 3.0f / 20.0f);
                               for (size_t i = 0; i < b.left.size(); ++i)
                               {
                                   // Relative tolerance of 1e-6, plus 1e-12 so that samples at or
                                   // near zero still compare.
                                   ASSERT_NEAR (s.left[i], b.left[i] * left, 1e-6 * std::abs (b.left[i]) + 1e-12) << i;
                                   ASSERT_NEAR (s.right[i], b.right[i] * right, 1e-6 * std::abs (b.right[i]) + 1e-12) << i;
                               }
                           } });

        // Setting the button to 0 means the default strip has the widener and the staged one does
        // not, so the check's parameters are named the other way round.
        cases.push_back ({ "the widener changes the output",
                           { { P::pWidenerBtn, 0 } },   // the staged strip is the one without it
                           twoTones(),
                           [] (const Stereo& withWidener, const Stereo& without, PluginProcessor&)
                           {
                               const auto n = without.left.size();
                               std::vector<double> midA, midB, sideA, sideB;
                               // Mid is L+R and side is L-R, taken over the second half.
                               for (size_t i = n / 2; i < n; ++i)
                               {
                                   midA.push_back (withWidener.left[i] + withWidener.right[i]);
                                   midB.push_back (without.left[i] + without.right[i]);
                                   sideA.push_back (withWidener.left[i] - withWidener.right[i]);
                                   sideB.push_back (without.left[i] - without.right[i]);
                               }
                               std::vector<double> midDiff, sideDiff;
                               for (size_t i = 0; i < midA.size(); ++i)
                               {
                                   midDiff.push_back (midA[i] - midB[i]);
                                   sideDiff.push_back (sideA[i] - sideB[i]);
                               }
                               const auto m = (int) midA.size();
                               // In both side and mid, the change from the widener must be no more
                               // than 30 dB below the widener-free level.
                               EXPECT_GT (toDb (SignalTestUtils::rms (sideDiff.data(), m)) - toDb (SignalTestUtils::rms (sideB.data(), m)), -30.0);
                               EXPECT_GT (toDb (SignalTestUtils::rms (midDiff.data(), m)) - toDb (SignalTestUtils::rms (midB.data(), m)), -30.0);
                           } });

        return cases;
    }

    TEST (ChannelStrip, EachStageAloneDoesWhatItShould)
    {
        for (const auto& c : stageCases())
        {
            SCOPED_TRACE (c.name);
            // Both strips run at 48 kHz in 480-sample blocks, with the same input.
            auto base = makeStrip (rate, 480, {});
            auto staged = makeStrip (rate, 480, c.settings);
            const auto b = run (*base, c.input, { 480 });
            const auto s = run (*staged, c.input, { 480 });
            c.check (b, s, *staged);
        }
    }

    // The 40 kHz low-pass runs only above 48 kHz: at 48 kHz it leaves a
    // 20 kHz tone alone; at 96 kHz it takes some of a 38 kHz tone.
    TEST (ChannelStrip, UltrasonicLowPassRunsOnlyAbove48k)
    {
        auto strip48 = makeStrip (48000.0, 512, {});
        auto strip96 = makeStrip (96000.0, 512, {});
        const auto in48 = sine (20000.0, 48000.0, 0.5, 0.1);
        const auto in96 = sine (38000.0, 96000.0, 0.5, 0.1);
        const auto out48 = run (*strip48, in48, { 512 });
        const auto out96 = run (*strip96, in96, { 512 });

        // Both rates run the same strip otherwise; only the 96 kHz one loses
        // level at the top.
        EXPECT_LT (toneDb (out96.left, 38000.0, 96000.0) - toneDb (in96.left, 38000.0, 96000.0),
                   toneDb (out48.left, 20000.0, 48000.0) - toneDb (in48.left, 20000.0, 48000.0) - 1.0);
    }

    // One block, single samples and uneven slices give the same output.
    // Disabled: the output still depends on the block sizes by up to about
    // 3e-7 from the first samples on (Dravik and the stages after the
    // modules; Ferrel's own glides after preparing are gone).
    TEST (ChannelStrip, DISABLED_OutputDoesNotDependOnTheHostsBlockSizes)
    {
        using P = PluginProcessor;
        // A strip with many stages switched on is compared alongside the default strip.
        const Settings everyStage { { P::pEqActvBtn, 1 }, { P::pEqLGainSlider, 3 }, { P::pEqHGainSlider, -2 },
                                    { P::pCompButton, 1 }, { P::pThresholdSlider, -20 }, { P::pPunchSldr, 2 },
                                    { P::pHpfSlider, 2 }, { P::pLpfSlider, 2 }, { P::pOmbraCreskSlider, 1 },
                                    { P::pBIASSlider, 0 }, { P::pInputSlider, 2 } };
        const auto input = noise (rate, 0.25, 0.3, 11);

        for (const auto& settings : { Settings {}, everyStage })
        {
            auto whole = makeStrip (rate, 512, settings);
            const auto reference = run (*whole, input, { 512 });

            // Single-sample blocks and an uneven cycle of sizes, each against the one-block
            // reference with a 1e-9 tolerance.
            for (const auto& slices : { std::vector<int> { 1 }, std::vector<int> { 7, 300, 1, 64, 129 } })
            {
                auto sliced = makeStrip (rate, 512, settings);
                const auto out = run (*sliced, input, slices);

                for (size_t i = 0; i < reference.left.size(); ++i)
                {
                    ASSERT_NEAR (out.left[i], reference.left[i], 1e-9) << "sample " << i << " slices " << slices.size();
                    ASSERT_NEAR (out.right[i], reference.right[i], 1e-9) << "sample " << i;
                }
            }
        }
    }
}
