#pragma once

#include "dsp/DCBlockerCorner.h"
#include "dsp/Losset.h"
#include "dsp/Stk.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <initializer_list>
#include <memory>

/** A parallel pair of two-stage saturation chains of the processor's drive
    chain: the difference between the chains (stages 2 and 4 against stages 1
    and 3, numbered from 1) is added to the signal, so only the extra colour of
    the hotter chain comes through. The owner chooses the shapers and volumes. */
class O2
{
public:
    static constexpr int numStages = 4;

    O2 (const stk::Stk* rateSource, DCBlockerCorner* sharedCorner);

    /** Prepares the four stages with the container's corner, which also becomes the instance's corner. */
    void prepare (double sampleRate);

    /** Losset::reset() on the four stages. */
    void reset() noexcept;

    /** Each sample x becomes g ((a - b) + x): a is x through stages 2 and 4,
        b is x through stages 1 and 3, g the output gain. */
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    /** Losset::renderSeries (series) on the buffer, every channel times
        seriesGain, then process(): the same result bit for bit, with the
        recursions of the series and the pair side by side where they can be. */
    void processAfterSeries (std::initializer_list<Losset*> series, double seriesGain,
                             juce::AudioBuffer<double>& buffer) noexcept;

    /** process() one sample at a time through each stage in turn: the same
        result to float rounding, slower. */
    void processSampleBySample (juce::AudioBuffer<double>& buffer) noexcept;

    /** Stage 1 to 4 as index 0 to 3. */
    Losset& getStage (int index) noexcept;

    /** May be set from any thread; read once per block. */
    void setOutputGain (float gain) noexcept { outputGain.store (gain); }
    float getOutputGain() const noexcept     { return outputGain.load(); }

    float getDCBlockerFc() const noexcept { return dcBlockerFc; }

private:
    static constexpr int runLength = 128, numShapedChannels = 2;

    void renderChain (int first, int second, double (*runs)[runLength], int numShaped, int n) noexcept;
    void renderPairOfChains (double (*hot)[runLength], double (*cool)[runLength], int n) noexcept;

    float dcBlockerFc = 20.0f;
    DCBlockerCorner* sharedCorner;
    std::array<std::unique_ptr<Losset>, numStages> stages;
    std::atomic<float> outputGain { 1.0f };

    JUCE_DECLARE_NON_COPYABLE (O2)
};
