/*
 * Drives PluginProcessor block by block and checks what reaches the output and the meters. Bypass
 * must be an exact delayed copy of the input, and latency must follow the equaliser and
 * oversampling switches and reach the host only from the message thread. Meter readings, peak hold
 * and fall, the BIAS ramp and the two gain laws are checked as well. The BlockFrame fixture sets
 * parameters through the value tree as host automation would, prepares at a chosen rate and pushes
 * signals in host blocks of varying size. Where hold timing matters, meter time comes from a
 * hand-set clock, and meter ticks are driven by calling timerCallback directly.
 */
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/SignalTestUtils.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
    using Meter = PluginProcessor::Meter;

    // Milliseconds the meter clock reports once setMeterClock (fakeClock) is called; tests advance
    // it by hand to step through the peak hold.
    juce::uint32 fakeNow = 0;
    juce::uint32 fakeClock() { return fakeNow; }

    class BlockFrame : public ::testing::Test
    {
    protected:
        void prepare (double rate, int blockSize)
        {
            // Kept so that runSine can turn seconds into samples at the prepared rate.
            sampleRate = rate;
            processor.prepareToPlay (rate, blockSize);
        }

        void set (const juce::String& id, float realValue)
        {
            auto* p = processor.apvts.getParameter (id);
            // Converts the real value through the parameter's own range and sets it as a host
            // would, so the processor's listeners run as they do for automation.
            p->setValueNotifyingHost (p->convertTo0to1 (realValue));
        }

        // Runs `numSamples` of a stereo signal through the processor in host
        // blocks of the given sizes (cycled), returning channel 0's output.
        template <typename Sample>
        std::vector<Sample> run (const std::vector<Sample>& input, const std::vector<int>& blockSizes)
        {
            std::vector<Sample> output;
            juce::MidiBuffer midi;
            size_t position = 0, next = 0;

            while (position < input.size())
            {
                // Block sizes cycle, and the last block is cut to what is left. 5000 samples in
                // sizes {256, 1, 100, 700, 31} run four full cycles to 4352, then 256, 1 and 100,
                // and end on a block of 291.
                const auto n = (int) std::min ((size_t) blockSizes[next++ % blockSizes.size()], input.size() - position);
                juce::AudioBuffer<Sample> block (2, n);

                for (int i = 0; i < n; ++i)
                {
                    block.setSample (0, i, input[position + (size_t) i]);
                    // The right channel gets the negated input. The check below requires the two
                    // channels to leave as exact mirrors, so any difference in how they are
                    // processed shows in every block.
                    block.setSample (1, i, -input[position + (size_t) i]);
                }

                processor.processBlock (block, midi);

                for (int i = 0; i < n; ++i)
                    EXPECT_EQ (block.getSample (1, i), -block.getSample (0, i));

                output.insert (output.end(), block.getReadPointer (0), block.getReadPointer (0) + n);
                position += (size_t) n;
            }

            return output;
        }

        void runSine (double amplitude, double seconds, int blockSize = 480)
        {
            // Whole blocks only: 0.5 s at 48 kHz is 24000 samples, or 50 blocks of 480. A total
            // not divisible by the block size runs its last block at full size.
            const auto total = (int) (seconds * sampleRate);
            juce::AudioBuffer<double> block (2, blockSize);
            juce::MidiBuffer midi;

            for (int start = 0; start < total; start += blockSize)
            {
                // start, the index of the block's first sample, goes to fillSine with every block.
                SignalTestUtils::fillSine (block, 1000.0, sampleRate, amplitude, start);
                processor.processBlock (block, midi);
            }
        }

        void runSilence (int blocks, int blockSize = 480)
        {
            juce::AudioBuffer<double> block (2, blockSize);
            juce::MidiBuffer midi;

            for (int b = 0; b < blocks; ++b)
            {
                // Cleared every block because processBlock writes its output into the same buffer.
                block.clear();
                processor.processBlock (block, midi);
            }
        }

        double level (Meter m) const { return processor.getMeterLevel (m); }

        template <typename Sample>
        static std::vector<Sample> noise (int n, int seed)
        {
            // Seeded, so each seed gives the same uniform samples in [-0.5, 0.5) on every run.
            juce::Random random (seed);
            std::vector<Sample> v ((size_t) n);
            for (auto& x : v)
                x = (Sample) (random.nextDouble() - 0.5);
            return v;
        }

        template <typename Sample>
        void expectBypassIsTheDelayedInput (int expectedLatency)
        {
            const auto input = noise<Sample> (5000, 3);
            // Mixed sizes, single samples included, so the delay has to carry across block edges.
            const auto output = run<Sample> (input, { 256, 1, 100, 700, 31 });

            ASSERT_EQ (processor.getLatencySamples(), expectedLatency);

            // The first `expectedLatency` samples must be exact zeros, and every later sample must
            // equal the input that many samples earlier, bit for bit.
            for (size_t i = 0; i < (size_t) expectedLatency; ++i)
                ASSERT_EQ (output[i], (Sample) 0) << i;

            for (size_t i = (size_t) expectedLatency; i < output.size(); ++i)
                ASSERT_EQ (output[i], input[i - (size_t) expectedLatency]) << "sample " << i;
        }

        PluginProcessor processor;
        double sampleRate = 48000.0;
    };

    TEST_F (BlockFrame, BypassOutputIsTheInputDelayedByTheLatencyBitForBit)
    {
        struct Case { double rate; bool eqOn; bool osOn; };
        // Only the EQ-on cases with oversampling on, or below 88.2 kHz, are oversampled. 44.1 kHz
        // with EQ off and 96 kHz with OS off give no latency; the other two cases take the
        // oversampler's latency.
        const Case cases[] = { { 44100, false, true }, { 44100, true, true }, { 96000, true, false }, { 96000, true, true } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.rate) + (c.eqOn ? " EQ on" : " EQ off") + (c.osOn ? " OS on" : " OS off"));
            set (PluginProcessor::pEqActvBtn, c.eqOn ? 1.0f : 0.0f);
            set (PluginProcessor::pOsButton, c.osOn ? 1.0f : 0.0f);
            set (PluginProcessor::pBypassBtn, 1.0f);
            set (PluginProcessor::pInputSlider, -6.0f);
            prepare (c.rate, 256);

            const auto oversampled = c.eqOn && (c.osOn || c.rate < 88200.0);
            // The latency is read from eqOversamplers[1] when the path is oversampled, and it must
            // be nonzero exactly then.
            const auto latency = oversampled ? (int) processor.eqOversamplers[1]->getLatencyInSamples() : 0;

            EXPECT_EQ (latency > 0, oversampled);

            expectBypassIsTheDelayedInput<double> (latency);
            // Prepared again before the float pass, so that pass starts from a fresh preparation
            // as the double pass did.
            prepare (c.rate, 256);
            expectBypassIsTheDelayedInput<float> (latency);
        }
    }

    TEST_F (BlockFrame, HostBypassSwitchIsTheBypassParameter)
    {
        prepare (48000, 128);
        auto* hostSwitch = processor.getBypassParameter();
        hostSwitch->setValueNotifyingHost (1.0f);
        // The host's bypass switch writes the same value as the plug-in's own bypass button.
        EXPECT_EQ (processor.bypassBtnValue.get(), 1.0f);

        // The phase button is on, yet the output must still equal the input exactly, so bypass
        // wins over it.
        set (PluginProcessor::pPhaseBtn, 1.0f);
        const auto input = noise<double> (1000, 5);
        const auto output = run<double> (input, { 128 });
        EXPECT_EQ (output, input);

        juce::AudioBuffer<float> untouched (2, 16);
        untouched.clear();
        untouched.setSample (0, 3, 0.5f);
        juce::MidiBuffer midi;
        // processBlockBypassed must leave the buffer as it is, marked sample included.
        processor.processBlockBypassed (untouched, midi);
        EXPECT_EQ (untouched.getSample (0, 3), 0.5f);
    }

    TEST_F (BlockFrame, LatencyFollowsTheEqualiserSwitches)
    {
        prepare (44100, 512);
        EXPECT_EQ (processor.getLatencySamples(), 0);

        set (PluginProcessor::pEqActvBtn, 1.0f);
        const auto oversampled = (int) processor.eqOversamplers[1]->getLatencyInSamples();
        EXPECT_EQ (processor.getLatencySamples(), oversampled);

        set (PluginProcessor::pOsButton, 0.0f);
        EXPECT_EQ (processor.getLatencySamples(), oversampled) << "below 88.2 kHz the equaliser is always oversampled";

        // At 96 kHz with oversampling off, the equaliser adds no latency even while it is on.
        prepare (96000, 512);
        EXPECT_EQ (processor.getLatencySamples(), 0);

        set (PluginProcessor::pOsButton, 1.0f);
        EXPECT_EQ (processor.getLatencySamples(), oversampled);

        set (PluginProcessor::pBypassBtn, 1.0f);
        EXPECT_EQ (processor.getLatencySamples(), oversampled) << "bypass keeps the latency";
    }

    //==========================================================================
    TEST_F (BlockFrame, MetersReadAKnownSine)
    {
        prepare (48000, 480);
        // Half a second of a 1 kHz sine at amplitude 0.5. Its peak is about -6.02 dB and its RMS,
        // 0.5 / sqrt 2, about -9.03 dB; the input meters must read these within 0.01 dB.
        runSine (0.5, 0.5);

        const auto peakDb = SignalTestUtils::toDb (0.5);
        const auto rmsDb = SignalTestUtils::toDb (0.5 / std::sqrt (2.0));

        for (auto m : { Meter::peakInL, Meter::peakInR })
            EXPECT_NEAR (level (m), peakDb, 0.01) << (int) m;

        for (auto m : { Meter::rmsInL, Meter::rmsInR, Meter::vuInL, Meter::vuInR })
            EXPECT_NEAR (level (m), rmsDb, 0.01) << (int) m;

        // The default strip colours the tone a little on its way out.
        for (auto m : { Meter::peakOutL, Meter::peakOutR })
            EXPECT_NEAR (level (m), peakDb, 1.0) << (int) m;

        for (auto m : { Meter::vuOutL, Meter::vuOutR })
            EXPECT_NEAR (level (m), rmsDb, 1.0) << (int) m;
    }

    // The RMS and VU meters read one sum of squares per channel and tap, the
    // channels side by side: each must be its own channel's plain sum, in
    // order, to the last bit (the first block sets every meter to its level).
    using MeterExactness = BlockFrame;

    TEST_F (MeterExactness, RmsAndVuMetersReadEachChannelsOwnSumBitForBit)
    {
        for (const auto afterInputGain : { false, true })
        {
            SCOPED_TRACE (afterInputGain ? "input meters after the input gain" : "input meters before it");
            // meterLPosValue and meterRPosValue at 1 put the input meters' tap after the input
            // gain, and at 0 before it. They are written directly, before prepare.
            processor.meterLPosValue = afterInputGain ? 1.0f : 0.0f;
            processor.meterRPosValue = afterInputGain ? 1.0f : 0.0f;
            prepare (48000, 512);

            const auto left = noise<double> (512, 5), right = noise<double> (512, 6);
            juce::AudioBuffer<double> block (2, 512);
            for (int i = 0; i < 512; ++i)
            {
                block.setSample (0, i, 0.9 * left[(size_t) i]);
                // Each channel has its own scale and seed, so a meter that read the other
                // channel's sum would fail.
                block.setSample (1, i, 0.2 * right[(size_t) i]);
            }

            // A copy of the input is kept, since processBlock overwrites block with the output.
            const auto input = block;
            juce::MidiBuffer midi;
            processor.processBlock (block, midi);

            const auto plainDb = [] (const juce::AudioBuffer<double>& b, int ch)
            {
                double sum = 0.0;
                for (int i = 0; i < b.getNumSamples(); ++i)
                    sum += b.getSample (ch, i) * b.getSample (ch, i);
                // Squares are summed in sample order, and the RMS is taken in dB with a -100 floor
                // and rounded once through float. The meter must equal this exactly, not within a
                // tolerance.
                return (double) (float) juce::jmax (20.0 * std::log10 (std::sqrt (sum / b.getNumSamples())), -100.0);
            };

            // The default input gain is 0 dB: both taps see the input.
            EXPECT_EQ (level (Meter::rmsInL), plainDb (input, 0));
            EXPECT_EQ (level (Meter::vuInL), plainDb (input, 0));
            EXPECT_EQ (level (Meter::rmsInR), plainDb (input, 1));
            EXPECT_EQ (level (Meter::vuInR), plainDb (input, 1));
            EXPECT_EQ (level (Meter::rmsOutL), plainDb (block, 0));
            EXPECT_EQ (level (Meter::vuOutL), plainDb (block, 0));
            EXPECT_EQ (level (Meter::rmsOutR), plainDb (block, 1));
            EXPECT_EQ (level (Meter::vuOutR), plainDb (block, 1));
        }
    }

    TEST_F (BlockFrame, InputMetersTapBeforeOrAfterTheInputGain)
    {
        set (PluginProcessor::pInputSlider, -12.0f);
        prepare (48000, 480);

        runSine (0.5, 0.2);
        EXPECT_NEAR (level (Meter::peakInL), SignalTestUtils::toDb (0.5), 0.01);

        processor.meterLPosValue = 1.0f;
        processor.meterRPosValue = 1.0f;
        processor.prepareToPlay (48000, 480);
        runSine (0.5, 0.2);
        EXPECT_NEAR (level (Meter::peakInL), SignalTestUtils::toDb (0.5) - 12.0, 0.01);
        EXPECT_NEAR (level (Meter::peakInR), SignalTestUtils::toDb (0.5) - 12.0, 0.01);
        EXPECT_NEAR (level (Meter::peakOutL), SignalTestUtils::toDb (0.5) - 12.0, 1.0);
    }

    TEST_F (BlockFrame, PeakHoldsForOneSecondThenFallsToTheFloorInFortyTicks)
    {
        // Meter time now comes from fakeNow, starting at 10000.
        processor.setMeterClock (fakeClock);
        fakeNow = 10000;
        prepare (48000, 480);

        runSine (1.0, 0.1);
        // A full-scale sine peaks at 0 dB.
        EXPECT_NEAR (level (Meter::peakInL), 0.0, 0.01);

        // Holding: silence and meter ticks change nothing before the hold ends.
        fakeNow += 999;
        processor.timerCallback (8);
        runSilence (5);
        for (int tick = 0; tick < 10; ++tick)
            processor.timerCallback (7);
        EXPECT_NEAR (level (Meter::peakInL), 0.0, 0.01);
        EXPECT_FALSE (processor.peakReleaseL.isReleased());

        // Exactly 1000 ms after the maximum, the hold ends at the next timer call.
        fakeNow += 1;
        processor.timerCallback (8);
        EXPECT_TRUE (processor.peakReleaseL.isReleased());
        runSilence (1);

        // From 0 dB, 20 ticks reach -30 dB and 40 ticks reach the -60 floor exactly, 1.5 dB a tick
        // on average.
        for (int tick = 0; tick < 20; ++tick)
            processor.timerCallback (7);
        EXPECT_NEAR (level (Meter::peakInL), -30.0, 0.01);

        for (int tick = 0; tick < 20; ++tick)
            processor.timerCallback (7);
        EXPECT_NEAR (level (Meter::peakInL), -60.0, 1.0e-9);

        // The right channel's hold is its own.
        EXPECT_FALSE (processor.peakReleaseR.isReleased());
        EXPECT_NEAR (level (Meter::peakInR), 0.0, 0.01);
    }

    TEST_F (BlockFrame, ANewMaximumRestartsTheHold)
    {
        processor.setMeterClock (fakeClock);
        fakeNow = 5000;
        prepare (48000, 480);

        runSine (0.25, 0.1);
        // The second, louder sine arrives 600 ms after the first and becomes the new maximum.
        fakeNow += 600;
        runSine (0.5, 0.1);
        fakeNow += 600;
        processor.timerCallback (8);
        EXPECT_FALSE (processor.peakReleaseL.isReleased()) << "1200 ms after the first maximum but 600 after the last";

        // At 1000 ms after the second maximum, the hold ends.
        fakeNow += 400;
        processor.timerCallback (8);
        EXPECT_TRUE (processor.peakReleaseL.isReleased());
    }

    TEST_F (BlockFrame, VuMetersFallWithoutHoldTowardSilence)
    {
        prepare (48000, 480);
        runSine (0.5, 0.2);
        runSilence (1);

        for (int tick = 0; tick < 2; ++tick)
            processor.timerCallback (7);
        // Two ticks into silence, the VU reading is halfway between the sine's RMS (about -9.03
        // dB) and the -100 floor, near -54.5 dB. Two more ticks reach the floor exactly.
        EXPECT_NEAR (level (Meter::vuInL), 0.5 * (SignalTestUtils::toDb (0.5 / std::sqrt (2.0)) - 100.0), 0.05);

        for (int tick = 0; tick < 2; ++tick)
            processor.timerCallback (7);
        EXPECT_NEAR (level (Meter::vuInL), -100.0, 1.0e-9);
        EXPECT_NEAR (level (Meter::peakInL), SignalTestUtils::toDb (0.5), 0.01) << "peak still held";
    }

    TEST_F (BlockFrame, EmptyBlockDropsEveryMeterToTheFloor)
    {
        prepare (48000, 480);
        runSine (0.5, 0.1);

        juce::AudioBuffer<double> empty (2, 0);
        juce::AudioBuffer<float> emptyFloat (2, 0);
        juce::MidiBuffer midi;

        for (int pass = 0; pass < 2; ++pass)
        {
            // The empty block is tried in double and then in float precision, and each must send
            // all twelve meters to -60.
            pass == 0 ? processor.processBlock (empty, midi) : processor.processBlock (emptyFloat, midi);

            for (int m = 0; m < 12; ++m)
                EXPECT_EQ (level ((Meter) m), -60.0) << m;

            // The sine raises the meters again before the next pass, so the float pass also starts
            // from levels above the floor.
            runSine (0.5, 0.05);
        }
    }

    TEST_F (BlockFrame, BypassedBlocksReachNoMeter)
    {
        prepare (48000, 480);
        set (PluginProcessor::pBypassBtn, 1.0f);
        runSine (0.5, 0.1);

        // Audio that passes while bypass is on must leave every meter reading -60.
        for (int m = 0; m < 12; ++m)
            EXPECT_EQ (level ((Meter) m), -60.0) << m;
    }

    TEST_F (BlockFrame, OneChannelBlockUpdatesOnlyTheLeftMeters)
    {
        prepare (48000, 480);
        juce::AudioBuffer<double> mono (1, 480);
        juce::MidiBuffer midi;
        SignalTestUtils::fillSine (mono, 1000.0, 48000.0, 0.5);
        // In a one-channel block, the left meters read it and the right input peak stays at -60.
        processor.processBlock (mono, midi);

        EXPECT_NEAR (level (Meter::peakInL), SignalTestUtils::toDb (0.5), 0.01);
        EXPECT_NEAR (level (Meter::peakOutL), SignalTestUtils::toDb (0.5), 1.0);
        EXPECT_EQ (level (Meter::peakInR), -60.0);
    }

    TEST_F (BlockFrame, NonFiniteInputIsSilenceForTheChainAndTheMeters)
    {
        set (PluginProcessor::pEqActvBtn, 1.0f);
        prepare (44100, 256);

        juce::AudioBuffer<double> block (2, 256);
        juce::MidiBuffer midi;
        SignalTestUtils::fillSine (block, 1000.0, 44100.0, 0.5);
        // A NaN in the left channel at sample 10 and infinity in the right at sample 20. The whole
        // output block and every meter must stay finite.
        block.setSample (0, 10, std::numeric_limits<double>::quiet_NaN());
        block.setSample (1, 20, std::numeric_limits<double>::infinity());
        processor.processBlock (block, midi);
        EXPECT_TRUE (SignalTestUtils::allFinite (block));

        for (int m = 0; m < 12; ++m)
            EXPECT_TRUE (std::isfinite (level ((Meter) m))) << m;

        // Twenty more clean blocks, starting 256 samples later each time. The last block's
        // magnitude above 0.4 shows the chain passes the sine again after the bad samples.
        for (int b = 0; b < 20; ++b)
        {
            SignalTestUtils::fillSine (block, 1000.0, 44100.0, 0.5, 256 * (b + 1));
            processor.processBlock (block, midi);
        }

        EXPECT_TRUE (SignalTestUtils::allFinite (block));
        EXPECT_GT (block.getMagnitude (0, 0, 256), 0.4);
    }

    //==========================================================================
    class BiasRamp : public BlockFrame, public ::testing::WithParamInterface<int> {};

    // Whatever the host's block size, a BIAS change takes about half a second
    // and ends on exactly the set gain.
    TEST_P (BiasRamp, TakesHalfASecondAtEveryBlockSize)
    {
        prepare (48000, 1024);
        set (PluginProcessor::pBIASSlider, 12.0f);

        // The same ramp of about half a second, 24000 samples at 48 kHz, must hold for each block
        // size in the instantiation.
        const auto blockSize = GetParam();
        juce::AudioBuffer<double> block (2, blockSize);
        juce::MidiBuffer midi;
        const auto expected = (double) (float) std::pow (10.0, 12.0 / 20.0);
        int processed = 0;

        // Stops at least 500 samples short of 24000 less two blocks. For 1024-sample blocks that
        // is 21 blocks, 21504 samples, where the gain must lie strictly between 1 and the target.
        while (processed < 24000 - 2 * blockSize - 500)
        {
            block.clear();
            processor.processBlock (block, midi);
            processed += blockSize;
        }

        EXPECT_LT (processor.biasPreGain->getTargetGain(), expected);
        EXPECT_GT (processor.biasPreGain->getTargetGain(), 1.0);

        // Runs on to at least 24000 plus one block, 25 blocks of 1024 here. By then the pre-gain
        // must equal 10^(12/20) rounded to float exactly, and the post-gain must equal 10^(-12/20)
        // rounded the same way.
        while (processed < 24000 + blockSize)
        {
            block.clear();
            processor.processBlock (block, midi);
            processed += blockSize;
        }

        EXPECT_EQ (processor.biasPreGain->getTargetGain(), expected);
        EXPECT_EQ (processor.biasPostGain->getTargetGain(), (double) (float) std::pow (10.0, -12.0 / 20.0));
    }

    INSTANTIATE_TEST_SUITE_P (BlockSizes, BiasRamp, ::testing::Values (1, 64, 100, 480, 500, 1024));

    TEST_F (BlockFrame, PreparationAppliesGainsWithoutARamp)
    {
        set (PluginProcessor::pInputSlider, -6.0f);
        set (PluginProcessor::pBIASSlider, 6.0f);
        prepare (48000, 256);

        // Right after prepare, the current gains, not only the targets, already hold the
        // float-rounded values: input -6 dB, BIAS pre-gain +6 dB and post-gain -6 dB.
        EXPECT_EQ (processor.inputGain->getCurrentGain(), (double) (float) std::pow (10.0, -6.0 / 20.0));
        EXPECT_EQ (processor.biasPreGain->getCurrentGain(), (double) (float) std::pow (10.0, 6.0 / 20.0));
        EXPECT_EQ (processor.biasPostGain->getCurrentGain(), (double) (float) std::pow (10.0, -6.0 / 20.0));
    }

    //==========================================================================
    // Records the threads on which the host hears of latency changes.
    struct LatencyListener : juce::AudioProcessorListener
    {
        // Parameter notifications are ignored; only latency changes are counted.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (! details.latencyChanged)
                return;

            ++reports;
            if (! juce::MessageManager::existsAndIsCurrentThread())
                ++reportsOffTheMessageThread;
        }

        // Atomic because audioProcessorChanged may be reached from whichever thread makes the
        // change.
        std::atomic<int> reports { 0 }, reportsOffTheMessageThread { 0 };
    };

    TEST_F (BlockFrame, LatencyAutomatedOffTheMessageThreadIsReportedFromTheMessageThread)
    {
        LatencyListener listener;
        processor.addListener (&listener);
        // Bypass is on, so the output is the delayed dry signal and the delay can be read from an
        // impulse.
        set (PluginProcessor::pBypassBtn, 1.0f);
        prepare (44100, 256);
        // The oversampler's latency is already there after preparation, even while the equaliser
        // is off.
        const auto expected = (int) processor.eqOversamplers[1]->getLatencyInSamples();
        ASSERT_GT (expected, 0);
        // Reports made during preparation are discarded, so only the automated change is counted.
        listener.reports = 0;

        // The equaliser switch is set from a thread of its own, away from the thread the test runs
        // on.
        std::thread automation ([this] { set (PluginProcessor::pEqActvBtn, 1.0f); });
        automation.join();

        EXPECT_EQ (processor.getLatencySamples(), 0) << "the host hears of it only on the message thread";

        // The dry path follows from the very next block.
        std::vector<double> impulse (600, 0.0);
        impulse[0] = 1.0;
        const auto output = run<double> (impulse, { 256 });
        // The impulse already comes out at sample `expected`, while getLatencySamples still reads
        // 0.
        EXPECT_EQ (output[(size_t) expected], 1.0);

        processor.carryOutRequests();   // the hand-over timer's tick
        // Carrying out the pending request sets the latency and notifies the listener once, not
        // from another thread.
        EXPECT_EQ (processor.getLatencySamples(), expected);
        EXPECT_EQ (listener.reports.load(), 1);
        EXPECT_EQ (listener.reportsOffTheMessageThread.load(), 0);

        processor.carryOutRequests();
        EXPECT_EQ (listener.reports.load(), 1) << "a request is carried out once";
        processor.removeListener (&listener);
    }

    // Parameter changes give the gain stages 10^(0.05 dB) in single precision;
    // a preparation sets 10^(dB/20) in double rounded once to single.
    TEST_F (BlockFrame, GainLawsOfParameterChangesAndOfPreparation)
    {
        int valuesWhereTheLawsDiffer = 0;

        // Sweeps -12 to +12 dB in steps of 0.07 dB, 343 values in all.
        for (int hundredths = -1200; hundredths <= 1200; hundredths += 7)
        {
            set (PluginProcessor::pInputSlider, (float) hundredths / 100.0f);
            // The dB value as the processor holds it after the parameter's conversion, not the
            // float the test passed in.
            const auto db = processor.inputSliderValue.get();
            // 10^(0.05 dB) evaluated in float can differ in the last bit from 10^(dB/20) evaluated
            // in double and then rounded to float; the count below requires at least one such
            // value.
            const auto single = (double) std::pow (10.0f, 0.05f * db);
            const auto rounded = (double) (float) std::pow (10.0, (double) db / 20.0);
            ASSERT_EQ (processor.inputGain->getTargetGain(), single) << db;

            // prepareToPlay derives the gain again, this time by the second law.
            processor.prepareToPlay (48000, 64);
            ASSERT_EQ (processor.inputGain->getCurrentGain(), rounded) << db;
            valuesWhereTheLawsDiffer += single != rounded ? 1 : 0;
        }

        EXPECT_GT (valuesWhereTheLawsDiffer, 0) << "the sweep must tell the two laws apart";

        struct Case { float db; bool silent; };
        // The output gain must be exactly zero at -100 dB or below, -250 included, and must not be
        // zero at -99.99 dB.
        for (const auto c : { Case { -100.0f, true }, Case { -250.0f, true }, Case { -99.99f, false } })
        {
            // parameterChanged is called directly with a value in dB, as the value tree's listener
            // callback receives it.
            processor.parameterChanged (PluginProcessor::pCompOutSlider, c.db);
            EXPECT_EQ (processor.compOutGain->getTargetGain() == 0.0, c.silent) << c.db;
        }
    }

    // The input peak meters take each channel's largest magnitude in the RMS
    // pass: the level the framework's magnitude gives, to the last bit, also
    // where a square overflows (a sum that is not finite hands the peak back
    // to the framework), for peaks of either sign anywhere in the block.
    TEST (MeterPeakExactness, PeaksAreTheFrameworksMagnitudes)
    {
        const auto levelOf = [] (double magnitude)
        {
            // Zero, negative or non-finite magnitudes read as -100 dB. Any other magnitude gives
            // its dB value, floored at -100 and rounded through float.
            if (! (magnitude > 0.0) || ! std::isfinite (magnitude))
                return -100.0;

            return (double) (float) juce::jmax (20.0 * std::log10 (magnitude), -100.0);
        };

        struct Case { double left, right; int at; };

        // The peaks have either sign and sit at the block's start, end and middle. The squares of
        // 1e200 and 3e170 overflow a double, so the running sum becomes infinite in those cases.
        for (const auto c : { Case { -0.73, 0.41, 0 }, Case { 0.2, -0.9999, 511 }, Case { 1.0e-2, -3.0e-2, 200 },
                              Case { 0.0, 0.0, 5 }, Case { -1.0e200, 2.0, 77 }, Case { 0.5, 3.0e170, 300 } })
        {
            PluginProcessor processor;
            processor.prepareToPlay (48000.0, 512);
            juce::AudioBuffer<double> block (2, 512);
            juce::Random random (3);

            for (int i = 0; i < 512; ++i)
            {
                // Background noise stays within half the peak's magnitude, so the placed sample is
                // the channel's largest.
                block.setSample (0, i, c.left == 0.0 ? 0.0 : (random.nextDouble() - 0.5) * std::abs (c.left));
                block.setSample (1, i, c.right == 0.0 ? 0.0 : (random.nextDouble() - 0.5) * std::abs (c.right));
            }

            block.setSample (0, c.at, c.left);
            // The right channel's peak goes at the mirrored index, 511 - at, so the two channels'
            // peaks usually sit at different places.
            block.setSample (1, 511 - c.at, c.right);
            // The expected magnitudes come from JUCE's own getMagnitude over the same samples.
            const auto left = block.getMagnitude (0, 0, 512), right = block.getMagnitude (1, 0, 512);

            // A level below the meter's resting value leaves the reading there.
            const auto restL = processor.getMeterLevel (Meter::peakInL), restR = processor.getMeterLevel (Meter::peakInR);
            juce::MidiBuffer midi;
            processor.processBlock (block, midi);

            // In the all-zero case levelOf gives -100, so the reading must be the higher of that
            // and the resting value.
            EXPECT_EQ (processor.getMeterLevel (Meter::peakInL), juce::jmax (restL, levelOf (left))) << c.left;
            EXPECT_EQ (processor.getMeterLevel (Meter::peakInR), juce::jmax (restR, levelOf (right))) << c.right;
        }
    }
}
