/*
 * Implements one equaliser band whose setters and timer ticks only store atomics and raise flags.
 * beginBlock() takes these over on the processing thread, recomputing coefficients and drawing
 * jitter targets there. Each sample runs a topology-preserving state-variable filter per channel
 * and mixes its outputs by mode with the jittered gain. Two-channel blocks run both channels in
 * one loop, with ramp copies that reproduce the gain order of the per-sample path bit for bit.
 * Only the double band is instantiated.
 */
#include "dsp/API5500.h"
#include "dsp/StateSnap.h"
#include "dsp/RampTarget.h"

#include <climits>
#include <cmath>
#include <utility>

namespace
{

// Clamps a period in milliseconds to what a timer accepts, from 1 to INT_MAX, then truncates it:
// 0.3 gives 1 and 2.7 gives 2.
int toTimerPeriod (double ms) noexcept
{
    return (int) juce::jlimit (1.0, (double) INT_MAX, ms);
}

using Modes = API5500<double>;
using JitterRamp = juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>;

// g is the prewarped integrator gain tan(pi f / fs), R2 is 1/Q, and h is the normaliser 1/(g² + R2
// g + 1).
struct SvfCoefficients
{
    double g, h, R2;
};

struct SvfOutputs
{
    double lp, bp, hp;
};

// One step of the topology-preserving state-variable filter.
inline SvfOutputs svfStep (const SvfCoefficients& c, double in, double& z1, double& z2) noexcept
{
    // High-pass comes first, from the input less both integrator states. Band-pass and low-pass
    // follow from it. Each state then takes the trapezoidal update: the old state plus twice g
    // times the integrator's input.
    const auto yHP = c.h * (in - (c.g + c.R2) * z1 - z2);
    const auto yBP = c.g * yHP + z1;
    z1 = c.g * yHP + yBP;
    const auto yLP = c.g * yBP + z2;
    z2 = c.g * yBP + yLP;
    return { yLP, yBP, yHP };
}

// The mode is fixed at compile time, so the two-channel loop carries no branch on it. For a bell
// at Q = 0.5, G = 1 adds 2 times the band-pass output, while G = -1 subtracts 2/3 of it.
template <int mode>
inline double bandOutput (const SvfOutputs& y, double G, double dry, double Q) noexcept
{
    if constexpr (mode == Modes::lowPassMode)   return G * y.lp;
    if constexpr (mode == Modes::highPassMode)  return G * y.hp;
    if constexpr (mode == Modes::lowShelfMode)  return dry + G * y.lp / Q;
    if constexpr (mode == Modes::highShelfMode) return dry + G * y.hp / Q;
    if constexpr (mode == Modes::bandPassMode)  return G * y.bp;

    // A cut is three times shallower than a boost of the same gain.
    return dry + (G >= 0.0 ? G * y.bp / Q : G * y.bp / (3.0 * Q));
}

// Runtime dispatch for processSample(). Any value outside the first five modes falls to the bell.
inline double bandOutput (int mode, const SvfOutputs& y, double G, double dry, double Q) noexcept
{
    switch (mode)
    {
        case Modes::lowPassMode:   return bandOutput<Modes::lowPassMode> (y, G, dry, Q);
        case Modes::highPassMode:  return bandOutput<Modes::highPassMode> (y, G, dry, Q);
        case Modes::lowShelfMode:  return bandOutput<Modes::lowShelfMode> (y, G, dry, Q);
        case Modes::highShelfMode: return bandOutput<Modes::highShelfMode> (y, G, dry, Q);
        case Modes::bandPassMode:  return bandOutput<Modes::bandPassMode> (y, G, dry, Q);
        default:                   return bandOutput<Modes::bellMode> (y, G, dry, Q);
    }
}

// The gains the two channels' samples see, in the order the one-channel-at-
// a-time loops would advance the shared jitter ramp.
struct ConstantGains
{
    // One gain for every sample of both channels, used when the ramp is unused or idle.
    double G;
    std::pair<double, double> next() noexcept { return { G, G }; }
};

// Sample by sample: the ramp steps for channel 0, then for channel 1. The
// ramp is the block's copy, so it can live in registers.
struct InterleavedRamp
{
    JitterRamp ramp;
    int steps;

