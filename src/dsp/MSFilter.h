#pragma once

#include "dsp/MSIIR.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <functional>
#include <memory>

/** An analog-style bell built from three MSIIR sections of one type: a main
    bell whose quality follows its gain, a companion bell at twice the quality
    that deepens cuts, and a band one golden ratio below the main frequency
    with the opposite, smaller gain. All three follow two inputs, a centre
    frequency and a gain in dB, and are refreshed every 46.97 ms while the
    filter runs, so the companion and golden bands follow the main bell's ramps.

    Threads: the setters and updateAE() may be called from any thread; the
    sections are recomputed on the processing thread, at the start of the next
    process() call. */
class MSFilter
{
public:
    /** A source of milliseconds; tests replace the wall clock with their own. */
    using Clock = std::function<juce::uint32()>;

    explicit MSFilter (MSIIR::FilterType type);

    void prepare (const juce::dsp::ProcessSpec& newSpec);
    void reset() noexcept;

    void setFrequency (float hz) noexcept         { frequency.store (hz); }
    void setGainDb (float db) noexcept            { gainDb.store (db); }
    /** The golden band is processed only when this is on. */
    void setUseGoldenBand (bool use) noexcept     { useGoldenBand.store (use); }
    /** When on, process() leaves the audio untouched (the sections still refresh). */
    void setFlat (bool isFlat) noexcept           { flat.store (isFlat); }

    /** Recomputes every section from the frequency and gain at the next process() call. */
    void updateAE() noexcept                      { updateRequested.store (true); }

    /** Takes the frequency and gain now and puts every section on them at
        once, without ramps: for the owner's preparation, while processing is
        stopped. */
    void jumpToTargets() noexcept;

    /** Runs the sections in series, in place. */
    void process (juce::AudioBuffer<double>& buffer) noexcept;
    void process (const juce::dsp::AudioBlock<double>& block) noexcept;

    /** What process() does before it filters (the sections' refresh when
        due), then the sections it would run, in their order, into `sections`
        (room for maxSections): MSIIR::processSeries() on them is the rest of
        process(). Lets an owner run several bells as one series. */
    size_t beginProcess (MSIIR** sections) noexcept;
    static constexpr size_t maxSections = 3;

    /** Set before processing starts. */
    void setClock (Clock newClock);

    float getFrequency() const noexcept           { return frequency.load(); }
    float getGainDb() const noexcept              { return gainDb.load(); }
    bool getUseGoldenBand() const noexcept        { return useGoldenBand.load(); }
    bool isFlat() const noexcept                  { return flat.load(); }
    MSIIR::FilterType getFilterType() const noexcept { return filterType; }
    const MSIIR& getMainBell() const noexcept      { return *mainBell; }
    const MSIIR& getCompanionBell() const noexcept { return *companionBell; }
    const MSIIR& getGoldenBand() const noexcept    { return *goldenBand; }

    /** The main bell's quality before its section limits it, from the centre
        frequency, the gain and (for the matched-Z type) the sample rate. */
    static float baseQuality (MSIIR::FilterType type, float centreHz, float gainDb, double sampleRate) noexcept;

    static constexpr double goldenRatio = 1.618033988749895;

private:
    void refreshSections() noexcept;
    void refreshIfDue() noexcept;

    MSIIR::FilterType filterType;
    std::unique_ptr<MSIIR> mainBell, companionBell, goldenBand;
    juce::uint32 lastUpdateMs = 0;
    std::atomic<bool> useGoldenBand { false };
    std::atomic<bool> flat { false };
    juce::dsp::ProcessSpec spec { 44100.0, 512, 1 };
    std::atomic<float> frequency { 10.0f };
    std::atomic<float> gainDb { -2.0f };
    const float updatePeriodMs = 46.97f;
    std::atomic<bool> updateRequested { false };
    Clock clock { [] { return juce::Time::getMillisecondCounter(); } };
};
