#pragma once

#include "dsp/MSFilter.h"

#include <array>
#include <atomic>

/** The punch enhancer: four analog-style bells at fixed frequencies whose
    gains come from a punch level of 1 or 2. Any other level leaves the bands
    as they are (the owner does not run them at level 0).

    Threads: setPunchLevel() may be called from any thread; the bands take the
    new gains at the start of their next process() call. */
class TibrelPunch
{
public:
    static constexpr size_t numBands = 4;

    TibrelPunch();

    /** Prepares the four bands and switches the golden band on for the lower three. */
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    void setPunchLevel (int newLevel) noexcept;
    int getPunchLevel() const noexcept { return level.load(); }

    /** Puts every band on its values at once, without ramps (processing stopped). */
    void jumpToTargets() noexcept;

    /** Runs the four bands in series, lowest first. */
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    MSFilter& getBand (size_t index) noexcept             { return bands[index]; }
    const MSFilter& getBand (size_t index) const noexcept { return bands[index]; }

private:
    std::atomic<int> level { 0 };
    std::array<MSFilter, numBands> bands;
};