    std::pair<double, double> next() noexcept
    {
        // Left reads the ramp one group of steps on and right one group further, as
        // processSample() would advance it for channel 0 and then channel 1.
        const auto first = ramp.skip (steps);
        return { first, ramp.skip (steps) };
    }
};

// Channel by channel: each channel's own copy of the ramp.
struct ChannelRamps
{
    JitterRamp first, second;
    int steps;

    // second was already advanced by a block's worth of calls in startPairGains(), so it sits
    // where the shared ramp would be when channel 1 starts.
    std::pair<double, double> next() noexcept { return { first.skip (steps), second.skip (steps) }; }
};
} // namespace

template <typename SampleType>
API5500<SampleType>::API5500 (juce::String bandName)
    : s1 (2, SampleType (0)), s2 (2, SampleType (0)), name (std::move (bandName))
{
    // The first coefficients use a Q of 1/sqrt 2; the stored Q of 0.5 takes
    // over at the next recomputation.
    const auto firstQ = 1.0 / juce::MathConstants<double>::sqrt2;
    // Coefficients for the default frequency at the default 44100 Hz rate, so the filter is
    // defined before prepare(), which recomputes them.
    g = std::tan (juce::MathConstants<double>::pi * frequency.load() / sampleRate);
    R2 = 1.0 / firstQ;
    h = 1.0 / (g * g + R2 * g + 1.0);

    // Records the constructing thread if it is the message thread. setRandTime() uses this mark to
    // restart the timer directly.
    messageThread.markIfMessageThread();

    // Without a message manager (a test or a tool) the timer could never
    // fire; the band still jitters on every setter call.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        startTimer (timerId, toTimerPeriod (randTime.load()));
        startTimer (periodHandOverTimerId, periodHandOverMs);
    }

    // Each glide takes jitterRampSteps steps and starts from a gain of 0, so the first drawn
    // target is approached from 0.
    jitteredGainSmoothed.reset (jitterRampSteps);
    jitteredGainSmoothed.setCurrentAndTargetValue (0.0);
}

template <typename SampleType>
API5500<SampleType>::~API5500()
{
    // Both timers stop here, so no later tick reaches the destroyed band.
    stopTimer (timerId);
    stopTimer (periodHandOverTimerId);
}

template <typename SampleType>
void API5500<SampleType>::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    // Keeps at least one channel of state, even for a spec of zero channels. processSample()
    // passes channels beyond this size through.
    s1.assign (std::max<size_t> (1, spec.numChannels), SampleType (0));
    s2.assign (s1.size(), SampleType (0));
    // Ramp steps per processSample() call: 1 below 200 kHz (1e-5 × 192000 = 1.92 truncates to 1),
    // and 2 from 200 kHz to just under 300 kHz.
    jitterStepsPerCall = (int) std::max (1.0, sampleRate * 1.0e-5);

    // The flag is cleared before the direct recompute(). A setter racing in afterwards raises it
    // again, and the next beginBlock() takes that change over.
    settingsChanged.store (false);
    recompute();
    reset();
}

template <typename SampleType>
void API5500<SampleType>::reset() noexcept
{
    std::fill (s1.begin(), s1.end(), SampleType (0));
    std::fill (s2.begin(), s2.end(), SampleType (0));
}

template <typename SampleType>
void API5500<SampleType>::restartJitterGlide() noexcept
{
    jitteredGainSmoothed.setCurrentAndTargetValue (0.0);
}

template <typename SampleType>
bool API5500<SampleType>::storeIfFinite (std::atomic<double>& setting, double value) noexcept
{
    // Infinite and NaN values are dropped and the previous setting is kept. The false return stops
    // the caller requesting a recompute.
    if (! std::isfinite (value))
        return false;

    setting.store (value);
    return true;
}

template <typename SampleType>
void API5500<SampleType>::setFreq (double hz)
{
    // A frequency, Q or gain change recomputes the coefficients and also draws fresh jitter, since
    // the jitter target is a multiple of the gain.
    if (storeIfFinite (frequency, hz))
        requestRecomputeAndJitter();
}

