/*
 * Exercises DSPMixer, which stores a dry block and then blends it into a wet block in place; the
 * wet buffer is the output. Each block needs pushDrySamples before mixWetSamples. The tests cover
 * the juce::dsp::DryWetMixingRule laws with the glide cut short by reset, and the 50 ms glide
 * after a change of proportion. They also cover buffer sizing in prepareToPlay, and the cases of
 * extra channels, empty blocks and a missing preparation, all of which leave the wet signal as it
 * is.
 */
#include "dsp/DSPMixer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Rule = juce::dsp::DryWetMixingRule;

constexpr double rate = 48000.0;
constexpr int blockSize = 256;

// A sine shifted by one radian per channel, so a crossed channel would show in the comparison.
double dryAt (int channel, int i)
{
    return std::sin (0.05 * i + channel);
}

// A falling ramp whose slope grows with the channel: channel 1 at sample 100 gives 0.3 - 0.001 *
// 100 * 2 = 0.1.
double wetAt (int channel, int i)
{
    return 0.3 - 0.001 * i * (channel + 1);
}

juce::AudioBuffer<double> makeSignal (int channels, int samples, double (*value) (int, int))
{
    juce::AudioBuffer<double> b (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, value (c, i));
    return b;
}

// One block: the dry signal is stored, the wet one replaces it, then both are blended.
juce::AudioBuffer<double> mixOneBlock (DSPMixer& mixer, int channels, int samples)
{
    const auto dry = makeSignal (channels, samples, dryAt);
    auto wet = makeSignal (channels, samples, wetAt);
    mixer.pushDrySamples (dry);
    mixer.mixWetSamples (wet);
    return wet;
}

// The output is expected to equal dryGain * dry + wetGain * wet at every sample.
struct LawCase
{
    Rule rule;
    double proportion;
    double dryGain;
    double wetGain;
};

std::ostream& operator<< (std::ostream& os, const LawCase& c)
{
    // The rule is printed as its integer value, since the enum has no stream operator here.
    return os << "rule " << (int) c.rule << ", wet proportion " << c.proportion;
}

constexpr double halfPi = juce::MathConstants<double>::halfPi;
} // namespace

class MixerLaw : public ::testing::TestWithParam<LawCase> {};

TEST_P (MixerLaw, OutputIsDryAndWetWeightedByTheRule)
{
    const auto c = GetParam();
    DSPMixer mixer;
    mixer.prepareToPlay ({ rate, (juce::uint32) blockSize, 2 });
    mixer.setMixingRule (c.rule);
    mixer.setWetMixProportion (c.proportion);
    mixer.reset(); // end the glide so the law shows from the first sample

    const auto out = mixOneBlock (mixer, 2, blockSize);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_NEAR (out.getSample (ch, i), c.dryGain * dryAt (ch, i) + c.wetGain * wetAt (ch, i), 1e-12)
                << "channel " << ch << ", sample " << i;
}

// Under balanced, the side at or below half keeps gain 1 and the other scales by twice its share:
// 0.25 wet gives dry 1 and wet 0.5, while 0.8 wet gives wet 1 and dry 2 * 0.2 = 0.4. Under sin3dB
// at 0.5 both gains are sin(pi/4), and under squareRoot3dB at 0.3 they are sqrt(0.7) and
// sqrt(0.3).
INSTANTIATE_TEST_SUITE_P (Mixer, MixerLaw,
                          ::testing::Values (LawCase { Rule::linear, 0.0, 1.0, 0.0 },
                                             LawCase { Rule::linear, 0.25, 0.75, 0.25 },
                                             LawCase { Rule::linear, 1.0, 0.0, 1.0 },
                                             LawCase { Rule::balanced, 0.25, 1.0, 0.5 },
                                             LawCase { Rule::balanced, 0.8, 0.4, 1.0 },
                                             LawCase { Rule::sin3dB, 0.5, std::sin (halfPi * 0.5), std::sin (halfPi * 0.5) },
                                             LawCase { Rule::squareRoot3dB, 0.3, std::sqrt (0.7), std::sqrt (0.3) },
                                             // Proportions outside 0..1 are held to the nearest end.
                                             LawCase { Rule::linear, 1.5, 0.0, 1.0 },
                                             LawCase { Rule::linear, -0.5, 1.0, 0.0 }));

