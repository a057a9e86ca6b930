#pragma once

#include "dsp/ThreadMark.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <utility>
#include <vector>

/** One equaliser band on a topology-preserving state-variable filter, with a
    gain that drifts upwards by a small random amount ("jitter") at a settable
    interval, as the parts of an analog band would.

    Settings and jitter take effect only in beginBlock(): a setter or a
    jitter tick changes nothing that processSample() uses until the next
    beginBlock(). A block is beginBlock(), then processSample() for its samples
    and channels, then (at the base rate) snapToZero(); the block helpers below
    call beginBlock() themselves. Debug builds assert that processSample()
    follows a beginBlock() with no snapToZero() in between.

    Threads: every setter and timerCallback() may be called from any thread;
    they only store values and raise flags. The processing thread takes them
    over in beginBlock(), recomputes the filter there and draws the jitter
    targets there from the band's own generator, so neither the coefficients
    nor the jitter ramp are ever seen half-written. The jitter timer runs on
    the message thread and is restarted only there: a period set from another
    thread is handed over by a short polling timer on the message thread. */
template <typename SampleType>
class API5500 : public juce::MultiTimer
{
public:
    enum Mode
    {
        lowPassMode = 0,
        highPassMode = 1,
        lowShelfMode = 2,     // dry signal plus the low-pass output
        highShelfMode = 3,    // dry signal plus the high-pass output
        bandPassMode = 4,
        bellMode = 5          // dry signal plus the band-pass output
    };

    static constexpr int timerId = 1;
    /** Restarts the jitter timer on the message thread after setRandTime()
        was called from another thread. */
    static constexpr int periodHandOverTimerId = 2;
    static constexpr int periodHandOverMs = 50;
    /** Cut-offs are kept below Nyquist and qualities inside this range so that
        every setting gives a stable, finite filter. */
    static constexpr double maximumFrequencyRatio = 0.499;
    static constexpr double minimumQ = 0.01;
    static constexpr double maximumQ = 1000.0;
    /** Steps of the smoothed jitter gain from one target to the next. */
    static constexpr int jitterRampSteps = 11025;

    explicit API5500 (juce::String bandName);
    ~API5500() override;

    /** Sizes the state for the prepared channels, takes over every setting and
        clears the state. */
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;
    /** The smoothed jitter gain as a new band has it: the next draw glides
        there from 0, not from the gain of whatever settings came before.
        Processing thread, or with processing suspended. */
    void restartJitterGlide() noexcept;

    void setFreq (double hz);
    void setQ (double q);
    /** Linear and signed: a negative gain cuts in the additive modes. */
    void setGain (double linearGain);
    /** The dry term's level in the additive modes; -100 dB or less (and NaN)
        removes it, and anything above +100 dB (+inf too) is taken as +100 dB. */
    void setdBandMixGain (double dB);
    /** The jitter period in milliseconds (at least 1). Draws new jitter
        targets and restarts the timer with the new period: at once on the
        message thread, within periodHandOverMs from any other thread. */
    void setRandTime (double ms);
    /** One of Mode; other values are ignored. */
    void setType (int newType);
    /** The jitter depth in percent of the gain. */
    void setRandDepth (double percent);
    /** Use the smoothed jitter gain (true) or the latest raw one (false). */
    void setSmoothRandom (bool smooth);
    void setRandomSeed (juce::int64 seed);
    /** With jitter off every draw gives exactly the set gain. */
    void setJitterEnabled (bool enabled);

    /** The jitter timer asks for new jitter targets (drawn at the next
        beginBlock()) and, on the message thread, brings its period up to
        date; the hand-over timer only does the latter. The jitter request
        may be made from any thread; the hand-over tick comes only from the
        framework, on the message thread, which it marks as such. */
    void timerCallback (int id) override;

    /** Takes over the settings and jitter requests handed in since the last
        block and clears a state that non-finite input has poisoned. */
    void beginBlock() noexcept;
    /** One sample of one channel, inside a block begun by beginBlock(); the
        channels share the jitter ramp, which advances at every call. */
    SampleType processSample (int channel, SampleType x) noexcept;
    /** Flushes state values too small to matter (and non-finite ones); ends the block. */
    void snapToZero() noexcept;

    /** beginBlock(), then every sample of channel 0, then of channel 1, ...
        Two channels run in one loop, with the gains the channel-by-channel
        order gives each sample: the same output, bit for bit. */
    void processChannelByChannel (const juce::dsp::AudioBlock<SampleType>& block) noexcept;
    /** beginBlock(), then sample by sample over all channels (two channels in
        one loop, bit for bit the same output). */
    void processSampleBySample (const juce::dsp::AudioBlock<SampleType>& block) noexcept;