template <typename SampleType>
void API5500<SampleType>::setQ (double q)
{
    if (storeIfFinite (Q, q))
        requestRecomputeAndJitter();
}

template <typename SampleType>
void API5500<SampleType>::setGain (double linearGain)
{
    if (storeIfFinite (gain, linearGain))
        requestRecomputeAndJitter();
}

template <typename SampleType>
void API5500<SampleType>::setdBandMixGain (double dB)
{
    // NaN fails the comparison and removes the dry term like -100 dB; +inf is
    // capped at +100 dB.
    bandMixGain.store (dB > -100.0 ? std::pow (10.0, std::min (dB, 100.0) / 20.0) : 0.0);
    requestSettingsUpdate();
}

template <typename SampleType>
void API5500<SampleType>::setRandTime (double ms)
{
    if (std::isnan (ms))
        return;

    // Stores the clamped whole-millisecond period, so getRandTime() returns 1 after
    // setRandTime(0.3). It also requests a new draw.
    randTime.store ((double) toTimerPeriod (ms));
    jitterRequested.store (true);

    // Timers may only be restarted on the message thread; from any other
    // thread the hand-over timer picks the new period up there.
    if (messageThread.isCurrent())
        startTimer (timerId, toTimerPeriod (ms));
    else
        periodChangePending.store (true);
}

template <typename SampleType>
void API5500<SampleType>::setType (int newType)
{
    // Out-of-range values leave the current mode and flags untouched.
    if (newType < lowPassMode || newType > bellMode)
        return;

    type.store (newType);
    requestSettingsUpdate();
}

template <typename SampleType>
void API5500<SampleType>::setRandDepth (double percent)
{
    // No flag is raised. The depth is read afresh at the next draw, so it takes effect with the
    // next timer tick or gain change.
    storeIfFinite (randDepth, percent);
}

template <typename SampleType>
void API5500<SampleType>::setSmoothRandom (bool smooth)
{
    smoothRandom.store (smooth);
    // recompute() copies this into activeSmoothRandom, hence the settings flag.
    requestSettingsUpdate();
}

template <typename SampleType>
void API5500<SampleType>::setRandomSeed (juce::int64 seed)
{
    randomSeed.store (seed);
    // The generator is reseeded at the next beginBlock(), before that block draws.
    seedChanged.store (true);
}

template <typename SampleType>
void API5500<SampleType>::setJitterEnabled (bool enabled)
{
    // drawFactor() reads this at each draw. Turning jitter off leaves the current targets until
    // the next draw.
    jitterEnabled.store (enabled);
}

template <typename SampleType>
void API5500<SampleType>::timerCallback (int id)
{
    if (id == periodHandOverTimerId)
    {
        // Each hand-over tick refreshes the message-thread mark, then applies any period that
        // setRandTime() left pending.
        messageThread.markCurrent();

        if (periodChangePending.exchange (false))
            syncTimerPeriod();

        return;
    }

    if (id != timerId)
        return;

    // The draw itself runs in beginBlock(), so the generator is used only on the processing
    // thread. A tick landing on the message thread also catches up a period change.
    jitterRequested.store (true);

    if (messageThread.isCurrent())
        syncTimerPeriod();
}

template <typename SampleType>
void API5500<SampleType>::syncTimerPeriod()
{
    const auto period = toTimerPeriod (randTime.load());

    // Only a running timer with a stale period is restarted. A timer stopped by the destructor
    // stays stopped, and an unchanged period keeps its countdown.
    if (isTimerRunning (timerId) && getTimerInterval (timerId) != period)
        startTimer (timerId, period);
}

