/*
 * Tests two delay lines, MDelayLine and MDelayLine2, through the BlockDelay and SampleDelay
 * wrappers so the impulse and non-finite cases run the same way on both. runInBlocks feeds
 * consecutive slices of one buffer, so each line must carry its history across calls. Later groups
 * test each line alone: clamping of requested delays, truncation of fractional delays, channel
 * limits, empty and unprepared buffers, and delay changes. A final table compares MDelayLine2
 * sample for sample with ReferenceForms::PlainRingDelay while the delay moves up and down.
 */
#include "dsp/MDelayLine.h"
#include "dsp/MDelayLine2.h"
#include "support/ReferenceForms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
juce::dsp::ProcessSpec makeSpec (double rate, int blockSize, int channels)
{
    return { rate, (juce::uint32) blockSize, (juce::uint32) channels };
}

// Both delay lines behind one face, so the same cases run through each.
struct BlockDelay
{
    MDelayLine line;
    void prepare (const juce::dsp::ProcessSpec& spec) { line.prepare (spec); }
    void setDelay (int d) { line.setDelayInSamples (d); }
    void process (juce::AudioBuffer<double>& b) { line.process (b); }
};

struct SampleDelay
{
    MDelayLine2 line;
    void prepare (const juce::dsp::ProcessSpec& spec) { line.prepare (spec); }
    // MDelayLine2 takes a double delay, so the whole-sample request is converted here.
    void setDelay (int d) { line.setDelay ((double) d); }
    void process (juce::AudioBuffer<double>& b) { line.process (b); }
};

// Runs a two-channel signal through the line in blocks of blockSize (the last
// one shorter) and returns what came out.
template <typename Line>
juce::AudioBuffer<double> runInBlocks (Line& line, const juce::AudioBuffer<double>& input, int blockSize)
{
    // The output starts as a copy of the input, and each slice is processed in place.
    juce::AudioBuffer<double> output (input);
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        // The last slice holds whatever remains: 50 samples in blocks of 16 end with a slice of 2.
        const auto n = std::min (blockSize, output.getNumSamples() - start);
        // The view wraps the output's own channel pointers at offset start, so the line writes
        // straight into output.
        juce::AudioBuffer<double> view (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
        line.process (view);
    }
    return output;
}

// Left: 1 at sample 3; right: -0.5 at sample 8.
juce::AudioBuffer<double> twoImpulses (int length)
{
    juce::AudioBuffer<double> b (2, length);
    b.clear();
    b.setSample (0, 3, 1.0);
    b.setSample (1, 8, -0.5);
    return b;
}

void expectOnlyAt (const juce::AudioBuffer<double>& out, int channel, int index, double value)
{
    // Exact equality everywhere: any leak, spread or scaling of the impulse fails.
    for (int i = 0; i < out.getNumSamples(); ++i)
        ASSERT_EQ (out.getSample (channel, i), i == index ? value : 0.0) << "channel " << channel << ", sample " << i;
}

struct ImpulseCase
{
    int delay;
    int blockSize;
    int preparedBlockSize;
};

std::ostream& operator<< (std::ostream& os, const ImpulseCase& c)
{
    return os << "delay " << c.delay << ", blocks of " << c.blockSize << ", prepared for " << c.preparedBlockSize;
}

// The cases include delay zero, blocks smaller than the prepared size (7 against 512) and a delay
// spanning several blocks (700 in blocks of 256).
const ImpulseCase impulseCases[] = {
    { 0, 64, 64 },    { 1, 1, 1 },       { 5, 3, 3 },       { 20, 512, 512 }, { 20, 7, 512 },
    { 100, 64, 256 }, { 700, 256, 256 }, { 1000, 4096, 4096 },
    // Host blocks longer than the prepared size (the block delay slices them).
    { 37, 200, 64 },
};

