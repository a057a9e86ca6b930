#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"

#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

// Whatever buffer a host passes, the processor gives a defined result and
// writes nothing outside it. The chain runs on a stereo pair of at most the
// prepared size: a block with no channels is an empty block, a mono block
// runs as a pair of two equal channels (the host gets the left output),
// channels past the pair are cleared, and a long block runs in prepared slices.
// Each case runs in a strip beside a reference strip that gets the plain
// stereo block of the same samples; both are seeded and drift-free.
namespace
{
    constexpr double rate = 48000.0;
    constexpr int preparedSize = 256;
    constexpr int guard = 64;
    constexpr double canary = 1234.5;

    std::unique_ptr<PluginProcessor> makeStrip()
    {
        auto strip = std::make_unique<PluginProcessor>();
        strip->setDriftEnabled (false);
        strip->setRandomSeed (7);

        // Every stage that has a switch runs.
        for (const auto* id : { &PluginProcessor::pEqActvBtn, &PluginProcessor::pCompButton, &PluginProcessor::pOmbraCreskSlider,
                                &PluginProcessor::pPunchSldr, &PluginProcessor::pHpfSlider, &PluginProcessor::pEqLGainSlider,
                                &PluginProcessor::pEqHGainSlider })
        {
            auto* p = strip->apvts.getParameter (*id);
            p->setValueNotifyingHost (1.0f);
        }

        strip->apvts.getParameter (PluginProcessor::pLpfSlider)->setValueNotifyingHost (0.25f);
        strip->prepareToPlay (rate, preparedSize);
        return strip;
    }

    // A host's channels, each with guard zones before and after it.
    template <typename Sample>
    struct GuardedBlock
    {
        GuardedBlock (int channels, int samples, juce::Random& random)
            : numChannels (channels), numSamples (samples),
              storage ((size_t) channels, std::vector<Sample> ((size_t) (samples + 2 * guard), (Sample) canary)),
              pointers ((size_t) channels + 1, nullptr)
        {
            for (size_t ch = 0; ch < storage.size(); ++ch)
            {
                pointers[ch] = storage[ch].data() + guard;

                for (int i = 0; i < samples; ++i)
                    pointers[ch][i] = (Sample) (random.nextFloat() - 0.5f);
            }

            original = storage;
        }

        juce::AudioBuffer<Sample> buffer() { return { pointers.data(), numChannels, numSamples }; }

        bool guardsIntact() const
        {
            for (size_t ch = 0; ch < storage.size(); ++ch)
            {
                const auto bytes = guard * sizeof (Sample);
                const auto tail = (size_t) (guard + numSamples);

                if (std::memcmp (storage[ch].data(), original[ch].data(), bytes) != 0
                    || std::memcmp (storage[ch].data() + tail, original[ch].data() + tail, bytes) != 0)
                    return false;
            }

            return true;
        }

        const Sample* input (int channel) const { return original[(size_t) channel].data() + guard; }
        const Sample* output (int channel) const { return pointers[(size_t) channel]; }

        int numChannels, numSamples;
        std::vector<std::vector<Sample>> storage, original;
        std::vector<Sample*> pointers;
    };

    // The reference's stereo block: the host's left and right channels, the
    // left twice for a mono block.
    template <typename Sample>
    juce::AudioBuffer<Sample> pairOf (const GuardedBlock<Sample>& block)
    {
        juce::AudioBuffer<Sample> pair (2, block.numSamples);

        for (int ch = 0; ch < 2; ++ch)
            if (block.numChannels > 0)
                pair.copyFrom (ch, 0, block.input (juce::jmin (ch, block.numChannels - 1)), block.numSamples);

        return pair;
    }

    template <typename Sample>
    void runCase (int channels, int samples)
    {
        auto strip = makeStrip();
        auto reference = makeStrip();
        juce::MidiBuffer midi;
        juce::Random random (channels * 1000 + samples);

        // A plain block before and after the odd one: the odd block leaves the
        // strip in the state the reference's block leaves it in.
        for (const auto& [blockChannels, blockSamples] : { std::pair (2, 300), std::pair (channels, samples), std::pair (2, 300) })
        {
            GuardedBlock<Sample> block (blockChannels, blockSamples, random);
            auto expected = pairOf (block);
            auto host = block.buffer();

            strip->processBlock (host, midi);

            if (blockChannels == 0)
                expected.setSize (2, 0);   // nothing to process: what an empty block does

            reference->processBlock (expected, midi);

            ASSERT_TRUE (block.guardsIntact()) << "written outside the host's channels";

            if (blockSamples == 0 || blockChannels == 0)
            {
                for (int ch = 0; ch < blockChannels; ++ch)
                    EXPECT_EQ (std::memcmp (block.output (ch), block.input (ch), (size_t) blockSamples * sizeof (Sample)), 0);
                continue;
            }

            for (int ch = 0; ch < blockChannels; ++ch)
            {
                for (int i = 0; i < blockSamples; ++i)
                {
                    const auto want = ch < 2 ? expected.getSample (ch, i) : (Sample) 0;
                    ASSERT_EQ (block.output (ch)[i], want) << "channel " << ch << " sample " << i;
                }
            }
        }
    }

    using Case = std::tuple<bool, int, int>;   // double precision, channels, samples

    class HostBuffer : public ::testing::TestWithParam<Case> {};

    TEST_P (HostBuffer, GetsADefinedResultAndNothingOutsideIsWritten)
    {
        const auto [isDouble, channels, samples] = GetParam();
        isDouble ? runCase<double> (channels, samples) : runCase<float> (channels, samples);
    }

    INSTANTIATE_TEST_SUITE_P (Processor, HostBuffer,
                              ::testing::Combine (::testing::Bool(),
                                                  ::testing::Values (0, 1, 2, 3, 6),
                                                  ::testing::Values (0, 1, 100, preparedSize, 1000)),
                              [] (const auto& testInfo)
                              {
                                  return juce::String (std::get<0> (testInfo.param) ? "double" : "float").toStdString()
                                       + "_" + std::to_string (std::get<1> (testInfo.param)) + "ch_"
                                       + std::to_string (std::get<2> (testInfo.param)) + "samples";
                              });

    // The host that prompted this: a buffer of no channels but 512 samples,
    // made the framework's usual way.
    TEST (HostBuffer, NoChannelsButSamplesIsAnEmptyBlock)
    {
        auto strip = makeStrip();
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> none (0, 512);
        juce::AudioBuffer<double> noneDouble (0, 512);

        strip->processBlock (none, midi);
        strip->processBlock (noneDouble, midi);

        for (int m = 0; m < 12; ++m)
            EXPECT_EQ (strip->getMeterLevel ((PluginProcessor::Meter) m), -60.0);
    }
}