template <typename SampleType>
void API5500<SampleType>::recompute() noexcept
{
    // The cut-off is clamped to [0, 0.499 fs], which is at most 23952 Hz at 48 kHz and keeps tan()
    // finite. Q is clamped to [0.01, 1000].
    const auto f = juce::jlimit (0.0, maximumFrequencyRatio * sampleRate, frequency.load());
    activeQ = juce::jlimit (minimumQ, maximumQ, Q.load());

    g = std::tan (juce::MathConstants<double>::pi * f / sampleRate);
    R2 = 1.0 / activeQ;
    h = 1.0 / (g * g + R2 * g + 1.0);

    // The remaining settings are copied here too, so processing never reads the atomics mid-block.
    activeType = type.load();
    activeMixGain = bandMixGain.load();
    activeSmoothRandom = smoothRandom.load();
}

template <typename SampleType>
double API5500<SampleType>::drawFactor() noexcept
{
    // Gives a factor in [0, 0.9999] in steps of 0.0001, or 0 with jitter off, which leaves the set
    // gain unchanged.
    return jitterEnabled.load() ? (double) random.nextInt (10000) / 10000.0 : 0.0;
}

template <typename SampleType>
void API5500<SampleType>::drawJitter() noexcept
{
    // The jitter only ever raises the gain's magnitude, by up to the depth.
    const auto currentGain = gain.load();
    const auto depth = randDepth.load();

    // For example, gain 2, depth 5 and a factor of 0.5 give 2 × 1.025 = 2.05. The ramp target and
    // the raw gain each take their own draw.
    Ramp::setTarget (jitteredGainSmoothed, currentGain * (1.0 + depth * drawFactor() / 100.0));
    rawJitteredGain = currentGain * (1.0 + depth * drawFactor() / 100.0);
}

template <typename SampleType>
void API5500<SampleType>::beginBlock() noexcept
{
    // The seed is applied before the draw below, so a seed and a jitter request handed in together
    // draw from the new seed.
    if (seedChanged.exchange (false))
        random.setSeed (randomSeed.load());

    if (settingsChanged.exchange (false))
        recompute();

    if (jitterRequested.exchange (false))
        drawJitter();

    // Clears states poisoned by non-finite input before any sample runs on them.
    resetIfNotFinite();
    // processSample() and processPair() check this flag in debug builds; snapToZero() clears it.
    blockBegun = true;
}

template <typename SampleType>
double API5500<SampleType>::getJitteredGain() const noexcept
{
    return activeSmoothRandom ? jitteredGainSmoothed.getCurrentValue() : rawJitteredGain;
}

template <typename SampleType>
SampleType API5500<SampleType>::processSample (int channel, SampleType x) noexcept
{
    const auto ch = (size_t) channel;
    jassert (ch < s1.size());
    // Settings and jitter reach the filter only through beginBlock().
    jassert (blockBegun);

    // Release builds pass an out-of-range channel through unfiltered.
    if (ch >= s1.size())
        return x;

    // The ramp advances before it is read, and also while the raw gain is in use. Switching to the
    // smoothed gain later finds it where the elapsed calls put it.
    jitteredGainSmoothed.skip (jitterStepsPerCall);

    const auto in = (double) x;
    auto z1 = (double) s1[ch];
    auto z2 = (double) s2[ch];
    const auto y = svfStep ({ g, h, R2 }, in, z1, z2);
    // States are stored back as SampleType after every sample. The two-channel loop rounds the
    // same way so its output matches bit for bit.
    s1[ch] = (SampleType) z1;
    s2[ch] = (SampleType) z2;

    // The dry term is the input times the band mix gain. activeQ is the clamped Q the coefficients
    // were built from.
    return (SampleType) bandOutput (activeType, y, getJitteredGain(), activeMixGain * in, activeQ);
}

