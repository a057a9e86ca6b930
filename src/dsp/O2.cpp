#include "dsp/O2.h"

#include <algorithm>

O2::O2 (const stk::Stk* rateSource, DCBlockerCorner* corner)
    : sharedCorner (corner)
{
    for (auto& stage : stages)
        stage = std::make_unique<Losset> (rateSource, corner);
}

void O2::prepare (double sampleRate)
{
    for (auto& stage : stages)
        stage->prepare (sampleRate, dcBlockerFc);

    if (sharedCorner != nullptr)
        sharedCorner->set (dcBlockerFc);
}

void O2::reset() noexcept
{
    for (auto& stage : stages)
        stage->reset();
}

Losset& O2::getStage (int index) noexcept
{
    jassert (juce::isPositiveAndBelow (index, numStages));
    return *stages[(size_t) juce::jlimit (0, numStages - 1, index)];
}

// The four stages run over whole runs of a block, both channels together;
// each stage keeps its own state, so running it over a run at a time gives
// what running it sample by sample gives.
void O2::process (juce::AudioBuffer<double>& buffer) noexcept
{
    const auto gain = (double) outputGain.load();
    const auto numSamples = buffer.getNumSamples();
    const auto numShaped = juce::jmin (buffer.getNumChannels(), numShapedChannels);

    for (int start = 0; start < numSamples; start += runLength)
    {
        const auto n = juce::jmin (runLength, numSamples - start);
        double* samples[numShapedChannels] {};
        double hot[numShapedChannels][runLength], cool[numShapedChannels][runLength];

        for (int c = 0; c < numShaped; ++c)
        {
            samples[c] = buffer.getWritePointer (c, start);
            std::copy (samples[c], samples[c] + n, hot[c]);
            std::copy (samples[c], samples[c] + n, cool[c]);
        }

        if (numShaped == numShapedChannels)
            renderPairOfChains (hot, cool, n);
        else
        {
            renderChain (1, 3, hot, numShaped, n);
            renderChain (0, 2, cool, numShaped, n);
        }

        for (int c = 0; c < numShaped; ++c)
            for (int i = 0; i < n; ++i)
                samples[c][i] = gain * ((hot[c][i] - cool[c][i]) + samples[c][i]);
    }

    // The stages leave any further channel as it is, so the pair cancels there.
    for (int c = numShaped; c < buffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (c), gain, numSamples);
}

void O2::processAfterSeries (std::initializer_list<Losset*> series, double seriesGain,
                             juce::AudioBuffer<double>& buffer) noexcept
{
    const Losset::ParallelPair pair { { stages[1].get(), stages[3].get() }, { stages[0].get(), stages[2].get() },
                                      (double) outputGain.load() };
    const juce::dsp::AudioBlock<double> block (buffer);

    if (! Losset::renderSeriesThenPair (series, seriesGain, pair, block))
    {
        Losset::renderSeries (series, block);
        buffer.applyGain (seriesGain);
        process (buffer);
        return;
    }

    // Further channels take the series' gain, and the pair's, which cancels there.
    for (int c = 2; c < buffer.getNumChannels(); ++c)
    {
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (c), seriesGain, buffer.getNumSamples());
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (c), pair.gain, buffer.getNumSamples());
    }
}

void O2::renderChain (int first, int second, double (*runs)[runLength], int numShaped, int n) noexcept
{
    for (auto index : { first, second })
    {
        auto& stage = *stages[(size_t) index];

        if (numShaped == 2)
            stage.renderBlock (runs[0], runs[1], n);
        else
            stage.renderBlock (runs[0], n, 0);
    }
}

// The chains' first stages, then their second stages together: the stages are
// independent of each other, so the order between chains changes nothing, and
// the second stages (sine stages in the strip) run their recursions side by side.
void O2::renderPairOfChains (double (*hot)[runLength], double (*cool)[runLength], int n) noexcept
{
    stages[1]->renderBlock (hot[0], hot[1], n);
    stages[0]->renderBlock (cool[0], cool[1], n);

    double* const hotChannels[] { hot[0], hot[1] };
    double* const coolChannels[] { cool[0], cool[1] };
    Losset::renderBlocks (*stages[3], hotChannels, *stages[2], coolChannels, n);
}

// The per-sample form the block form stands for; kept as the reference the
// block form is tested against.
void O2::processSampleBySample (juce::AudioBuffer<double>& buffer) noexcept
{
    const auto gain = (double) outputGain.load();
    const auto numSamples = buffer.getNumSamples();

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* samples = buffer.getWritePointer (c);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = samples[i];
            auto hot = x;
            stages[1]->render (hot, c);
            stages[3]->render (hot, c);
            auto cool = x;
            stages[0]->render (cool, c);
            stages[2]->render (cool, c);
            samples[i] = gain * ((hot - cool) + x);
        }
    }
}
