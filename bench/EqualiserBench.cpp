#include "BenchSupport.h"
#include "dsp/API5500Cascade.h"

#include <array>
#include <memory>

namespace
{
using Band = API5500<double>;

// The equaliser's four bands as the processor sets them: shelves at the ends,
// bells between, every gain away from zero and the smoothed jitter ramping
// (a new target every block).
struct FourBands
{
    explicit FourBands (const juce::dsp::ProcessSpec& spec)
    {
        const struct { int mode; double frequency, gain; } settings[] = {
            { Band::lowShelfMode, 100.0, 1.4 }, { Band::bellMode, 500.0, -0.8 },
            { Band::bellMode, 3000.0, 1.2 },    { Band::highShelfMode, 10000.0, -0.7 }
        };

        for (size_t b = 0; b < bands.size(); ++b)
        {
            bands[b] = std::make_unique<Band> ("Bench");
            bands[b]->prepare (spec);
            bands[b]->setType (settings[b].mode);
            bands[b]->setFreq (settings[b].frequency);
            bands[b]->setQ (0.71);
            bands[b]->setGain (settings[b].gain);
            bands[b]->setRandDepth (2.0);
            bands[b]->setSmoothRandom (true);
            bands[b]->setRandomSeed ((juce::int64) b + 1);
        }
    }

    void tick()
    {
        for (auto& band : bands)
            band->timerCallback (Band::timerId);
    }

    API5500Cascade::Bands pointers() const { return { bands[0].get(), bands[1].get(), bands[2].get(), bands[3].get() }; }

    std::array<std::unique_ptr<Band>, API5500Cascade::maxBands> bands;
};

enum Form
{
    oneAfterAnother,   // each band's own two-channel block form, in turn
    fused,             // the cascade: all four bands in one pass
    plain              // processSample for every sample, band after band
};

// Sample by sample, as the equaliser runs at twice the rate.
void BM_EqualiserFourBandsStereoBlock (benchmark::State& state)
{
    bench::BlockRig<double> rig (1357, 0.5);
    FourBands eq (rig.spec);
    const auto form = (Form) state.range (0);
    state.SetLabel (form == fused ? "fused" : form == plain ? "plain" : "one band after another");

    bench::timeBlocks (state, rig, [&]
    {
        eq.tick();
        juce::dsp::AudioBlock<double> block (rig.work);

        if (form == fused)
            return API5500Cascade::process (eq.pointers(), block, API5500Cascade::Order::sampleBySample);

        for (auto& band : eq.bands)
        {
            if (form == oneAfterAnother)
            {
                band->processSampleBySample (block);
            }
            else
            {
                band->beginBlock();
                for (size_t i = 0; i < block.getNumSamples(); ++i)
                    for (size_t ch = 0; ch < 2; ++ch)
                        block.setSample ((int) ch, (int) i, band->processSample ((int) ch, block.getSample ((int) ch, (int) i)));
            }

            band->snapToZero();
        }
    });
}
} // namespace

BENCHMARK (BM_EqualiserFourBandsStereoBlock)->Arg (fused)->Arg (oneAfterAnother)->Arg (plain)->Unit (benchmark::kMicrosecond);