template <typename SampleType>
template <int mode, typename Gains>
void API5500<SampleType>::processPairInMode (SampleType* left, SampleType* right, size_t numSamples, Gains& gains) noexcept
{
    // Coefficients, mix gain, Q and states are copied into locals for the loop. The states are
    // written back once, at the end.
    const SvfCoefficients c { g, h, R2 };
    const auto mixGain = activeMixGain;
    const auto q = activeQ;
    auto l1 = (double) s1[0], l2 = (double) s2[0];
    auto r1 = (double) s1[1], r2 = (double) s2[1];

    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto inL = (double) left[i];
        const auto inR = (double) right[i];
        const auto yL = svfStep (c, inL, l1, l2);
        const auto yR = svfStep (c, inR, r1, r2);
        // A round trip through SampleType, as processSample() makes by storing its states, so both
        // paths agree. With double it changes nothing.
        l1 = (double) (SampleType) l1;
        l2 = (double) (SampleType) l2;
        r1 = (double) (SampleType) r1;
        r2 = (double) (SampleType) r2;

        // One next() per sample yields left and right gains in the order the per-channel path
        // would step the ramp.
        const auto G = gains.next();
        left[i] = (SampleType) bandOutput<mode> (yL, G.first, mixGain * inL, q);
        right[i] = (SampleType) bandOutput<mode> (yR, G.second, mixGain * inR, q);
    }

    s1[0] = (SampleType) l1;
    s2[0] = (SampleType) l2;
    s1[1] = (SampleType) r1;
    s2[1] = (SampleType) r2;
}

template <typename SampleType>
template <typename Gains>
void API5500<SampleType>::processPairWith (SampleType* left, SampleType* right, size_t numSamples, Gains& gains) noexcept
{
    // Resolves the mode once per block, outside the sample loop.
    switch (activeType)
    {
        case lowPassMode:   processPairInMode<lowPassMode> (left, right, numSamples, gains); break;
        case highPassMode:  processPairInMode<highPassMode> (left, right, numSamples, gains); break;
        case lowShelfMode:  processPairInMode<lowShelfMode> (left, right, numSamples, gains); break;
        case highShelfMode: processPairInMode<highShelfMode> (left, right, numSamples, gains); break;
        case bandPassMode:  processPairInMode<bandPassMode> (left, right, numSamples, gains); break;
        default:            processPairInMode<bellMode> (left, right, numSamples, gains); break;
    }
}

template <typename SampleType>
typename API5500<SampleType>::PairGains API5500<SampleType>::startPairGains (size_t numSamples, bool sampleBySample) noexcept
{
    using Kind = typename PairGains::Kind;
    // Starts with copies of the band's ramp in both slots and the raw gain as the constant. The
    // cases below choose which copies move.
    PairGains gains { Kind::constant, rawJitteredGain, jitteredGainSmoothed, jitteredGainSmoothed, jitterStepsPerCall };

    // The raw gain is constant for the whole block, because jitter is drawn only in beginBlock().
    if (! activeSmoothRandom)
        return gains;

    // A ramp already at its target returns the same value at every skip, so it is treated as
    // constant.
    if (! jitteredGainSmoothed.isSmoothing())
    {
        gains.G = jitteredGainSmoothed.getCurrentValue();
        return gains;
    }

    if (sampleBySample)
    {
        // One copy is stepped twice per sample, left then right.
        gains.kind = Kind::interleaved;
        return gains;
    }

    // Channel by channel: channel 1's sample i sees the ramp a whole block of
    // calls further on than channel 0's.
    gains.kind = Kind::channelByChannel;
    for (size_t i = 0; i < numSamples; ++i)
        gains.second.skip (jitterStepsPerCall);

    return gains;
}

template <typename SampleType>
void API5500<SampleType>::finishPairGains (const PairGains& gains, size_t numSamples) noexcept
{
    using Kind = typename PairGains::Kind;

    // The copy that made 2 × numSamples calls becomes the band's ramp: first when interleaved, or
    // second, which was pre-advanced by numSamples. With the smoothed gain on and the ramp idle,
    // nothing needs advancing.
    if (gains.kind == Kind::interleaved)
        jitteredGainSmoothed = gains.first;
    else if (gains.kind == Kind::channelByChannel)
        jitteredGainSmoothed = gains.second;
    else if (! activeSmoothRandom)
        // The unused ramp still advances at every call.
        for (size_t call = 0; call < 2 * numSamples && jitteredGainSmoothed.isSmoothing(); ++call)
            jitteredGainSmoothed.skip (jitterStepsPerCall);
}