    const juce::String& getName() const noexcept { return name; }
    double getFrequency() const noexcept         { return frequency.load(); }
    double getQ() const noexcept                 { return Q.load(); }
    double getGain() const noexcept              { return gain.load(); }
    double getBandMixGain() const noexcept       { return bandMixGain.load(); }
    int getType() const noexcept                 { return type.load(); }
    double getRandDepth() const noexcept         { return randDepth.load(); }
    double getRandTime() const noexcept          { return randTime.load(); }
    bool getSmoothRandom() const noexcept        { return smoothRandom.load(); }
    double getSampleRate() const noexcept        { return sampleRate; }
    /** The gain the output modes use now (processing thread). */
    double getJitteredGain() const noexcept;

    using JitterRamp = juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>;

    /** The gains of a two-channel block's samples, left and right, in the
        order the one-channel-at-a-time loops would advance the jitter ramp.
        The ramps are the block's own copies; finishPairGains() hands them
        back to the band. */
    struct PairGains
    {
        enum class Kind { constant, interleaved, channelByChannel };

        Kind kind;
        double G;
        JitterRamp first, second;
        int steps;

        std::pair<double, double> next() noexcept
        {
            switch (kind)
            {
                case Kind::interleaved:
                {
                    const auto left = first.skip (steps);
                    return { left, first.skip (steps) };
                }
                case Kind::channelByChannel: return { first.skip (steps), second.skip (steps) };
                case Kind::constant:         break;
            }

            return { G, G };
        }
    };

private:
    void recompute() noexcept;
    void drawJitter() noexcept;
    double drawFactor() noexcept;
    void requestSettingsUpdate() noexcept { settingsChanged.store (true); }
    void requestRecomputeAndJitter() noexcept
    {
        settingsChanged.store (true);
        jitterRequested.store (true);
    }
    static bool storeIfFinite (std::atomic<double>& setting, double value) noexcept;
    void resetIfNotFinite() noexcept;
    void syncTimerPeriod();

    void processPair (SampleType* left, SampleType* right, size_t numSamples, bool sampleBySample) noexcept;
    PairGains startPairGains (size_t numSamples, bool sampleBySample) noexcept;
    void finishPairGains (const PairGains& gains, size_t numSamples) noexcept;
    /** Hands the gains of a two-channel block (in the order asked for) to
        use(gains) in a form of their own kind, advancing the jitter ramp as
        the block does. */
    template <typename Use>
    void withPairGains (size_t numSamples, bool sampleBySample, Use&& use) noexcept;
    template <typename Gains>
    void processPairWith (SampleType* left, SampleType* right, size_t numSamples, Gains& gains) noexcept;
    template <int mode, typename Gains>
    void processPairInMode (SampleType* left, SampleType* right, size_t numSamples, Gains& gains) noexcept;

    // Settings as handed in by any thread.
    std::atomic<int> type { bellMode };
    std::atomic<double> frequency { 1000.0 };
    std::atomic<double> Q { 0.5 };
    std::atomic<double> gain { 1.0 };
    std::atomic<double> bandMixGain { 1.0 };
    std::atomic<double> randDepth { 0.0 };
    std::atomic<double> randTime { 10000.0 };
    std::atomic<bool> smoothRandom { false };
    std::atomic<bool> jitterEnabled { true };
    std::atomic<juce::int64> randomSeed { 0 };

    std::atomic<bool> settingsChanged { false };
    std::atomic<bool> jitterRequested { false };
    std::atomic<bool> seedChanged { false };
    std::atomic<bool> periodChangePending { false };
    // Marked at construction on the message thread and by every hand-over
    // tick: the setters and the jitter request run on the audio thread too,
    // where the framework may not be asked which thread it is.
    ThreadMark messageThread;

    // What the processing thread runs with.
    double g = 0.0, h = 0.0, R2 = 0.0;
    std::vector<SampleType> s1, s2;
    double sampleRate = 44100.0;
    int activeType = bellMode;
    double activeQ = 0.5;
    double activeMixGain = 1.0;
    bool activeSmoothRandom = false;
    int jitterStepsPerCall = 1;
    double rawJitteredGain = 1.0;
    JitterRamp jitteredGainSmoothed;
    juce::Random random;
    bool blockBegun = false;

    friend class API5500Cascade;

    juce::String name;
};
