#include "dsp/API5500Cascade.h"

#include <algorithm>
#include <iterator>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
 #define TAMSEL_CASCADE_SSE2 1
#else
 #define TAMSEL_CASCADE_SSE2 0
#endif

namespace
{
using Band = API5500<double>;

// Left and right side by side. Every operation acts on each lane as the
// scalar operation does, with one rounding, so each lane is what the plain
// one-channel code gives. Every x86-64 processor has SSE2; elsewhere the
// lanes are two plain doubles.
#if TAMSEL_CASCADE_SSE2
struct Lanes
{
    __m128d v;
};
struct LaneMask
{
    __m128d v;
};

inline Lanes both (double x) noexcept { return { _mm_set1_pd (x) }; }
inline Lanes load (const double* left, const double* right, size_t i) noexcept
{
    return { _mm_loadh_pd (_mm_load_sd (left + i), right + i) };
}
inline Lanes lanes (std::pair<double, double> x) noexcept { return { _mm_set_pd (x.second, x.first) }; }
inline void store (Lanes x, double* left, double* right, size_t i) noexcept
{
    _mm_store_sd (left + i, x.v);
    _mm_storeh_pd (right + i, x.v);
}
inline Lanes operator+ (Lanes a, Lanes b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
inline Lanes operator- (Lanes a, Lanes b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
inline Lanes operator* (Lanes a, Lanes b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
inline Lanes operator/ (Lanes a, Lanes b) noexcept { return { _mm_div_pd (a.v, b.v) }; }
// Where the mask is set, a, otherwise b.
inline Lanes select (LaneMask mask, Lanes a, Lanes b) noexcept
{
    return { _mm_or_pd (_mm_and_pd (mask.v, a.v), _mm_andnot_pd (mask.v, b.v)) };
}
inline LaneMask atLeastZero (Lanes x) noexcept { return { _mm_cmpge_pd (x.v, _mm_setzero_pd()) }; }
inline LaneMask allSet (bool set) noexcept { return { _mm_castsi128_pd (_mm_set1_epi64x (set ? -1 : 0)) }; }
#else
struct Lanes
{
    double l, r;
};
struct LaneMask
{
    bool l, r;
};

inline Lanes both (double x) noexcept { return { x, x }; }
inline Lanes load (const double* left, const double* right, size_t i) noexcept { return { left[i], right[i] }; }
inline Lanes lanes (std::pair<double, double> x) noexcept { return { x.first, x.second }; }
inline void store (Lanes x, double* left, double* right, size_t i) noexcept
{
    left[i] = x.l;
    right[i] = x.r;
}
inline Lanes operator+ (Lanes a, Lanes b) noexcept { return { a.l + b.l, a.r + b.r }; }
inline Lanes operator- (Lanes a, Lanes b) noexcept { return { a.l - b.l, a.r - b.r }; }
inline Lanes operator* (Lanes a, Lanes b) noexcept { return { a.l * b.l, a.r * b.r }; }
inline Lanes operator/ (Lanes a, Lanes b) noexcept { return { a.l / b.l, a.r / b.r }; }
inline Lanes select (LaneMask mask, Lanes a, Lanes b) noexcept { return { mask.l ? a.l : b.l, mask.r ? a.r : b.r }; }
inline LaneMask atLeastZero (Lanes x) noexcept { return { x.l >= 0.0, x.r >= 0.0 }; }
inline LaneMask allSet (bool set) noexcept { return { set, set }; }
#endif

// What one band needs for a block: its coefficients, which of its outputs it
// gives and how, its gains and its state, left and right side by side.
struct Stage
{
    Lanes g, gPlusR2, h;
    LaneMask takesLowPass, takesHighPass, addsDry, isBell;
    Lanes mixGain, q, threeQ;
    Band::PairGains gains;
    Lanes z1, z2;
};

// A band whose output is picked per block from its mode.
constexpr int anyMode = -1;

// One sample of one band, both channels: the band's state-variable step and
// output exactly as its one-channel form writes them.
template <int mode>
inline Lanes step (Stage& s, Lanes in) noexcept
{
    const auto yHP = s.h * (in - s.gPlusR2 * s.z1 - s.z2);
    const auto gHP = s.g * yHP;
    const auto yBP = gHP + s.z1;
    s.z1 = gHP + yBP;
    const auto gBP = s.g * yBP;
    const auto yLP = gBP + s.z2;
    s.z2 = gBP + yLP;

    const auto G = lanes (s.gains.next());

    if constexpr (mode == Band::lowPassMode)
        return G * yLP;

    if constexpr (mode == Band::highPassMode)
        return G * yHP;

    if constexpr (mode == Band::bandPassMode)
        return G * yBP;

    if constexpr (mode == Band::lowShelfMode)
        return s.mixGain * in + G * yLP / s.q;

    if constexpr (mode == Band::highShelfMode)
        return s.mixGain * in + G * yHP / s.q;

    // A bell's cut is three times shallower than its boost.
    if constexpr (mode == Band::bellMode)
        return s.mixGain * in + G * yBP / select (atLeastZero (G), s.q, s.threeQ);

    const auto y = select (s.takesLowPass, yLP, select (s.takesHighPass, yHP, yBP));
    const auto wet = G * y;
    const auto divisor = select (s.isBell, select (atLeastZero (G), s.q, s.threeQ), s.q);
    return select (s.addsDry, s.mixGain * in + wet / divisor, wet);
}

// Band b works on sample j - b * lag while band 0 works on sample j: what a
// band reads was written by the band before it `lag` passes earlier, so the
// steps written next to one another do not wait on one another and the
// processor overlaps them. Each band still takes its samples in order.
constexpr size_t lag = 2;

// Band b's step on sample i, if the block has one.
template <int mode, size_t b>
inline void stepIfInBlock (Stage* stages, double* left, double* right, size_t j, size_t numSamples) noexcept
{
    const auto i = j - b * lag;

    // Unsigned: a sample before the first wraps round past the end.
    if (i < numSamples)
        store (step<mode> (stages[b], load (left, right, i)), left, right, i);
}

template <int... modes, size_t... b>
inline void passAtEdge (Stage* stages, double* left, double* right, size_t j, size_t numSamples,
                        std::integer_sequence<int, modes...>, std::index_sequence<b...>) noexcept
{
    (stepIfInBlock<modes, b> (stages, left, right, j, numSamples), ...);
}

template <int... modes, size_t... b>
inline void passInside (Stage* stages, double* left, double* right, size_t j,
                        std::integer_sequence<int, modes...>, std::index_sequence<b...>) noexcept
{
    ((store (step<modes> (stages[b], load (left, right, j - b * lag)), left, right, j - b * lag)), ...);
}

template <int... modes>
void runStages (Stage* stages, double* left, double* right, size_t numSamples) noexcept
{
    constexpr auto numStages = sizeof... (modes);
    constexpr auto modeList = std::integer_sequence<int, modes...>();
    constexpr auto bands = std::make_index_sequence<numStages>();
    constexpr auto span = (numStages - 1) * lag;
    const auto passes = numSamples + span;
    size_t j = 0;

    // Every band has a sample from pass `span` to pass numSamples - 1.
    for (; j < std::min (span, passes); ++j)
        passAtEdge (stages, left, right, j, numSamples, modeList, bands);

    for (; j < numSamples; ++j)
        passInside (stages, left, right, j, modeList, bands);

    for (; j < passes; ++j)
        passAtEdge (stages, left, right, j, numSamples, modeList, bands);
}
// Runs the chain if its bands' modes are these, in this order.
template <int... modes>
bool runIfModes (Stage* stages, const int* activeModes, size_t numStages, double* left, double* right,
                 size_t numSamples) noexcept
{
    constexpr int chain[] = { modes... };

    if (numStages != sizeof... (modes) || ! std::equal (std::begin (chain), std::end (chain), activeModes))
        return false;

    runStages<modes...> (stages, left, right, numSamples);
    return true;
}

template <size_t>
constexpr int anyModeFor = anyMode;

template <size_t... b>
void runAnyModes (Stage* stages, double* left, double* right, size_t numSamples, std::index_sequence<b...>) noexcept
{
    runStages<anyModeFor<b>...> (stages, left, right, numSamples);
}

// The strip's chains each have a loop of their own: the equaliser's (a shelf
// or a bell at either end, bells between), the transformer's bell and
// high-pass, and the output's high-pass, low-pass and ultrasonic low-pass.
// Any other chain picks its outputs per block.
void runChain (Stage* stages, const int* modes, size_t numStages, double* left, double* right,
               size_t numSamples) noexcept
{
    constexpr auto bell = Band::bellMode, lowShelf = Band::lowShelfMode, highShelf = Band::highShelfMode;
    constexpr auto lowPass = Band::lowPassMode, highPass = Band::highPassMode;

    const auto ran = runIfModes<lowShelf, bell, bell, highShelf> (stages, modes, numStages, left, right, numSamples)
                  || runIfModes<lowShelf, bell, bell, bell> (stages, modes, numStages, left, right, numSamples)
                  || runIfModes<bell, bell, bell, highShelf> (stages, modes, numStages, left, right, numSamples)
                  || runIfModes<bell, bell, bell, bell> (stages, modes, numStages, left, right, numSamples)
                  || runIfModes<bell, highPass> (stages, modes, numStages, left, right, numSamples)
                  || runIfModes<highPass, lowPass, lowPass> (stages, modes, numStages, left, right, numSamples)
                  || runIfModes<highPass, lowPass> (stages, modes, numStages, left, right, numSamples)
                  || runIfModes<lowPass, lowPass> (stages, modes, numStages, left, right, numSamples)
                  || runIfModes<highPass> (stages, modes, numStages, left, right, numSamples)
                  || runIfModes<lowPass> (stages, modes, numStages, left, right, numSamples);

    if (ran)
        return;

    switch (numStages)
    {
        case 1:  return runAnyModes (stages, left, right, numSamples, std::make_index_sequence<1>());
        case 2:  return runAnyModes (stages, left, right, numSamples, std::make_index_sequence<2>());
        case 3:  return runAnyModes (stages, left, right, numSamples, std::make_index_sequence<3>());
        default: return runAnyModes (stages, left, right, numSamples, std::make_index_sequence<4>());
    }
}
} // namespace

void API5500Cascade::process (const Bands& bands, const juce::dsp::AudioBlock<double>& block, Order order) noexcept
{
    if (! canFuse (bands, block))
        return processOneAfterAnother (bands, block, order);

    for (auto* band : bands)
        band->beginBlock();

    processFused (bands, block.getChannelPointer (0), block.getChannelPointer (1), block.getNumSamples(), order);

    for (auto* band : bands)
        band->snapToZero();
}

// Two channels, each band prepared for two.
bool API5500Cascade::canFuse (const Bands& bands, const juce::dsp::AudioBlock<double>& block) noexcept
{
    const auto numSamples = block.getNumSamples();

    if (numSamples == 0 || block.getNumChannels() < 2 || bands.size() == 0)
        return false;

    for (auto* band : bands)
        if (std::min (block.getNumChannels(), band->s1.size()) != 2)
            return false;

    return true;
}

void API5500Cascade::processOneAfterAnother (const Bands& bands, const juce::dsp::AudioBlock<double>& block,
                                             Order order) noexcept
{
    for (auto* band : bands)
    {
        if (order == Order::channelByChannel)
            band->processChannelByChannel (block);
        else
            band->processSampleBySample (block);

        band->snapToZero();
    }
}

void API5500Cascade::processFused (const Bands& bands, double* left, double* right, size_t numSamples,
                                   Order order) noexcept
{
    Stage stages[maxBands];
    int modes[maxBands];

    for (size_t b = 0; b < bands.size(); ++b)
    {
        auto& band = *bands[b];
        const auto mode = band.activeType;
        modes[b] = mode;

        stages[b] = { both (band.g), both (band.g + band.R2), both (band.h),
                      allSet (mode == Band::lowPassMode || mode == Band::lowShelfMode),
                      allSet (mode == Band::highPassMode || mode == Band::highShelfMode),
                      allSet (mode == Band::lowShelfMode || mode == Band::highShelfMode || mode == Band::bellMode),
                      allSet (mode == Band::bellMode),
                      both (band.activeMixGain), both (band.activeQ), both (3.0 * band.activeQ),
                      band.startPairGains (numSamples, order == Order::sampleBySample),
                      load (band.s1.data(), band.s1.data() + 1, 0), load (band.s2.data(), band.s2.data() + 1, 0) };
    }

    runChain (stages, modes, bands.size(), left, right, numSamples);

    for (size_t b = 0; b < bands.size(); ++b)
    {
        store (stages[b].z1, bands[b]->s1.data(), bands[b]->s1.data() + 1, 0);
        store (stages[b].z2, bands[b]->s2.data(), bands[b]->s2.data() + 1, 0);
        bands[b]->finishPairGains (stages[b].gains, numSamples);
    }
}
