#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>

/** The rate, block size and channel count of the last preparation, readable on any
    thread while a preparation may be writing it.

    One writer at a time (preparations never overlap); readers get a whole
    set of values, never the rate of one preparation with the block size of
    another: the fields are guarded by a sequence counter that is odd while a
    write is in progress, and a reader that meets a write simply reads again.
    Lock-free on both sides, so the audio thread may read it. */
class SharedProcessSpec
{
public:
    explicit SharedProcessSpec (const juce::dsp::ProcessSpec& initial) noexcept { store (initial); }

    void store (const juce::dsp::ProcessSpec& spec) noexcept;
    juce::dsp::ProcessSpec load() const noexcept;

    /** The sample rate alone: one atomic read. */
    double sampleRate() const noexcept { return rate.load(); }

private:
    std::atomic<unsigned> sequence { 0 };
    std::atomic<double> rate { 0.0 };
    std::atomic<juce::uint32> blockSize { 0 }, channels { 0 };
};