template <typename SampleType>
template <typename Use>
void API5500<SampleType>::withPairGains (size_t numSamples, bool sampleBySample, Use&& use) noexcept
{
    using Kind = typename PairGains::Kind;
    // After use(), the moved copy is written back into pairGains so finishPairGains() can hand it
    // to the band.
    auto pairGains = startPairGains (numSamples, sampleBySample);

    switch (pairGains.kind)
    {
        case Kind::constant:
        {
            ConstantGains gains { pairGains.G };
            use (gains);
            break;
        }
        case Kind::interleaved:
        {
            InterleavedRamp gains { pairGains.first, pairGains.steps };
            use (gains);
            pairGains.first = gains.ramp;
            break;
        }
        case Kind::channelByChannel:
        {
            ChannelRamps gains { pairGains.first, pairGains.second, pairGains.steps };
            use (gains);
            pairGains.second = gains.second;
            break;
        }
    }

    finishPairGains (pairGains, numSamples);
}

template <typename SampleType>
void API5500<SampleType>::processPair (SampleType* left, SampleType* right, size_t numSamples, bool sampleBySample) noexcept
{
    jassert (blockBegun && s1.size() >= 2);
    // Only the first two entries of s1 and s2 are used; the assertion requires both to exist.
    withPairGains (numSamples, sampleBySample, [&] (auto& gains) { processPairWith (left, right, numSamples, gains); });
}

// One non-finite value in any channel resets every channel's state.
template <typename SampleType>
void API5500<SampleType>::resetIfNotFinite() noexcept
{
    // Non-finite input leaves NaN in the integrators for good; start afresh.
    for (size_t ch = 0; ch < s1.size(); ++ch)
        if (! std::isfinite ((double) s1[ch]) || ! std::isfinite ((double) s2[ch]))
            return reset();
}

template <typename SampleType>
void API5500<SampleType>::snapToZero() noexcept
{
    // Ends the block first, so any processSample() before the next beginBlock() trips the debug
    // assertion.
    blockBegun = false;
    resetIfNotFinite();

    // Each state whose magnitude is at or below stateSnapThreshold becomes exactly zero.
    for (auto* states : { &s1, &s2 })
        for (auto& s : *states)
            if (std::abs ((double) s) <= stateSnapThreshold)
                s = SampleType (0);
}

template <typename SampleType>
void API5500<SampleType>::processChannelByChannel (const juce::dsp::AudioBlock<SampleType>& block) noexcept
{
    beginBlock();
    jassert (block.getNumChannels() <= s1.size());

    // An empty block has still taken over settings and jitter requests in beginBlock().
    if (block.getNumSamples() == 0)
        return;

    // Exactly two usable channels take the paired loop with the channel-by-channel gain order.
    // Other counts run processSample() per channel, and channels beyond the prepared state are
    // left untouched.
    if (std::min (block.getNumChannels(), s1.size()) == 2)
        return processPair (block.getChannelPointer (0), block.getChannelPointer (1), block.getNumSamples(), false);

    for (size_t ch = 0; ch < std::min (block.getNumChannels(), s1.size()); ++ch)
    {
        auto* samples = block.getChannelPointer (ch);

        for (size_t i = 0; i < block.getNumSamples(); ++i)
            samples[i] = processSample ((int) ch, samples[i]);
    }
}

template <typename SampleType>
void API5500<SampleType>::processSampleBySample (const juce::dsp::AudioBlock<SampleType>& block) noexcept
{
    beginBlock();
    jassert (block.getNumChannels() <= s1.size());
    const auto numChannels = std::min (block.getNumChannels(), s1.size());

    // Two channels take the paired loop in sample-by-sample gain order. Other counts interleave
    // processSample() calls channel by channel within each sample.
    if (numChannels == 2 && block.getNumSamples() > 0)
        return processPair (block.getChannelPointer (0), block.getChannelPointer (1), block.getNumSamples(), true);

    for (size_t i = 0; i < block.getNumSamples(); ++i)
        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            auto* samples = block.getChannelPointer (ch);
            samples[i] = processSample ((int) ch, samples[i]);
        }
}

// Only the double band is instantiated here, so other sample types have no definitions to link
// against.
template class API5500<double>;
