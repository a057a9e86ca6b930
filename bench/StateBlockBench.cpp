/*
 * Times the plug-in's state codec against the framework's binary XML reader and writer on two
 * texts: a typical saved state and a block near the codec's size limit. Each case builds its text
 * once and turns it into a block before the timed loop. It then reports throughput against the
 * text's length, so codec and framework figures line up.
 */
#include "processor/StateBlock.h"
#include "support/StateBlockBytes.h"

#include <benchmark/benchmark.h>

// The state codec beside the framework's own reader and writer: a state as
// the plug-in saves it (fifty parameters, ten settings), and the largest
// block the codec takes, full of small elements.
namespace
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

    std::string stateText()
    {
        std::string text = declaration + "<Tamsel>";

        // Fifty parameter elements with values 0, 0.25, 0.5 and so on; std::to_string prints them
        // with six decimals, e.g. 0.250000.
        for (int i = 0; i < 50; ++i)
            text += "<PARAM id=\"ov_tamsel_parameter_" + std::to_string (i) + "\" value=\"" + std::to_string (i * 0.25) + "\"/>";

        // Ten string settings whose values carry entity references, so decoding has escapes to
        // resolve.
        for (int i = 0; i < 10; ++i)
            text += "<EXTRA id=\"ov_tamsel_setting_" + std::to_string (i) + "\" value=\"Preset &amp; name &#233;\"/>";

        return text + "</Tamsel>";
    }

    std::string largestText()
    {
        std::string text = declaration + "<Tamsel>";
        const std::string element = "<a b=\"1\"/>";

        // Grows by whole elements while the text, the next element and a 20-byte margin for the
        // closing tag stay below the largest block less its header.
        while (text.size() + element.size() + 20 < StateBlock::maxBlockSize - StateBlock::headerSize)
            text += element;

        return text + "</Tamsel>";
    }

    void decodeWithCodec (benchmark::State& state, const std::string& text)
    {
        // Built outside the loop so only decoding is timed.
        const auto block = stateBlockOf (text);

        for (auto _ : state)
            benchmark::DoNotOptimize (StateBlock::decode (block));

        // Counts the text's length rather than the block's, the same figure for both readers, so
        // their byte rates compare directly.
        state.SetBytesProcessed ((int64_t) (state.iterations() * (int64_t) text.size()));
    }

    void decodeWithFramework (benchmark::State& state, const std::string& text)
    {
        const auto block = stateBlockOf (text);

        for (auto _ : state)
            benchmark::DoNotOptimize (juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()));

        state.SetBytesProcessed ((int64_t) (state.iterations() * (int64_t) text.size()));
    }

    void encodeWithCodec (benchmark::State& state, const std::string& text)
    {
        // Decoding the block first gives both writers the same parsed tree as input.
        const auto xml = StateBlock::decode (stateBlockOf (text));

        for (auto _ : state)
            benchmark::DoNotOptimize (StateBlock::encode (*xml));

        state.SetBytesProcessed ((int64_t) (state.iterations() * (int64_t) text.size()));
    }

    void encodeWithFramework (benchmark::State& state, const std::string& text)
    {
        const auto xml = StateBlock::decode (stateBlockOf (text));

        for (auto _ : state)
        {
            // A fresh block each pass, so every write starts from an empty buffer.
            juce::MemoryBlock block;
            juce::AudioProcessor::copyXmlToBinary (*xml, block);
            benchmark::DoNotOptimize (block);
        }

        state.SetBytesProcessed ((int64_t) (state.iterations() * (int64_t) text.size()));
    }

    void BM_StateDecode (benchmark::State& state)                  { decodeWithCodec (state, stateText()); }
    void BM_StateDecodeFrameworkBaseline (benchmark::State& state) { decodeWithFramework (state, stateText()); }
    void BM_StateEncode (benchmark::State& state)                  { encodeWithCodec (state, stateText()); }
    void BM_StateEncodeFrameworkBaseline (benchmark::State& state) { encodeWithFramework (state, stateText()); }
    void BM_LargestBlockDecode (benchmark::State& state)           { decodeWithCodec (state, largestText()); }
    void BM_LargestBlockDecodeFrameworkBaseline (benchmark::State& state) { decodeWithFramework (state, largestText()); }
    void BM_LargestBlockEncode (benchmark::State& state)           { encodeWithCodec (state, largestText()); }

    BENCHMARK (BM_StateDecode);
    BENCHMARK (BM_StateDecodeFrameworkBaseline);
    BENCHMARK (BM_StateEncode);
    BENCHMARK (BM_StateEncodeFrameworkBaseline);
    // The largest block takes long enough per pass to read best in milliseconds.
    BENCHMARK (BM_LargestBlockDecode)->Unit (benchmark::kMillisecond);
    BENCHMARK (BM_LargestBlockDecodeFrameworkBaseline)->Unit (benchmark::kMillisecond);
    BENCHMARK (BM_LargestBlockEncode)->Unit (benchmark::kMillisecond);
}