TEST (Mixer, AfterPreparationTheOutputIsAllWet)
{
    DSPMixer mixer;
    mixer.prepareToPlay ({ rate, (juce::uint32) blockSize, 2 });

    // With no proportion set and no reset, the first block already equals the wet signal, so
    // preparation starts at all wet without a glide.
    const auto out = mixOneBlock (mixer, 2, blockSize);
    for (int i = 0; i < blockSize; ++i)
        ASSERT_NEAR (out.getSample (1, i), wetAt (1, i), 1e-15) << i;
}

TEST (Mixer, AChangeOfProportionGlidesOverFiftyMilliseconds)
{
    DSPMixer mixer;
    mixer.prepareToPlay ({ rate, (juce::uint32) blockSize, 1 });
    mixer.setWetMixProportion (0.0);

    // 0.05 s at 48 kHz is 2400 samples. The loop runs until at least one block past that point,
    // 3072 samples in all, so the settled end is captured.
    const auto glide = (int) (0.05 * rate);
    std::vector<double> wetShare;

    for (int start = 0; start < glide + 2 * blockSize; start += blockSize)
    {
        // Dry 0 and wet 1 make the output the wet gain itself.
        juce::AudioBuffer<double> dry (1, blockSize), wet (1, blockSize);
        dry.clear();
        juce::FloatVectorOperations::fill (wet.getWritePointer (0), 1.0, blockSize);
        mixer.pushDrySamples (dry);
        mixer.mixWetSamples (wet);
        wetShare.insert (wetShare.end(), wet.getReadPointer (0), wet.getReadPointer (0) + blockSize);
    }

    // The gain starts just below 1, reaches about 0.5 at sample 1200, never rises, and is exactly
    // 0 from sample 2400.
    EXPECT_GT (wetShare[0], 0.99);
    EXPECT_NEAR (wetShare[(size_t) glide / 2], 0.5, 0.01);
    for (size_t i = 1; i < wetShare.size(); ++i)
        ASSERT_LE (wetShare[i], wetShare[i - 1]) << i;
    EXPECT_EQ (wetShare[(size_t) glide], 0.0);
}

TEST (Mixer, PreparationSizesTheDryBuffer)
{
    DSPMixer mixer;
    // Before any preparation the dry buffer holds 2 channels of 4096 samples.
    EXPECT_EQ (mixer.getDryBuffer().getNumChannels(), 2);
    EXPECT_EQ (mixer.getDryBuffer().getNumSamples(), 4096);

    // Preparation resizes the buffer to the spec exactly, even to an odd length such as 333.
    mixer.prepareToPlay ({ 44100.0, 333, 1 });
    EXPECT_EQ (mixer.getDryBuffer().getNumChannels(), 1);
    EXPECT_EQ (mixer.getDryBuffer().getNumSamples(), 333);
}

TEST (Mixer, ChannelsBeyondThePreparedCountStayWet)
{
    DSPMixer mixer;
    mixer.prepareToPlay ({ rate, (juce::uint32) blockSize, 1 });
    mixer.setWetMixProportion (0.0);
    mixer.reset();

    // Prepared for one channel and fed two: channel 0 is fully dry, and channel 1 is expected bit
    // for bit as wet.
    const auto out = mixOneBlock (mixer, 2, blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        ASSERT_NEAR (out.getSample (0, i), dryAt (0, i), 1e-15) << i;
        ASSERT_EQ (out.getSample (1, i), wetAt (1, i)) << i;
    }
}

TEST (Mixer, EmptyBlocksAndAnUnpreparedMixerChangeNothing)
{
    DSPMixer prepared;
    prepared.prepareToPlay ({ rate, (juce::uint32) blockSize, 2 });
    juce::AudioBuffer<double> empty (2, 0);
    // Zero-length blocks must go through both calls without failing; nothing is checked beyond
    // that.
    prepared.pushDrySamples (empty);
    prepared.mixWetSamples (empty);

    // Without preparation the mixer has no storage for the dry signal: the wet block passes as it is.
    DSPMixer unprepared;
    const auto out = mixOneBlock (unprepared, 2, 64);
    // Exact equality: the wet samples are not even rescaled.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (out.getSample (0, i), wetAt (0, i)) << i;
}