template <typename Line>
void checkImpulseReturnsAfterDelay (const ImpulseCase& c)
{
    Line line;
    line.prepare (makeSpec (48000.0, c.preparedBlockSize, 2));
    line.setDelay (c.delay);

    // The length delay + 3 * blockSize + 11 keeps both shifted impulses inside and runs at least
    // three blocks. For delay 37 in blocks of 200 that is 648 samples, cut into 200, 200, 200 and
    // 48.
    const auto out = runInBlocks (line, twoImpulses (c.delay + 3 * c.blockSize + 11), c.blockSize);

    expectOnlyAt (out, 0, 3 + c.delay, 1.0);
    expectOnlyAt (out, 1, 8 + c.delay, -0.5);
}
} // namespace

class DelayImpulse : public ::testing::TestWithParam<ImpulseCase> {};

TEST_P (DelayImpulse, BlockDelayReturnsImpulseAfterExactlyDelaySamples)
{
    checkImpulseReturnsAfterDelay<BlockDelay> (GetParam());
}

TEST_P (DelayImpulse, SampleDelayReturnsImpulseAfterExactlyDelaySamples)
{
    checkImpulseReturnsAfterDelay<SampleDelay> (GetParam());
}

INSTANTIATE_TEST_SUITE_P (DelayLines, DelayImpulse, ::testing::ValuesIn (impulseCases));

TEST (DelayLines, NonFiniteSamplesComeOutDelayedAndLeaveTheRestAlone)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    auto check = [&] (auto& line)
    {
        line.prepare (makeSpec (44100.0, 16, 2));
        line.setDelay (5);

        juce::AudioBuffer<double> in (2, 40);
        in.clear();
        in.setSample (0, 0, nan);
        in.setSample (0, 1, inf);
        const auto out = runInBlocks (line, in, 16);

        // The NaN at sample 0 comes back at 5 and the infinity at 1 comes back at 6. The zeros
        // after them show that the non-finite values do not spread into later outputs.
        EXPECT_TRUE (std::isnan (out.getSample (0, 5)));
        EXPECT_EQ (out.getSample (0, 6), inf);
        for (int i = 7; i < 40; ++i)
            ASSERT_EQ (out.getSample (0, i), 0.0) << i;
    };

    BlockDelay block;
    SampleDelay sample;
    check (block);
    check (sample);
}

//==============================================================================
struct ClampCase
{
    double sampleRate;
    double requested;
    double expected;
};

std::ostream& operator<< (std::ostream& os, const ClampCase& c)
{
    return os << c.requested << " at " << c.sampleRate << " Hz";
}

class DelayLine2Clamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P (DelayLine2Clamp, DelayIsLimitedToTheStorage)
{
    const auto c = GetParam();
    MDelayLine2 line;
    line.prepare (makeSpec (c.sampleRate, 64, 2));
    line.setDelay (c.requested);
    EXPECT_EQ (line.getDelay(), c.expected);
}

// The delay is held to 0 .. rate - 1: 1e9 at 48 kHz gives 47999, 44099.5 at 44.1 kHz is cut to
// 44099, while 12.5 stays fractional because it is within range. NaN gives 0 and infinity gives
// the maximum.
INSTANTIATE_TEST_SUITE_P (DelayLines, DelayLine2Clamp,
                          ::testing::Values (ClampCase { 48000.0, -3.0, 0.0 },
                                             ClampCase { 48000.0, 1.0e9, 47999.0 },
                                             ClampCase { 44100.0, 44099.5, 44099.0 },
                                             ClampCase { 44100.0, 12.5, 12.5 },
                                             ClampCase { 48000.0, std::numeric_limits<double>::quiet_NaN(), 0.0 },
                                             ClampCase { 48000.0, std::numeric_limits<double>::infinity(), 47999.0 },
                                             // A rate below 1 Hz leaves room for no delay at all.
                                             ClampCase { 0.5, 10.0, 0.0 },
                                             ClampCase { 0.0, 10.0, 0.0 }));

TEST (DelayLine2, FractionalDelayIsTruncated)
{
    SampleDelay probe;
    probe.prepare (makeSpec (48000.0, 32, 2));
    probe.line.setDelay (6.9);

    const auto out = runInBlocks (probe, twoImpulses (32), 32);
    // A delay of 6.9 acts as 6, so the impulse at 3 comes out at 9.
    expectOnlyAt (out, 0, 3 + 6, 1.0);
}

TEST (DelayLine2, PreparingForALowerRateShortensAKeptDelayToTheNewStorage)
{
    SampleDelay probe;
    probe.prepare (makeSpec (96000.0, 512, 2));
    // 90000 fits the storage prepared at 96 kHz. Preparing again at 22050 Hz keeps the delay but
    // shortens it to 22049.
    probe.line.setDelay (90000.0);
    probe.prepare (makeSpec (22050.0, 512, 2));
    EXPECT_EQ (probe.line.getDelay(), 22049.0);

    // The delay that is kept is the one that runs.
    juce::AudioBuffer<double> in (2, 22060);
    in.clear();
    in.setSample (0, 0, 1.0);
    // The impulse at sample 0 must come out at 22049, inside the 22060 samples run in blocks of
    // 512.
    const auto out = runInBlocks (probe, in, 512);
    expectOnlyAt (out, 0, 22049, 1.0);
}

TEST (DelayLine2, ANewDelayTakesEffectAtTheNextSample)
{
    MDelayLine2 line;
    line.prepare (makeSpec (48000.0, 64, 1));
    line.setDelay (10.0);

    juce::AudioBuffer<double> ramp (1, 64);
    for (int i = 0; i < 64; ++i)
        ramp.setSample (0, i, (double) (i + 1));
    line.process (ramp); // last sample in: 64, out: 54

    // After the switch the read point is 4 behind the write point: input 65 gives 61, which was
    // stored in the previous block, so the change shows on the very first sample without a glide.
    line.setDelay (4.0);
    juce::AudioBuffer<double> next (1, 3);
    for (int i = 0; i < 3; ++i)
        next.setSample (0, i, (double) (65 + i));
    line.process (next);

    EXPECT_EQ (next.getSample (0, 0), 61.0);
    EXPECT_EQ (next.getSample (0, 1), 62.0);
    EXPECT_EQ (next.getSample (0, 2), 63.0);
}

TEST (DelayLine2, OnlyPreparedChannelsAmongTheFirstTwoAreDelayed)
{
    // Prepared for one channel, fed three: channel 0 is delayed, the others pass.
    MDelayLine2 line;
    line.prepare (makeSpec (48000.0, 16, 1));
    line.setDelay (2.0);

    juce::AudioBuffer<double> b (3, 16);
    b.clear();
    for (int c = 0; c < 3; ++c)
        b.setSample (c, 0, 1.0);
    line.process (b);

    EXPECT_EQ (b.getSample (0, 0), 0.0);
    EXPECT_EQ (b.getSample (0, 2), 1.0);
    EXPECT_EQ (b.getSample (1, 0), 1.0);
    EXPECT_EQ (b.getSample (2, 0), 1.0);
}

TEST (DelayLine2, EmptyBuffersLeaveTheHistoryAlone)
{
    SampleDelay probe;
    probe.prepare (makeSpec (48000.0, 64, 2));
    probe.setDelay (9);

    juce::AudioBuffer<double> noSamples (2, 0), noChannels (0, 64);
    auto first = twoImpulses (10);
    probe.process (first);
    probe.process (noSamples);
    probe.process (noChannels);
    auto rest = juce::AudioBuffer<double> (2, 20);
    rest.clear();
    probe.process (rest);

    // The impulse entered at sample 3 and is delayed by 9 to overall sample 12. The first block
    // held 10 samples, so in rest it lands at 12 - 10 = 2. This holds only if the empty buffers
    // did not advance the write position.
    EXPECT_EQ (rest.getSample (0, 3 + 9 - 10), 1.0);
}

TEST (DelayLine2, UnpreparedLinePassesSignalUnchanged)
{
    MDelayLine2 line;
    // The delay is set, but with no preparation the buffer comes out as it went in.
    line.setDelay (5.0);
    auto b = twoImpulses (16);
    line.process (b);
    expectOnlyAt (b, 0, 3, 1.0);
}

//==============================================================================
TEST (DelayLine, BlocksOf512AreShiftedBy20ContinuouslyAndANewDelayRestartsWithSilence)
{
    MDelayLine line;
    line.prepare (makeSpec (44100.0, 512, 2));
    line.setDelayInSamples (20);

    std::vector<double> history;
    juce::AudioBuffer<double> block (2, 512);

    auto fill = [&] {
        for (int i = 0; i < 512; ++i)
        {
            // The values count up 1, 2, 3 and so on across blocks, so each output names the input
            // it came from; the right channel carries the negation.
            const auto v = 1.0 + (double) history.size();
            history.push_back (v);
            block.setSample (0, i, v);
            block.setSample (1, i, -v);
        }
    };

    for (int b = 0; b < 3; ++b)
    {
        fill();
        line.process (block);
        const auto first = (int) history.size() - 512;

        for (int i = 0; i < 512; ++i)
        {
            const auto source = first + i - 20;
            // A negative source means the output reaches back before the first input, so the first
            // 20 outputs of block 0 are silence.
            const auto expected = source < 0 ? 0.0 : history[(size_t) source];
            ASSERT_EQ (block.getSample (0, i), expected) << "block " << b << ", sample " << i;
            ASSERT_EQ (block.getSample (1, i), -expected) << "block " << b << ", sample " << i;
        }
    }

    // Setting the same delay of 20 again still clears the history: the first 20 outputs are
    // silence, and output 20 is the first input of this block.
    line.setDelayInSamples (20);
    fill();
    line.process (block);

    for (int i = 0; i < 20; ++i)
        ASSERT_EQ (block.getSample (0, i), 0.0) << i;
    EXPECT_EQ (block.getSample (0, 20), history[history.size() - 512]);
}

class DelayLineClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P (DelayLineClamp, DelayIsLimitedToZeroAndOneSecond)
{
    const auto c = GetParam();
    MDelayLine line;
    line.prepare (makeSpec (c.sampleRate, 128, 2));
    // The int cast truncates the request; 2e9 still fits in an int.
    line.setDelayInSamples ((int) c.requested);
    EXPECT_EQ (line.getDelayInSamples(), (int) c.expected);
}

// MDelayLine allows a full second of delay, so 44100 at 44.1 kHz is kept and 2e9 at 48 kHz gives
// 48000. At 0.5 Hz no delay is possible.
INSTANTIATE_TEST_SUITE_P (DelayLines, DelayLineClamp,
                          ::testing::Values (ClampCase { 48000.0, -3.0, 0.0 },
                                             ClampCase { 48000.0, 2.0e9, 48000.0 },
                                             ClampCase { 44100.0, 44100.0, 44100.0 },
                                             ClampCase { 44100.0, 20.0, 20.0 },
                                             ClampCase { 0.5, 10.0, 0.0 }));

TEST (DelayLine, NegativeDelayPassesSignalUnchanged)
{
    BlockDelay probe;
    probe.prepare (makeSpec (48000.0, 16, 2));
    // A negative request clamps to zero, so both impulses stay where they are.
    probe.setDelay (-7);

    const auto out = runInBlocks (probe, twoImpulses (16), 16);
    expectOnlyAt (out, 0, 3, 1.0);
    expectOnlyAt (out, 1, 8, -0.5);
}

TEST (DelayLine, DelaySetBeforePreparationIsAppliedByIt)
{
    MDelayLine line;
    line.setDelayInSamples (4);

    auto untouched = twoImpulses (16);
    // Unprepared, the line passes the block unchanged even though a delay is set.
    line.process (untouched);
    expectOnlyAt (untouched, 0, 3, 1.0);

    BlockDelay probe;
    probe.setDelay (4);
    // Preparation applies the delay set before it, so the impulse at 3 comes out at 7.
    probe.prepare (makeSpec (48000.0, 16, 2));
    const auto out = runInBlocks (probe, twoImpulses (32), 16);
    expectOnlyAt (out, 0, 7, 1.0);
}

TEST (DelayLine, ChannelsBeyondThePreparedCountPassUnchanged)
{
    MDelayLine line;
    line.prepare (makeSpec (48000.0, 16, 1));
    line.setDelayInSamples (3);

    auto b = twoImpulses (16);
    line.process (b);
    // Only channel 0 is delayed, from 3 to 6; channel 1 keeps its impulse at 8.
    expectOnlyAt (b, 0, 6, 1.0);
    expectOnlyAt (b, 1, 8, -0.5);
}

//==============================================================================
namespace
{
    using ReferenceForms::Signal;

    struct RingCase
    {
        Signal signal;
        double rate; // the storage holds one second
        int blockSize;
    };

    void PrintTo (const RingCase& c, std::ostream* os)
    {
        *os << ReferenceForms::nameOf (c.signal) << ", " << c.rate << " Hz, blocks of " << c.blockSize;
    }

    class DelayLine2Exactness : public ::testing::TestWithParam<RingCase> {};

    // Each of the three signals runs with each of the five rate and block size pairs, 15 cases in
    // all. Blocks of 1, and blocks longer than half the storage such as 30000 of 48000 or 700 of
    // 1000, make the block plus the delay overrun the storage, so the sample-by-sample path is
    // exercised too.
    std::vector<RingCase> ringCases()
    {
        std::vector<RingCase> cases;

        for (auto signal : { Signal::noise, Signal::denormals, Signal::nonFinite })
            for (auto [rate, blockSize] : { std::pair { 48000.0, 512 }, std::pair { 48000.0, 1 },
                                            std::pair { 44100.0, 37 }, std::pair { 48000.0, 30000 },
                                            std::pair { 1000.0, 700 } })
                cases.push_back ({ signal, rate, blockSize });

        return cases;
    }
}

// The block form moves whole runs where the block and the delay fit in the
// storage and goes sample by sample elsewhere; either way each output is the
// plain ring's, bit for bit, through delay changes up and down (a longer delay
// reads older history, which the block form must have stored as the plain one).
TEST_P (DelayLine2Exactness, BlocksGiveThePlainRingsSamples)
{
    const auto& c = GetParam();
    MDelayLine2 line;
    line.prepare (makeSpec (c.rate, c.blockSize, 2));
    // The plain rings get the same capacity, so both forms wrap at the same points.
    const auto size = line.getCapacity();
    ReferenceForms::PlainRingDelay plain[] { ReferenceForms::PlainRingDelay (size), ReferenceForms::PlainRingDelay (size) };

    // 2.5 times the capacity plus 17 makes the ring wrap at least twice: at 48 kHz that is 120017
    // samples.
    const auto total = 5 * size / 2 + 17;
    juce::AudioBuffer<double> input (2, total);
    ReferenceForms::fill (input, c.signal, 11);
    juce::AudioBuffer<double> expected (input), delayed (input);

    // The list steps up and down, from 0 to size - 1, and back to short delays; the min keeps each
    // delay inside the storage whatever the capacity.
    const int delays[] { 0, 1, 20, 700, 3, size / 2, size - 1, 5 };
    int change = 0;

    for (int start = 0; start < total; start += c.blockSize)
    {
        // A new delay every few blocks, the same for both forms.
        if ((start / c.blockSize) % 3 == 0)
        {
            const auto d = std::min (delays[change++ % 8], size - 1);
            line.setDelay ((double) d);

            for (auto& p : plain)
                p.setDelay (d);
        }

        const auto n = std::min (c.blockSize, total - start);
        // The block is a view into delayed at start, so the line's output lands in place for the
        // final comparison.
        juce::AudioBuffer<double> block (delayed.getArrayOfWritePointers(), 2, start, n);
        line.process (block);

        for (int ch = 0; ch < 2; ++ch)
            plain[ch].process (expected.getWritePointer (ch, start), n);
    }

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (ReferenceForms::firstDifference (expected, delayed, ch), -1) << "channel " << ch;
}

INSTANTIATE_TEST_SUITE_P (Table, DelayLine2Exactness, ::testing::ValuesIn (ringCases()));
